/*
 * Rebuilds a pick set shot by shot in place, or splits it into one pick file per shot. Names taken
 * from original data come from a folder search that reads each candidate's parameter file into the
 * global Header. The writer then takes the receiver window of the current group from that same
 * Header, so the search and the use of its result must stay adjacent. The midpoint conversion and
 * the writer both empty the scratch set, TravelTimeSets[2], so it must not be the set passed in.
 */
#include "refraction/TravelTimeShotFiles.h"

#include "base/ShortString.h"
#include "datafile/FileHeader.h"
#include "interpretation/PickFiles.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "refraction/TravelTimeSets.h"

#include <algorithm>
#include <cctype>
#include <cmath>

void InsertShotZeroTimes(TotalLineGraphRecord& set, std::int32_t& count, double shotZShift) {
  count = UsablePickCount(set, count);
  set.LineGraphValues.resize(static_cast<std::size_t>(count));
  const std::int32_t before = count;
  std::int32_t lastShot = 1;
  // The bound is the count before any append, so the zero picks added at the end are not visited
  // themselves.
  for (std::int32_t i = 1; i <= before; ++i) {
    TPickRecord& p = PickAt(set, i);
    if (p.RecX == p.ShotX && p.RecY == p.ShotY) {
      p.Time = 0;
      continue;
    }
    // A zero pick is added where the shot number changes, so a shot met in several runs gets
    // several; the repeat removal below reduces them to one. At the pick limit the remaining shots
    // get none.
    if ((i == 1 || p.ShotNo != lastShot) && count < kMaxPicksPerSet) {
      TPickRecord zero = p;
      zero.RecX = p.ShotX;
      zero.RecY = p.ShotY;
      zero.RecZ = p.ShotZ + shotZShift;
      zero.Distance = zero.RecX;
      zero.Time = 0;
      zero.Code = 0;
      // Read before the append, which may move the records that p refers to.
      lastShot = p.ShotNo;
      AppendPick(set, count, zero);
    }
  }
  // The new picks sit at the end until this sort brings them into their shots. Repeats are
  // recognised only between neighbours, so the removal has to follow it.
  SortTravelTimesByShotAndReceiver(set, count, true, false, false);
  RemoveRepeatedTravelTimes(count, set);
}

// The picks keep their order; only their coordinates change. With bin 0, shot 10 and receiver 20
// give midpoint 15 and receiver 15 + (10 - 20) = 5, so the offset length of 10 is kept.
void SortTravelTimesToCmp(TotalLineGraphRecord& set, std::int32_t& count, float bin) {
  count = UsablePickCount(set, count);
  double sumX = 0, sumY = 0;
  for (std::int32_t i = 1; i < count; ++i) {
    sumX += std::fabs(PickAt(set, i + 1).RecX - PickAt(set, i).RecX);
    sumY += std::fabs(PickAt(set, i + 1).RecY - PickAt(set, i).RecY);
  }
  // The line's axis is the one along which successive receivers travel further in total; a tie
  // goes to x.
  const bool alongY = sumY > sumX;
  const auto grid = [bin](double v) {
    // With bin 5, a midpoint of 12 gives 12 / 5 = 2.4, rounded to 2, and so 10.
    return bin > 0 ? static_cast<double>(bin) * static_cast<double>(platform::Round(v / bin)) : v;
  };
  for (std::int32_t i = 1; i <= count; ++i) {
    const TPickRecord p = PickAt(set, i);
    const double mx = grid((p.ShotX + p.RecX) / 2), my = grid((p.ShotY + p.RecY) / 2);
    TPickRecord r{};
    r.ShotX = mx;
    r.ShotY = my;
    r.RecX = mx + (p.ShotX - p.RecX);
    r.RecY = my + (p.ShotY - p.RecY);
    r.Distance = alongY ? r.RecY : r.RecX;
    r.Time = p.Time;
    PickAt(set, i) = r;
  }
  auto& scratch = TravelTimeAnalysis.TravelTimeSets[2];
  ClearPickSet(scratch, TravelTimeAnalysis.TravelTimeSetCounts[2]);
}

std::string ShotFileFolder(const TShotFileSearch& s) {
  return platform::JoinPath(Settings.ProjectDirectory, s.Raw ? "ROHDATA" : "PROCDATA");
}

std::string ShotFilePattern(const TShotFileSearch& s) {
  if (s.Raw) return "*.par";
  std::string pattern = s.Filter;
  if (!pattern.empty() && (pattern.back() == 'T' || pattern.back() == 't')) pattern.back() = 'R';
  return pattern;
}

std::string ShotFileDialogFilter(const TShotFileSearch& s) {
  return s.Raw ? "rohdata(*.dat)|*.dat" : "procdata - filter |" + s.Filter;
}

