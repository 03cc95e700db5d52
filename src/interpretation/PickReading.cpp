/*
 * Loads pick files into a pick set. ReadPickFile sends binary kinds and the free format to their
 * own routines. For the other text kinds it sets the old picks aside, lets one reader per kind
 * turn lines into records for StoreReadPick, and puts the old set back when no pick came out.
 * Units and trace numbers are settled after that check, so a refused file leaves the global units
 * alone. The readers share the global Header, Settings and the hooks, and a line they can't use
 * ends the reading in most kinds.
 */
#include "interpretation/PickReading.h"

#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceHeaderArrays.h"
#include "interpretation/PickFiles.h"
#include "interpretation/PickFreeFormat.h"
#include "interpretation/PickTraceNumbers.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <charconv>
#include <optional>
#include <vector>

namespace {

// A number as pick text files write it: "." as decimal point, an optional
// sign and exponent; nothing else in the token.
std::optional<double> ParseNumber(std::string_view t) {
  // std::from_chars accepts a minus but no plus sign, so "+3.5" would be refused without this.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  // Digits come first: "nan" and "inf" are words, not numbers.
  const char lead = t.size() > 1 && t.front() == '-' ? t[1] : t.front();
  // For a negative token the character after the sign is tested, so "-inf" is refused too. A lone
  // "-" is tested itself and fails here.
  if (lead != '.' && (lead < '0' || lead > '9')) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // Both tests are needed: "12abc" converts to 12 but stops before the end of the token, and
  // "1e999" is consumed whole but reports a range error. "1,5" is refused as well, because the
  // conversion stops at the comma.
  if (ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
  return v;
}

// The views point into the caller's text, so that text must outlive them and must not change while
// they are in use.
std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
      ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
      ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// The leading numbers of a line, at most limit of them; values reads stops
// at the first token that is not a number.
std::vector<double> LeadingNumbers(const std::string& line, std::size_t limit, bool& badToken) {
  std::vector<double> v;
  badToken = false;
  for (std::string_view t : Tokens(line)) {
    // The limit is tested before the token is parsed, so text behind the wanted columns does no
    // harm: with limit 2, "10 25 label" gives 10 and 25 and badToken stays false.
    if (v.size() >= limit) break;
    const auto x = ParseNumber(t);
    if (!x) {
      badToken = true;
      break;
    }
    v.push_back(*x);
  }
  return v;
}

// Rounds to single precision but hands back a double, so times and shot positions carry float
// accuracy whatever the field's type.
double Single(double v) { return static_cast<float>(v); }

float PickVelocityNow() { return PickReadingHooks.PickVelocity ? PickReadingHooks.PickVelocity() : 0.0f; }

// What one text reader works on. The members are references, so count and picks change in the
// caller's set, and the struct must not outlive the ReadPickFile call that builds it.
struct TTextRead {
  std::int32_t& count;
  TotalLineGraphRecord& picks;
  const std::vector<std::string>& lines;
  bool useDataFile;
};

// The lines a text kind reads: up to the first empty one.
template <typename F> void EachLine(const TTextRead& r, F&& perLine) {
  for (const std::string& raw : r.lines) {
    std::string line = raw;
    // Without this, an empty line of a file with CR LF endings would still hold a CR and not end
    // the reading. A line of blanks is not empty here: readers that need a fixed number of columns
    // stop at it, while the matrix reader passes over it.
    while (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty()) return;
    if (!perLine(line)) return;
  }
}

// Reads exactly n leading numbers of a line; false when the line has fewer
// or a token before them is not a number (that line ends the file).
bool Numbers(const std::string& line, std::size_t n, std::vector<double>& v) {
  bool bad = false;
  v = LeadingNumbers(line, n, bad);
  // The size alone decides: a bad token cuts the list short, so the flag needs no test of its own.
  return v.size() == n;
}

void ReadTwoColumns(const TTextRead& r) {
  std::vector<double> v;
  EachLine(r, [&](const std::string& line) {
    if (!Numbers(line, 2, v)) return false;
    // Value-initialised, so code, shot position and trace number start at zero; the trace number
    // is left to UpdatePickTraceNumbers after the whole file is read.
    TPickRecord p{};
    p.RecX = p.Distance = v[0];
    p.Time = Single(v[1]);
    StoreReadPick(r.picks, r.count, p);
    return true;
  });
}

struct TCoordinates {
  std::vector<double> sx, sy, sz, rx, ry, rz;
};

// Columns are time, code, shot x y z, receiver x y z. Trace number and distance come from one of
// three sources: the code column in the crosshole layout, the nearest trace when header
// coordinates were loaded, or the receiver's x when there are none.
void ReadTomo3D(const TTextRead& r, const TCoordinates* coords) {
  std::vector<double> v;
  EachLine(r, [&](const std::string& line) {
    if (!Numbers(line, 8, v)) return false;
    TPickRecord p{};
    p.Time = Single(v[0]);
    p.ShotX = v[2];
    p.ShotY = v[3];
    p.ShotZ = v[4];
    p.RecX = v[5];
    p.RecY = v[6];
    p.RecZ = v[7];
    p.Velocity = PickVelocityNow();
    p.Code = platform::Round32(v[1]);
    if (Settings.CrossholeLayout) {
      // Here the second column is a trace number, not a code. Trace 5 with an increment of 0.5 and
      // a profile start of 10 lies at (5 - 1) * 0.5 + 10 = 12.
      p.TraceNo = platform::Round32(v[1]);
      p.Code = 0;
      p.Distance = (static_cast<double>(p.TraceNo) - 1) * Header.TraceIncrement + ProfileRange.ProfileStart;
    } else if (coords) {
      p.TraceNo =
          FindTraceOfPickPositions(p, coords->sx, coords->sy, coords->sz, coords->rx, coords->ry, coords->rz);
      p.Distance = (static_cast<double>(p.TraceNo) - 1) * Header.TraceIncrement + ProfileRange.ProfileStart;
    } else {
      p.TraceNo = 1;
      p.Distance = p.RecX;
    }
    StoreReadPick(r.picks, r.count, p);
    return true;
  });
}

void ReadTomo2D(const TTextRead& r) {
  // The direction of the profile counts only when the picks are related to a data file; otherwise
  // the distance is taken from the receiver's x.
  const bool alongY = r.useDataFile && !Header.ProfileDirection.empty() &&
                      (Header.ProfileDirection[0] == 'Y' || Header.ProfileDirection[0] == 'y');
  std::vector<double> v;
  EachLine(r, [&](const std::string& line) {
    if (!Numbers(line, 6, v)) return false;
    TPickRecord p{};
    p.Time = Single(v[0]);
    p.Code = platform::Round32(v[1]);
    p.ShotX = v[2];
    p.ShotY = v[3];
    p.RecX = v[4];
    p.RecY = v[5];
    p.Velocity = PickVelocityNow();
    p.Distance = alongY ? p.RecY : p.RecX;
    StoreReadPick(r.picks, r.count, p);
    return true;
  });
}

// Tokens of a matrix line: tabs or blanks between, a comma is a decimal
// point, a token that is no number does not count as a column.
std::vector<double> MatrixValues(std::string line) {
  // Since a comma becomes a point, it can't separate columns: "1,5" is 1.5, but "1,2,3" turns into
  // "1.2.3", which is no number and is dropped.
  for (char& c : line)
    if (c == ',') c = '.';
  std::vector<double> v;
  for (std::string_view t : Tokens(line))
    if (const auto x = ParseNumber(t)) v.push_back(*x);
  return v;
}

// The first line holds the shot x values, the second the shot z values, and each later one
// receiver x, receiver z and one time per shot. Lines "0 10", "1 2" and "5 0 20 30" give two picks
// at receiver x 5, z 0: time 20 from shot (0, 1) and time 30 from shot (10, 2).
void ReadMatrix(const TTextRead& r) {
  std::vector<double> shotX, shotZ;
  std::size_t lineNo = 0;
  EachLine(r, [&](const std::string& line) {
    std::vector<double> v = MatrixValues(line);
    ++lineNo;
    if (lineNo == 1) {
      for (double x : v)
        shotX.push_back(Single(x));
      return true;
    }
    if (lineNo == 2) {
      for (double z : v)
        shotZ.push_back(Single(z));
      return true;
    }
    // Starting at 2 also guards v[0] and v[1]: a row with fewer than three values never enters the
    // loop and gives no pick.
    for (std::size_t c = 2; c < v.size(); ++c) {
      const std::size_t shot = c - 2;
      TPickRecord p{};
      // A row may hold more times than there are shots in the two head lines; the surplus picks
      // get shot position 0.
      p.ShotX = shot < shotX.size() ? shotX[shot] : 0.0;
      p.ShotZ = shot < shotZ.size() ? shotZ[shot] : 0.0;
      p.RecX = p.Distance = v[0];
      p.RecZ = v[1];
      p.Time = Single(v[c]);
      p.Velocity = PickVelocityNow();
      StoreReadPick(r.picks, r.count, p);
    }
    return true;
  });
}

void ReadColumns(const TTextRead& r) {
  EachLine(r, [&](const std::string& line) {
    bool bad = false;
    std::vector<double> v = LeadingNumbers(line, 64, bad);
    // Text after at least three numbers is tolerated, so "12 1 34 note" is read as three columns,
    // while "12 1 note" ends the reading.
    if (v.empty() || (bad && v.size() < 3)) return false;
    const std::size_t n = v.size();
    // Padding to twelve columns lets the branches below index up to v[11] without a test; columns
    // the line lacks read as zero. n keeps the true number, which selects the layout.
    v.resize(std::max<std::size_t>(n, 12), 0.0);
    TPickRecord p{};
    p.Distance = v[0];
    double code = 0;
    // The number of columns tells which positions are present: none up to 6, the receiver up to 9,
    // shot and receiver beyond. "10 1 25 0 3 7" gives distance 10, time 25, amplitude 3 and code
    // 7.
    if (n <= 6) {
      p.Time = Single(v[2]);
      p.Amplitude = static_cast<float>(v[4]);
      if (n == 6) code = v[5];
    } else if (n <= 9) {
      p.RecX = v[2];
      p.RecY = v[3];
      p.RecZ = v[4];
      p.Time = Single(v[5]);
      p.Amplitude = static_cast<float>(v[7]);
      if (n == 9) code = v[8];
    } else {
      p.ShotX = v[2];
      p.ShotY = v[3];
      p.ShotZ = v[4];
      p.RecX = v[5];
      p.RecY = v[6];
      p.RecZ = v[7];
      p.Time = Single(v[8]);
      p.Amplitude = static_cast<float>(v[10]);
      if (n >= 12) code = v[11];
    }
    p.Code = platform::Round32(code);
    p.Velocity = PickVelocityNow();
    StoreReadPick(r.picks, r.count, p);
    return true;
  });
}

void ReadDifferences(const TTextRead& r) {
  // These live outside the line callback on purpose: a line with fewer than eleven numbers takes
  // the positions of the last line that had them, or zeros before the first such line.
  double sx = 0, sy = 0, rx = 0, ry = 0;
  EachLine(r, [&](const std::string& line) {
    bool bad = false;
    const std::vector<double> v = LeadingNumbers(line, 11, bad);
    if (v.size() < 7) return false;
    if (v.size() >= 11) {
      sx = v[7];
      sy = v[8];
      rx = v[9];
      ry = v[10];
    }
    const double x = v[0];
    const double dx = Single(v[1]);
    // Each line gives two picks stored one after the other, the earlier position first. With x =
    // 100 and dx = 5 they lie at 95, with the time of the fifth column, and at 100, with that of
    // the sixth.
    for (int k = 0; k < 2; ++k) {
      TPickRecord p{};
      p.Distance = k == 0 ? x - dx : x;
      p.Time = Single(k == 0 ? v[4] : v[5]);
      p.ShotX = sx;
      p.ShotY = sy;
      p.RecX = rx;
      p.RecY = ry;
      p.Code = platform::Round32(v[6]);
      p.Velocity = PickVelocityNow();
      StoreReadPick(r.picks, r.count, p);
    }
    return true;
  });
}

// The set's units and the current ones after a text kind.
void TakeUnits(TotalLineGraphRecord& picks) {
  LineGraphHeaderRecord& h = picks.LineGraphHeader;
  const std::string time = PickSetTimeDimension(h);
  if (!time.empty())
    Header.TimeDimension = time;
  else if (Header.TimeDimension.empty())
    Header.TimeDimension = "ms";
  StoreShortString(h.TimeDimension, 20, Header.TimeDimension);
  const std::string distance = PickSetDistanceDimension(h);
  if (!distance.empty()) {
    Header.DistanceDimension = distance;
  } else {
    Header.DistanceDimension = "METER";
    StoreShortString(h.DistanceDimension, 20, "METER");
  }
}

bool SlotOneLoaded() { return !Header.DataFileNames[1].empty(); }

// The set before a text file is read into it: replace empties it, and a
// file that gives no pick at all puts it back.
struct TKeptSet {
  std::vector<TPickRecord> values;
  std::int32_t count = 0;
  bool replaced = false;
};

TKeptSet KeepSet(TotalLineGraphRecord& picks, std::int32_t& count, bool replace) {
  TKeptSet kept;
  kept.count = UsablePickCount(picks, count);
  kept.replaced = replace;
  if (replace) {
    // Swapping with an empty vector moves the old picks out without copying and leaves the set
    // empty for the reader.
    kept.values.swap(picks.LineGraphValues);
    count = 0;
  }
  return kept;
}

// A text file none of whose lines is a pick of the kind chosen is a file of
// another kind: the set stays as it was and the reader says so.
bool RefuseWhenNothingRead(TotalLineGraphRecord& picks, std::int32_t& count, TKeptSet& kept,
                           const std::string& fileName, bool& error) {
  // When appending, the old picks are still in the set, so the count has to exceed the former one;
  // after a replace one pick is enough.
  if (UsablePickCount(picks, count) > (kept.replaced ? 0 : kept.count)) return false;
  if (kept.replaced) picks.LineGraphValues.swap(kept.values);
  count = kept.count;
  platform::ShowError(fileName + " holds no picks of the kind chosen - the actual picks are kept");
  error = true;
  return true;
}

// Kind 8: the columns of the layout saved in the pick-save dialog. A layout
// without columns would turn every line into a pick at zero, so it is
// refused before the set is touched.
void ReadFreeFormatFile(std::int32_t& count, TotalLineGraphRecord& picks, bool& error,
                        const std::string& fileName, bool replace) {
  // The saved layout is loaded on each read and overwrites the shared FreeAsciiFormat, even when
  // the pick file then can't be opened.
  LoadFreeAsciiFormat(FreeAsciiFormat, FreeAsciiFormatFile());
  if (PickReadingHooks.FreeFormatLoaded) PickReadingHooks.FreeFormatLoaded();
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(fileName, lines)) {
    platform::ShowError("error during opening ASCII pick file " + fileName);
    error = true;
    return;
  }
  if (FreeAsciiFormat.ColumnCount <= 0) {
    platform::ShowError("no columns of the ASCII-free format chosen within the pick save menu - " + fileName +
                        " is not read");
    error = true;
    return;
  }
  TKeptSet kept = KeepSet(picks, count, replace);
  bool first = true, traceNumbersGiven = false;
  for (const std::string& line : lines) {
    if (line.empty() || line == "\r") break;
    TPickRecord p{};
    bool mismatch = false, bad = false;
    ParseFreeFormatPickLine(FreeAsciiFormat, line, p, mismatch, traceNumbersGiven, bad,
                            Settings.PlotVelocity);
    if (bad) break;
    // Tested on the first line alone, so a file with a different layout gives one message and not
    // one per line.
    if (first && mismatch)
      platform::ShowWarning("number of parameters within one line of ASCII-pck file does not coincide with "
                            "actual settings within the pick save menu");
    first = false;
    StoreReadPick(picks, count, p);
  }
  if (RefuseWhenNothingRead(picks, count, kept, fileName, error)) return;
  TakeUnits(picks);
  // One of the two is derived from the other: trace numbers found in the file fix the distances,
  // otherwise the distances fix the trace numbers.
  if (traceNumbersGiven)
    UpdatePickDistances(picks, count);
  else
    UpdatePickTraceNumbers(picks, count);
}

} // namespace

