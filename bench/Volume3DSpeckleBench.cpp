// The time-slice "speckle filter" ("use 3D-data") of a 3D file of 200 lines
// of 200 traces of 256 samples, beside the 2D speckle filter run on the same
// 256 slices written as profiles of 200 traces of 200 samples (aim: the
// slice filter at most 1.3 times the 2D filter of its slices).
#include "BenchProject.h"
#include "Volume3DBenchFiles.h"
#include "model/ProcessingStatus.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "processing/TraceEditDispatcher.h"
#include "processing/TraceEditShared.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 200, kPerLine = 200, kSamples = 256;

float Speckled(int line, int position, int sample) {
  return static_cast<float>(((line * 37 + position * 11 + sample * 5) % 17) * 10 +
                            ((line * 7 + position * 13) % 61 == 0 ? 400 : 0) + sample);
}

class BenchProject : public TBenchProject {
public:
  BenchProject() : TBenchProject("volume3dspecklebench") {}
  std::string Cube() const { return File("ROHDATA/CUBE1.DAT"); }
  std::string Slice(int s) const { return File("ROHDATA/SLICE" + std::to_string(s) + ".DAT"); }
};

// The static initialiser writes the cube and the slices once, at the first call; later calls hand
// back the same project.
BenchProject& Project() {
  static BenchProject project;
  static const bool written = [] {
    bool ok = WriteBench3DFile(project.Cube(), kLines, kPerLine, kSamples, [](int t) {
      const int line = (t - 1) / kPerLine + 1, position = (t - 1) % kPerLine + 1;
      for (int i = 1; i <= kSamples; ++i) TraceIo.TraceSamples[static_cast<std::size_t>(i)] = Speckled(line, position, i);
    });
    // Slice s as a profile: a trace per position, a sample per line.
    for (int s = 1; s <= kSamples && ok; ++s)
      ok = WriteBenchProfile(project.Slice(s), kPerLine, kLines, [s](int position) {
        for (int line = 1; line <= kLines; ++line)
          TraceIo.TraceSamples[static_cast<std::size_t>(line)] = Speckled(line, position, s);
      });
    return ok;
  }();
  (void)written;
  return project;
}

// Passes the step its parameters through globals, set anew on each call so that no step setting or
// cancel request carries over. True only when the dispatcher found the step and neither abort nor
// cancel was set.
bool RunSpeckle(const std::string& input, bool slices) {
  LoadBenchInput(input);
  StepGlobals = TStepGlobals{};
  StepGlobals.StepName = "speckle filter";
  StepGlobals.StepDialogCode = 10;
  StepGlobals.ProcessingLabel = 3;
  StepGlobals.StepFilterValue1 = 3;
  StepGlobals.StepFilterValue2 = 2;
  TraceEditDialogControls.SpeckleRadioGroup = 2;
  TraceEditDialogControls.TimeSliceCheckBox = slices;
  ProcessingStatus = TProcessingStatusChannel{};
  bool abort = false, found = false;
  RunTraceEditStep(abort, ProcessingStatus.CancelRequested, found, nullptr, nullptr, nullptr, nullptr, true, true);
  TraceEditDialogControls.TimeSliceCheckBox = false;
  return found && !abort && !ProcessingStatus.CancelRequested;
}

// Called ahead of the timed loop, so that the first call of Project() writes its files outside the
// measurement.
void Prepare() {
  BenchProject& project = Project();
  platform::Dialogs::EnableTestMode();
  Settings = TSettings{};
  Settings.ProjectDirectory = project.Root();
}

void BM_SpeckleOfTheSlicesAsProfiles(benchmark::State& state) {
  Prepare();
  // One iteration takes all 256 slices, 256 x 200 x 200 = 10,240,000 samples, as many as one run
  // over the cube, so the two times compare directly.
  for (auto _ : state)
    for (int s = 1; s <= kSamples; ++s)
      if (!RunSpeckle(Project().Slice(s), false)) {
        state.SkipWithError(("step failed: " + platform::Dialogs::LastText()).c_str());
        return;
      }
}
// Wall-clock time, so that waiting for files and work on other threads count too.
BENCHMARK(BM_SpeckleOfTheSlicesAsProfiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpeckleOfTimeSlices(benchmark::State& state) {
  Prepare();
  for (auto _ : state)
    if (!RunSpeckle(Project().Cube(), true)) {
      state.SkipWithError(("step failed: " + platform::Dialogs::LastText()).c_str());
      return;
    }
}
BENCHMARK(BM_SpeckleOfTimeSlices)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
