/*
 * Writes and reads picks as text lines whose columns the user picks and orders, and keeps that
 * choice in a small text file. Everything rests on TFreeAsciiFormat: Places gives each column its
 * position from 1 (0 for none), Checked its mark, and ColumnCount how many positions a line has.
 * Clicks or a loaded file set these three together, and the line writer and parser then walk the
 * positions 1 to ColumnCount. A format must therefore be filled before a line is written or
 * parsed. Values that share a position are handled one after the other in a fixed order.
 */
#include "interpretation/PickFreeFormat.h"

#include "base/NumberText.h"
#include "interpretation/PickExportsAscii.h"
#include "model/Settings.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

const std::array<TFreeAsciiColumnNames, kFreeAsciiColumns> kFreeAsciiColumnNames = {{
    {"TraceNumber", "trace number", "PlaceTraceNumber"},
    {"ShotX", "shot x-pos", "PlaceShotX"},
    {"ShotY", "shot y-pos", "PlaceShotY"},
    {"ShotZ", "shot z-pos", "PlaceShotZ"},
    {"RecX", "rec. x-pos", "PlaceRecX"},
    {"RecY", "rec. y-pos", "PlaceRecY"},
    {"RecZ", "rec. z-pos", "PlaceRecZ"},
    {"traveltimes", "travel times", "PlaceTravelTimes"},
    {"amplitudes", "amplitudes", "PlaceAmplitudes"},
    {"depths", "depths", "Placedepths"},
    {"originalfilenames", "original filenames", "Placeoriginalfilenames"},
    {"Profiledirection", "profile distance", "PlaceProfiledirection"},
    {"ProfileConstant", "profile constant", "PlaceProfileConstant"},
    {"pickcodes", "pick codes", "PlacePickcodes"},
    {"velocities", "velocities", "PlaceVelocities"},
    {"elevations", "elevations", "Placeelevations"},
}};

