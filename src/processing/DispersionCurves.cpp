/*
 * Turns a seismic section into an image of amplitude over frequency (traces) and phase velocity or
 * slowness (samples), from which dispersion curves can be picked. One method looks amplitudes up
 * in the f-k spectrum of the section, the other shifts and stacks the trace spectra for a range of
 * slownesses. Both check their range, read the input, then overwrite the global Header with the
 * image's axes and hand a function image(k, j) to a common writer. That order matters: sizes,
 * increments and profile start of the input have to be taken before the header is replaced. The
 * routines reach the caller through a table of names.
 */
#include "processing/DispersionCurves.h"

#include "base/NumericRoutines.h"
#include "base/Transforms.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRamLoaders.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderState.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/FkFilterStep.h"
#include "processing/FkWorkArray.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Both methods divide by the velocity increment and by the velocities.
bool VelocityRangeUsable(const TTwoDStepArgs& a, bool& stop) {
  // Written as a test for valid values, so a NaN in one of the three fails it and ends in the
  // error as well.
  if (a.FilterValue1 > 0 && a.FilterValue3 > 0 && a.FilterValue2 > a.FilterValue1) return true;
  platform::ShowErrorOk("min. phase velocity and velocity increment must be > 0 and smaller than the max. "
                        "phase velocity");
  stop = true;
  return false;
}

// Number of image samples, both ends of the range included: 100 to 500 in steps of 10 gives 40 + 1
// = 41. The clamp keeps at least one sample and no more than a trace buffer takes.
std::int32_t VelocitySamples(const TTwoDStepArgs& a) {
  const std::int64_t n = platform::Round((a.FilterValue2 - a.FilterValue1) / a.FilterValue3) + 1;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 1, kMaxSamples));
}

std::string FrequencyUnit(const std::string& timeUnit) {
  const std::string two = timeUnit.substr(0, 2);
  if (two == "MS" || two == "ms") return "HZ";
  if (two == "\xB5s" || two == "\xB5S" || two == "us" || two == "US") return "KHZ";
  if (two == "ps") return "GHZ";
  return "MHZ";
}

// The image's header: traces are frequencies 0, df, ..., samples the
// y axis from `start` by `increment`.
void SetImageHeader(std::int32_t traces, float df, std::int32_t samples, double start, float increment,
                    const std::string& yUnit, const std::string& yTitle) {
  // Has to be read before TimeDimension is replaced by the unit of the y axis below.
  const std::string unit = FrequencyUnit(Header.TimeDimension);
  Header.SamplesPerTrace = samples;
  Header.StartTime = start;
  Header.TimeIncrement = increment;
  Header.TraceIncrement = df;
  Header.TraceCount = traces;
  Header.TimeDimension = yUnit;
  Header.YAxisName = yTitle + " " + yUnit;
  Header.DistanceDimension = unit;
  Header.XAxisName = "frequency [" + unit + "]";
  ProfileRange.ProfileStart = 0;
  // The first trace is frequency 0, so 51 traces at df = 2 span 0 to 100.
  SetProfileCoordinateRange(0, (traces - 1) * static_cast<double>(df));
  UpdateProfileRangeFromCoordinates(false);
}

// Returns the caller's trace buffer if there is one, otherwise a new one owned by `own`, which
// must therefore live as long as the pointer is used.
float* WorkTrace(TTwoDStepArgs& args, std::unique_ptr<TSampleArray>& own) {
  if (args.WorkTrace) return args.WorkTrace;
  own = std::make_unique<TSampleArray>();
  return own->data();
}

// Writes image(k, j) as trace k, sample j, with synthetic headers.
template <typename Image> void WriteImage(TTwoDStepArgs& args, Image image) {
  // A reference, so a cancel set while progress is reported is seen by the loop. SetImageHeader
  // must have run before, because the loop limits come from Header.
  bool& stop = args.Cancel;
  ProcessingStatus.ProgressBar1.SetMax(Header.TraceCount);
  ProcessingStatus.ProgressBar1.SetPosition(0);
  ProcessingStatus.ProgressBar1.SetStep(50);
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  std::unique_ptr<TSampleArray> own;
  float* out = WorkTrace(args, own);
  for (std::int32_t k = 1; k <= Header.TraceCount; ++k) {
    for (std::int32_t j = 1; j <= Header.SamplesPerTrace; ++j)
      out[j] = image(k, j);
    FillSyntheticTraceHeader(k);
    WriteStepOutputTrace(files, out, stop);
    ReportTraceProgress(files.Written, stop, args.Memo, args.InputImage, args.OutputImage, files.InputSamples,
                        Header.SamplesPerTrace, out);
    if (stop) break;
  }
  RecordAppliedStep(args);
  if (!CommitStepOutput(files)) stop = true;
}

} // namespace

