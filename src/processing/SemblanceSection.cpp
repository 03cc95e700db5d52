/*
 * Runs the semblance step as several passes over one input file. SemblanceSection first gives each
 * trace a line and a position, then loads the samples into a TSemblanceCube, computes the whole
 * result in memory, and finally reads the input again to write the output under the matching
 * headers. The result is held back because the scale factor needs the largest output value, which
 * is known only after the last computed trace. The passes share the TraceIo buffer, so each one
 * reads a trace before using its samples or header.
 */
#include "processing/SemblanceSection.h"

#include "base/NumericRoutines.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "processing/MemoryQuestion.h"
#include "processing/SpectraFilters.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

// Largest half aperture served by the table. At 128 in both directions and 1000 samples the table
// takes 129 * 129 * 1001 * 4 bytes, about 67 MB; wider apertures compute each index when needed.
constexpr std::int32_t kMaxTableHalfWidth = 128;
// Indexes from here on become 0, which ComputeTrace skips; the cap also keeps the value within the
// range of a 32-bit rounding.
constexpr double kMaxDiffractionIndex = 1000000;
constexpr std::int32_t kOutputFormat = 1;

// Widens before multiplying, so that products of extents are formed in size_t and not in 32 bits.
// The value must not be negative.
std::size_t U(std::int64_t v) { return static_cast<std::size_t>(v); }

} // namespace

TSemblanceCube::TSemblanceCube(const TSemblanceGeometry& g, bool useTable)
    : g_(g), cube_(U(g.Samples) * U(g.Positions) * U(g.Lines), 0.0f) {
  if (!useTable) return;
  table_.resize(U(g.S + 1) * U(g.T + 1) * U(g.Samples + 1));
  // Only offsets from 0 up are stored: the hyperbola depends on the squares of k and l, so both
  // sides share a row. Entry n = 0 of each row is unused.
  for (std::int32_t k = 0; k <= g.S; ++k)
    for (std::int32_t l = 0; l <= g.T; ++l)
      for (std::int32_t n = 1; n <= g.Samples; ++n)
        table_[(U(k) * U(g.T + 1) + U(l)) * U(g.Samples + 1) + U(n)] = DiffractionIndex(k, l, n);
}

float& TSemblanceCube::At(std::int32_t sample, std::int32_t position, std::int32_t line) {
  return cube_[(U(line - 1) * U(g_.Positions) + U(position - 1)) * U(g_.Samples) + U(sample - 1)];
}

float TSemblanceCube::Sample(std::int32_t sample, std::int32_t position, std::int32_t line) const {
  return cube_[(U(line - 1) * U(g_.Positions) + U(position - 1)) * U(g_.Samples) + U(sample - 1)];
}

// Two-way travel time over the offset, in samples. With velocity 2, all increments and the unit
// factor 1, k = 3, l = 0 and n = 4, the distance is 3, 2 * 3 / 2 gives 3, and sqrt(9 + 16) / 1
// gives index 5.
std::int32_t TSemblanceCube::DiffractionIndex(std::int32_t k, std::int32_t l, std::int32_t n) const {
  const double dx = k * static_cast<double>(g_.Dx), dy = l * static_cast<double>(g_.Dy);
  const double r = (l == 0 ? std::fabs(dx) : std::sqrt(dx * dx + dy * dy)) / g_.DistanceUnitsPerBase;
  const double tn = n * static_cast<double>(g_.Dt);
  // Without a positive velocity the curve is flat: every offset uses sample n itself.
  const double t = g_.Velocity > 0 ? std::sqrt(std::pow(2 * r / g_.Velocity, 2) + tn * tn) : tn;
  const double samples = t / g_.Dt;
  return samples >= kMaxDiffractionIndex ? 0 : platform::Round32(samples);
}

