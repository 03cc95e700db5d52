// The whole-profile steps side by side with the plain copy of the same
// profile: a 9600-trace x 1001-sample 32-bit CMP set (4 ms), the SEG-Y
// import of the same traces in IBM float, three named filters and a step
// that changes nothing through the filter dispatcher, the gain control once
// more through the trace-editing loop that its dialog runs, the trace-record copy
// and a raw byte copy of the file. Each row is the median of interleaved
// runs; the table gives seconds and the ratio to the trace-record copy, and
// the copy's ratio to the byte copy; the table is run with one worker
// thread (the plain path) and then with one per core.
//
// The baseline copy writes the way the program writes every profile: under
// a scratch name, put in place with its parameter file by the same durable
// pair commit (both files fsynced, renamed when complete) that every step
// ends with. The steps are divided by that copy. The copy without the
// commit (plain create-and-write, as this baseline was before) is printed
// too, and each step's ratio to it in the last column, so that the cost of
// the commit stays in view.
//
//   WholeProfileStepBench [runs] [workers] [step]
// (default 3 runs; workers: of the second table, 0 or none one per core;
// every row, or with a step the copies and the rows whose name holds it,
// case and dashes aside)
#include "BenchProject.h"
#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportHeaderCompletion.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/ProcessorCores.h"
#include "platform/Paths.h"
#include "platform/SafeRewrite.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/TraceEditDispatcher.h"
#include "processing/TraceLoopWorkers.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kTraces = 9600;
constexpr int kSamples = 1001;
constexpr int kFloatFormat = 3;
constexpr float kTimeIncrementMs = 4.0f;

using Bytes = std::vector<unsigned char>;

class BenchProject : public TBenchProject {
public:
  BenchProject() : TBenchProject("wholeprofile") { std::filesystem::create_directories(File("ORIGINAL")); }
  std::string Line() const { return File("ROHDATA/LINE1.DAT"); }
  std::string Copy() const { return File("PROCDATA/COPY.DAT"); }
  std::string Segy() const { return File("ORIGINAL/LINE.SGY"); }
};

double SampleValue(int trace, int sample) {
  return 800 * std::sin(sample * 0.094) + 400 * std::sin(sample * 0.011 + trace) +
         300 * std::sin(sample * 1.9);
}

void UseProfileHeader() {
  Header = THeaderGlobals{};
  Header.SamplesPerTrace = kSamples;
  Header.TraceCount = kTraces;
  Header.TimeIncrement = kTimeIncrementMs;
  Header.TimeDimension = "ms";
  Header.TraceIncrement = 12.5f;
  Header.DataFormatCode = kFloatFormat;
}

bool WriteLine(const std::string& name) {
  UseProfileHeader();
  std::mt19937 random(7);
  std::normal_distribution<float> noise(0.0f, 20.0f);
  platform::TBinaryFile file(name);
  if (!file.Create(TraceRecordLength())) return false;
  bool failed = false;
  for (int t = 1; t <= kTraces && !failed; ++t) {
    TraceIo.TraceHeaderRecord = TTraceRecord16{};
    TraceIo.TraceHeader().TraceNumber = t;
    TraceIo.TraceHeader().EnsembleNumber = 1 + (t - 1) / 48;
    for (int i = 1; i <= kSamples; ++i)
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] =
          static_cast<float>(SampleValue(t, i)) + noise(random);
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, kSamples, name,
                     TraceRecordLength(), failed);
  }
  file.Close();
  Header.OutputParameterFileName = ParameterFileNameOf(name);
  return !failed && WriteFileHeaderRecord(false);
}

void PutBig16(Bytes& b, std::size_t at, unsigned v) {
  b[at] = static_cast<unsigned char>(v >> 8);
  b[at + 1] = static_cast<unsigned char>(v);
}
void PutBig32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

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

bool WriteSegy(const std::string& name) {
  Bytes b(3200, 0x40);
  Bytes binary(400, 0);
  PutBig16(binary, 16, 4000); // sample interval in microseconds
  PutBig16(binary, 20, kSamples);
  PutBig16(binary, 24, 1); // IBM float
  b.insert(b.end(), binary.begin(), binary.end());
  b.reserve(b.size() + static_cast<std::size_t>(kTraces) * (240 + 4 * kSamples));
  for (int t = 1; t <= kTraces; ++t) {
    Bytes h(240, 0);
    PutBig32(h, 0, static_cast<std::uint32_t>(t));
    PutBig32(h, 20, static_cast<std::uint32_t>(1 + (t - 1) / 48));
    PutBig16(h, 114, kSamples);
    PutBig16(h, 116, 4000);
    b.insert(b.end(), h.begin(), h.end());
    Bytes s(4 * kSamples);
    for (int i = 0; i < kSamples; ++i)
      PutBig32(s, static_cast<std::size_t>(4 * i), IbmFloat(SampleValue(t, i)));
    b.insert(b.end(), s.begin(), s.end());
  }
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(out);
}

