/*
 * Loads, extends, undoes, cleans and resamples the travel time sets held in TravelTimeAnalysis,
 * and derives the plot's line start and ranges from them. Reading goes file by file, with units
 * matched to the global Header, and a load that yields no pick puts the former set back. Changes
 * to the working set mostly end in ResetTravelTimePlotRange, which also sorts the set and triggers
 * the redraw; the distance functions depend on the line start it stores. Slot 1 holds the undo
 * copy and slot 3 the second travel times. The forward and reverse functions at the end split the
 * picks by the sign of PickSide.
 */
#include "refraction/TravelTimeSets.h"

#include "datafile/UnitFactors.h"
#include "interpretation/PickReading.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

#include <cmath>
#include <limits>

namespace {

TTravelTimePlot& P() { return TravelTimeAnalysis.Plot; }

// The micro sign is the single byte B5, as in Latin-1. A UTF-8 spelling has two bytes and would
// not compare equal.
const char* const kMicroSeconds = "\xB5s";

void SetHeaderTime(LineGraphHeaderRecord& h, const std::string& text) { StoreShortString(h.TimeDimension, 20, text); }

// Converts the times of picks from..count-1 (0-based) from the unit `from`
// to `to` when the pair is µs/ms; true when converted.
bool ConvertMicroMilli(TotalLineGraphRecord& set, std::int32_t from, std::int32_t count, const std::string& unit,
                       const std::string& target) {
  // A factor of 0 marks a pair of units that is not converted. From µs to ms 12500 becomes 12.5.
  // The loop starts at `from` so that picks of earlier files, already in the target unit, are not
  // scaled again.
  double factor = 0;
  if (unit == kMicroSeconds && target == "ms") factor = 0.001;
  if (unit == "ms" && target == kMicroSeconds) factor = 1000;
  if (factor == 0) return false;
  for (std::int32_t i = from; i < count; ++i) set.LineGraphValues[static_cast<std::size_t>(i)].Time *= factor;
  return true;
}

// The dimension handling of one file just read into set (its picks from
// `before` on): defaults, the µs/ms conversion and the warning; with
// takeGlobals the globals take the file's dimensions instead.
void AdoptFileDimensions(TotalLineGraphRecord& set, std::int32_t before, std::int32_t count, bool takeGlobals) {
  LineGraphHeaderRecord& h = set.LineGraphHeader;
  // The defaults come first, so that a file without dimensions is compared, or taken over, with
  // real names instead of empty ones.
  DefaultTravelTimeDimensions(h);
  if (takeGlobals) {
    Header.TimeDimension = PickSetTimeDimension(h);
    Header.DistanceDimension = PickSetDistanceDimension(h);
    return;
  }
  const std::string time = PickSetTimeDimension(h);
  // The header gets the new unit just when the times were really converted. Any other difference
  // stays in the header and is caught by the check that follows.
  if (time != Header.TimeDimension && ConvertMicroMilli(set, before, count, time, Header.TimeDimension))
    SetHeaderTime(h, Header.TimeDimension);
  // Reads the header again after the conversion, so a µs file brought to ms raises no warning
  // about its time. Distances are not converted, merely reported.
  if (PickSetTimeDimension(h) != Header.TimeDimension || PickSetDistanceDimension(h) != Header.DistanceDimension)
    platform::ShowWarning("time or distance-dimension are different - please check");
}

// The set and its count belong together and are copied as a pair; the target's former picks are
// lost.
void CopySet(std::int32_t from, std::int32_t to) {
  auto& a = TravelTimeAnalysis;
  a.TravelTimeSets[static_cast<std::size_t>(to)] = a.TravelTimeSets[static_cast<std::size_t>(from)];
  a.TravelTimeSetCounts[static_cast<std::size_t>(to)] = a.TravelTimeSetCounts[static_cast<std::size_t>(from)];
}

// Straight distance from the line start, plus the start's own distance. With the start at (100, 0)
// and a start distance of 100, a point at (130, 40) lies at 50 + 100 = 150. The root has no sign,
// so points on either side of the start are not told apart.
float Distance(double x, double y) {
  const float dx = static_cast<float>(x) - P().LineStartX, dy = static_cast<float>(y) - P().LineStartY;
  return std::sqrt(dx * dx + dy * dy) + P().LineStartDistance;
}

} // namespace

