/*
 * Supplies a migration with one velocity per data sample at a profile position, and with ground
 * elevations interpolated from a table of points. Prepare fixes the source, the time axis and the
 * unit factor; BeginTrace then refills trace_ for each new position, except for a constant, which
 * is filled in once. A raster's trace is read, turned into velocities where it holds
 * permittivities, and brought onto the data's time axis. Sample arrays count from 1. Raster reads
 * go through the global Header and TraceIo, whose values are saved before and put back afterwards.
 */
#include "processing/MigrationVelocities.h"

#include "base/Tokenizers.h"
#include "datafile/KeptHeaderGlobals.h"
#include "datafile/ProfileRange.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"
#include "signal/VelocityFile1D.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

std::size_t U(std::int64_t i) { return static_cast<std::size_t>(i); }

float DisplayToDataVelocityFactor() {
  float factor = 1, perBase = 1;
  GetVelocityUnitFactor(factor, perBase, Settings.VelocityDimension, true);
  return factor;
}

bool RadarTimeUnit() { return Header.TimeDimension == "ns" || Header.TimeDimension == "ps"; }

// Up to three leading numbers of a line; count says how many were found.
std::int32_t LeadingNumbers(const std::string& line, std::array<double, 3>& values) {
  // pos counts from 1. The first token that is not a number ends the count, so "12 3 abc" gives 2.
  std::int32_t pos = 1, count = 0;
  while (count < 3) {
    std::string token;
    const std::int32_t before = pos;
    ExtractNextToken(line, pos, token);
    if (token.empty() || pos == before) break;
    long double v = 0;
    if (!platform::ParseFloat(token, v)) break;
    values[U(count++)] = static_cast<double>(v);
  }
  return count;
}

} // namespace

bool ReadVelocityRasterHeader(const std::string& dataFile, TVelocityRaster& raster) {
  TKeptHeaderGlobals kept;
  Header.ParameterFileName = ParameterFileNameOf(dataFile);
  // The read goes into the global Header and ProfileRange, so the failure flag, the record length
  // and all other values are taken before Restore brings the kept globals back.
  ReadFileHeaderRecord(1, 0, 0);
  const bool failed = Header.HeaderReadFailed;
  raster.DataFile = dataFile;
  raster.Traces = Header.TraceCount;
  raster.Samples = Header.SamplesPerTrace;
  raster.ProfileStart = ProfileRange.ProfileStart;
  raster.StartValue = Header.StartTime;
  raster.TraceIncrement = Header.TraceIncrement;
  raster.VerticalIncrement = Header.TimeIncrement;
  raster.FormatCode = Header.DataFormatCode;
  raster.RecordLength = TraceRecordLength();
  raster.VerticalUnit = Header.TimeDimension;
  kept.Restore();
  return !failed && raster.Traces > 0 && raster.Samples > 0 && raster.Samples <= kMaxSamples;
}

bool TMigrationVelocity::Prepare(std::int32_t source, float constantVelocity, std::int32_t samples,
                                 double start, double dt, const std::string& rasterFile) {
  source_ = source;
  samples_ = std::clamp(samples, 0, kMaxSamples);
  start_ = start;
  dt_ = dt;
  factor_ = DisplayToDataVelocityFactor();
  constant_ = constantVelocity * factor_;
  // Sized for the longest trace plus the unused element 0. A constant is finished here, since
  // BeginTrace returns at once for source 4.
  trace_.assign(U(kMaxSamples) + 1, source == 4 ? constant_ : 0.0f);
  bracket_ = std::make_shared<TModelCutBracket>();
  if (source != 2 && source != 3) return true;
  if (!ReadVelocityRasterHeader(rasterFile, raster_)) {
    platform::ShowErrorOk("error during reading velocity rasterfile " + rasterFile);
    return false;
  }
  rasterSamples_.assign(U(kMaxSamples) + 1, 0.0f);
  return true;
}

