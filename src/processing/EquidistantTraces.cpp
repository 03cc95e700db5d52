/*
 * Resamples a profile onto evenly spaced positions. All input distances and markers are read first
 * into a table sorted by distance; for each output position the table then names the neighbouring
 * traces, the nearest one and a marker. Depending on the options, the output trace is interpolated
 * between its two neighbours or averaged over a bin, with or without alignment of time delays.
 * Input reads share one trace buffer, so traces that must outlast the next read are copied into
 * the run's own arrays. Samples and trace numbers count from 1, and trace number 0 means none.
 */
#include "processing/EquidistantTraces.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

constexpr std::int32_t kMaxDistanceTraces = 1048575;
constexpr std::int32_t kMaxOutputTraces = 1048576;
// Larger than real distances. It starts the nearest search in ChooseByScan, and Stack uses it to
// rule out the left trace.
constexpr double kNone = 1e20;

} // namespace

// The index is sized from distances_ after the move, so distances_ must be declared before
// byDistance_ in the class. The stable sort keeps traces at equal distance in trace order, and
// Choose relies on this to find the first or last of them. Both vectors need the same length.
TEquidistantDistances::TEquidistantDistances(std::vector<float> distances, std::vector<std::int16_t> markers)
    : distances_(std::move(distances)), markers_(std::move(markers)), byDistance_(distances_.size()) {
  std::iota(byDistance_.begin(), byDistance_.end(), 0);
  std::stable_sort(byDistance_.begin(), byDistance_.end(), [&](std::int32_t a, std::int32_t b) {
    return distances_[static_cast<std::size_t>(a)] < distances_[static_cast<std::size_t>(b)];
  });
}

// Differences of two 32-bit floats are exact in 64 bits, so the nearest
// trace by difference is the nearest by distance.
TEquidistantChoice TEquidistantDistances::Choose(float x, float halfIncrement) const {
  // Binary searches on the sorted index replace a pass over all traces. With distances 0, 1, 1, 3
  // and x = 1.5, Right is trace 4 at 1.5, Left is trace 2 at 0.5 (the first of the equal pair) and
  // Nearest is trace 3 (the last of it).
  TEquidistantChoice c;
  const auto at = [&](std::int32_t i) { return distances_[static_cast<std::size_t>(i)]; };
  // A trace exactly at x counts as right, with distance 0; left traces lie strictly below x.
  const auto firstRight =
      std::partition_point(byDistance_.begin(), byDistance_.end(), [&](std::int32_t i) { return at(i) < x; });
  if (firstRight != byDistance_.end()) {
    c.Right = *firstRight + 1;
    c.RightDistance = static_cast<double>(at(*firstRight)) - x;
  }
  if (firstRight != byDistance_.begin()) {
    // The largest distance below x; of equal ones the lowest index.
    const float d = at(*(firstRight - 1));
    const auto first =
        std::partition_point(byDistance_.begin(), firstRight, [&](std::int32_t i) { return at(i) < d; });
    c.Left = *first + 1;
    c.LeftDistance = static_cast<double>(x) - d;
  }
  // Stacking: the nearest, the later trace winning a tie.
  const auto lastOf = [&](std::vector<std::int32_t>::const_iterator it) {
    const float d = at(*it);
    auto end = std::partition_point(it, byDistance_.end(), [&](std::int32_t i) { return at(i) <= d; });
    return *(end - 1);
  };
  const std::int32_t right = c.Right ? lastOf(firstRight) : -1;
  const std::int32_t left = c.Left ? lastOf(firstRight - 1) : -1;
  // If both sides are equally far, the higher trace number wins: for x = 2 between traces at 1 and
  // 3, whichever comes later in the file.
  if (right >= 0 &&
      (left < 0 || c.RightDistance < c.LeftDistance || (c.RightDistance == c.LeftDistance && right > left)))
    c.Nearest = right + 1;
  else if (left >= 0)
    c.Nearest = left + 1;
  // The marker of the first trace within half an increment.
  std::int32_t markerIndex = -1;
  // The search runs in distance order, so the lowest index has to be tracked explicitly. The
  // marker taken is therefore that of the earliest marked trace in range, not of the closest. Both
  // limits are exclusive.
  for (auto it = std::partition_point(
           byDistance_.begin(), byDistance_.end(),
           [&](std::int32_t i) { return x - static_cast<double>(at(i)) >= halfIncrement; });
       it != byDistance_.end() && static_cast<double>(at(*it)) - x < halfIncrement; ++it)
    if (markers_[static_cast<std::size_t>(*it)] != 0 && (markerIndex < 0 || *it < markerIndex))
      markerIndex = *it;
  if (markerIndex >= 0) c.Marker = markers_[static_cast<std::size_t>(markerIndex)];
  return c;
}

