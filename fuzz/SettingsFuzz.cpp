// The settings file (Korvexw.Ini) read into the settings.
#include "FuzzEntry.h"

#include "model/Settings.h"
#include "shell/SettingsFile.h"

#include <sstream>

namespace fuzzing {

namespace {

// Accepts both line ends: "a\r\nb" gives "a" and "b". Empty lines are kept, but a final newline
// adds none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

} // namespace

// The seed is the default settings as the program itself writes them.
std::vector<std::string> FuzzSeeds() {
  Settings = TSettings{};
  TIniText ini;
  WriteSettingsToIni(ini);
  return {ini.Text()};
}

// Starting from defaults keeps values of an earlier input out.
void FuzzOne(const std::string& bytes) {
  Settings = TSettings{};
  ReadSettingsFromIni(TIniText(Lines(bytes)));
}

} // namespace fuzzing