void TMigrationVelocity::BeginTrace(double x) {
  if (source_ == 4) return;
  if (source_ == 0) {
    TModelCutBracket& bracket = *bracket_;
    auto& f = VelocityFunctions;
    LoadBracketingModelCuts(f.TwoDModelFileNames, f.TwoDModelFileCount, static_cast<float>(x), bracket, true);
    // The starting velocity is the weighted mean of the first values of both cuts: weights 0.25
    // and 0.75 with velocities 0.1 and 0.12 give 0.115.
    const float initial =
        bracket.LeftWeight * bracket.LeftVelocities[1] + bracket.RightWeight * bracket.RightVelocities[1];
    // The cuts are read with their velocities per data time unit already.
    VelocityFromModelCuts(bracket, initial, 1, samples_, start_, dt_, true, false, trace_, 1);
    return;
  }
  if (source_ == 1) {
    for (std::int32_t i = 1; i <= samples_; ++i) {
      float v = 0;
      VelocityFromAdaptationItems(static_cast<float>(x), static_cast<float>(start_ + (i - 1) * dt_), v,
                                  static_cast<float>(dt_), Header.TraceIncrement, "ALLE");
      // Unlike the model cuts above, the adaptations still need the conversion to data units.
      trace_[U(i)] = v * factor_;
    }
    return;
  }
  RasterTrace(x);
}

void TMigrationVelocity::RasterTrace(double x) {
  const TVelocityRaster& r = raster_;
  const std::int32_t nr = r.Samples;
  std::fill(rasterSamples_.begin(), rasterSamples_.end(), 0.0f);
  double position = x;
  if (r.TraceIncrement > 0) {
    // Snaps x to the nearest raster trace; positions beyond either end use the first or last one.
    // With a profile start of 10 and an increment of 0.5, x = 11.3 gives k = round(2.6) = 3 and
    // position 11.5.
    const std::int64_t k = std::clamp<std::int64_t>(platform::Round((x - r.ProfileStart) / r.TraceIncrement),
                                                    0, std::max(0, r.Traces - 1));
    position = r.ProfileStart + static_cast<double>(k) * r.TraceIncrement;
  }
  // The record is read in the raster's own layout.
  const TTraceRecord16 keptHeader = TraceIo.TraceHeaderRecord;
  // This count belongs to the data being migrated. It is set to the raster's length for this one
  // read and put back directly after it, together with the trace header.
  const auto keptSamples = Header.SamplesPerTrace;
  Header.SamplesPerTrace = static_cast<decltype(Header.SamplesPerTrace)>(nr);
  ReadTraceAtDistance(r.DataFile, r.RecordLength, r.FormatCode, r.Traces, nr, position, r.StartValue,
                      r.ProfileStart, r.StartValue, r.TraceIncrement > 0 ? r.TraceIncrement : 1.0,
                      r.VerticalIncrement > 0 ? r.VerticalIncrement : 1.0, rasterSamples_.data());
  Header.SamplesPerTrace = keptSamples;
  TraceIo.TraceHeaderRecord = keptHeader;
  float* s = rasterSamples_.data();
  // The first sample decides for the whole trace: a value of 1 or more with a ns or ps time axis
  // means relative permittivities, converted by v = 0.3 / sqrt(eps), so 9 becomes 0.1. Samples of
  // zero or less stay as they are.
  if (nr >= 1 && s[1] >= 1 && RadarTimeUnit())
    for (std::int32_t m = 1; m <= nr; ++m)
      if (s[m] > 0) s[m] = 0.3f / std::sqrt(s[m]);
  // Interval velocities are replaced by the velocity accumulated from the top down to each sample.
  // T, S and V carry over from sample to sample, so the loop has to run downwards from 1.
  if (source_ == 3) {
    double T = 0, S = 0, V = 0, Dt = 0;
    for (std::int32_t m = 1; m <= nr; ++m) {
      if (!r.DepthSampled()) {
        AccumulateVelocityForTimeStep(T, r.VerticalIncrement, V, s[m], S, 1);
        s[m] = static_cast<float>(V);
      } else {
        // The accumulation works in data units. Its result is divided by factor_ again because the
        // last loop of this method multiplies every sample by it.
        const double u = s[m] * factor_;
        AccumulateVelocity(T, Dt, V, u, r.VerticalIncrement, S, 1);
        if (T > 0) s[m] = static_cast<float>(S / T / factor_);
      }
    }
  }
  const double rdt = r.DepthSampled() ? dt_ : r.VerticalIncrement;
  if (r.DepthSampled()) {
    // Each depth sample's velocity goes to the data sample at its two-way
    // time; the samples between take the one above.
    std::vector<float> timed(U(nr) + 1, 0.0f);
    std::vector<char> set(U(nr) + 1, 0);
    for (std::int32_t m = 1; m <= nr; ++m) {
      const double z = (m - 1) * static_cast<double>(r.VerticalIncrement) + r.StartValue;
      const double u = s[m] * factor_;
      if (!(u > 0) || !(dt_ > 0)) continue;
      // For example z = 1, u = 0.1, start 0 and dt 0.5 give a two-way time of 20 and k = 41. If
      // several depths round to the same k, the later one in the loop stays.
      const std::int64_t k = platform::Round((2 * z / u - start_) / dt_) + 1;
      if (k < 1 || k > nr) continue;
      timed[U(k)] = s[m];
      set[U(k)] = 1;
    }
    // Sample 1 needs a value of its own, because the fill below copies each gap from the sample
    // before it.
    if (!set[1]) timed[1] = s[1];
    for (std::int32_t k = 2; k <= nr; ++k)
      if (!set[U(k)]) timed[U(k)] = timed[U(k - 1)];
    std::copy(timed.begin(), timed.end(), rasterSamples_.begin());
  }
  // After the mapping above a depth raster lies on the data's start and step; a time raster keeps
  // its own.
  const double t0 = r.DepthSampled() ? start_ : r.StartValue;
  for (std::int32_t i = 1; i <= samples_; ++i) {
    const double t = start_ + (i - 1) * dt_;
    // Takes the nearest raster sample without interpolation. Clamping extends the first and last
    // raster values to data times outside the raster.
    const std::int64_t m = rdt > 0 ? std::clamp<std::int64_t>(platform::Round((t - t0) / rdt) + 1, 1, nr) : 1;
    trace_[U(i)] = factor_ * rasterSamples_[U(m)];
  }
}

