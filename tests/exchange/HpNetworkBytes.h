// Network-analyser sweep files built byte by byte for the reader tests and
// the fuzz seeds.
#pragma once
#include "ImportBytes.h"

#include "exchange/SpecialImportReaders.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace importtest {

inline void PutText(Bytes& b, std::size_t at, const std::string& text) {
  std::memcpy(b.data() + at, text.data(), text.size());
}
// A sweep file: the header texts, "#A" and sweeps of point triples.
inline Bytes HpFile(const std::string& f0, const std::string& f1, const std::string& points,
                    const std::vector<std::vector<std::int16_t>>& sweeps) {
  Bytes b(kHpNetworkDataOffset, ' ');
  PutText(b, 1344, f0);
  PutText(b, 1408, f1);
  PutText(b, 1600, points);
  for (const auto& sweep : sweeps) {
    b.push_back('#');
    b.push_back('A');
    const std::size_t bytes = sweep.size() * 2;
    b.push_back(static_cast<unsigned char>(bytes >> 8));
    b.push_back(static_cast<unsigned char>(bytes));
    for (std::int16_t w : sweep) {
      b.push_back(static_cast<unsigned char>(static_cast<std::uint16_t>(w) >> 8));
      b.push_back(static_cast<unsigned char>(w));
    }
  }
  return b;
}

} // namespace importtest