float ReceiverDistance(const TPickRecord& p) { return Distance(p.RecX, p.RecY); }
float ShotDistance(const TPickRecord& p) { return Distance(p.ShotX, p.ShotY); }

// With the reduction on, the time drops by offset / |velocity|: a time of 80 at an offset of 100
// and a velocity of 2 is shown as 30. A velocity of 0 counts as no reduction, which avoids the
// division by zero. The stored time stays as it is.
float ShownTime(const TPickRecord& p) {
  float t = static_cast<float>(p.Time);
  if (PlotSettings.UseReductionVelocity && P().ReductionVelocity != 0) {
    const double dx = p.RecX - p.ShotX, dy = p.RecY - p.ShotY;
    t -= static_cast<float>(std::sqrt(dx * dx + dy * dy)) / std::fabs(P().ReductionVelocity);
  }
  return t;
}

// Empties the undo copy and the second travel times as well, so UndoTravelTimes cannot bring the
// picks back afterwards.
void ClearTravelTimeSets() {
  auto& a = TravelTimeAnalysis;
  for (std::size_t i = 0; i < 4; ++i) ClearPickSet(a.TravelTimeSets[i], a.TravelTimeSetCounts[i]);
  ClearPickSet(a.TravelTimePicks, a.TravelTimePickCount);
}

// To be called before a change. There is one level of undo: the next call overwrites the copy.
void TakeTravelTimeUndoCopy() { CopySet(0, 1); }

void UndoTravelTimes() {
  CopySet(1, 0);
  // The plot range still describes the set just replaced and has to be derived anew.
  ResetTravelTimePlotRange(WorkingSet(), WorkingCount(), true);
}

// Compares neighbours alone, so repeats must lie side by side to be found: positions A, A, B, A
// leave A, B, A. The first of a run is kept, whatever the times of the others.
void RemoveRepeatedTravelTimes(std::int32_t& count, TotalLineGraphRecord& set) {
  count = UsablePickCount(set, count);
  if (count < 2) return;
  std::int32_t kept = 1;
  for (std::int32_t i = 2; i <= count; ++i) {
    const TPickRecord& p = PickAt(set, i);
    const TPickRecord& q = PickAt(set, i - 1);
    if (p.ShotX == q.ShotX && p.ShotY == q.ShotY && p.RecX == q.RecX && p.RecY == q.RecY) continue;
    PickAt(set, ++kept) = p;
  }
  // Compacting in place is safe: the record before position i is still the
  // original one, or a kept record equal to it in the compared fields.
  count = kept;
  // Cuts off the leftover records behind the kept ones, so that the vector's size agrees with
  // count.
  set.LineGraphValues.resize(static_cast<std::size_t>(count));
}

