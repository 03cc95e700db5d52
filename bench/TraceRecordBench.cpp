// Throughput of the trace-record reader and writer on a whole profile
// (2000 traces of 1024 samples, 16-bit and float records), measured against
// a plain record-by-record copy of a file of the same size, which shows what
// the conversion adds to the bare file I/O.
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "platform/BinaryFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

constexpr int kTraces = 2000;
// Samples are addressed from 1 to kSamples in this code, so the last sample of a trace is
// TraceSamples[1024], not [1023].
constexpr int kSamples = 1024;

// Owns a temporary folder for one benchmark run. Files opened in it must be closed before it goes
// out of scope, because the destructor deletes the whole tree.
class ProfileFolder {
public:
  ProfileFolder() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("korvex-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~ProfileFolder() {
    // The error_code overload keeps a failed removal from throwing, which would end the program
    // from inside a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

// Replaces the whole global header, so nothing set earlier survives. It has to run before
// TraceRecordLength() is asked, since that call takes no arguments and the format is handed over
// only through these globals.
void UseFormat(int code) {
  Header = THeaderGlobals{};
  Header.DataFormatCode = code;
  Header.SamplesPerTrace = kSamples;
}

void FillTrace(int trace) {
  TraceIo.TraceHeader().TraceNumber = trace;
  TraceIo.TraceHeader().Distance = trace * 0.05;
  // Gives a repeatable ramp that wraps at 60000 and stays between -33000 and 32998.9. Trace 1,
  // sample 1 gives 48 - 30000 = -29952, times 1.1 = -32947.2.
  for (int i = 1; i <= kSamples; ++i)
    TraceIo.TraceSamples[i] = static_cast<float>(((trace * 31 + i * 17) % 60000) - 30000) * 1.1f;
}

bool WriteProfile(const std::string& name) {
  platform::TBinaryFile file(name);
  if (!file.Create(TraceRecordLength())) return false;
  bool failed = false;
  // The loop ends after the first trace that leaves failed set; the file is still closed before
  // the result is returned.
  for (int t = 1; t <= kTraces && !failed; ++t) {
    FillTrace(t);
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, kSamples, name,
                     TraceRecordLength(), failed);
  }
  file.Close();
  return !failed;
}

void SetThroughput(benchmark::State& state) {
  // Reads the record length from the globals, so the format must still be set when the loop ends.
  // The product is 64-bit: 2000 traces of 4-byte samples make 8192000 bytes, which would overflow
  // an int after 262 iterations. The copy benchmark moves these bytes twice but counts them once.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kTraces * TraceRecordLength());
}

void BM_WriteProfile(benchmark::State& state) {
  ResetTraceIoGlobals();
  UseFormat(static_cast<int>(state.range(0)));
  ProfileFolder folder;
  const std::string name = folder.File("BENCH.DAT");
  for (auto _ : state) {
    // Each iteration creates the same file anew, and filling the traces is part of the measured
    // time.
    if (!WriteProfile(name)) {
      state.SkipWithError("write failed");
      break;
    }
  }
  SetThroughput(state);
}

void BM_ReadProfile(benchmark::State& state) {
  ResetTraceIoGlobals();
  UseFormat(static_cast<int>(state.range(0)));
  ProfileFolder folder;
  const std::string name = folder.File("BENCH.DAT");
  // Prepared before the loop, so only opening, reading and closing are timed.
  if (!WriteProfile(name)) {
    state.SkipWithError("profile could not be written");
    return;
  }
  for (auto _ : state) {
    platform::TBinaryFile file(name);
    file.OpenRead(TraceRecordLength());
    for (int t = 1; t <= kTraces; ++t)
      ReadTraceRecord(file, TraceIo.TraceSamples.data(), kSamples);
    // Using the last sample read keeps the result observable to the optimizer.
    benchmark::DoNotOptimize(TraceIo.TraceSamples[kSamples]);
    file.Close();
  }
  SetThroughput(state);
}

// The same bytes read and written record by record with no conversion.
void BM_PlainFileCopy(benchmark::State& state) {
  ResetTraceIoGlobals();
  UseFormat(static_cast<int>(state.range(0)));
  ProfileFolder folder;
  const std::string source = folder.File("BENCH.DAT");
  const std::string target = folder.File("COPY.DAT");
  if (!WriteProfile(source)) {
    state.SkipWithError("profile could not be written");
    return;
  }
  const int length = TraceRecordLength();
  for (auto _ : state) {
    platform::TBinaryFile in(source);
    platform::TBinaryFile out(target);
    in.OpenRead(length);
    out.Create(length);
    for (int t = 1; t <= kTraces; ++t) {
      // One buffer serves both directions, so each record must be written before the next read
      // replaces it.
      in.ReadRecords(&TraceIo.TraceRecordBufferFloat, 1);
      out.WriteRecords(&TraceIo.TraceRecordBufferFloat, 1);
    }
    in.Close();
    out.Close();
  }
  SetThroughput(state);
}

// The bare halves of the copy, to set beside the reader and the writer.
void BM_PlainWrite(benchmark::State& state) {
  UseFormat(static_cast<int>(state.range(0)));
  ProfileFolder folder;
  const std::string target = folder.File("PLAIN.DAT");
  const int length = TraceRecordLength();
  for (auto _ : state) {
    platform::TBinaryFile out(target);
    out.Create(length);
    // Writes the buffer's present contents 2000 times; no trace is filled here, unlike in
    // WriteProfile.
    for (int t = 1; t <= kTraces; ++t)
      out.WriteRecords(&TraceIo.TraceRecordBufferFloat, 1);
    out.Close();
  }
  SetThroughput(state);
}

void BM_PlainRead(benchmark::State& state) {
  UseFormat(static_cast<int>(state.range(0)));
  ProfileFolder folder;
  const std::string source = folder.File("BENCH.DAT");
  if (!WriteProfile(source)) {
    state.SkipWithError("profile could not be written");
    return;
  }
  for (auto _ : state) {
    platform::TBinaryFile in(source);
    in.OpenRead(TraceRecordLength());
    for (int t = 1; t <= kTraces; ++t)
      in.ReadRecords(&TraceIo.TraceRecordBufferFloat, 1);
    const std::int32_t lastTrace = TraceIo.TraceRecordBufferFloat.Header.TraceNumber;
    benchmark::DoNotOptimize(lastTrace);
    in.Close();
  }
  SetThroughput(state);
}

} // namespace

// The argument becomes DataFormatCode through UseFormat.
BENCHMARK(BM_PlainWrite)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteProfile)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadProfile)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFileCopy)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
