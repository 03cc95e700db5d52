// One point-mode drawing of a 2048 x 2048 cut into a 1000 x 1000 data
// rectangle against its baseline in the same run: the colour indexes of the
// same decimated samples (every column step-th column, every row step-th
// row) by a plain loop of SampleToColorIndex into a byte buffer.
#include "graphics/Canvas.h"
#include "graphics/DIBSurface.h"
#include "graphics/TraceDrawing.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "platform/Dialogs.h"
#include "volume3d/SliceRendering.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Draws one synthetic cut into an image with RenderSliceImage and, as a baseline, computes colour
// indexes for the same reduced set of samples in a plain loop. Both use one static set-up that
// owns the cut, the image, the surface and the palette, and whose constructor sets the global plot
// mode and scale. The baseline renders once before its timed loop to learn which column and row
// steps the renderer chose.
constexpr int kSide = 2048;
constexpr int kRect = 1000;

struct TSetUp {
  std::vector<std::int32_t> Cut = std::vector<std::int32_t>(static_cast<std::size_t>(kSide) * kSide);
  TImage Image{kRect + 1, kRect + 1};
  TDIBSurface Surface{1, 1};
  TLogPalette256 Palette;
  TSetUp() {
    platform::Dialogs::EnableTestMode();
    Header.PlotMode = "Pointmode";
    Header.PlotScale = 32;
    // The cut is stored column by column, with sample k of column u at u * 2048 + k. Values run
    // from -128 to 127; u = 1, k = 1 gives 10 - 128 = -118.
    for (int u = 0; u < kSide; ++u)
      for (int k = 0; k < kSide; ++k) Cut[static_cast<std::size_t>(u) * kSide + k] = (u * 7 + k * 3) % 256 - 128;
  }
  // The request holds plain pointers into this object, so it is valid only while the object lives;
  // the static in SetUp sees to that.
  TSliceRenderRequest Request() {
    TSliceRenderRequest q;
    q.Image = &Image, q.Surface = &Surface, q.Palette = &Palette;
    q.DataFileName = "CUT";
    q.CutValues = Cut.data();
    q.ColumnCount = kSide, q.RowCount = kSide;
    q.ViewXStart = 0, q.ViewXEnd = kSide - 1, q.ViewYStart = 0, q.ViewYEnd = kSide - 1;
    q.DataXIncrement = 1, q.DataYIncrement = 1;
    q.DataRect = {0, 0, kRect, kRect};
    q.ScrollBoxWidth = kRect, q.ScrollBoxHeight = kRect;
    return q;
  }
};

TSetUp& SetUp() {
  static TSetUp s;
  return s;
}

void BM_SampleToColorIndexLoop(benchmark::State& state) {
  TSetUp& s = SetUp();
  TSliceRenderResult r;
  RenderSliceImage(s.Request(), r);
  // Whole steps only: a step of 2 would give 1024 columns, and p = 1 to 1024 would pick columns 1,
  // 3, up to 2047, counted from 0.
  const int cs = r.ColumnStep, rs = r.RowStep, nxb = kSide / cs, nyb = kSide / rs;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(nxb) * nyb);
  auto& display = TraceDrawing.DisplayTraceSamples;
  for (auto _ : state) {
    for (int p = 1; p <= nxb; ++p) {
      const std::int32_t* column = s.Cut.data() + static_cast<std::size_t>(p * cs - 1) * kSide;
      // The samples go through the shared display buffer, from index 1, because SampleToColorIndex
      // is given a position and not a value.
      for (int row = 1; row <= nyb; ++row) display[static_cast<std::size_t>(row)] = static_cast<float>(column[row * rs - 1]);
      for (std::int32_t row = 1; row <= nyb; ++row) {
        std::int32_t ci = 0, first = 1, at = row;
        SampleToColorIndex(at, ci, first, 0, 0, false);
        bytes[static_cast<std::size_t>(p - 1) * nyb + row - 1] = static_cast<std::uint8_t>(ci);
      }
    }
    benchmark::DoNotOptimize(bytes.data());
  }
}

void BM_RenderSliceImagePointMode(benchmark::State& state) {
  TSetUp& s = SetUp();
  const TSliceRenderRequest q = s.Request();
  TSliceRenderResult r;
  for (auto _ : state) {
    RenderSliceImage(q, r);
    if (!r.Drawn) state.SkipWithError("not drawn");
    benchmark::DoNotOptimize(s.Surface.Bits());
  }
}

} // namespace

BENCHMARK(BM_SampleToColorIndexLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSliceImagePointMode)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
