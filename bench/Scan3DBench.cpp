// The scan tool's two streaming stages against CopyProfileFile of one part
// in the same run: the merge of type 2 with the envelope file of two parts
// of 400 x 400 traces x 512 samples (aim: at most 4 x), and the cut of a
// flip-sorted x part from a raw file of that size (aim: at most 2 x).
// KORVEX_SCAN_BENCH_SCANS sets the scans and traces per scan (400).
#include "BenchProfile.h"
#include "BenchProject.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportReaderState.h"
#include "fixedarray/Scan3DMerge.h"
#include "fixedarray/Scan3DParts.h"
#include "fixedarray/Scan3DSettings.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Times a plain copy of one part, a merge of two parts with their envelope and a cut of a raw
// file, on one synthetic survey that is written once and shared through a function-local static.
// The tool calls take their input from globals such as Kor3DScanControls and Scan3D, so the merge
// and the cut set these again, with the clock paused, before each timed call. A failed write or
// call ends the benchmark with an error instead of a time.
constexpr int kSamples = 512;

int Scans() {
  const char* n = std::getenv("KORVEX_SCAN_BENCH_SCANS");
  // Text that atoi turns into 1 or less, such as "abc" (0) or "1", falls back to 400.
  return n && std::atoi(n) > 1 ? std::atoi(n) : 400;
}

struct TSurvey : TBenchProject {
  TSurvey() : TBenchProject("scan3d-bench") {
    platform::Dialogs::EnableTestMode();
    Settings.ProjectDirectory = Root();
    const int n = Scans();
    // Samples count from 1, so index 0 is left alone; the phase shift of 0.013 per trace makes
    // neighbouring traces differ.
    const auto fill = [](int t) {
      for (int i = 1; i <= kSamples; ++i)
        TraceIo.TraceSamples[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(0.013 * t + 0.2 * i));
    };
    X = File("Scan3DFileX.dat");
    Y = File("Scan3DFileY.dat");
    // Each profile holds n scans of n traces, 160 000 at the default; the && chain stops at the
    // first failed write and Ready keeps the result.
    Ready = WriteBenchProfile(X, n * n, kSamples, fill) && WriteBenchProfile(Y, n * n, kSamples, fill);
    Raw = File("ROHDATA/SURVEY__.dat");
    Ready = Ready && WriteBenchProfile(Raw, n * n, kSamples, fill);
  }
  void SetTool() const {
    const int n = Scans();
    Kor3DScanControls = TKor3DScanControls{};
    Kor3DScanControls.DataAcquisitionType.ItemIndex = 2;
    ShowScanCounts({n, n, n, n});
    // Parts count from 1, so slot 0 holds only a placeholder.
    Scan3D.ScanPartFileNames = {"", X, Y};
    Scan3D.ScanPartSamples = {0, kSamples, kSamples};
    Scan3D.RawFileName = Raw;
    ProjectTree.RawDataDirectory = File("ROHDATA");
    Scan3D.ManualFileName = "SURVEY__";
  }
  std::string X, Y, Raw;
  bool Ready = true;
};

TSurvey& Survey() {
  static TSurvey s;
  return s;
}

void BM_CopyOnePart(benchmark::State& state) {
  TSurvey& s = Survey();
  if (!s.Ready) return state.SkipWithError("survey not written");
  for (auto _ : state) {
    ReadParameterFileOf(s.X);
    if (!CopyProfileFile(s.X, s.File("PROCDATA/COPY.DAT"), false, 1, 1)) return state.SkipWithError("copy failed");
  }
}

void BM_MergeCrossingWithEnvelope(benchmark::State& state) {
  TSurvey& s = Survey();
  if (!s.Ready) return state.SkipWithError("survey not written");
  for (auto _ : state) {
    state.PauseTiming();
    s.SetTool();
    ReadParameterFileOf(s.Y);
    state.ResumeTiming();
    bool error = false;
    Generate3DScanFile(error, true);
    if (error) return state.SkipWithError("merge failed");
  }
}

void BM_CutFlipSortedPart(benchmark::State& state) {
  TSurvey& s = Survey();
  if (!s.Ready) return state.SkipWithError("survey not written");
  for (auto _ : state) {
    state.PauseTiming();
    s.SetTool();
    const int n = Scans();
    // These settings must follow SetTool, which starts from a fresh TKor3DScanControls and selects
    // the merge.
    Kor3DScanControls.DataAcquisitionType.ItemIndex = 0;
    Kor3DScanControls.DataFormatRadioGroup.ItemIndex = 1;
    ShowScanCounts({n, n, 0, 0});
    Kor3DScanControls.FlipSortingXScans.Checked = true;
    ConversionRun.TraceIncrementMissing = false;
    state.ResumeTiming();
    bool error = false;
    Analyse3DScanFiles(error);
    if (error) return state.SkipWithError("cut failed");
  }
}

} // namespace

BENCHMARK(BM_CopyOnePart)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MergeCrossingWithEnvelope)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CutFlipSortedPart)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
