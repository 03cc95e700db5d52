// The fixed-array viewer over 64 lines of 2000 traces x 512 samples: one
// time slice against one plain read of the same 64 files (aim: at most
// 1.3 x), and one mouse move with the transverse section (the section
// written and plotted) against 64 one-trace reads (aim: at most 3 x), and
// one autoscroll step along a zoomed line (line and slice replotted) against
// a bare plot of the same two files into images of the same size (aim: at
// most 1.3 x), and one handled mouse move over the line (read-outs with the
// amplitude, cross lines in the line, second-line and slice images) against
// the bare pixel conversion with the same amplitude look-up (aim: at most
// 3 x).
#include "BenchProfile.h"
#include "BenchProject.h"
#include "fixedarray/FixedArrayCursor.h"
#include "fixedarray/FixedArrayDisplay.h"
#include "fixedarray/FixedArrayLines.h"
#include "fixedarray/FixedArraySlices.h"
#include "fixedarray/FixedArrayState.h"
#include "geometry/TraceHeaderImport.h"
#include "graphics/Palettes.h"
#include "graphics/DIBSurface.h"
#include "graphics/ScreenPlot.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kLines = 64;
constexpr int kTraces = 2000;
constexpr int kSamples = 512;

struct TLineSet : TBenchProject {
  TLineSet() : TBenchProject("fixed-array-bench") {
    Settings.ProjectDirectory = Root();
    for (int j = 0; j < kLines && Ready; ++j) {
      const std::string name = File("ROHDATA/LINE" + std::to_string(100 + j) + ".DAT");
      Ready = WriteBenchProfile(name, kTraces, kSamples, [j](int t) {
        for (int i = 1; i <= kSamples; ++i)
          TraceIo.TraceSamples[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(0.01 * t * i + j));
      });
      if (!Ready) break;
      // The line's cross position: Y of a line that runs in X.
      Header.ProfileDirection = "X";
      Header.ProfileConstantDirection = "Y";
      Header.XStart = 0;
      Header.XEnd = (kTraces - 1) * 0.05;
      Header.YStart = Header.YEnd = 0.5 * j;
      Ready = WriteFileHeaderRecord(false);
      Files.push_back(name);
    }
    Ready = Ready && LoadFixedArrayLineSet(Files);
  }
  std::vector<std::string> Files;
  bool Ready = true;
};

TLineSet& Lines() {
  static TLineSet s;
  return s;
}

void BM_ReadSixtyFourLines(benchmark::State& state) {
  TLineSet& s = Lines();
  if (!s.Ready) return state.SkipWithError("lines not written");
  for (auto _ : state)
    if (!ReadProfilesOnce(s.Files)) return state.SkipWithError("line not opened");
}

void BM_OneTimeSlice(benchmark::State& state) {
  TLineSet& s = Lines();
  if (!s.Ready) return state.SkipWithError("lines not written");
  for (auto _ : state) {
    TraceIo.OutputDataFileName = TimeSliceDataFileName(1);
    Header.OutputParameterFileName = TimeSliceParameterFileName(1);
    bool error = false;
    GenerateOneTimeSlice(error, 1, 10, 12, 1);
    if (error) return state.SkipWithError("slice not written");
  }
}

void BM_SixtyFourOneTraceReads(benchmark::State& state) {
  TLineSet& s = Lines();
  if (!s.Ready) return state.SkipWithError("lines not written");
  for (auto _ : state)
    for (const std::string& f : s.Files) {
      Header.ParameterFileName = ParameterFileNameOf(f);
      ReadFileHeaderRecord(0, 1, 0);
      ReadOneTraceOfFile(f, 1000);
    }
}

void BM_MouseMoveWithTransverseSection(benchmark::State& state) {
  TLineSet& s = Lines();
  if (!s.Ready) return state.SkipWithError("lines not written");
  TFixedArrayImages images;
  images.TransverseImage.SetBounds(100, 600);
  images.TransverseImageWork.SetBounds(100, 600);
  TFixedArrayViewControls controls;
  controls.ShowTransverseProfile = true;
  double x = 10;
  for (auto _ : state) {
    x = x > 90 ? 10 : x + 0.05;
    bool error = false;
    GenerateTransverseSection(x, error);
    if (error) return state.SkipWithError("section not written");
    Header.DataFileNames[kTransverseWindow] = FixedArray.TransverseFileName;
    PlotFixedArrayWindow(images, controls, kTransverseWindow, true);
  }
}

// The line and slice images of the scroll benchmarks, and slice 1 on disk.
constexpr int kImageWidth = 1000, kLineHeight = 500, kSliceHeight = 250;

bool WriteSliceOne() {
  TraceIo.OutputDataFileName = TimeSliceDataFileName(1);
  Header.OutputParameterFileName = TimeSliceParameterFileName(1);
  bool error = false;
  GenerateOneTimeSlice(error, 1, 10, 12, 1);
  return !error;
}