bool IsTomo2DFile(const std::string& fileName, bool& ok) {
  std::vector<std::string> lines;
  ok = platform::ReadTextLines(fileName, lines);
  if (!ok) {
    platform::ShowError("error during assing datafile " + fileName);
    return false;
  }
  // An empty file counts as 2D with ok true; ReadPickFile then finds no pick in it and restores
  // the old set.
  if (lines.empty()) return true;
  bool bad = false;
  return LeadingNumbers(lines.front(), 8, bad).size() < 8;
}

std::int32_t FindTraceOfPickPositions(const TPickRecord& pick, const std::vector<double>& shotX,
                                      const std::vector<double>& shotY, const std::vector<double>& shotZ,
                                      const std::vector<double>& recX, const std::vector<double>& recY,
                                      const std::vector<double>& recZ) {
  const std::size_t n =
      std::min({shotX.size(), shotY.size(), shotZ.size(), recX.size(), recY.size(), recZ.size()});
  std::int32_t best = 1;
  double bestShot = 0, bestRec = 0;
  for (std::size_t t = 0; t < n; ++t) {
    const double ds = std::hypot(pick.ShotX - shotX[t], pick.ShotY - shotY[t], pick.ShotZ - shotZ[t]);
    const double dr = std::hypot(pick.RecX - recX[t], pick.RecY - recY[t], pick.RecZ - recZ[t]);
    // The receiver decides only between equal shot distances. With shot distances 0, 0, 10 and
    // receiver distances 3, 1, 0, trace 2 wins although the receiver of trace 3 fits exactly.
    // Without any coordinates the result stays 1.
    if (t == 0 || ds < bestShot || (ds == bestShot && dr < bestRec)) {
      best = static_cast<std::int32_t>(t + 1);
      bestShot = ds;
      bestRec = dr;
    }
  }
  return best;
}

