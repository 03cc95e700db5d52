// Time of a one-page fast point-mode print of a profile of 2000 traces of
// 1024 samples to a PDF file at 150 dpi (18 x 20 cm of data), against the
// off-screen rendering of the same profile into a bitmap of the data
// rectangle's pixel size in the same run. The end of the run prints the
// print's time against that rendering and against its aim (at most 3 times
// the rendering).
#include "BenchProject.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "graphics/OffscreenBitmaps.h"
#include "graphics/Palettes.h"
#include "graphics/PlotChecks.h"
#include "graphics/printing/PrintSetupState.h"
#include "graphics/printing/ProfilePrint.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/PrintSettings.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

namespace {

constexpr int kTraces = 2000;
constexpr int kSamples = 1024;
// The data rectangle: 18 x 20 cm at 150 dpi.
constexpr int kDpi = 150;
// Lengths of the printed axes in centimetres; the pixel size below is derived from them.
constexpr float kXLength = 18, kYLength = 20;
// 18 / 2.54 * 150 = 1062.99, rounded to 1063, and 20 / 2.54 * 150 = 1181.1, rounded to 1181. A
// change of the resolution or the lengths needs new values here, or the baseline renders another
// size than the print.
constexpr int kWidth = 1063;
constexpr int kHeight = 1181;

// The scratch folder of one run.
class ProfileFolder : public TBenchProject {
public:
  ProfileFolder() : TBenchProject("print-bench") {}
  std::string Path() const { return Root(); }
};

// A profile of radar-like traces: a decaying wavelet train with a dipping
// reflector, written through the real writers.
bool WriteProfile(const std::string& dataFile) {
  // The header globals are cleared, filled and written out before the trace file is created, since
  // the record length is taken from the global state and not from arguments.
  ResetFileHeaderGlobals();
  Header.DataFormatCode = 2;
  Header.SamplesPerTrace = kSamples;
  Header.TraceCount = kTraces;
  Header.TraceIncrement = 0.05f;
  Header.TimeIncrement = 0.1f;
  Header.TimeRange = kSamples * 0.1f;
  Header.XStart = 0;
  Header.XEnd = (kTraces - 1) * 0.05;
  Header.PlotScale = 0.01f;
  // The plot mode is stored in the profile's own header, so a later read of that header finds
  // point mode.
  Header.PlotMode = "Pointmode";
  Header.OutputParameterFileName = ParameterFileNameOf(dataFile);
  if (!WriteFileHeaderRecord(false)) return false;
  platform::TBinaryFile file(dataFile);
  if (!file.Create(TraceRecordLength())) return false;
  bool failed = false;
  // The first failed write ends the loop, and the function then reports failure after closing the
  // file.
  for (int t = 1; t <= kTraces && !failed; ++t) {
    TTraceHeaderRecord& h = TraceIo.TraceHeader();
    h = TTraceHeaderRecord{};
    h.TraceNumber = t;
    h.SampleCount = kSamples;
    h.Distance = (t - 1) * 0.05;
    h.Gain = 1;
    // The bell-shaped reflector moves down by 0.2 samples per trace, from 200.2 to 600 over the
    // 2000 traces.
    const double reflector = 200 + 0.2 * t;
    for (int i = 1; i <= kSamples; ++i) {
      const double d = i - reflector;
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] = static_cast<float>(
          8000 * std::exp(-i / 300.0) * std::sin(i * 0.4) + 6000 * std::exp(-d * d / 50.0));
    }
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, kSamples, dataFile,
                     TraceRecordLength(), failed);
  }
  file.Close();
  return !failed && file.IOResult() == 0;
}

// Shared set-up for the print and its baseline, so both work on the same file. Folder must stay
// ahead of DataFile, whose initialiser uses it.
struct TPrintBenchFixture {
  ProfileFolder Folder;
  std::string DataFile = Folder.File("BENCH.DAT");
  bool Ready = false;

  TPrintBenchFixture() {
    Settings = TSettings{};
    Settings.ProgramDataDirectory = Folder.Path();
    PlotSettings = TPlotSettings{};
    DisplayWindows = TDisplayWindows{};
    Palettes = TPaletteGlobals{};
    ResetStandardPalettes(false);
    SetActiveColorTablesFromSlot(3);
    Ready = WriteProfile(DataFile);
    // Set after the writing, because WriteProfile starts by resetting the header globals.
    Header.DataFileNames[1] = DataFile;
  }
};

TPrintBenchFixture& Fixture() {
  // Built once, at the first call from a benchmark body. That is after main has created the Qt
  // application and switched the dialogs to test mode.
  static TPrintBenchFixture fixture;
  return fixture;
}

void ReportRefusals(benchmark::State& state) {
  // A recorded dialog means that the work was refused, so the benchmark is marked as failed with
  // the dialog's text instead of reporting a misleadingly short time.
  if (!platform::Dialogs::Shown().empty()) state.SkipWithError(platform::Dialogs::LastText().c_str());
  platform::Dialogs::Reset();
}

