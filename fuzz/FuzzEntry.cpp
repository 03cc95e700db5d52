/*
 * Connects the fuzzing engine to the target linked with it. The engine calls the initialiser once,
 * which sets up Qt, the dialogs and a scratch folder, and then passes each input to the target's
 * FuzzOne. When a seed folder is named in the environment, the process writes the target's seeds
 * there and exits without fuzzing. The scratch path is shared state, so it must be set before a
 * seed or an input is handled.
 */
#include "FuzzEntry.h"

#include "platform/Dialogs.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace fuzzing {

namespace {

std::filesystem::path& ProjectPath() {
  static std::filesystem::path path;
  return path;
}

void WriteSeeds(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  int n = 0;
  for (const std::string& seed : FuzzSeeds())
    WriteFile(folder / ("seed-" + std::to_string(++n)), seed);
}

} // namespace

const std::filesystem::path& Project() { return ProjectPath(); }

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Splits at the first mark, so later marks stay in the side part; without a mark the whole input
// is the main part and the side is empty.
std::pair<std::string, std::string> SplitSide(const std::string& bytes) {
  const std::size_t at = bytes.find(kSideMark);
  if (at == std::string::npos) return {bytes, {}};
  return {bytes.substr(0, at), bytes.substr(at + std::char_traits<char>::length(kSideMark))};
}

std::string JoinSide(const std::string& main, const std::string& side) { return main + kSideMark + side; }

std::string FromBytes(const std::vector<unsigned char>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

} // namespace fuzzing

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Qt reads the platform name when the application is constructed, so this must come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  platform::Dialogs::EnableTestMode();
  // The process id keeps fuzzers that run side by side out of each other's folders. This first use
  // also constructs the static path before the exit handler is registered, so the path is still
  // alive when the handler runs.
  fuzzing::ProjectPath() =
      std::filesystem::temp_directory_path() / ("korvex-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(fuzzing::ProjectPath());
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(fuzzing::ProjectPath(), ignored);
  });
  // Seeds are built in the scratch project too: some are written by the
  // program's own writers and read back.
  if (const char* seeds = std::getenv("KORVEX_FUZZ_SEEDS")) {
    fuzzing::WriteSeeds(seeds);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::Dialogs::Reset();
  fuzzing::FuzzOne(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