void LoadLine(const std::string& line) {
  Header = THeaderGlobals{};
  HeaderState = THeaderState{};
  Header.DataFileNames[1] = line;
  Header.ParameterFileName = ParameterFileNameOf(line);
  ReadFileHeaderRecord(1, 0, 0);
}

void SetStep(const BenchProject& project, const std::string& stepName, float f1, float f2, float f3,
             float f4) {
  LoadLine(project.Line());
  StepGlobals = TStepGlobals{};
  StepGlobals.StepName = stepName;
  StepGlobals.ProcessingLabel = 3;
  StepGlobals.StepFilterValue1 = f1;
  StepGlobals.StepFilterValue2 = f2;
  StepGlobals.StepFilterValue3 = f3;
  StepGlobals.StepFilterValue4 = f4;
  ProcessingStatus = TProcessingStatusChannel{};
}

// Through the filter dispatcher.
bool RunStep(const BenchProject& project, const std::string& stepName, float f1, float f2, float f3,
             float f4) {
  SetStep(project, stepName, f1, f2, f3, f4);
  bool abort = false, found = false, ownScale = false;
  RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true, ownScale, nullptr, nullptr,
                nullptr);
  return !abort && found && !ProcessingStatus.CancelRequested;
}

// Through the trace-editing dispatcher, as the gain dialog and the flows
// that it wrote run the step.
bool RunEditStep(const BenchProject& project, const std::string& stepName, float f1, float f2, float f3,
                 float f4) {
  SetStep(project, stepName, f1, f2, f3, f4);
  StepGlobals.StepDialogCode = 10;
  bool abort = false, found = false;
  RunTraceEditStep(abort, ProcessingStatus.CancelRequested, found, nullptr, nullptr, nullptr, nullptr, true,
                   true);
  return !abort && found && !ProcessingStatus.CancelRequested;
}

// The copy of every trace record to `target`; false when a record failed.
bool CopyTraceRecords(const BenchProject& project, const std::string& target) {
  UseProfileHeader();
  std::vector<float> samples(kSamples + 1, 0.0f);
  platform::TBinaryFile in(project.Line()), out(target);
  if (!in.OpenRead(TraceRecordLength()) || !out.Create(TraceRecordLength())) return false;
  // In blocks, as the trace loops read and write.
  in.UseBlockBuffer(1 << 20);
  out.UseBlockBuffer(1 << 20);
  bool failed = false;
  for (int t = 1; t <= kTraces && !failed; ++t) {
    ReadTraceRecord(in, samples.data(), kSamples);
    WriteTraceRecord(out, samples.data(), TraceIo.TraceHeaderRecord, kSamples, target, TraceRecordLength(),
                     failed);
  }
  in.Close();
  out.Close();
  return !failed && out.IOResult() == 0;
}

// As a step writes its output: under a scratch name, then committed with its
// parameter file.
bool CopyThroughTraceRecords(const BenchProject& project) {
  const std::string scratch = platform::UniqueScratchName(project.Copy());
  if (!CopyTraceRecords(project, scratch)) {
    platform::DeleteFile(scratch);
    return false;
  }
  Header.OutputParameterFileName = ParameterFileNameOf(project.Copy());
  return CommitDataWithParameterFile(scratch, project.Copy(), Header.OutputParameterFileName) ==
         TPairCommit::Done;
}

bool CopyWithoutCommit(const BenchProject& project) { return CopyTraceRecords(project, project.Copy()); }

bool CopyFileBytes(const BenchProject& project) {
  std::error_code error;
  std::filesystem::copy_file(project.Line(), project.Copy(),
                             std::filesystem::copy_options::overwrite_existing, error);
  return !error;
}

bool ImportSegy(const BenchProject& project) {
  Header = THeaderGlobals{};
  Settings = TSettings{};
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
  Settings.ImportFormatName = "SEGY";
  ProjectTree.RawDataDirectory = project.File("ROHDATA/IMPORT");
  Header.FileNameSpecification = "original name";
  Header.DataFormatCode = kFloatFormat;
  Header.TimeDimension = "ms";
  Header.DistanceDimension = "METER";
  Header.XStart = 0;
  Header.XEnd = 10;
  ImportSettings.CheckExistingFiles = false;
  ImportSettings.MultiFileList = {"LINE.SGY"};
  ImportSettings.MultiFileCount = 1;
  ConversionRun.Dialog.ReadFileHeader = true;
  ImportSettings.SwapHeaderBytes = true;
  ImportSettings.SwapDataBytes = true;
  bool failed = false;
  ConvertInputFiles(true, kImportMaxTraces, failed, 20);
  return !failed && Header.TraceCount == kTraces;
}

