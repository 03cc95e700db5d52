/*
 * Resamples each trace of a time section onto an even depth grid and turns the header's vertical
 * axis from time into depth. The step copies the input's time axis into TDepthAxis, overwrites the
 * header globals with the depth grid, and then maps trace by trace in one of two directions.
 * Velocities given by depth, or constant, go through MapBackward, which asks each depth for its
 * time; velocities given by time sample go through MapForward, which sends each time sample to its
 * depth. Sample arrays count from 1.
 */
#include "processing/TimeDepthConversion.h"

#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/MigrationVelocities.h"
#include "processing/TwoDStepFrame.h"
#include "signal/VelocityFile1D.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::size_t U(std::int64_t i) { return static_cast<std::size_t>(i); }

// The input's time axis and the output's depth axis side by side, both with N samples. T0 and Dt
// have to be copied here before the header globals take the depth grid.
struct TDepthAxis {
  std::int32_t N = 0;
  double ZMin = 0, Dz = 0;
  double T0 = 0, Dt = 0; // the input's time axis
  float Factor = 1;
};

// Output sample k takes the input sample at the two-way time of its depth.
void MapBackward(const TDepthAxis& a, const float* velocity, const float* in, float* out) {
  for (std::int32_t k = 1; k <= a.N; ++k) {
    const double z = a.ZMin + (k - 1) * a.Dz;
    // Half the velocity turns two-way time into depth. With velocity 0.5, Factor 1, T0 0 and Dt
    // 0.5, depth 1 gives w = 0.25, time 4 and i = 8 + 1 = 9. A velocity of 0 or less leaves i at
    // 0, which writes 0 and avoids the division.
    const double w = velocity[k] * a.Factor / 2;
    std::int64_t i = 0;
    if (w > 0) i = static_cast<std::int64_t>(std::trunc((z / w - a.T0) / a.Dt)) + 1;
    out[k] = i >= 1 && i <= a.N ? in[i] : 0.0f;
  }
}

// Every input sample goes to the depth sample of its own depth; gaps repeat
// the sample above, below the deepest one the output is 0.
void MapForward(const TDepthAxis& a, const TMigrationVelocity& velocity, const float* in, float* out) {
  std::vector<char> set(U(a.N) + 1, 0);
  std::int32_t end = 0;
  for (std::int32_t i = 1; i <= a.N; ++i) {
    const double t = (i - 1) * a.Dt + a.T0;
    const double z = t * velocity.At(i) / 2;
    const std::int64_t k = a.Dz > 0 ? platform::Round((z - a.ZMin) / a.Dz) + 1 : 1;
    if (k >= 1 && k <= a.N) {
      out[k] = in[i];
      set[U(k)] = 1;
      end = static_cast<std::int32_t>(k);
    } else if (i == a.N) {
      // A last sample that falls off the grid moves the end to N, so the gap filling runs down to
      // the bottom sample and no zeros follow.
      end = a.N;
    }
  }
  // Starts at 2 because sample 1 has none above it; if nothing landed there it keeps the 0 from
  // the caller's clearing.
  for (std::int32_t k = 2; k <= end; ++k)
    if (!set[U(k)]) out[k] = out[k - 1];
  for (std::int32_t k = end + 1; k <= a.N; ++k)
    out[k] = 0;
}

bool CheckRaster(const TMigrationVelocity& velocity, bool& stop) {
  const TVelocityRaster& r = velocity.Raster();
  if (r.Samples < HeaderState.SavedSamples) {
    platform::ShowErrorOk(
        "number of y-datapoints of rasterfile must be >= number of samples of the profile to "
        "be timeconverted - please use 2D-filter expand in y-dir. for the velocity rasterfile");
    stop = true;
    return false;
  }
  if (r.VerticalUnit != Header.TimeDimension && !r.DepthSampled()) {
    platform::ShowErrorOk(
        "timedimension of the velocity rasterfile wrong - must be equal to the timedimension of "
        "the original profile or equal meter or foot");
    stop = true;
    return false;
  }
  return true;
}

} // namespace