// Applies the rules of Choose in one pass in trace order. The comparisons settle ties: strict "<"
// keeps the first trace for Left and Right, "<=" lets the last one win for Nearest. Changing a tie
// rule here means changing it in Choose as well.
TEquidistantChoice TEquidistantDistances::ChooseByScan(float x, float halfIncrement) const {
  TEquidistantChoice c;
  double nearest = kNone;
  bool markerFound = false;
  for (std::size_t i = 0; i < distances_.size(); ++i) {
    const double e = static_cast<double>(distances_[i]) - x;
    const double a = std::fabs(e);
    const std::int32_t n = static_cast<std::int32_t>(i + 1);
    if (e >= 0 && a < c.RightDistance) {
      c.RightDistance = a;
      c.Right = n;
    } else if (e < 0 && a < c.LeftDistance) {
      c.LeftDistance = a;
      c.Left = n;
    }
    if (!markerFound && a < halfIncrement && markers_[i] != 0) {
      c.Marker = markers_[i];
      markerFound = true;
    }
    if (a <= nearest) {
      nearest = a;
      c.Nearest = n;
    }
  }
  return c;
}

// Both bin edges are included, so a trace exactly between two adjoining bins belongs to both: with
// x = 10 and halfBin 0.5, distances 9.5 and 10.5 are members. Sorting by trace number lets Stack
// read the input in file order.
std::vector<std::int32_t> TEquidistantDistances::BinMembers(float x, float halfBin) const {
  std::vector<std::int32_t> members;
  for (auto it = std::partition_point(
           byDistance_.begin(), byDistance_.end(),
           [&](std::int32_t i) {
             return x - static_cast<double>(distances_[static_cast<std::size_t>(i)]) > halfBin;
           });
       it != byDistance_.end() &&
       static_cast<double>(distances_[static_cast<std::size_t>(*it)]) - x <= halfBin;
       ++it)
    members.push_back(*it + 1);
  std::sort(members.begin(), members.end());
  return members;
}