void TSemblanceCube::ComputeTrace(std::int32_t mode, std::int32_t position, std::int32_t line,
                                  float* out) const {
  // The aperture in 64 bits: a typed width may reach the end of the int range.
  const auto from = [](std::int32_t at, std::int32_t half) {
    return static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{at} - half, 1));
  };
  const auto to = [](std::int32_t at, std::int32_t half, std::int32_t count) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{at} + half, count));
  };
  // The aperture is cut at the cube's edges: position 2 with S = 5 among 100 positions takes
  // positions 1 to 7.
  const std::int32_t p1 = from(position, g_.S), p2 = to(position, g_.S, g_.Positions);
  const std::int32_t l1 = from(line, g_.T), l2 = to(line, g_.T, g_.Lines);
  const std::int32_t ns = g_.Samples;
  // Hyperbola by hyperbola point: one table row and one trace per offset;
  // every sample adds its points in the same order as point by point.
  std::vector<double> sum(U(ns) + 1, 0.0), squares(U(ns) + 1, 0.0);
  for (std::int32_t p = p1; p <= p2; ++p)
    for (std::int32_t m = l1; m <= l2; ++m) {
      const float* trace = cube_.data() + (U(m - 1) * U(g_.Positions) + U(p - 1)) * U(ns);
      const std::int32_t k = p - position, l = m - line;
      const std::int32_t* row =
          table_.empty() ? nullptr
                         : table_.data() + (U(std::abs(k)) * U(g_.T + 1) + U(std::abs(l))) * U(ns + 1);
      for (std::int32_t n = 1; n <= ns; ++n) {
        const std::int32_t d = row ? row[n] : DiffractionIndex(k, l, n);
        // Points beyond the trace end add nothing to either sum, but their traces still count in
        // the divisor below.
        if (d < 1 || d > ns) continue;
        const double a = trace[d - 1];
        sum[U(n)] += a;
        squares[U(n)] += a * a;
      }
    }
  const std::int32_t points = (p2 - p1 + 1) * (l2 - l1 + 1);
  for (std::int32_t n = 1; n <= ns; ++n) {
    const double s = sum[U(n)], q = squares[U(n)];
    // For amplitudes 1, 2, 3 the sum is 6 and the sum of squares 14. Mode 1 gives 36 - 14 = 22,
    // twice the sum of the cross products, and 22 / 3 after division by the points. Otherwise it
    // is 36 / 14 / 3, about 0.86; equal amplitudes give 1. An all-zero hyperbola gives 0 instead
    // of a division by zero.
    double v = mode == 1 ? s * s - q : (q != 0 ? s * s / q : 0.0);
    if (points > 0) v /= points;
    out[n] = static_cast<float>(v);
  }
}

namespace {

// The line and the position within it of every trace (by ensemble number
// for a 3D file), and the cube extents.
struct TTracePlaces {
  std::vector<std::int32_t> Line, Position;
  std::int32_t Lines = 1, Positions = 0;
};

bool PlaceTraces(TTwoDStepFiles& files, bool threeD, TTracePlaces& places) {
  const std::int32_t traces = Header.TraceCount;
  places.Line.assign(U(traces), 1);
  places.Position.resize(U(traces));
  std::int32_t line = 0, position = 0, ensemble = 0;
  for (std::int32_t t = 1; t <= traces; ++t) {
    if (threeD) {
      if (!ReadStepInputTrace(files, t)) return false;
      const std::int32_t e = TraceIo.TraceHeader().EnsembleNumber;
      if (t == 1 || e != ensemble) {
        ++line;
        position = 0;
        ensemble = e;
      }
    } else {
      line = 1;
    }
    ++position;
    places.Line[U(t - 1)] = line;
    places.Position[U(t - 1)] = position;
    places.Positions = std::max(places.Positions, position);
  }
  places.Lines = std::max(line, 1);
  return true;
}

// The trace goes through the bandpass into out, and the attribute is then computed from out back
// into in. If either stage fails, the trace keeps its values.
void Envelope(float* trace, std::int32_t samples, float frequency) {
  const std::int32_t n = NextPowerOfTwo(samples);
  std::vector<float> in(U(kMaxTransformLength) + 2, 0.0f), out(in.size(), 0.0f);
  std::copy_n(trace + 1, samples, in.begin() + 1);
  const float dt1000 = Header.TimeIncrement * 1000;
  if (!BandpassTraceSpectrum(in, out, n, 1, kBandpassCosTaper, false, 0, 0, 2 * frequency, 3 * frequency,
                             dt1000))
    return;
  bool failed = false;
  std::fill(in.begin(), in.end(), 0.0f);
  ComputeInstantaneousAttribute(out, in, n, failed, "envelope", dt1000);
  if (!failed) std::copy_n(in.begin() + 1, samples, trace + 1);
}

void AbandonFiles(TTwoDStepFiles& files) {
  files.Input.Close();
  files.Input.IOResult();
  files.Output.Close();
  files.Output.IOResult();
  platform::DeleteFile(files.OutputScratchName);
}

} // namespace