void TimeDepthConversion(TTwoDStepArgs& args) {
  if (!(Header.TimeIncrement > 0)) return;
  bool& stop = args.Cancel;
  if (RefuseOutputOverInput(stop)) return;
  TDepthAxis axis;
  axis.N = HeaderState.SavedSamples > 0 ? HeaderState.SavedSamples : Header.SamplesPerTrace;
  axis.T0 = Header.StartTime;
  axis.Dt = Header.TimeIncrement;
  float perBase = 1;
  GetVelocityUnitFactor(axis.Factor, perBase, Settings.VelocityDimension, true);
  // This choice replaces the caller's velocity source and depth range: constant velocity, from 0
  // to the depth of the last sample. With 1001 samples at 0.5, velocity 0.1 and factor 1 the range
  // ends at 1000 x 0.5 x 0.5 x 0.1 = 25. The values go into args, so RecordAppliedStep gets them
  // too.
  if (args.Option3 == 1) {
    args.Option2 = 4;
    args.FilterValue1 = 0;
    args.FilterValue2 = static_cast<float>((axis.N - 1) * axis.Dt * 0.5 * args.FilterValue3 * axis.Factor);
    if (!(args.FilterValue3 > 0)) {
      platform::ShowErrorOk("velocity smaller/equal 0");
      stop = true;
      return;
    }
  }
  axis.ZMin = args.FilterValue1;
  if (axis.N > 1 && !(args.FilterValue2 > args.FilterValue1)) {
    platform::ShowErrorOk("max.depth must be greater than min.depth");
    stop = true;
    return;
  }
  const std::int32_t source = std::clamp(args.Option2, 0, 4);
  TMigrationVelocity velocity;
  if (source != 0 && !velocity.Prepare(source, args.FilterValue3, axis.N, axis.T0, axis.Dt,
                                       ProjectNameInputs.SecondDataFileName)) {
    stop = true;
    return;
  }
  if ((source == 2 || source == 3) && !CheckRaster(velocity, stop)) return;
  axis.Dz = axis.N > 1 ? (args.FilterValue2 - args.FilterValue1) / (axis.N - 1) : Header.TimeIncrement;
  if (axis.N > 1) Header.TimeIncrement = static_cast<float>(axis.Dz);
  Header.StartTime = axis.ZMin;
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  // v starts out filled with the constant velocity, which is what source 4 uses; source 0
  // overwrites it for each trace.
  std::vector<float> out(U(kMaxSamples) + 1, 0.0f), v(U(kMaxSamples) + 1, args.FilterValue3);
  TModelCutBracket bracket;
  for (std::int32_t j = 1; j <= Header.TraceCount; ++j) {
    std::fill(out.begin(), out.end(), 0.0f);
    if (!ReadStepInputTrace(files, j)) {
      TraceReadCutShort(Header.DataFileNames[1], j);
      stop = true;
      break;
    }
    const double x = PlotSettings.UseTraceHeaderDistances
                         ? static_cast<double>(+TraceIo.TraceHeader().Distance)
                         : (j - 1) * static_cast<double>(Header.TraceIncrement) + ProfileRange.ProfileStart;
    const float* in = TraceIo.TraceSamples.data();
    if (source == 0) {
      auto& f = VelocityFunctions;
      LoadBracketingModelCuts(f.TwoDModelFileNames, f.TwoDModelFileCount, static_cast<float>(x), bracket,
                              true);
      const float initial =
          bracket.LeftWeight * bracket.LeftVelocities[1] + bracket.RightWeight * bracket.RightVelocities[1];
      VelocityFromModelCuts(bracket, initial, 1, axis.N, axis.ZMin, axis.Dz, false, false, v, 1);
    }
    if (source == 0 || source == 4) {
      // Cut velocities are per data time unit already; the constant is in the display unit.
      TDepthAxis backward = axis;
      if (source == 0) backward.Factor = 1;
      MapBackward(backward, v.data(), in, out.data());
    } else {
      // The header record is put back after BeginTrace, so the output trace carries the input's
      // header even if loading the velocities used the same record.
      const TTraceRecord16 header = TraceIo.TraceHeaderRecord;
      velocity.BeginTrace(x);
      TraceIo.TraceHeaderRecord = header;
      MapForward(axis, velocity, in, out.data());
    }
    WriteStepOutputTrace(files, out.data(), stop);
    ReportTraceProgress(files.Written, stop, args.Memo, args.InputImage, args.OutputImage, axis.N, axis.N,
                        out.data());
    if (stop) break;
  }
  RecordAppliedStep(args);
  // Changed after the loop, since CheckRaster compares with the time unit, and before the commit.
  Header.TimeDimension = Header.DistanceDimension;
  if (Settings.AxisLanguage == 0) Header.YAxisName = "DEPTH[" + Header.DistanceDimension + "]";
  if (Settings.AxisLanguage == 1) Header.YAxisName = "TIEFE[" + Header.DistanceDimension + "]";
  if (!CommitStepOutput(files)) stop = true;
}

void AddTimeDepthConversionRoutines(TTwoDRoutineTable& table) {
  table.Routines["TimeDepthConversion"] = TimeDepthConversion;
}