namespace {

// The arrays change roles with the mode. Interpolation holds the right trace in A and the left in
// B. Stacking sums into B, keeps the nearest trace in C and puts that trace's header in HeaderA.
struct TEquidistantRun {
  TTwoDStepFiles Files;
  std::int32_t Samples = 0; // of an input trace
  float Dt = 0;
  std::vector<float> A, B, C;
  TTraceHeaderRecord HeaderA{}, HeaderB{};
};

bool ReadInto(TEquidistantRun& run, std::int32_t trace, std::vector<float>& samples,
              TTraceHeaderRecord& header) {
  if (!ReadStepInputTrace(run.Files, trace)) return false;
  // Samples + 1 elements are copied because sample 1 sits at index 1.
  std::copy_n(TraceIo.TraceSamples.begin(), run.Samples + 1, samples.begin());
  header = TraceIo.TraceHeader();
  return true;
}

// The distance and marker of every input trace; false (nothing read) when
// a trace is missing.
bool ReadDistances(TEquidistantRun& run, std::int32_t traces, std::vector<float>& distances,
                   std::vector<std::int16_t>& markers) {
  distances.resize(static_cast<std::size_t>(traces));
  markers.resize(static_cast<std::size_t>(traces));
  for (std::int32_t t = 1; t <= traces; ++t) {
    if (!ReadStepInputTrace(run.Files, t)) {
      TraceReadCutShort(Header.DataFileNames[1], t);
      return false;
    }
    const TTraceHeaderRecord h = TraceIo.TraceHeader();
    // Stored as float, the type of the output position x that Choose compares them with.
    distances[static_cast<std::size_t>(t - 1)] = static_cast<float>(h.Distance);
    markers[static_cast<std::size_t>(t - 1)] = h.Marker;
  }
  return true;
}

// Sample j of a trace shifted by s samples; fallback where it leaves the trace.
float Shifted(const float* trace, std::int32_t j, std::int32_t s, std::int32_t n, bool& inside) {
  inside = j + s >= 1 && j + s <= n;
  return inside ? trace[static_cast<std::size_t>(j + s)] : 0.0f;
}

// With delays, the nearer trace stays in place and the farther one is shifted onto its time axis.
// If A is nearer with delay 20, B has delay 10 and Dt is 0.5, s is 20 and sample j of A meets
// sample j + 20 of B. Where the shifted sample falls outside the trace, the nearer trace is used
// unblended. On a tie B is the reference, matching the header that SetOutputHeader picks.
void InterpolateSamples(TEquidistantRun& run, const TEquidistantChoice& c, double wB, bool delays,
                        float* out) {
  const std::int32_t n = run.Samples;
  const float* A = run.A.data();
  const float* B = run.B.data();
  for (std::int32_t j = 1; j <= n; ++j) {
    const std::size_t u = static_cast<std::size_t>(j);
    if (!delays) {
      out[u] = static_cast<float>(A[u] + (B[u] - A[u]) * wB);
      continue;
    }
    bool inside = false;
    if (c.RightDistance < c.LeftDistance) {
      const std::int32_t s = platform::Round32((run.HeaderA.TimeDelay - run.HeaderB.TimeDelay) / run.Dt);
      const float b = Shifted(B, j, s, n, inside);
      out[u] = inside ? static_cast<float>(A[u] + (b - A[u]) * wB) : A[u];
    } else {
      const std::int32_t s = platform::Round32((run.HeaderB.TimeDelay - run.HeaderA.TimeDelay) / run.Dt);
      const float a = Shifted(A, j, s, n, inside);
      out[u] = inside ? static_cast<float>(a + (B[u] - a) * wB) : B[u];
    }
  }
}

// Interpolation mode: traces A (right) and B (left) and the weight of B.
bool Interpolate(TEquidistantRun& run, TEquidistantChoice& c, bool delays, float* out, double& wB) {
  const bool haveLeft = c.Left != 0, haveRight = c.Right != 0;
  wB = 0;
  // The left trace is not needed when the right one lies exactly at x. This also keeps the sum of
  // distances below from being zero when both are read.
  const bool readA = haveRight, readB = haveLeft && (!haveRight || c.RightDistance > 0);
  if (readA && !ReadInto(run, c.Right, run.A, run.HeaderA)) return false;
  if (readB && !ReadInto(run, c.Left, run.B, run.HeaderB)) return false;
  if (readA && readB)
    wB = c.RightDistance / (c.RightDistance + c.LeftDistance);
  else if (readB)
    wB = 1;
  // A trace's own marker has priority; the marker found near x only fills a gap.
  if (readA && run.HeaderA.Marker == 0) run.HeaderA.Marker = c.Marker;
  if (readB && run.HeaderB.Marker == 0) run.HeaderB.Marker = c.Marker;
  InterpolateSamples(run, c, wB, delays, out);
  return true;
}

// Stacking mode: the mean of the bin, aligned on the nearest trace's delay.
bool Stack(TEquidistantRun& run, const TEquidistantDistances& table, TEquidistantChoice& c, float x,
           float bin, bool delays, float* out) {
  const std::int32_t n = run.Samples;
  // The nearest trace must be read before the bin, since its delay is the reference and its
  // samples fill the gaps left by shifted members. It may itself lie outside the bin.
  if (c.Nearest && !ReadInto(run, c.Nearest, run.C, run.HeaderA)) return false;
  const float tau0 = run.HeaderA.TimeDelay;
  std::fill(run.B.begin(), run.B.end(), 0.0f);
  std::int32_t count = 0;
  for (const std::int32_t i : table.BinMembers(x, bin / 2)) {
    if (!ReadStepInputTrace(run.Files, i)) return false;
    const std::int32_t s = delays ? platform::Round32((tau0 - TraceIo.TraceHeader().TimeDelay) / run.Dt) : 0;
    for (std::int32_t j = 1; j <= n; ++j) {
      bool inside = false;
      const float v = Shifted(TraceIo.TraceSamples.data(), j, s, n, inside);
      // Filling from the nearest trace gives every sample the same number of contributions, so one
      // divisor serves the whole trace.
      run.B[static_cast<std::size_t>(j)] += inside ? v : run.C[static_cast<std::size_t>(j)];
    }
    ++count;
  }
  for (std::int32_t j = 1; j <= n; ++j)
    out[j] = count >= 1 ? run.B[static_cast<std::size_t>(j)] / static_cast<float>(count) : 0.0f;
  // These distances make SetOutputHeader take HeaderA. As the weight stays 0 in this mode, the
  // coordinates come from the nearest trace too.
  c.RightDistance = 0;
  c.LeftDistance = kNone;
  return true;
}

void SetOutputHeader(const TEquidistantRun& run, const TEquidistantChoice& c, double wB, std::int32_t k,
                     float x) {
  const TTraceHeaderRecord& a = run.HeaderA;
  const TTraceHeaderRecord& b = run.HeaderB;
  // The nearer trace supplies the whole header, B on a tie; only the coordinates are then blended,
  // with the weight used for the samples. With A at 3, B at 1 and x = 1.5, the weight 0.75 gives 3
  // + (1 - 3) * 0.75 = 1.5.
  TTraceHeaderRecord h = c.RightDistance >= c.LeftDistance ? b : a;
  const auto mix = [wB](double va, double vb) { return va + (vb - va) * wB; };
  h.ShotX = mix(a.ShotX, b.ShotX);
  h.ShotY = mix(a.ShotY, b.ShotY);
  h.ShotZ = mix(a.ShotZ, b.ShotZ);
  h.ReceiverX = mix(a.ReceiverX, b.ReceiverX);
  h.ReceiverY = mix(a.ReceiverY, b.ReceiverY);
  h.ReceiverZ = mix(a.ReceiverZ, b.ReceiverZ);
  h.CmpX = mix(a.CmpX, b.CmpX);
  h.CmpY = mix(a.CmpY, b.CmpY);
  h.TraceNumber = k;
  h.SampleCount = Header.SamplesPerTrace;
  h.Distance = x;
  std::memset(h.Spare, 0, sizeof h.Spare);
  TraceIo.TraceHeader() = h;
}

} // namespace