namespace {

// The aperture width is halved and turned into whole traces: width 100 at increment 10 gives S =
// 5, so up to 11 traces. A zero increment leaves the half width 0, and a negative result is raised
// to 0. T stays 0 for a 2D file.
TSemblanceGeometry GeometryOf(const TTwoDStepArgs& args, const TTracePlaces& places, std::int32_t ns,
                              bool threeD) {
  TSemblanceGeometry g;
  g.Samples = ns;
  g.Positions = places.Positions;
  g.Lines = places.Lines;
  g.Dt = Header.TimeIncrement;
  g.Dx = Header.TraceIncrement;
  g.Dy = Header.LineIncrement;
  g.Velocity = args.FilterValue1;
  g.DistanceUnitsPerBase = GetDistanceUnitsPerBaseUnit();
  if (Header.TraceIncrement != 0)
    g.S = std::max(platform::Round32(args.FilterValue2 * 0.5 / Header.TraceIncrement), 0);
  if (threeD && Header.LineIncrement != 0)
    g.T = std::max(platform::Round32(args.FilterValue2 * 0.5 / Header.LineIncrement), 0);
  return g;
}

// Every input trace into the cube; peak := the largest absolute sample.
bool ReadCube(TTwoDStepFiles& files, const TTracePlaces& places, TSemblanceCube& cube, TStatusMemo& memo,
              float& peak) {
  for (std::int32_t t = 1; t <= Header.TraceCount; ++t) {
    if (!ReadStepInputTrace(files, t)) {
      TraceReadCutShort(Header.DataFileNames[1], t);
      return false;
    }
    for (std::int32_t n = 1; n <= files.InputSamples; ++n) {
      const float v = TraceIo.TraceSamples[U(n)];
      cube.At(n, places.Position[U(t - 1)], places.Line[U(t - 1)]) = v;
      peak = std::max(peak, std::fabs(v));
    }
    if (t % 50 == 0)
      memo.ReplaceLastLine("read trace no: " + std::to_string(t) + " of " +
                           std::to_string(Header.TraceCount) + " traces");
  }
  return true;
}

// Every output trace with the input's sign (and its envelope) into result;
// the traces computed (fewer after Cancel) and the largest absolute value.
std::int32_t ComputeSection(TTwoDStepArgs& args, const TSemblanceCube& cube, const TTracePlaces& places,
                            std::int32_t ns, std::vector<float>& result, float& largest) {
  std::vector<float> out(U(kMaxSamples) + 1, 0.0f);
  std::int32_t computed = 0;
  for (std::int32_t t = 1; t <= Header.TraceCount; ++t) {
    std::fill(out.begin(), out.end(), 0.0f);
    const std::int32_t line = places.Line[U(t - 1)], position = places.Position[U(t - 1)];
    cube.ComputeTrace(args.Option1, position, line, out.data());
    // The magnitude is taken first because mode 1 can be negative; the sign then comes from the
    // input sample at the centre.
    for (std::int32_t n = 1; n <= ns; ++n)
      out[U(n)] = static_cast<float>(SignOf(cube.Sample(n, position, line))) * std::fabs(out[U(n)]);
    // The envelope comes before the search for the largest value, so that the scale fits what is
    // written.
    if (args.Option2 == 1) Envelope(out.data(), ns, args.FilterValue3);
    for (std::int32_t n = 1; n <= ns; ++n)
      largest = std::max(largest, std::fabs(out[U(n)]));
    std::copy_n(out.begin() + 1, ns, result.begin() + static_cast<std::ptrdiff_t>(U(t - 1) * U(ns)));
    // Set before the cancel test, so the trace just finished is also written.
    computed = t;
    ReportTraceProgress(t, args.Cancel, args.Memo, nullptr, nullptr, ns, ns, out.data());
    if (args.Cancel) break;
  }
  return computed;
}

// The computed traces scaled by factor, each with its input trace's header.
void WriteSection(TTwoDStepFiles& files, const std::vector<float>& result, std::int32_t computed,
                  float factor, bool& stop) {
  const std::int32_t ns = files.InputSamples;
  std::vector<float> out(U(kMaxSamples) + 1, 0.0f);
  for (std::int32_t t = 1; t <= computed; ++t) {
    // Reading the input trace again puts its header into TraceIo for the output trace.
    if (!ReadStepInputTrace(files, t)) break;
    for (std::int32_t n = 1; n <= ns; ++n)
      out[U(n)] = result[U(t - 1) * U(ns) + U(n - 1)] * factor;
    bool failed = false;
    WriteStepOutputTrace(files, out.data(), failed);
    if (failed) {
      stop = true;
      return;
    }
  }
}

} // namespace

