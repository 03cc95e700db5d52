/*
 * Builds one forward and one reverse travel-time curve between a pair of shots from the picks of
 * one layer, and lets the result be merged, balanced, shifted, saved and loaded. The state is
 * shared through TravelTimeAnalysis: source picks come from WorkingSet, and the combined ones go
 * to TravelTimePicks with their count beside it. The automatic way does all in one call, shifting
 * neighbouring shots in time onto the curve. The manual way gathers the picks unchanged, lets
 * branches be moved and then merges them. Branches are 1-based index ranges, valid only until the
 * set is sorted or changed.
 */
#include "refraction/TravelTimeCombine.h"

#include "interpretation/PickFiles.h"
#include "interpretation/PickReading.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "refraction/TravelTimeEditing.h"

#include <algorithm>
#include <cmath>

namespace {

TTravelTimeAnalysisState& A() { return TravelTimeAnalysis; }

// The sign of the code is ignored: layer 2 matches the codes 2 and -2.
bool OfLayer(const TPickRecord& p) { return std::abs(p.Code) == A().LayerNumber; }

// Must run before branches are scanned in the combined set, because the code reads the first and
// last index of a branch as its two ends.
void SortCombined() {
  auto& a = A();
  SortTravelTimesByShotAndReceiver(a.TravelTimePicks, a.TravelTimePickCount, false, false,
                                   Settings.Dialog.ModUseCodeForTravelTimeDiscrimation);
}

void RangeUpdate() {
  auto& a = A();
  ResetTravelTimePlotRange(a.TravelTimePicks, a.TravelTimePickCount, false);
}

// Zero means an unknown velocity. Two known values are averaged (1 and 2 give 1.5), one known
// value is taken as it is, and two unknown ones give 0, which callers must not divide by.
float Q(float e, float vN) {
  if (e != 0 && vN != 0) return (e + vN) / 2;
  return e != 0 ? e : vN;
}

// The curve being assembled: its picks and the velocity in force when each
// was appended.
struct TCurve {
  // The three vectors grow together, so one index addresses the same pick in each.
  std::vector<TPickRecord> Picks;
  std::vector<float> Velocity;
  std::vector<bool> Forward;
};

// Working state of one combination. Picks outside the distances xF to xR are not taken; v and w
// are the distance and time of the point where the next neighbouring branch is attached. Set is
// only borrowed and must outlive the run.
struct TCombineRun {
  const TotalLineGraphRecord* Set = nullptr;
  std::int32_t Count = 0;
  bool Automatic = false;
  TShotBranches FR;
  double xF = 0, xR = 0;
  TCurve Curve;
  double v = 0, w = 0;
};

// Takes the pick by value, so the source set keeps its own. In automatic mode the copy is assigned
// to the forward or reverse shot with the shifted time; in manual mode it keeps its shot and time,
// which later allows its branch to be moved separately. Either way the attachment point moves to
// this pick.
void Append(TCombineRun& r, TPickRecord p, double time, float velocity, bool forward) {
  if (r.Automatic) {
    p.ShotX = forward ? r.FR.ForwardShotX : r.FR.ReverseShotX;
    p.ShotY = forward ? r.FR.ForwardShotY : r.FR.ReverseShotY;
    p.ShotNo = forward ? A().ForwardShotNumber : A().ReverseShotNumber;
    p.Time = time;
  }
  r.Curve.Picks.push_back(p);
  r.Curve.Velocity.push_back(velocity);
  r.Curve.Forward.push_back(forward);
  r.v = ReceiverDistance(p);
  r.w = p.Time;
}

// The picks of one neighbouring shot's branch [first, last], in the order
// given; before: reaching means d <= v, else d >= v; sign: +1 when the time
// grows with (d - v), -1 when it falls.
void AddNeighbour(TCombineRun& r, std::int32_t first, std::int32_t last, bool backwards, bool before, double sign,
                  float& e, float vN, bool forward) {
  // Fixed for the whole branch: the mean of the running velocity and the branch's own.
  const float q = Q(e, vN);
  bool reached = false;
  double shift = 0;
  const std::int32_t step = backwards ? -1 : 1;
  for (std::int32_t i = backwards ? last : first; backwards ? i >= first : i <= last; i += step) {
    const TPickRecord& p = PickAt(*r.Set, i);
    const double d = ReceiverDistance(p);
    double time = p.Time;
    if (r.Automatic) {
      if (!reached) {
        // Picks that still overlap the curve already built are passed over until one reaches the
        // attachment point.
        if (before ? !(d <= r.v) : !(d >= r.v)) continue;
        reached = true;
        // Extrapolates the curve to this pick and shifts the whole branch by the difference,
        // keeping its shape. With the curve ending at distance 20 and time 50, q = 2 and sign +1,
        // a pick at distance 24 and time 30 gets the target 52; the shift is 22, and a following
        // time 33 becomes 55.
        const double target = r.w + (q > 0 ? sign * (d - r.v) / q : 0.0);
        shift = target - p.Time;
        if (q > 0) e = q;
      }
      time = p.Time + shift;
    }
    // Tested after the anchoring, so a pick of another layer or outside the limits can still set
    // the shift although it is not appended.
    if (!OfLayer(p) || d < r.xF || d > r.xR) continue;
    Append(r, p, time, q, forward);
  }
}

// Adds a copy of an end pick with its receiver at a shot position, its time carried on with the
// velocity stored for that pick. Distance 45, time 30, velocity 3 and a target of 60 with sign +1
// give 30 + 15 / 3 = 35. Without a velocity the time stays. The attachment point v, w is not
// touched.
void ExtendEnd(TCombineRun& r, std::size_t at, double toDistance, double sign, bool toForwardShot) {
  TPickRecord p = r.Curve.Picks[at];
  const float q = r.Curve.Velocity[at];
  const double d = ReceiverDistance(p);
  if (q > 0) p.Time += sign * (toDistance - d) / q;
  p.RecX = toForwardShot ? r.FR.ForwardShotX : r.FR.ReverseShotX;
  p.RecY = toForwardShot ? r.FR.ForwardShotY : r.FR.ReverseShotY;
  const bool forward = r.Curve.Forward[at];
  r.Curve.Picks.push_back(p);
  r.Curve.Velocity.push_back(q);
  r.Curve.Forward.push_back(forward);
}

// Indexes of the largest and smallest distance among the curve's picks of
// one direction from `from` on (later picks win ties); npos when none.
void Extremes(const TCombineRun& r, std::size_t from, bool forward, std::size_t& maxAt, std::size_t& minAt) {
  maxAt = minAt = static_cast<std::size_t>(-1);
  double dmax = -1e30, dmin = 1e30;
  for (std::size_t i = from; i < r.Curve.Picks.size(); ++i) {
    if (r.Curve.Forward[i] != forward) continue;
    const double d = ReceiverDistance(r.Curve.Picks[i]);
    if (d >= dmax) {
      dmax = d;
      maxAt = i;
    }
    if (d <= dmin) {
      dmin = d;
      minAt = i;
    }
  }
}

// The shot check after a missing branch; TravelTimePicks stays.
void CheckShotNumbers(const TShotBranches& b) {
  auto& a = A();
  FindForwardReverseShotLimits(WorkingSet(), WorkingCount(), a.MinForwardShotNumber, a.MaxReverseShotNumber);
  // Only one side is handled per call: a found forward branch means the reverse one is missing,
  // otherwise the forward one is dealt with first. The replaced number counts from the next run,
  // as the current one still fails.
  if (b.ForwardFound) {
    if (a.MaxReverseShotNumber < 1) {
      platform::ShowError("no Reverse traveltimes assigned");
    } else {
      platform::ShowError("Reverse shotnumber wrong - automatically set to max.number");
      a.ReverseShotNumber = a.MaxReverseShotNumber;
    }
  } else if (a.MinForwardShotNumber < 1) {
    platform::ShowError("no forward traveltimes assigned");
  } else {
    platform::ShowError("forward shotnumber wrong - automatically set to min.number");
    a.ForwardShotNumber = a.MinForwardShotNumber;
  }
}

} // namespace