void BM_FastPrintToPdf(benchmark::State& state) {
  TPrintBenchFixture& f = Fixture();
  if (!f.Ready) {
    state.SkipWithError("profile not written");
    return;
  }
  const std::string pdf = f.Folder.File("print.pdf");
  // The current printer is global state. It is installed once before the loop, so the passes print
  // to the same path, and it is removed after the loop so that nothing later prints to this file.
  platform::SetCurrentPrinter(std::make_shared<platform::TPdfPrinter>(pdf, kDpi));
  for (auto _ : state) {
    // The print settings, the set-up state and the window ranges are rebuilt with the clock
    // stopped. Each pass thus starts from the same values, even if the print before it changed
    // them.
    state.PauseTiming();
    auto& d = DisplayWindows;
    // The printed section covers the whole profile: 0 to 99.95 along the line and 0 to 102.4 in
    // time.
    d.PlotXMin[1] = 0, d.PlotXMax[1] = (kTraces - 1) * 0.05f, d.PlotYMin[1] = 0,
    d.PlotYMax[1] = kSamples * 0.1f;
    PrintSettings = TPrintSettings{};
    PrintSettings.PrintXAxisLength = kXLength, PrintSettings.PrintYAxisLength = kYLength;
    PrintSetupState = TPrintSetupState{};
    // Set after the assignment above, which would otherwise put the flag back to its default.
    PrintSetupState.FastPrint = true;
    // The print call receives just the bare file name, so the full path is put back into slot 1
    // beforehand.
    Header.DataFileNames[1] = f.DataFile;
    state.ResumeTiming();
    TImage image;
    PrintProfile(image, false, "BENCH.DAT", false, false, 0, kWidth, "");
  }
  // The folder is a scratch folder of this run, so a file at this path can only come from the
  // prints above. Without one the time would be meaningless.
  if (!std::filesystem::exists(pdf)) state.SkipWithError("no PDF written");
  platform::SetCurrentPrinter(nullptr);
  ReportRefusals(state);
}
BENCHMARK(BM_FastPrintToPdf)->Unit(benchmark::kMillisecond);

// The baseline: the same profile rendered off-screen at the data
// rectangle's size.
void BM_RenderSameSize(benchmark::State& state) {
  TPrintBenchFixture& f = Fixture();
  if (!f.Ready) {
    state.SkipWithError("profile not written");
    return;
  }
  TImage image;
  const TImageContainer container{kWidth + 4, kHeight + 4};
  // The axis is switched off for the timed passes, since the baseline stands for the data
  // rectangle alone.
  PlotSettings.ShowAxis = false;
  for (auto _ : state) {
    std::string file = f.DataFile;
    // Starts as true, so that rendering depends on the check clearing it. The check runs in the
    // timed part, before each rendering.
    bool failed = true;
    CheckPlotParameters(failed, file, 6);
    if (failed) {
      state.SkipWithError("header not readable");
      return;
    }
    RenderProfileBitmap(0, image, nullptr, container, false, false, false, file, 6, false);
    benchmark::DoNotOptimize(image.Canvas().Pixel(kWidth / 2, kHeight / 2));
  }
  PlotSettings.ShowAxis = true;
  ReportRefusals(state);
}
BENCHMARK(BM_RenderSameSize)->Unit(benchmark::kMillisecond);

// Prints the usual console table and remembers the time per benchmark name, from which PrintRatios
// forms the one ratio of interest after the run.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Aggregate rows are passed over, so a mean or deviation never takes the place of a measured
    // time.
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        Milliseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    const auto print = Milliseconds.find("BM_FastPrintToPdf"),
               render = Milliseconds.find("BM_RenderSameSize");
    // If a filter left out one of the two benchmarks, or the rendering time is not positive, there
    // is no ratio to form and nothing is printed.
    if (print == Milliseconds.end() || render == Milliseconds.end() || render->second <= 0) return;
    // A print of 90 ms against a rendering of 45 ms gives 2.00, which is 2 / 3 = 0.67 of the aim;
    // values above 1 there miss the aim.
    const double ratio = print->second / render->second;
    std::printf("\nprint %.2f ms / render %.2f ms = %.2f (aim at most 3: %.2f of the aim)\n", print->second,
                render->second, ratio, ratio / 3);
  }
  std::map<std::string, double> Milliseconds;
};

} // namespace

int main(int argc, char** argv) {
  // Must come before the application object, which reads the variable in its constructor. With the
  // offscreen platform no display is needed.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  // Has to be on before the first benchmark runs, as a real dialog would halt the timing.
  platform::Dialogs::EnableTestMode();
  benchmark::Initialize(&argc, argv);
  // An argument that neither Qt nor the benchmark library has consumed ends the program before
  // anything is measured.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