// Finds the bounds of the receivers and shown times, chooses the line start, adds margins, stores
// the result as the full range, then sorts and redraws. Without full the bounds start from the
// values already in the plot and can merely widen them in the search. Since the times are the
// shown ones, TMin and TMax depend on the reduction velocity.
void ResetTravelTimePlotRange(TotalLineGraphRecord& set, std::int32_t& count, bool full) {
  auto& p = P();
  count = UsablePickCount(set, count);
  if (full) {
    // The zeros remain when the set is empty; otherwise the first pick replaces them, since a
    // start at 0 would pull distant coordinates towards the origin.
    p.LineStartX = p.ReceiverXMax = p.LineStartY = p.ReceiverYMax = p.TMin = p.TMax = 0;
    if (count > 0) {
      const TPickRecord& first = PickAt(set, 1);
      p.LineStartX = p.ReceiverXMax = static_cast<float>(first.RecX);
      p.LineStartY = p.ReceiverYMax = static_cast<float>(first.RecY);
      p.TMin = p.TMax = ShownTime(first);
    }
  }
  // The other coordinate of the receiver at each minimum is remembered, because the line start
  // must be a real receiver and not the corner of the bounding box.
  float yOfMinX = p.LineStartY, xOfMinY = p.LineStartX;
  for (std::int32_t i = 1; i <= count; ++i) {
    const TPickRecord& q = PickAt(set, i);
    const float t = ShownTime(q), rx = static_cast<float>(q.RecX), ry = static_cast<float>(q.RecY);
    p.TMin = std::min(p.TMin, t);
    p.TMax = std::max(p.TMax, t);
    if (rx < p.LineStartX) {
      p.LineStartX = rx;
      yOfMinX = ry;
    }
    p.ReceiverXMax = std::max(p.ReceiverXMax, rx);
    if (ry < p.LineStartY) {
      p.LineStartY = ry;
      xOfMinY = rx;
    }
    p.ReceiverYMax = std::max(p.ReceiverYMax, ry);
  }
  // Keeps time zero within the range when all the times are positive.
  if (p.TMin > 0) p.TMin = 0;
  p.ReceiverYSpread = p.ReceiverYMax - p.LineStartY;
  p.ReceiverXSpread = p.ReceiverXMax - p.LineStartX;
  // The axis with the larger spread leads. Receivers at (0, 100) and (10, 0) spread 100 in y and
  // 10 in x, so XMin becomes 0, the line starts at (10, 0) and XMax is about 100.5 before the
  // margin.
  if (std::fabs(p.ReceiverYSpread) > std::fabs(p.ReceiverXSpread)) {
    p.XMin = p.LineStartY;
    p.LineStartX = xOfMinY;
  } else {
    p.XMin = p.LineStartX;
    p.LineStartY = yOfMinX;
  }
  // Must be taken before the margin is subtracted from XMin. Distances then begin at the start's
  // coordinate, so a line running along x shows its own x values.
  p.LineStartDistance = p.XMin;
  p.XMax = std::sqrt(p.ReceiverXSpread * p.ReceiverXSpread + p.ReceiverYSpread * p.ReceiverYSpread) + p.XMin;
  float wx = p.XMax - p.XMin, wt = p.TMax - p.TMin;
  // A single receiver or a single time gives no width; 1 stands in, so that the margins still open
  // a range.
  if (wx == 0) wx = 1;
  if (wt == 0) wt = 1;
  p.XMin -= 0.01f * wx;
  p.XMax += 0.01f * wx;
  // Without full the time limits get no further margin, as they may still carry the one from an
  // earlier call.
  if (full) {
    p.TMin -= 0.01f * wt;
    p.TMax += 0.01f * wt;
  }
  p.SavedLineStartX = p.LineStartX;
  p.SavedReceiverXMax = p.ReceiverXMax;
  p.SavedLineStartY = p.LineStartY;
  p.SavedReceiverYMax = p.ReceiverYMax;
  p.FullXMin = p.XMin;
  p.FullXMax = p.XMax;
  p.FullTMin = p.TMin;
  p.FullTMax = p.TMax;
  // The bounds do not depend on the order of the picks, except for which of several receivers at
  // the same minimum gives the line start, so sorting can wait until here.
  SortTravelTimesByShotAndReceiver(set, count, full, false, Settings.Dialog.ModUseCodeForTravelTimeDiscrimation);
  if (TravelTimeAnalysis.Replot) TravelTimeAnalysis.Replot();
}

std::string DefaultDistanceDimensionText() {
  return kDefaultDistanceDimensionItems[Settings.Dialog.ModDefDistDim == 1 ? 1 : 0];
}

// Fills in empty dimensions and leaves the ones a file brought.
void DefaultTravelTimeDimensions(LineGraphHeaderRecord& h) {
  if (PickSetDistanceDimension(h).empty()) StoreShortString(h.DistanceDimension, 20, DefaultDistanceDimensionText());
  if (PickSetTimeDimension(h).empty()) SetHeaderTime(h, "ms");
}

