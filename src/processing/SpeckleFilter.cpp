/*
 * Smooths a whole section in memory by replacing each sample with a blend of itself and its
 * surrounding mean, steered by how strongly the window varies. The input is read into a section
 * with a border, the border is filled from the edge samples, and a second section takes the
 * results, so filtered values never feed into later windows. The result is then scaled back to the
 * input's energy and written in a second pass over the input traces. A cancel shortens the
 * section: the traces finished by then are still balanced and written.
 */
#include "processing/SpeckleFilter.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "platform/Rounding.h"
#include "processing/SectionWork.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Two extra cells let a window reach past the edge; the window size in Filter and in FilterSection
// counts on exactly this width.
constexpr std::int32_t kBorder = 2;
constexpr std::int32_t kTickInterval = 10;

// A section with a border two cells wide on every side: traces -1..N+2,
// samples -1..ns+2.
class TBorderedSection {
public:
  TBorderedSection() = default;
  bool Allocate(std::int32_t traces, std::int32_t samples, bool& stop) {
    n_ = traces;
    ns_ = samples;
    stride_ = samples + 2 * kBorder;
    return AllocateWork(
        v_, static_cast<std::size_t>(traces + 2 * kBorder) * static_cast<std::size_t>(stride_), stop);
  }
  float& operator()(std::int32_t i, std::int32_t j) { return v_[Index(i, j)]; }
  float operator()(std::int32_t i, std::int32_t j) const { return v_[Index(i, j)]; }
  std::int32_t Traces() const { return n_; }
  std::int32_t Samples() const { return ns_; }
  // Samples of trace i at [1..ns].
  float* Trace(std::int32_t i) { return &v_[Index(i, 0)]; }

private:
  // Coordinates start at -1, so (-1, -1) is cell 0; with 100 samples the stride is 104 and (1, 1)
  // is cell 210. The range is not checked.
  std::size_t Index(std::int32_t i, std::int32_t j) const {
    return static_cast<std::size_t>(i - 1 + kBorder) * static_cast<std::size_t>(stride_) +
           static_cast<std::size_t>(j - 1 + kBorder);
  }
  std::int32_t n_ = 0, ns_ = 0, stride_ = 0;
  std::vector<float> v_;
};

// Requires the samples 1..ns of all traces to be filled. The edges are copied outwards first,
// because the corners are built from them.
void ExtendSectionBorder(TBorderedSection& a) {
  const std::int32_t n = a.Traces(), ns = a.Samples();
  for (std::int32_t i = 1; i <= n; ++i) {
    a(i, -1) = a(i, 0) = a(i, 1);
    a(i, ns + 1) = a(i, ns + 2) = a(i, ns);
  }
  for (std::int32_t j = 1; j <= ns; ++j) {
    a(-1, j) = a(0, j) = a(1, j);
    a(n + 1, j) = a(n + 2, j) = a(n, j);
  }
  auto mean = [&a](std::int32_t i1, std::int32_t j1, std::int32_t i2, std::int32_t j2) {
    return (a(i1, j1) + a(i2, j2)) / 2;
  };
  // Order matters: each corner cell is the mean of two neighbours that must already be set. As the
  // edges are plain copies, a corner block ends up holding the nearest corner sample.
  a(0, 0) = mean(0, 1, 1, 0);
  a(-1, 0) = mean(-1, 1, 0, 0);
  a(0, -1) = mean(1, -1, 0, 0);
  a(-1, -1) = mean(0, -1, -1, 0);
  a(n + 1, 0) = mean(n + 1, 1, n, 0);
  a(n + 1, -1) = mean(n + 1, 0, n, -1);
  a(n + 2, 0) = mean(n + 2, 1, n + 1, 0);
  a(n + 2, -1) = mean(n + 2, 0, n + 1, -1);
  a(0, ns + 1) = mean(0, ns, 1, ns + 1);
  a(-1, ns + 1) = mean(-1, ns, 0, ns + 1);
  a(0, ns + 2) = mean(0, ns + 1, 1, ns + 2);
  a(-1, ns + 2) = mean(0, ns + 2, -1, ns + 1);
  a(n + 1, ns + 1) = mean(n, ns + 1, n + 1, ns);
  a(n + 1, ns + 2) = mean(n, ns + 2, n + 1, ns + 1);
  a(n + 2, ns + 1) = mean(n + 1, ns + 1, n + 2, ns);
  a(n + 2, ns + 2) = mean(n + 1, ns + 2, n + 2, ns + 1);
}