void BM_BarePlotOfLineAndSlice(benchmark::State& state) {
  TLineSet& s = Lines();
  if (!s.Ready || !WriteSliceOne()) return state.SkipWithError("lines not written");
  TImage line, slice;
  line.SetBounds(kImageWidth, kLineHeight);
  slice.SetBounds(kImageWidth, kSliceHeight);
  TBitmap lineBitmap, sliceBitmap;
  TScrollBar hor, ver;
  TDIBSurface work(1, 1), display(1, 1);
  const std::string sliceFile = TimeSliceDataFileName(1);
  // The same section as the autoscroll shows: a quarter of the line.
  PlotSettings.ZoomX = 4;
  for (auto _ : state) {
    for (auto [image, bitmap, file, w] : {std::tuple{&line, &lineBitmap, s.Files[10], 10},
                                          std::tuple{&slice, &sliceBitmap, sliceFile, 12}}) {
      TPlotProfileRequest r;
      r.Image = image;
      r.ProfileBitmap = bitmap;
      r.HorScrollBar = &hor;
      r.VerScrollBar = &ver;
      r.WindowNumber = w;
      r.DataFileName = file;
      r.WorkSurface = &work;
      r.DisplaySurface = &display;
      PlotProfile(r);
    }
  }
  PlotSettings.ZoomX = 1;
}

void BM_AutoscrollStep(benchmark::State& state) {
  TLineSet& s = Lines();
  if (!s.Ready || !WriteSliceOne()) return state.SkipWithError("lines not written");
  TFixedArrayImages images;
  for (TImage* i : {&images.ProfileImage1, &images.ProfileImage1Work})
    i->SetBounds(kImageWidth, kLineHeight);
  for (TImage* i : {&images.TimeSliceImage, &images.TimeSliceImageWork, &images.TimeSliceImagePick})
    i->SetBounds(kImageWidth, kSliceHeight);
  TFixedArrayViewControls controls;
  controls.LineNumber = 11;
  controls.SliceNumber = 1;
  FixedArray.TimeSlicesAvailable = true;
  PlotSettings.ZoomX = 4;
  PrepareFixedArrayView(images, controls, false, 0, 0, 1, 1);
  for (auto _ : state) {
    TScrollBar& bar = FixedArrayScroll.Hor;
    bar.Position = bar.Position >= bar.Max ? bar.Min : bar.Position + 1;
    TakeFixedArrayHorScrollPosition();
    ReplotFixedArrayViews(images, controls, true, true, false, true);
  }
  FixedArray.TimeSlicesAvailable = false;
  PlotSettings.ZoomX = 1;
}

// The line, second-line and slice images of a zoomed view, plotted once.
struct TMoveView {
  TFixedArrayImages Images;
  TFixedArrayViewControls Controls;
  TMoveView() {
    for (TImage* i : {&Images.ProfileImage1, &Images.ProfileImage1Work, &Images.ProfileImage2, &Images.ProfileImage2Work})
      i->SetBounds(kImageWidth, kLineHeight);
    for (TImage* i : {&Images.TimeSliceImage, &Images.TimeSliceImageWork, &Images.TimeSliceImagePick})
      i->SetBounds(kImageWidth, kSliceHeight);
    Controls.LineNumber = 11;
    Controls.SliceNumber = 1;
    Controls.ShowSecondProfile = true;
    Controls.ViewCrossLines = true;
    FixedArray.TimeSlicesAvailable = true;
    PrepareFixedArrayView(Images, Controls, false, 0, 0, 1, 1);
    SetFixedArrayAxisMargins();
  }
};

TMoveView& MoveView() {
  static TMoveView view;
  return view;
}

// Pixels along a diagonal of the line's data area, a new one each move.
void NextPixel(int& x, int& y) {
  const auto& d = DisplayWindows;
  x = x + 3 >= kImageWidth - d.AxisMarginRight ? d.AxisMarginLeft + 1 : x + 3;
  y = y + 2 >= kLineHeight - d.AxisMarginBottom ? d.AxisMarginTop + 1 : y + 2;
}

void BM_BarePixelToData(benchmark::State& state) {
  TLineSet& s = Lines();
  if (!s.Ready || !WriteSliceOne()) return state.SkipWithError("lines not written");
  MoveView();
  TFixedArrayReadoutOptions options;
  options.ShowAmplitudes = true;
  int x = 0, y = 0;
  for (auto _ : state) {
    NextPixel(x, y);
    double time = 0;
    benchmark::DoNotOptimize(FixedArrayPixelToData(x, y, kCurrentLineWindow, time, options));
  }
}

void BM_HandledMove(benchmark::State& state) {
  TLineSet& s = Lines();
  if (!s.Ready || !WriteSliceOne()) return state.SkipWithError("lines not written");
  TMoveView& view = MoveView();
  TFixedArrayReadoutOptions options;
  options.ShowAmplitudes = true;
  TFixedArrayReadouts readouts;
  int x = 0, y = 0;
  for (auto _ : state) {
    NextPixel(x, y);
    benchmark::DoNotOptimize(ShowFixedArrayCursorReadouts(kCurrentLineWindow, x, y, options, readouts));
    FixedArray.MouseMoveX = x;
    FixedArray.MouseMoveY = y;
    DrawCrossLines(view.Images, view.Controls);
  }
}

BENCHMARK(BM_BarePixelToData)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandledMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadSixtyFourLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneTimeSlice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixtyFourOneTraceReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MouseMoveWithTransverseSection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePlotOfLineAndSlice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoscrollStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  platform::Dialogs::EnableTestMode();
  ResetStandardPalettes(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
