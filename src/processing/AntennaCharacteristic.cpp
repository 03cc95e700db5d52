/*
 * Weights a section by an angle-dependent antenna amplitude in the frequency-wavenumber domain.
 * The step reads the section into the shared work array, scales the array in place, and then
 * either transforms it back and writes traces or writes its amplitudes as an image. The global
 * header is adjusted before the output files are opened, since it describes what will be written.
 * Once the section has been read, each way out releases the work array.
 */
#include "processing/AntennaCharacteristic.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "processing/FkFilterStep.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::int32_t kMaxOutputTraces = 1048576;

// Uses the caller's buffer if there is one, else allocates one held by own, which must therefore
// outlive the returned pointer.
float* WorkTrace(TTwoDStepArgs& args, std::unique_ptr<TSampleArray>& own) {
  if (args.WorkTrace) return args.WorkTrace;
  own = std::make_unique<TSampleArray>();
  return own->data();
}

double AngleOf(bool linearAngle, double C, double omega, double kappa) {
  if (linearAngle) return std::atan(C * kappa / omega);
  // The sine of the angle is C / a, so C = 0.05 and a = 0.1 give 30 degrees. At |a| <= C the sine
  // would reach or pass 1, and the angle is pinned to 90 degrees with the sign of a.
  const double a = omega / kappa;
  if (std::fabs(a) <= C) return a >= 0 ? kPi / 2 : -kPi / 2;
  return std::asin(std::clamp(C / a, -1.0, 1.0));
}

} // namespace

const TAntennaPatternTable& AntennaPatternTable() {
  static const TAntennaPatternTable table = [] {
    const float amplitudes[37] = {0.01f,  0.043f, 0.114f, 0.2f,   0.243f, 0.4f,   0.771f, 0.971f,
                                  1.0f,   0.829f, 0.743f, 0.629f, 0.6f,   0.543f, 0.486f, 0.486f,
                                  0.486f, 0.486f, 0.471f, 0.486f, 0.486f, 0.486f, 0.486f, 0.543f,
                                  0.6f,   0.629f, 0.743f, 0.829f, 1.0f,   0.971f, 0.771f, 0.4f,
                                  0.243f, 0.2f,   0.114f, 0.043f, 0.01f};
    TAntennaPatternTable t{};
    // Rows are 5 degrees apart: k = 0 is -90, k = 18 is 0 and k = 36 is +90 degrees, stored in
    // radians.
    for (int k = 0; k < 37; ++k)
      t[static_cast<std::size_t>(k)] = {static_cast<float>((-90 + 5 * k) * kPi / 180), amplitudes[k]};
    return t;
  }();
  return table;
}

float AntennaAmplitude(const TAntennaPatternTable& table, double theta) {
  std::size_t k = 0;
  // Stops at the last pair of rows at the latest, so k + 1 stays valid. For 2.5 degrees k ends at
  // 18, and the result lies halfway between 0.471 and 0.486, about 0.4785.
  while (k + 2 < table.size() && theta > table[k + 1].first)
    ++k;
  const auto [a0, g0] = table[k];
  const auto [a1, g1] = table[k + 1];
  return static_cast<float>(g0 + (g1 - g0) * (theta - a0) / (a1 - a0));
}

void ApplyAntennaPattern(std::int32_t nx, std::int32_t nt, bool divide, bool linearAngle, float dk, float df,
                         float v, TFkArray& a) {
  const TAntennaPatternTable& table = AntennaPatternTable();
  const double u = GetFrequencyUnitFactor();
  // Dividing by the sine of 45 degrees makes both angle rules agree at 45 degrees: with v = 0.1, C
  // is about 0.0707, and an apparent velocity of 0.0707 gives that angle by arctangent and by
  // arcsine.
  const double C = linearAngle ? (v / 2.0) / std::sin(kPi / 4) : v / 2.0;
  const double limit = linearAngle ? v / 4.0 : v / 2.0;
  // r and s start at 1, which keeps zero wavenumber and zero frequency out of the ratios. For nx =
  // 8, r runs to 3 and reaches pairs 1 to 3 and, with negative wavenumber, 8 down to 6.
  for (std::int32_t r = 1; r <= nx / 2 - 1; ++r)
    for (const int sigma : {+1, -1}) {
      const std::int32_t pair = sigma > 0 ? r : nx - r + 1;
      const double kappa = sigma * 2 * kPi * r * static_cast<double>(dk);
      for (std::int32_t s = 1; s <= nt / 2; ++s) {
        const double omega = 2 * kPi * s * static_cast<double>(df) / u;
        float g = AntennaAmplitude(table, AngleOf(linearAngle, C, omega, kappa));
        // The test for 0 prevents a division by zero; such coefficients are removed instead.
        if (divide) g = (g != 0 && std::fabs(omega / kappa) >= limit) ? 1 / g : 0.0f;
        // Row s and its mirror row get the same weight, and so do both columns of a pair, which
        // keeps the phase of each coefficient.
        for (const std::int32_t row : {nt - s + 1, s}) {
          a(row, 2 * pair - 1) *= g;
          a(row, 2 * pair) *= g;
        }
      }
    }
}

