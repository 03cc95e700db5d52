// Throughput of the export writers on a profile of a realistic size, 20000
// traces x 1024 float samples: SEG-Y (IBM floats, big-endian) and the
// headerless 32-bit float file, beside a plain byte copy of the profile's
// data file that shows the share of the file I/O. The writers should take at
// most twice the copy.
#include "BenchProject.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "exchange/RadarExport.h"
#include "exchange/SegyExport.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace {

// Measures a plain file copy and two exports on the same synthetic profile. Run does the shared
// work: it writes the profile in a project of its own, then times the body it is given, which gets
// the input and output names and returns whether it succeeded. The header and trace buffers are
// globals, so they are set up again before each timed call.
constexpr int kTraces = 20000;
constexpr int kSamples = 1024;

// Writes the traces, then the parameter file, and stops at the first failed trace; in that case no
// parameter file is written. The header fields come first because TraceRecordLength() and
// WriteFileHeaderRecord() are given no sizes.
bool WriteProfile(const std::string& name) {
  Header = THeaderGlobals{};
  Header.SamplesPerTrace = kSamples;
  Header.TraceCount = kTraces;
  Header.TimeIncrement = 0.1f;
  Header.TimeDimension = "ns";
  Header.TraceIncrement = 0.05f;
  Header.DataFormatCode = 3;
  platform::TBinaryFile file(name);
  if (!file.Create(TraceRecordLength())) return false;
  file.UseBlockBuffer(1 << 20);
  bool failed = false;
  for (int t = 1; t <= kTraces && !failed; ++t) {
    TraceIo.TraceHeaderRecord = TTraceRecord16{};
    TraceIo.TraceHeader().TraceNumber = t;
    for (int i = 1; i <= kSamples; ++i)
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] = static_cast<float>(800 * std::sin(i * 0.094 + t));
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, kSamples, name,
                     TraceRecordLength(), failed);
  }
  file.Close();
  Header.OutputParameterFileName = ParameterFileNameOf(name);
  return !failed && WriteFileHeaderRecord(false);
}

void Run(benchmark::State& state, const std::function<bool(const std::string&, const std::string&)>& body) {
  platform::Dialogs::EnableTestMode();
  ResetTraceIoGlobals();
  TBenchProject project("export");
  Settings = TSettings{};
  Settings.ProjectDirectory = project.Root();
  const std::string input = project.File("ROHDATA/LINE1.DAT");
  if (!WriteProfile(input)) {
    state.SkipWithError("profile not written");
    return;
  }
  const std::string output = project.File("OUT");
  for (auto _ : state) {
    state.PauseTiming();
    // The header is read anew from the input, so nothing an earlier export left in it carries over
    // into the next one.
    Header = THeaderGlobals{};
    Header.ParameterFileName = ParameterFileNameOf(input);
    ReadFileHeaderRecord(1, 1, 0);
    state.ResumeTiming();
    if (!body(input, output)) state.SkipWithError("export failed");
  }
  state.SetItemsProcessed(state.iterations() * kTraces);
  // Bytes are counted by the input file for all three benchmarks, so their rates stay comparable
  // even where the output has another size.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(input)));
}

void BM_CopyDataFile(benchmark::State& state) {
  Run(state, [](const std::string& in, const std::string& out) {
    std::error_code ec;
    // Later iterations find the output of the first, and without overwrite_existing the copy would
    // report an error. The error code form returns failures instead of throwing.
    std::filesystem::copy_file(in, out, std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
  });
}

void BM_SegyExport(benchmark::State& state) {
  Run(state,
      [](const std::string& in, const std::string& out) { return ExportSegy(in, out + ".SGY", {}, {}); });
}

void BM_Free32BitExport(benchmark::State& state) {
  Run(state, [](const std::string& in, const std::string& out) {
    return ExportRadarFormat("FREE 32BIT", in, out, "", 1, {});
  });
}

} // namespace

// The fixed count of two replaces the library's own search for an iteration count.
BENCHMARK(BM_CopyDataFile)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SegyExport)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Free32BitExport)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