// FilterValue1 is the new trace increment, FilterValue2 and FilterValue3 the start and end
// positions, and FilterValue4 the bin width for stacking. Option1 = 1 selects stacking, Option2 =
// 1 the delay alignment.
void MakeEquidistantTraces(TTwoDStepArgs& args) {
  if (!(Header.TimeIncrement > 0)) return;
  bool& stop = args.Cancel;
  if (RefuseOutputOverInput(stop)) return;
  // The input count must be taken now, because Header.TraceCount is overwritten below with the
  // output count.
  const std::int32_t inputTraces = HeaderState.SavedTraces > 0 ? HeaderState.SavedTraces : Header.TraceCount;
  if (inputTraces > kMaxDistanceTraces) {
    platform::ShowErrorOk("max. number of scans " + std::to_string(kMaxDistanceTraces) + " reached");
    stop = true;
    TraceIo.OutputDataFileName.clear();
    return;
  }
  SetOutputDriveNumber();
  TEquidistantRun run;
  if (!OpenStepFiles(run.Files, stop)) return;
  run.Samples = run.Files.InputSamples;
  run.Dt = Header.TimeIncrement;
  std::vector<float> distances;
  std::vector<std::int16_t> markers;
  if (!ReadDistances(run, inputTraces, distances, markers)) {
    stop = true;
    run.Files.Input.Close();
    run.Files.Output.Close();
    platform::DeleteFile(run.Files.OutputScratchName);
    return;
  }
  const TEquidistantDistances table(std::move(distances), std::move(markers));
  const float increment = args.FilterValue1;
  Header.TraceIncrement = increment;
  // Both end positions are included: 0 to 10 at increment 0.5 gives 21 traces. An increment that
  // is not positive gives none, and the clamp limits the rest before the count is narrowed to 32
  // bits.
  std::int64_t count =
      increment > 0 ? platform::Round32Plus((args.FilterValue3 - args.FilterValue2) / increment, 1) : 0;
  Header.TraceCount = static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, kMaxOutputTraces));
  SetProfileCoordinateRange(args.FilterValue2, args.FilterValue3);
  UpdateProfileRangeFromCoordinates(false);
  run.A.assign(kMaxSamples + 1, 0.0f);
  run.B.assign(kMaxSamples + 1, 0.0f);
  run.C.assign(kMaxSamples + 1, 0.0f);
  std::vector<float> own(kMaxSamples + 1, 0.0f);
  float* out = args.WorkTrace ? args.WorkTrace : own.data();
  const bool stacking = args.Option1 == 1, delays = args.Option2 == 1;
  const std::int32_t outputs = Header.TraceCount;
  for (std::int32_t k = 1; k <= outputs; ++k) {
    // Computed from k each time rather than by repeated addition, so rounding errors do not build
    // up along the profile.
    const float x = args.FilterValue2 + static_cast<float>(k - 1) * Header.TraceIncrement;
    // Interpolate may leave A or B unread, so samples and headers of the previous output must not
    // remain in them.
    std::fill_n(run.A.begin(), run.Samples + 1, 0.0f);
    std::fill_n(run.B.begin(), run.Samples + 1, 0.0f);
    run.HeaderA = TTraceHeaderRecord{};
    run.HeaderB = TTraceHeaderRecord{};
    TEquidistantChoice c = table.Choose(x, Header.TraceIncrement / 2);
    double wB = 0;
    const bool read = stacking ? Stack(run, table, c, x, args.FilterValue4, delays, out)
                               : Interpolate(run, c, delays, out, wB);
    // Leaving the loop early still passes through RecordAppliedStep and CommitStepOutput, unlike a
    // failure in ReadDistances, which deletes the scratch output.
    if (!read) {
      TraceReadCutShort(Header.DataFileNames[1], 0);
      stop = true;
      break;
    }
    SetOutputHeader(run, c, wB, k, x);
    WriteStepOutputTrace(run.Files, out, stop);
    ReportTraceProgress(k, stop, args.Memo, args.InputImage, args.OutputImage, run.Samples,
                        Header.SamplesPerTrace, out);
    if (stop) break;
  }
  RecordAppliedStep(args);
  CommitStepOutput(run.Files);
}

void AddEquidistantTraceRoutines(TTwoDRoutineTable& table) {
  table.Routines["MakeEquidistantTraces"] = MakeEquidistantTraces;
}
