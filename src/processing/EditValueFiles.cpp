/*
 * Moves the global edit-value table to and from small text files and fills it with periodic trace
 * groups. The step name drives everything: it selects the file name and decides whether the first
 * column holds positions or trace numbers. Writing formats entries that the line splitter and
 * number readers here can take apart again. Reading converts positions back to trace or sample
 * numbers through the current header and profile range, so those must be set before a file is
 * read. Both directions finish by recording the gain file for the y gain step.
 */
#include "processing/EditValueFiles.h"

#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileRange.h"
#include "model/EditValues.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

using Index = std::size_t;

// Each stem ends in the dot before the extension. Steps that share a stem share files: "static
// correction" and "correct for 2 layers" with the same extension address one file, so the later
// write replaces the earlier.
const std::map<std::string, std::string>& Stems() {
  static const std::map<std::string, std::string> stems = {{"manual gain (y)", "ygain."},
                                                           {"manual gain (x)", "xgain."},
                                                           {"static correction", "correct."},
                                                           {"correct for 2 layers", "correct."},
                                                           {"muting", "muting."},
                                                           {"reverse polarity", "reverse."},
                                                           {"swap 2 timeblocks", "swap2blocks."},
                                                           {"set to zero", "setzero."},
                                                           {"remove", "remove."},
                                                           {"extract", "extract."},
                                                           {"interpolate", "interpol."},
                                                           {"move", "move."},
                                                           {"insert zero traces", "insert0."},
                                                           {"fk filter", "fkfilt."},
                                                           {"fk filter-lineparts", "fkfilt."},
                                                           {"2D-Walsh filter", "Walsh2D."},
                                                           {"split file", "split."}};
  return stems;
}

// The text-file number reader: blanks and tabs separate the numbers of a line.
std::vector<std::string> LineTokens(const std::string& line) {
  // Runs of separators give no empty tokens. That matters because positive reals are written with
  // a blank in the sign position, so two blanks may stand between numbers. Treating '\r' as a
  // separator keeps it off the last number.
  std::vector<std::string> tokens;
  std::string current;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r') {
      if (!current.empty()) tokens.push_back(current), current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

// A number that does not convert leaves the column as it was (the reader
// only clears its error state and goes on).
void ReadReal(const std::vector<std::string>& tokens, Index k, float& target) {
  if (k >= tokens.size()) return;
  long double v = 0;
  const char* s = tokens[k].c_str();
  char* end = nullptr;
  v = std::strtold(s, &end);
  // The whole token must convert: "1.5" is taken, "1.5x" leaves the target alone, as does an
  // infinity or NaN.
  if (end != s && *end == '\0' && std::isfinite(static_cast<double>(v))) target = static_cast<float>(v);
}

void ReadInteger(const std::vector<std::string>& tokens, Index k, std::int32_t& target) {
  if (k >= tokens.size()) return;
  std::int32_t v = 0;
  if (platform::ParseInteger(tokens[k], v)) target = v;
}

// The recorded gain file of "manual gain (y)": the run takes its curve from it.
void RecordGainFile(const std::string& fileName) {
  // The test is on the global step name, not on the name passed to WriteEditValueFile. The stored
  // name is cut to 20 characters.
  if (StepGlobals.StepName != "manual gain (y)") return;
  std::string name = ExtractFileNameUpper(fileName);
  if (name.size() > 20) name.resize(20);
  Header.ProcessingAuxFileName = name;
  StepGlobals.StepOption1 = 1;
}

// An extension typed by the user must not lead out of the project folder.
bool ExtensionStaysInFolder(const std::string& extension) {
  return extension.find('/') == std::string::npos && extension.find('\\') == std::string::npos &&
         extension.find("..") == std::string::npos;
}

// Numbers are one-based, hence the added 1: with origin 0 and increment 0.5, position 2 becomes
// number 5. An increment that is not positive gives 0 instead of a division by it.
std::int32_t PositionToNumber(float position, bool samples) {
  const double increment = samples ? Header.TimeIncrement : Header.TraceIncrement;
  const double origin = samples ? Header.StartTime : ProfileRange.ProfileStart;
  if (!(increment > 0)) return 0;
  return platform::Round32Plus((position - origin) / increment, 1);
}

} // namespace

// Names must match exactly. For a step on neither list, ReadEditValueFile leaves the table alone,
// while WriteEditValueFile falls back to trace numbers in the first column if the step has a stem.
TEditFileLayout EditValueFileLayout(const std::string& stepName) {
  static const char* const position[] = {"manual gain (y)",      "manual gain (x)", "static correction",
                                         "correct for 2 layers", "muting",          "fk filter",
                                         "fk filter-lineparts"};
  static const char* const trace[] = {"reverse polarity",  "set to zero",        "remove",     "move",
                                      "interpolate",       "insert zero traces", "split file", "extract",
                                      "swap 2 timeblocks", "markerinterpol"};
  for (const char* s : position)
    if (stepName == s) return TEditFileLayout::Position;
  for (const char* s : trace)
    if (stepName == s) return TEditFileLayout::Trace;
  return TEditFileLayout::None;
}

// For "markerinterpol" the extension argument is really the base name: "LINE1" gives LINE1.MAR,
// whereas "001" for "manual gain (y)" gives ygain.001.
std::string EditValueFileName(const std::string& stepName, const std::string& extension) {
  if (stepName == "markerinterpol") return platform::JoinPath(Settings.ProjectDirectory, extension + ".MAR");
  const auto it = Stems().find(stepName);
  if (it == Stems().end()) return "";
  return platform::JoinPath(Settings.ProjectDirectory, it->second + extension);
}

