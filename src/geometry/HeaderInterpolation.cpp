/*
 * Fills trace header values from a few support traces by linear interpolation, and averages the
 * angles of trace triplets. Both file operations load all headers into memory, change them there,
 * and then pass through the profile a second time, putting each changed header on its freshly read
 * trace before one final commit. InterpolateHeaderArray does the interpolation itself and works
 * without a file; it first lets TClassifier choose the supports.
 */
#include "geometry/HeaderInterpolation.h"

#include "datafile/FileHeader.h"
#include "geometry/HeaderRewriteFrame.h"
#include "geometry/TraceHeaderOptions.h"
#include "platform/Dialogs.h"

#include <cmath>
#include <vector>

namespace {

using THeaders = std::vector<TTraceHeaderRecord>;
constexpr double kTiny = 1e-10;

bool Big(double v) { return std::fabs(v) > kTiny; }

// Decides which traces are supports. It remembers the coordinates of the last support, so the
// traces must be offered once each in ascending order.
class TClassifier {
public:
  TClassifier(bool g, bool z, bool e, std::int32_t mode) : g_(g), z_(z), e_(e), mode_(mode) {}

  bool IsSupport(std::int32_t i, TTraceHeaderRecord& h) {
    if (z_) {
      MarkTraceHasCoordinates(h);
    } else if (e_) {
      MarkTraceCoordinatesChanged(i, h);
    }
    // With g alone nothing is marked here: TraceNumber must already hold 1 at the supports.
    if (g_ || z_ || e_) return h.TraceNumber == 1;
    return h.Marker == 10;
  }

private:
  void MarkTraceHasCoordinates(TTraceHeaderRecord& h) const {
    // In mode 10 only times are interpolated, so a trace without a time cannot be a support,
    // whatever coordinates it has.
    if (mode_ == 10 && !Big(h.TimeCollect)) {
      h.TraceNumber = 0;
      return;
    }
    const bool any = Big(h.Distance) || Big(h.ShotX) || Big(h.ShotY) || Big(h.ReceiverX) ||
                     Big(h.ReceiverY) || Big(h.ShotZ) || Big(h.ReceiverZ);
    h.TraceNumber = any || (Big(h.TimeCollect) && !TraceHeaderOptions.IgnoreTimeCollect) ? 1 : 0;
  }
  // Compares with the last support, not with the previous trace, so very small steps add up until
  // they count. In mode 0, shot X values 10, 10, 10, 12 with a constant receiver X give the marks
  // 1, 0, 0, 1.
  void MarkTraceCoordinatesChanged(std::int32_t i, TTraceHeaderRecord& h) {
    bool support = true;
    if (i != 1) {
      if (mode_ == 0 || mode_ == 11)
        support = Big(h.ShotX - sx_) || Big(h.ReceiverX - rx_);
      else if (mode_ == 1)
        support = Big(h.ShotY - sy_) || Big(h.ReceiverY - ry_);
    }
    h.TraceNumber = support ? 1 : 0;
    if (!support) return;
    sx_ = h.ShotX;
    sy_ = h.ShotY;
    rx_ = h.ReceiverX;
    ry_ = h.ReceiverY;
  }

  bool g_, z_, e_;
  std::int32_t mode_;
  double sx_ = 0, sy_ = 0, rx_ = 0, ry_ = 0;
};

double Lerp(double a, double b, double t) { return a + t * (b - a); }

void Interpolate(TTraceHeaderRecord& h, const TTraceHeaderRecord& lo, const TTraceHeaderRecord& up, double t,
                 bool marks, bool e, std::int32_t mode, std::int32_t i) {
  // TraceNumber served as the support mark and gets its running number back.
  if (marks) h.TraceNumber = i;
  h.TimeCollect = mode == 11 ? +h.TimeCollect : Lerp(lo.TimeCollect, up.TimeCollect, t);
  if (mode == 10) return;
  h.Distance = Lerp(lo.Distance, up.Distance, t);
  // With e set, only the axis that was tested for changes is interpolated; the other one keeps its
  // own values.
  if (!e || mode == 0 || mode == 11) {
    h.ShotX = Lerp(lo.ShotX, up.ShotX, t);
    h.ReceiverX = Lerp(lo.ReceiverX, up.ReceiverX, t);
    h.CmpX = Lerp(lo.CmpX, up.CmpX, t);
  }
  if (!e || mode == 1) {
    h.ShotY = Lerp(lo.ShotY, up.ShotY, t);
    h.ReceiverY = Lerp(lo.ReceiverY, up.ReceiverY, t);
    h.CmpY = Lerp(lo.CmpY, up.CmpY, t);
  }
  h.ShotZ = Lerp(lo.ShotZ, up.ShotZ, t);
  h.ReceiverZ = Lerp(lo.ReceiverZ, up.ReceiverZ, t);
}

bool WriteHeaders(THeaderRewriteFrame& frame, const THeaders& headers) {
  for (std::int32_t i = 1; i <= static_cast<std::int32_t>(headers.size()); ++i) {
    // Reading first brings the samples of trace i into TraceIo; only then may its header be
    // replaced.
    if (!frame.Read(i)) return false;
    TraceIo.TraceHeader() = headers[static_cast<std::size_t>(i - 1)];
    if (!frame.Write()) return false;
  }
  return true;
}

// The traces left in value v when v is not within 2 of a multiple of 90
// (signed difference, halves to the even multiple).
bool LeftOut(double v) { return v - 90 * std::nearbyint(v / 90) <= 2; }

} // namespace

