// The canonical order of a travel-time set. The order is defined by three
// exchange passes (for i, for j > i: swap when j comes first), which are not
// stable: picks of equal keys leave a pass in an order of their own, and
// which of two repeated picks is kept depends on it. The fast sort gives
// exactly that order: one step i of an exchange pass carries the element of
// position i along the positions whose key is a new strict minimum and
// rotates them, so a segment tree that finds "the first later position with
// a smaller key" replays each step without comparing every pair. Sets
// without ties among the receivers of a shot skip the replay (below).
#include "refraction/TravelTimeSets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace {

double Second(const TPickRecord& p, bool useZ) { return useZ ? p.ShotZ : p.ShotY; }
double RecSecond(const TPickRecord& p, bool useZ) { return useZ ? p.RecZ : p.RecY; }

bool SameShot(const TPickRecord& a, const TPickRecord& b, double t, bool useZ) {
  return std::fabs(a.ShotX - b.ShotX) + std::fabs(Second(a, useZ) - Second(b, useZ)) <= t;
}

// Shot numbering and the removal of repeats (step 6), on records in order.
void NumberAndRemoveRepeats(std::vector<TPickRecord>& v, std::int32_t& count, bool renumber, bool useZ,
                            double t) {
  if (count < 1) return;
  std::int32_t number = 1;
  if (renumber) v[0].ShotNo = 1;
  std::size_t shotRef = 0;
  TPickRecord recRef = v[0];
  std::size_t kept = 1;
  for (std::size_t k = 1; k < static_cast<std::size_t>(count); ++k) {
    TPickRecord p = v[k];
    const TPickRecord& s = v[shotRef];
    const double c = std::fabs(p.ShotX - s.ShotX) + std::fabs(Second(p, useZ) - Second(s, useZ));
    const double e = std::fabs(p.RecX - recRef.RecX) + std::fabs(RecSecond(p, useZ) - RecSecond(recRef, useZ));
    if (renumber) p.ShotNo = number;
    if (c > t) {
      ++number;
      if (renumber) p.ShotNo = number;
      v[kept] = p;
      shotRef = kept;
      recRef = p;
      ++kept;
    } else if (e <= 1e-10 && std::fabs(p.Time - recRef.Time) <= 1e-10) {
      continue;
    } else {
      v[kept] = p;
      recRef = p;
      ++kept;
    }
  }
  count = static_cast<std::int32_t>(kept);
  v.resize(kept);
}

// A minimum segment tree over the keys of positions [0, n).
template <typename K> class TMinTree {
public:
  explicit TMinTree(const std::vector<K>& keys) : n_(keys.size()) {
    size_ = 1;
    while (size_ < n_) size_ <<= 1;
    tree_.assign(2 * size_, K{});
    has_.assign(2 * size_, false);
    for (std::size_t i = 0; i < n_; ++i) {
      tree_[size_ + i] = keys[i];
      has_[size_ + i] = true;
    }
    for (std::size_t i = size_ - 1; i >= 1; --i) Pull(i);
  }
  void Set(std::size_t i, const K& k) {
    std::size_t node = size_ + i;
    tree_[node] = k;
    for (node >>= 1; node >= 1; node >>= 1) Pull(node);
  }
  // The first position >= from whose key is smaller than v; n when none.
  std::size_t FirstLess(std::size_t from, const K& v) const { return Find(1, 0, size_, from, v); }

private:
  void Pull(std::size_t i) {
    const std::size_t l = 2 * i, r = l + 1;
    if (!has_[l] && !has_[r]) {
      has_[i] = false;
      return;
    }
    has_[i] = true;
    if (!has_[l])
      tree_[i] = tree_[r];
    else if (!has_[r])
      tree_[i] = tree_[l];
    else
      tree_[i] = tree_[r] < tree_[l] ? tree_[r] : tree_[l];
  }
  std::size_t Find(std::size_t node, std::size_t lo, std::size_t hi, std::size_t from, const K& v) const {
    if (hi <= from || !has_[node] || !(tree_[node] < v)) return n_;
    if (hi - lo == 1) return lo;
    const std::size_t mid = (lo + hi) / 2;
    const std::size_t left = Find(2 * node, lo, mid, from, v);
    return left != n_ ? left : Find(2 * node + 1, mid, hi, from, v);
  }
  std::size_t n_, size_ = 1;
  std::vector<K> tree_;
  std::vector<bool> has_;
};