std::string FormatEditFileReal(double value) {
  char text[48];
  // The magnitude is formatted without its sign so that the sign position can be filled
  // separately. The exponent is then rebuilt, because printf pads it to only two digits: -0.025
  // prints as 2.50000000000000E-02 and leaves as -2.50000000000000E-0002.
  std::snprintf(text, sizeof text, "%.14E", std::fabs(value));
  std::string s(text);
  const std::size_t e = s.find('E');
  // Infinity and NaN print without an 'E' and are returned as printed, without the fixed width.
  if (e == std::string::npos) return s;
  const long exponent = std::strtol(s.c_str() + e + 1, nullptr, 10);
  char digits[24];
  std::snprintf(digits, sizeof digits, "%04ld", std::labs(exponent));
  // The test against zero gives negative zero a blank instead of a minus.
  return std::string(std::signbit(value) && value != 0 ? "-" : " ") + s.substr(0, e) + "E" +
         (exponent < 0 ? "-" : "+") + digits;
}

bool WriteEditValueFile(const std::string& stepName, const std::string& extension,
                        const std::vector<std::string>& commentTexts) {
  const std::string name = EditValueFileName(stepName, extension);
  if (name.empty()) return false;
  const TEditValueTable& t = EditValueTable;
  const bool positions = EditValueFileLayout(stepName) == TEditFileLayout::Position;
  std::vector<std::string> lines;
  // Clamping keeps a count outside the table's range from indexing past the columns.
  const std::int32_t n = std::clamp(t.EditValueCount, 0, kEditValueCapacity);
  for (std::int32_t k = 0; k < n; ++k) {
    const Index i = static_cast<Index>(k);
    std::string line =
        positions ? FormatEditFileReal(t.EditValuePositions[i]) : std::to_string(t.EditValueTraceNumbers[i]);
    line += " " + FormatEditFileReal(t.EditValueTimes[i]);
    // The reader looks at the first two tokens only, so a comment after them does not disturb
    // reading back.
    if (i < commentTexts.size() && !commentTexts[i].empty()) line += " " + commentTexts[i];
    lines.push_back(line);
  }
  // The extension is tested first, and the short circuit then skips the write, so a refused
  // extension never touches the disk.
  if (!ExtensionStaysInFolder(extension) || !platform::WriteTextLines(name, lines)) {
    platform::ShowError(kEditFileOpenError + name);
    return false;
  }
  RecordGainFile(name);
  return true;
}

bool ReadEditValueFile(const std::string& fileName) {
  if (fileName.empty()) return false;
  const TEditFileLayout layout = EditValueFileLayout(StepGlobals.StepName);
  std::vector<std::string> lines;
  bool read = true;
  if (!platform::ReadTextLines(fileName, lines)) {
    platform::ShowError(kEditFileReadError + fileName);
    // A failed read goes on with no lines: a step with a layout ends up with an empty table, and
    // the gain file name is still recorded.
    lines.clear();
    read = false;
  }
  TEditValueTable& t = EditValueTable;
  if (layout != TEditFileLayout::None) {
    t.EditValueCount = 0;
    const bool samples = StepGlobals.StepName == "manual gain (y)";
    for (const std::string& line : lines) {
      if (t.EditValueCount >= kEditValueCapacity) break;
      // Every line takes an entry, even a blank one. Only the count was reset, so a number that is
      // missing or does not convert leaves the value the column held before.
      const Index i = static_cast<Index>(t.EditValueCount++);
      const std::vector<std::string> tokens = LineTokens(line);
      if (layout == TEditFileLayout::Position) {
        ReadReal(tokens, 0, t.EditValuePositions[i]);
        ReadReal(tokens, 1, t.EditValueTimes[i]);
        // The file holds no trace number in this layout, so it is derived here. For the y gain the
        // position is a time and the result a sample number.
        t.EditValueTraceNumbers[i] = PositionToNumber(t.EditValuePositions[i], samples);
      } else {
        ReadInteger(tokens, 0, t.EditValueTraceNumbers[i]);
        ReadReal(tokens, 1, t.EditValueTimes[i]);
      }
    }
    if (t.EditValueCount == kEditValueCapacity)
      platform::ShowWarning("max. number " + std::to_string(kEditValueCapacity) + " of edit values reached");
  }
  RecordGainFile(fileName);
  return read;
}

void GeneratePeriodicEditGroups(bool reset, float startDistance, float endDistance, float interval,
                                float length) {
  TEditValueTable& t = EditValueTable;
  if (reset) t.EditValueCount = 0;
  const double increment = Header.TraceIncrement;
  // This comes after the reset, so a profile without increment still has its table emptied when
  // reset is set.
  if (increment == 0 || !std::isfinite(increment)) return;
  const double origin = ProfileRange.ProfileStart;
  const std::int32_t first = platform::Round32Plus((startDistance - origin) / increment, 1);
  const std::int32_t last = platform::Round32Plus((endDistance - origin) / increment, 1);
  std::int32_t step = platform::Round32(interval / increment);
  // A step of zero would keep the loop below on the same trace until the table was full.
  if (step <= 0) step = 1;
  std::int32_t span = platform::Round32Plus(length / increment, 1);
  if (span <= 0) span = 1;
  // The 64-bit counter keeps the addition of step from overflowing near the 32-bit limit. The
  // group's end trace goes into the time column. With origin 0, increment 0.5, distances 10 to 20,
  // interval 5 and length 1, the entries are (21, 24), (31, 34) and (41, 44).
  for (std::int64_t trace = first; trace <= last && t.EditValueCount < kEditValueCapacity; trace += step)
    AppendEditValue(static_cast<std::int32_t>(trace), static_cast<float>(trace + span));
}
