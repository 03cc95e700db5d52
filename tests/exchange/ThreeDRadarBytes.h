// Byte images of 3D-Radar volume files for the import tests and the fuzz
// target: a big-endian header, an optional text header, little-endian float
// samples channel after channel.
#pragma once
#include "ImportBytes.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace importtest {

inline void PutBigEndian(Bytes& b, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int s = 24; s >= 0; s -= 8)
    b.push_back(static_cast<unsigned char>(u >> s));
}

inline void PutLittleFloat(Bytes& b, float f) {
  std::uint32_t u = 0;
  std::memcpy(&u, &f, 4);
  for (int s = 0; s < 32; s += 8)
    b.push_back(static_cast<unsigned char>(u >> s));
}

struct TVolumeSpec {
  std::int32_t headerLength = 60;
  std::int32_t samples = 3;
  std::int32_t channels = 1;
  std::int32_t scans = 2;
  std::int32_t layout = 32;
  std::string text;
};

// Sample (channel c, scan s, sample i) = 100c + 10s + i; the second value of
// a pair is -1.
inline Bytes VolumeBytes(const TVolumeSpec& v) {
  Bytes b;
  for (std::int32_t x : {0, v.headerLength, v.samples, v.channels, v.scans, v.layout})
    PutBigEndian(b, x);
  while (b.size() < (v.headerLength > 60 ? 68u : 60u))
    PutBigEndian(b, 7);
  for (char ch : v.text)
    b.push_back(static_cast<unsigned char>(ch));
  b.resize(static_cast<std::size_t>(v.headerLength), 0);
  for (int c = 0; c < v.channels; ++c)
    for (int s = 0; s < v.scans; ++s)
      for (int i = 1; i <= v.samples; ++i) {
        PutLittleFloat(b, static_cast<float>(100 * c + 10 * s + i));
        if (v.layout != 32) PutLittleFloat(b, -1.0f);
      }
  return b;
}

} // namespace importtest
