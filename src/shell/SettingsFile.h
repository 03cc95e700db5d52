// The settings file Korvexw.Ini: an initialisation text file of sections
// ("[name]") and "key=value" lines, in 8-bit text, in the program's data
// folder. It is read once at start-up into the settings globals and written
// once at shutdown. Section and key names compare case-blind; every value is
// text that the program converts itself, floats with the program's decimal
// separator (itself the key "decimal separator").
#pragma once
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kSettingsFileName = "Korvexw.Ini";
inline constexpr const char* kSettingsNotUpdatedMessage = "Korvexw ini-file could not be updated";

// The lines of an initialisation file, read and updated the way the system's
// private-profile calls do it: a value is looked up in the first section and
// the first key of that name; writing replaces the value in place, adds a
// missing key at the end of its section and a missing section at the end of
// the file, so lines the program does not know (comments, keys of other
// editions) are kept.
class TIniText {
public:
  TIniText() = default;
  explicit TIniText(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  // The value of key in section without surrounding blanks; "" when the
  // section or the key is missing.
  std::string ReadString(std::string_view section, std::string_view key) const;
  // Sets key=value; line breaks in the value are dropped, so a value can
  // never start a line of its own.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

  const std::vector<std::string>& Lines() const { return lines_; }
  // The lines, each ended by CR LF.
  std::string Text() const;

private:
  // Index of the section's header line, or -1.
  long FindSection(std::string_view section) const;
  // One past the last line of the section that starts at header.
  std::size_t SectionEnd(std::size_t header) const;

  std::vector<std::string> lines_;
};

// Settings.ProgramDataDirectory + "/Korvexw.Ini".
std::string SettingsFilePath();

// Reads the settings file into the settings globals section by section;
// keys that are missing, empty or not convertible keep the values the
// globals had, except the keys that are always assigned. Afterwards heights
// below 200 become 0 and the bitmap pixel limit follows the bitmap size.
// False when there was no file to read (the settings then are as a file
// without keys gives them).
bool ReadSettingsFile();
void ReadSettingsFromIni(const TIniText& ini);

// Writes every key into the settings file, readable by its owner only (it
// holds the web-map key). When the file cannot be written the message
// "Korvexw ini-file could not be updated" is shown, the old file stays as
// it was, and false is returned: the caller then ends the program.
bool WriteSettingsFile();
// The values as written, in the file's section and key order, into ini.
void WriteSettingsToIni(TIniText& ini);
