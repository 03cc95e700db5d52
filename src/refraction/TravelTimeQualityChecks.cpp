/*
 * Measures how well picks agree, by pairing picks whose shot and receiver are exchanged and by
 * matching the working picks to a second set. The sets are read and left unchanged, and positions
 * in them are 1-based. FindReciprocalPairs returns index pairs, which the mean, the report and the
 * drawing look up again in the set, so the set must not be sorted or shortened in between.
 * CompareWithSecondTravelTimes condenses its matches into a TTimeDifferences, from which the text
 * lines and their drawing are made.
 */
#include "refraction/TravelTimeQualityChecks.h"

#include "interpretation/PickExportsAscii.h"
#include "model/Settings.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "refraction/TravelTimePlotting.h"
#include "refraction/TravelTimeSets.h"

#include <algorithm>
#include <cmath>
#include <numeric>

// Compares neighbours in set order, so the picks of a shot have to lie together to count.
// Receivers at x = 0, 5 and 10 of one shot give two steps of 5, a mean of 5 and a bin of 2.5.
float DefaultReciprocalBin(const TotalLineGraphRecord& set, std::int32_t count) {
  count = UsablePickCount(set, count);
  double sum = 0;
  std::int32_t n = 0;
  for (std::int32_t i = 1; i < count; ++i) {
    const TPickRecord &a = PickAt(set, i), &b = PickAt(set, i + 1);
    if (a.ShotNo != b.ShotNo) continue;
    sum += std::fabs(b.RecX - a.RecX) + std::fabs(b.RecY - a.RecY);
    ++n;
  }
  return n > 0 ? static_cast<float>(sum / n / 2) : 0.0f;
}

namespace {

// The receiver of a must meet the shot of b and the shot of a the receiver of b, both judged by
// the sum of x and y. The last test demands different shot sums, which also keeps a pick from
// pairing with itself.
bool Coincide(const TPickRecord& a, const TPickRecord& b, double bin) {
  return std::fabs((a.RecX - b.ShotX) + (a.RecY - b.ShotY)) <= bin &&
         std::fabs((a.ShotX - b.RecX) + (a.ShotY - b.RecY)) <= bin &&
         std::fabs((a.ShotX - b.ShotX) + (a.ShotY - b.ShotY)) > 1e-8;
}

} // namespace

std::vector<TReciprocalPair> FindReciprocalPairs(const TotalLineGraphRecord& set, std::int32_t count,
                                                 std::int32_t shotFilter, std::int32_t layerFilter, float bin) {
  count = UsablePickCount(set, count);
  // The tests compare the sums x + y of the positions: the candidates B of
  // a pick A are found by binary search over the B picks ordered by the
  // sum of their shot, then of their receiver; the exact test decides.
  std::vector<std::int32_t> order;
  // The layer filter thins out the B picks here; A is tested below for its shot number alone.
  for (std::int32_t i = 1; i <= count; ++i)
    if (layerFilter == 0 || std::abs(PickAt(set, i).Code) == layerFilter) order.push_back(i);
  const auto shotSum = [&set](std::int32_t i) { return PickAt(set, i).ShotX + PickAt(set, i).ShotY; };
  const auto recSum = [&set](std::int32_t i) { return PickAt(set, i).RecX + PickAt(set, i).RecY; };
  std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    if (shotSum(a) != shotSum(b)) return shotSum(a) < shotSum(b);
    if (recSum(a) != recSum(b)) return recSum(a) < recSum(b);
    return a < b;
  });
  // ss rises over the whole array, but rs rises just within a run of equal ss. The search below
  // therefore goes from run to run and bisects rs inside one run at a time.
  std::vector<double> ss(order.size()), rs(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    ss[k] = shotSum(order[k]);
    rs[k] = recSum(order[k]);
  }
  std::vector<TReciprocalPair> pairs;
  std::vector<std::int32_t> found;
  for (std::int32_t a = 1; a <= count; ++a) {
    const TPickRecord& pa = PickAt(set, a);
    if (shotFilter != 0 && pa.ShotNo != shotFilter) continue;
    const double u = pa.RecX + pa.RecY, v = pa.ShotX + pa.ShotY;
    // The windows are slightly wider than bin because u - wu rounds differently from the
    // differences in Coincide; without the slack a B at the edge could be lost before the exact
    // test. For u = 99 the slack is 1e-7.
    const double wu = bin + 1e-9 * (1 + std::fabs(u)), wv = bin + 1e-9 * (1 + std::fabs(v));
    found.clear();
    auto i = static_cast<std::size_t>(std::lower_bound(ss.begin(), ss.end(), u - wu) - ss.begin());
    while (i < ss.size() && ss[i] <= u + wu) {
      const auto end = static_cast<std::size_t>(
          std::upper_bound(ss.begin() + static_cast<std::ptrdiff_t>(i), ss.end(), ss[i]) - ss.begin());
      auto j = static_cast<std::size_t>(std::lower_bound(rs.begin() + static_cast<std::ptrdiff_t>(i),
                                                         rs.begin() + static_cast<std::ptrdiff_t>(end), v - wv) -
                                        rs.begin());
      for (; j < end && rs[j] <= v + wv; ++j) {
        const std::int32_t b = order[j];
        // Without a shot filter B starts at A, so a pair is not found again with its ends
        // exchanged. With a filter A is confined to one shot, and partners of lower index must be
        // let in or they would be missed.
        if ((shotFilter != 0 || b >= a) && Coincide(pa, PickAt(set, b), bin)) found.push_back(b);
      }
      i = end;
    }
    // The candidates come in the order of their sums; sorting by index gives the pair order of a
    // plain double loop over A and B.
    std::sort(found.begin(), found.end());
    for (std::int32_t b : found) pairs.push_back({a, b});
  }
  return pairs;
}

