// Time of the profile displays on a profile of 2000 traces of 1024 samples:
// a full screen plot into a 1600 x 900 display window (the plot should stay
// within about 50 ms), one incremental scroll step of a four-times zoomed
// view, and the off-screen rendering of the same profile into an image of
// that size with its plot bitmap file; beside them, as the baseline of the
// same run, a plain read of the profile's trace records. The end of the run
// prints each plot's time against that read and against its aim (a full plot
// within 50 ms, a scroll step within a 60 Hz frame).
#include "BenchProject.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "graphics/DIBSurface.h"
#include "graphics/OffscreenBitmaps.h"
#include "graphics/Palettes.h"
#include "graphics/PlotChecks.h"
#include "graphics/ScreenPlot.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

// There are more traces than pixel columns (2000 on 1600) and more samples than pixel rows (1024
// on 900), so an unzoomed plot has to condense the data both ways.
constexpr int kTraces = 2000;
constexpr int kSamples = 1024;
constexpr int kWidth = 1600;
constexpr int kHeight = 900;

// The scratch folder of one run.
class ProfileFolder : public TBenchProject {
public:
  ProfileFolder() : TBenchProject("plot-bench") {}
  std::string Path() const { return Root(); }
};

// A profile of radar-like traces: a decaying wavelet train with a dipping
// reflector, written through the real writers.
bool WriteProfile(const std::string& dataFile) {
  // The reset comes first so that no header value of an earlier profile survives.
  // TraceRecordLength() takes no arguments, so the format code and sample count must be in the
  // Header global before the trace file is created.
  ResetFileHeaderGlobals();
  Header.DataFormatCode = 2;
  Header.SamplesPerTrace = kSamples;
  Header.TraceCount = kTraces;
  Header.TraceIncrement = 0.05f;
  Header.TimeIncrement = 0.1f;
  Header.TimeRange = kSamples * 0.1f;
  Header.XStart = 0;
  // This is 1999 * 0.05 = 99.95, the same value that the last trace gets as its Distance below.
  Header.XEnd = (kTraces - 1) * 0.05;
  Header.PlotScale = 0.01f;
  Header.OutputParameterFileName = ParameterFileNameOf(dataFile);
  if (!WriteFileHeaderRecord(false)) return false;
  platform::TBinaryFile file(dataFile);
  if (!file.Create(TraceRecordLength())) return false;
  bool failed = false;
  for (int t = 1; t <= kTraces && !failed; ++t) {
    TTraceHeaderRecord& h = TraceIo.TraceHeader();
    // The header record is one shared buffer, so it is cleared before the fields of the next trace
    // go in.
    h = TTraceHeaderRecord{};
    h.TraceNumber = t;
    h.SampleCount = kSamples;
    h.Distance = (t - 1) * 0.05;
    h.Gain = 1;
    // The reflector dips from sample 200.2 at the first trace to sample 600 at the last, so it
    // stays inside the 1024 samples.
    const double reflector = 200 + 0.2 * t;
    for (int i = 1; i <= kSamples; ++i) {
      const double d = i - reflector;
      // Samples are stored from index 1. The reflector term is a bell curve that peaks at 6000
      // where d = 0 and drops to about 3640 at d = 5; together with the wavelet the amplitude
      // stays below 14000.
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] = static_cast<float>(
          8000 * std::exp(-i / 300.0) * std::sin(i * 0.4) + 6000 * std::exp(-d * d / 50.0));
    }
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, kSamples, dataFile,
                     TraceRecordLength(), failed);
  }
  file.Close();
  // The I/O result is read after Close, so an error that shows up while closing also makes the
  // profile count as not written.
  return !failed && file.IOResult() == 0;
}

// Owns the controls, bitmap, palette and surfaces that a plot request points to. A request holds
// plain pointers into this object, so the display must outlive the requests made from it.
struct TDisplay {
  TImage Image{kWidth, kHeight};
  TBitmap Bitmap;
  TScrollBar Hor, Ver;
  std::unique_ptr<TPalette> Palette;
  TDIBSurface Work{1, 1};
  TDIBSurface Display{1, 1};

  TDisplay() { CreateAppPalette(Palette, 0, nullptr); }
  TPlotProfileRequest Request(const std::string& dataFile) {
    TPlotProfileRequest r;
    r.Image = &Image;
    r.ProfileBitmap = &Bitmap;
    r.HorScrollBar = &Hor;
    r.VerScrollBar = &Ver;
    r.WindowNumber = 1;
    r.DataFileName = dataFile;
    r.Palette = Palette.get();
    r.WorkSurface = &Work;
    r.DisplaySurface = &Display;
    return r;
  }
};

