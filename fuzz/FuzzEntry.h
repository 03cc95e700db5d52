// The frame every fuzz target shares: one offscreen QGuiApplication, message
// boxes answered without waiting, a scratch project folder, and the seeds a
// target writes when asked (KORVEX_FUZZ_SEEDS=<folder>).
//
// A target defines FuzzSeeds (the byte images its readers' tests build) and
// FuzzOne (one input through the reader).
#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fuzzing {

std::vector<std::string> FuzzSeeds();
void FuzzOne(const std::string& bytes);

// The scratch project of this process (made at start-up).
const std::filesystem::path& Project();

// Writes bytes to a file (the earlier content goes).
void WriteFile(const std::filesystem::path& file, const std::string& bytes);

// A main file and a side file in one input: "<main>" kSideMark "<side>".
inline constexpr const char* kSideMark = "\n#SIDE#\n";
std::pair<std::string, std::string> SplitSide(const std::string& bytes);
std::string JoinSide(const std::string& main, const std::string& side);

std::string FromBytes(const std::vector<unsigned char>& bytes);

} // namespace fuzzing
