// Little-endian byte images of instrument files for the import tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace importtest {

using Bytes = std::vector<unsigned char>;

inline void Put16(Bytes& b, std::size_t at, unsigned v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}
inline void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void PutFloat(Bytes& b, std::size_t at, float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  Put32(b, at, u);
}
inline void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

// "FREE XXBIT" 32-bit integer traces: sample j of trace k is k * 100 + j.
inline Bytes FreeInt32Traces(int traces, int samples, int firstTrace = 1) {
  Bytes b(static_cast<std::size_t>(traces * samples * 4));
  for (int k = 0; k < traces; ++k)
    for (int j = 0; j < samples; ++j)
      Put32(b, static_cast<std::size_t>((k * samples + j) * 4),
            static_cast<std::uint32_t>((firstTrace + k) * 100 + j + 1));
  return b;
}

// One GSSI channel header (the fixed 128 bytes and the rest up to the data
// offset).
inline Bytes DztHeader(unsigned samples, unsigned bits, unsigned channels, float range = 100,
                       unsigned offset = 1024) {
  Bytes b(offset, 0);
  Put16(b, 0, 0x00FF);
  Put16(b, 2, offset);
  Put16(b, 4, samples);
  Put16(b, 6, bits);
  PutFloat(b, 10, 50); // scans per second
  PutFloat(b, 14, 20); // scans per metre
  PutFloat(b, 26, range);
  Put16(b, 52, channels);
  return b;
}

// 16-bit scans at the zero level with a rising ramp; mark word 0.
inline Bytes DztScans16(int scans, unsigned samples) {
  Bytes b(static_cast<std::size_t>(scans) * samples * 2);
  for (int s = 0; s < scans; ++s)
    for (unsigned i = 0; i < samples; ++i)
      Put16(b, (s * samples + i) * 2, i == 1 ? 0 : 32768 + 10 * s + i);
  return b;
}

} // namespace importtest