// One exchange pass (swap when key j < key i) over v[b, e), keyed by key().
template <typename K, typename F> void ExchangePass(std::vector<TPickRecord>& v, std::size_t b, std::size_t e, F key) {
  const std::size_t n = e - b;
  if (n < 2) return;
  if (n <= 48) {
    for (std::size_t i = b; i + 1 < e; ++i)
      for (std::size_t j = i + 1; j < e; ++j)
        if (key(v[j]) < key(v[i])) std::swap(v[i], v[j]);
    return;
  }
  std::vector<K> keys(n);
  for (std::size_t i = 0; i < n; ++i) keys[i] = key(v[b + i]);
  TMinTree<K> tree(keys);
  std::vector<std::size_t> chain;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    chain.clear();
    chain.push_back(i);
    K carried = keys[i];
    for (std::size_t p = tree.FirstLess(i + 1, carried); p < n; p = tree.FirstLess(p + 1, carried)) {
      chain.push_back(p);
      carried = keys[p];
    }
    if (chain.size() < 2) continue;
    // Rotate along the chain: i takes the last, each later one the one before.
    TPickRecord lastRecord = v[b + chain.back()];
    const K lastKey = keys[chain.back()];
    for (std::size_t k = chain.size() - 1; k >= 1; --k) {
      v[b + chain[k]] = v[b + chain[k - 1]];
      keys[chain[k]] = keys[chain[k - 1]];
      tree.Set(chain[k], keys[chain[k]]);
    }
    v[b + i] = lastRecord;
    keys[i] = lastKey;
    tree.Set(i, lastKey);
  }
}

// The reference passes 2 and 3 over the whole set.
void PassesTwoAndThreeReference(std::vector<TPickRecord>& v, std::size_t n, bool useZ, bool byCode, double t) {
  if (byCode)
    for (std::size_t i = 0; i + 1 < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j)
        if (v[j].Code < v[i].Code && SameShot(v[i], v[j], t, useZ)) std::swap(v[i], v[j]);
  for (std::size_t i = 0; i + 1 < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (v[j].RecX + RecSecond(v[j], useZ) < v[i].RecX + RecSecond(v[i], useZ) && SameShot(v[i], v[j], t, useZ) &&
          (!byCode || v[i].Code == v[j].Code))
        std::swap(v[i], v[j]);
}

// After pass 1: the ranges of picks that are one shot. Empty when "one
// shot" (within the tolerance) is not the same as "one contiguous range"
// for every pair, so that only the reference passes give the order.
std::vector<std::pair<std::size_t, std::size_t>> CleanShotRanges(const std::vector<TPickRecord>& v, std::size_t n,
                                                                  bool useZ, double t) {
  // Runs of exactly equal shot positions, then runs joined while the
  // neighbouring positions are one shot.
  std::vector<std::size_t> runStart;
  for (std::size_t i = 0; i < n; ++i)
    if (i == 0 || v[i].ShotX != v[i - 1].ShotX || Second(v[i], useZ) != Second(v[i - 1], useZ)) runStart.push_back(i);
  runStart.push_back(n);
  const std::size_t runs = runStart.size() - 1;
  std::vector<std::size_t> groupOfRun(runs);
  std::vector<std::pair<std::size_t, std::size_t>> groups;
  std::vector<std::size_t> groupFirstRun;
  for (std::size_t r = 0; r < runs; ++r) {
    if (r == 0 || !SameShot(v[runStart[r]], v[runStart[r - 1]], t, useZ)) {
      groups.emplace_back(runStart[r], runStart[r + 1]);
      groupFirstRun.push_back(r);
    } else {
      groups.back().second = runStart[r + 1];
    }
    groupOfRun[r] = groups.size() - 1;
  }
  // Within a group every pair of positions must be one shot.
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const std::size_t first = groupFirstRun[g];
    const std::size_t last = g + 1 < groups.size() ? groupFirstRun[g + 1] : runs;
    if (last - first > 64) return {};
    for (std::size_t a = first; a < last; ++a)
      for (std::size_t b = a + 1; b < last; ++b)
        if (!SameShot(v[runStart[a]], v[runStart[b]], t, useZ)) return {};
  }
  // Between groups no pair may be one shot: positions in a grid of cells
  // 2t wide, neighbours compared exactly.
  const double cell = 2 * t;
  std::unordered_map<std::int64_t, std::vector<std::size_t>> grid;
  const auto cellOf = [cell](double x) -> std::int64_t {
    const double c = std::floor(x / cell);
    return static_cast<std::int64_t>(c);
  };
  const auto keyOf = [](std::int64_t cx, std::int64_t cy) { return cx * 1000003LL + cy; };
  for (std::size_t r = 0; r < runs; ++r) {
    const TPickRecord& p = v[runStart[r]];
    const double x = p.ShotX, y = Second(p, useZ);
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x / cell) > 1e12 || std::fabs(y / cell) > 1e12) return {};
    grid[keyOf(cellOf(x), cellOf(y))].push_back(r);
  }
  for (std::size_t r = 0; r < runs; ++r) {
    const TPickRecord& p = v[runStart[r]];
    const std::int64_t cx = cellOf(p.ShotX), cy = cellOf(Second(p, useZ));
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        const auto it = grid.find(keyOf(cx + dx, cy + dy));
        if (it == grid.end()) continue;
        for (std::size_t q : it->second)
          if (groupOfRun[q] != groupOfRun[r] && SameShot(p, v[runStart[q]], t, useZ)) return {};
      }
  }
  return groups;
}

