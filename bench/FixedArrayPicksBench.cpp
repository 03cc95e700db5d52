// The fixed-array viewer's pick pass of a replot with 200 000 3D picks over
// 64 lines (the current line's picks into its image, the picks of the
// slice's time window into the slice, with the restores and commits of the
// clean copies) against PlotPicksIntoImage of the same picks into one window
// image (aim: at most 2 x).
#include "fixedarray/FixedArrayDisplay.h"
#include "fixedarray/FixedArrayPicks.h"
#include "fixedarray/FixedArrayState.h"
#include "graphics/PickDrawing.h"
#include "model/DisplayWindows.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>

namespace {

// Times two ways of drawing one random set of picks and reports both against the same item count.
// Both benchmarks share a scene built once, which owns the images and pick list and also fills the
// global window, slice and pick settings the drawing code reads. The first passes the whole list
// to PlotPicksIntoImage for one window; the second lets DrawFixedArrayPickOverlays work from the
// images, the view controls and those globals. The main function creates the Qt application first,
// so the scene is built while it exists.
constexpr int kLines = 64;
constexpr int kPicks = 200000;
constexpr int kWidth = 1000, kHeight = 600;
constexpr double kLineLength = 500, kTimeRange = 200;

struct TPickScene {
  TFixedArrayImages Images;
  TotalLineGraphRecord Picks;
  std::int32_t Count = 0;
  TPickScene() {
    auto& f = FixedArray;
    f.FixedArrayLineCount = kLines;
    for (int j = 1; j <= kLines; ++j) f.FixedArrayLineCrossPositions[static_cast<std::size_t>(j)] = 0.5 * (j - 1);
    f.TimeSlicesAvailable = true;
    f.CurrentSliceTime = 100;
    f.SliceTimeWindow = 10;
    auto& d = DisplayWindows;
    for (int w : {kCurrentLineWindow, kTimeSliceWindow}) {
      const auto i = static_cast<std::size_t>(w);
      d.WindowDistanceStart[i] = 0;
      d.WindowDistanceEnd[i] = kLineLength;
      d.WindowXPerPixel[i] = static_cast<float>(kLineLength / kWidth);
    }
    d.WindowTimeStart[kCurrentLineWindow] = 0;
    d.WindowTimeEnd[kCurrentLineWindow] = kTimeRange;
    d.WindowYPerPixel[kCurrentLineWindow] = static_cast<float>(kTimeRange / kHeight);
    d.WindowTimeStart[kTimeSliceWindow] = 0;
    d.WindowTimeEnd[kTimeSliceWindow] = 0.5 * (kLines - 1);
    // The slice window's vertical axis carries line cross positions instead of time: 31.5 / 600
    // gives 0.0525 per pixel, and its end must match the last line's position.
    d.WindowYPerPixel[kTimeSliceWindow] = static_cast<float>(0.5 * (kLines - 1) / kHeight);
    PlotSettings.ShowAxis = false;
    for (TImage* image : {&Images.ProfileImage1, &Images.ProfileImage1Work, &Images.TimeSliceImage,
                          &Images.TimeSliceImageWork, &Images.TimeSliceImagePick})
      image->SetBounds(kWidth, kHeight);
    // The fixed seed repeats the same picks in each run, so timings stay comparable.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> along(0, kLineLength), time(0, kTimeRange);
    for (int k = 0; k < kPicks; ++k) {
      TPickRecord p{};
      p.Distance = along(random);
      p.Time = time(random);
      p.TraceNo = static_cast<std::int32_t>(p.Distance / 0.25) + 1;
      // Cycles through 1 to 64 (k = 63 gives 64, k = 64 gives 1 again), so each number gets
      // exactly 3125 picks.
      p.ShotNo = 1 + k % kLines;
      AppendPick(Picks, Count, p);
    }
    PickSets.ActualPicks = Picks;
    PickSets.ActualPickCount = Count;
    FixedArrayPicks.UsePicks3D = true;
  }
};

TPickScene& Scene() {
  static TPickScene scene;
  return scene;
}

void BM_PlotPicksIntoOneWindow(benchmark::State& state) {
  TPickScene& s = Scene();
  for (auto _ : state) {
    PlotPicksIntoImage(s.Images.ProfileImage1, s.Images.ProfileImage1Work, kCurrentLineWindow, s.Count, s.Picks, 1,
                       s.Count, TPickDrawOptions{});
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * s.Count);
}
BENCHMARK(BM_PlotPicksIntoOneWindow)->Unit(benchmark::kMillisecond);

void BM_FixedArrayPickPassOfAReplot(benchmark::State& state) {
  TPickScene& s = Scene();
  TFixedArrayViewControls controls;
  controls.LineNumber = 5;
  controls.SlicePicksShown = true;
  const TFixedArrayPickView view;
  for (auto _ : state) {
    DrawFixedArrayPickOverlays(s.Images, controls, view, false);
    benchmark::ClobberMemory();
  }
  // Counts the whole list, as the other benchmark does, so the two item rates compare directly.
  state.SetItemsProcessed(state.iterations() * s.Count);
}
BENCHMARK(BM_FixedArrayPickPassOfAReplot)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  // Must precede the QGuiApplication, which picks its platform plugin when constructed; a value
  // already set is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
