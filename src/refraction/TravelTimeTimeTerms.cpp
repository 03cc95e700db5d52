#include "refraction/TravelTimeTimeTerms.h"

#include "datafile/UnitFactors.h"
#include "interpretation/PickExportsAscii.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/SafeRewrite.h"
#include "platform/SystemMemory.h"
#include "processing/RegressionFits.h"
#include "refraction/TravelTimeSets.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

namespace {

constexpr double kReciprocalTolerance = 1e-5;
constexpr double kSameShot = 1e-8;

bool IsRefracted(const TPickRecord& p, const TTimeTermOptions& o) {
  if (o.Layer == 0) return p.Time >= o.MinTravelTime;
  return p.Code == o.Layer;
}

bool IsReciprocal(const TPickRecord& a, const TPickRecord& d) {
  return std::fabs(a.RecX - d.ShotX) + std::fabs(a.RecY - d.ShotY) <= kReciprocalTolerance &&
         std::fabs(a.ShotX - d.RecX) + std::fabs(a.ShotY - d.RecY) <= kReciprocalTolerance &&
         std::fabs(a.ShotX - d.ShotX) + std::fabs(a.ShotY - d.ShotY) > kSameShot;
}

float HorizontalDistance(const TPickRecord& p) {
  const double dx = p.ShotX - p.RecX, dy = p.ShotY - p.RecY;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

} // namespace

void NumberReceiverPositions(TotalLineGraphRecord& set, std::int32_t count, std::int32_t& receivers) {
  count = UsablePickCount(set, count);
  receivers = 0;
  std::vector<std::int32_t> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  const auto& v = set.LineGraphValues;
  // Smallest y, then smallest x, then the first in set order: the order in
  // which the positions are taken one by one.
  std::sort(order.begin(), order.end(), [&v](std::int32_t a, std::int32_t b) {
    const TPickRecord &p = v[static_cast<std::size_t>(a)], &q = v[static_cast<std::size_t>(b)];
    if (p.RecY != q.RecY) return p.RecY < q.RecY;
    if (p.RecX != q.RecX) return p.RecX < q.RecX;
    return a < b;
  });
  std::int32_t number = 1;
  double py = 0, px = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    TPickRecord& p = set.LineGraphValues[static_cast<std::size_t>(order[k])];
    if (k > 0 && (p.RecY > py || p.RecX > px)) ++number;
    p.TraceNo = number;
    py = p.RecY;
    px = p.RecX;
  }
  receivers = count > 0 ? number : 0;
}

void MarkReciprocalPairs(const TotalLineGraphRecord& set, const std::vector<TTimeTermCell>& cells,
                         std::int32_t receivers, std::vector<std::int32_t>& m) {
  const auto pick = [&set](const TTimeTermCell& c) -> const TPickRecord& { return PickAt(set, c.Pick); };
  // Cells by shot x, then receiver x: a partner's shot x lies near the
  // pick's receiver x and its receiver x near the pick's shot x, so both
  // are found by binary search; the exact test decides.
  std::vector<std::int32_t> order(cells.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    const TPickRecord &p = pick(cells[static_cast<std::size_t>(a)]), &q = pick(cells[static_cast<std::size_t>(b)]);
    if (p.ShotX != q.ShotX) return p.ShotX < q.ShotX;
    return p.RecX < q.RecX;
  });
  std::vector<double> sx(order.size()), rx(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    const TPickRecord& p = pick(cells[static_cast<std::size_t>(order[k])]);
    sx[k] = p.ShotX;
    rx[k] = p.RecX;
  }
  // Wider than the tolerance so that the rounding of the bounds loses none.
  const double window = 2 * kReciprocalTolerance;
  for (const TTimeTermCell& c : cells) {
    const TPickRecord& a = pick(c);
    bool found = false;
    auto i = static_cast<std::size_t>(std::lower_bound(sx.begin(), sx.end(), a.RecX - window) - sx.begin());
    while (!found && i < sx.size() && sx[i] <= a.RecX + window) {
      const auto runEnd = static_cast<std::size_t>(std::upper_bound(sx.begin() + static_cast<std::ptrdiff_t>(i),
                                                                    sx.end(), sx[i]) -
                                                   sx.begin());
      auto j = static_cast<std::size_t>(std::lower_bound(rx.begin() + static_cast<std::ptrdiff_t>(i),
                                                         rx.begin() + static_cast<std::ptrdiff_t>(runEnd),
                                                         a.ShotX - window) -
                                        rx.begin());
      for (; j < runEnd && rx[j] <= a.ShotX + window; ++j)
        if (IsReciprocal(a, pick(cells[static_cast<std::size_t>(order[j])]))) {
          found = true;
          break;
        }
      i = runEnd;
    }
    if (found)
      m[static_cast<std::size_t>(c.Shot - 1) * static_cast<std::size_t>(receivers) +
        static_cast<std::size_t>(c.Receiver - 1)] = 1;
  }
}