namespace {

// The order in which clicks renumber and the loader counts the columns.
constexpr std::array<int, kFreeAsciiColumns> kRenumberOrder = {kFreeTraceNumber,
                                                               kFreeShotX,
                                                               kFreeShotY,
                                                               kFreeShotZ,
                                                               kFreeRecX,
                                                               kFreeRecY,
                                                               kFreeRecZ,
                                                               kFreeTravelTimes,
                                                               kFreeAmplitudes,
                                                               kFreeVelocities,
                                                               kFreeDepths,
                                                               kFreeElevations,
                                                               kFreeOriginalFileNames,
                                                               kFreeProfileDistance,
                                                               kFreeProfileConstant,
                                                               kFreePickCodes};

// The order in which a line's values are written when two share a place.
constexpr std::array<int, kFreeAsciiColumns> kWriteOrder = {kFreeTraceNumber,
                                                            kFreeShotX,
                                                            kFreeShotY,
                                                            kFreeShotZ,
                                                            kFreeRecX,
                                                            kFreeRecY,
                                                            kFreeRecZ,
                                                            kFreeProfileDistance,
                                                            kFreeProfileConstant,
                                                            kFreeTravelTimes,
                                                            kFreeDepths,
                                                            kFreeElevations,
                                                            kFreePickCodes,
                                                            kFreeAmplitudes,
                                                            kFreeVelocities,
                                                            kFreeOriginalFileNames};

// The order in which a line's tokens are taken when two share a place.
constexpr std::array<int, kFreeAsciiColumns> kReadOrder = {kFreeTraceNumber,
                                                           kFreeShotX,
                                                           kFreeShotY,
                                                           kFreeShotZ,
                                                           kFreeRecX,
                                                           kFreeRecY,
                                                           kFreeRecZ,
                                                           kFreeProfileDistance,
                                                           kFreeProfileConstant,
                                                           kFreeTravelTimes,
                                                           kFreeDepths,
                                                           kFreeElevations,
                                                           kFreeVelocities,
                                                           kFreeAmplitudes,
                                                           kFreePickCodes,
                                                           kFreeOriginalFileNames};

// The comma divides values, so a decimal comma cannot be read: "1,5" gives the two tokens "1" and
// "5". The carriage return is here so that a line ending in CR LF leaves no stray character on its
// last value.
bool IsSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r'; }

// The whole token must be a finite number: "12m", "nan" and "inf" all give nullopt. The leading
// plus is taken off because std::from_chars does not accept one; it also ignores the locale, so
// the decimal sign is the point everywhere.
std::optional<double> Number(std::string_view t) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc{} || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Pads on the left, so 42 in width 6 becomes four blanks and "42". A number longer than the width
// is written whole, never cut.
std::string IntText(std::int64_t value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

// Places are held as doubles, so they are rounded before being compared with a column number.
// Columns count from 1, so an unplaced column (0) matches none.
std::int32_t PlaceOf(const TFreeAsciiFormat& f, int column) { return platform::Round32(f.Places[column]); }

} // namespace

std::string FreeAsciiFormatFile() {
  return platform::JoinPath(Settings.ProgramDataDirectory, "FreeAsciiFormat.txt");
}

// Without Renumber only the mark changes. With it, the loop goes through all columns, not just the
// clicked one, so marks set earlier without Renumber get their places now, in kRenumberOrder and
// not in the order of the clicks. A newly marked column goes to the end of the line.
void FreeAsciiColumnClick(TFreeAsciiFormat& f, int column, bool checked) {
  if (column < 0 || column >= kFreeAsciiColumns) return;
  f.Checked[column] = checked;
  if (!f.Renumber) return;
  for (int c : kRenumberOrder) {
    if (f.Checked[c] && f.Places[c] == 0) {
      f.Places[c] = ++f.ColumnCount;
    } else if (!f.Checked[c] && f.Places[c] > 0) {
      // Closes the gap the removed column leaves. With places 1, 2 and 3, removing the second
      // lowers the count to 2 and turns 3 into 2, while 1 stays. The place is copied first because
      // the loop also lowers the removed column's own entry.
      const double gone = f.Places[c];
      f.ColumnCount = std::max(f.ColumnCount - 1, 0);
      if (f.ColumnCount > 0)
        for (double& p : f.Places)
          if (p >= gone) p -= 1;
      // Must come after the shift, which would otherwise leave the removed column with a place one
      // lower instead of none.
      f.Places[c] = 0;
    }
  }
}

// Clears the column choice only; the separator and the other options keep their values.
void ResetFreeAsciiFormat(TFreeAsciiFormat& f) {
  f.Places.fill(0);
  f.Checked.fill(false);
  f.ColumnCount = 0;
}

std::string FreeAsciiPlaceText(double place) { return ExponentField(place); }

// The first line is the separator code, then follows one line for each place in index order. Marks
// and column count are not written because the loader derives them from the places, so a change of
// the index order would change the meaning of saved files.
void SaveFreeAsciiFormat(const TFreeAsciiFormat& f, const std::string& path) {
  std::vector<std::string> lines{std::to_string(f.Separator)};
  for (double p : f.Places)
    lines.push_back(FreeAsciiPlaceText(p));
  platform::WriteTextLines(path, lines);
}

// The reset comes before reading, so a file that cannot be read leaves no columns chosen but the
// separator as it was. A file with too few lines leaves the remaining places at 0.
void LoadFreeAsciiFormat(TFreeAsciiFormat& f, const std::string& path) {
  ResetFreeAsciiFormat(f);
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(path, lines)) return;
  // Only the first token of a line counts; whatever follows it is ignored.
  const auto leading = [](const std::string& line) {
    std::size_t pos = 0;
    return Number(NextFreeFormatToken(line, pos));
  };
  // An unreadable separator keeps the present one, and a number out of range is moved to the
  // nearest code, 7 to 2 for example.
  if (!lines.empty())
    if (const auto s = leading(lines[0])) f.Separator = std::clamp(platform::Round32(*s), 0, 2);
  for (int c = 0; c < kFreeAsciiColumns && c + 1 < static_cast<int>(lines.size()); ++c) {
    const auto p = leading(lines[static_cast<std::size_t>(c) + 1]);
    // A place is a column number; anything else is no choice.
    f.Places[c] = p && *p >= 0 && *p <= kFreeAsciiColumns ? *p : 0;
  }
  // Restores the marks and the count from the places, so that later clicks with Renumber find all
  // three in agreement.
  for (int c : kRenumberOrder)
    if (f.Places[c] > 0) {
      f.Checked[c] = true;
      ++f.ColumnCount;
    }
}