// Finds in one pass the first and last index of the forward branch (side >= 0) and the reverse
// branch (side <= 0). A pick with side 0 can belong to both. The highest shot number is taken over
// all layers, since it only bounds the search for neighbours. Passing the same shot twice returns
// both of its sides.
TShotBranches ScanShotBranches(const TotalLineGraphRecord& set, std::int32_t count, std::int32_t forwardShot,
                               std::int32_t reverseShot) {
  TShotBranches b;
  count = UsablePickCount(set, count);
  for (std::int32_t i = 1; i <= count; ++i) {
    const TPickRecord& p = PickAt(set, i);
    b.MaxShotNumber = std::max(b.MaxShotNumber, p.ShotNo);
    if (!OfLayer(p)) continue;
    const double s = PickSide(p);
    if (p.ShotNo == forwardShot && s >= 0) {
      if (!b.ForwardFound) b.ForwardFirst = i;
      b.ForwardFound = true;
      b.ForwardLast = i;
      b.ForwardShotX = p.ShotX;
      b.ForwardShotY = p.ShotY;
    }
    if (p.ShotNo == reverseShot && s <= 0) {
      if (!b.ReverseFound) b.ReverseFirst = i;
      b.ReverseFound = true;
      b.ReverseLast = i;
      b.ReverseShotX = p.ShotX;
      b.ReverseShotY = p.ShotY;
    }
  }
  const auto velocity = [&set](std::int32_t first, std::int32_t last) {
    const TPickRecord &f = PickAt(set, first), &l = PickAt(set, last);
    const float dt = static_cast<float>(l.Time - f.Time);
    // Distance over time between the branch's end picks: 10 to 50 in times 20 to 40 gives 2. A
    // single pick has no time difference and gives 0, the unknown velocity.
    return dt == 0 ? 0.0f : std::fabs((ReceiverDistance(l) - ReceiverDistance(f)) / dt);
  };
  if (b.ForwardFound) b.ForwardVelocity = velocity(b.ForwardFirst, b.ForwardLast);
  if (b.ReverseFound) b.ReverseVelocity = velocity(b.ReverseFirst, b.ReverseLast);
  return b;
}

