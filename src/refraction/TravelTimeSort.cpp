// The canonical order of a travel-time set. The order is defined by three
// exchange passes (for i, for j > i: swap when j comes first). They are not
// stable: picks of equal keys leave a pass in an order of their own, and
// which of two repeated picks is kept depends on it. The sort below gives
// exactly that order in n log n:
//
// - One pass whose "comes first" is a strict weak order leaves the keys
//   ascending. The order within one class of equal keys K depends only on
//   the picks of keys <= K: a pick of key K moves only when it heads the
//   unsorted rest, and then it goes to the place of the first smaller pick
//   after it, passing the picks of key K before that place. So the class,
//   taken in file order with the count of smaller picks after each member,
//   is a ring that takes each member at its end and then turns by that
//   count (ExchangePassOrder).
// - A pick whose key compares with nothing (a NaN) never moves.
// - The receiver and code passes swap only picks of one shot. Picks whose
//   shots lie apart by more than the tolerance along x or along y never
//   meet, so the set splits into pieces; a piece whose shots are all one
//   shot is passed as one weak order. Only a piece whose shots chain
//   (a ~ b, b ~ c, a !~ c) replays the passes pick by pick.
#include "refraction/TravelTimeSets.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <set>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

double Second(const TPickRecord& p, bool useZ) { return useZ ? p.ShotZ : p.ShotY; }
double RecSecond(const TPickRecord& p, bool useZ) { return useZ ? p.RecZ : p.RecY; }
double ReceiverKey(const TPickRecord& p, bool useZ) { return p.RecX + RecSecond(p, useZ); }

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

// Counts over positions [0, n).
class TFenwick {
public:
  explicit TFenwick(std::size_t n, bool full = false) : tree_(n + 1, 0) {
    if (full)
      for (std::size_t i = 1; i <= n; ++i) {
        tree_[i] += 1;
        if (const std::size_t j = i + (i & (~i + 1)); j <= n) tree_[j] += tree_[i];
      }
  }
  void Add(std::size_t i, std::int64_t d) {
    for (++i; i < tree_.size(); i += i & (~i + 1)) tree_[i] += d;
  }
  // Sum over [0, i).
  std::int64_t Prefix(std::size_t i) const {
    std::int64_t s = 0;
    for (; i > 0; i -= i & (~i + 1)) s += tree_[i];
    return s;
  }
  // The position of the k-th (0-based) counted one.
  std::size_t Find(std::int64_t k) const {
    std::size_t pos = 0, step = 1;
    while (step * 2 < tree_.size()) step *= 2;
    for (; step > 0; step /= 2)
      if (pos + step < tree_.size() && tree_[pos + step] <= k) {
        pos += step;
        k -= tree_[pos];
      }
    return pos;
  }

private:
  std::vector<std::int64_t> tree_;
};

// The order one exchange pass leaves the members of one class in: members
// in file order, smallerAfter[j] the number of smaller keys between member j
// and the next member (after the last: to the end). The ring takes member j
// at its end, then its start moves on by smallerAfter[j]; the insert places
// are replayed backwards into free slots.
std::vector<std::size_t> RingOrder(const std::vector<std::int64_t>& smallerAfter) {
  const std::size_t c = smallerAfter.size();
  std::vector<std::size_t> insertAt(c);
  std::size_t start = 0;
  for (std::size_t j = 0; j < c; ++j) {
    insertAt[j] = start;
    start = static_cast<std::size_t>((static_cast<std::int64_t>(start) + 1 + smallerAfter[j]) %
                                     static_cast<std::int64_t>(j + 1));
  }
  std::vector<std::size_t> slot(c);
  TFenwick free(c, true);
  for (std::size_t j = c; j-- > 0;) {
    const std::size_t s = free.Find(static_cast<std::int64_t>(insertAt[j]));
    slot[s] = j;
    free.Add(s, -1);
  }
  std::vector<std::size_t> order;
  order.reserve(c);
  for (std::size_t k = 0; k < c; ++k) order.push_back(slot[(start + k) % c]);
  return order;
}