void SemblanceSection(TTwoDStepArgs& args) {
  // Written as a negation so that a NaN increment also returns here, before a file is opened.
  if (!(Header.TimeIncrement > 0)) return;
  bool& stop = args.Cancel;
  if (RefuseOutputOverInput(stop)) return;
  SetOutputDriveNumber();
  Header.DataFormatCode = kOutputFormat;
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  const bool threeD = args.Option3 == 1;
  TTracePlaces places;
  if (!PlaceTraces(files, threeD, places)) {
    TraceReadCutShort(Header.DataFileNames[1], 0);
    stop = true;
    AbandonFiles(files);
    return;
  }
  const std::int32_t ns = files.InputSamples;
  const TSemblanceGeometry g = GeometryOf(args, places, ns, threeD);
  const bool table = g.S <= kMaxTableHalfWidth && g.T <= kMaxTableHalfWidth;
  const std::uint64_t cells = static_cast<std::uint64_t>(ns) * g.Positions * g.Lines;
  // Cube, result and table, at 4 bytes an entry. The casts come first so that the products are
  // formed in 64 bits.
  const std::uint64_t bytes = cells * 4 + static_cast<std::uint64_t>(Header.TraceCount) * ns * 4 +
                              (table ? static_cast<std::uint64_t>(g.S + 1) * (g.T + 1) * (ns + 1) * 4 : 0);
  if (!ConfirmMemoryNeed(bytes, stop)) {
    AbandonFiles(files);
    return;
  }
  // Declared outside the try block so that the cube outlives it, while its allocation can still be
  // caught.
  std::unique_ptr<TSemblanceCube> cube;
  std::vector<float> result;
  try {
    cube = std::make_unique<TSemblanceCube>(g, table);
    result.assign(U(Header.TraceCount) * U(ns), 0.0f);
  } catch (const std::bad_alloc&) {
    platform::ShowErrorOk("not enough memory for the data cube of " + std::to_string(bytes / 1024) +
                          " kbyte");
    stop = true;
    AbandonFiles(files);
    return;
  }
  float peak = 0, largest = 0;
  if (!ReadCube(files, places, *cube, args.Memo, peak)) {
    stop = true;
    AbandonFiles(files);
    return;
  }
  const std::int32_t computed = ComputeSection(args, *cube, places, ns, result, largest);
  if (args.Option4 == 1) peak = 1;
  // Brings the largest output to the input peak, or to 1 with option 4: peak 2000 and largest 0.8
  // give a factor of 2500. An all-zero result is left unscaled, which avoids dividing by zero.
  const bool scaled = (args.Option1 == 0 || args.Option1 == 1) && largest != 0;
  // After Cancel, computed is the number of finished traces, and those are still written and
  // passed on to the commit.
  WriteSection(files, result, computed, scaled ? peak / largest : 1.0f, stop);
  RecordAppliedStep(args);
  if (!CommitStepOutput(files)) stop = true;
}

void AddSemblanceRoutines(TTwoDRoutineTable& table) { table.Routines["SemblanceSection"] = SemblanceSection; }
