// Throughput of the import engine on instrument files of a realistic size:
// a big-endian SEG-Y file of IBM-float samples and a 16-bit GSSI file, each
// 10000 traces x 1024 samples, converted into a profile of a scratch
// project, beside a plain byte copy of the SEG-Y file that shows the share
// of the file I/O. Reported as traces and input bytes per second; the SEG-Y
// import with one worker thread and with one per core, unscaled and scaled
// (one, four and one worker per core); the decoding of the
// IBM samples alone beside a byte swap of the same samples.
#include "BenchProject.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportHeaderCompletion.h"
#include "exchange/SegyReader.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Dialogs.h"
#include "processing/TraceLoopWorkers.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kTraces = 10000;
constexpr int kSamples = 1024;

using Bytes = std::vector<unsigned char>;

void PutBig16(Bytes& b, std::size_t at, unsigned v) {
  b[at] = static_cast<unsigned char>(v >> 8);
  b[at + 1] = static_cast<unsigned char>(v);
}
void PutBig32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (24 - 8 * i));
}
void PutLittle16(Bytes& b, std::size_t at, unsigned v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}

// IBM System/360 single precision: sign, base-16 exponent (excess 64), 24-bit fraction.
std::uint32_t IbmFloat(double v) {
  if (v == 0) return 0;
  const std::uint32_t sign = v < 0 ? 0x80000000u : 0;
  double m = std::fabs(v);
  int exponent = 64;
  while (m >= 1) {
    m /= 16;
    ++exponent;
  }
  while (m < 1.0 / 16) {
    m *= 16;
    --exponent;
  }
  return sign | static_cast<std::uint32_t>(exponent) << 24 | static_cast<std::uint32_t>(m * 16777216.0);
}

double SampleValue(int trace, int sample) {
  return 800 * std::sin(sample * 0.094) + 400 * std::sin(sample * 0.011 + trace) +
         300 * std::sin(sample * 1.9);
}

Bytes SegyFile() {
  Bytes b(3200, 0x40);
  Bytes binary(400, 0);
  PutBig16(binary, 16, 100); // sample interval
  PutBig16(binary, 20, kSamples);
  PutBig16(binary, 24, 1); // IBM float
  b.insert(b.end(), binary.begin(), binary.end());
  b.reserve(b.size() + static_cast<std::size_t>(kTraces) * (240 + 4 * kSamples));
  for (int t = 1; t <= kTraces; ++t) {
    Bytes h(240, 0);
    PutBig32(h, 0, static_cast<std::uint32_t>(t));
    PutBig32(h, 36, static_cast<std::uint32_t>(t));
    PutBig16(h, 114, kSamples);
    PutBig16(h, 116, 100);
    b.insert(b.end(), h.begin(), h.end());
    Bytes s(4 * kSamples);
    for (int i = 0; i < kSamples; ++i)
      PutBig32(s, static_cast<std::size_t>(4 * i), IbmFloat(SampleValue(t, i)));
    b.insert(b.end(), s.begin(), s.end());
  }
  return b;
}

Bytes DztFile() {
  Bytes b(1024, 0);
  PutLittle16(b, 0, 0x00FF);
  PutLittle16(b, 2, 1024);
  PutLittle16(b, 4, kSamples);
  PutLittle16(b, 6, 16);
  const float scansPerSecond = 50, scansPerMetre = 20, range = 100;
  std::memcpy(&b[10], &scansPerSecond, 4);
  std::memcpy(&b[14], &scansPerMetre, 4);
  std::memcpy(&b[26], &range, 4);
  PutLittle16(b, 52, 1);
  b.reserve(b.size() + static_cast<std::size_t>(kTraces) * 2 * kSamples);
  for (int t = 1; t <= kTraces; ++t)
    for (int i = 0; i < kSamples; ++i) {
      b.push_back(0);
      b.push_back(0);
      PutLittle16(b, b.size() - 2, i == 1 ? 0 : static_cast<unsigned>(32768 + SampleValue(t, i) * 10));
    }
  return b;
}