// One exchange pass over the records at positions pos (ascending) of v, for
// a strict weak order less on their keys; a key for which fixed is true
// compares with nothing and keeps its place.
template <typename K, typename Less, typename Fixed>
void ExchangePassOrder(std::vector<TPickRecord>& v, const std::vector<std::size_t>& pos,
                       const std::vector<K>& keys, Less less, Fixed fixed) {
  std::vector<std::size_t> moving;
  moving.reserve(pos.size());
  for (std::size_t k = 0; k < pos.size(); ++k)
    if (!fixed(keys[k])) moving.push_back(k);
  const std::size_t m = moving.size();
  if (m < 2) return;
  std::vector<std::size_t> byKey(m);
  std::iota(byKey.begin(), byKey.end(), std::size_t{0});
  std::stable_sort(byKey.begin(), byKey.end(),
                   [&](std::size_t a, std::size_t b) { return less(keys[moving[a]], keys[moving[b]]); });
  TFenwick smaller(m);
  std::vector<std::size_t> result;
  result.reserve(m);
  std::vector<std::int64_t> gaps;
  for (std::size_t b = 0; b < m;) {
    std::size_t e = b + 1;
    while (e < m && !less(keys[moving[byKey[b]]], keys[moving[byKey[e]]])) ++e;
    gaps.clear();
    for (std::size_t j = b; j < e; ++j) {
      const std::size_t next = j + 1 < e ? byKey[j + 1] : m;
      gaps.push_back(smaller.Prefix(next) - smaller.Prefix(byKey[j] + 1));
    }
    for (std::size_t k : RingOrder(gaps)) result.push_back(byKey[b + k]);
    for (std::size_t j = b; j < e; ++j) smaller.Add(byKey[j], 1);
    b = e;
  }
  std::vector<TPickRecord> records(m);
  for (std::size_t k = 0; k < m; ++k) records[k] = v[pos[moving[result[k]]]];
  for (std::size_t k = 0; k < m; ++k) v[pos[moving[k]]] = records[k];
}

// The shot pass: pick j comes first when its second coordinate is smaller,
// or equal with a smaller x. A pick whose second coordinate is NaN equals
// nothing and keeps its place. False, with v untouched, when an x is NaN
// beside a second coordinate that is a number (no weak order then).
bool ShotPass(std::vector<TPickRecord>& v, bool useZ) {
  const std::size_t n = v.size();
  std::vector<std::size_t> pos(n);
  std::iota(pos.begin(), pos.end(), std::size_t{0});
  std::vector<std::pair<double, double>> keys(n);
  for (std::size_t i = 0; i < n; ++i) {
    keys[i] = {Second(v[i], useZ), double{v[i].ShotX}};  // a copy: the record is packed
    if (!std::isnan(keys[i].first) && std::isnan(keys[i].second)) return false;
  }
  ExchangePassOrder(
      v, pos, keys,
      [](const std::pair<double, double>& a, const std::pair<double, double>& b) {
        return a.first < b.first || (a.first == b.first && a.second < b.second);
      },
      [](const std::pair<double, double>& k) { return std::isnan(k.first); });
  return true;
}

void ShotPassByExchanges(std::vector<TPickRecord>& v, bool useZ) {
  const std::size_t n = v.size();
  for (std::size_t i = 0; i + 1 < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const double yi = Second(v[i], useZ), yj = Second(v[j], useZ);
      if (yj < yi || (yj == yi && v[j].ShotX < v[i].ShotX)) std::swap(v[i], v[j]);
    }
}

// The search of a chained pass: the first position in [from, end) whose
// pick a holder of key hk, shot (hx, hy) and code hc (with sameCode) is
// exchanged with, end when none. The vector form computes the same
// differences, sums and ordered comparisons as the plain one, four picks
// at a time.
struct TChainColumns {
  const double *key, *x, *y, *code;
};