struct TSpeckleParameters {
  TSpeckleKind Kind = TSpeckleKind::Lee;
  std::int32_t W = 0;
  // Divides the variation in Filter, so it must be above 0 before a filter is used; SpeckleFilter
  // sees to that.
  double Cu = 0;
};

// Sums over traces v - c .. v + c of every sample row -1..ns+2, as prefix
// sums along the rows, so that the mean of a window of half-width c costs
// two look-ups.
class TSpeckleColumnSums {
public:
  // The caller must keep v - c at -1 or above and v + c at N+2 or below, or the sums read outside
  // the section.
  void Build(const TBorderedSection& a, std::int32_t v, std::int32_t c) {
    c_ = c;
    const std::int32_t rows = a.Samples() + 2 * kBorder;
    sum_.assign(static_cast<std::size_t>(rows) + 1, 0.0);
    squares_.assign(static_cast<std::size_t>(rows) + 1, 0.0);
    for (std::int32_t j = -1; j <= a.Samples() + 2; ++j) {
      double s = 0, q = 0;
      for (std::int32_t i = v - c; i <= v + c; ++i) {
        const double x = a(i, j);
        s += x;
        q += x * x;
      }
      const std::size_t r = static_cast<std::size_t>(j + kBorder - 1);
      // Entry r + 1 holds the total through row r, and entry 0 stays 0, so a window starting at
      // row -1 needs no special case.
      sum_[r + 1] = sum_[r] + s;
      squares_[r + 1] = squares_[r] + q;
    }
  }
  std::int32_t HalfWidth() const { return c_; }
  // Sum and sum of squares of rows j0..j1 of the window.
  void Window(std::int32_t j0, std::int32_t j1, double& sum, double& squares) const {
    // Rows 1..3 give r0 = 2 and r1 = 5; the difference leaves out all that lies before row 1.
    const std::size_t r0 = static_cast<std::size_t>(j0 + kBorder - 1),
                      r1 = static_cast<std::size_t>(j1 + kBorder);
    sum = sum_[r1] - sum_[r0];
    squares = squares_[r1] - squares_[r0];
  }

private:
  std::int32_t c_ = -1;
  std::vector<double> sum_, squares_;
};

double Clamp01(double w) { return std::clamp(w, 0.0, 1.0); }

// The blend of the value with the window mean for the kinds steered by M.
float BlendByVariation(TSpeckleKind kind, float x, double mu, double m) {
  auto blend = [x, mu](double w) { return static_cast<float>(w * x + (1 - w) * mu); };
  // Must precede the test for m = 0, since the box mean applies whatever the variation is.
  if (kind == TSpeckleKind::BoxLowpass) return static_cast<float>(mu);
  // m is 0 for a uniform window or a zero mean; keeping the value also avoids the division by m *
  // m.
  if (m == 0) return x;
  switch (kind) {
  case TSpeckleKind::Lee:
    // At m = 2 the value weighs 0.75 and the mean 0.25; at m = 1 or less the clamp leaves the mean
    // alone.
    return blend(Clamp01(1 - 1 / (m * m)));
  case TSpeckleKind::EnhancedLee:
    if (m <= 1) return static_cast<float>(mu);
    return m < 1.732 ? blend(Clamp01(1 - 1 / (m * m))) : x;
  case TSpeckleKind::Kuan:
    // Halving limits the value's weight to 0.5, so at m = 2 it is 0.375.
    return blend(Clamp01((1 - 1 / (m * m)) * 0.5));
  case TSpeckleKind::GammaMap: {
    if (m <= 1) return static_cast<float>(mu);
    if (m > 1.414) return x;
    // m lies above 1 here, so the divisor is positive. A negative r, possible when value and mean
    // differ in sign, has no real root and keeps the value.
    const double alpha = 2 / (m * m - 1);
    const double r = (alpha - 2) * (alpha - 2) * mu * mu + 4 * alpha * mu * x;
    return r >= 0 ? static_cast<float>((std::sqrt(r) + (alpha - 2) * mu) / (2 * alpha)) : x;
  }
  case TSpeckleKind::Cosine:
    if (m <= 1) return static_cast<float>(mu);
    // The cosine carries the weight smoothly from the mean to the value: about 0 at m = 1, 0.5 at
    // m = 1.5 and 1 at m = 2.
    return m < 2 ? blend((std::cos(3.14159 * m) + 1) * 0.5) : x;
  default:
    return x;
  }
}

