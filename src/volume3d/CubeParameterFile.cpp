/*
 * Turns the cube settings into text and back. The writer builds the whole text in memory and hands
 * it over in one call. The reader returns the leading integers it could parse, so a caller must
 * check the size before indexing.
 */
#include "volume3d/CubeParameterFile.h"

#include "platform/Dialogs.h"
#include "platform/SafeRewrite.h"

#include <charconv>
#include <fstream>

std::string CubeParameterFilePath(const std::string& projectDirectory) {
  if (projectDirectory.empty()) return kCubeParameterFileName;
  const bool slash = projectDirectory.back() == '/';
  return projectDirectory + (slash ? "" : "/") + kCubeParameterFileName;
}

bool WriteCubeParameterFile(const std::string& path, const std::array<std::int32_t, kCubeParameterLines>& values) {
  std::string text;
  for (std::int32_t v : values) text += std::to_string(v) + "\r\n";
  if (platform::WriteFileSafely(path, text)) return true;
  platform::ShowError("error during writing file " + path);
  return false;
}

std::vector<std::int32_t> ReadCubeParameterFile(const std::string& path) {
  std::vector<std::int32_t> values;
  std::ifstream in(path, std::ios::binary);
  if (!in) return values;
  std::string line;
  while (values.size() < static_cast<std::size_t>(kCubeParameterLines) && std::getline(in, line)) {
    // A line as a Windows editor leaves it: trailing CR and blanks allowed.
    std::size_t a = line.find_first_not_of(" \t"), b = line.find_last_not_of(" \t\r");
    if (a == std::string::npos || b == std::string::npos || b < a) break;
    std::int32_t v = 0;
    const char* first = line.data() + a;
    const char* last = line.data() + b + 1;
    // std::from_chars accepts a minus sign but no plus sign, so a plus is stepped over.
    if (*first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, v);
    // "12a" parses as 12 but stops before the a, so end differs from last and the line is refused,
    // as is a number beyond 32 bits.
    if (error != std::errc{} || end != last) break;
    values.push_back(v);
  }
  return values;
}