bool ReadTopographyTable(const std::string& fileName, bool depths, TTopographyTable& table, bool& stop) {
  table = TTopographyTable{};
  platform::TTextReader reader;
  if (!reader.Open(fileName)) {
    platform::ShowErrorOk("error during opening topography file " + fileName);
    stop = true;
    return false;
  }
  while (!reader.Eof() && static_cast<std::int32_t>(table.X.size()) < kMaxTopographyPoints) {
    std::array<double, 3> v{};
    // A blank or text line ends the table too; as the first line it leaves the table empty, which
    // is reported as a read error below.
    if (LeadingNumbers(reader.ReadLine(), v) < 3) break;
    table.X.push_back(static_cast<float>(v[0]));
    table.Y.push_back(static_cast<float>(v[1]));
    table.Z.push_back(static_cast<float>(depths ? -v[2] : v[2]));
  }
  if (table.X.empty()) {
    platform::ShowErrorOk("error during reading topography file " + fileName);
    stop = true;
    return false;
  }
  if (static_cast<std::int32_t>(table.X.size()) == kMaxTopographyPoints)
    platform::ShowWarning("max. number " + std::to_string(kMaxTopographyPoints) +
                          " of topographic values reached");
  return true;
}

float InterpolateSurfaceElevation(const TTopographyTable& table, double x, double y, bool squaredDistance) {
  std::array<double, 5> best{};
  std::array<float, 5> z{};
  std::array<bool, 5> has{};
  for (std::size_t p = 0; p < table.X.size(); ++p) {
    const double dx = table.X[p] - x, dy = table.Y[p] - y;
    // The half-open tests put each point into exactly one quadrant; a point at (x, y) itself falls
    // into quadrant 1 with distance 0.
    const std::size_t q = dx >= 0 ? (dy >= 0 ? 1 : 2) : (dy < 0 ? 3 : 4);
    const double d = squaredDistance ? dx * dx + dy * dy : std::sqrt(dx * dx + dy * dy);
    if (!has[q] || d < best[q]) {
      has[q] = true;
      best[q] = d;
      z[q] = table.Z[p];
    }
  }
  double sum = 0, weights = 0;
  for (std::size_t q = 1; q <= 4; ++q) {
    if (!has[q]) continue;
    // Returned before the division by the distance, which would be zero here.
    if (best[q] == 0) return z[q];
    // With elevation 10 at distance 1 and 20 at distance 3 the result is 12.5; with squared
    // distances the weights are 1 and 1/9 and it is 11. Empty quadrants add nothing, and an empty
    // table gives 0.
    sum += z[q] / best[q];
    weights += 1 / best[q];
  }
  return weights > 0 ? static_cast<float>(sum / weights) : 0.0f;
}
