// Text inside the system is held as 8-bit Windows-1252 bytes, exactly as the
// binary records and text files store it ("µs" is the byte 181 followed by
// 's'). Conversion to and from UTF-8 happens only at the user-interface edge.
#pragma once
#include <string>
#include <string_view>

namespace platform {

std::string AnsiToUtf8(std::string_view ansi);
// Characters outside Windows-1252 become '?'.
std::string Utf8ToAnsi(std::string_view utf8);

// A message or status line that may hold file names beside the system's
// text ("error ... file /Mein Projekt äöü/LINE.DAT", "µs"): a well-formed
// UTF-8 sequence of two to four bytes (a name as the file system holds it)
// stays as it is, every other byte goes through the Windows-1252 table. A
// Windows-1252 text with such a sequence ("Ã¤" typed on purpose) is the
// rare case this reads differently.
std::string MixedTextToUtf8(std::string_view text);

// The ANSI spelling of the micro sign used in time units.
inline constexpr char kMicroSign = '\xB5';
// The time unit text "µs" as files and controls hold it.
inline constexpr const char* kMicroSecondsText = "\xB5s";

} // namespace platform
