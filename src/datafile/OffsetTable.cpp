/*
 * Produces the project's CorrectOffset.txt, either from the offset table in memory or by
 * converting an instrument's offset file. A conversion reads all lines, parses each in the text or
 * numeric form into a channel and two values, and writes the result after the last line has
 * parsed. Both ways share the same line format and writer.
 */
#include "datafile/OffsetTable.h"

#include "base/NumberText.h"
#include "datafile/ProjectTree.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

const char* const kCreateFailedText = "error during assigning Correct offset file CorrectOffset.txt";
const char* const kOpenFailedText = "error during assigning original ImpulseRadar or Mira Offset file";

// A real as the file stores it: width 12, 6 decimals, always with ".", as
// the file's readers take free-format numbers. Negative zero is written as 0.
std::string FixedField(double x) {
  char buf[64];
  // The conversion negates one value, so an offset of 0 arrives here as -0 and would print with a
  // minus sign. 1.5 becomes four blanks and 1.500000; longer numbers widen the field.
  std::snprintf(buf, sizeof buf, "%12.6f", x == 0 ? 0.0 : x);
  return buf;
}

std::string OffsetLine(std::int64_t channel, double second, double third) {
  return std::to_string(channel) + " " + FixedField(second) + " " + FixedField(third);
}

bool WriteOffsetLines(const std::vector<std::string>& lines) {
  if (platform::WriteTextLines(CorrectOffsetFileName(), lines)) return true;
  platform::ShowErrorOk(kCreateFailedText);
  return false;
}

bool IsFieldBreak(char ch, char separator) { return ch == separator || ch == ' ' || ch == '\t'; }