void FindForwardReverseShotLimits(const TotalLineGraphRecord& set, std::int32_t count, std::int32_t& minForward,
                                  std::int32_t& maxReverse) {
  // Zero stands for none found, which CheckShotNumbers tests as a number below 1.
  minForward = maxReverse = 0;
  count = UsablePickCount(set, count);
  for (std::int32_t i = 1; i <= count; ++i) {
    const TPickRecord& p = PickAt(set, i);
    if (!OfLayer(p)) continue;
    const double s = PickSide(p);
    if (s >= 0 && (minForward == 0 || p.ShotNo < minForward)) minForward = p.ShotNo;
    if (s <= 0) maxReverse = std::max(maxReverse, p.ShotNo);
  }
}

bool CombineTravelTimeCurves(bool automatic) {
  auto& a = A();
  const TotalLineGraphRecord& set = WorkingSet();
  const std::int32_t count = UsablePickCount(set, WorkingCount());
  const std::int32_t F = a.ForwardShotNumber, R = a.ReverseShotNumber;
  TCombineRun r;
  r.Set = &set;
  r.Count = count;
  r.Automatic = automatic;
  r.FR = ScanShotBranches(set, count, F, R);
  // A missing branch leaves the previous combined picks in place, unlike the later failures, which
  // clear them through fail.
  if (!r.FR.ForwardFound || !r.FR.ReverseFound) {
    CheckShotNumbers(r.FR);
    return false;
  }
  r.xF = ShotDistance(PickAt(set, r.FR.ForwardFirst));
  r.xR = ShotDistance(PickAt(set, r.FR.ReverseFirst));
  const auto fail = [&a](const char* text) {
    platform::ShowError(text);
    ClearPickSet(a.TravelTimePicks, a.TravelTimePickCount);
    return false;
  };
  const auto branchOf = [&](std::int32_t shot) { return ScanShotBranches(set, count, shot, shot); };
  // Forward part: shots before F, walking back from F's first pick.
  r.v = ReceiverDistance(PickAt(set, r.FR.ForwardFirst));
  r.w = PickAt(set, r.FR.ForwardFirst).Time;
  float e = r.FR.ForwardVelocity;
  // Shot numbers fall one by one and those without a forward branch are skipped; the walk ends at
  // shot 1 or when no pick lies before the last branch used. Each branch attaches to the one
  // before it, hence the running velocity e.
  for (std::int32_t c = r.FR.ForwardFirst - 1, d = F; c > 0 && d > 1;) {
    const TShotBranches b = branchOf(--d);
    if (!b.ForwardFound) continue;
    AddNeighbour(r, b.ForwardFirst, b.ForwardLast, true, true, -1, e, b.ForwardVelocity, true);
    c = b.ForwardFirst - 1;
  }
  // The forward shot itself.
  const std::size_t ownForward = r.Curve.Picks.size();
  // Own picks are appended unshifted in index order, so the attachment point ends on the last one,
  // where the following walk to higher shots begins.
  for (std::int32_t i = r.FR.ForwardFirst; i <= r.FR.ForwardLast; ++i) {
    const TPickRecord& p = PickAt(set, i);
    if (p.ShotNo != F || PickSide(p) < 0 || !OfLayer(p) || ReceiverDistance(p) > r.xR) continue;
    Append(r, p, p.Time, r.FR.ForwardVelocity, true);
  }
  // Compares with the size before the loop, because picks of neighbouring shots alone do not make
  // a valid curve.
  if (r.Curve.Picks.size() == ownForward) return fail("no traveltimes for forward shotnumber within given range");
  // The walk back may have changed e, so the second walk starts again from the shot's own
  // velocity.
  e = r.FR.ForwardVelocity;
  for (std::int32_t c = r.FR.ForwardLast + 1, d = F; c <= count && d < r.FR.MaxShotNumber;) {
    const TShotBranches b = branchOf(++d);
    if (!b.ForwardFound) continue;
    AddNeighbour(r, b.ForwardFirst, b.ForwardLast, false, false, 1, e, b.ForwardVelocity, true);
    c = b.ForwardLast + 1;
  }
  if (automatic) {
    std::size_t maxAt = 0, minAt = 0;
    // Must come before the reverse picks are added. Where the forward curve stops short of xR or
    // xF, it is extended to that shot position.
    Extremes(r, 0, true, maxAt, minAt);
    const std::size_t none = static_cast<std::size_t>(-1);
    if (maxAt != none && ReceiverDistance(r.Curve.Picks[maxAt]) < r.xR) ExtendEnd(r, maxAt, r.xR, 1, false);
    if (minAt != none && ReceiverDistance(r.Curve.Picks[minAt]) > r.xF) ExtendEnd(r, minAt, r.xF, 1, true);
  }
  // The reverse shot itself.
  const std::size_t reverseStart = r.Curve.Picks.size();
  for (std::int32_t i = r.FR.ReverseFirst; i <= r.FR.ReverseLast; ++i) {
    const TPickRecord& p = PickAt(set, i);
    if (p.ShotNo != R || PickSide(p) > 0 || !OfLayer(p) || ReceiverDistance(p) < r.xF) continue;
    const double v0 = r.v, w0 = r.w;
    const bool first = r.Curve.Picks.size() == reverseStart;
    Append(r, p, p.Time, r.FR.ReverseVelocity, false);
    // Append moves the attachment point with every pick. Putting it back for all but the first
    // leaves it on the first own pick, where the walk to lower shots starts.
    if (!first) {
      r.v = v0;
      r.w = w0;
    }
  }
  if (r.Curve.Picks.size() == reverseStart) return fail("no traveltimes for reverse shotnumber within given range");
  const std::size_t none = static_cast<std::size_t>(-1);
  e = r.FR.ReverseVelocity;
  for (std::int32_t c = r.FR.ReverseFirst - 1, g = R; c > 0 && g > 1;) {
    const TShotBranches b = branchOf(--g);
    if (!b.ReverseFound) continue;
    // The signs are opposite to the forward part, as reverse times grow towards smaller distances.
    AddNeighbour(r, b.ReverseFirst, b.ReverseLast, true, true, 1, e, b.ReverseVelocity, false);
    c = b.ReverseFirst - 1;
  }
  if (automatic) {
    std::size_t maxAt = 0, minAt = 0;
    Extremes(r, reverseStart, false, maxAt, minAt);
    if (minAt != none && ReceiverDistance(r.Curve.Picks[minAt]) > r.xF) ExtendEnd(r, minAt, r.xF, -1, true);
  }
  // Attaches the walk to higher shots at the reverse shot's last pick, since the walk back has
  // moved the point away.
  r.v = ReceiverDistance(PickAt(set, r.FR.ReverseLast));
  r.w = PickAt(set, r.FR.ReverseLast).Time;
  e = r.FR.ReverseVelocity;
  for (std::int32_t c = r.FR.ReverseLast + 1, g = R; c <= count && g < r.FR.MaxShotNumber;) {
    const TShotBranches b = branchOf(++g);
    if (!b.ReverseFound) continue;
    AddNeighbour(r, b.ReverseFirst, b.ReverseLast, false, false, -1, e, b.ReverseVelocity, false);
    c = b.ReverseLast + 1;
  }
  if (automatic) {
    std::size_t maxAt = 0, minAt = 0;
    Extremes(r, reverseStart, false, maxAt, minAt);
    if (maxAt != none && ReceiverDistance(r.Curve.Picks[maxAt]) < r.xR) ExtendEnd(r, maxAt, r.xR, -1, false);
  }
  a.TravelTimePicks.LineGraphHeader = set.LineGraphHeader;
  a.TravelTimePicks.LineGraphValues = std::move(r.Curve.Picks);
  a.TravelTimePickCount = static_cast<std::int32_t>(a.TravelTimePicks.LineGraphValues.size());
  // The curve was assembled outwards from the two shots, so its picks are not yet in sorted order.
  SortCombined();
  return true;
}