std::size_t FirstMeetingPlain(const TChainColumns& c, std::size_t from, std::size_t end, double hk, double hx,
                              double hy, double hc, bool sameCode, double t) {
  for (std::size_t k = from; k < end; ++k)
    if (c.key[k] < hk && std::fabs(hx - c.x[k]) + std::fabs(hy - c.y[k]) <= t && (!sameCode || c.code[k] == hc))
      return k;
  return end;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) std::size_t FirstMeetingAvx2(const TChainColumns& c, std::size_t from,
                                                              std::size_t end, double hk, double hx, double hy,
                                                              double hc, bool sameCode, double t) {
  const __m256d vk = _mm256_set1_pd(hk), vx = _mm256_set1_pd(hx), vy = _mm256_set1_pd(hy);
  const __m256d vc = _mm256_set1_pd(hc), vt = _mm256_set1_pd(t), sign = _mm256_set1_pd(-0.0);
  std::size_t k = from;
  for (; k + 4 <= end; k += 4) {
    const __m256d dx = _mm256_andnot_pd(sign, _mm256_sub_pd(vx, _mm256_loadu_pd(c.x + k)));
    const __m256d dy = _mm256_andnot_pd(sign, _mm256_sub_pd(vy, _mm256_loadu_pd(c.y + k)));
    __m256d take = _mm256_and_pd(_mm256_cmp_pd(_mm256_loadu_pd(c.key + k), vk, _CMP_LT_OQ),
                                 _mm256_cmp_pd(_mm256_add_pd(dx, dy), vt, _CMP_LE_OQ));
    if (sameCode) take = _mm256_and_pd(take, _mm256_cmp_pd(_mm256_loadu_pd(c.code + k), vc, _CMP_EQ_OQ));
    if (const int m = _mm256_movemask_pd(take); m != 0)
      return k + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(m)));
  }
  return FirstMeetingPlain(c, k, end, hk, hx, hy, hc, sameCode, t);
}
#endif

std::atomic<bool> gVectorSearchAllowed{true};

bool VectorSearch() {
#if defined(__x86_64__)
  static const bool has = __builtin_cpu_supports("avx2");
  return has && gVectorSearchAllowed;
#else
  return false;
#endif
}

// The code and receiver passes over a piece whose shots chain, exchange by
// exchange: the pick held at position i is exchanged with each later pick
// of a smaller key and of its own shot as it stands at that moment, and
// every exchange changes the shot it holds. The picks are kept as columns
// and searched four at a time. (Skipping blocks of positions by their
// keys and shots gains nothing here: within a few hundred passes the
// exchanges have spread the shots of a chain over every block.)
class TChainPasses {
public:
  TChainPasses(const std::vector<TPickRecord>& v, const std::vector<std::size_t>& pos, bool useZ, double t)
      : t_(t), n_(pos.size()), vector_(VectorSearch()) {
    x_.resize(n_), y_.resize(n_), key_.resize(n_), code_.resize(n_), who_.resize(n_);
    for (std::size_t k = 0; k < n_; ++k) {
      const TPickRecord& p = v[pos[k]];
      x_[k] = p.ShotX, y_[k] = Second(p, useZ), code_[k] = p.Code, who_[k] = static_cast<std::uint32_t>(k);
    }
  }

  // Pick j comes first when its code is smaller.
  void CodePass() {
    key_ = code_;
    Pass(false);
  }
  // Pick j comes first when its receiver key is smaller (and, sameCode,
  // its code is the holder's).
  void ReceiverPass(const std::vector<TPickRecord>& records, bool useZ, bool sameCode) {
    for (std::size_t k = 0; k < n_; ++k) key_[k] = ReceiverKey(records[who_[k]], useZ);
    Pass(sameCode);
  }
  // The piece's records in their new order.
  void Store(std::vector<TPickRecord>& v, const std::vector<std::size_t>& pos,
             const std::vector<TPickRecord>& records) const {
    for (std::size_t k = 0; k < n_; ++k) v[pos[k]] = records[who_[k]];
  }

private:
  std::size_t FirstMeeting(std::size_t from, double hk, double hx, double hy, double hc, bool sameCode) const {
    const TChainColumns c{key_.data(), x_.data(), y_.data(), code_.data()};
#if defined(__x86_64__)
    if (vector_) return FirstMeetingAvx2(c, from, n_, hk, hx, hy, hc, sameCode, t_);
#endif
    return FirstMeetingPlain(c, from, n_, hk, hx, hy, hc, sameCode, t_);
  }

