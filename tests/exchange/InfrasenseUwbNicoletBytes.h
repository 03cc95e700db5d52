// Byte images of INFRASENSE, UWB-MEODAT and NICOLET files for the reader
// tests and the fuzz seeds.
#pragma once
#include "ImportBytes.h"

#include <array>
#include <string>
#include <vector>

namespace importtest {

// An INFRASENSE header: start count E, counts per unit F, time ranges R1, R2
// written as 6-character texts.
inline Bytes InfrasenseHeader(std::int32_t e, float f, const std::string& r1, const std::string& r2) {
  Bytes b(768, 0);
  Put32(b, 105, static_cast<std::uint32_t>(e));
  PutFloat(b, 109, f);
  for (std::size_t i = 0; i < 6 && i < r1.size(); ++i)
    b[126 + i] = static_cast<unsigned char>(r1[i]);
  for (std::size_t i = 0; i < 6 && i < r2.size(); ++i)
    b[168 + i] = static_cast<unsigned char>(r2[i]);
  return b;
}

// One scan: every group (B0, B1, B2) as given (groups beyond the list repeat
// the last), then the distance count D.
inline Bytes InfrasenseScan(const std::vector<std::array<unsigned char, 3>>& groups, std::int32_t d) {
  Bytes b(768, 0);
  for (std::size_t i = 0; i < 254 && !groups.empty(); ++i) {
    const auto& g = groups[std::min(i, groups.size() - 1)];
    b[3 * i] = g[0];
    b[3 * i + 1] = g[1];
    b[3 * i + 2] = g[2];
  }
  Put32(b, 762, static_cast<std::uint32_t>(d));
  return b;
}

// One UWB-MEODAT record of the channel index with the float samples.
inline Bytes UwbRecord(unsigned channel, const std::vector<float>& samples) {
  Bytes b(36 + 4 * samples.size(), 0);
  Put16(b, 8, static_cast<unsigned>(samples.size()));
  b[13] = static_cast<unsigned char>(channel);
  for (std::size_t i = 0; i < samples.size(); ++i)
    PutFloat(b, 36 + 4 * i, samples[i]);
  return b;
}

// A NICOLET header of its 21 fixed-width fields (entries 1..21 at [1..21];
// a field shorter than its width is padded with zero bytes).
inline Bytes NicoletHeader(const std::array<std::string, 22>& fields) {
  static constexpr int widths[21] = {8,   12, 126, 12, 12, 24, 24,  24, 11, 24, 24,
                                     357, 3,  171, 12, 12, 12, 156, 12, 24, 24};
  Bytes b;
  for (int k = 0; k < 21; ++k) {
    Bytes f(static_cast<std::size_t>(widths[k]), 0);
    const std::string& text = fields[static_cast<std::size_t>(k + 1)];
    for (std::size_t i = 0; i < text.size() && i < f.size(); ++i)
      f[i] = static_cast<unsigned char>(text[i]);
    Append(b, f);
  }
  return b;
}

// Fields of a NICOLET header: data start, zero level, scale, samples, interval.
inline std::array<std::string, 22> NicoletFields(const std::string& start, const std::string& zero,
                                                 const std::string& scale, const std::string& samples,
                                                 const std::string& interval) {
  std::array<std::string, 22> f{};
  f[2] = start;
  f[5] = zero;
  f[6] = scale;
  f[13] = "16";
  f[16] = samples;
  f[20] = interval;
  return f;
}

// 16-bit traces of the given values.
inline Bytes Int16Trace(const std::vector<int>& values) {
  Bytes b(2 * values.size(), 0);
  for (std::size_t i = 0; i < values.size(); ++i)
    Put16(b, 2 * i, static_cast<unsigned>(values[i]) & 0xFFFF);
  return b;
}

} // namespace importtest