// Takes a copy, so sorting for the median leaves the caller's values in order. An empty list gives
// 0.
float MeanOrMedianTime(std::vector<float> values, bool median) {
  const std::size_t n = std::max<std::size_t>(1, values.size());
  if (values.empty()) return 0;
  if (!median) {
    float sum = 0;
    for (float v : values) sum += v;
    return sum / static_cast<float>(n);
  }
  std::sort(values.begin(), values.end());
  const std::size_t at = std::max<std::size_t>(1, values.size() / 2);
  return values[at - 1];
}

// Turns the gathered picks into one curve per shot: picks are reassigned by side, coincident
// receivers get a common time, and the ends are extended to both shot positions. It needs picks on
// both sides and otherwise returns false.
bool MergeCombinedTravelTimes() {
  auto& a = A();
  TotalLineGraphRecord& set = a.TravelTimePicks;
  SortCombined();
  std::int32_t n = UsablePickCount(set, a.TravelTimePickCount);
  const std::int32_t F = a.ForwardShotNumber, R = a.ReverseShotNumber;
  TShotBranches b = ScanShotBranches(set, n, F, R);
  bool foreign = false;
  for (std::int32_t i = 1; i <= n; ++i)
    foreign = foreign || (PickAt(set, i).ShotNo != F && PickAt(set, i).ShotNo != R);
  // Picks of other shots go to the forward or reverse shot by their side. The shot positions come
  // from the scan above, made before the numbers change, and the new numbers require another sort.
  if (foreign) {
    for (std::int32_t i = 1; i <= n; ++i) {
      TPickRecord& p = PickAt(set, i);
      const bool forward = PickSide(p) >= 0;
      p.ShotNo = forward ? F : R;
      p.ShotX = forward ? b.ForwardShotX : b.ReverseShotX;
      p.ShotY = forward ? b.ForwardShotY : b.ReverseShotY;
    }
    SortCombined();
    n = UsablePickCount(set, a.TravelTimePickCount);
  }
  const TPickRecord* anyF = nullptr;
  const TPickRecord* anyR = nullptr;
  std::int32_t fmax = 0, fmin = 0, rmin = 0, rmax = 0;
  double dfmax = -1e10, dfmin = 1e10, drmin = 1e10, drmax = -1e10;
  // Records the nearest and farthest pick of either side. The indexes stay valid through the
  // averaging below, which changes times only.
  for (std::int32_t i = 1; i <= n; ++i) {
    const TPickRecord& p = PickAt(set, i);
    const double d = ReceiverDistance(p);
    if (PickSide(p) >= 0) {
      anyF = &p;
      if (d >= dfmax) dfmax = d, fmax = i;
      if (d <= dfmin) dfmin = d, fmin = i;
    } else {
      anyR = &p;
      if (d <= drmin) drmin = d, rmin = i;
      if (d >= drmax) drmax = d, rmax = i;
    }
  }
  if (!anyF || !anyR) {
    platform::ShowError("no forward and/or reverse traveltimes found");
    return false;
  }
  b = ScanShotBranches(set, n, F, R);
  // Dummy picks with the receiver at the shot position, so that xF and xR are measured by the same
  // function as the pick distances.
  TPickRecord fShot{}, rShot{};
  fShot.RecX = b.ForwardShotX, fShot.RecY = b.ForwardShotY;
  rShot.RecX = b.ReverseShotX, rShot.RecY = b.ReverseShotY;
  const double xF = ReceiverDistance(fShot), xR = ReceiverDistance(rShot);
  // Coincident receivers: every group gets its mean or median.
  for (std::int32_t s = 1; s <= n;) {
    std::int32_t u = s + 1;
    const TPickRecord& first = PickAt(set, s);
    // Relies on the sort having put equal receivers of one shot next to each other. With the mean,
    // times 10, 12 and 14 all become 12; the picks themselves stay in the set.
    while (u <= n && PickAt(set, u).RecX == first.RecX && PickAt(set, u).RecY == first.RecY &&
           PickAt(set, u).ShotX == first.ShotX && PickAt(set, u).ShotY == first.ShotY)
      ++u;
    std::vector<float> times;
    for (std::int32_t i = s; i < u && times.size() < 1000; ++i) times.push_back(static_cast<float>(PickAt(set, i).Time));
    const float value = MeanOrMedianTime(times, a.Options.Median);
    for (std::int32_t i = std::max(s, u - 1000); i < u; ++i) PickAt(set, i).Time = value;
    s = u;
  }
  // Scanned again because the averaging may have changed the times the velocities are derived
  // from.
  b = ScanShotBranches(set, n, F, R);
  const float vF = b.ForwardVelocity, vR = b.ReverseVelocity;
  // Collected first and appended afterwards, so the set does not change while its end picks are
  // read.
  std::vector<TPickRecord> ends;
  const auto end = [&](std::int32_t at, double term, float v, const TPickRecord& to) {
    TPickRecord p = PickAt(set, at);
    if (v > 0) p.Time += term / v;
    p.RecX = to.RecX;
    p.RecY = to.RecY;
    ends.push_back(p);
  };
  // Reverse times rise towards the forward shot: with drmin 12, xF 10 and velocity 2 the new end
  // is later by 1. Forward times rise the other way, so dfmax 40 and xR 50 at velocity 2 add 5.
  if (drmin > xF) end(rmin, drmin - xF, vR, fShot);
  if (drmax < xR) end(rmax, drmax - xR, vR, rShot);
  if (dfmax < xR) end(fmax, xR - dfmax, vF, rShot);
  if (dfmin > xF) end(fmin, xF - dfmin, vF, fShot);
  for (const TPickRecord& p : ends) AppendPick(set, a.TravelTimePickCount, p);
  SortCombined();
  return true;
}