void FkAntennaCharacteristic(TTwoDStepArgs& args) {
  // Written as a negation so that a NaN increment is refused too.
  if (!(Header.TimeIncrement > 0)) return;
  bool& stop = args.Cancel;
  if (RefuseOutputOverInput(stop)) return;
  const bool show = args.Option1 == 0;
  float maxAmplitude = 0, df = 0, dk = 0, dt = 0;
  std::int32_t nx = 0, nt = 0;
  TFkArray& a = FkWork.FkWorkArray;
  ReadSectionIntoFkArray(1, Header.TraceCount, 1, Header.SamplesPerTrace, 0, maxAmplitude, df, dk, dt, nx, nt,
                         a, stop, args.Memo, FkFilterStep.FkSectionTaper,
                         show ? kFkReadConstantField : kFkReadPlain);
  if (stop) {
    a.Release();
    return;
  }
  const bool linearAngle = args.Option2 == 1;
  std::unique_ptr<TSampleArray> own;
  float* out = WorkTrace(args, own);
  TTwoDStepFiles files;
  SetOutputDriveNumber();
  if (!show) {
    ApplyAntennaPattern(nx, nt, args.Option1 == 2, linearAngle, dk, df, args.FilterValue1, a);
    TransformFkArrayInverse(maxAmplitude, nx, nt, a, args.Memo, stop);
    if (stop) {
      a.Release();
      return;
    }
    Header.SamplesPerTrace = std::clamp(Header.SamplesPerTrace, 1, kMaxSamples);
    Header.TraceCount = std::clamp(Header.TraceCount, 1, kMaxOutputTraces);
    ProcessingStatus.ProgressBar1.SetMax(Header.TraceCount);
    ProcessingStatus.ProgressBar1.SetStep(50);
    if (!OpenStepFiles(files, stop)) {
      a.Release();
      return;
    }
    const std::int32_t samples = Header.SamplesPerTrace;
    for (std::int32_t k = 1; k <= Header.TraceCount; ++k) {
      if (!ReadStepInputTrace(files, k)) {
        stop = true;
        break;
      }
      for (std::int32_t i = 1; i <= samples; ++i)
        out[i] = (k <= nx && i <= nt) ? a(i, 2 * k - 1) : 0.0f;
      TraceIo.TraceHeader().TraceNumber = k;
      WriteStepOutputTrace(files, out, stop);
      ReportTraceProgress(files.Written, stop, args.Memo, args.InputImage, args.OutputImage,
                          files.InputSamples, samples, out);
      if (stop) break;
    }
  } else {
    ApplyAntennaPattern(nx, nt, false, linearAngle, dk, df, args.FilterValue1, a);
    SetSpectrumHeader(nx, nt, df, dk);
    ProcessingStatus.ProgressBar1.SetMax(nx);
    ProcessingStatus.ProgressBar1.SetStep(50);
    if (!OpenStepFiles(files, stop)) {
      a.Release();
      return;
    }
    for (std::int32_t h = 1; h <= nx; ++h) {
      // Only half of the nt rows are written, as the other half mirrors them.
      for (std::int32_t l = 1; l <= nt / 2; ++l)
        out[l] = FkSpectrumAmplitude(a, h, l, nx, nt);
      FillSyntheticTraceHeader(h);
      WriteStepOutputTrace(files, out, stop);
      ReportTraceProgress(files.Written, stop, args.Memo, args.InputImage, args.OutputImage,
                          files.InputSamples, Header.SamplesPerTrace, out);
      if (stop) break;
    }
  }
  RecordAppliedStep(args);
  // Both branches arrive here, even after a stop in their loops; a failed commit reaches the
  // caller through the same cancel flag.
  if (!CommitStepOutput(files)) stop = true;
  a.Release();
}

void AddAntennaCharacteristicRoutines(TTwoDRoutineTable& table) {
  table.Routines["FkAntennaCharacteristic"] = [](TTwoDStepArgs& a) { FkAntennaCharacteristic(a); };
}