namespace {

// Reads the files of a load into set with the dimension handling of binary
// files: the first file that gives picks replaces the set, the later ones
// append. A file its reader refuses leaves the set as it was. The names of
// files that gave no pick without their reader reporting why go to
// `silent`; read tells whether any file gave picks; true when a reader
// reported a failure of its own.
bool ReadLoadFiles(const std::vector<std::string>& files, std::int32_t kind, TotalLineGraphRecord& set,
                   std::int32_t& count, std::vector<std::string>& silent, bool& read) {
  bool reported = false;
  read = false;
  for (const std::string& file : files) {
    // Until a file has given picks, the next one replaces the set, so its picks count from 0.
    const std::int32_t before = read ? count : 0;
    bool error = false;
    ReadPickFile(count, set, error, file, !read, false, false, kind, false);
    count = UsablePickCount(set, count);
    reported = reported || error;
    if (error) continue;
    if (count == before) silent.push_back(file);
    // `read` must still hold its old value here: up to the first file with picks the globals take
    // the file's dimensions, and later files are fitted to the globals.
    if (kind == kPickKindBinary) AdoptFileDimensions(set, before, count, !read);
    read = read || count > before;
  }
  return reported;
}

std::string JoinNames(const std::vector<std::string>& files) {
  std::string names;
  for (const std::string& f : files) names += (names.empty() ? "" : ", ") + f;
  return names;
}

// A file that gave no pick (of several, or of an add) is named; the picks
// of the others are taken.
void WarnUnreadFiles(const std::vector<std::string>& silent) {
  if (!silent.empty()) platform::ShowWarning("no traveltimes could be read from " + JoinNames(silent));
}

// A load that read no pick at all puts back the set it would have replaced
// and says so (unless a reader has already said why).
bool KeepSetWhenNothingRead(TotalLineGraphRecord& set, std::int32_t& count, const TotalLineGraphRecord& kept,
                            std::int32_t keptCount, bool read, bool reported, const std::vector<std::string>& files) {
  if (read) return false;
  // The readers may have emptied or altered the set by now, so both picks and count come back from
  // the copies the caller took before reading. The result true tells the caller to stop.
  set = kept;
  count = keptCount;
  if (!reported && !files.empty())
    platform::ShowError("no traveltimes could be read from " + JoinNames(files) + " - the actual traveltimes are kept");
  return true;
}

} // namespace

// Reads the files of the last load again but leaves out ResetTravelTimePlotRange, and with it the
// sorting; plot range and order are left to the caller. With nothing loaded it changes nothing and
// returns true.
bool ReloadTravelTimeFilesUnsorted() {
  TotalLineGraphRecord& set = WorkingSet();
  std::int32_t& count = WorkingCount();
  const TotalLineGraphRecord kept = set;
  const std::int32_t keptCount = count;
  const auto& files = TravelTimeAnalysis.LoadedFiles;
  if (files.empty()) return true;
  std::vector<std::string> silent;
  bool read = false;
  const bool reported = ReadLoadFiles(files, TravelTimeAnalysis.LoadedKind, set, count, silent, read);
  if (KeepSetWhenNothingRead(set, count, kept, keptCount, read, reported, files)) return false;
  WarnUnreadFiles(silent);
  return true;
}

bool LoadTravelTimeFiles(const std::vector<std::string>& files, std::int32_t kind) {
  TotalLineGraphRecord& set = WorkingSet();
  std::int32_t& count = WorkingCount();
  const TotalLineGraphRecord kept = set;
  const std::int32_t keptCount = count;
  std::vector<std::string> silent;
  bool read = false;
  const bool reported = ReadLoadFiles(files, kind, set, count, silent, read);
  if (KeepSetWhenNothingRead(set, count, kept, keptCount, read, reported, files)) return false;
  WarnUnreadFiles(silent);
  // Remembered after the load has succeeded, so a failed one leaves the former list in place for a
  // reload.
  TravelTimeAnalysis.LoadedFiles = files;
  TravelTimeAnalysis.LoadedKind = kind;
  if (Header.DistanceDimension != "METER" && Header.DistanceDimension != "FOOT")
    platform::ShowWarning("distance-dimension must be meter or foot - please check");
  ResetTravelTimePlotRange(set, count, true);
  return true;
}

// Appends to the working set. The added files do not enter LoadedFiles, so a reload brings back
// just those of the last load.
void AddTravelTimeFiles(const std::vector<std::string>& files, std::int32_t kind) {
  TotalLineGraphRecord& set = WorkingSet();
  std::int32_t& count = WorkingCount();
  std::vector<std::string> silent;
  for (const std::string& file : files) {
    const std::int32_t before = UsablePickCount(set, count);
    const LineGraphHeaderRecord header = set.LineGraphHeader;
    bool error = false;
    ReadPickFile(count, set, error, file, false, false, false, kind, false);
    count = UsablePickCount(set, count);
    if (count == before) {
      // A file that adds nothing leaves the set's header as it was.
      set.LineGraphHeader = header;
      if (!error) silent.push_back(file);
      continue;
    }
    // With an empty set there is nothing to fit the file to, so its dimensions become the global
    // ones; otherwise the new picks are converted to them.
    AdoptFileDimensions(set, before, count, before == 0);
  }
  WarnUnreadFiles(silent);
  if (Header.DistanceDimension != "METER" && Header.DistanceDimension != "FOOT")
    platform::ShowWarning("distance-dimension must be meter or foot - please check");
  ResetTravelTimePlotRange(set, count, true);
}