void BalanceCombinedTravelTimes() {
  auto& a = A();
  TotalLineGraphRecord& set = a.TravelTimePicks;
  SortCombined();
  const std::int32_t n = UsablePickCount(set, a.TravelTimePickCount);
  const std::int32_t F = a.ForwardShotNumber;
  const TShotBranches b = ScanShotBranches(set, n, F, a.ReverseShotNumber);
  if (!b.ForwardFound || !b.ReverseFound) return;
  // The far end of the forward branch and the near end of the reverse branch describe the same
  // path between the two shots, so their times should agree. Each curve moves by half the
  // difference: 40 and 44 give h = 2 and meet at 42.
  const double tF = PickAt(set, b.ForwardLast).Time, tR = PickAt(set, b.ReverseFirst).Time;
  const double h = (tR - tF) / 2;
  for (std::int32_t i = 1; i <= n; ++i) {
    TPickRecord& p = PickAt(set, i);
    const double s = PickSide(p);
    if (s >= 0 && p.ShotNo == F)
      p.Time += h;
    else if (s <= 0)
      p.Time -= h;
  }
}

void GenerateCombinePicks() {
  auto& a = A();
  a.ShowCombineInfo = true;
  // Manual mode merges what GetAllCombinePicks has gathered; automatic mode builds the curves anew
  // from the working set. The plot range is reset even when either fails.
  if (!a.Options.ManualCombine)
    CombineTravelTimeCurves(true);
  else
    MergeCombinedTravelTimes();
  RangeUpdate();
  a.ShowCombineInfo = false;
}