// Filter positions differ from the kind numbers: filter 4 is kind 8 and filter 5 is kind 6. Filter
// 3 serves both tomography kinds, because ReadPickFile tells them apart by content.
std::int32_t PickKindOfFilterIndex(std::int32_t filterIndex) {
  switch (filterIndex) {
  case 2:
    return kPickKindTwoColumns;
  case 3:
    return kPickKindTomo3D;
  case 4:
    return kPickKindFreeFormat;
  case 5:
    return kPickKindColumns;
  case 6:
    return kPickKindDifference;
  default:
    return kPickKindBinary;
  }
}

void ReadPickFile(std::int32_t& count, TotalLineGraphRecord& picks, bool& error, const std::string& fileName,
                  bool replace, bool showName, bool headerOnly, std::int32_t kind, bool useDataFile) {
  error = false;
  if (fileName.empty()) {
    error = true;
    return;
  }
  if (showName) {
    std::string name = ExtractFileNameUpper(fileName);
    RemoveFileExtension(name);
    if (!name.empty() && PickSaveLink.Exists) PickSaveLink.FileName = name;
  }
  if (kind < kPickKindTwoColumns || kind > kPickKindFreeFormat) {
    const TBinaryPickRead how = ReadBinaryPickFile(count, picks, error, fileName, replace, headerOnly);
    // The trace check needs both a header in the file and a profile to compare with, so other
    // binary forms and header-only reads pass without it.
    if (how == TBinaryPickRead::WithHeader && !headerOnly && useDataFile &&
        !PickTraceNumbersMatch(count, picks) && PickReadingHooks.ShowPickTraceCheck)
      PickReadingHooks.ShowPickTraceCheck();
    return;
  }
  if (kind == kPickKindFreeFormat) {
    ReadFreeFormatFile(count, picks, error, fileName, replace);
    return;
  }
  TCoordinates coords;
  bool withCoords = false;
  if (kind == kPickKindTomo3D || kind == kPickKindTomo2D) {
    bool ok = false;
    // The file's first line overrides the caller's choice between the two tomography kinds.
    kind = IsTomo2DFile(fileName, ok) ? kPickKindTomo2D : kPickKindTomo3D;
    if (!ok) {
      error = true;
      return;
    }
    if (kind == kPickKindTomo3D && !Settings.CrossholeLayout && SlotOneLoaded() && useDataFile) {
      bool failed = false;
      ReadTraceHeaderCoordinateArrays(Header.DataFileNames[1], coords.sx, coords.sy, coords.sz, coords.rx,
                                      coords.ry, coords.rz, failed);
      if (failed) {
        error = true;
        return;
      }
      withCoords = true;
    }
  }
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(fileName, lines)) {
    platform::ShowError("error during opening ASCII pick file " + fileName);
    error = true;
    return;
  }
  // Done after the file has been read into memory, so a failed open leaves the old picks in place.
  TKeptSet kept = KeepSet(picks, count, replace);
  const TTextRead r{count, picks, lines, useDataFile};
  switch (kind) {
  case kPickKindTwoColumns:
    ReadTwoColumns(r);
    break;
  case kPickKindTomo3D:
    ReadTomo3D(r, withCoords ? &coords : nullptr);
    break;
  case kPickKindTomo2D:
    ReadTomo2D(r);
    break;
  case kPickKindMatrix:
    ReadMatrix(r);
    break;
  case kPickKindColumns:
    ReadColumns(r);
    break;
  case kPickKindDifference:
    ReadDifferences(r);
    break;
  default:
    break;
  }
  if (RefuseWhenNothingRead(picks, count, kept, fileName, error)) return;
  TakeUnits(picks);
  // ReadTomo3D has already set trace numbers, from positions or from the code column; deriving
  // them from the distances would overwrite them.
  if (kind != kPickKindTomo3D) UpdatePickTraceNumbers(picks, count);
}