  void Pass(bool sameCode) {
    for (std::size_t i = 0; i + 1 < n_; ++i) {
      double hk = key_[i], hx = x_[i], hy = y_[i], hc = code_[i];
      std::uint32_t hw = who_[i];
      if (std::isnan(hk)) continue; // no key is smaller than a NaN
      for (std::size_t j = FirstMeeting(i + 1, hk, hx, hy, hc, sameCode); j < n_;
           j = FirstMeeting(j + 1, hk, hx, hy, hc, sameCode)) {
        std::swap(hk, key_[j]), std::swap(hx, x_[j]), std::swap(hy, y_[j]), std::swap(hc, code_[j]);
        std::swap(hw, who_[j]);
      }
      key_[i] = hk, x_[i] = hx, y_[i] = hy, code_[i] = hc, who_[i] = hw;
    }
  }

  double t_;
  std::size_t n_;
  bool vector_;
  // Codes are held as doubles (exact) so that the search compares them as
  // it compares the keys.
  std::vector<double> x_, y_, key_, code_;
  std::vector<std::uint32_t> who_;
};

// The code and receiver passes over the positions of one piece whose shots
// chain.
void PiecePassesByExchanges(std::vector<TPickRecord>& v, const std::vector<std::size_t>& pos, bool useZ,
                            bool byCode, double t) {
  std::vector<TPickRecord> records(pos.size());
  for (std::size_t k = 0; k < pos.size(); ++k) records[k] = v[pos[k]];
  TChainPasses passes(v, pos, useZ, t);
  if (byCode) passes.CodePass();
  passes.ReceiverPass(records, useZ, byCode);
  passes.Store(v, pos, records);
}

// The code and receiver passes over a piece whose picks are all one shot.
void PiecePassesOfOneShot(std::vector<TPickRecord>& v, const std::vector<std::size_t>& pos, bool useZ,
                          bool byCode) {
  const auto noFixed = [](auto) { return false; };
  const auto nanFixed = [](double k) { return std::isnan(k); };
  const auto recPass = [&](const std::vector<std::size_t>& p) {
    std::vector<double> keys(p.size());
    for (std::size_t k = 0; k < p.size(); ++k) keys[k] = ReceiverKey(v[p[k]], useZ);
    ExchangePassOrder(v, p, keys, std::less<double>{}, nanFixed);
  };
  if (!byCode) {
    recPass(pos);
    return;
  }
  std::vector<std::int32_t> codes(pos.size());
  for (std::size_t k = 0; k < pos.size(); ++k) codes[k] = v[pos[k]].Code;
  ExchangePassOrder(v, pos, codes, std::less<std::int32_t>{}, noFixed);
  // After the code pass every code is one run of the piece's positions.
  for (std::size_t s = 0; s < pos.size();) {
    std::size_t u = s + 1;
    while (u < pos.size() && v[pos[u]].Code == v[pos[s]].Code) ++u;
    recPass(std::vector<std::size_t>(pos.begin() + static_cast<std::ptrdiff_t>(s),
                                     pos.begin() + static_cast<std::ptrdiff_t>(u)));
    s = u;
  }
}