class TSpecklePixelFilter {
public:
  // Keeps references, so parameters and section must outlive the filter. For Epos the sectors are
  // tabulated once for the full window, which spares an arctangent per cell; smaller windows use
  // the same table.
  TSpecklePixelFilter(const TSpeckleParameters& p, const TBorderedSection& a) : p_(p), a_(a) {
    if (p.Kind != TSpeckleKind::Epos) return;
    const std::int32_t side = 2 * p.W + 1;
    directions_.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
    for (std::int32_t di = -p.W; di <= p.W; ++di)
      for (std::int32_t dj = -p.W; dj <= p.W; ++dj)
        if (di != 0 || dj != 0) directions_[DirectionIndex(di, dj)] = DirectionSector(di, dj);
  }

  float Filter(const TSpeckleColumnSums& sums, std::int32_t v, std::int32_t s) const {
    const std::int32_t n = a_.Traces(), ns = a_.Samples();
    // The window shrinks near the edges so that it stays within the border: with W = 5 the
    // half-width is at most 2 on trace 1, 3 on trace 2 and 5 from trace 4 on.
    const std::int32_t h = std::min(std::min({v - 1, n - v, s - 1, ns - s}) + 2, p_.W);
    const float x = a_(v, s);
    if (h <= 0) return x;
    if (p_.Kind == TSpeckleKind::Epos) return Epos(v, s, h);
    double sum = 0, squares = 0;
    // The prepared sums fit unless the first or last samples force a smaller window, which is then
    // summed directly.
    if (h == sums.HalfWidth()) {
      sums.Window(s - h, s + h, sum, squares);
    } else {
      for (std::int32_t i = v - h; i <= v + h; ++i)
        for (std::int32_t j = s - h; j <= s + h; ++j) {
          sum += a_(i, j);
          squares += static_cast<double>(a_(i, j)) * a_(i, j);
        }
    }
    const double count = static_cast<double>(2 * h + 1) * (2 * h + 1);
    const double mu = sum / count;
    // Rounding can push the difference slightly below 0, which the square root must not see. The
    // half-width is at least 1 here, so the count is 9 or more.
    const double sigma = std::sqrt(std::max(squares - count * mu * mu, 0.0) / (count - 1));
    const double m = mu == 0 ? 0 : std::fabs(sigma / mu) / p_.Cu;
    return BlendByVariation(p_.Kind, x, mu, m);
  }

private:
  std::size_t DirectionIndex(std::int32_t di, std::int32_t dj) const {
    return static_cast<std::size_t>(di + p_.W) * static_cast<std::size_t>(2 * p_.W + 1) +
           static_cast<std::size_t>(dj + p_.W);
  }