// Returns the line without a line end. An empty result with badReference set means that the
// elevation reference could not be read.
std::string FreeAsciiPickLine(const TFreeAsciiFormat& f, const TotalLineGraphRecord& picks,
                              std::int32_t index, const std::string& fileName, float v, float profileConstant,
                              bool& badReference) {
  badReference = false;
  const char separator = f.Separator == 1 ? ' ' : f.Separator == 2 ? ',' : '\t';
  double reference = 0;
  // The reference text is looked at only when elevations are written and do not come from the
  // trace headers, so a faulty entry cannot stop a line that has no use for it. A text that counts
  // as no number leaves the reference at 0.
  if (f.Checked[kFreeElevations] && !f.UseTraceHeaderElevations) {
    if (!IsNoNumberText(f.ElevationReferenceEdit)) {
      try {
        reference = static_cast<double>(TextToExtended(f.ElevationReferenceEdit));
      } catch (const EConvertError&) {
        badReference = true;
        return "";
      }
    }
  }
  const TPickRecord& p = PickAt(picks, index);
  // The travel time covers the way down and back, hence the half: time 100 at velocity 0.1 gives
  // depth 5. With a reference of 120 the elevation below becomes 115.
  const double depth = p.Time * 0.5 * static_cast<double>(f.UsePickVelocities ? p.Velocity : v);
  const double elevation = (f.UseTraceHeaderElevations ? p.RecZ : reference) - depth;
  const int w = Settings.PickPlaces, d = Settings.PickDecimalPlaces;
  const auto real = [&](double x) { return FixedField(x, w, d); };
  const auto value = [&](int column) -> std::string {
    switch (column) {
    case kFreeTraceNumber:
      return IntText(p.TraceNo, 6);
    case kFreeShotX:
      return real(p.ShotX);
    case kFreeShotY:
      return real(p.ShotY);
    case kFreeShotZ:
      return real(p.ShotZ);
    case kFreeRecX:
      return real(p.RecX);
    case kFreeRecY:
      return real(p.RecY);
    case kFreeRecZ:
      return real(p.RecZ);
    case kFreeProfileDistance:
      return real(p.Distance);
    case kFreeProfileConstant:
      return real(profileConstant);
    case kFreeTravelTimes:
      return real(p.Time);
    case kFreeDepths:
      return real(depth);
    case kFreeElevations:
      return real(elevation);
    case kFreePickCodes:
      return IntText(p.Code, 6);
    case kFreeAmplitudes:
      return real(p.Amplitude);
    case kFreeVelocities:
      return real(p.Velocity);
    default:
      return fileName;
    }
  };
  std::string line;
  // Values sharing a place are joined with no separator between them, in kWriteOrder. A position
  // that no column holds stays empty but still gets its separator, and none follows the last
  // position.
  for (std::int32_t k = 1; k <= f.ColumnCount; ++k) {
    for (int c : kWriteOrder)
      if (PlaceOf(f, c) == k) line += value(c);
    if (k < f.ColumnCount) line += separator;
  }
  return line;
}