// Appends to slot 3, so picks already there remain and also make the result true. The globals are
// not taken from these files: their times are fitted to the working unit, as the comparison
// subtracts the times directly.
bool LoadSecondTravelTimeFiles(const std::vector<std::string>& files, std::int32_t kind) {
  auto& a = TravelTimeAnalysis;
  TotalLineGraphRecord& set = a.TravelTimeSets[3];
  std::int32_t& count = a.TravelTimeSetCounts[3];
  std::vector<std::string> silent;
  for (const std::string& file : files) {
    const std::int32_t before = UsablePickCount(set, count);
    bool error = false;
    ReadPickFile(count, set, error, file, false, false, false, kind, false);
    count = UsablePickCount(set, count);
    if (count == before && !error) silent.push_back(file);
    if (count > before) AdoptFileDimensions(set, before, count, false);
  }
  WarnUnreadFiles(silent);
  a.Options.SecondTravelTimes = count > 0;
  return count > 0;
}

bool ResetTravelTimes() {
  // Taken before the set is cleared, so that UndoTravelTimes can restore it.
  TakeTravelTimeUndoCopy();
  if (platform::MessageDlg("you want to reset all traveltimes - okay?", platform::TMsgDlgType::Warning,
                           platform::mbYesNo) != platform::mrYes)
    return false;
  ClearPickSet(WorkingSet(), WorkingCount());
  ResetTravelTimePlotRange(WorkingSet(), WorkingCount(), true);
  return true;
}

// A side of 0 competes for both maxima but sets neither shot number. The shot numbers are those of
// the last pick on their side, not of the latest time. A side without a time above 0 keeps index
// 0, which is no valid position.
void FindMaxForwardReverseTimes(const TotalLineGraphRecord& set, std::int32_t count, float& maxForwardTime,
                                std::int32_t& reverseShot, std::int32_t& forwardShot, std::int32_t& reverseIndex,
                                std::int32_t& forwardIndex, float& maxReverseTime) {
  maxForwardTime = maxReverseTime = 0;
  reverseShot = forwardShot = reverseIndex = forwardIndex = 0;
  count = UsablePickCount(set, count);
  for (std::int32_t i = 1; i <= count; ++i) {
    const TPickRecord& p = PickAt(set, i);
    const double s = PickSide(p);
    const float t = static_cast<float>(p.Time);
    if (s >= 0 && t > maxForwardTime) {
      maxForwardTime = t;
      forwardIndex = i;
    }
    if (s > 0) forwardShot = p.ShotNo;
    if (s <= 0 && t > maxReverseTime) {
      maxReverseTime = t;
      reverseIndex = i;
    }
    if (s < 0) reverseShot = p.ShotNo;
  }
}

// Chooses the start by the same larger-spread rule as ResetTravelTimePlotRange, but hands it back
// without touching the plot. For an empty set the three outputs stay as the caller set them.
void GetReceiverLineStart(const TotalLineGraphRecord& set, std::int32_t count, float& x0, float& start,
                          float& y0) {
  count = UsablePickCount(set, count);
  if (count < 1) return;
  float minX = static_cast<float>(PickAt(set, 1).RecX), maxX = minX;
  float minY = static_cast<float>(PickAt(set, 1).RecY), maxY = minY;
  float yOfMinX = minY, xOfMinY = minX;
  for (std::int32_t i = 1; i <= count; ++i) {
    const float x = static_cast<float>(PickAt(set, i).RecX), y = static_cast<float>(PickAt(set, i).RecY);
    if (x < minX) {
      minX = x;
      yOfMinX = y;
    }
    maxX = std::max(maxX, x);
    if (y < minY) {
      minY = y;
      xOfMinY = x;
    }
    maxY = std::max(maxY, y);
  }
  if (std::fabs(maxY - minY) > std::fabs(maxX - minX)) {
    start = y0 = minY;
    x0 = xOfMinY;
  } else {
    start = x0 = minX;
    y0 = yOfMinX;
  }
}