// Samples the amplitude of the f-k spectrum along lines of constant phase velocity, using v = f /
// k. A cancel or failure while reading returns before the header is changed.
void DispersionCurveFk(TTwoDStepArgs& args) {
  if (!(Header.TimeIncrement > 0)) return;
  bool& stop = args.Cancel;
  if (RefuseOutputOverInput(stop) || !VelocityRangeUsable(args, stop)) return;
  // The transform takes the whole section: all traces and all samples.
  args.Option1 = 1;
  args.Option2 = Header.TraceCount;
  args.Option3 = 1;
  args.Option4 = Header.SamplesPerTrace;
  float maxAmplitude = 0, df = 0, dk = 0, dt = 0;
  std::int32_t nx = 0, nt = 0;
  TFkArray& a = FkWork.FkWorkArray;
  ReadSectionIntoFkArray(1, Header.TraceCount, 1, Header.SamplesPerTrace, 0, maxAmplitude, df, dk, dt, nx, nt,
                         a, stop, args.Memo, FkFilterStep.FkSectionTaper, kFkReadPlain);
  if (stop) return;
  float f = 1, perBase = 1;
  GetVelocityUnitFactor(f, perBase, Settings.VelocityDimension, true);
  const std::string velocityUnit = Settings.VelocityDimension;
  const float scale = 1000.0f / GetTimeUnitsPerBaseUnit();
  // Frequencies beyond Nyquist are not in the spectrum.
  const std::int32_t traces =
      std::clamp(platform::Round32Plus(args.FilterValue4 / df, 1), 1, std::max(nt / 2, 1));
  const float vmin = args.FilterValue1, dv = args.FilterValue3;
  SetImageHeader(traces, df, VelocitySamples(args), vmin, dv, velocityUnit, "phase vel.");
  WriteImage(args, [&](std::int32_t k, std::int32_t j) {
    const double frequency = (k - 1) * static_cast<double>(df);
    const double v = (vmin + (j - 1) * static_cast<double>(dv)) * scale;
    const double wavenumber = v > 0 ? frequency / v : 0;
    // Nearest wavenumber column, without interpolation; column 1 is wavenumber 0. With scale 1,
    // frequency 20 and v = 400 give 0.05, which at dk = 0.01 is column 6. Low velocities can lead
    // past the last column, and those samples become 0.
    const std::int64_t column = platform::Round(wavenumber / dk) + 1;
    if (column < 1 || column > nx) return 0.0f;
    const std::int32_t c = static_cast<std::int32_t>(column);
    // Frequencies are read from the last row backwards, k = 1 being row nt; real and imaginary
    // part lie side by side in columns 2c - 1 and 2c.
    return std::hypot(a(nt - k + 1, 2 * c - 1), a(nt - k + 1, 2 * c));
  });
}