class BenchProject : public TBenchProject {
public:
  BenchProject() : TBenchProject("importbench") { std::filesystem::create_directories(File("ORIGINAL")); }
  std::string Original(const std::string& name) const { return File("ORIGINAL/" + name); }
  void Write(const std::string& name, const Bytes& b) const {
    std::ofstream out(Original(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
};

void PrepareRun(const BenchProject& project, const std::string& file, const std::string& formatName) {
  Header = THeaderGlobals{};
  Settings = TSettings{};
  ResetTraceIoGlobals();
  ConversionRun = TConversionRun{};
  ImportSettings = TImportSettings{};
  ImportEngineHooks = TImportEngineHooks{};
  ImportCompletionHooks = TImportCompletionHooks{};
  ProjectTree = TProjectTreeGlobals{};
  ProjectNameInputs = TProjectNameInputs{};
  ProcessingStatus = TProcessingStatusChannel{};
  StartupState.ConversionSequence = "no";
  StartupState.ImportCaller = 0;
  Settings.ProjectDirectory = project.Root();
  Settings.ImportDirectory = project.File("ORIGINAL");
  Settings.ImportFormatName = formatName;
  ProjectTree.RawDataDirectory = project.File("ROHDATA");
  Header.FileNameSpecification = "original name";
  Header.DataFormatCode = 3;
  Header.TimeDimension = "ns";
  Header.DistanceDimension = "METER";
  Header.XStart = 0;
  Header.XEnd = 10;
  ImportSettings.CheckExistingFiles = false;
  ImportSettings.MultiFileList = {file};
  ImportSettings.MultiFileCount = 1;
  ConversionRun.Dialog.ReadFileHeader = true;
  ImportSettings.SwapHeaderBytes = true;
  ImportSettings.SwapDataBytes = true;
}

void Report(benchmark::State& state, std::uintmax_t bytes) {
  state.counters["traces/s"] =
      benchmark::Counter(static_cast<double>(kTraces), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes/s"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsIterationInvariantRate,
                         benchmark::Counter::OneK::kIs1024);
}

void Import(benchmark::State& state, const std::string& name, const Bytes& content,
            const std::string& formatName, std::int32_t code, float scaling = 1.0f) {
  BenchProject project;
  project.Write(name, content);
  platform::Dialogs::Reset();
  for (auto _ : state) {
    PrepareRun(project, name, formatName);
    Header.InputScaling = scaling;
    bool failed = false;
    ConvertInputFiles(true, kImportMaxTraces, failed, code);
    if (failed || Header.TraceCount != kTraces) {
      state.SkipWithError("the import failed");
      break;
    }
  }
  Report(state, content.size());
}

// The argument is the worker count of the trace loop (0: one per core).
void BM_ImportSegyIbmFloat(benchmark::State& state) {
  SetTraceLoopWorkerCount(static_cast<std::int32_t>(state.range(0)));
  Import(state, "LINE.SGY", SegyFile(), "SEGY", 20);
  SetTraceLoopWorkerCount(0);
}
BENCHMARK(BM_ImportSegyIbmFloat)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same with an input scale: the samples are then converted in doubles
// and scaled, the work the worker threads share (unscaled IBM samples
// decode at copy speed and stay on the run's thread).
void BM_ImportSegyIbmFloatScaled(benchmark::State& state) {
  SetTraceLoopWorkerCount(static_cast<std::int32_t>(state.range(0)));
  Import(state, "LINE.SGY", SegyFile(), "SEGY", 20, 0.5f);
  SetTraceLoopWorkerCount(0);
}
BENCHMARK(BM_ImportSegyIbmFloatScaled)->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ImportGssi16Bit(benchmark::State& state) { Import(state, "LINE.DZT", DztFile(), "RADAN", 1); }
BENCHMARK(BM_ImportGssi16Bit)->Unit(benchmark::kMillisecond);

// The floor: the SEG-Y file copied byte for byte to the profile folder.
void BM_CopySegyBytes(benchmark::State& state) {
  BenchProject project;
  const Bytes content = SegyFile();
  project.Write("LINE.SGY", content);
  const std::filesystem::path target = project.File("ROHDATA/COPY.SGY");
  for (auto _ : state) {
    std::filesystem::copy_file(project.Original("LINE.SGY"), target,
                               std::filesystem::copy_options::overwrite_existing);
    benchmark::ClobberMemory();
  }
  Report(state, content.size());
}
BENCHMARK(BM_CopySegyBytes)->Unit(benchmark::kMillisecond);

// The sample decoding alone, on 256 traces of the file's big-endian IBM
// samples (a block that stays in the cache), beside its floor: the same
// bytes swapped into floats.
constexpr int kDecodeTraces = 256;

Bytes SegySampleBlock() {
  Bytes s(4 * static_cast<std::size_t>(kDecodeTraces) * kSamples);
  for (int t = 0; t < kDecodeTraces; ++t)
    for (int i = 0; i < kSamples; ++i)
      PutBig32(s, 4 * (static_cast<std::size_t>(t) * kSamples + static_cast<std::size_t>(i)),
               IbmFloat(SampleValue(t + 1, i)));
  return s;
}

void ReportSamples(benchmark::State& state) {
  state.counters["ns/sample"] =
      benchmark::Counter(static_cast<double>(kDecodeTraces) * kSamples,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DecodeSegyIbmSamples(benchmark::State& state) {
  const Bytes raw = SegySampleBlock();
  std::vector<float> out(kSamples + 1);
  TSampleDecoding decoding;
  decoding.Swap = decoding.Ibm = true;
  for (auto _ : state)
    for (int t = 0; t < kDecodeTraces; ++t) {
      DecodeSegySamples(raw.data() + 4 * static_cast<std::size_t>(t) * kSamples, kSamples, decoding, out.data());
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
  ReportSamples(state);
}
BENCHMARK(BM_DecodeSegyIbmSamples)->Unit(benchmark::kMicrosecond);

void BM_SwapSegySampleBytes(benchmark::State& state) {
  const Bytes raw = SegySampleBlock();
  std::vector<float> out(kSamples + 1);
  for (auto _ : state)
    for (int t = 0; t < kDecodeTraces; ++t) {
      const unsigned char* trace = raw.data() + 4 * static_cast<std::size_t>(t) * kSamples;
      for (int i = 0; i < kSamples; ++i) {
        std::uint32_t word;
        std::memcpy(&word, trace + 4 * i, 4);
        word = __builtin_bswap32(word);
        std::memcpy(&out[static_cast<std::size_t>(i) + 1], &word, 4);
      }
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
  ReportSamples(state);
}
BENCHMARK(BM_SwapSegySampleBytes)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