// True when every two of the piece's shots are one shot. The ranges of x
// and y bound every pair's distance as the comparison rounds it; a piece
// wider than that is checked pair by pair over its distinct shots.
bool AllOneShot(const std::vector<TPickRecord>& v, const std::vector<std::size_t>& pos, bool useZ, double t) {
  double x0 = v[pos[0]].ShotX, x1 = x0, y0 = Second(v[pos[0]], useZ), y1 = y0;
  for (std::size_t k : pos) {
    x0 = std::min(x0, v[k].ShotX), x1 = std::max(x1, v[k].ShotX);
    y0 = std::min(y0, Second(v[k], useZ)), y1 = std::max(y1, Second(v[k], useZ));
  }
  if ((x1 - x0) + (y1 - y0) <= t) return true;
  std::set<std::pair<double, double>> shots;
  for (std::size_t k : pos) {
    shots.emplace(v[k].ShotX, Second(v[k], useZ));
    if (shots.size() > 64) return false;
  }
  for (auto a = shots.begin(); a != shots.end(); ++a)
    for (auto b = std::next(a); b != shots.end(); ++b)
      if (std::fabs(a->first - b->first) + std::fabs(a->second - b->second) > t) return false;
  return true;
}

// The pieces of the set: positions (ascending) whose shots can be one shot
// only with each other. The positions are cut wherever sorted x or sorted y
// leaves a step wider than the tolerance, alternately until neither cuts.
// Picks with a shot coordinate that is not finite are one shot with none.
std::vector<std::vector<std::size_t>> ShotPieces(const std::vector<TPickRecord>& v, bool useZ, double t) {
  std::vector<std::vector<std::size_t>> pieces;
  std::vector<std::size_t> finite;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (std::isfinite(v[i].ShotX) && std::isfinite(Second(v[i], useZ))) finite.push_back(i);
  struct TWork {
    std::vector<std::size_t> pos;
    bool alongY, otherDidNotCut;
  };
  std::vector<TWork> work;
  if (!finite.empty()) work.push_back({std::move(finite), false, false});
  while (!work.empty()) {
    TWork w = std::move(work.back());
    work.pop_back();
    const auto coord = [&](std::size_t i) { return w.alongY ? Second(v[i], useZ) : v[i].ShotX; };
    std::vector<std::size_t> sorted = w.pos;
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) { return coord(a) < coord(b); });
    std::size_t first = 0, parts = 0;
    std::vector<TWork> cut;
    for (std::size_t k = 1; k <= sorted.size(); ++k)
      if (k == sorted.size() || coord(sorted[k]) - coord(sorted[k - 1]) > t) {
        std::vector<std::size_t> part(sorted.begin() + static_cast<std::ptrdiff_t>(first),
                                      sorted.begin() + static_cast<std::ptrdiff_t>(k));
        std::sort(part.begin(), part.end());
        cut.push_back({std::move(part), !w.alongY, false});
        first = k;
        ++parts;
      }
    if (parts > 1) {
      for (TWork& c : cut) work.push_back(std::move(c));
    } else if (w.otherDidNotCut) {
      pieces.push_back(std::move(w.pos));
    } else {
      work.push_back({std::move(w.pos), !w.alongY, true});
    }
  }
  return pieces;
}

void SortImplementation(TotalLineGraphRecord& set, std::int32_t& count, bool renumber, bool useZ, bool byCode) {
  count = UsablePickCount(set, count);
  if (count < 1) return;
  std::vector<TPickRecord>& v = set.LineGraphValues;
  v.resize(static_cast<std::size_t>(count));
  if (renumber)
    for (TPickRecord& p : v) p.ShotNo = 0;
  const double t = TravelTimeShotTolerance(set, count, useZ);
  if (!ShotPass(v, useZ)) ShotPassByExchanges(v, useZ);
  for (const std::vector<std::size_t>& piece : ShotPieces(v, useZ, t)) {
    if (piece.size() < 2) continue;
    if (AllOneShot(v, piece, useZ, t))
      PiecePassesOfOneShot(v, piece, useZ, byCode);
    else
      PiecePassesByExchanges(v, piece, useZ, byCode, t);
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

void AllowTravelTimeSortVectorSearch(bool allow) { gVectorSearchAllowed = allow; }

void SortTravelTimesByShotAndReceiver(TotalLineGraphRecord& set, std::int32_t& count, bool renumber, bool useZ,
                                      bool byCode) {
  SortImplementation(set, count, renumber, useZ, byCode);
}
