// SEG-Y files built byte by byte for the reader tests and the fuzz seeds.
#pragma once
#include "exchange/SegyReader.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace segytest {

using Bytes = std::vector<unsigned char>;

// ASCII -> EBCDIC through the reader's own table, so that the text header
// of a fixture reads back as the ASCII it was written from.
inline unsigned char ToEbcdic(char c) {
  for (int e = 0; e < 256; ++e) {
    unsigned char b = static_cast<unsigned char>(e);
    EbcdicToAscii(&b, 1);
    if (b == static_cast<unsigned char>(c)) return static_cast<unsigned char>(e);
  }
  return 0x40;
}

inline void Put16(unsigned char* p, int pos, int v, bool big) {
  const auto u = static_cast<std::uint16_t>(v);
  p[pos - 1] = static_cast<unsigned char>(big ? u >> 8 : u);
  p[pos] = static_cast<unsigned char>(big ? u : u >> 8);
}
inline void Put32(unsigned char* p, int pos, std::int64_t v, bool big) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i)
    p[pos - 1 + i] = static_cast<unsigned char>(big ? u >> (24 - 8 * i) : u >> (8 * i));
}

// A SEG-Y file built byte by byte: text header, binary header, traces.
struct SegyFile {
  bool big = true;
  Bytes bytes;

  explicit SegyFile(bool bigEndian) : big(bigEndian) {}
  // Lines of ASCII text, stored as EBCDIC (or as ASCII with ebcdic false).
  void Text(const std::vector<std::string>& lines, bool ebcdic = true) {
    Bytes text(3200, ebcdic ? 0x40 : ' ');
    for (std::size_t l = 0; l < lines.size() && l < 40; ++l)
      for (std::size_t i = 0; i < lines[l].size() && i < 80; ++i)
        text[l * 80 + i] = ebcdic ? ToEbcdic(lines[l][i]) : static_cast<unsigned char>(lines[l][i]);
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  // Binary header; extra: 1-based file position -> 16-bit value.
  void Binary(int interval, int samples, int format, std::map<int, int> extra = {}) {
    Bytes b(400, 0);
    Put16(b.data(), 3217 - 3200, interval, big);
    Put16(b.data(), 3221 - 3200, samples, big);
    Put16(b.data(), 3225 - 3200, format, big);
    for (auto [pos, v] : extra)
      Put16(b.data(), pos - 3200, v, big);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  // Trace header with 16- and 32-bit fields by 1-based position.
  void Trace(std::map<int, int> h16, std::map<int, std::int64_t> h32, const Bytes& samples) {
    Bytes h(240, 0);
    for (auto [pos, v] : h16)
      Put16(h.data(), pos, v, big);
    for (auto [pos, v] : h32)
      Put32(h.data(), pos, v, big);
    bytes.insert(bytes.end(), h.begin(), h.end());
    bytes.insert(bytes.end(), samples.begin(), samples.end());
  }
};

} // namespace segytest