// Finds the nearest pick of the branch on either side of the distance and interpolates linearly
// between them. Beyond the ends of the branch the time of the nearest pick is used, without
// extrapolation. When the branch has no picks, time is left unchanged, so the caller must set it
// first.
void InterpolateBranchTime(const TotalLineGraphRecord& set, std::int32_t count, float distance,
                           std::int32_t reverseShot, std::int32_t forwardShot, bool forward, float start, float y0,
                           float x0, float& time) {
  count = UsablePickCount(set, count);
  float bestBefore = 1e30f, bestAfter = 1e30f;
  std::int32_t before = 0, after = 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    const TPickRecord& p = PickAt(set, i);
    const double s = PickSide(p);
    // A pick at side 0 joins the branch whose shot number it carries, so that it need not count
    // for both.
    const bool member = forward ? (s > 0 || (s == 0 && p.ShotNo == forwardShot))
                                : (s < 0 || (s == 0 && p.ShotNo == reverseShot));
    if (!member) continue;
    const float dx = static_cast<float>(p.RecX) - x0, dy = static_cast<float>(p.RecY) - y0;
    const float e = distance - (std::sqrt(dx * dx + dy * dy) + start);
    // An exact hit has e = 0 and passes both tests, which makes before and after the same pick;
    // its time is then used directly. With <= the last of equally near picks wins.
    if (e >= 0 && std::fabs(e) <= bestBefore) {
      bestBefore = std::fabs(e);
      before = i;
    }
    if (e <= 0 && std::fabs(e) <= bestAfter) {
      bestAfter = std::fabs(e);
      after = i;
    }
  }
  const auto dist = [&](std::int32_t i) {
    const float dx = static_cast<float>(PickAt(set, i).RecX) - x0, dy = static_cast<float>(PickAt(set, i).RecY) - y0;
    return std::sqrt(dx * dx + dy * dy) + start;
  };
  if (after > 0 && before == 0) {
    time = static_cast<float>(PickAt(set, after).Time);
  } else if (before > 0 && (after == 0 || after == before)) {
    time = static_cast<float>(PickAt(set, before).Time);
  } else if (before > 0 && after > 0) {
    const float db = dist(before), da = dist(after);
    if (da == db) return;
    const float tb = static_cast<float>(PickAt(set, before).Time), ta = static_cast<float>(PickAt(set, after).Time);
    // With 20 at distance 10 and 30 at distance 20, the time at 14 is 20 + 4 / 10 * 10 = 24.
    time = tb + (distance - db) / std::fabs(da - db) * (ta - tb);
  }
}

