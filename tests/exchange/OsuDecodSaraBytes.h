// Byte images of OSU DZ2, DECOD and SARA DRM files for the reader tests and
// the fuzz seeds.
#pragma once
#include "ImportBytes.h"

#include <string>
#include <vector>

namespace importtest {

// An OSU DZ2 file: twelve fields, field 13 as given, traces from byte 1024
// of 24 header bytes and 500 words; word i of trace t is words(t, i).
template <typename TWord> Bytes OsuFile(const std::string& field13, int traces, TWord words) {
  std::string head;
  for (int f = 1; f <= 12; ++f)
    head += "f" + std::to_string(f) + ";";
  head += field13;
  Bytes b(1024, 0);
  std::copy(head.begin(), head.end(), b.begin());
  for (int t = 0; t < traces; ++t) {
    Bytes trace(24 + 1000, 0);
    for (int i = 0; i < 500; ++i)
      Put16(trace, static_cast<std::size_t>(24 + 2 * i), words(t, i));
    Append(b, trace);
  }
  return b;
}

struct TDecodHeader {
  unsigned A = 0, D = 0, Channels = 1, F = 20, G = 8;
  float H = 0;
};

// A DECOD header; word k sits at byte 2(k - 1).
inline Bytes DecodHeader(const TDecodHeader& h) {
  Bytes b(1536, 0);
  Put16(b, 24, h.A);
  Put16(b, 42, h.D);
  Put16(b, 120, h.Channels);
  Put16(b, 122, h.F);
  Put16(b, 130, h.G);
  PutFloat(b, 1472, h.H);
  return b;
}

// One DECOD trace: odometer count, then samples (stored with the offset 32768).
inline Bytes DecodTrace(std::uint32_t count, const std::vector<int>& samples) {
  Bytes b(8 + 2 * samples.size(), 0);
  Put16(b, 4, count & 0xFFFF);
  Put16(b, 6, count >> 16);
  for (std::size_t i = 0; i < samples.size(); ++i)
    Put16(b, 8 + 2 * i, static_cast<unsigned>(samples[i] + 32768));
  return b;
}

// A SARA DRM file: header lines (CR LF) padded to byte 50000, then 32-bit traces.
inline Bytes SaraFile(const std::vector<std::string>& lines, const std::vector<std::vector<int>>& traces) {
  std::string head;
  for (const std::string& l : lines)
    head += l + "\r\n";
  Bytes b(50000, 0);
  std::copy(head.begin(), head.end(), b.begin());
  for (const auto& trace : traces) {
    Bytes t(4 * trace.size(), 0);
    for (std::size_t i = 0; i < trace.size(); ++i)
      Put32(t, 4 * i, static_cast<std::uint32_t>(trace[i]));
    Append(b, t);
  }
  return b;
}

} // namespace importtest
