// "correct 3Dtopography" of a 3D file of 200 lines of 200 traces (256
// 32-bit samples) from a topography file of 65000 points over the area,
// each trace's elevation interpolated from the nearest point of every
// quadrant, beside the plain copy of the same file as a step writes its
// output (every record read and written, then committed with its parameter
// file) in the same run (aim: at most 3 times the copy).
#include "BenchProject.h"
#include "Volume3DBenchFiles.h"
#include "datafile/ProjectTree.h"
#include "model/ProcessingStatus.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "processing/TraceEditDispatcher.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>

namespace {

constexpr int kTracesPerLine = 200, kLines = 200, kTraces = kLines * kTracesPerLine, kSamples = 256;
constexpr int kPointsX = 260, kPointsY = 250; // 65000 points

class BenchProject : public TBenchProject {
public:
  BenchProject() : TBenchProject("topography3dbench") {}
  std::string Cube() const { return File("ROHDATA/CUBE1.DAT"); }
  std::string Copy() const { return File("PROCDATA/COPY.DAT"); }
  std::string Topography() const { return File("ROHDATA/TOPO.TXT"); }
};

BenchProject& Project() {
  static BenchProject project;
  static const bool written = [] {
    const bool cube = WriteBench3DFile(project.Cube(), kLines, kTracesPerLine, kSamples, [](int t) {
      for (int i = 1; i <= kSamples; ++i)
        TraceIo.TraceSamples[static_cast<std::size_t>(i)] = static_cast<float>(500 * std::sin(i * 0.07 + t * 0.013));
    });
    // A gently rolling surface over the 10 m × 10 m area of the traces and
    // a little beyond, the points off the raster by a few centimetres.
    std::ofstream topo(project.Topography());
    for (int i = 0; i < kPointsX; ++i)
      for (int j = 0; j < kPointsY; ++j) {
        const double x = -0.2 + i * 10.4 / (kPointsX - 1) + 0.01 * std::sin(i * 7.1 + j * 3.3);
        const double y = -0.2 + j * 10.4 / (kPointsY - 1) + 0.01 * std::cos(i * 2.9 + j * 5.3);
        topo << x << ' ' << y << ' ' << 100 + std::sin(x * 0.6) + 0.5 * std::cos(y * 0.4) << '\n';
      }
    return cube && topo.good();
  }();
  (void)written;
  return project;
}

void BM_CopyCommitted(benchmark::State& state) {
  BenchProject& project = Project();
  RunCommittedCopy(state, project.Cube(), project.Copy(), kTraces);
}
BENCHMARK(BM_CopyCommitted)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Correct3DTopography(benchmark::State& state) {
  BenchProject& project = Project();
  platform::Dialogs::EnableTestMode();
  Settings = TSettings{};
  Settings.ProjectDirectory = project.Root();
  for (auto _ : state) {
    state.PauseTiming();
    LoadBenchInput(project.Cube());
    ProjectNameInputs.TopographyFileName = project.Topography();
    StepGlobals = TStepGlobals{};
    StepGlobals.StepName = "correct 3Dtopography";
    StepGlobals.ProcessingLabel = 3;
    StepGlobals.StepFilterValue4 = 100;
    ProcessingStatus = TProcessingStatusChannel{};
    state.ResumeTiming();
    bool abort = false, found = false;
    RunTraceEditStep(abort, ProcessingStatus.CancelRequested, found, nullptr, nullptr, nullptr, nullptr, true, true);
    if (abort || !found || ProcessingStatus.CancelRequested) {
      state.SkipWithError(("step failed: " + platform::Dialogs::LastText()).c_str());
      break;
    }
  }
  SetTraceRate(state, kTraces);
}
BENCHMARK(BM_Correct3DTopography)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