namespace {

// One used cell of the time-term system, by its "kept" and "eliminated"
// unknown: the smaller of the shot and receiver sides is kept in the dense
// system, the other is eliminated (its normal equations are diagonal).
struct TTermCell {
  std::uint32_t Kept = 0, Eliminated = 0;
  double T = 0, X = 0;
};

// The dot product of two rows in eight running sums (a fixed order, so the
// same bits on every run, and independent chains the compiler can keep in
// vector registers).
double Dot(const double* a, const double* b, std::size_t n) {
  double s[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  std::size_t e = 0;
  for (; e + 8 <= n; e += 8)
    for (std::size_t q = 0; q < 8; ++q) s[q] += a[e + q] * b[e + q];
  double total = ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
  for (; e < n; ++e) total += a[e] * b[e];
  return total;
}

std::uint32_t FindRoot(std::vector<std::uint32_t>& parent, std::uint32_t a) {
  while (parent[a] != a) {
    parent[a] = parent[parent[a]];
    a = parent[a];
  }
  return a;
}

// Cholesky factorisation in place of the symmetric matrix a (n x n, row
// major, lower triangle used) and the solution of a y = b. An unknown whose
// pivot falls to reference * 1e-10 or below is not determined by the data:
// it is held at 0 (as are the unknowns marked in fixed).
void SolveSemiDefinite(std::vector<double>& a, std::vector<double>& b, std::size_t n,
                       const std::vector<double>& reference, std::vector<char>& fixed) {
  for (std::size_t j = 0; j < n; ++j) {
    double* lj = a.data() + j * n;
    if (!fixed[j]) {
      const double d = lj[j] - Dot(lj, lj, j);
      if (!(d > 1e-10 * reference[j])) fixed[j] = 1;
      else lj[j] = std::sqrt(d);
    }
    if (fixed[j]) {
      std::fill(lj, lj + j, 0.0);
      lj[j] = 1;
      b[j] = 0;
      for (std::size_t i = j + 1; i < n; ++i) a[i * n + j] = 0;
      continue;
    }
    const double inv = 1 / lj[j];
    for (std::size_t i = j + 1; i < n; ++i) {
      double* li = a.data() + i * n;
      li[j] = (li[j] - Dot(li, lj, j)) * inv;
    }
  }
  for (std::size_t i = 0; i < n; ++i) { // L z = b
    const double* li = a.data() + i * n;
    double s = b[i];
    for (std::size_t k = 0; k < i; ++k) s -= li[k] * b[k];
    b[i] = fixed[i] ? 0 : s / li[i];
  }
  for (std::size_t i = n; i-- > 0;) { // L^T y = z
    double s = b[i];
    for (std::size_t k = i + 1; k < n; ++k) s -= a[k * n + i] * b[k];
    b[i] = fixed[i] ? 0 : s / a[i * n + i];
  }
}

// The least-squares solution of t = u(kept) + w(eliminated) + x * slowness
// over the cells: the eliminated terms are taken out of the normal
// equations (each is the mean residual of its cells), the remaining system
// of the kept terms and the slowness is solved densely with one kept term
// of every connected part of the cells held at 0 (the terms of a part are
// defined up to a constant shifted between its two sides; the caller fixes
// it). withSlowness false solves with the slowness 0. Returns false when the
// slowness is not determined by the data.
bool LeastSquaresTerms(const std::vector<TTermCell>& cells, std::size_t kept, std::size_t eliminated,
                       const std::vector<char>& pinned, bool withSlowness, std::vector<double>& u,
                       std::vector<double>& w, double& slowness) {
  const std::size_t n = kept + 1;
  std::vector<double> a(n * n, 0.0), b(n, 0.0), reference(n, 0.0);
  std::vector<double> eT(eliminated, 0), eX(eliminated, 0), eN(eliminated, 0);
  for (const TTermCell& c : cells) {
    a[c.Kept * n + c.Kept] += 1;
    a[kept * n + c.Kept] += c.X;
    a[kept * n + kept] += c.X * c.X;
    b[c.Kept] += c.T;
    b[kept] += c.X * c.T;
    eT[c.Eliminated] += c.T;
    eX[c.Eliminated] += c.X;
    eN[c.Eliminated] += 1;
  }
  for (std::size_t k = 0; k < n; ++k) reference[k] = a[k * n + k];
  std::vector<double> inverse(eliminated, 0);
  for (std::size_t e = 0; e < eliminated; ++e) {
    if (eN[e] == 0) continue;
    inverse[e] = 1 / eN[e];
    a[kept * n + kept] -= eX[e] * eX[e] * inverse[e];
    b[kept] -= eX[e] * eT[e] * inverse[e];
  }
  for (const TTermCell& c : cells) {
    a[kept * n + c.Kept] -= eX[c.Eliminated] * inverse[c.Eliminated];
    b[c.Kept] -= eT[c.Eliminated] * inverse[c.Eliminated];
  }
  // The kept x kept block loses, for every eliminated unknown, w = 1 / n
  // over each pair of its cells (w u u^T, u the indicator of its cells).
  // Where it has more cells than half the kept side, the pairs are taken
  // through the cells it lacks (m = 1 - u): u u^T = 1 1^T - 1 m^T - m 1^T +
  // m m^T, the first three terms summed over all such unknowns and added
  // once, so that a full matrix costs no more than its cells.
  std::vector<std::size_t> start(eliminated + 1, 0);
  for (const TTermCell& c : cells) ++start[c.Eliminated + 1];
  for (std::size_t e = 0; e < eliminated; ++e) start[e + 1] += start[e];
  std::vector<std::uint32_t> members(cells.size()), missing;
  {
    std::vector<std::size_t> at(start.begin(), start.end() - 1);
    for (const TTermCell& c : cells) members[at[c.Eliminated]++] = c.Kept;
  }
  const auto subtractPairs = [&](const std::uint32_t* list, std::size_t count, double w) {
    for (std::size_t p = 0; p < count; ++p) {
      double* row = a.data() + static_cast<std::size_t>(list[p]) * n;
      for (std::size_t q = 0; q < count; ++q)
        if (list[q] <= list[p]) row[list[q]] -= w;
    }
  };
  double everyPair = 0;
  std::vector<double> lacking(kept, 0);
  std::vector<char> member(kept, 0);
  for (std::size_t e = 0; e < eliminated; ++e) {
    const std::uint32_t* list = members.data() + start[e];
    const std::size_t count = start[e + 1] - start[e];
    if (2 * count <= kept) {
      subtractPairs(list, count, inverse[e]);
      continue;
    }
    everyPair += inverse[e];
    for (std::size_t p = 0; p < count; ++p) member[list[p]] = 1;
    missing.clear();
    for (std::uint32_t k = 0; k < kept; ++k)
      if (!member[k]) missing.push_back(k), lacking[k] += inverse[e];
    for (std::size_t p = 0; p < count; ++p) member[list[p]] = 0;
    subtractPairs(missing.data(), missing.size(), inverse[e]);
  }
  if (everyPair != 0)
    for (std::size_t i = 0; i < kept; ++i)
      for (std::size_t j = 0; j <= i; ++j) a[i * n + j] += lacking[i] + lacking[j] - everyPair;
  std::vector<char> fixed(pinned.begin(), pinned.end());
  fixed.push_back(withSlowness ? 0 : 1);
  SolveSemiDefinite(a, b, n, reference, fixed);
  u.assign(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(kept));
  slowness = b[kept];
  w.assign(eliminated, 0.0);
  for (const TTermCell& c : cells) w[c.Eliminated] += c.T - u[c.Kept] - c.X * slowness;
  for (std::size_t e = 0; e < eliminated; ++e) w[e] *= inverse[e];
  return !fixed[kept];
}

} // namespace

void SolveTimeTerms(std::int32_t receivers, std::int32_t shots, const std::vector<float>& t,
                    const std::vector<float>& x, const std::vector<std::int32_t>& m, TTimeTermSolution& solution) {
  const auto S = static_cast<std::size_t>(std::max(shots, 0)), R = static_cast<std::size_t>(std::max(receivers, 0));
  solution = TTimeTermSolution{};
  solution.ShotTerms.assign(S, 0.0);
  solution.ReceiverTerms.assign(R, 0.0);
  // The smaller side stays in the dense system.
  const bool keepShots = S <= R;
  const std::size_t kept = keepShots ? S : R, eliminated = keepShots ? R : S;
  std::vector<TTermCell> cells;
  std::vector<std::int32_t> rowN(S, 0), colN(R, 0);
  for (std::size_t s = 0; s < S; ++s)
    for (std::size_t r = 0; r < R; ++r) {
      const std::size_t k = s * R + r;
      if (t[k] == 0) continue;
      TTermCell c;
      c.Kept = static_cast<std::uint32_t>(keepShots ? s : r);
      c.Eliminated = static_cast<std::uint32_t>(keepShots ? r : s);
      c.T = t[k];
      c.X = x[k];
      cells.push_back(c);
      ++rowN[s];
      ++colN[r];
    }
  if (cells.empty()) return;
  // Connected parts of the cells (a shot and a receiver are joined by a
  // pick): each has one free constant; its first kept term is held at 0.
  std::vector<std::uint32_t> parent(kept + eliminated);
  std::iota(parent.begin(), parent.end(), 0u);
  for (const TTermCell& c : cells) {
    const std::uint32_t p = FindRoot(parent, c.Kept), q = FindRoot(parent, static_cast<std::uint32_t>(kept) + c.Eliminated);
    if (p != q) parent[std::max(p, q)] = std::min(p, q);
  }
  // Kept unknowns without a cell are held too (their rows are zero but for
  // rounding).
  std::vector<char> pinned(kept, 1), seen(kept + eliminated, 0);
  for (const TTermCell& c : cells) pinned[c.Kept] = 0;
  for (const TTermCell& c : cells) {
    const std::uint32_t root = FindRoot(parent, c.Kept);
    if (!seen[root]) {
      seen[root] = 1;
      pinned[c.Kept] = 1;
    }
  }
  std::vector<double> u, w;
  double slowness = 0, velocity = 0;
  if (LeastSquaresTerms(cells, kept, eliminated, pinned, true, u, w, slowness)) {
    velocity = 1 / slowness;
    if (!std::isfinite(velocity)) velocity = 0;
  }
  // A velocity that is not positive explains nothing: the terms are then
  // those of the times alone.
  if (!(velocity > 0)) LeastSquaresTerms(cells, kept, eliminated, pinned, false, u, w, slowness);
  if (!(velocity > 0)) slowness = 0;
  std::vector<double>& shotTerms = keepShots ? u : w;
  std::vector<double>& receiverTerms = keepShots ? w : u;

  // The constant of every part: the shot and the receiver terms at the
  // cells of reciprocal pairs agree on average (the terms at one position
  // are the same from both sides); a part without such a pair gives its
  // shots and its receivers the same mean term over its cells, half of its
  // intercept each.
  const auto partOf = [&](std::size_t s) { return FindRoot(parent, static_cast<std::uint32_t>(keepShots ? s : kept + s)); };
  std::vector<double> pairSum(kept + eliminated, 0), pairN(kept + eliminated, 0), cellSum(kept + eliminated, 0),
      cellN(kept + eliminated, 0);
  double intercept = 0;
  for (std::size_t s = 0; s < S; ++s)
    for (std::size_t r = 0; r < R; ++r) {
      const std::size_t k = s * R + r;
      if (t[k] == 0) continue;
      const std::uint32_t part = partOf(s);
      const double difference = receiverTerms[r] - shotTerms[s];
      cellSum[part] += difference;
      cellN[part] += 1;
      if (m[k] == 1) {
        pairSum[part] += difference;
        pairN[part] += 1;
      }
      intercept += t[k] - x[k] * slowness;
    }
  std::vector<double> shift(kept + eliminated, 0);
  for (std::size_t p = 0; p < shift.size(); ++p)
    if (pairN[p] > 0) shift[p] = pairSum[p] / pairN[p] / 2;
    else if (cellN[p] > 0) shift[p] = cellSum[p] / cellN[p] / 2;
  double split = 0;
  for (std::size_t s = 0; s < S; ++s)
    if (rowN[s] > 0) {
      solution.ShotTerms[s] = shotTerms[s] + shift[partOf(s)];
      split += solution.ShotTerms[s] * rowN[s];
    }
  for (std::size_t r = 0; r < R; ++r)
    if (colN[r] > 0) {
      const std::uint32_t part = keepShots ? FindRoot(parent, static_cast<std::uint32_t>(kept + r))
                                           : FindRoot(parent, static_cast<std::uint32_t>(r));
      solution.ReceiverTerms[r] = receiverTerms[r] - shift[part];
    }
  solution.Velocity = velocity;
  solution.Intercept = intercept / static_cast<double>(cells.size());
  solution.Split = split / static_cast<double>(cells.size());
}

void EstimateFirstLayerVelocities(TotalLineGraphRecord& set, std::int32_t count, std::int32_t layer,
                                  float maxDirectTime, float q) {
  count = UsablePickCount(set, count);
  std::vector<float> distances{0}, times{0};
  // The velocity of every shot number that formed a group (the last group
  // of a number decides, as its velocity is given last).
  std::vector<std::pair<std::int32_t, float>> groups;
  std::int32_t first = 1;
  while (first <= count) {
    const std::int32_t shot = PickAt(set, first).ShotNo;
    std::int32_t last = first;
    while (last < count && PickAt(set, last + 1).ShotNo == shot) ++last;
    distances.resize(1);
    times.resize(1);
    for (std::int32_t i = first; i <= last; ++i) {
      const TPickRecord& p = PickAt(set, i);
      if (std::abs(p.Code) == 1 || (layer == 0 && p.Time < maxDirectTime)) {
        distances.push_back(HorizontalDistance(p));
        times.push_back(static_cast<float>(p.Time));
      }
    }
    float velocity = 0;
    const auto n = static_cast<std::int32_t>(distances.size()) - 1;
    if (n >= 2) {
      float v = 0, correlation = 0, intercept = 0;
      RegressionFit(distances.data(), times.data(), 1, v, correlation, intercept, n, 0);
      velocity = std::fabs(v) * q;
    }
    groups.emplace_back(shot, velocity);
    first = last + 1;
  }
  for (const auto& [shot, velocity] : groups)
    for (TPickRecord& p : set.LineGraphValues)
      if (p.ShotNo == shot) p.Velocity = velocity;
}

namespace {

// The shot x receiver arrays of one run.
struct TTimeTermMatrices {
  std::vector<float> T, X;
  std::vector<std::int32_t> M;
  std::vector<double> ReceiverX, ReceiverY, ShotX, ShotY;
  std::vector<float> FirstLayerVelocity;
};

bool AllocateMatrices(TTimeTermMatrices& a, std::int32_t shots, std::int32_t receivers, bool shotTerms) {
  const std::uint64_t cells = static_cast<std::uint64_t>(shots) * static_cast<std::uint64_t>(receivers);
  const std::uint64_t bytes = cells * (2 * sizeof(float) + sizeof(std::int32_t));
  if (!platform::FitsInPhysicalMemory(bytes)) return false;
  try {
    a.T.assign(cells, 0.0f);
    a.X.assign(cells, 0.0f);
    a.M.assign(cells, 0);
    a.ReceiverX.assign(static_cast<std::size_t>(receivers), 0.0);
    a.ReceiverY.assign(static_cast<std::size_t>(receivers), 0.0);
    a.ShotX.assign(static_cast<std::size_t>(shots), 0.0);
    a.ShotY.assign(static_cast<std::size_t>(shots), 0.0);
    a.FirstLayerVelocity.assign(static_cast<std::size_t>(shotTerms ? shots : receivers), 0.0f);
  } catch (const std::bad_alloc&) {
    a = TTimeTermMatrices{};
    return false;
  }
  return true;
}

} // namespace

std::string TimeTermFileName(const std::string& setName) {
  const std::string name = platform::SafeFileNameComponent(setName);
  if (name.empty()) return "";
  return platform::JoinPath(Settings.ProjectDirectory, name + ".TimeTerm");
}

bool RunTimeTermAnalysis(const TTimeTermOptions& o, const std::string& file, TTimeTermRange& range) {
  auto& tt = TravelTimeAnalysis;
  TotalLineGraphRecord& set = WorkingSet();
  std::int32_t& count = WorkingCount();
  count = UsablePickCount(set, count);
  range = TTimeTermRange{};
  float p = 1, q = 1;
  std::string unit;
  GetVelocityUnitFactor(p, q, unit, true);
  if (o.ConvertToDepths) {
    if (o.AutoVelocities)
      EstimateFirstLayerVelocities(set, count, o.Layer, o.MaxTimeForFirstVelocity, q);
    else
      for (std::int32_t i = 1; i <= count; ++i) PickAt(set, i).Velocity = o.FirstLayerVelocity;
  }
  std::int32_t receivers = 0;
  NumberReceiverPositions(set, count, receivers);
  const std::int32_t shots = count > 0 ? std::max(PickAt(set, count).ShotNo, 0) : 0;
  TTimeTermMatrices a;
  if (!AllocateMatrices(a, shots, receivers, o.ShotTerms)) {
    platform::ShowError("not enough memory for the time-term matrices of " + std::to_string(shots) +
                        " shots and " + std::to_string(receivers) + " receivers");
    return false;
  }
  const auto R = static_cast<std::size_t>(receivers);
  std::vector<TTimeTermCell> cells;
  for (std::int32_t i = 1; i <= count; ++i) {
    const TPickRecord& pk = PickAt(set, i);
    // A pick outside the shot numbering of the set has no row.
    if (!IsRefracted(pk, o) || pk.ShotNo < 1 || pk.ShotNo > shots) continue;
    const auto s = static_cast<std::size_t>(pk.ShotNo - 1), r = static_cast<std::size_t>(pk.TraceNo - 1);
    a.T[s * R + r] = static_cast<float>(pk.Time);
    a.X[s * R + r] = HorizontalDistance(pk);
    cells.push_back({i, pk.ShotNo, pk.TraceNo});
    a.ReceiverX[r] = pk.RecX;
    a.ReceiverY[r] = pk.RecY;
    a.ShotX[s] = pk.ShotX;
    a.ShotY[s] = pk.ShotY;
    a.FirstLayerVelocity[o.ShotTerms ? s : r] = pk.Velocity;
  }
  MarkReciprocalPairs(set, cells, receivers, a.M);
  TTimeTermSolution solution;
  SolveTimeTerms(receivers, shots, a.T, a.X, a.M, solution);
  const double velocity = solution.Velocity * q;
  range.Velocity = velocity;

  tt.TravelTimePickCount = 0;
  tt.TravelTimePicks.LineGraphValues.clear();
  tt.TravelTimePicks.LineGraphHeader = set.LineGraphHeader;
  const std::int32_t n = o.ShotTerms ? shots : receivers;
  for (std::int32_t u = 1; u <= n; ++u) {
    const auto k = static_cast<std::size_t>(u - 1);
    TPickRecord r{};
    r.ShotX = r.RecX = o.ShotTerms ? a.ShotX[k] : a.ReceiverX[k];
    r.ShotY = r.RecY = o.ShotTerms ? a.ShotY[k] : a.ReceiverY[k];
    const double term = o.ShotTerms ? solution.ShotTerms[k] : solution.ReceiverTerms[k];
    r.Time = static_cast<float>(term);
    const double v1 = a.FirstLayerVelocity[k];
    r.Velocity = static_cast<float>(v1);
    if (o.ConvertToDepths) {
      double depth = term * p * v1;
      const double root = velocity * velocity - v1 * v1;
      if (root > 0) depth = term * (velocity * v1 / std::sqrt(root)) * p;
      r.Amplitude = static_cast<float>(depth);
    }
    r.Code = o.Layer;
    if (!AppendPick(tt.TravelTimePicks, tt.TravelTimePickCount, r)) break;
    if (u == 1) {
      range.XMin = range.XMax = r.RecX;
      range.YMin = range.YMax = r.RecY;
      range.TMin = range.TMax = r.Time;
    }
    range.XMin = std::min(range.XMin, r.RecX);
    range.XMax = std::max(range.XMax, r.RecX);
    range.YMin = std::min(range.YMin, r.RecY);
    range.YMax = std::max(range.YMax, r.RecY);
    range.TMin = std::min(range.TMin, r.Time);
    range.TMax = std::max(range.TMax, r.Time);
  }
  if (range.TMin > 0) range.TMin = 0;
  tt.TravelTimePicks.LineGraphHeader.NoOfPoints = tt.TravelTimePickCount;

  const std::int32_t width = Settings.PickPlaces, decimals = Settings.PickDecimalPlaces;
  std::string text = FixedField(velocity, 12, 6) + "\r\n";
  for (const TPickRecord& r : tt.TravelTimePicks.LineGraphValues)
    text += FixedField(r.Time, width, decimals) + FixedField(r.RecX, width, decimals) +
            FixedField(r.RecY, width, decimals) + FixedField(r.Velocity, width, decimals) +
            FixedField(r.Amplitude, width, decimals) + "\r\n";
  if (file.empty() || !platform::WriteFileSafely(file, text))
    platform::ShowError("error during writing outputfile " + file);
  return true;
}

std::string TimeTermInputProblem(const TTimeTermOptions& o) {
  if (o.Layer < 0) return "layer number must be greater/equal 0 for timeterm analysis";
  if (o.ConvertToDepths && !o.AutoVelocities && !(o.FirstLayerVelocity > 0 && std::isfinite(o.FirstLayerVelocity)))
    return "1. layer velocity must be greater than 0 for the conversion to depths (1. layer velocity: " +
           platform::FormatGeneral(o.FirstLayerVelocity, 7) + ")";
  const TotalLineGraphRecord& set = WorkingSet();
  const std::int32_t count = UsablePickCount(set, WorkingCount());
  const std::int32_t shots = count > 0 ? PickAt(set, count).ShotNo : 0;
  std::int32_t used = 0;
  float firstDistance = 0;
  bool spread = false;
  for (std::int32_t i = 1; i <= count; ++i) {
    const TPickRecord& p = PickAt(set, i);
    // A time of 0 is no pick in the matrices.
    if (!IsRefracted(p, o) || p.Time == 0 || p.ShotNo < 1 || p.ShotNo > shots) continue;
    const float d = HorizontalDistance(p);
    if (used++ == 0) firstDistance = d;
    spread = spread || d != firstDistance;
  }
  if (used == 0)
    return o.Layer > 0 ? "no traveltimes of layer " + std::to_string(o.Layer) + " for the timeterm analysis"
                       : "no traveltimes of at least the min. traveltime " +
                             platform::FormatGeneral(o.MinTravelTime, 7) + " for the timeterm analysis";
  if (!spread)
    return "all traveltimes of the timeterm analysis have the same shot-receiver distance - "
           "no refractor velocity can be found";
  if (o.ConvertToDepths && o.AutoVelocities) {
    // A velocity needs two direct waves of one shot.
    std::vector<std::int32_t> direct(static_cast<std::size_t>(std::max(shots, 0)) + 1, 0);
    bool any = false;
    for (std::int32_t i = 1; i <= count && !any; ++i) {
      const TPickRecord& p = PickAt(set, i);
      const bool isDirect = std::abs(p.Code) == 1 || (o.Layer == 0 && p.Time < o.MaxTimeForFirstVelocity);
      if (!isDirect || p.ShotNo < 1 || p.ShotNo > shots) continue;
      any = ++direct[static_cast<std::size_t>(p.ShotNo)] >= 2;
    }
    if (!any)
      return "no shot with two direct-wave traveltimes for the 1. layer velocities (max.traveltime: " +
             platform::FormatGeneral(o.MaxTimeForFirstVelocity, 7) + ")";
  }
  return "";
}