bool MatchShotDataFile(const TShotFileSearch& s, const std::string& name, const TPickRecord& pick) {
  Header.ParameterFileName = platform::JoinPath(ShotFileFolder(s), name);
  std::string data = Header.ParameterFileName;
  if (s.Raw && data.size() >= 3)
    data.replace(data.size() - 3, 3, "DAT");
  else if (!s.Raw && !data.empty())
    data.back() = 'T';
  if (!platform::FileExists(data)) return false;
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 0, 0);
  if (Header.HeaderReadFailed) return false;
  // Shot and receiver y must agree within 1e-10, while receiver x may lie anywhere from XStart to
  // XEnd, both ends included.
  return std::fabs(Header.ShotPosition - pick.ShotX) < 1e-10 && std::fabs(Header.ShotLateralOffset - pick.ShotY) < 1e-10 &&
         std::fabs(Header.YStart - pick.RecY) < 1e-10 && Header.XStart <= pick.RecX && pick.RecX <= Header.XEnd;
}

std::string FindShotDataFile(const TShotFileSearch& s, const TPickRecord& pick) {
  const std::string folder = ShotFileFolder(s);
  for (const std::string& found : platform::FindFiles(folder, ShotFilePattern(s))) {
    const std::string name = platform::ExtractFileName(found);
    // The search stops at the first match, which leaves Header describing the file found.
    if (MatchShotDataFile(s, name, pick)) return platform::JoinPath(folder, name);
  }
  return "";
}

std::string MakeShotPickFileName(TShotFileNaming naming, const TPickRecord& pick, const std::string& prefix,
                                 float scaling, const TShotFileSearch& search) {
  if (naming == TShotFileNaming::Automatic) {
    const auto& p = TravelTimeAnalysis.Plot;
    // The spreads come from the plot state, not from the pick, so they must already describe the
    // set being exported.
    const double coordinate = std::fabs(p.ReceiverYSpread) > std::fabs(p.ReceiverXSpread) ? pick.ShotY : pick.ShotX;
    std::string text = std::to_string(platform::Round(static_cast<double>(scaling) * coordinate));
    // The leading characters are kept: 12345 gives "1234", and 12 is padded to "0012".
    if (text.size() > 4) text.resize(4);
    while (text.size() < 4) text.insert(text.begin(), '0');
    return prefix + text;
  }
  std::string name = platform::ExtractFileName(FindShotDataFile(search, pick));
  // The unsigned char parameter matters: toupper is undefined for negative values other than EOF.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  return name;
}

// Groups are runs of neighbouring picks, so the set should be in shot order; a shot that comes
// back later starts another group, with the same name under automatic naming.
bool WriteSingleShotPickFiles(TotalLineGraphRecord& set, std::int32_t count, TShotFileNaming naming,
                              bool ignoreZeroTimes, float scaling, const std::string& setName,
                              const TShotFileSearch& search) {
  count = UsablePickCount(set, count);
  auto& scratch = TravelTimeAnalysis.TravelTimeSets[2];
  auto& scratchCount = TravelTimeAnalysis.TravelTimeSetCounts[2];
  const std::string prefix = setName.substr(0, std::min<std::size_t>(4, setName.size()));
  ClearPickSet(scratch, scratchCount);
  scratch.LineGraphHeader = set.LineGraphHeader;
  double currentX = 1e20, currentY = 1e20, windowStart = 0, windowEnd = 0;
  std::string name;
  bool open = false, ok = true;
  const auto flush = [&] {
    if (!open || scratchCount == 0) return;
    bool error = false;
    // A name from the set's name or a shot file stays inside LINEDATA.
    WritePickFile(scratchCount, scratch, error, platform::SafeFileNameComponent(name));
    // One failed file makes the result false, but the remaining groups are still written.
    ok = ok && !error;
  };
  for (std::int32_t i = 1; i <= count; ++i) {
    const TPickRecord& p = PickAt(set, i);
    if (ignoreZeroTimes && p.RecX == p.ShotX && p.RecY == p.ShotY) continue;
    // An unbounded window leaves the shot position as the only reason for a new group.
    if (naming == TShotFileNaming::Automatic) windowStart = -1e20, windowEnd = 1e20;
    if (!open || std::fabs(p.ShotX - currentX) > 1e-5 || std::fabs(p.ShotY - currentY) > 1e-5 ||
        p.RecX < windowStart || p.RecX > windowEnd) {
      // The finished group goes out before name and the scratch set are replaced, since flush
      // reads both by reference.
      flush();
      name = MakeShotPickFileName(naming, p, prefix, scaling, search);
      if (naming == TShotFileNaming::FromOriginalData) windowStart = Header.XStart, windowEnd = Header.XEnd;
      ClearPickSet(scratch, scratchCount);
      currentX = p.ShotX;
      currentY = p.ShotY;
      open = true;
    }
    AppendPick(scratch, scratchCount, p);
  }
  // The last group has no successor to trigger its writing.
  flush();
  ClearPickSet(scratch, scratchCount);
  return ok;
}
