// Time of one mouse move over the 2D window's box on a profile of 2000
// traces of 1024 samples: the bare pixel-to-data conversion with its
// amplitude read, the whole read-out step (conversion, amplitude, read-out
// texts), and one step of the large cross cursor. The full step should stay
// within about three times the bare conversion, so that the cursor keeps
// up with the mouse.
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/MouseReadouts.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "graphics/ImageCopy.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"

#include <QGuiApplication>
#include <QPoint>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

// Times three reactions to a mouse move over box 1 of the 2D window. The fixture writes a sine
// profile to a temporary folder and sets the global display state so that box 1 maps the whole
// profile; it is built once and shared by the benchmarks. They move a synthetic cursor through the
// data area, and give up if the profile could not be written. The first two visit the same
// positions in the same order, so their times compare directly.
constexpr int kTraces = 2000;
constexpr int kSamples = 1024;
constexpr int kWidth = 1600;
constexpr int kHeight = 900;
constexpr int kMargin = 40;

// Owns the temporary folder; Ready tells the benchmarks whether the profile was written in full.
struct TMouseBenchFixture {
  std::filesystem::path Folder;
  std::string DataFile;
  bool Ready = false;

  TMouseBenchFixture() {
    std::random_device rd;
    Folder = std::filesystem::temp_directory_path() / ("korvex-mouse-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(Folder);
    DataFile = (Folder / "BENCH.DAT").string();
    // Must come before SetUpBox: writing starts by resetting the file header globals, while
    // SetUpBox enters the data file name in Header for the later reads.
    Ready = WriteProfile();
    SetUpBox();
  }
  ~TMouseBenchFixture() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which matters in a
    // destructor.
    std::filesystem::remove_all(Folder, ec);
  }

  bool WriteProfile() {
    ResetFileHeaderGlobals();
    Header.DataFormatCode = 2;
    Header.SamplesPerTrace = kSamples;
    Header.TraceCount = kTraces;
    Header.TraceIncrement = 0.05f;
    Header.TimeIncrement = 0.1f;
    Header.TimeRange = kSamples * 0.1f;
    Header.XEnd = (kTraces - 1) * 0.05;
    Header.OutputParameterFileName = ParameterFileNameOf(DataFile);
    if (!WriteFileHeaderRecord(false)) return false;
    platform::TBinaryFile file(DataFile);
    // TraceRecordLength takes no argument and so goes by shared state; the format and sample count
    // are set in Header before it is called.
    if (!file.Create(TraceRecordLength())) return false;
    bool failed = false;
    for (int t = 1; t <= kTraces && !failed; ++t) {
      // h refers to the header in the shared TraceIo buffer, so clearing it drops the previous
      // trace's values before the record is written.
      TTraceHeaderRecord& h = TraceIo.TraceHeader();
      h = TTraceHeaderRecord{};
      h.TraceNumber = t;
      h.SampleCount = kSamples;
      h.Distance = (t - 1) * 0.05;
      for (int i = 1; i <= kSamples; ++i)
        TraceIo.TraceSamples[static_cast<std::size_t>(i)] = static_cast<float>(1000 * std::sin(i * 0.3 + t));
      WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, kSamples, DataFile,
                       TraceRecordLength(), failed);
    }
    file.Close();
    return !failed && file.IOResult() == 0;
  }

  // Box 1 shows the whole profile in its data area.
  void SetUpBox() {
    Settings = TSettings{};
    Settings.DataAnalysis.ShowAmplitudes = true;
    Settings.PlotDelay = 1;
    PlotSettings = TPlotSettings{};
    DisplayWindows = TDisplayWindows{};
    TDisplayWindows& d = DisplayWindows;
    d.AxisMarginLeft = d.AxisMarginTop = kMargin;
    d.WindowDistanceStart[1] = 0;
    d.WindowDistanceEnd[1] = (kTraces - 1) * 0.05;
    // Data units per pixel, over the box less a margin on both sides: 99.95 / 1520, about 0.066.
    // Vertically it is 102.3 / 820, about 0.125.
    d.WindowXPerPixel[1] = static_cast<float>(d.WindowDistanceEnd[1] / (kWidth - 2 * kMargin));
    d.WindowTimeStart[1] = 0;
    d.WindowTimeEnd[1] = (kSamples - 1) * 0.1;
    d.WindowYPerPixel[1] = static_cast<float>(d.WindowTimeEnd[1] / (kHeight - 2 * kMargin));
    Header.DataFileNames[1] = DataFile;
    TDataAnalysisBox& box = DataAnalysisBox(1);
    box.Image->SetBounds(kWidth, kHeight);
    box.Work->SetBounds(kWidth, kHeight);
    box.ImageVisible = true;
  }
};

