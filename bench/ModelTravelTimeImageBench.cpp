// The modelling window's travel-time and ray redraw: reading a ray file of
// 600 rays x 100 points into the point cache with its polylines painted,
// redrawing from the cache, and planning and painting 20,000 picks, each
// against a plain read of the same file (lines split into two numbers) or
// a plain pass over the same picks in the same run.
#include "graphics/Canvas.h"
#include "traveltimes/TravelTimeDisplay.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Measures the reading, planning and painting of rays and picks on synthetic data. RayFile writes
// the ray file on its first call and returns the same name afterwards; ReadRayFiles turns it into
// a display plan and fills a TRayPointCache, from which DrawCachedRays plans again. Paint draws
// the lines of such a plan, and the pick benchmark adds the crosses itself. Two baselines go over
// the same file and the same picks without planning or drawing.
const std::string& RayFile() {
  static const std::string name = [] {
    const std::string n = "/tmp/korvex_bench_rays_" + std::to_string(::getpid()) + ".NRA";
    std::ofstream out(n);
    out << "/\n";
    char line[96];
    for (int r = 0; r < 600; ++r) {
      for (int k = 0; k < 100; ++k) {
        // For r = 3 and k = 10 the line holds 5, 7, 0 and 0.1. The largest values in the first two
        // columns are 49.5 and 1207.9.
        std::snprintf(line, sizeof line, "%14.6f%14.6f    0.000000%14.6f /\n", 0.5 * k, 2.0 * r + 0.1 * k, 0.01 * k);
        out << line;
      }
      out << "/\n";
    }
    out << "/\n/\n";
    return n;
  }();
  return name;
}

TRayPlotView View() {
  TRayPlotView v;
  // Scaled so that the whole file fits the picture: 1207.9 / 1.2 is about 1007 pixels across and
  // 49.5 / 0.1 is 495 down, plus the offsets of 40 and 20.
  v.ZoomXMin = 0, v.ZoomZMin = 0, v.XPerPixel = 1.2f, v.ZPerPixel = 0.1f;
  v.Left = 40, v.Top = 20, v.ImageWidth = 1200, v.ImageHeight = 800;
  return v;
}

void Paint(TCanvas& c, const TDisplayPlan& plan) {
  std::vector<TPoint> points;
  for (const TDisplayLine& l : plan.Lines) {
    c.Pen.Color = l.Color;
    c.Pen.Width = l.Width;
    points.clear();
    for (const auto& [x, y] : l.Points) points.push_back(TPoint{x, y});
    c.Polyline(points);
  }
}

void BM_RayFileReadAndDraw(benchmark::State& state) {
  TImage image(1200, 800);
  TRayPointCache cache;
  for (auto _ : state) {
    const TRayReading r = ReadRayFiles({RayFile()}, View(), cache);
    Paint(image.Canvas(), r.Plan);
    benchmark::DoNotOptimize(cache.Count);
  }
}
BENCHMARK(BM_RayFileReadAndDraw)->Unit(benchmark::kMillisecond);

void BM_RayRedrawFromCache(benchmark::State& state) {
  TImage image(1200, 800);
  TRayPointCache cache;
  // Fills the cache before the clock starts, so the loop does not pay for reading the file.
  ReadRayFiles({RayFile()}, View(), cache);
  for (auto _ : state) {
    const TRayDrawing d = DrawCachedRays(cache, View(), false, {});
    Paint(image.Canvas(), d.Plan);
    benchmark::DoNotOptimize(d.Plan.Lines.size());
  }
}
BENCHMARK(BM_RayRedrawFromCache)->Unit(benchmark::kMillisecond);

// Baseline: the same file read line by line with two numbers taken.
void BM_RayFilePlainRead(benchmark::State& state) {
  for (auto _ : state) {
    std::ifstream in(RayFile());
    std::string line;
    double sum = 0;
    while (std::getline(in, line)) {
      char* end = nullptr;
      const double z = std::strtod(line.c_str(), &end);
      // On a separator line holding just a slash, strtod converts nothing and leaves end at the
      // start, so the line is skipped; otherwise the second number is read from where the first
      // stopped.
      if (end != line.c_str()) sum += z + std::strtod(end, nullptr);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_RayFilePlainRead)->Unit(benchmark::kMillisecond);

std::vector<TPickRecord> Picks() {
  std::vector<TPickRecord> picks(20000);
  for (std::size_t i = 0; i < picks.size(); ++i) {
    TPickRecord& p = picks[i];
    p = TPickRecord{};
    // Integer division puts 200 picks in each of 100 shots. Pick 450 gets shot 3 at 20 and
    // receiver 250, so its time is 230 / 1.5, about 153.3.
    p.ShotNo = static_cast<std::int32_t>(i / 200) + 1;
    p.ShotX = (p.ShotNo - 1) * 10.0;
    p.RecX = static_cast<double>(i % 200) * 5.0;
    p.Time = std::abs(p.RecX - p.ShotX) / 1.5;
  }
  return picks;
}

void BM_TravelTimesPlanAndDraw(benchmark::State& state) {
  const auto picks = Picks();
  TImage image(1200, 800);
  TTravelTimePlotView v;
  v.XPerPixel = 1, v.TimeViewPerPixel = 1, v.Left = 40, v.Top = 20, v.ImageWidth = 1200, v.ImageHeight = 800;
  v.CrossHalf = 2;
  for (auto _ : state) {
    const TDisplayPlan plan = PlanTravelTimes(picks.data(), static_cast<std::int32_t>(picks.size()), v);
    TCanvas& c = image.Canvas();
    Paint(c, plan);
    for (const TDisplayCross& x : plan.Crosses)
      for (int k = 0; k < 2; ++k) {
        // Paint handles just the plan's lines, so the two strokes of a cross are drawn here;
        // without them the crosses would be planned but not painted.
        const auto s = x.Stroke(k);
        c.MoveTo(s.first.first, s.first.second);
        c.LineTo(s.second.first, s.second.second);
      }
    benchmark::DoNotOptimize(plan.Crosses.size());
  }
}
BENCHMARK(BM_TravelTimesPlanAndDraw)->Unit(benchmark::kMillisecond);

// Baseline: one pass over the same picks.
void BM_PicksPlainPass(benchmark::State& state) {
  const auto picks = Picks();
  for (auto _ : state) {
    double sum = 0;
    for (const TPickRecord& p : picks) sum += p.RecX + p.Time;
    benchmark::DoNotOptimize(sum);
  }
}
// Reported in microseconds, unlike the millisecond row it is compared with.
BENCHMARK(BM_PicksPlainPass)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
