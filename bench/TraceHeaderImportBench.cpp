// Throughput of the trace-header imports against a plain copy of the same
// profile in the same run: a geometry table matched by distance and a GSSI
// GPS log, each of 100000 lines, on 100000 traces x 512 16-bit samples, and
// CopyProfileFile of that file. Reported as bytes per second of the profile.
#include "BenchProject.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "geometry/GeometryFileImport.h"
#include "geometry/GpsAsciiImport.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int kTraces = 100000;
constexpr int kSamples = 512;
// Stored as Header.DataFormatCode; the generated samples stay below 2000 and so fit 16 bits.
constexpr int kInt16Format = 2;

class BenchProject : public TBenchProject {
public:
  BenchProject() : TBenchProject("geometryimportbench") {}
  std::string Line() const { return File("ROHDATA/LINE1.DAT"); }
  std::string Copy() const { return File("ROHDATA/COPY.DAT"); }
  std::string Geometry() const { return File("LINE1.DST"); }
  std::string Log() const { return File("LINE1.DZG"); }
};

bool WriteLine(const BenchProject& project) {
  // The header globals come first because the record length used by Create, by the writes and
  // later by Report is derived from them.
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
    // Clears what the previous trace left in the shared record. The coordinates stay zero here,
    // since the positions are to come from the imports.
    TraceIo.TraceHeaderRecord = TTraceRecord16{};
    TraceIo.TraceHeader().TraceNumber = t;
    for (int i = 1; i <= kSamples; ++i)
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] = (t * 7 + i) % 2000;
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, kSamples, project.Line(),
                     TraceRecordLength(), failed);
  }
  file.Close();
  return !failed && file.IOResult() == 0 && WriteFileHeaderRecord(true);
}

// One line per trace, halfway between the traces' nominal positions.
void WriteSideFiles(const BenchProject& project) {
  // Both streams close when the function returns, which flushes the files before an import opens
  // them.
  std::ofstream geometry(project.Geometry()), log(project.Log());
  char line[200];
  for (int t = 1; t <= kTraces; ++t) {
    // The second column is the distance. With the trace increment of 0.05, trace 1 gets 0.0250 and
    // trace 2 gets 0.0750, so the table's distances fall between the traces and not on them. Two
    // coordinate pairs follow, identical in each line.
    std::snprintf(line, sizeof line, "%d %.4f %.4f %.4f %.4f %.4f\n", t, (t - 0.5) * 0.05, 1000.0 + t, 2000.0,
                  1000.0 + t, 2000.0);
    geometry << line;
    // Runs from 10.00001 to 11 minutes. Four decimals are printed, so about ten successive lines
    // share one position: t = 10 gives 10.0001 and t = 20 gives 10.0002.
    const double minutes = 10 + 1e-5 * t;
    // Writes two lines per trace, a $GSSIS line with the trace number and the $GPGGA position that
    // belongs to it. For t = 10 the latitude field reads 4710.0001, that is 47 degrees and 10.0001
    // minutes. The time field is t padded to six digits; the modulo changes nothing up to 100000
    // traces. Both lines together stay well below the 200 characters of the buffer.
    std::snprintf(line, sizeof line,
                  "$GSSIS,%d,-1\n$GPGGA,%06d,47%07.4f,N,008%07.4f,E,1,08,1.0,%.1f,M,,M,,\n", t, t % 240000,
                  minutes, minutes, 400 + 0.01 * t);
    log << line;
  }
}

struct TBenchSetUp {
  BenchProject Project;
  bool Ready = false;
  // The project directory has to be set before the profile is written; the side files need just
  // the project's paths.
  TBenchSetUp() {
    platform::Dialogs::EnableTestMode();
    Settings.ProjectDirectory = Project.Root();
    Settings.ProgramDataDirectory = Project.Root();
    Ready = WriteLine(Project);
    WriteSideFiles(Project);
  }
};

// Built on the first call and kept until the program ends, so the large files are written once and
// shared by the three benchmarks.
TBenchSetUp& SetUp() {
  static TBenchSetUp s;
  return s;
}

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

// Imports the same table into the same profile in each pass, without restoring the headers in
// between. From the second pass on, the traces already carry the earlier result.
void BM_ImportGeometryFileByDistance(benchmark::State& state) {
  TBenchSetUp& s = SetUp();
  if (!s.Ready) state.SkipWithError("profile not written");
  for (auto _ : state) {
    bool failed = false;
    ImportGeometryFileByDistance(failed, s.Project.Line(), s.Project.Geometry());
    if (failed) state.SkipWithError(platform::Dialogs::LastText().c_str());
  }
  Report(state);
}

void BM_GssiGpsImport(benchmark::State& state) {
  TBenchSetUp& s = SetUp();
  if (!s.Ready) state.SkipWithError("profile not written");
  for (auto _ : state) {
    bool failed = false;
    // kGpsGssi selects the log format and has to agree with the line pairs that WriteSideFiles
    // produces.
    ImportGpsAscii(failed, s.Project.Line(), s.Project.Log(), 0, 0, kGpsGssi, false, false);
    if (failed) state.SkipWithError(platform::Dialogs::LastText().c_str());
  }
  Report(state);
}

// The copy is registered first and so runs before the imports, on the profile as it was written.
BENCHMARK(BM_CopyProfileFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportGeometryFileByDistance)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GssiGpsImport)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