// Built on first use, inside a benchmark, when main has already created the QGuiApplication; a
// global object would be built before it.
TMouseBenchFixture& Fixture() {
  static TMouseBenchFixture fixture;
  return fixture;
}

// The cursor wanders over the data area.
QPoint CursorAt(int k) {
  // Steps of 37 and 53 pixels, wrapped to the 1520 x 820 data area: k = 50 gives x = 40 + 1850 %
  // 1520 = 370 and y = 40 + 2650 % 820 = 230. A step of 37 pixels spans about 49 traces, so
  // successive moves land on different traces.
  return {kMargin + (k * 37) % (kWidth - 2 * kMargin), kMargin + (k * 53) % (kHeight - 2 * kMargin)};
}

void BM_BareConversion(benchmark::State& state) {
  // The first such call also builds the fixture; being ahead of the loop, the writing of the
  // profile is not timed.
  if (!Fixture().Ready) {
    state.SkipWithError("profile not written");
    return;
  }
  int k = 0;
  for (auto _ : state) {
    const QPoint p = CursorAt(++k);
    double xv = 0, yv = 0, distance = 0, time = 0, depth = 0, second = 0;
    float amplitude = 0;
    PixelToDataAndAmplitude(p.x(), p.y(), 1, xv, yv, distance, time, depth, amplitude, second);
    benchmark::DoNotOptimize(amplitude);
  }
}
BENCHMARK(BM_BareConversion)->Unit(benchmark::kMicrosecond);

void BM_MouseMoveReadout(benchmark::State& state) {
  if (!Fixture().Ready) {
    state.SkipWithError("profile not written");
    return;
  }
  // Starts from fresh read-outs, so nothing kept from an earlier run carries into this one.
  MouseReadouts = TMouseReadoutGlobals{};
  int k = 0;
  for (auto _ : state) {
    const QPoint p = CursorAt(++k);
    benchmark::DoNotOptimize(DataAnalysisMouseMove(1, p.x(), p.y()));
  }
}
BENCHMARK(BM_MouseMoveReadout)->Unit(benchmark::kMicrosecond);

void BM_LargeCrossStep(benchmark::State& state) {
  if (!Fixture().Ready) {
    state.SkipWithError("profile not written");
    return;
  }
  MouseReadouts = TMouseReadoutGlobals{};
  int k = 0;
  for (auto _ : state) {
    // Mouse travel of a few pixels per event, as a hand moves it.
    const int x = kMargin + (k * 3) % (kWidth - 2 * kMargin);
    // Wraps like CursorAt but moves 3 pixels right and 2 down per step, so successive crosses lie
    // close together except at a wrap.
    const int y = kMargin + (k * 2) % (kHeight - 2 * kMargin);
    ++k;
    DrawLargeCross(1, x, y);
    benchmark::DoNotOptimize(DataAnalysisBox(1).Image->Canvas().Pixel(x, y));
  }
}
BENCHMARK(BM_LargeCrossStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  // Has to precede the QGuiApplication, which reads the variable when it is built; offscreen lets
  // the run do without a display.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  platform::Dialogs::EnableTestMode();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
