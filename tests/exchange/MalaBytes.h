// MALA header texts and 16-bit traces built byte by byte for the reader
// tests and the fuzz seeds.
#pragma once
#include "ImportBytes.h"

#include <map>
#include <string>

namespace importtest {

// A colon-layout .RAD of 26 lines with the given entries by line number.
inline std::string RadText(std::map<int, std::string> entries) {
  std::string text;
  for (int n = 1; n <= 26; ++n) {
    auto it = entries.find(n);
    text += (it == entries.end() ? "KEY" + std::to_string(n) + ":0" : it->second) + "\r\n";
  }
  return text;
}

// 16-bit traces: sample j of trace k is k * 100 + j (or the given values).
inline Bytes Traces16(int traces, int samples) {
  Bytes b(static_cast<std::size_t>(traces * samples * 2));
  for (int k = 0; k < traces; ++k)
    for (int j = 0; j < samples; ++j)
      Put16(b, static_cast<std::size_t>((k * samples + j) * 2), static_cast<unsigned>((k + 1) * 100 + j + 1));
  return b;
}

} // namespace importtest