void GetAllCombinePicks() {
  CombineTravelTimeCurves(false);
  RangeUpdate();
}

void BalanceCombinePicks() {
  auto& a = A();
  a.ShowCombineInfo = true;
  BalanceCombinedTravelTimes();
  RangeUpdate();
  a.ShowCombineInfo = false;
}

bool SaveCombinedTravelTimes(const std::string& name) {
  auto& a = A();
  const std::string safe = platform::SafeFileNameComponent(name);
  if (safe.empty()) return false;
  bool error = false;
  WritePickFile(a.TravelTimePickCount, a.TravelTimePicks, error, safe);
  return !error;
}

void LoadCombinedTravelTimes(const std::string& file, std::int32_t kind) {
  auto& a = A();
  bool error = false;
  ReadPickFile(a.TravelTimePickCount, a.TravelTimePicks, error, file, true, false, false, kind, false);
  // Limits the count to the picks that can be used before any of them is accessed.
  a.TravelTimePickCount = UsablePickCount(a.TravelTimePicks, a.TravelTimePickCount);
  RangeUpdate();
  // Only the first pick is compared, and a different layer brings a warning while the picks stay
  // loaded.
  if (a.TravelTimePickCount > 0 && PickAt(a.TravelTimePicks, 1).Code != a.LayerNumber)
    platform::ShowWarning("layernumber " + std::to_string(PickAt(a.TravelTimePicks, 1).Code) +
                          " of stored combined picks not equal actual layernumber");
}

