/*
 * Gives tests a scratch folder, whole-file read and write helpers, the place of the sample data
 * and a reference spectrum computed by numpy. A TempDir claims a new folder when built and deletes
 * it when destroyed, so paths from it are usable only while it lives. The spectrum function
 * exchanges its script and result with python3 through such a folder.
 */
#include "TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("korvex-test-" + std::to_string(rd()));
    std::error_code ec;
    // True only if this call made the folder; an existing one gives false, so another number is
    // drawn and no folder is shared.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  // With an error_code a file system error does not throw out of the destructor, which would
  // terminate the test program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<unsigned char> ReadAllBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAllBytes(const std::string& file, const std::vector<unsigned char>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string SamplesDirectory() {
  // The variable takes precedence and is returned as it stands; only the fallback folder is tested
  // for existence.
  if (const char* env = std::getenv("KORVEX_SAMPLES")) return env;
  auto dir = std::filesystem::path(KORVEX_SOURCE_DIR) / ".." / "shared" / "samples";
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return std::filesystem::weakly_canonical(dir).string();
  return "";
}

std::vector<double> NumpyNormalisedSumSpectrum(const std::string& samplesFile, const TempDir& dir) {
  // fft pads or cuts each trace to 512 samples. Bin 0 is cleared before the maximum is taken, so
  // sums 9, 2, 4 give 0, 0.5, 1.
  const std::string script = "import numpy as np\n"
                             "x = np.loadtxt('" +
                             samplesFile +
                             "', dtype=np.float64)\n"
                             "s = np.abs(np.fft.fft(x, 512, axis=1))[:, :256].sum(axis=0)\n"
                             "s[0] = 0\n"
                             "np.savetxt('" +
                             dir.file("numpy.txt") + "', s / s.max())\n";
  // The unnamed stream closes at the end of this statement, so the script is flushed before
  // python3 reads it.
  std::ofstream(dir.file("sum.py")) << script;
  if (std::system(("/usr/bin/python3 " + dir.file("sum.py")).c_str()) != 0) return {};
  std::ifstream in(dir.file("numpy.txt"));
  std::vector<double> spectrum;
  for (double v; in >> v;)
    spectrum.push_back(v);
  return spectrum;
}

} // namespace testsupport