  // Edge-preserving: the mean of the directional sectors whose variation is
  // below that of speckle, the window shrinking until one is found.
  float Epos(std::int32_t v, std::int32_t s, std::int32_t h) const {
    const float x = a_(v, s);
    // Ends at half-width 2, so a window of half-width 1 returns the value unchanged.
    for (std::int32_t k = h; k > 1; --k) {
      // Cells of one sector plus the centre: k = 2 has 24 neighbours, 3 in each of the 8 sectors,
      // so q = 4.
      const std::int32_t q = ((2 * k + 1) * (2 * k + 1) - 1) / 8 + 1;
      std::array<double, 9> sums{}, means{}, variances{};
      sums.fill(1.0);
      for (std::int32_t di = -k; di <= k; ++di)
        for (std::int32_t dj = -k; dj <= k; ++dj)
          if (di != 0 || dj != 0)
            sums[static_cast<std::size_t>(directions_[DirectionIndex(di, dj)])] += a_(v + di, s + dj);
      for (std::size_t d = 1; d <= 8; ++d) {
        means[d] = (sums[d] + x) / q;
        variances[d] = (x - means[d]) * (x - means[d]);
      }
      for (std::int32_t di = -k; di <= k; ++di)
        for (std::int32_t dj = -k; dj <= k; ++dj)
          if (di != 0 || dj != 0) {
            const std::size_t d = static_cast<std::size_t>(directions_[DirectionIndex(di, dj)]);
            const double e = a_(v + di, s + dj) - means[d];
            variances[d] += e * e;
          }
      double accepted = 0;
      std::int32_t count = 0;
      for (std::size_t d = 1; d <= 8; ++d) {
        const double sigma = std::sqrt(q - 1 > 0 ? variances[d] / (q - 1) : variances[d]);
        const double r = means[d] == 0 ? 0 : std::fabs(sigma / means[d]);
        // A ratio of 0, which a zero mean also gives, does not count as a match.
        if (r > 0 && r < p_.Cu) {
          accepted += means[d];
          ++count;
        }
      }
      if (count > 0) return static_cast<float>(accepted / count);
    }
    return x;
  }

  const TSpeckleParameters& p_;
  const TBorderedSection& a_;
  std::vector<std::int32_t> directions_;
};

// F scaled to the energy of A over the traces filtered.
void BalanceSectionEnergy(const TBorderedSection& a, TBorderedSection& f, std::int32_t traces) {
  // Input energy 400 against output energy 100 gives the factor 2. An all-zero result is left
  // alone, and traces that a cancel left unfiltered enter neither sum.
  double in = 0, out = 0;
  for (std::int32_t i = 1; i <= traces; ++i)
    for (std::int32_t j = 1; j <= a.Samples(); ++j) {
      in += static_cast<double>(a(i, j)) * a(i, j);
      out += static_cast<double>(f(i, j)) * f(i, j);
    }
  if (!(out > 0)) return;
  const double scale = std::sqrt(in / out);
  for (std::int32_t i = 1; i <= traces; ++i)
    for (std::int32_t j = 1; j <= a.Samples(); ++j)
      f(i, j) = static_cast<float>(f(i, j) * scale);
}

bool ReadBorderedSection(TTwoDStepFiles& files, TBorderedSection& a, bool& stop) {
  for (std::int32_t i = 1; i <= a.Traces(); ++i) {
    if (!ReadStepInputTrace(files, i)) {
      TraceReadCutShort(Header.DataFileNames[1], i);
      stop = true;
      return false;
    }
    std::copy(TraceIo.TraceSamples.begin() + 1, TraceIo.TraceSamples.begin() + 1 + a.Samples(),
              a.Trace(i) + 1);
  }
  // Possible only after the last trace is in, since the far border copies it.
  ExtendSectionBorder(a);
  return true;
}