bool IsBlankLine(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// A value of a text-form field in the number format of the settings.
std::optional<double> TextFieldValue(const std::string& field) {
  if (IsNoNumberText(field)) return std::nullopt;
  try {
    double v = 0;
    TextToDouble(field, v);
    return v;
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

struct TChannelOffsets {
  std::int64_t Channel;
  double First;
  double Second;
};

std::optional<TChannelOffsets> ParseTextFormLine(const std::string& line, std::int32_t channelIndex) {
  std::string field;
  std::int32_t pos = 1;
  std::optional<double> values[2];
  for (int k = 1; k <= 4; ++k) {
    // Fields 1 and 2 are extracted just to move pos forward. Fields 3 and 4 go to values[0] and
    // values[1], and whatever follows them is ignored.
    ExtractNextCsvField(line, field, pos, ' ');
    if (k >= 3) values[k - 3] = TextFieldValue(field);
  }
  if (!values[0] || !values[1]) return std::nullopt;
  return TChannelOffsets{channelIndex, *values[0], *values[1]};
}

// Numbers of the numeric form are plain Pascal numbers: "." as decimal
// point, whatever the settings say.
std::optional<double> PlainReal(const std::string& token) {
  const char* first = token.data();
  const char* last = first + token.size();
  // std::from_chars does not accept a leading plus sign, so it is skipped here.
  if (first != last && *first == '+') ++first;
  double v = 0;
  auto [end, ec] = std::from_chars(first, last, v);
  // The whole token must be used up, so 1,5 or 1.5m is refused. std::from_chars also reads inf and
  // nan, which the last test rejects.
  if (ec != std::errc() || end != last || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::int32_t> PlainInteger(const std::string& token) {
  std::int32_t v = 0;
  if (!platform::ParseInteger(token, v, false)) return std::nullopt;
  return v;
}

std::vector<std::string> BlankSeparatedTokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    i = line.find_first_not_of(" \t", i);
    if (i == std::string::npos) break;
    std::size_t end = line.find_first_of(" \t", i);
    if (end == std::string::npos) end = line.size();
    tokens.push_back(line.substr(i, end - i));
    i = end;
  }
  return tokens;
}

// "<channel> <first> <second> [<integer>]"; anything else is not a line of
// the numeric form.
std::optional<TChannelOffsets> ParseNumericFormLine(const std::string& line) {
  std::vector<std::string> t = BlankSeparatedTokens(line);
  if (t.size() < 3 || t.size() > 4) return std::nullopt;
  auto channel = PlainInteger(t[0]);
  auto first = PlainReal(t[1]);
  auto second = PlainReal(t[2]);
  if (!channel || !first || !second) return std::nullopt;
  // The fourth token has to be an integer although its value is dropped; otherwise the line counts
  // as damaged.
  if (t.size() == 4 && !PlainInteger(t[3])) return std::nullopt;
  return TChannelOffsets{*channel, *first, *second};
}

// Every line is parsed before anything is written, so that a damaged offset
// file leaves the existing CorrectOffset.txt alone. Blank lines hold no
// channel and are passed over.
bool ConvertOffsetLines(const std::vector<std::string>& input, bool textForm,
                        std::vector<std::string>& output) {
  // Starts at -1 because it is raised before use: the first line that is not blank gets channel 0.
  // Blank lines are skipped before the increment and so use up no number.
  std::int32_t channelIndex = -1;
  for (const std::string& line : input) {
    if (IsBlankLine(line)) continue;
    std::optional<TChannelOffsets> offsets;
    if (textForm)
      offsets = ParseTextFormLine(line, ++channelIndex);
    else
      offsets = ParseNumericFormLine(line);
    if (!offsets) return false;
    // The two values change places and the second changes sign: channel 0 with 0.3 and -0.1 is
    // written as channel 1 with 0.1 and 0.3. Channel is 64 bits wide, so adding 1 to the largest
    // 32-bit number does not overflow.
    output.push_back(OffsetLine(offsets->Channel + 1, -offsets->Second, offsets->First));
  }
  return true;
}

} // namespace

std::string CorrectOffsetFileName() {
  std::string ascii = ProjectSubdirectory(Settings.ProjectDirectory, "ASCII");
  return platform::ResolveExisting(platform::JoinPath(ascii, "CorrectOffset.txt"));
}

void WriteCorrectOffsetFile(bool& failed, std::int32_t count) {
  // The table holds channels up to 128; a larger count cannot be written
  // from it.
  if (count > kMaxOffsetChannel) count = kMaxOffsetChannel;
  std::vector<std::string> lines;
  // Entry 0 of the table is not written, and a count of 0 or less gives no lines.
  for (std::int32_t i = 1; i <= count; ++i) {
    auto k = static_cast<std::size_t>(i);
    lines.push_back(OffsetLine(i, OffsetTable.CorrectOffsetColumn2[k], OffsetTable.CorrectOffsetColumn3[k]));
  }
  failed = !WriteOffsetLines(lines);
}

void ConvertOffsetFileToCorrectOffset(const std::string& instrumentFile, bool textForm, bool& failed) {
  failed = false;
  std::vector<std::string> input;
  if (!platform::ReadTextLines(instrumentFile, input)) {
    platform::ShowErrorOk(kOpenFailedText + instrumentFile);
    failed = true;
    return;
  }
  std::vector<std::string> output;
  if (!ConvertOffsetLines(input, textForm, output)) {
    failed = true;
    return;
  }
  failed = !WriteOffsetLines(output);
}

void ExtractNextCsvField(const std::string& line, std::string& field, std::int32_t& position,
                         char separator) {
  field.clear();
  if (line.empty()) return;
  if (line.size() >= 10 && line.compare(6, 4, ",,,,") == 0) return;
  if (position < 1) position = 1;
  const auto length = static_cast<std::int32_t>(line.size());
  // Breaks in a row are skipped together, so an empty field between two separators is not seen:
  // 1,,5 with a comma gives 1 and then 5. For the line ab cd, the first call leaves position at 3
  // and the second at 6, one past the end; further calls return an empty field.
  while (position <= length && IsFieldBreak(line[static_cast<std::size_t>(position - 1)], separator))
    ++position;
  while (position <= length && !IsFieldBreak(line[static_cast<std::size_t>(position - 1)], separator)) {
    field += line[static_cast<std::size_t>(position - 1)];
    ++position;
  }
}
