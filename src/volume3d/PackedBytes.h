// Values of the packed little-endian table files of the 3D window appended
// to and taken from a byte string (the machine's order is little-endian).
#pragma once
#include <cstring>
#include <string>

template <class T> void AppendPacked(std::string& bytes, T value) {
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  bytes.append(raw, sizeof(T));
}

template <class T> T TakePacked(const char* p) {
  T value;
  std::memcpy(&value, p, sizeof(T));
  return value;
}