// The trace loop; returns the traces filtered (fewer after a cancel).
std::int32_t FilterSection(const TSpeckleParameters& p, const TBorderedSection& a, TBorderedSection& f,
                           bool& stop, TStatusMemo& memo, bool silent) {
  const std::int32_t n = a.Traces();
  TSpecklePixelFilter pixel(p, a);
  TSpeckleColumnSums sums;
  for (std::int32_t v = 1; v <= n; ++v) {
    // This is the half-width Filter finds away from the first and last samples: v + 1 equals (v -
    // 1) + 2. Epos gathers its own sums and needs none.
    if (p.Kind != TSpeckleKind::Epos) sums.Build(a, v, std::min({v + 1, n + 2 - v, p.W}));
    for (std::int32_t s = 1; s <= a.Samples(); ++s)
      f(v, s) = pixel.Filter(sums, v, s);
    // Messages are handled at every tenth trace, or at once when stop is set. Trace v is complete
    // by then, so v is the number of usable traces.
    if (v % kTickInterval != 0 && !stop) continue;
    if (!silent) {
      memo.ReplaceLastLine("processing trace no: " + std::to_string(v) + " of " + std::to_string(n) +
                           " traces");
      ProcessingStatus.ProgressBar1.StepIt();
    }
    ProcessingStatus.ProcessMessages();
    if (stop) return v;
  }
  return n;
}

void WriteFiltered(TTwoDStepFiles& files, TBorderedSection& f, std::int32_t traces, bool& stop) {
  const bool cancelled = stop;
  // A cancel has stop set already, which would end the loop before the first trace. It is cleared
  // for the writing and joined in again afterwards.
  stop = false;
  for (std::int32_t i = 1; i <= traces && !stop; ++i) {
    if (!ReadStepInputTrace(files, i)) break;
    WriteStepOutputTrace(files, f.Trace(i), stop);
  }
  stop = stop || cancelled;
}

} // namespace

std::int32_t DirectionSector(std::int32_t di, std::int32_t dj) {
  double angle =
      std::atan2(static_cast<double>(dj), static_cast<double>(di)) * 180.0 / 3.14159265358979323846;
  // Angle 0 becomes 360 and so falls into sector 8: (1, 0) gives 8, (1, 1) gives 1, (0, 1) gives 2
  // and (-1, 0) gives 4.
  if (angle <= 1e-9) angle += 360.0;
  // An exact diagonal belongs to the sector that ends there.
  return std::clamp(static_cast<std::int32_t>(std::ceil(angle / 45.0 - 1e-9)), 1, 8);
}

void SpeckleFilter(TTwoDStepArgs& args, bool silent) {
  bool& stop = args.Cancel;
  if (!(Header.TimeIncrement > 0)) return;
  if (RefuseOutputOverInput(stop)) return;
  TSpeckleParameters p;
  p.Kind = static_cast<TSpeckleKind>(std::clamp(args.Option1, 0, 6));
  // With a half-width of 0 or less Filter returns each value unchanged.
  p.W = (platform::Round32Plus(args.FilterValue1, -1)) / 2;
  const double g = args.FilterValue2 > 0 ? args.FilterValue2 : 0.01;
  // A larger filter value 2 raises the threshold and smooths more: 1 gives 0.04, 5 gives 1. The
  // substitute 0.01 keeps it above 0.
  p.Cu = 0.04 * g * g;
  const std::int32_t n = std::max(Header.TraceCount, 0), ns = std::max(InputSampleCount(), 0);
  const std::uint64_t cells =
      static_cast<std::uint64_t>(n + 2 * kBorder) * static_cast<std::uint64_t>(ns + 2 * kBorder);
  // Both sections are held at once, hence twice the cells, borders included.
  if (!ConfirmWorkMemory(2 * cells * sizeof(float), stop)) return;
  TBorderedSection a, f;
  if (!a.Allocate(n, ns, stop) || !f.Allocate(n, ns, stop)) return;
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  // A failed read discards the output, whereas a cancel during filtering goes on to the commit
  // with the finished traces.
  if (!ReadBorderedSection(files, a, stop)) {
    DiscardStepOutput(files);
    return;
  }
  const std::int32_t done = FilterSection(p, a, f, stop, args.Memo, silent);
  BalanceSectionEnergy(a, f, done);
  WriteFiltered(files, f, done, stop);
  RecordAppliedStep(args);
  CommitStepOutput(files);
}

void AddSpeckleFilterRoutines(TTwoDRoutineTable& table) {
  table.Routines["SpeckleFilter"] = [](TTwoDStepArgs& a) { SpeckleFilter(a); };
}