void StartCombineBranchMove(float distance, float time) {
  auto& a = A();
  auto& g = a.Gesture;
  TotalLineGraphRecord& set = a.TravelTimePicks;
  std::int32_t index = 0;
  FindNearestTravelTime(distance, time, false, true, true, index, set, a.TravelTimePickCount);
  if (index == 0) return;
  const TPickRecord& p = PickAt(set, index);
  g.CombineMoveShot = p.ShotNo;
  const double s = PickSide(p);
  // The two main shots stay fixed as references on their own side; their picks on the opposite
  // side can still be moved.
  if (s >= 0 && p.ShotNo == a.ForwardShotNumber) {
    platform::ShowError("it is not allowed to move the forward shot picks");
    return;
  }
  if (s < 0 && p.ShotNo == a.ReverseShotNumber) {
    platform::ShowError("it is not allowed to move the reverse shot picks");
    return;
  }
  // The index range is kept for the whole drag, so the set must not be sorted until the move is
  // over.
  const TShotBranches b = ScanShotBranches(set, a.TravelTimePickCount, g.CombineMoveShot, g.CombineMoveShot);
  g.CombineMoveFirst = s >= 0 ? b.ForwardFirst : b.ReverseFirst;
  g.CombineMoveLast = s >= 0 ? b.ForwardLast : b.ReverseLast;
  g.CombineMoveActive = g.MouseDragging = g.CombineMoveFirst > 0;
  g.MoveLastTime = time;
}

void MoveCombineBranch(float time, bool replot) {
  auto& a = A();
  auto& g = a.Gesture;
  const std::int32_t n = UsablePickCount(a.TravelTimePicks, a.TravelTimePickCount);
  // Limits the stored range to the picks now present, with index 1 as the lowest.
  for (std::int32_t i = std::max(1, g.CombineMoveFirst); i <= std::min(n, g.CombineMoveLast); ++i) {
    TPickRecord& p = PickAt(a.TravelTimePicks, i);
    // Each call adds only the step since the last one: starting at 30, calls with 32 and 35 shift
    // by 2 and 3, together 5. MoveLastTime must therefore be updated after the loop, not inside
    // it.
    p.Time += time - g.MoveLastTime;
    // The plot's upper time limit only grows during a drag; it does not shrink when the branch
    // moves back.
    a.Plot.TMax = std::max(a.Plot.TMax, static_cast<float>(p.Time));
  }
  g.MoveLastTime = time;
  if (replot && a.Replot) a.Replot();
}
