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

// The ANSI spelling of the micro sign used in time units.
inline constexpr char kMicroSign = '\xB5';
// The time unit text "µs" as files and controls hold it.
inline constexpr const char* kMicroSecondsText = "\xB5s";

} // namespace platform