// Writes the profile once and sets up the global state that the benchmarks share. Folder is
// declared before DataFile because members are initialised in that order and DataFile calls
// Folder.File().
struct TPlotBenchFixture {
  ProfileFolder Folder;
  std::string DataFile = Folder.File("BENCH.DAT");
  bool Ready = false;

  TPlotBenchFixture() {
    // The settings globals go back to their defaults before the profile is written, so that the
    // plots start from a known state.
    Settings = TSettings{};
    Settings.ProgramDataDirectory = Folder.Path();
    PlotSettings = TPlotSettings{};
    DisplayWindows = TDisplayWindows{};
    Palettes = TPaletteGlobals{};
    ResetStandardPalettes(false);
    SetActiveColorTablesFromSlot(3);
    Ready = WriteProfile(DataFile);
    // The name is entered after WriteProfile because that function resets the header globals on
    // entry.
    Header.DataFileNames[1] = DataFile;
  }
};

// A plot that was refused measured nothing.
void ReportRefusals(benchmark::State& state) {
  // Under test mode a refusal is recorded instead of waiting for a click. Its text becomes the
  // error of this benchmark, and the record is then cleared so that the next benchmark does not
  // inherit it.
  if (!platform::Dialogs::Shown().empty()) state.SkipWithError(platform::Dialogs::LastText().c_str());
  platform::Dialogs::Reset();
}

TPlotBenchFixture& Fixture() {
  // The static is built at the first call, which comes from a benchmark body before its timed
  // loop. Writing the profile is therefore not measured, and later benchmarks reuse the same file.
  static TPlotBenchFixture fixture;
  return fixture;
}