// Absolute differences keep errors of opposite sign from cancelling: +2 and -2 give 2, not 0.
double MeanReciprocalTimeError(const TotalLineGraphRecord& set, const std::vector<TReciprocalPair>& pairs) {
  if (pairs.empty()) return 0;
  double sum = 0;
  for (const TReciprocalPair& p : pairs) sum += std::fabs(PickAt(set, p.A).Time - PickAt(set, p.B).Time);
  return sum / static_cast<double>(pairs.size());
}

std::string ReciprocalReport(const TotalLineGraphRecord& set, const std::vector<TReciprocalPair>& pairs) {
  const int w = Settings.PickPlaces, d = Settings.PickDecimalPlaces;
  const auto line = [&](const TPickRecord& p) {
    return FixedField(p.ShotX, w, d) + FixedField(p.ShotY, w, d) + FixedField(p.RecX, w, d) +
           FixedField(p.RecY, w, d) + FixedField(p.Time, w, d) + "\r\n";
  };
  std::string text = std::string(kReciprocalReportHeading) + "\r\n";
  for (const TReciprocalPair& p : pairs)
    text += line(PickAt(set, p.A)) + line(PickAt(set, p.B)) + std::string(68, '-') + "\r\n";
  text += "\r\nmean reciprocal time error: " + FixedField(MeanReciprocalTimeError(set, pairs), 10, 4) + "\r\n";
  return text;
}

std::string ReciprocalReportFileName() { return platform::JoinPath(Settings.ProjectDirectory, "reciprocal.times"); }

void DrawReciprocalTimes(TCanvas& c, const TotalLineGraphRecord& set, const std::vector<TReciprocalPair>& pairs) {
  c.Brush.Style = TBrushStyle::Clear;
  c.Font = Settings.TextFont;
  std::int32_t k = 0;
  for (const TReciprocalPair& pair : pairs) {
    ++k;
    // Entry 0 does not exist: every hundredth pair takes the last entry.
    const std::int32_t entry = k % 100 == 0 ? 100 : k % 100;
    c.Font.Color = TravelTimeLayerColor(entry);
    for (std::int32_t i : {pair.A, pair.B}) {
      const TPickRecord& p = PickAt(set, i);
      // The label stands at the shown time, which may be reduced by the velocity, but prints the
      // picked time itself.
      c.TextOut(TravelTimePixelX(ReceiverDistance(p)), TravelTimePixelY(ShownTime(p)),
                platform::FormatFixed(p.Time, Settings.PickPlaces, Settings.PickDecimalPlaces) + "_" +
                    std::to_string(p.ShotNo));
    }
  }
  c.Font.Color = clBlack;
  c.TextOut(0, c.TextHeight("H"),
            "mean reciprocal time error: " + platform::FormatGeneral(MeanReciprocalTimeError(set, pairs), 7));
}

