#include "graphics/TracePass.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/HeldTraceRecords.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "graphics/DIBSurface.h"
#include "graphics/TraceDrawing.h"
#include "model/DisplayWindows.h"
#include "model/EditValues.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "platform/BinaryFile.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "signal/DisplayFilters.h"
#include "signal/Polarization.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <cstring>

namespace {

using platform::Round32;
using platform::Trunc32;

constexpr std::uint8_t kPaletteOffset = 10;

bool Rotated() { return PlotSettings.Rotate90Degree; }
bool ShowsWiggles() { return Header.ShowWiggleInPointMode || !IsPointMode(); }
bool ThreeComponentColorPass() {
  return PlotWindowState.ThreeComponentMode && PlotWindowState.ThreeComponentColored &&
         PlotWindowState.ThreeComponentColoredEnabled;
}
bool IsNth(int t) { return (t - Header.PlotFirstTrace) % std::max(1, Header.PlotEveryNthTrace) == 0; }

double TraceDistance(std::int64_t t) {
  return (static_cast<double>(t) - 1.0) * Header.TraceIncrement + ProfileRange.ProfileStart;
}

// Everything the pass keeps while it runs.
struct TPassState {
  TPlotProfileRequest& Request;
  const TPlotDataRect& R;
  TTracePassLayout& Layout;
  platform::TBinaryFile File;
  // The request's records in memory (Memory) and the next one of them.
  bool Memory = false;
  std::int64_t Next = 0;
  int W = 1;
  int Column = 0;
  int LastWiggle = -1000;
  bool FirstRecordRead = true;
  bool TrackElevation = false;
  bool TrackLineEnds = false;
};

bool ColumnInside(const TPassState& s, int c) {
  return Rotated() ? (c >= s.R.Top && c <= s.R.Bottom) : (c >= s.R.Left && c <= s.R.Right);
}

int DistanceColumn(int w, double distance) {
  const auto& d = DisplayWindows;
  return Trunc32((distance - d.WindowDistanceStart[w]) / d.WindowXPerPixel[w]);
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The traces of [a, b] that are multiples of the pass's trace step and whose
// column is inside the picture. A trace's column moves monotonically with its
// number, so those inside form one run, found by bisection: a picture zoomed
// out to a billion traces' width (the range off the profile reaches 2^31)
// costs a few dozen steps instead of a walk over every number.
std::int64_t InsideSteps(const TPassState& s, int w, std::int64_t a, std::int64_t b) {
  if (a > b) return 0;
  const std::int64_t step = std::max(1, s.Layout.TraceStep);
  auto column = [&](std::int64_t t) { return DistanceColumn(w, TraceDistance(t)); };
  std::int64_t n = 0;
  if (b - a < 65536) {
    for (std::int64_t t = a; t <= b; ++t)
      if (t % step == 0 && ColumnInside(s, column(t))) ++n;
    return n;
  }
  const int lo = Rotated() ? s.R.Top : s.R.Left, hi = Rotated() ? s.R.Bottom : s.R.Right;
  const bool rising = column(b) >= column(a);
  // The first trace of [a, b + 1) for which the (monotone) test holds.
  auto firstWhere = [&](auto test) {
    std::int64_t l = a, h = b + 1;
    while (l < h) {
      const std::int64_t m = l + (h - l) / 2;
      if (test(column(m))) h = m; else l = m + 1;
    }
    return l;
  };
  const std::int64_t from = rising ? firstWhere([&](int c) { return c >= lo; })
                                   : firstWhere([&](int c) { return c <= hi; });
  const std::int64_t to = (rising ? firstWhere([&](int c) { return c > hi; })
                                  : firstWhere([&](int c) { return c < lo; })) - 1;
  if (from > to) return 0;
  return FloorDiv(to, step) - FloorDiv(from - 1, step);
}

void UpdateReceiverFlags() {
  const auto& h = TraceIo.TraceHeader();
  if (h.ReceiverX != 0 || h.ReceiverY != 0) TracePass.NoReceiverXYCoordinates = false;
  if (h.ReceiverX != 0 || h.ReceiverY != 0 || h.ReceiverZ != 0) TracePass.NoReceiverCoordinates = false;
}

void UpdateElevationReference() {
  const double z = TraceIo.TraceHeader().ReceiverZ;
  const float reference = ElevationReferenceValue();
  if (z > reference || reference == 0) SetElevationReferenceText(platform::FormatGeneral(z, 7));
}

bool ReadRecord(TPassState& s) {
  if (s.Memory) {
    const std::vector<unsigned char>& records = *s.Request.Records;
    const auto length = static_cast<std::size_t>(TraceRecordLength());
    const std::size_t at = static_cast<std::size_t>(s.Next) * length;
    ReadTraceRecordFrom(records.data() + std::min(at, records.size()), at < records.size() ? records.size() - at : 0,
                        TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    ++s.Next;
  } else {
    ReadTraceRecord(s.File, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
  }
  return !TraceIo.TraceReadShort;
}

void SeekRecord(TPassState& s, std::int64_t index) {
  if (s.Memory)
    s.Next = index;
  else
    Seek64(s.File, index);
}

void PositionAtPassStart(TPassState& s) {
  const int first = DisplayWindows.WindowPlotFirstTrace[s.W];
  SeekRecord(s, (first >= 1 && first <= Header.TraceCount) ? first - 1 : 0);
}

void PrepareEnergyDecay(TPlotProfileRequest& r) {
  if (!PlotSettings.EnergyDecay || !(r.FullReplot || TracePass.EnergyDecayRecompute)) return;
  auto& table = EditValueTable;
  const std::int32_t saved = table.EditValueCount;
  ComputeEnergyDecayCurve(r.DataFileName, PlotSettings.DataScale);
  const int block = r.WindowNumber > 4 ? 1 : r.WindowNumber;
  InterpolateEditCurve(std::span<float>(TraceWorkBlock(block), kDisplayBufferSize),
                       table.EditValueTraceNumbers2, table.EditValuePositions, false);
  table.EditValueCount = saved;
  TracePass.EnergyDecayRecompute = false;
}

// Number of point-mode columns of the pass.
int CountColumns(TPassState& s) {
  const auto& d = DisplayWindows;
  const int w = s.W;
  const int first = d.WindowPlotFirstTrace[w], last = d.WindowPlotLastTrace[w];
  std::int64_t columns = 0;
  if (PlotSettings.UseTraceHeaderDistances && IsPointMode()) {
    const int limit = Rotated() ? s.Request.ProfileBitmap->Height() : s.Request.ProfileBitmap->Width();
    for (std::int64_t t = std::max(first, 1); t <= std::min(last, Header.TraceCount); ++t) {
      if (!ReadRecord(s)) break;
      const int p =
          Round32((TraceIo.TraceHeader().Distance - d.WindowDistanceStart[w]) / d.WindowXPerPixel[w]);
      if (p >= 0 && p <= limit) ++columns;
    }
    --columns;
    PositionAtPassStart(s);
  } else {
    columns = InsideSteps(s, w, first, last);
  }
  if (ThreeComponentColorPass()) columns /= std::max(1, Header.PlotEveryNthTrace);
  return static_cast<int>(std::clamp<std::int64_t>(columns, 0, 2147483647));
}

void FillSurface(TDIBSurface* surface, std::uint8_t value) {
  if (surface && surface->Size() > 0)
    std::memset(surface->Bits(), value, static_cast<std::size_t>(surface->Size()));
}

// Decimation, surface sizes and magnification of the pass.
void SizeSurfaces(TPassState& s) {
  auto& d = DisplayWindows;
  TTracePassLayout& l = s.Layout;
  const int w = s.W;
  // Counts in 64 bits, held to an int: a window's range may span the
  // whole range of trace or sample numbers.
  const auto span = [](long long first, long long last) {
    return static_cast<int>(std::clamp<long long>(last - first + 1, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
  };
  const int nt = span(d.WindowPlotFirstTrace[w], d.WindowPlotLastTrace[w]);
  const int ns = span(d.WindowFirstSample[w], d.WindowLastSample[w]);
  const int rw = s.R.Width(), rh = s.R.Height();
  l.TraceStep = l.SampleStep = l.DrawStep = 1;
  const bool showAll = PlotSettings.ShowAllDataPoints;
  if (Rotated()) {
    if (!PlotSettings.PixelsPerTraceMode && rh < nt && rh > 0) l.TraceStep = nt / rh;
    if (rw < ns && rw > 0) l.SampleStep = ns / rw;
  } else {
    // Plus one in 64 bits: a span of every int over one pixel is a step of
    // the largest int, not one past it.
    const auto stepOver = [](int count, int pixels) {
      return static_cast<int>(std::min<long long>(count / pixels + 1LL, std::numeric_limits<int>::max()));
    };
    if (!PlotSettings.PixelsPerTraceMode && rw < nt && rw > 0) l.TraceStep = stepOver(nt, rw);
    if (rh < ns && rh > 0) l.SampleStep = stepOver(ns, rh);
  }
  // Pixels per trace give every trace of the window a column of its own;
  // a window of more traces than any surface holds (a trace scale of 0
  // opens it over every trace number) is stepped as without the mode.
  const int across = Rotated() ? rh : rw;
  constexpr long long kLargestSurface = 1LL << 26;
  if (PlotSettings.PixelsPerTraceMode && across > 0 && across < nt &&
      static_cast<long long>(nt) * std::max(1, ns / std::max(1, l.SampleStep)) > kLargestSurface)
    l.TraceStep = static_cast<int>(std::min<long long>(nt / across + 1LL, std::numeric_limits<int>::max()));
  l.TraceStep = std::max(1, l.TraceStep);
  if (!showAll) l.DrawStep = l.SampleStep;
  if (l.SampleStep > 1) --l.SampleStep;
  if (l.DrawStep > 1) --l.DrawStep;
  l.Columns = CountColumns(s);
  l.Rows = std::max(0, ns / l.SampleStep);

  TPlotProfileRequest& r = s.Request;
  const int sw = Rotated() ? l.Rows : l.Columns, sh = Rotated() ? l.Columns : l.Rows;
  if (r.WorkSurface) r.WorkSurface->Resize(sw, sh);
  if (r.DisplaySurface) r.DisplaySurface->Resize(sw, sh);
  int fx = 1, fy = 1;
  const bool headerDistances = PlotSettings.UseTraceHeaderDistances && IsPointMode();
  if (PlotSettings.AutoInterpolation || headerDistances) {
    const int extra = PlotSettings.UseTraceHeaderDistances ? 1 : 0;
    fx = sw > 0 ? (s.R.Right - s.R.Left) / sw + extra : 1;
    fy = sh > 0 ? (s.R.Bottom - s.R.Top) / sh + extra : 1;
    if (fx < 2) fx = 1;
    if (fy < 2) fy = 1;
    if ((fx >= 2 || fy >= 2) && r.DisplaySurface) r.DisplaySurface->Resize(sw * fx, sh * fy);
  }
  d.WindowTraceInterpolation[w] = fx;
  d.WindowSampleInterpolation[w] = fy;
  if (r.DisplaySurface && r.DisplaySurfaceResized)
    r.DisplaySurfaceResized(r.DisplaySurface->Width(), r.DisplaySurface->Height());
  const std::uint8_t clearValue = PlotSettings.UseBackgroundColorFor0Value ? kPaletteOffset : 0;
  FillSurface(r.WorkSurface, clearValue);
  FillSurface(r.DisplaySurface, clearValue);
}

// The highest receiver elevation of the profile (0 counts as unset).
void ElevationPrePass(TPassState& s) {
  const auto& d = DisplayWindows;
  const int first = d.WindowPlotFirstTrace[s.W], last = d.WindowPlotLastTrace[s.W];
  SetElevationReferenceText("0");
  for (int t = first; t <= last; ++t) {
    if (t < 1 || t > Header.TraceCount) continue;
    if (!ReadRecord(s)) break;
    UpdateElevationReference();
  }
  PositionAtPassStart(s);
}

TTracePlacement PassPlacement(const TPassState& s, int t) {
  const auto& d = DisplayWindows;
  const int w = s.W;
  TTracePlacement p;
  p.TraceIndex = t;
  p.TraceOffset = 0;
  p.Decimation = s.Layout.DrawStep;
  p.ActXStart = static_cast<float>(d.WindowDistanceStart[w]);
  p.PlotYMin = static_cast<float>(Header.StartTime);
  p.ProfileStart = static_cast<float>(ProfileRange.ProfileStart);
  p.StartTime = static_cast<float>(Header.StartTime);
  p.TraceIncrement = Header.TraceIncrement;
  p.TimeIncrement = Header.TimeIncrement;
  p.XPerPixel = d.WindowXPerPixel[w];
  p.YPerPixel = d.WindowYPerPixel[w];
  p.MarginTop = p.MarginLeft = 0;
  p.AreaWidth = std::max(0, s.Request.Image->Width() - d.AxisMarginLeft - d.AxisMarginRight);
  p.AreaHeight = std::max(0, s.Request.Image->Height() - d.AxisMarginTop - d.AxisMarginBottom);
  p.FlipVertical = false;
  return p;
}

void AfterRecordRead(TPassState& s) {
  UpdateReceiverFlags();
  if (s.TrackElevation) UpdateElevationReference();
  if (s.TrackLineEnds && s.FirstRecordRead) {
    auto& e = TracePass.ProjectLineEnds;
    const std::size_t k = static_cast<std::size_t>(kLineEndEntries - s.W);
    e[0][k] = TraceIo.TraceHeader().ReceiverX;
    e[2][k] = TraceIo.TraceHeader().ReceiverY;
  }
  s.FirstRecordRead = false;
}

// The colour indices of displayed samples 1..Rows into column c of the
// surface (row c when rotated), first sample at the top; what falls outside
// the surface is dropped.
void WriteColumnColours(TDIBSurface& target, const TTracePassLayout& l, int c,
                        const TColorIndexMap& colours) {
  const int rows = l.Rows;
  const bool rot = Rotated();
  // Sample i goes to (i - 1, Columns - 1 - c) rotated, else to (c, rows - i).
  const std::int64_t x0 = rot ? 0 : c, y0 = rot ? l.Columns - 1 - c : rows - 1;
  const std::int64_t dx = rot ? 1 : 0, dy = rot ? 0 : -1;
  const std::int64_t width = target.Width(), height = target.Height(), stride = target.DWordWidth();
  std::uint8_t* bits = target.Bits();
  colours.ForElements(1, rows, [&](std::int64_t i, std::int32_t colour) {
    const std::int64_t x = x0 + dx * (i - 1), y = y0 + dy * (i - 1);
    if (x >= 0 && x < width && y >= 0 && y < height)
      bits[x + y * stride] = static_cast<std::uint8_t>(colour + kPaletteOffset);
  });
}

void DrawPointColumn(TPassState& s, int t, float position) {
  const auto& d = DisplayWindows;
  TPlotProfileRequest& r = s.Request;
  ApplyDisplayFiltersToTrace(d.WindowFirstSample[s.W], d.WindowLastSample[s.W], s.Layout.SampleStep, s.W,
                             position, t);
  TDIBSurface* target = PlotSettings.AutoInterpolation ? r.WorkSurface : r.DisplaySurface;
  if (target)
    WriteColumnColours(*target, s.Layout, s.Column, TColorIndexMap(r.RangeMin, r.RangeMax, r.UseRange));
  ++s.Column;
}

void DrawWiggleStep(TPassState& s, int t, float position) {
  const auto& d = DisplayWindows;
  const int w = s.W;
  ApplyDisplayFiltersToTrace(d.WindowFirstSample[w], d.WindowLastSample[w], s.Layout.DrawStep, w, position,
                             t);
  const double x = PlotSettings.UseTraceHeaderDistances ? TraceIo.TraceHeader().Distance : TraceDistance(t);
  const int q = Round32((x - d.WindowDistanceStart[w]) / d.WindowXPerPixel[w]);
  TBitmap& bitmap = *s.Request.ProfileBitmap;
  const int limit = Rotated() ? bitmap.Height() : bitmap.Width();
  if (q >= 0 && q <= limit && q != s.LastWiggle) {
    TCanvas& c = bitmap.Canvas();
    const TTracePlacement p = PassPlacement(s, t);
    const auto count = static_cast<std::int32_t>(
        std::min<long long>((static_cast<long long>(d.WindowLastSample[w]) - d.WindowFirstSample[w]) / std::max(1, s.Layout.DrawStep),
                            std::numeric_limits<std::int32_t>::max()));
    const bool point = IsPointMode();
    if (point)
      DrawPointModeTrace(c, 1, count, p, d.WindowTraceInterpolation[w], d.WindowSampleInterpolation[w]);
    if (!(point && !Header.ShowWiggleInPointMode)) {
      if (std::abs(Header.WiggleFillMode) < 100) DrawWiggleTraceFill(c, 0, 1, count, p);
      if (Header.ShowWiggleInPointMode) DrawWiggleTraceLine(c, 1, count, p);
    }
  }
  if (!Rotated()) s.LastWiggle = q;
}

void ThreeComponentColors(TPassState& s, int t, float position) {
  const auto& d = DisplayWindows;
  float window = PlotWindowState.ThreeCompAnalysisWindow;
  std::span<float> angle(TraceWorkBlock(1), kDisplayBufferSize),
      linearity(TraceWorkBlock(2), kDisplayBufferSize);
  // The analysis reads the whole ensemble through the current trace
  // buffers; the trace being drawn is put back afterwards.
  const TTraceHeaderRecord header = TraceIo.TraceHeader();
  const std::vector<float> samples(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end());
  ComputeThreeComponentPolarization(s.Request.DataFileName, s.File, true, window, t, s.W, 1,
                                    TraceIo.TraceHeader().FieldRecordNumber, angle, linearity,
                                    PlotWindowState.ThreeCompColorTransfer);
  TraceIo.TraceHeader() = header;
  std::copy(samples.begin(), samples.end(), TraceIo.TraceSamples.begin());
  PrepareThreeComponentColorTrace(d.WindowFirstSample[s.W], d.WindowLastSample[s.W], s.Layout.DrawStep, s.W,
                                  position, 1);
}

// One trace of the pass; false when the file ended early.
bool PassTrace(TPassState& s, int t) {
  const auto& d = DisplayWindows;
  const int w = s.W;
  const TTracePassLayout& l = s.Layout;
  const bool inside = ColumnInside(s, DistanceColumn(w, TraceDistance(t)));
  if (t < 1 || t > Header.TraceCount) {
    if (inside && t % l.TraceStep == 0) ++s.Column;
    return true;
  }
  const bool nth = IsNth(t);
  float position = static_cast<float>(TraceDistance(t));
  if (t % l.TraceStep == 0 || (nth && ShowsWiggles())) {
    if (!ReadRecord(s)) return false;
    if (PlotSettings.UseTraceHeaderDistances) position = static_cast<float>(TraceIo.TraceHeader().Distance);
    ApplyDisplayFiltersToTrace(1, Header.SamplesPerTrace, l.DrawStep, w, position, t);
    AfterRecordRead(s);
  } else if (PlotSettings.ShowMarker) {
    if (!ReadRecord(s)) return false;
    if (PlotSettings.UseTraceHeaderDistances) position = static_cast<float>(TraceIo.TraceHeader().Distance);
    AfterRecordRead(s);
  } else {
    SeekRecord(s, s.Memory ? s.Next + 1 : FilePos64(s.File) + 1);
  }
  if (TraceCarriesMarker() && TracePass.MarkerCount < kMaxShownMarkers) ++TracePass.MarkerCount;
  bool drawn = true;
  if (ThreeComponentColorPass()) {
    drawn = nth;
    if (nth) ThreeComponentColors(s, t, position);
  }
  if (IsPointMode() && drawn && !PlotSettings.UseTraceHeaderDistances && inside && t % l.TraceStep == 0)
    DrawPointColumn(s, t, position);
  if (nth && !(IsPointMode() && !Header.ShowWiggleInPointMode && !PlotSettings.UseTraceHeaderDistances))
    DrawWiggleStep(s, t, position);
  if (s.TrackLineEnds) {
    auto& e = TracePass.ProjectLineEnds;
    const std::size_t k = static_cast<std::size_t>(kLineEndEntries - w);
    e[1][k] = TraceIo.TraceHeader().ReceiverX;
    e[3][k] = TraceIo.TraceHeader().ReceiverY;
    if (w == 1) {
      const double dx = e[0][k] - e[1][k], dy = e[2][k] - e[3][k];
      TracePass.LineCoordinateTraceSpacing =
          std::sqrt(dx * dx + dy * dy) / (d.WindowPlotLastTrace[w] - d.WindowPlotFirstTrace[w] + 1.0);
    }
  }
  return true;
}

} // namespace

bool TraceCarriesMarker() {
  if (!PlotSettings.ShowMarker) return false;
  const int marker = TraceIo.TraceHeader().Marker;
  return (marker != 0 && Header.MarkerFlag == 1) || marker >= 101;
}

void RunTracePass(TPlotProfileRequest& request, const TPlotDataRect& R, TTracePassLayout& layout) {
  PrepareEnergyDecay(request);
  TPassState s{request, R, layout, platform::TBinaryFile(request.DataFileName)};
  s.W = request.WindowNumber;
  const auto& d = DisplayWindows;
  const int w = s.W;
  s.Memory = request.Records && !ThreeComponentColorPass();
  if (!s.Memory && !s.File.OpenRead(TraceRecordLength())) {
    s.File.IOResult();
    return;
  }
  const int first = d.WindowPlotFirstTrace[w], last = d.WindowPlotLastTrace[w];
  if (first >= 1 && first <= Header.TraceCount) SeekRecord(s, first - 1);
  if (w == 1 && first < 2) TracePass.NoReceiverXYCoordinates = TracePass.NoReceiverCoordinates = true;
  SizeSurfaces(s);
  std::fill(TraceDrawing.DisplayTraceSamples.begin() + 1,
            TraceDrawing.DisplayTraceSamples.begin() + 1 + kMaxSamples, 0.0f);
  s.TrackElevation = PlotSettings.UseTraceHeaderEvalationLevel && PlotSettings.ElevationAxis && !Rotated();
  if (s.TrackElevation && first < 2 && last >= Header.TraceCount) ElevationPrePass(s);
  s.TrackLineEnds = w <= 4 && PlotWindowState.PickUse3DPicks;
  if (s.TrackLineEnds) {
    auto& e = TracePass.ProjectLineEnds;
    const std::size_t k = static_cast<std::size_t>(kLineEndEntries - w);
    e[0][k] = 1e20, e[1][k] = -1e20, e[2][k] = 1e20, e[3][k] = -1e20;
  }
  // Traces before the profile only move the column; those after it draw
  // nothing.
  s.Column = static_cast<int>(std::min<std::int64_t>(
      s.Column + InsideSteps(s, w, first, std::min(last, 0)), 2147483647));
  for (std::int64_t t = std::max(first, 1); t <= std::min(last, Header.TraceCount); ++t)
    if (!PassTrace(s, static_cast<int>(t))) break;
  if (s.Memory) return;
  s.File.Close();
  s.File.IOResult();
}

namespace {

// The magnification of the point-mode image by fx and fy with linear
// interpolation between neighbouring cells.
class TMagnifier {
public:
  TMagnifier(const TDIBSurface& work, TDIBSurface& display, int fx, int fy)
      : Work(work), Display(display), Fx(fx), Fy(fy), W(work.Width()), H(work.Height()), Hd(display.Height()),
        A(static_cast<std::size_t>(Hd) + 2, 0), B(static_cast<std::size_t>(Hd) + 2, 0),
        IgnoreMin(PlotSettings.IgnoreMinColorForAutointerpolation) {}

  void Run() {
    for (int c = 1; c <= W - 1; ++c) {
      VerticalPass(c);
      EdgeRows();
      HorizontalPass(c);
      EdgeColumns(c);
    }
  }

private:
  int Cell(int x, int y) const { return Work.SafeReadPixel(x, y); }
  int& At(std::vector<int>& v, int j) { return v[static_cast<std::size_t>(std::clamp(j, 0, Hd + 1))]; }

  int Blend(int from, int to, int step, int steps) const {
    const bool minColour = IgnoreMin && (from == kPaletteOffset || to == kPaletteOffset) && from != to;
    if (minColour) return step > steps / 2 ? to : from;
    return from + Round32(static_cast<double>(step - 1) / steps * (to - from));
  }

  void FillColumn(int x, std::vector<int>& target, std::vector<int>* keepPrevious) {
    for (int r = 0; r <= H - 2; ++r) {
      const int a = Cell(x, H - 1 - r);
      const int b = r == H - 2 ? a : Cell(x, H - 2 - r);
      for (int k = 1; k <= Fy; ++k) {
        int j = (H - 2 - r) * Fy + (k - 1) + Fy / 2;
        if (Fy == 1) ++j;
        if (keepPrevious) At(*keepPrevious, j) = At(target, j);
        At(target, j) = Blend(b, a, k, Fy);
      }
    }
  }

  void VerticalPass(int c) {
    if (c == 1) FillColumn(0, B, nullptr);
    FillColumn(c, A, c == 1 ? nullptr : &B);
  }

  void EdgeRows() {
    if (Fy < 2) return;
    const int h = Fy / 2;
    for (int j = 1; j <= h; ++j) {
      At(A, j) = At(A, h + 1);
      At(B, j) = At(B, h + 1);
    }
    for (int j = Hd - 1; j >= Hd - h - 1; --j) {
      At(A, j) = At(A, Hd - h - 2);
      At(B, j) = At(B, Hd - h - 2);
    }
  }

  void HorizontalPass(int c) {
    for (int y = 1; y <= Hd - 1; ++y) {
      const int a = At(A, y), b = At(B, y);
      for (int m = 1; m <= Fx; ++m) {
        const int x = Fx * (c - 1) + (m - 1) + Fx / 2;
        const bool oneMin = IgnoreMin && ((a == kPaletteOffset) != (b == kPaletteOffset));
        const int v = oneMin ? (m > Fx / 2 ? a : b) : b + Round32((a - b) * static_cast<double>(m - 1) / Fx);
        Display.SafeSetPixel(x, y, static_cast<std::uint8_t>(std::clamp(v, 0, 255)));
      }
    }
  }

  void EdgeColumns(int c) {
    for (int y = 1; y <= Hd - 1; ++y) {
      if (c == 1)
        for (int x = 0; x <= Fx / 2 - 1; ++x)
          Display.SafeSetPixel(x, y, static_cast<std::uint8_t>(std::clamp(At(B, y), 0, 255)));
      if (c == W - 1)
        for (int m = Fx / 2; m <= Fx; ++m)
          Display.SafeSetPixel(Fx * (c - 1) + m + Fx - 1, y,
                               static_cast<std::uint8_t>(std::clamp(At(A, y), 0, 255)));
    }
  }

  const TDIBSurface& Work;
  TDIBSurface& Display;
  int Fx, Fy, W, H, Hd;
  std::vector<int> A, B;
  bool IgnoreMin;
};

} // namespace

void TransferPointModeImage(TPlotProfileRequest& request, const TPlotDataRect& R) {
  TPlotProfileRequest& r = request;
  if (!r.DisplaySurface) return;
  const int w = r.WindowNumber;
  if (PlotSettings.AutoInterpolation && r.WorkSurface) {
    const int fx = DisplayWindows.WindowTraceInterpolation[w],
              fy = DisplayWindows.WindowSampleInterpolation[w];
    if (fx == 1 && fy == 1) {
      const TDIBSurface& work = *r.WorkSurface;
      for (int y = 0; y < work.Height(); ++y)
        for (int x = 0; x < work.Width(); ++x)
          r.DisplaySurface->SafeSetPixel(x, y, work.SafeReadPixel(x, y));
    } else {
      TMagnifier(*r.WorkSurface, *r.DisplaySurface, fx, fy).Run();
    }
  }
  r.ProfileBitmap->Canvas().StretchDIBSurface(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top,
                                              *r.DisplaySurface, SRCAND);
}