void BM_FullPlot(benchmark::State& state) {
  TPlotBenchFixture& f = Fixture();
  if (!f.Ready) {
    state.SkipWithError("profile not written");
    return;
  }
  PlotSettings.ZoomX = 1;
  TDisplay display;
  for (auto _ : state) {
    // The request is built anew for each pass, so a change made to it during plotting cannot carry
    // over to the next.
    TPlotProfileRequest r = display.Request(f.DataFile);
    PlotProfile(r);
    // Reading the centre pixel (800, 450) makes the drawn canvas a used result.
    benchmark::DoNotOptimize(display.Image.Canvas().Pixel(kWidth / 2, kHeight / 2));
  }
  state.counters["traces"] = kTraces;
  ReportRefusals(state);
}
BENCHMARK(BM_FullPlot)->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state) {
  TPlotBenchFixture& f = Fixture();
  if (!f.Ready) {
    state.SkipWithError("profile not written");
    return;
  }
  PlotSettings.ZoomX = 4;
  TDisplay display;
  TPlotProfileRequest full = display.Request(f.DataFile);
  // This untimed full plot gives the scroll steps a picture to start from. The scroll step and
  // ranges of window 1 are read after it, so that they belong to the zoomed view.
  PlotProfile(full);
  auto& d = DisplayWindows;
  // A scroll step that is not positive is replaced by 0.5, since the offset would otherwise never
  // advance.
  const double step = d.WindowHorScrollStep[1] > 0 ? d.WindowHorScrollStep[1] : 0.5;
  // The last offset that still fills the window is the full range less the visible part: with a
  // range of 100 and 25 visible, scrolling may go up to 75.
  const double farthest = d.PlotXRange[1] - d.WindowDistanceRange[1];
  for (auto _ : state) {
    d.WindowHorScrollOffset[1] += step;
    // Past the end the view goes back to offset 0 with a full replot. The clock is stopped
    // meanwhile, because that replot is not a scroll step. KeepScrollPosition is set here, unlike
    // in the ordinary step below.
    if (d.WindowHorScrollOffset[1] > farthest) {
      state.PauseTiming();
      d.WindowHorScrollOffset[1] = 0;
      TPlotProfileRequest again = display.Request(f.DataFile);
      again.KeepScrollPosition = true;
      PlotProfile(again);
      state.ResumeTiming();
      continue;
    }
    TPlotProfileRequest r = display.Request(f.DataFile);
    // Clearing FullReplot and ReadHeader is what sets this request apart from a full plot: the
    // picture and header of the previous pass are still valid, and just the offset has moved.
    r.FullReplot = false;
    r.ReadHeader = false;
    r.KeepScrollPosition = false;
    PlotProfile(r);
    benchmark::DoNotOptimize(display.Image.Canvas().Pixel(kWidth / 2, kHeight / 2));
  }
  // The zoom is a global shared with the other benchmarks, so it goes back to 1.
  PlotSettings.ZoomX = 1;
  ReportRefusals(state);
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

void BM_OffscreenRender(benchmark::State& state) {
  TPlotBenchFixture& f = Fixture();
  if (!f.Ready) {
    state.SkipWithError("profile not written");
    return;
  }
  PlotSettings.ZoomX = 1;
  TImage image;
  const TImageContainer container{kWidth + 4, kHeight + 4};
  for (auto _ : state) {
    // Both calls below get a fresh copy of the name, so the fixture's own string stays untouched.
    std::string file = f.DataFile;
    // The flag starts as true, so the check has to clear it before the rendering may go ahead.
    bool failed = true;
    CheckPlotParameters(failed, file, 6);
    if (failed) {
      state.SkipWithError("header not readable");
      return;
    }
    RenderProfileBitmap(0, image, nullptr, container, false, false, false, file, 6, false);
    benchmark::DoNotOptimize(image.Canvas().Pixel(kWidth / 2, kHeight / 2));
  }
  ReportRefusals(state);
}
BENCHMARK(BM_OffscreenRender)->Unit(benchmark::kMillisecond);

// The baseline: every trace record of the profile read once.
void BM_ReadProfileRecords(benchmark::State& state) {
  TPlotBenchFixture& f = Fixture();
  if (!f.Ready) {
    state.SkipWithError("profile not written");
    return;
  }
  // One element more than the sample count, because samples are counted from 1 as in the writer.
  std::vector<float> samples(kSamples + 1, 0.0f);
  for (auto _ : state) {
    // The record length is asked for without reading the header file here, so the two fields are
    // set again in case an earlier benchmark left other values. Opening and closing the file are
    // part of the measured time.
    Header.DataFormatCode = 2;
    Header.SamplesPerTrace = kSamples;
    platform::TBinaryFile file(f.DataFile);
    if (!file.OpenRead(TraceRecordLength())) {
      state.SkipWithError("profile not opened");
      return;
    }
    for (int t = 1; t <= kTraces; ++t)
      ReadTraceRecord(file, samples.data(), kSamples);
    file.Close();
    benchmark::DoNotOptimize(samples.data());
  }
}
BENCHMARK(BM_ReadProfileRecords)->Unit(benchmark::kMillisecond);

// The console report, keeping each benchmark's mean real time for the ratios.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  // Keeps single runs and leaves out aggregates such as means over repetitions. A later run of the
  // same name replaces the earlier one. The stored times are milliseconds because the benchmarks
  // here are registered with that unit.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        Milliseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    // The lookup uses the full benchmark name. Registering the baseline with a fixed iteration
    // count would append a suffix to that name, and this search would no longer find it.
    const auto base = Milliseconds.find("BM_ReadProfileRecords");
    // Without a baseline, for instance when a filter excluded it, the value is 0 and the ratio
    // column prints 0.00 instead of dividing by zero.
    const double read = base == Milliseconds.end() ? 0 : base->second;
    // The scroll aim is 1000 / 60, about 16.67 ms. A plot of 40 ms against a read of 10 ms would
    // print 4.00 and, for the full plot, 40 / 50 = 0.80. The off-screen rendering has no aim, so
    // its last column stays blank.
    const std::map<std::string, double> aims = {{"BM_FullPlot", 50.0}, {"BM_ScrollStep", 1000.0 / 60}};
    std::printf("\n%-22s %10s %12s %10s\n", "plot", "ms", "/ read", "/ aim");
    for (const auto& [name, ms] : Milliseconds) {
      if (name == "BM_ReadProfileRecords") continue;
      const auto aim = aims.find(name);
      std::printf("%-22s %10.2f %12.2f", name.c_str(), ms, read > 0 ? ms / read : 0.0);
      if (aim != aims.end()) std::printf(" %10.2f", ms / aim->second);
      std::printf("\n");
    }
    std::printf("%-22s %10.2f\n", "BM_ReadProfileRecords", read);
  }
  std::map<std::string, double> Milliseconds;
};

} // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin when the application object is constructed, so the variable must
  // be set before that. A value chosen by the user is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  // A refusal must never wait for a click while timing.
  platform::Dialogs::EnableTestMode();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The ratios need the times of the whole run, which the reporter has collected by the time the
  // run returns.
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
