// Throughput of the whole-profile trace-header rewrites against a plain copy
// of the same profile in the same run: "calculate distancies" and a
// distinct-zone "UTM-conversion" (through PROJ) over 100000 traces x 512
// 16-bit samples, and CopyProfileFile of that file. Reported as bytes per
// second of the profile.
#include "BenchProject.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "geometry/GeoConversions.h"
#include "geometry/TraceHeaderOperations.h"
#include "geometry/TraceHeaderOptions.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

constexpr int kTraces = 100000;
constexpr int kSamples = 512;
// Goes into Header.DataFormatCode. WriteLine keeps its sample values within 0 to 1999, so they fit
// 16 bits.
constexpr int kInt16Format = 2;

class BenchProject : public TBenchProject {
public:
  BenchProject() : TBenchProject("headerbench") {}
  std::string Line() const { return File("ROHDATA/LINE1.DAT"); }
  std::string Copy() const { return File("ROHDATA/COPY.DAT"); }
};

// A line of geographic positions near 47 N 8 E, with its parameter file.
bool WriteLine(const BenchProject& project) {
  // TraceRecordLength() takes no arguments and works from this global header, so the fields have
  // to be set before Create. Report relies on it again.
  Header = THeaderGlobals{};
  Header.SamplesPerTrace = kSamples;
  Header.TraceCount = kTraces;
  Header.TimeIncrement = 0.1f;
  Header.TraceIncrement = 0.05f;
  Header.DataFormatCode = kInt16Format;
  Header.OutputParameterFileName = ParameterFileNameOf(project.Line());
  Header.FourthParameterFileName = Header.OutputParameterFileName;
  platform::TBinaryFile file(project.Line());
  if (!file.Create(TraceRecordLength())) return false;
  bool failed = false;
  for (int t = 1; t <= kTraces && !failed; ++t) {
    TraceIo.TraceHeaderRecord = TTraceRecord16{};
    TTraceHeaderRecord& h = TraceIo.TraceHeader();
    h.TraceNumber = t;
    // X carries the latitude, which the UTM benchmark declares with kLatitudeInX. The positions
    // run up to 47.1 N, 8.2 E at trace 100000 and so stay inside zone 32 (6 to 12 E), the one
    // chosen there.
    h.ReceiverX = h.ShotX = 47 + 1e-6 * t;
    h.ReceiverY = h.ShotY = 8 + 2e-6 * t;
    // Samples sit at 1 to 512; element 0 is not set. The value wraps at 2000: trace 285, sample 5
    // gives 1995 + 5 = 2000, stored as 0.
    for (int i = 1; i <= kSamples; ++i)
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] = (t * 7 + i) % 2000;
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, kSamples, project.Line(),
                     TraceRecordLength(), failed);
  }
  file.Close();
  // The I/O status is asked for after Close, and the parameter file is written just when the trace
  // loop and the file reported no error.
  return !failed && file.IOResult() == 0 && WriteFileHeaderRecord(true);
}

struct TBenchSetUp {
  BenchProject Project;
  bool Ready = false;
  // The settings must point to the scratch project before WriteLine runs. Project is a member, so
  // it already exists here.
  TBenchSetUp() {
    platform::Dialogs::EnableTestMode();
    Settings.ProjectDirectory = Project.Root();
    Settings.ProgramDataDirectory = Project.Root();
    Ready = WriteLine(Project);
  }
};

// The first call writes the profile; later calls return the same object. The benchmarks thus share
// one LINE1.DAT, and header changes made by one are still there for the next.
TBenchSetUp& SetUp() {
  static TBenchSetUp s;
  return s;
}

// Counts the profile once per iteration, also for the copy, which both reads and writes it, so the
// rates compare directly.
void Report(benchmark::State& state) {
  const auto bytes = static_cast<std::int64_t>(kTraces) * TraceRecordLength();
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_CopyProfileFile(benchmark::State& state) {
  TBenchSetUp& s = SetUp();
  if (!s.Ready) state.SkipWithError("profile not written");
  for (auto _ : state)
    if (!CopyProfileFile(s.Project.Line(), s.Project.Copy(), false, 1, 0)) state.SkipWithError("copy failed");
  Report(state);
}

void RunOperation(benchmark::State& state, const std::string& op) {
  TBenchSetUp& s = SetUp();
  if (!s.Ready) state.SkipWithError("profile not written");
  for (auto _ : state) {
    bool failed = false;
    ApplyTraceHeaderOperation(s.Project.Line(), op, failed);
    if (failed) state.SkipWithError((op + " failed: " + platform::Dialogs::LastText()).c_str());
  }
  Report(state);
}

// The spelling is the name by which the operation is requested, so it must match the one the
// library expects.
void BM_CalculateDistances(benchmark::State& state) { RunOperation(state, "calculate distancies"); }

void BM_UtmConversionDistinctZone(benchmark::State& state) {
  TraceHeaderOptions.UTMConversionZone = kZoneDistinct;
  TraceHeaderOptions.UTMComboBox = "utm32n";
  TraceHeaderOptions.UTMLatitudeCoordinate = kLatitudeInX;
  // Each run converts the grid values of the previous one back and forth.
  for (auto _ : state) {
    bool failed = false;
    ApplyTraceHeaderOperation(SetUp().Project.Line(), "UTM-conversion", failed);
    if (failed) state.SkipWithError(platform::Dialogs::LastText().c_str());
    // The way back to degrees runs with the clock stopped, so the next timed conversion starts
    // from geographic positions again.
    state.PauseTiming();
    TraceHeaderOptions.TypeEdit = "UTM-DEGREE-conversion";
    ApplyTraceHeaderOperation(SetUp().Project.Line(), "UTM-DEGREE-conversion", failed);
    // Cleared so that the name of the reverse conversion is not still set during the next timed
    // one.
    TraceHeaderOptions.TypeEdit.clear();
    state.ResumeTiming();
  }
  Report(state);
}

// The count is fixed at three passes instead of being left to the library.
BENCHMARK(BM_CopyProfileFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CalculateDistances)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UtmConversionDistinctZone)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