// Replaces the set by two branches at even distances, n forward picks followed by n reverse ones.
// When it returns false the picks are untouched.
bool ResampleForwardReverseTravelTimes(TotalLineGraphRecord& set, TotalLineGraphRecord& scratch,
                                       std::int32_t& count, float increment) {
  count = UsablePickCount(set, count);
  // Written as a negation so that a NaN increment is refused too.
  if (!(increment > 0) || count < 1) return false;
  float maxF = 0, maxR = 0;
  std::int32_t rShot = 0, fShot = 0, rIndex = 0, fIndex = 0;
  FindMaxForwardReverseTimes(set, count, maxF, rShot, fShot, rIndex, fIndex, maxR);
  float x0 = 0, start = 0, y0 = 0;
  GetReceiverLineStart(set, count, x0, start, y0);
  float dmin = std::numeric_limits<float>::max(), dmax = -dmin;
  for (std::int32_t i = 1; i <= count; ++i) {
    const float dx = static_cast<float>(PickAt(set, i).RecX) - x0, dy = static_cast<float>(PickAt(set, i).RecY) - y0;
    const float d = std::sqrt(dx * dx + dy * dy) + start;
    dmin = std::min(dmin, d);
    dmax = std::max(dmax, d);
  }
  const long double span = (static_cast<long double>(dmax) - dmin) / increment;
  // Checked before the cast to an integer, since a tiny increment could give more steps than 32
  // bits hold. The negated test also catches NaN.
  if (!(span >= 0) || 2 * (span + 1) > kMaxPicksPerSet) return false;
  // The 1 counts the starting point: distances 0 to 100 at an increment of 10 give 11 positions,
  // hence 22 picks.
  const long double steps = static_cast<long double>(platform::Round(span)) + 1;
  const auto n = static_cast<std::int32_t>(steps);
  scratch.LineGraphHeader = set.LineGraphHeader;
  scratch.LineGraphValues.assign(static_cast<std::size_t>(2 * n), TPickRecord{});
  for (std::int32_t pass = 0; pass < 2; ++pass)
    for (std::int32_t i = 1; i <= n; ++i) {
      TPickRecord& r = scratch.LineGraphValues[static_cast<std::size_t>(pass * n + i - 1)];
      // Computed from i instead of adding up increments, so that rounding errors do not accumulate
      // along the line.
      const float d = dmin + static_cast<float>(i - 1) * increment;
      r.RecX = d;
      // The new picks lie on a line in x, with the distance as receiver position; the shot's sign
      // marks the branch, +1 forward and -1 reverse.
      r.ShotX = pass == 0 ? 1.0 : -1.0;
      float t = 0;
      InterpolateBranchTime(set, count, d, rShot, fShot, pass == 0, start, y0, x0, t);
      r.Time = t;
    }
  // Swapped after both branches are complete, because the interpolation reads the old picks
  // throughout. The old picks end up in scratch, whose memory is then released.
  set.LineGraphValues.swap(scratch.LineGraphValues);
  count = 2 * n;
  scratch.LineGraphValues.clear();
  scratch.LineGraphValues.shrink_to_fit();
  return true;
}

// Warns about missing branches, the distance unit, double picks and mixed shot numbers. It also
// changes the set: times in microseconds are multiplied by 0.001 in place.
void CheckForwardReverseTravelTimes(TotalLineGraphRecord& set, std::int32_t count) {
  count = UsablePickCount(set, count);
  float maxF = 0, maxR = 0;
  std::int32_t rShot = 0, fShot = 0, rIndex = 0, fIndex = 0;
  FindMaxForwardReverseTimes(set, count, maxF, rShot, fShot, rIndex, fIndex, maxR);
  // A shot number stays 0 when no pick lies on that side.
  if (fShot == 0 || rShot == 0) platform::ShowWarning("forward or reverse shot number = 0");
  if (Header.DistanceDimension != "METER" && Header.DistanceDimension != "FOOT")
    platform::ShowWarning("distance dimension must be either METER or FOOT");
  const std::string unit = PickSetTimeDimension(set.LineGraphHeader);
  const double factor = unit == kMicroSeconds || unit == "ps" ? 0.001 : 1.0;
  for (std::int32_t i = 1; i <= count; ++i) PickAt(set, i).Time *= factor;
  float x0 = 0, start = 0, y0 = 0;
  GetReceiverLineStart(set, count, x0, start, y0);
  std::int32_t doubles = 0, changes = 0;
  for (int forward = 1; forward >= 0; --forward) {
    bool first = true;
    float lastD = 0;
    std::int32_t lastShot = 0;
    for (std::int32_t i = 1; i <= count; ++i) {
      const TPickRecord& p = PickAt(set, i);
      const double s = PickSide(p);
      // Picks at side 0 are left out of both passes.
      if (forward ? !(s > 0) : !(s < 0)) continue;
      const float dx = static_cast<float>(p.RecX) - x0, dy = static_cast<float>(p.RecY) - y0;
      const float d = std::sqrt(dx * dx + dy * dy) + start;
      if (!first) {
        // Compares with the previous pick of the same branch, so double distances are found just
        // where they follow one another. Shot numbers 3, 3, 4 count as one change.
        if (d == lastD) ++doubles;
        if (p.ShotNo != lastShot) ++changes;
      }
      first = false;
      lastD = d;
      lastShot = p.ShotNo;
    }
  }
  if (doubles > 0) platform::ShowWarning(std::to_string(doubles) + " double picks found");
  if (changes > 0) platform::ShowWarning(std::to_string(changes) + " different forward and reverse shotnumbers found");
}

void VelocityToPermittivity(float& v) {
  if (v > 0) v = (Settings.LightVelocity / v) * (Settings.LightVelocity / v);
}
