// Fixed-size short strings of the binary records: a length byte followed by
// up to N characters, N + 1 bytes in all, as stored in parameter files,
// step records and pick records.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

// Writes text (cut to maxLen) as a short string of maxLen + 1 bytes at dest.
inline void StoreShortString(unsigned char* dest, int maxLen, const std::string& text) {
  std::memset(dest, 0, static_cast<std::size_t>(maxLen) + 1);
  std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(maxLen));
  dest[0] = static_cast<unsigned char>(n);
  std::memcpy(dest + 1, text.data(), n);
}

// Reads a short string of maxLen + 1 bytes; a length byte above maxLen is cut.
inline std::string LoadShortString(const unsigned char* src, int maxLen) {
  std::size_t n = std::min<std::size_t>(src[0], static_cast<std::size_t>(maxLen));
  return std::string(reinterpret_cast<const char*>(src + 1), n);
}

// Little-endian field access inside a byte record.
template <typename T> inline T GetField(const unsigned char* rec, std::size_t offset) {
  T v;
  std::memcpy(&v, rec + offset, sizeof v);
  return v;
}
template <typename T> inline void PutField(unsigned char* rec, std::size_t offset, T v) {
  std::memcpy(rec + offset, &v, sizeof v);
}
