// The 3D generation and the time slices over 200 parallel lines of 1000
// traces x 512 samples: the interpolating build onto a 1000 x 200 raster
// with half widths of 3 nodes in x and y against one plain read of the same
// 200 files (aim: at most 2 x), and one time slice of those lines against
// the same read (aim: at most 1.3 x; the lines are read once per slice).
#include "BenchProfile.h"
#include "BenchProject.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/TimeSliceParameters.h"
#include "platform/Dialogs.h"
#include "volume3d/Generate3DFromLines.h"
#include "volume3d/TimeSliceGeneration.h"
#include "volume3d/Volume3DState.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Times reading a set of parallel lines, building a 3D file from them and making one time slice,
// all on the same files. The line set is created on first use, before any timed loop, and writes
// the profiles, their geometry headers and the shared TimeSliceParameters. The build and the slice
// take their raster and time limits from that global, so each sets the time limits it depends on
// before its loop.
constexpr int kLines = 200;
constexpr int kTraces = 1000;
constexpr int kSamples = 512;
constexpr double kTraceIncrement = 0.05, kLineIncrement = 0.5;

struct TLineSet : TBenchProject {
  TLineSet() : TBenchProject("generate3d-bench") {
    platform::Dialogs::EnableTestMode();
    Settings.ProjectDirectory = Root();
    for (int j = 0; j < kLines && Ready; ++j) {
      const std::string name = File("ROHDATA/L" + std::to_string(1000 + j) + ".DAT");
      // Samples are numbered from 1; the phase j makes each line differ.
      Ready = WriteBenchProfile(name, kTraces, kSamples, [j](int t) {
        for (int i = 1; i <= kSamples; ++i)
          TraceIo.TraceSamples[static_cast<std::size_t>(i)] =
              static_cast<float>(1000 * std::sin(0.01 * t * i + j) + 2000);
      });
      if (!Ready) break;
      // Adds the geometry to the header WriteBenchProfile left in the global and writes it again.
      // Each line runs along X at a constant Y: line j = 3 lies at 1.5, the last at 99.5.
      Header.ProfileDirection = "X";
      Header.ProfileConstantDirection = "Y";
      Header.XStart = 0;
      Header.XEnd = (kTraces - 1) * kTraceIncrement;
      Header.YStart = Header.YEnd = kLineIncrement * j;
      Ready = WriteFileHeaderRecord(false);
      Files.push_back(name);
      // The runs take a directory and bare file names, while the plain read needs the full paths
      // in Files.
      Names.push_back(name.substr(name.find_last_of('/') + 1));
    }
    auto& p = TimeSliceParameters;
    // 0 to 49.95 in steps of 0.05 gives 1000 nodes, and 0 to 99.5 in steps of 0.5 gives 200, so
    // each trace falls on a node.
    p.XStart = 0, p.XEnd = (kTraces - 1) * kTraceIncrement;
    p.YStart = 0, p.YEnd = (kLines - 1) * kLineIncrement;
    p.XRaster = static_cast<float>(kTraceIncrement), p.YRaster = static_cast<float>(kLineIncrement);
    // Round(r / increment) div 2 = 3.
    p.XInterpolation = static_cast<float>(7 * kTraceIncrement);
    p.YInterpolation = static_cast<float>(7 * kLineIncrement);
    p.TimeBegin = 10, p.TimeEnd = 20, p.SliceCount = 1, p.Summing = 0;
  }
  std::vector<std::string> Files, Names;
  bool Ready = true;
};

TLineSet& Lines() {
  static TLineSet s;
  return s;
}

void BM_ReadTwoHundredLines(benchmark::State& state) {
  TLineSet& s = Lines();
  if (!s.Ready) return state.SkipWithError("lines not written");
  for (auto _ : state)
    if (!ReadProfilesOnce(s.Files)) return state.SkipWithError("line not opened");
}

void BM_InterpolatedBuild(benchmark::State& state) {
  TLineSet& s = Lines();
  if (!s.Ready) return state.SkipWithError("lines not written");
  TGenerate3DRun run;
  run.Lines = s.Names;
  run.LineDirectory = s.File("ROHDATA");
  run.OutputDataFile = s.File("ROHDATA/CUBE.DAT");
  // Widens the time range to 51.1; the change stays in the global after this benchmark.
  TimeSliceParameters.TimeEnd = (kSamples - 1) * 0.1f;
  for (auto _ : state) {
    // Starts as true, so a build that returns without reporting success counts as failed.
    bool failed = true;
    BuildInterpolated3DFile(run, failed);
    if (failed) return state.SkipWithError(platform::Dialogs::LastText().c_str());
  }
  // Frees the volume after timing, so its memory is not held while the slice benchmark runs.
  Volume3DState.Volume3D.Release();
}

void BM_OneTimeSlice(benchmark::State& state) {
  TLineSet& s = Lines();
  if (!s.Ready) return state.SkipWithError("lines not written");
  TTimeSliceRun run;
  run.Lines = s.Names;
  run.LineDirectory = s.File("ROHDATA");
  // Set again because the build, registered earlier, moved TimeEnd.
  TimeSliceParameters.TimeBegin = 10, TimeSliceParameters.TimeEnd = 20;
  for (auto _ : state) {
    // Renewed for each pass, so no value left by the previous run carries over.
    std::int32_t count = kLines;
    bool failed = false;
    RunTimeSliceGeneration(run, count, failed);
    if (failed) return state.SkipWithError(platform::Dialogs::LastText().c_str());
  }
}

} // namespace

BENCHMARK(BM_ReadTwoHundredLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InterpolatedBuild)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OneTimeSlice)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
