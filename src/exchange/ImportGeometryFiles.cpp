/*
 * Reads the text lines that place imported profiles: geometry lines with a file name, two axis
 * letters and four coordinates, and multi-component lines with a file name, azimuth, tilt and a
 * counted list of angles. Both parsers split a line with Tokens, convert strictly, and fill the
 * caller's entry only when the whole line is good. The two check routines share CheckListedNames,
 * which parses a geometry file and requires every file chosen for the import to be named in it.
 */
#include "base/TextRoutines.h"
#include "datafile/FileHeader.h"
#include "exchange/ImportConversion.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::size_t kMaxNameLength = 80;
constexpr int kMaxListLines = 5000;
constexpr int kMaxComponents = 128;

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

// Splits at blanks and tabs; pos is where the rest of the line begins.
std::vector<std::string> Tokens(const std::string& line, std::size_t maxTokens, std::size_t& rest) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (tokens.size() < maxTokens) {
    while (i < line.size() && IsSeparator(line[i]))
      ++i;
    if (i >= line.size()) break;
    std::size_t j = i;
    while (j < line.size() && !IsSeparator(line[j]))
      ++j;
    tokens.push_back(line.substr(i, j - i));
    i = j;
  }
  // Skipping the blanks here makes rest equal line.size() when only blanks follow, which callers
  // take as no remaining text.
  while (i < line.size() && IsSeparator(line[i]))
    ++i;
  rest = i;
  return tokens;
}

// A number with "." as separator; "100." reads as "100.0".
bool ParseNumber(std::string text, double& value) {
  if (!text.empty() && text.back() == '.') text += '0';
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole token must be used up, so "12m" or "1,5" is refused.
  return ec == std::errc() && ptr == end && !text.empty();
}

bool ParseLetter(const std::string& token, std::string& letter) {
  if (token.size() != 1) return false;
  // Clearing bit 0x20 turns a lower-case letter into its capital: 'x' (0x78) becomes 'X' (0x58).
  const char c = static_cast<char>(token[0] & ~0x20);
  if (c != 'X' && c != 'Y' && c != 'Z') return false;
  letter = std::string(1, c);
  return true;
}

// Changes a to z only; other bytes, such as umlauts, must match exactly.
std::string LettersUpper(const std::string& name) {
  std::string s = name;
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

void CheckListedNames(bool& failed, const std::string& fileName, bool reportOpenError) {
  failed = false;
  platform::TTextReader file;
  if (!file.Open(fileName)) {
    if (reportOpenError) platform::ShowError("error during opening geometry file" + fileName);
    failed = true;
    return;
  }
  std::vector<std::string> names;
  // Blank lines count towards the limit too.
  for (int n = 0; n < kMaxListLines && !file.Eof(); ++n) {
    std::string line = file.ReadLine();
    std::string probe = line;
    if (IsBlankLine(probe)) continue;
    TGeometryLine entry;
    bool bad = true;
    ParseGeometryLine(line, entry, bad);
    if (bad) {
      platform::ShowErrorOk("error during reading geometry file " + fileName);
      failed = true;
      return;
    }
    // The comment is cut into six pieces of 20 characters: 45 characters give 20, 20 and 5, and
    // the other three lines are emptied. With several commented lines the last one stays in the
    // header.
    if (!entry.Comment.empty())
      for (std::size_t k = 0; k < 6; ++k)
        Header.HeaderCommentLines[k] = k * 20 < entry.Comment.size() ? entry.Comment.substr(k * 20, 20) : "";
    names.push_back(LettersUpper(entry.FileName));
  }
  const auto& chosen = ImportSettings.MultiFileList;
  // The count may differ from the list's size, so the smaller one bounds the loop, and a negative
  // count checks nothing.
  const std::size_t count =
      std::min(chosen.size(), static_cast<std::size_t>(std::max(ImportSettings.MultiFileCount, 0)));
  for (std::size_t i = 0; i < count; ++i)
    if (std::find(names.begin(), names.end(), LettersUpper(chosen[i])) == names.end()) {
      platform::ShowErrorOk("at least one choosen file not found within the geometry file - please check");
      failed = true;
      return;
    }
}

} // namespace

// Needs seven tokens; an eighth is the output name, and only text after that is the comment. On
// failure entry stays unchanged.
void ParseGeometryLine(const std::string& line, TGeometryLine& entry, bool& failed) {
  failed = true;
  std::size_t rest = 0;
  const std::vector<std::string> t = Tokens(line, 8, rest);
  if (t.size() < 7) return;
  TGeometryLine parsed;
  parsed.FileName = t[0].substr(0, kMaxNameLength);
  if (!ParseLetter(t[1], parsed.ProfileLetter) || !ParseLetter(t[2], parsed.ConstantLetter)) return;
  if (!ParseNumber(t[3], parsed.ProfileStart) || !ParseNumber(t[4], parsed.ProfileEnd) ||
      !ParseNumber(t[5], parsed.ConstantStart) || !ParseNumber(t[6], parsed.ConstantEnd))
    return;
  if (t.size() >= 8) parsed.OutputName = t[7];
  // The comment keeps the value the caller had unless the line has one.
  parsed.Comment = rest < line.size() ? line.substr(rest) : entry.Comment;
  entry = parsed;
  failed = false;
}

std::string ParseGeometryListLine(const std::string& line, TGeometryLine& entry) {
  bool failed = true;
  ParseGeometryLine(line, entry, failed);
  return failed ? std::string() : entry.FileName;
}

void CheckGeometryFileList(bool& failed, const std::string& listFileName) {
  // A list that cannot be opened is reported through failed alone, without a message.
  CheckListedNames(failed, listFileName, false);
}

void CheckGeometryFile(bool& failed, const std::string& geometryFileName) {
  CheckListedNames(failed, geometryFileName, true);
}

void ParseMultiComponentLine(const std::string& line, TMultiComponentLine& entry, bool& failed) {
  failed = true;
  std::size_t rest = 0;
  // One token more than the largest valid line is read, so a surplus angle shows up in the count
  // below.
  const std::vector<std::string> t = Tokens(line, 4 + kMaxComponents + 1, rest);
  if (t.size() < 4) return;
  TMultiComponentLine parsed;
  parsed.FileName = t[0].substr(0, kMaxNameLength);
  double count = 0;
  if (!ParseNumber(t[1], parsed.Azimuth) || !ParseNumber(t[2], parsed.Tilt) || !ParseNumber(t[3], count))
    return;
  if (count < 1 || count > kMaxComponents || count != static_cast<int>(count)) return;
  const int n = static_cast<int>(count);
  // A count of 3 needs exactly 7 tokens.
  if (static_cast<int>(t.size()) != 4 + n) return;
  for (int i = 0; i < n; ++i) {
    double angle = 0;
    if (!ParseNumber(t[static_cast<std::size_t>(4 + i)], angle)) return;
    parsed.Angles.push_back(angle);
  }
  entry = parsed;
  failed = false;
}