// Where no two picks of one shot share the receiver key (and code, when the
// codes are sorted too), the passes' order is the one sorted order of those
// keys, whatever order the shot pass leaves equal shots in: then any sort
// gives it. False, with v untouched, when a tie or a NaN key needs the
// passes themselves.
bool SortWithoutReceiverTies(std::vector<TPickRecord>& v, std::size_t n, bool useZ, bool byCode, double t) {
  for (std::size_t i = 0; i < n; ++i)
    if (std::isnan(v[i].ShotX) || std::isnan(Second(v[i], useZ)) || std::isnan(v[i].RecX + RecSecond(v[i], useZ)))
      return false;
  std::vector<TPickRecord> w(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
  std::sort(w.begin(), w.end(), [useZ](const TPickRecord& a, const TPickRecord& b) {
    const double sa = Second(a, useZ), sb = Second(b, useZ);
    return sa < sb || (!(sb < sa) && a.ShotX < b.ShotX);
  });
  const auto groups = CleanShotRanges(w, n, useZ, t);
  if (groups.empty()) return false;
  const auto recKey = [useZ](const TPickRecord& p) { return p.RecX + RecSecond(p, useZ); };
  const auto before = [&](const TPickRecord& a, const TPickRecord& b) {
    if (byCode && a.Code != b.Code) return a.Code < b.Code;
    return recKey(a) < recKey(b);
  };
  for (const auto& [b, e] : groups) {
    const auto first = w.begin() + static_cast<std::ptrdiff_t>(b), last = w.begin() + static_cast<std::ptrdiff_t>(e);
    std::sort(first, last, before);
    if (std::adjacent_find(first, last, [&](const TPickRecord& x, const TPickRecord& y) { return !before(x, y); }) !=
        last)
      return false;
  }
  std::move(w.begin(), w.end(), v.begin());
  return true;
}

void SortImplementation(TotalLineGraphRecord& set, std::int32_t& count, bool renumber, bool useZ, bool byCode,
                        bool reference) {
  count = UsablePickCount(set, count);
  if (count < 1) return;
  std::vector<TPickRecord>& v = set.LineGraphValues;
  v.resize(static_cast<std::size_t>(count));
  const std::size_t n = v.size();
  if (renumber)
    for (TPickRecord& p : v) p.ShotNo = 0;
  const double t = TravelTimeShotTolerance(set, count, useZ);
  const auto shotKey = [useZ](const TPickRecord& p) { return std::make_pair(Second(p, useZ), p.ShotX); };
  const auto codeKey = [](const TPickRecord& p) { return p.Code; };
  const auto recKey = [useZ](const TPickRecord& p) { return p.RecX + RecSecond(p, useZ); };
  if (reference) {
    for (std::size_t i = 0; i + 1 < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j)
        if (shotKey(v[j]) < shotKey(v[i])) std::swap(v[i], v[j]);
    PassesTwoAndThreeReference(v, n, useZ, byCode, t);
  } else if (!SortWithoutReceiverTies(v, n, useZ, byCode, t)) {
    ExchangePass<std::pair<double, double>>(v, 0, n, shotKey);
    const auto groups = CleanShotRanges(v, n, useZ, t);
    if (groups.empty()) {
      PassesTwoAndThreeReference(v, n, useZ, byCode, t);
    } else {
      for (const auto& [b, e] : groups) {
        if (byCode) {
          ExchangePass<std::int32_t>(v, b, e, codeKey);
          for (std::size_t s = b; s < e;) {
            std::size_t u = s + 1;
            while (u < e && v[u].Code == v[s].Code) ++u;
            ExchangePass<double>(v, s, u, recKey);
            s = u;
          }
        } else {
          ExchangePass<double>(v, b, e, recKey);
        }
      }
    }
  }
  NumberAndRemoveRepeats(v, count, renumber, useZ, t);
}

} // namespace

double TravelTimeShotTolerance(const TotalLineGraphRecord& set, std::int32_t count, bool useZ) {
  count = UsablePickCount(set, count);
  if (count < 1) return 1e-6;
  double sum = 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    const TPickRecord& p = PickAt(set, i);
    sum += std::sqrt(p.ShotX * p.ShotX + Second(p, useZ) * Second(p, useZ));
  }
  const double m = sum / count;
  return m >= 10000 ? 0.1 : m >= 1000 ? 0.01 : m >= 100 ? 0.001 : 1e-6;
}

void SortTravelTimesByShotAndReceiver(TotalLineGraphRecord& set, std::int32_t& count, bool renumber, bool useZ,
                                      bool byCode) {
  SortImplementation(set, count, renumber, useZ, byCode, false);
}

void SortTravelTimesByShotAndReceiverReference(TotalLineGraphRecord& set, std::int32_t& count, bool renumber,
                                               bool useZ, bool byCode) {
  SortImplementation(set, count, renumber, useZ, byCode, true);
}
