// A font as the system stores and passes it: family, size in points, style
// and colour. Turned into a QFont only by the drawing layer; "Arial" maps to
// "Liberation Sans" and "Small" to a small sans there.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFontValue {
  std::string Name = "Arial";
  int Size = 7;
  unsigned Style = 0;
  std::uint32_t Color = 0; // 0x00BBGGRR
  bool operator==(const TFontValue&) const = default;
};

} // namespace platform