// A run of separators counts as one, so an empty field cannot be expressed: "1,,3" gives "1", "3"
// and then "". An empty token therefore means the end of the line. pos is left just behind the
// token for the next call and must not start beyond the line's end, where substr would throw.
std::string NextFreeFormatToken(const std::string& line, std::size_t& pos) {
  while (pos < line.size() && IsSeparator(line[pos]))
    ++pos;
  const std::size_t start = pos;
  while (pos < line.size() && !IsSeparator(line[pos]))
    ++pos;
  return line.substr(start, pos - start);
}

// Fields the line does not give keep the values p came with. Values are stored as they are read,
// so after badNumber p may be partly filled. Look at badNumber first: a bad value before the last
// column ends the loop before mismatch is tested.
void ParseFreeFormatPickLine(const TFreeAsciiFormat& f, const std::string& line, TPickRecord& p,
                             bool& mismatch, bool& traceNumbersGiven, bool& badNumber, double depthVelocity) {
  mismatch = false;
  traceNumbersGiven = false;
  badNumber = false;
  bool distanceGiven = false, timeGiven = false;
  double depth = 0;
  std::size_t pos = 0;
  std::string last;
  for (std::int32_t c = 1; c <= f.ColumnCount && !badNumber; ++c) {
    for (int q : kReadOrder) {
      if (PlaceOf(f, q) != c) continue;
      last = NextFreeFormatToken(line, pos);
      // The name is not kept, but its token has to be taken so that the following columns stay in
      // step.
      if (q == kFreeOriginalFileNames) continue;
      const auto x = Number(last);
      if (!x) {
        // A missing value is a count mismatch; a value that is no number
        // ends the file at this line.
        badNumber = !last.empty();
        if (last.empty()) continue;
        // Leaves only the inner loop; the outer one then stops on badNumber.
        break;
      }
      switch (q) {
      case kFreeTraceNumber:
        p.TraceNo = platform::Round32(*x);
        traceNumbersGiven = true;
        break;
      case kFreeShotX:
        p.ShotX = *x;
        break;
      case kFreeShotY:
        p.ShotY = *x;
        break;
      case kFreeShotZ:
        p.ShotZ = *x;
        break;
      case kFreeRecX:
        p.RecX = *x;
        break;
      case kFreeRecY:
        p.RecY = *x;
        break;
      case kFreeRecZ:
        p.RecZ = *x;
        break;
      case kFreeProfileDistance:
        p.Distance = *x;
        distanceGiven = true;
        break;
      case kFreeTravelTimes:
        p.Time = *x;
        timeGiven = true;
        break;
      case kFreeDepths:
        // Held back until the whole line is read, because a travel time may stand in a later
        // column and takes precedence.
        depth = *x;
        break;
      case kFreeVelocities:
        p.Velocity = static_cast<float>(*x);
        break;
      case kFreeAmplitudes:
        p.Amplitude = static_cast<float>(*x);
        break;
      case kFreePickCodes:
        p.Code = platform::Round32(*x);
        break;
      default: // profile constant and elevations are read, not kept
        break;
      }
    }
    // The line must hold exactly the expected values. With three columns, "1 2" leaves the last
    // token empty and "1 2 3 4" leaves text over, and both are mismatches; trailing separators are
    // not.
    if (c == f.ColumnCount) {
      std::size_t rest = pos;
      while (rest < line.size() && IsSeparator(line[rest]))
        ++rest;
      mismatch = last.empty() || rest < line.size();
    }
  }
  // Reverses the depth formula of the line writer: depth 5 at velocity 0.1 gives time 100. A time
  // given as 0 still wins over the depth, and a depth of 0 counts as not given.
  if (!timeGiven && depth != 0 && depthVelocity > 0) p.Time = 2 * depth / depthVelocity;
  // Reports trace numbers only for a line without a profile distance; p.TraceNo is stored in
  // either case.
  traceNumbersGiven = traceNumbersGiven && !distanceGiven;
}
