/*
 * Prints the traces of one line's page section from its data file. Wiggles go straight onto the
 * canvas; point-mode samples are gathered as colour indexes in a buffer, which becomes a bitmap
 * file in a fast print and coloured rectangles in a slow one. PrintProfileTraces puts the section
 * into the line's DisplayWindows slot, where the position helpers read it, and TSavedSlot puts the
 * old values back at the end. The header must be read before the slot is filled, and the ranges
 * must be known before the buffer is sized. A fast print that is too big returns a partition count
 * and draws nothing.
 */
#include "graphics/printing/TracePrint.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "graphics/OffscreenBitmaps.h"
#include "graphics/PlotChecks.h"
#include "graphics/ScreenPlot.h"
#include "graphics/TraceDrawing.h"
#include "model/DisplayWindows.h"
#include "model/EditValues.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/PrintSettings.h"
#include "model/ProcessingStatus.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "signal/DisplayFilters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <span>
#include <vector>

namespace {

using platform::Round32;
using platform::Trunc32;

// A pixel offset from an edge. Far outside positions (a tiny pixel scale, a
// time far off the shown range) stay far outside instead of wrapping round.
int PixelAt(int edge, double offset) {
  // Clamped while still a double, before the conversion to int. The limit leaves room in an int
  // for the cell halves and the mirroring that callers add.
  return Round32(std::clamp(static_cast<double>(edge) + offset, -1.0e9, 1.0e9));
}

// The page section of one call, what it found in the file and the buffer
// of colour indexes of a point-mode print.
struct TSection {
  int Line = 1;
  bool Point = false, Fast = false, TraceData = false;
  TRect Rect;
  int WidthPx = 0, HeightPx = 0;
  // Number of file traces before the section: trace t of the section is record t + V of the file.
  // It is negative when the section begins before the profile.
  std::int64_t V = 0;
  // S0 is the file's sample number, counted from 1, at the section's first row. It can be below 1
  // when the section begins before the first sample.
  int Traces = 0, S0 = 1, Samples = 0;
  std::int64_t RowLength = 0, Size = 0;
  std::vector<std::uint8_t> Buffer;
  // Per trace of the range the first and last sample written to the
  // buffer (0 when none).
  std::vector<std::array<int, 2>> Written;
};

// The values of the slot that take the page section, and its plot range,
// which reading the header sets to the full profile: the window shows what
// it showed before the print.
struct TSavedSlot {
  // Uses the line as an array index unchecked, so the line must have passed IsDisplayWindowNumber.
  // It has to be constructed before the header is read, or it would save the values that the
  // reading sets.
  explicit TSavedSlot(int w) : W(w) {
    const auto& d = DisplayWindows;
    const auto i = static_cast<std::size_t>(w);
    Values = {d.WindowActXStart[i], d.WindowActXEnd[i], d.PlotYMin[i], d.PlotYMax[i],   d.WindowXPerPixel[i],
              d.WindowYPerPixel[i], d.PlotXMin[i],      d.PlotXMax[i], d.PlotXRange[i], d.PlotYRange[i]};
  }
  ~TSavedSlot() {
    auto& d = DisplayWindows;
    const auto i = static_cast<std::size_t>(W);
    d.WindowActXStart[i] = Values[0], d.WindowActXEnd[i] = Values[1], d.PlotYMin[i] = Values[2];
    d.PlotYMax[i] = Values[3], d.WindowXPerPixel[i] = Values[4], d.WindowYPerPixel[i] = Values[5];
    d.PlotXMin[i] = Values[6], d.PlotXMax[i] = Values[7], d.PlotXRange[i] = Values[8],
    d.PlotYRange[i] = Values[9];
  }
  int W;
  // The destructor takes these by position, so the order here and there must be changed together.
  std::array<float, 10> Values{};
};

// The wiggle scale and colours of the print: white paper takes no white
// wiggles.
struct TPrintWiggleColours {
  explicit TPrintWiggleColours(float screenScale)
      : Colour(PlotSettings.WiggleColor), Fill(PlotSettings.WiggleFillColor), Scale(Header.WiggleScale) {
    if (PlotSettings.WiggleColor == clWhite) PlotSettings.WiggleColor = clBlack;
    if (PlotSettings.WiggleFillColor == clWhite) PlotSettings.WiggleFillColor = clBlack;
    // Wiggle deflections grow with the plot: a data area twice as many pixels wide as on the
    // screen has a screenScale of 2 and doubles the scale.
    Header.WiggleScale *= screenScale;
  }
  ~TPrintWiggleColours() {
    PlotSettings.WiggleColor = Colour, PlotSettings.WiggleFillColor = Fill, Header.WiggleScale = Scale;
  }
  std::uint32_t Colour, Fill;
  float Scale;
};

// Each printed line shows one component of a 3-component profile sorted
// by components.
void SelectComponents(int line) {
  auto& h = Header;
  const auto& s = PlotWindowState;
  h.PlotEveryNthTrace = 1, h.PlotFirstTrace = 1;
  if (!s.ThreeComponentMode || s.ThreeCompSortBox != 1) return;
  // Together with PlotFirstTrace this makes Selected keep every third trace, beginning with the
  // chosen component.
  h.PlotEveryNthTrace = 3;
  switch (s.ThreeCompView) {
  case 0:
  case 1:
    h.PlotFirstTrace = line;
    break;
  case 2:
    h.PlotFirstTrace = line == 1 ? 1 : line + 1;
    break;
  case 3:
    h.PlotFirstTrace = line + 1;
    break;
  case 4:
    h.PlotFirstTrace = 1;
    break;
  case 5:
    h.PlotFirstTrace = 2;
    break;
  default:
    h.PlotFirstTrace = 3;
    break;
  }
}

bool ReadLineHeader(std::string& dataFileName, int line, bool stored) {
  // The name is set ahead of the read, which gets no file name as an argument.
  Header.ParameterFileName = ParameterFileNameOf(dataFileName);
  ReadFileHeaderRecord(line, stored ? 0 : 1, 0);
  if (Header.HeaderReadFailed) return false;
  bool failed = false;
  CheckProfileBeforePlot(failed, dataFileName);
  return !failed;
}

// Trace and sample range of the section; false (message shown) when empty.
bool SetRange(TSection& s, float xStart, float xEnd, float yMin, float yMax) {
  const double start = ProfileRange.ProfileStart, ti = Header.TraceIncrement, dt = Header.TimeIncrement;
  // With a start of 0 and an increment of 0.5, a section from 5 to 10 gives V = 10 and last = 20,
  // which are the 11 file traces 11 to 21.
  std::int64_t last = Trunc32((xEnd - start) / ti);
  s.V = Trunc32((xStart - start) / ti);
  // With distances from the trace headers a trace number says nothing about its position. The
  // whole file is taken, and TraceLoop drops the traces whose column is off the page.
  if (PlotSettings.UseTraceHeaderDistances) s.V = 0, last = Header.TraceCount;
  s.S0 = platform::Trunc32Plus((yMin - Header.StartTime) / dt, 1);
  const std::int64_t s1 = static_cast<std::int64_t>(Trunc32((yMax - Header.StartTime) / dt)) + 1;
  // Counted in 64 bits, so that extreme ends cannot overflow in the subtraction; the caps below
  // then make the counts fit an int.
  const std::int64_t traces = last - s.V + 1, samples = s1 - s.S0 + 1;
  if (traces < 1 || samples < 1) {
    platform::ShowError("plot range <= 0");
    return false;
  }
  s.Traces = static_cast<int>(std::min<std::int64_t>(traces, 1000000000));
  s.Samples = static_cast<int>(std::min<std::int64_t>(samples, 1000000000));
  return true;
}

// The partitions a fast print needs, the refusal of a slow print too big
// to hold; false when nothing is to be printed in this call.
bool SizeBitmap(TSection& s, bool& failed, bool& split, int& partitions) {
  const bool rot = PlotSettings.Rotate90Degree;
  // On a rotated print the samples run along the bitmap's rows and each trace is one row, so the
  // two counts change places.
  s.RowLength = PlotBitmapRowLength(rot ? s.Samples : s.Traces);
  s.Size = s.RowLength * (rot ? s.Traces : s.Samples);
  partitions = 1, split = false;
  // Wiggles and calls without trace data use no bitmap, so neither size limit applies to them.
  if (!s.Point || !s.TraceData) return true;
  if (s.Fast) {
    const int most = std::max(1, PrintSettings.MaxScansPerPartition);
    if (s.Traces > most) {
      const auto bySize = static_cast<int>(s.Size / kMaxPrintPartitionBytes + 1);
      // The larger of two needs: 2500 traces at 1000 per partition need 3, but the byte limit may
      // ask for more.
      partitions = std::max((s.Traces + most - 1) / most, bySize);
      split = true;
    } else if (s.Size > kMaxPrintPartitionBytes) {
      partitions = static_cast<int>(s.Size / kMaxPrintPartitionBytes + 1);
      split = true;
    }
    // False ends the call before anything is read from the data or drawn; split and partitions
    // carry the answer to the caller.
    return !split;
  }
  if (s.Size > kMaxSlowPrintBytes) {
    platform::ShowError("bitmap too big - decrease plot size");
    failed = true;
    return false;
  }
  return true;
}

bool AllocateBuffer(TSection& s, bool& failed) {
  if (!s.Point || !s.TraceData) return true;
  try {
    // The fill value stays wherever no sample is written: traces that are unselected, off the page
    // or beyond the file's end.
    s.Buffer.assign(static_cast<std::size_t>(s.Size), PlotBitmapFillValue());
    // Only the slow print looks for runs and needs the written ranges; in a fast print Written
    // stays empty, which PutIntoBuffer tests.
    if (!s.Fast) s.Written.assign(static_cast<std::size_t>(s.Traces), {0, 0});
  } catch (const std::bad_alloc&) {
    platform::ShowError("bitmap too big - decrease plot size");
    failed = true;
    return false;
  }
  return true;
}

double TracePosition(std::int64_t n) {
  if (PlotSettings.UseTraceHeaderDistances) return TraceIo.TraceHeader().Distance;
  // Trace numbers count from 1: trace 11 at an increment of 0.5 lies 5 beyond the profile start.
  return ProfileRange.ProfileStart + (static_cast<double>(n) - 1) * Header.TraceIncrement;
}

// The column of a trace (the row on a rotated wiggle print) and whether it
// lies on the data rectangle.
int Column(const TSection& s, double position) {
  const auto& d = DisplayWindows;
  const auto w = static_cast<std::size_t>(s.Line);
  // With a section start of 5 and 0.01 units per pixel, position 7 lies 200 pixels right of the
  // rectangle's left edge.
  return PixelAt(s.Rect.Left, (position - d.WindowActXStart[w]) / d.WindowXPerPixel[w]);
}
bool Visible(const TSection& s, int x) {
  if (!s.Point && PlotSettings.Rotate90Degree) return x >= s.Rect.Top && x <= s.Rect.Bottom;
  return x >= s.Rect.Left && x <= s.Rect.Right;
}
bool Selected(const TSection& s, int t) {
  // Tests the number in the file, not in the section, so the component does not change with the
  // section's start. With V = 10, every third trace from trace 2 keeps t = 1, as 11 - 2 is
  // divisible by 3.
  return (t + s.V - Header.PlotFirstTrace) % std::max(1, Header.PlotEveryNthTrace) == 0;
}

TTracePlacement Placement(const TSection& s, int t) {
  const auto& d = DisplayWindows;
  const auto w = static_cast<std::size_t>(s.Line);
  TTracePlacement p;
  p.TraceIndex = t;
  p.TraceOffset = static_cast<std::int32_t>(s.V);
  p.ActXStart = d.WindowActXStart[w];
  p.PlotYMin = d.PlotYMin[w];
  p.ProfileStart = static_cast<float>(ProfileRange.ProfileStart);
  p.StartTime = static_cast<float>(Header.StartTime);
  p.TraceIncrement = Header.TraceIncrement;
  p.TimeIncrement = Header.TimeIncrement;
  p.XPerPixel = d.WindowXPerPixel[w];
  p.YPerPixel = d.WindowYPerPixel[w];
  // The primitives draw (x, y) at (y, x) on a rotated print.
  const bool rot = PlotSettings.Rotate90Degree;
  p.MarginTop = rot ? s.Rect.Left : s.Rect.Top;
  p.MarginLeft = rot ? s.Rect.Top : s.Rect.Left;
  p.AreaWidth = rot ? s.HeightPx : s.WidthPx;
  p.AreaHeight = rot ? s.WidthPx : s.HeightPx;
  p.FlipVertical = PlotSettings.FlipYAxis;
  return p;
}

std::int32_t DrawnSamples(const TSection& s) {
  // Keeps the last sample number within kMaxSamples: if S0 is 9 below it, at most 10 samples are
  // drawn, and beyond it none.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(kMaxSamples - s.S0 + 1, 0, s.Samples));
}

void DrawWiggle(TCanvas& printer, const TSection& s, int t) {
  const TTracePlacement p = Placement(s, t);
  const std::int32_t count = DrawnSamples(s);
  // The fill is drawn first so that the line lies on top of it. Fill modes of 100 and more, of
  // either sign, draw no fill.
  if (std::abs(Header.WiggleFillMode) < 100) DrawWiggleTraceFill(printer, 0, s.S0, count, p);
  if (!s.Point || Header.ShowWiggleInPointMode) DrawWiggleTraceLine(printer, s.S0, count, p);
}

void PutIntoBuffer(TSection& s, int t) {
  const bool rot = PlotSettings.Rotate90Degree;
  std::int32_t first = s.S0;
  // Row j holds sample S0 + j - 1. With S0 = -4 the first real sample falls on row 6, and j1 stops
  // in the same way at the trace's last sample.
  const int j0 = std::max(1, 2 - s.S0);
  const int j1 = static_cast<int>(std::min<std::int64_t>(s.Samples, Header.SamplesPerTrace - s.S0 + 1));
  for (std::int32_t j = j0; j <= j1; ++j) {
    std::int32_t c = 0, index = j;
    SampleToColorIndex(index, c, first, 0, 0, false);
    s.Buffer[static_cast<std::size_t>(PlotBitmapPixelOffset(t, j, s.Traces, s.Samples, rot))] =
        static_cast<std::uint8_t>(c);
  }
  // A trace without any sample in the section keeps {0, 0}, which RunsByColour skips.
  if (!s.Written.empty() && j0 <= j1) s.Written[static_cast<std::size_t>(t - 1)] = {j0, j1};
}

void PrepareEnergyDecay(const std::string& dataFileName, int line) {
  if (!PlotSettings.EnergyDecay) return;
  ComputeEnergyDecayCurve(dataFileName, PlotSettings.DataScale);
  const int block = line > 4 ? 1 : line;
  auto& table = EditValueTable;
  InterpolateEditCurve(std::span<float>(TraceWorkBlock(block), kDisplayBufferSize),
                       table.EditValueTraceNumbers2, table.EditValuePositions, false);
}

bool OpenData(platform::TBinaryFile& data, const std::string& name, std::int64_t v) {
  data.Assign(name);
  if (!data.OpenRead(TraceRecordLength())) {
    data.IOResult();
    platform::ShowError("error during opening file " + name);
    return false;
  }
  // Skips V records, so that the next read returns trace V + 1, the section's first. With V below
  // 1 reading starts at the first record, and TraceLoop raises its first t to match.
  if (v >= 1 && v <= Header.TraceCount) Seek64(data, v);
  return true;
}

void TraceLoop(TCanvas& printer, TSection& s, platform::TBinaryFile& data) {
  // With V = -3 the loop starts at t = 4, which is file trace 1. If V is beyond the last trace,
  // last is below first and nothing is read.
  const int first = static_cast<int>(std::max<std::int64_t>(1, 1 - s.V));
  const int last = static_cast<int>(std::min<std::int64_t>(s.Traces, Header.TraceCount - s.V));
  const bool wiggles = !s.Point || !s.TraceData;
  for (int t = first; t <= last; ++t) {
    const std::int64_t n = t + s.V;
    // Every trace is read, even one that is then skipped, because each read moves the file on by
    // one record.
    ReadTraceRecord(data, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    data.IOResult();
    if (TraceIo.TraceReadShort) break;
    // Taken after the read, because with UseTraceHeaderDistances the position comes from the
    // header of the trace just read.
    const double position = TracePosition(n);
    if (!Visible(s, Column(s, position)) || !Selected(s, t)) continue;
    // The filters get the whole trace from sample 1, not just the samples shown.
    ApplyDisplayFiltersToTrace(1, Header.SamplesPerTrace, 1, s.Line, static_cast<float>(position),
                               static_cast<std::int32_t>(n));
    if (wiggles)
      DrawWiggle(printer, s, t);
    else
      PutIntoBuffer(s, t);
  }
}

// Odd cell sizes centre a cell on its sample.
int OddCell(double size) {
  // A size of 4.2 becomes 5, and one that rounds to 0 becomes 1, so a fine trace or sample spacing
  // still leaves a visible cell.
  int c = Round32(size);
  if (c % 2 == 0) ++c;
  return c;
}

// One rectangle of equal colour: a run of samples of one trace.
struct TRun {
  // FirstJ and LastJ are section rows, both included, not sample numbers of the file.
  int Trace, FirstJ, LastJ;
};

// The runs of every colour, gathered in one pass over the buffer.
std::vector<std::vector<TRun>> RunsByColour(const TSection& s) {
  std::vector<std::vector<TRun>> runs(256);
  for (int t = 1; t <= s.Traces; ++t) {
    const auto [j0, j1] = s.Written[static_cast<std::size_t>(t - 1)];
    if (j0 == 0) continue;
    auto byte = [&](int j) {
      // Rotation is fixed at false because PrintProfileTraces refuses a rotated slow print before
      // it gets here.
      return s.Buffer[static_cast<std::size_t>(PlotBitmapPixelOffset(t, j, s.Traces, s.Samples, false))];
    };
    int start = j0;
    // Goes one row past the end to close the last run; the j <= j1 test keeps that row from being
    // read. Rows 7, 7, 9 give the run 1 to 2 for index 7 and 3 to 3 for index 9.
    for (int j = j0 + 1; j <= j1 + 1; ++j) {
      if (j <= j1 && byte(j) == byte(start)) continue;
      runs[byte(start)].push_back({t, start, j - 1});
      start = j;
    }
  }
  return runs;
}

int SampleY(const TSection& s, int k) {
  const auto& d = DisplayWindows;
  const auto w = static_cast<std::size_t>(s.Line);
  const double t = Header.StartTime - d.PlotYMin[w] + static_cast<double>(k) * Header.TimeIncrement;
  int y = PixelAt(s.Rect.Top, t / d.WindowYPerPixel[w]);
  // Mirrors within the rectangle: with a top of 100 and a height of 500, y = 150 becomes 550, 50
  // above the bottom instead of 50 below the top.
  if (PlotSettings.FlipYAxis) y = 2 * s.Rect.Top + s.HeightPx - y;
  return y;
}

// The slow print: every run of equal colour one rectangle, colour by
// colour, so that the printer takes each brush once; Cancel is heard after
// every 16 colours.
void PrintRectangles(TCanvas& printer, const TSection& s) {
  const auto& d = DisplayWindows;
  const auto w = static_cast<std::size_t>(s.Line);
  const int cw = OddCell(Header.TraceIncrement / d.WindowXPerPixel[w]);
  const int ch = OddCell(Header.TimeIncrement / d.WindowYPerPixel[w]);
  const auto runs = RunsByColour(s);
  auto& status = ProcessingStatus;
  status.ProgressBar1.SetMax(256);
  status.ProgressBar1.SetStep(16);
  status.ProgressBar1.SetPosition(0);
  std::int64_t count = 0;
  for (int c = 0; c < 256; ++c) {
    // Buffer indexes count from 0 and palette entries from 1, so index 0 takes entry 1 and 255
    // takes entry 256.
    const TColor colour = PaletteEntryColor(std::min(c + 1, 256));
    printer.Pen = {colour, 1, TPenStyle::Solid, TPenMode::Copy};
    printer.Brush = {colour, TBrushStyle::Solid};
    for (const TRun& r : runs[static_cast<std::size_t>(c)]) {
      const int x = Column(s, TracePosition(r.Trace + s.V));
      const int ya = SampleY(s, s.S0 + r.FirstJ - 1), yb = SampleY(s, s.S0 + r.LastJ - 1);
      // On a flipped axis the run's last sample lies above its first, hence min and max. The cell
      // is cut to the data rectangle, so that edge samples do not run into the axes.
      const int top = std::max(s.Rect.Top, std::min(ya, yb) - ch / 2 - 1);
      const int bottom = std::min(s.Rect.Bottom + 1, std::max(ya, yb) + ch / 2 + 1);
      const int left = std::max(s.Rect.Left, x - cw / 2 - 1),
                right = std::min(s.Rect.Right + 1, x + cw / 2 + 1);
      if (left >= right || top >= bottom) continue;
      printer.Rectangle(left, top, right, bottom);
      ++count;
    }
    if (c % 16 == 15) {
      status.ProgressBar1.StepIt();
      status.ProcessMessages();
      // Leaves only the colour loop: the pen and brush are still set back and the count reported,
      // and the rectangles drawn so far stay on the page.
      if (status.CancelRequested) break;
    }
  }
  printer.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
  printer.Brush = {clWhite, TBrushStyle::Solid};
  TracePrintStats.Rectangles = count;
  status.Memo1.Add(std::to_string(count) + " rectangles printed");
}

bool WriteBitmapFile(TSection& s, bool& failed) {
  const bool rot = PlotSettings.Rotate90Degree;
  std::int32_t size = static_cast<std::int32_t>(s.Size);
  // Must swap the sides exactly as SizeBitmap did, or the rows written would not match the
  // buffer's layout.
  std::int32_t width = rot ? s.Samples : s.Traces, height = rot ? s.Traces : s.Samples;
  std::string name = PlotBitmapFileName(s.Line);
  TPlotBitmapFile file;
  CreateDummyBitmapFile(size, width, height, failed, name, file);
  if (failed) return false;
  // Writing and finishing both have to succeed; either one failing fails the print of this line.
  if (!file.Write(s.Buffer.data(), s.Size) || !file.Finish()) {
    failed = true;
    return false;
  }
  return true;
}

} // namespace

void PrintProfileTraces(TCanvas& Printer, TImage&, bool UseStoredDisplaySettings, int, bool FastPrint,
                        bool TraceData, std::string& DataFileName, int Line, float& PageXStart,
                        float& PageXEnd, float& PageYMin, float& PageYMax, float& XPerPixel, float& YPerPixel,
                        TRect& PageRect, int WidthPx, int HeightPx, bool& Failed, bool& SplitRequired,
                        int& PartitionCount, float& PrintScreenScale) {
  // Nothing has been touched yet, so Failed and the other outputs keep the caller's values.
  if (DataFileName.empty() || !IsDisplayWindowNumber(Line)) return;
  TSection s;
  s.Line = Line, s.Fast = FastPrint, s.TraceData = TraceData;
  s.Rect = PageRect, s.WidthPx = WidthPx, s.HeightPx = HeightPx;
  s.Point = IsPointMode();
  if (s.Point && TraceData && !FastPrint && PlotSettings.Rotate90Degree) {
    platform::ShowError("fast print must be activated for rotated90degree display");
    return;
  }
  SelectComponents(Line);
  Failed = false;
  if (PlotSettings.ZoomX <= 0) PlotSettings.ZoomX = 1;
  if (PlotSettings.ZoomY <= 0) PlotSettings.ZoomY = 1;
  const TSavedSlot saved(Line);
  if (!ReadLineHeader(DataFileName, Line, UseStoredDisplaySettings)) {
    Failed = true;
    return;
  }
  auto& d = DisplayWindows;
  const auto w = static_cast<std::size_t>(Line);
  d.WindowActXStart[w] = PageXStart, d.WindowActXEnd[w] = PageXEnd;
  d.PlotYMin[w] = PageYMin, d.PlotYMax[w] = PageYMax;
  if (PlotSettings.Rotate90Degree && WidthPx > 0 && HeightPx > 0) {
    // The axes change sides, so each scale is fitted to the other length: 1000 pixels at 0.01 show
    // 10 units, and across a height of 500 that needs 0.02. The caller's variables receive the new
    // scales too.
    XPerPixel = XPerPixel * static_cast<float>(WidthPx) / static_cast<float>(HeightPx);
    YPerPixel = YPerPixel * static_cast<float>(HeightPx) / static_cast<float>(WidthPx);
  }
  d.WindowXPerPixel[w] = XPerPixel, d.WindowYPerPixel[w] = YPerPixel;
  if (!SetRange(s, PageXStart, PageXEnd, PageYMin, PageYMax)) {
    Failed = true;
    return;
  }
  // A split also returns here, with Failed still false; the caller has to look at SplitRequired to
  // tell it from a finished print.
  if (!SizeBitmap(s, Failed, SplitRequired, PartitionCount) || !AllocateBuffer(s, Failed)) return;
  auto& h = Header;
  // Checked after the header is read and the component chosen, so that Selected gets a first trace
  // between 1 and the step.
  if (h.PlotEveryNthTrace < 1) h.PlotEveryNthTrace = 1;
  if (h.PlotFirstTrace < 1 || h.PlotFirstTrace > h.PlotEveryNthTrace) h.PlotFirstTrace = 1;
  const TPrintWiggleColours colours(PrintScreenScale);
  Printer.Pen = {PlotSettings.WiggleColor, 1, TPenStyle::Solid, TPenMode::Copy};
  PrepareEnergyDecay(DataFileName, Line);
  platform::TBinaryFile data;
  if (!OpenData(data, DataFileName, s.V)) {
    Failed = true;
    return;
  }
  // Copies are combined with the page by AND, so white areas of a bitmap leave what is already
  // drawn there. The mode stays set after the call.
  Printer.CopyMode = SRCAND;
  // Samples count from 1, so element 0 is left alone; clearing removes the values of the trace
  // drawn last before this call.
  std::fill(TraceDrawing.DisplayTraceSamples.begin() + 1,
            TraceDrawing.DisplayTraceSamples.begin() + 1 + kMaxSamples, 0.0f);
  TraceLoop(Printer, s, data);
  data.Close();
  // Wiggles are already on the canvas at this point; only point data still waits in the buffer.
  if (!s.Point || !TraceData) return;
  if (FastPrint)
    WriteBitmapFile(s, Failed);
  else
    PrintRectangles(Printer, s);
}
