// The real cube of segyio's test data (Format1msb.sgy: 23 inlines of 18
// crosslines, 75 samples, IBM floats big-endian) read byte by byte for the
// 3D tools' real-data tests: its samples trace by trace and the lengths of
// its inlines, which the tests take as the lines of a 3D file.
#pragma once

#include "support/TempDir.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace segyiocube {

struct TCube {
  std::string File;          // empty when the sample is absent
  int Samples = 0;
  std::vector<float> Values;  // trace by trace
  std::vector<int> Lines;     // traces of each inline, in file order
};

// IBM float (big-endian bytes) as SEG-Y format 1 stores it.
inline float IbmToFloat(const unsigned char* b) {
  const std::uint32_t word = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
  const double fraction = static_cast<double>(word & 0xFFFFFFu) / 16777216.0;
  const int exponent = static_cast<int>((word >> 24) & 0x7Fu) - 64;
  const double value = fraction * std::pow(16.0, exponent);
  return static_cast<float>((word & 0x80000000u) != 0 ? -value : value);
}

inline TCube ReadFormat1msb() {
  TCube cube;
  const std::string samples = testsupport::SamplesDirectory();
  if (samples.empty()) return cube;
  const std::string file = samples + "/segy/equinor+segyio/multiformats/Format1msb.sgy";
  if (!std::filesystem::exists(file)) return cube;
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() < 3600) return cube;
  const auto u = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int k = 0; k < n; ++k) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
    return v;
  };
  if (u(3224, 2) != 1u) return cube;
  cube.Samples = static_cast<int>(u(3220, 2));
  const std::size_t record = 240 + 4 * static_cast<std::size_t>(cube.Samples);
  const std::size_t traces = (bytes.size() - 3600) / record;
  cube.Values.resize(traces * cube.Samples);
  for (std::size_t t = 0; t < traces; ++t) {
    const std::size_t head = 3600 + t * record;
    if (t == 0 || u(head + 188, 4) != u(head - record + 188, 4)) cube.Lines.push_back(0);
    ++cube.Lines.back();
    for (int i = 0; i < cube.Samples; ++i)
      cube.Values[t * cube.Samples + i] =
          IbmToFloat(reinterpret_cast<const unsigned char*>(bytes.data()) + head + 240 + 4 * i);
  }
  cube.File = file;
  return cube;
}

} // namespace segyiocube