bool InterpolateHeaderArray(std::vector<TTraceHeaderRecord>& h, bool g, bool z, bool e, std::int32_t mode) {
  const auto n = static_cast<std::int32_t>(h.size());
  TClassifier classify(g, z, e, mode);
  std::vector<std::int32_t> supports;
  for (std::int32_t i = 1; i <= n; ++i)
    if (classify.IsSupport(i, h[static_cast<std::size_t>(i - 1)])) supports.push_back(i);
  if (supports.empty() || supports.front() == n) return false;
  // The support values come from this copy, because the loop below overwrites the support traces
  // too.
  const THeaders original = h;
  std::size_t segment = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    // Stops at the last pair of supports, so later traces are extrapolated from it.
    while (segment + 2 < supports.size() && i > supports[segment + 1])
      ++segment;
    const std::int32_t lower = supports[segment];
    const std::int32_t upper = supports.size() > 1 ? supports[segment + 1] : lower;
    // With supports 3 and 7, f is 0.25: trace 5 gets t = 0.5, trace 1 gets -0.5 and trace 9 gets
    // 1.5. A single support gives f = 0, which copies its values to all traces.
    const double f = upper > lower ? 1.0 / (upper - lower) : 0.0;
    Interpolate(h[static_cast<std::size_t>(i - 1)], original[static_cast<std::size_t>(lower - 1)],
                original[static_cast<std::size_t>(upper - 1)], (i - lower) * f, g || z || e, e, mode, i);
  }
  return true;
}

void InterpolateTraceHeaderCoordinates(const std::string& fileName, bool g, bool z, bool e, bool& failed,
                                       std::int32_t mode) {
  // Set first, so that each early return reports a failure.
  failed = true;
  THeaderRewriteFrame frame;
  THeaders h;
  if (!frame.Open(fileName) || !frame.ReadAllHeaders(h)) return;
  if (!InterpolateHeaderArray(h, g, z, e, mode)) {
    failed = false; // nothing to interpolate from: the profile stays
    return;
  }
  if (!WriteHeaders(frame, h) || !frame.Commit(false)) return;
  failed = false;
}

void ProcessBgrEmrTriplets(const std::string& fileName, bool& failed) {
  failed = true;
  THeaderRewriteFrame frame;
  THeaders h;
  if (!frame.Open(fileName) || !frame.ReadAllHeaders(h)) return;
  bool wrongSorting = false;
  const auto n = static_cast<std::int32_t>(h.size());
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t c = (i - 1) % 3 + 1;
    if (h[static_cast<std::size_t>(i - 1)].FieldRecordNumber != c) wrongSorting = true;
    // The work is done when the third trace of a group is reached; an incomplete group at the end
    // stays unchanged.
    if (c != 3) continue;
    double v[3];
    for (int k = 0; k < 3; ++k)
      v[k] = h[static_cast<std::size_t>(i - 3 + k)].CmpX;
    double sum = 0;
    int used = 0;
    for (double x : v)
      if (!LeftOut(x)) {
        sum += x;
        ++used;
      }
    // Angles 100, 120 and 90 give 110, since 90 is left out. If all three are left out, their
    // plain mean is used.
    if (used == 0) {
      sum = v[0] + v[1] + v[2];
      used = 3;
    }
    for (int k = 0; k < 3; ++k) {
      TTraceHeaderRecord& t = h[static_cast<std::size_t>(i - 3 + k)];
      t.CmpX = sum / used;
      t.EnsembleNumber = (i - 1) / 3 + 1;
    }
  }
  if (!WriteHeaders(frame, h) || !frame.Commit(false)) return;
  failed = false;
  // Wrong sorting does not stop the rewrite; the warning follows once the profile is replaced.
  if (wrongSorting) platform::ShowWarning("sorting not correct");
}
