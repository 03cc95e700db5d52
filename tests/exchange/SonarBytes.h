// Byte images of the trace formats with a 240-byte header in the manner of a
// SEG-Y trace header: JSF sonar messages, KGS and PS3-Sonne traces, and a
// small uncompressed 24-bit Windows bitmap for the picture import.
#pragma once
#include "ImportBytes.h"

#include <cstdint>
#include <map>
#include <vector>

namespace importtest {

// Header values by 0-based byte offset: 2-byte and 4-byte fields.
struct THeaderFields {
  std::map<int, int> Words;
  std::map<int, std::int32_t> Longs;
};

inline void PutBig16(Bytes& b, std::size_t at, unsigned v) {
  b[at] = static_cast<unsigned char>(v >> 8);
  b[at + 1] = static_cast<unsigned char>(v);
}
inline void PutBig32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<unsigned char>(v >> (8 * (3 - i)));
}

inline Bytes TraceHeader240(const THeaderFields& f, bool big = false) {
  Bytes h(240, 0);
  for (const auto& [at, v] : f.Words)
    big ? PutBig16(h, at, static_cast<unsigned>(v)) : Put16(h, at, static_cast<unsigned>(v));
  for (const auto& [at, v] : f.Longs)
    big ? PutBig32(h, at, static_cast<std::uint32_t>(v)) : Put32(h, at, static_cast<std::uint32_t>(v));
  return h;
}

inline Bytes Words16(const std::vector<int>& values) {
  Bytes b(values.size() * 2);
  for (std::size_t i = 0; i < values.size(); ++i)
    Put16(b, 2 * i, static_cast<unsigned>(values[i]));
  return b;
}

// One JSF message: the 16-byte message header and its body.
inline Bytes JsfMessage(int type, const Bytes& body) {
  Bytes m(16, 0);
  Put16(m, 0, 0x1601);
  Put16(m, 4, static_cast<unsigned>(type));
  Put32(m, 12, static_cast<std::uint32_t>(body.size()));
  Append(m, body);
  return m;
}

// A JSF sonar trace message: header fields (samples at 114, the interval in
// ns at 116 and the format at 34 given by the caller) and its sample words.
inline Bytes JsfTrace(const THeaderFields& f, const Bytes& samples, bool big = false) {
  Bytes body = TraceHeader240(f, big);
  Append(body, samples);
  return JsfMessage(80, body);
}

inline Bytes KgsTrace(const THeaderFields& f, const Bytes& samples, bool big = false) {
  Bytes t = TraceHeader240(f, big);
  Append(t, samples);
  return t;
}

inline Bytes Ps3Trace(const THeaderFields& f, const Bytes& words) {
  Bytes t = TraceHeader240(f);
  Append(t, words);
  return t;
}

// An uncompressed 24-bit bottom-up Windows bitmap of width x height pixels,
// pixel (column, row from the top) of rgb(column, row).
template <typename F> Bytes Bitmap24(int width, int height, F rgb) {
  const int stride = (width * 3 + 3) / 4 * 4;
  Bytes b(54 + static_cast<std::size_t>(stride) * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<std::uint32_t>(width));
  Put32(b, 22, static_cast<std::uint32_t>(height));
  Put16(b, 26, 1);
  Put16(b, 28, 24);
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const std::uint32_t c = rgb(column, row);
      const std::size_t at = 54 + static_cast<std::size_t>(height - 1 - row) * stride + column * 3;
      b[at] = static_cast<unsigned char>(c);
      b[at + 1] = static_cast<unsigned char>(c >> 8);
      b[at + 2] = static_cast<unsigned char>(c >> 16);
    }
  return b;
}

} // namespace importtest