struct TRow {
  const char* Name;
  std::function<bool(const BenchProject&)> Run;
  std::vector<double> Seconds;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::vector<TRow> AllRows() {
  return {
      {"raw byte copy of the file", CopyFileBytes, {}},
      {"copy through trace records", CopyThroughTraceRecords, {}},
      {"  the same without the commit", CopyWithoutCommit, {}},
      {"SEG-Y import (IBM float)", ImportSegy, {}},
      {"bandpassbutterworth 10-50 Hz",
       [](const BenchProject& p) { return RunStep(p, "bandpassbutterworth", 10, 50, 0, 0); },
       {}},
      {"bandpassfrequency 5/10/50/70 Hz",
       [](const BenchProject& p) { return RunStep(p, "bandpassfrequency", 5, 10, 50, 70); },
       {}},
      {"AGC-Gain 0.25 s window",
       [](const BenchProject& p) { return RunStep(p, "AGC-Gain", 250, 1, 10000, 0); },
       {}},
      {"AGC-Gain, gain dialog's loop",
       [](const BenchProject& p) { return RunEditStep(p, "AGC-Gain", 250, 1, 10000, 0); },
       {}},
      {"addition 0 (changes nothing)",
       [](const BenchProject& p) { return RunStep(p, "addition", 0, 0, 0, 0); },
       {}},
  };
}

std::string gRowFilter;
// The rows before the steps: the byte copy, the baseline, the baseline
// without its commit.
constexpr std::size_t kBaseline = 1, kUncommitted = 2, kFirstStep = 3;

// Lower case without dashes, so that "segy" picks the "SEG-Y" row.
std::string Folded(const std::string& name) {
  std::string folded;
  for (const char c : name)
    if (c != '-') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

std::vector<TRow> Rows() {
  std::vector<TRow> rows = AllRows();
  if (gRowFilter.empty()) return rows;
  std::vector<TRow> kept(rows.begin(), rows.begin() + kFirstStep);
  for (std::size_t i = kFirstStep; i < rows.size(); ++i)
    if (Folded(rows[i].Name).find(Folded(gRowFilter)) != std::string::npos) kept.push_back(rows[i]);
  return kept;
}

// Runs every row `runs` times, interleaved; false when a row failed.
bool Measure(const BenchProject& project, std::vector<TRow>& rows, int runs) {
  for (int r = 0; r < runs; ++r)
    for (TRow& row : rows) {
      // What the rows before left unwritten is written now, out of the
      // timing: a commit's fsync would otherwise pay for it.
      ::sync();
      const auto start = std::chrono::steady_clock::now();
      if (!row.Run(project)) {
        std::printf("%s failed\n", row.Name);
        return false;
      }
      row.Seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  return true;
}

void PrintTable(const std::vector<TRow>& rows, int workers, const std::vector<TRow>* single) {
  const double bytes = Median(rows[0].Seconds);
  const double copy = Median(rows[kBaseline].Seconds);
  const double uncommitted = Median(rows[kUncommitted].Seconds);
  std::printf("\n%d worker(s)\n%-34s %9s %9s %13s%s\n", workers, "step", "seconds", "/ copy", "/ uncommitted",
              single ? "  / one worker" : "");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double s = Median(rows[i].Seconds);
    std::printf("%-34s %9.3f %8.2f", rows[i].Name, s, i == kBaseline ? s / bytes : s / copy);
    if (i == kBaseline)
      std::printf(" (of the byte copy)");
    else
      std::printf(" %13.2f", s / uncommitted);
    if (single) std::printf("  %8.2f", s / Median((*single)[i].Seconds));
    std::printf("\n");
  }
}

} // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  if (argc > 3) gRowFilter = argv[3];
  platform::Dialogs::Reset();
  ResetTraceIoGlobals();
  BenchProject project;
  Settings = TSettings{};
  Settings.ProjectDirectory = project.Root();
  std::filesystem::create_directories(project.File("ROHDATA/IMPORT"));
  if (!WriteLine(project.Line()) || !WriteSegy(project.Segy())) {
    std::printf("the profiles were not written\n");
    return 1;
  }
  // 0 or no count: one worker per core.
  const int asked = argc > 2 ? std::atoi(argv[2]) : 0;
  const int cores = asked > 0 ? asked : platform::UsableProcessorCores();
  std::printf("%d traces x %d samples, 32-bit; median of %d interleaved runs; %d cores\n", kTraces, kSamples,
              runs, cores);
  std::vector<TRow> single = Rows();
  SetTraceLoopWorkerCount(1);
  if (!Measure(project, single, runs)) return 1;
  PrintTable(single, 1, nullptr);
  std::vector<TRow> all = Rows();
  SetTraceLoopWorkerCount(cores);
  if (!Measure(project, all, runs)) return 1;
  PrintTable(all, cores, &single);
  return 0;
}
