/*
 * Supplies the trace loop of the filter dispatcher with hooks for steps that need more than the
 * current trace. The Prepare hooks leave their results in StepFilterValue3, in the output grid or
 * in run.ReferenceTrace, where the filters can find them. For "background removal" two further
 * hooks work per trace: one rebuilds the reference when the ensemble changes, the other tells
 * which traces lie outside the chosen range.
 */
#include "processing/TraceFilterLoopSteps.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "model/StepGlobals.h"
#include "processing/BackgroundRemoval.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/TimeAxisSteps.h"
#include "processing/TraceStatistics.h"

#include <algorithm>

namespace {

constexpr float kMaxMedianSlopePercent = 100;

// Filter value 2 is a slope in percent of the file's largest jump between
// neighbouring samples; only jumps above it are median-filtered.
bool PrepareMedianThreshold(TFilterLoopRun& run) {
  TStepGlobals& g = StepGlobals;
  if (g.StepFilterValue2 > 0) {
    g.StepFilterValue2 = std::min(g.StepFilterValue2, kMaxMedianSlopePercent);
    float largestJump = 0;
    ScanFileMaxAmplitude(run.Input, largestJump, 1);
    // A largest jump of 2000 and a slope of 5 percent give a threshold of 100. Without a positive
    // slope the threshold is 0.
    g.StepFilterValue3 = g.StepFilterValue2 * 0.01f * largestJump;
  } else {
    g.StepFilterValue3 = 0;
  }
  return true;
}

bool PrepareNoiseAmplitude(TFilterLoopRun&) {
  // StepFilterValue3 is the result here and loses whatever it held before.
  GetMaxAbsAmplitudeOfFile(Header.DataFileNames[1], StepGlobals.StepFilterValue3);
  return true;
}

bool PrepareTimeAxisGrid(TFilterLoopRun& run) {
  PrepareTimeAxisOutputGrid(run.InputSamples);
  return true;
}

double TracePosition(std::int32_t trace) {
  return ProfileRange.ProfileStart + (trace - 1) * static_cast<double>(Header.TraceIncrement);
}

// The background is read through a file of its own: the loop's input keeps
// its position, and the current trace header is kept around the reads.
template <typename Body> void WithBackgroundFile(Body body) {
  const TTraceHeaderRecord current = TraceIo.TraceHeader();
  platform::TBinaryFile file(Header.DataFileNames[1]);
  // If the file cannot be opened, body does not run and the reference trace stays as it was.
  if (file.OpenRead(TraceRecordLength())) {
    body(file);
    file.Close();
  }
  file.IOResult();
  TraceIo.TraceHeader() = current;
}

bool PrepareBackground(TFilterLoopRun& run) {
  std::span<float> reference(*run.ReferenceTrace);
  // The per-ensemble choice falls to the default branch, since RebuildEnsembleBackground builds
  // that background during the loop.
  switch (StepGlobals.StepOption1) {
  case kBackgroundWholeProfile:
    WithBackgroundFile([&](platform::TBinaryFile& file) {
      AverageTracesInWindow(file, 1, Header.TraceCount, reference, run.ReferenceImage);
    });
    break;
  case kBackgroundDistanceRange:
  case kBackgroundDistanceRangeOnly:
    WithBackgroundFile([&](platform::TBinaryFile& file) {
      std::int32_t length = 0;
      BuildAverageTraceOfRange(reference.data(), file, length, false, run.ReferenceImage, run.ReferenceMean);
    });
    break;
  case kBackgroundExternalTrace:
    CopyExternalBackground(reference);
    break;
  default:
    break;
  }
  return true;
}

// Per ensemble: a trace of another ensemble starts the next background,
// averaged over that ensemble's traces.
void RebuildEnsembleBackground(TFilterLoopRun& run) {
  if (StepGlobals.StepOption1 != kBackgroundPerEnsemble) return;
  const std::int32_t ensemble = TraceIo.TraceHeader().EnsembleNumber;
  // Trace 1 forces a rebuild, so a CurrentEnsemble left over from elsewhere cannot suppress the
  // first background.
  if (run.TraceNumber != 1 && ensemble == run.CurrentEnsemble) return;
  run.CurrentEnsemble = ensemble;
  WithBackgroundFile([&](platform::TBinaryFile& file) {
    std::int32_t first = run.TraceNumber, last = first, found = 0, minOffset = first, firstOut = first;
    FindMinOffsetTraceInEnsemble(first, last, found, file, minOffset, firstOut);
    AverageTracesInWindow(file, first, last, std::span<float>(*run.ReferenceTrace), run.ReferenceImage);
  });
}

bool OutsideBackgroundRange(const TFilterLoopRun& run) {
  const TStepGlobals& g = StepGlobals;
  if (g.StepOption1 != kBackgroundDistanceRangeOnly) return false;
  // The two limits may be given in either order, and a trace exactly on a limit counts as inside.
  // With start 10 and increment 0.5, trace 5 lies at 12.
  const double x = TracePosition(run.TraceNumber);
  return x < std::min(g.StepFilterValue3, g.StepFilterValue4) ||
         x > std::max(g.StepFilterValue3, g.StepFilterValue4);
}

} // namespace

void AddTraceFilterLoopSteps(TTraceLoopStepTable& table) {
  auto& t = table.Steps;
  t["medianfilter"].Prepare = PrepareMedianThreshold;
  t["add random noise"].Prepare = PrepareNoiseAmplitude;
  t["time cut"].Prepare = PrepareTimeAxisGrid;
  t["move starttime"].Prepare = PrepareTimeAxisGrid;
  TTraceLoopStepHooks& background = t["background removal"];
  background.Prepare = PrepareBackground;
  background.BeforeFilter = RebuildEnsembleBackground;
  background.CopyTrace = OutsideBackgroundRange;
}