TTimeDifferences CompareWithSecondTravelTimes(const TotalLineGraphRecord& set, std::int32_t count,
                                              const TotalLineGraphRecord& second, std::int32_t secondCount,
                                              float bin) {
  count = UsablePickCount(set, count);
  secondCount = UsablePickCount(second, secondCount);
  TTimeDifferences r;
  // Count includes the picks skipped below for lying at their own shot, so Matches can stay below
  // it even for identical sets.
  r.Count = count;
  // The second picks by shot x: the first match in set order is the one of
  // smallest index among the candidates of the bin around the shot x.
  std::vector<std::int32_t> order(static_cast<std::size_t>(secondCount));
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::int32_t a, std::int32_t b) { return PickAt(second, a).ShotX < PickAt(second, b).ShotX; });
  std::vector<double> sx(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) sx[k] = PickAt(second, order[k]).ShotX;
  double sum = 0, sumAbs = 0, sumSq = 0;
  const double slack = 1e-9;
  for (std::int32_t i = 1; i <= count; ++i) {
    const TPickRecord& a = PickAt(set, i);
    if (std::fabs(a.ShotX - a.RecX) + std::fabs(a.ShotY - a.RecY) == 0) continue;
    std::int32_t best = 0;
    const double w = bin + slack * (1 + std::fabs(a.ShotX));
    for (auto k = static_cast<std::size_t>(std::lower_bound(sx.begin(), sx.end(), a.ShotX - w) - sx.begin());
         k < sx.size() && sx[k] <= a.ShotX + w; ++k) {
      const std::int32_t j = order[k];
      // Candidates arrive by shot x, not by index, so the search goes on after a match. With
      // matches 7, 3 and 5 in this order, best goes from 7 to 3 and 5 is passed over.
      if (best != 0 && j > best) continue;
      const TPickRecord& b = PickAt(second, j);
      if (std::fabs(a.ShotX - b.ShotX) <= bin && std::fabs(a.ShotY - b.ShotY) <= bin &&
          std::fabs(a.RecX - b.RecX) <= bin && std::fabs(a.RecY - b.RecY) <= bin)
        best = j;
    }
    if (best == 0) continue;
    // Positive when the working pick is the later one. Differences of 3 and -1 give a mean of 1, a
    // mean absolute of 2 and an RMS of about 2.24.
    const double diff = a.Time - PickAt(second, best).Time;
    sum += diff;
    sumAbs += std::fabs(diff);
    sumSq += diff * diff;
    ++r.Matches;
  }
  // Without a match the three figures keep their 0 instead of dividing by zero.
  if (r.Matches > 0) {
    r.Mean = sum / r.Matches;
    r.MeanAbsolute = sumAbs / r.Matches;
    r.Rms = std::sqrt(sumSq / r.Matches);
  }
  return r;
}

// The two figures labelled "total" are means per matched pick.
std::vector<std::string> TimeDifferenceLines(const TTimeDifferences& d) {
  return {"total absolute timedifference: " + platform::FormatGeneral(d.MeanAbsolute, 7) + " ",
          "total timedifference: " + platform::FormatGeneral(d.Mean, 7) + " ",
          "RMS deviation: " + platform::FormatGeneral(d.Rms, 7) + " ",
          "nr. of identical positions: " + std::to_string(d.Matches) + " of max. " + std::to_string(d.Count) + " "};
}

void DrawTimeDifferences(TCanvas& c, const TTimeDifferences& d) {
  c.Brush.Style = TBrushStyle::Clear;
  c.Font = Settings.TextFont;
  c.Font.Color = clBlack;
  const std::vector<std::string> lines = TimeDifferenceLines(d);
  const int h = c.TextHeight("H");
  for (std::size_t k = 0; k < lines.size(); ++k) c.TextOut(0, static_cast<int>(k + 1) * h, lines[k]);
}
