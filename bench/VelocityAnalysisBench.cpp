// The velocity-analysis window's redraw with every stack view on (model
// image, curves over the ensemble, stack trace, stacks of 10 neighbouring
// ensembles, NMO-corrected ensemble written and plotted) on a 96 x 1 001
// ensemble, beside one plain read of the same 11 ensemble files in the
// same run: the redraw must stay within three reads so that dragging the
// model keeps up. The corrections run on one worker and on the pool with
// every core.
#include "BenchProfile.h"
#include "BenchProject.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "graphics/Palettes.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "processing/TraceLoopWorkers.h"
#include "velocity/AnalysisImages.h"
#include "velocity/AnalysisModel.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kTraces = 96, kSamples = 1001, kEnsembles = 11;

struct TEnsembles {
  TBenchProject Project{"velocity-analysis"};
  std::vector<std::string> Files;
  bool Ready = false;
  TImage Model{300, 600}, Data{700, 600}, DataWork{700, 600}, Nmo{500, 600}, Stack{50, 600}, Adjacent{110, 580};

  TEnsembles() {
    platform::Dialogs::EnableTestMode();
    Settings = TSettings{};
    Settings.ProjectDirectory = Project.Root();
    InitPalettesAtStartup();
    Ready = true;
    for (int e = 1; e <= kEnsembles && Ready; ++e) {
      char name[16];
      std::snprintf(name, sizeof name, "CMP_%04d", e);
      AnalysisDrawing.EnsembleNames.push_back(name);
      Files.push_back(Project.File(std::string("ROHDATA/") + name + ".DAT"));
      Ready = Write(Files.back());
    }
    AnalysisDrawing.CurrentEnsembleIndex = 6;
    AnalysisDrawing.AdjacentCount = 10;
    // Three layers and a half-space, in m and m/s.
    auto& m = AnalysisModel;
    const float z[] = {0, 300, 300, 1100, 1100, 3000, 3000, 6000};
    const float v[] = {1500, 1500, 2000, 2000, 2500, 2500, 3000, 3000};
    for (int i = 0; i < 8; ++i) {
      m.ModelNodeDepth[static_cast<std::size_t>(i + 1)] = z[i];
      VelocityFunctions.ModelNodeVelocity[static_cast<std::size_t>(i + 1)] = v[i];
    }
    m.ModelNodeCount = 7;
    m.ModelMinVelocity = 1000;
    m.ModelMaxVelocity = 4000;
    m.ModelMaxDepth = 3300;
    m.AnalysisShotPosition = -25;
    m.AnalysisFirstTrace = 1;
    m.AnalysisLastTrace = kTraces;
    Header.DataFileNames[8] = Files[5];
    DisplayWindows.AxisMarginLeft = 50;
    DisplayWindows.AxisMarginTop = 40;
    Ready = Ready && PlotAnalysisImage(8, Data, &DataWork);
  }

  // Offsets 25 .. 2400 m, three events on their hyperbolas, 4 ms samples.
  static bool Write(const std::string& file) {
    if (!WriteBenchProfile(file, kTraces, kSamples, [](int t) {
          const double x = 25.0 * t;
          for (int i = 1; i <= kSamples; ++i) TraceIo.TraceSamples[static_cast<std::size_t>(i)] = 0;
          for (const auto& [t0, vr] : {std::pair{400.0, 1.5}, std::pair{1200.0, 1.85}, std::pair{2800.0, 2.3}}) {
            const auto i = static_cast<int>(std::lround(std::sqrt(t0 * t0 + x * x / (vr * vr)) / 4)) + 1;
            if (i <= kSamples) TraceIo.TraceSamples[static_cast<std::size_t>(i)] = 1;
          }
        }))
      return false;
    Header.TimeIncrement = 4;
    Header.TimeDimension = "ms";
    Header.DistanceDimension = "METER";
    Header.TraceIncrement = 25;
    return WriteFileHeaderRecord(false);
  }

  TAnalysisImageSet Images() {
    return TAnalysisImageSet{&Model, &Data, &DataWork, nullptr, nullptr, &Nmo, &Stack, &Adjacent};
  }
};

TEnsembles& Ensembles() {
  static TEnsembles e;
  return e;
}

void BM_ReadElevenEnsembles(benchmark::State& state) {
  TEnsembles& e = Ensembles();
  if (!e.Ready) return state.SkipWithError("ensembles not written");
  for (auto _ : state)
    if (!ReadProfilesOnce(e.Files)) return state.SkipWithError("profile not opened");
}

// state.range(0): worker count (0: one per core).
void BM_RedrawAnalysisWithStackViews(benchmark::State& state) {
  TEnsembles& e = Ensembles();
  if (!e.Ready) return state.SkipWithError("ensembles not written");
  SetTraceLoopWorkerCount(static_cast<std::int32_t>(state.range(0)));
  TAnalysisViews views;
  views.StackTrace = views.AdjacentStacks = views.NmoEnsemble = true;
  for (auto _ : state) {
    Header.DataFileNames[8] = e.Files[5];
    RedrawAnalysis(e.Images(), views, true);
  }
  SetTraceLoopWorkerCount(0);
  if (Header.TraceCount != kTraces) state.SkipWithError("ensemble header not restored");
}

BENCHMARK(BM_ReadElevenEnsembles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawAnalysisWithStackViews)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The plots draw texts: fonts need the GUI application.
  QGuiApplication app(argc, argv);
  platform::Dialogs::EnableTestMode();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
