// A temporary folder for one test, removed again when the test ends.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // Absolute name of a file inside the folder.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

std::vector<unsigned char> ReadAllBytes(const std::string& file);
void WriteAllBytes(const std::string& file, const std::vector<unsigned char>& bytes);
void WriteText(const std::string& file, const std::string& text);
// The whole file as bytes in a string; empty when it cannot be read.
std::string ReadText(const std::string& file);

// Folder of the real instrument samples, or "" when it is not present.
std::string SamplesDirectory();

// numpy's sum of the 256 lowest 512-point FFT amplitudes over the traces
// (one per line) of samplesFile, the zero frequency cleared, scaled to a
// maximum of 1; empty when python3 or numpy failed. Works inside dir.
std::vector<double> NumpyNormalisedSumSpectrum(const std::string& samplesFile, const TempDir& dir);

} // namespace testsupport