// Phase-shift method: for a trial slowness the phase delay expected at each offset is taken out of
// the trace spectra before they are summed. Where the slowness fits the wave, the terms add in
// phase and the magnitude is large; elsewhere they largely cancel.
void DispersionCurvePhaseShift(TTwoDStepArgs& args) {
  if (!(Header.TimeIncrement > 0)) return;
  bool& stop = args.Cancel;
  if (RefuseOutputOverInput(stop) || !VelocityRangeUsable(args, stop)) return;
  // The saved sizes of the input take precedence over those in Header when they are set.
  const std::int32_t samples =
      HeaderState.SavedSamples > 0 ? HeaderState.SavedSamples : Header.SamplesPerTrace;
  const std::int32_t inputTraces = HeaderState.SavedTraces > 0 ? HeaderState.SavedTraces : Header.TraceCount;
  const std::int32_t n = NextPowerOfTwo(samples);
  const double period = n * static_cast<double>(Header.TimeIncrement);
  const float df = static_cast<float>(1000.0 / period);
  TFloatMatrix matrix(static_cast<std::size_t>(inputTraces) + 1,
                      std::vector<float>(static_cast<std::size_t>(samples) + 1, 0.0f));
  if (!ReadProfileIntoFloatMatrix(Header.DataFileNames[1], matrix)) {
    platform::ShowErrorOk("error during reading datafile " + Header.DataFileNames[1]);
    stop = true;
    return;
  }
  // The mean absolute amplitude of the input. It scales the finished image, since the
  // normalisation of the single traces removes their amplitude level.
  double meanAbs = 0;
  for (std::int32_t i = 1; i <= inputTraces; ++i)
    for (std::int32_t s = 1; s <= samples; ++s)
      meanAbs += std::fabs(matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(s)]);
  meanAbs /= std::max<double>(1, static_cast<double>(inputTraces) * samples);

  const float t = 1000.0f / GetTimeUnitsPerBaseUnit();
  const float u = GetDistanceUnitsPerMeter();
  const double traceIncrement =
      HeaderState.SavedTraceIncrement != 0 ? HeaderState.SavedTraceIncrement : Header.TraceIncrement;
  const double profileStart = ProfileRange.ProfileStart;
  float f = 1, perBase = 1;
  GetSlownessUnitFactor(f, perBase, true);
  const std::string slownessUnit = Settings.VelocityDimension;
  const std::int32_t rows = VelocitySamples(args);
  // Rows are evenly spaced in slowness, from the highest velocity to the lowest. For 100 to 500
  // with 41 rows, p runs from 0.002 to 0.01 and dp = 0.008 / 40 = 0.0002. A single row gets dp =
  // 0, which avoids dividing by zero.
  const double pStart = 1.0 / args.FilterValue2;
  const double dp = rows > 1 ? (1.0 / args.FilterValue1 - 1.0 / args.FilterValue2) / (rows - 1) : 0;
  const std::int32_t traces =
      std::clamp(platform::Round32Plus(args.FilterValue4 / df, 1), 1, std::max(n / 2, 1));
  const std::int32_t nf = NextPowerOfTwo(traces);

  // Each trace's spectrum once, normalised to its largest value; bin b
  // (from 1) is frequency (b - 1)·df, its zero-frequency term cleared.
  std::vector<std::vector<std::complex<double>>> spectra(static_cast<std::size_t>(inputTraces));
  std::vector<double> offsets(static_cast<std::size_t>(inputTraces));
  std::vector<float> work(static_cast<std::size_t>(n) + 1);
  for (std::int32_t i = 1; i <= inputTraces; ++i) {
    const std::vector<float>& trace = matrix[static_cast<std::size_t>(i)];
    // Dividing by the largest value keeps strong traces from dominating the stack; a trace of
    // zeros stays zero instead of being divided by 0.
    float largest = 0;
    for (std::int32_t s = 1; s <= samples; ++s)
      largest = std::max(largest, std::fabs(trace[static_cast<std::size_t>(s)]));
    std::fill(work.begin(), work.end(), 0.0f);
    for (std::int32_t s = 1; s <= samples; ++s)
      work[static_cast<std::size_t>(s)] = largest > 0 ? trace[static_cast<std::size_t>(s)] / largest : 0.0f;
    RealFFT(work, n, 1);
    auto& bins = spectra[static_cast<std::size_t>(i - 1)];
    bins.assign(static_cast<std::size_t>(nf) + 1, {});
    for (std::int32_t b = 2; b <= nf && b <= n / 2; ++b)
      bins[static_cast<std::size_t>(b)] = {work[2 * static_cast<std::size_t>(b) - 1],
                                           work[2 * static_cast<std::size_t>(b)]};
    // Position of the trace along the profile in metres, the profile start included. A common
    // start turns all terms of a sum by the same angle and so leaves its magnitude unchanged.
    offsets[static_cast<std::size_t>(i - 1)] = ((i - 1) * traceIncrement + profileStart) / u;
  }
  // image[j][b]: the stack over the traces of the phase-shifted bins; the
  // factor nf is what the inverse and forward transform of the stack of
  // 2·nf values give.
  std::vector<std::vector<float>> image(static_cast<std::size_t>(rows) + 1,
                                        std::vector<float>(static_cast<std::size_t>(traces) + 1, 0.0f));
  for (std::int32_t j = 1; j <= rows; ++j) {
    const double p = (pStart + (j - 1) * dp) / t;
    for (std::int32_t b = 2; b <= traces; ++b) {
      std::complex<double> sum{};
      // Phase per metre of offset for this frequency and slowness. At 20 Hz and p = 0.0025 s/m, a
      // trace at 10 m lags by 20 * 0.0025 * 10 = 0.5 cycle and is turned by -pi.
      const double w = -2 * kPi * (b - 1) * static_cast<double>(df) * p;
      for (std::int32_t i = 0; i < inputTraces; ++i)
        sum += spectra[static_cast<std::size_t>(i)][static_cast<std::size_t>(b)] *
               std::polar(1.0, w * offsets[static_cast<std::size_t>(i)]);
      // Division by the number of traces makes this a mean, so the level does not grow with the
      // length of the profile.
      image[static_cast<std::size_t>(j)][static_cast<std::size_t>(b)] =
          static_cast<float>(nf * std::abs(sum) / (static_cast<double>(n) * inputTraces));
    }
    // Messages are handled every 50 rows so that a cancel can reach `stop` during the long stack.
    // Returning here leaves Header as it was, because the image header is set only after the loop.
    if (j % 50 == 0) {
      ProcessingStatus.ProcessMessages();
      if (stop) return;
    }
  }
  const std::string title = StepGlobals.StepOption5 == 1 ? "slowness" : "phase vel.";
  SetImageHeader(traces, df, rows, pStart, static_cast<float>(dp), slownessUnit, title);
  // The stack is stored by slowness row first, while the writer asks for frequency trace k and
  // sample j, hence the swapped indices. Trace 1, frequency 0, is all zero because the stack
  // starts at bin 2.
  WriteImage(args, [&](std::int32_t k, std::int32_t j) {
    return static_cast<float>(image[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)] * meanAbs);
  });
}

// The keys are the names under which the routines are looked up, so they must stay the same as
// those used by the callers of the table.
void AddDispersionCurveRoutines(TTwoDRoutineTable& table) {
  table.Routines["DispersionCurveFk"] = [](TTwoDStepArgs& a) { DispersionCurveFk(a); };
  table.Routines["DispersionCurvePhaseShift"] = [](TTwoDStepArgs& a) { DispersionCurvePhaseShift(a); };
}
