/*
 * Plots the viewer's line, transverse and slice views and lays cursor lines over the finished
 * pictures. PrepareFixedArrayView settles zoom and scroll first. ReplotFixedArrayViews then picks
 * a file per view, stores its name in Header.DataFileNames and has PlotFixedArrayWindow run the
 * shared profile plot. Each plot is copied to a work image, and DrawCrossLines starts from those
 * copies, so moving the cursor needs no new plot. The functions communicate through globals such
 * as PlotSettings, DisplayWindows, Header and FixedArray; some are changed for one plot and put
 * back afterwards, so the order of steps matters.
 */
#include "fixedarray/FixedArrayDisplay.h"

#include "analysis2d/PlotScaleZoom.h"
#include "datafile/ProfileRange.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "fixedarray/FixedArrayCursor.h"
#include "fixedarray/FixedArraySlices.h"
#include "fixedarray/FixedArrayState.h"
#include "graphics/ImageCopy.h"
#include "graphics/DIBSurface.h"
#include "graphics/Palettes.h"
#include "graphics/PlotChecks.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/ScreenPlot.h"
#include "graphics/TraceDrawing.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Rounding.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

namespace {

// Depth per time unit of the layer image (two-way time, the plot velocity).
double DepthPerTime() {
  float factor = 1, timeUnitsPerBase = 1;
  GetVelocityUnitFactor(factor, timeUnitsPerBase, Settings.VelocityDimension, true);
  // The pulse goes down and back, hence the half: at velocity 0.1 and factor 1 a time of 20
  // becomes a depth of 1.
  return 0.5 * Settings.PlotVelocity * factor;
}

constexpr TColor kGreen = 0x008000;

// The off-screen bitmaps and palette surfaces of the viewer's plots.
struct TFixedArrayDrawing {
  // One slot more than there are windows, so that a window number is the index itself.
  std::array<std::unique_ptr<TBitmap>, kDisplayWindowCount + 1> Bitmaps{};
  std::unique_ptr<TPalette> AppPalette;
  std::unique_ptr<TDIBSurface> WorkSurface, DisplaySurface;
};

// Built on first use and topped up on each call, so callers may dereference the surfaces and
// bitmaps without a check. The palette is not made here; RealizeFixedArrayPalette has it created.
TFixedArrayDrawing& D() {
  static TFixedArrayDrawing d;
  if (!d.DisplaySurface) d.DisplaySurface = std::make_unique<TDIBSurface>(1, 1);
  if (!d.WorkSurface) d.WorkSurface = std::make_unique<TDIBSurface>(1, 1);
  for (auto& b : d.Bitmaps)
    if (!b) b = std::make_unique<TBitmap>();
  return d;
}

// Line and window numbers are signed; a negative one would turn into a huge index, so callers
// clamp theirs first.
std::size_t At(int n) { return static_cast<std::size_t>(n); }

void Line(TCanvas& c, int x1, int y1, int x2, int y2) {
  c.MoveTo(x1, y1);
  c.LineTo(x2, y2);
}

void BlackPen(TCanvas& c) {
  // A fresh pen drops whatever style earlier drawing left on the canvas.
  c.Pen = TPen{};
  c.Pen.Color = clBlack;
  c.Pen.Width = 1;
}

// The cross lines drawn last into an image, as bands around each line, with
// the state of the image and its clean copy when they were drawn. While
// neither has changed since (nothing else drew, no replot), taking the lines
// away needs only those bands back: a move over a large line costs the
// pixels of its lines, not of its picture.
struct TDrawnCrossLines {
  // Null until the first restore, which therefore copies the whole picture.
  const TImage* Source = nullptr;
  // Qt gives an image another cache key once its pixels are modified, so equal keys stand for
  // untouched content.
  std::int64_t ImageKey = 0, SourceKey = 0;
  std::vector<TRect> Bands;
};

// Entries are keyed by the image's address and made empty on first request. A std::map keeps
// references to its elements valid while others are added, so callers may hold on to theirs.
TDrawnCrossLines& DrawnCrossLines(const TImage& image) {
  static std::map<const TImage*, TDrawnCrossLines> drawn;
  return drawn[&image];
}

// The image as its clean copy shows it, where the last cross lines lay.
void RestoreFromCrossLines(TImage& source, TImage& image) {
  TDrawnCrossLines& d = DrawnCrossLines(image);
  // The source is compared too because the slice changes between its work copy and its pick copy.
  // After such a change the bands alone would leave the rest of the old picture standing.
  const bool unchanged = d.Source == &source && d.ImageKey == image.Canvas().Picture().cacheKey() &&
                         d.SourceKey == source.Canvas().Picture().cacheKey() && source.Width() == image.Width() &&
                         source.Height() == image.Height();
  if (unchanged) {
    for (const TRect& r : d.Bands) CopyImageRect(source, image, SRCCOPY, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  } else {
    CopyImageToImage(source, image, SRCCOPY);
  }
  // The keys are left as they are here: CrossLine now collects new bands, and KeepCrossLines
  // records the keys once drawing is done.
  d.Source = &source;
  d.Bands.clear();
}

// A cross line, remembered with a pixel of room on each side.
void CrossLine(TImage& image, int x1, int y1, int x2, int y2) {
  Line(image.Canvas(), x1, y1, x2, y2);
  // In 64 bits and held to the range: a line at the edge of the range (a
  // cursor far off a huge zoom) has its band there.
  const auto held = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); };
  // Right and bottom are exclusive: a vertical line at x = 50 gives 49 to 52, which restores
  // columns 49, 50 and 51.
  DrawnCrossLines(image).Bands.push_back(TRect{held(std::min(x1, x2) - 1LL), held(std::min(y1, y2) - 1LL),
                                               held(std::max(x1, x2) + 2LL), held(std::max(y1, y2) + 2LL)});
}

// The image's lines are drawn: what it and its copy look like now.
void KeepCrossLines(TImage& source, TImage& image) {
  // Must follow the last drawing into the image. Keys taken earlier would differ at the next
  // restore and force a copy of the whole picture.
  TDrawnCrossLines& d = DrawnCrossLines(image);
  d.ImageKey = image.Canvas().Picture().cacheKey();
  d.SourceKey = source.Canvas().Picture().cacheKey();
}

void CheckAndPlot(TFixedArrayImages& images, const TFixedArrayViewControls& controls, int w, const std::string& file,
                  bool redraw) {
  // A copy, so that the list of line files stays untouched by whatever the check does to the name.
  std::string name = file;
  bool failed = false;
  // The plot runs regardless: the check has reported what it found.
  CheckPlotParameters(failed, name, w);
  // PlotFixedArrayWindow takes its file from this slot, so the name has to be stored before the
  // call.
  Header.DataFileNames[At(w)] = name;
  PlotFixedArrayWindow(images, controls, w, redraw);
}

} // namespace

void RealizeFixedArrayPalette(std::int32_t paletteIndex) {
  auto& d = D();
  // An index outside the range keeps the active colour tables; the application palette is still
  // created anew from them.
  if (paletteIndex >= 1 && paletteIndex <= kMaxColorPalettes) {
    Palettes.ColorPaletteIndex = paletteIndex;
    SetActiveColorTablesFromSlot(paletteIndex);
  }
  CreateAppPalette(d.AppPalette, 0, d.DisplaySurface.get());
}

// Sets the shared plot settings to suit the window, runs the plot, copies the result to the work
// image and puts the settings back. An image without a size skips the plot, but the copy and the
// restoring still run.
void PlotFixedArrayWindow(TFixedArrayImages& images, const TFixedArrayViewControls& controls, int w, bool redraw) {
  // Every view is plotted whole: a line change brings another file.
  static_cast<void>(redraw);
  auto& d = D();
  auto& p = PlotSettings;
  auto& f = FixedArray;
  // Saved here because the branches below overwrite them for one view; the other views rely on the
  // user's values.
  const float zoomX = p.ZoomX, zoomY = p.ZoomY;
  const std::int32_t labelWidth = p.AxisLabelWidth, marginLeft = DisplayWindows.AxisMarginLeft;
  // With the wiggle button down the slice is still plotted as points, and so are the line windows
  // when wiggles are wanted in the transverse section only. The transverse section itself is never
  // switched here.
  const bool pointHere = controls.WiggleButtonDown &&
                         (w == kTimeSliceWindow || ((w == kCurrentLineWindow || w == kSecondLineWindow) &&
                                                    controls.WiggleOnlyTransverse));
  if (pointHere) {
    Header.PlotMode = "Pointmode";
    Header.ShowWiggleInPointMode = false;
  }
  TImage* image = &images.ProfileImage1;
  TImage* work = &images.ProfileImage1Work;
  if (w == kCurrentLineWindow) {
    RealizeFixedArrayPalette(PlotOptionsGlobals.Kor3DPaletteIndex);
  } else if (w == kSecondLineWindow) {
    // No palette is set for this view or the transverse one: they use the line palette, which the
    // slice branch reinstates after its plot.
    image = &images.ProfileImage2;
    work = &images.ProfileImage2Work;
  } else if (w == kTransverseWindow) {
    image = &images.TransverseImage;
    work = &images.TransverseImageWork;
    p.ZoomX = 1;
    p.AxisLabelWidth = 0;
    // Without a left margin distance 0 of the section lies at pixel 0; DrawCrossLines counts on
    // this when it places the vertical line there.
    DisplayWindows.AxisMarginLeft = 0;
  } else {
    image = &images.TimeSliceImage;
    work = &images.TimeSliceImageWork;
    RealizeFixedArrayPalette(f.TimeSlicePaletteIndex);
    // The slice's vertical axis runs across the lines, so the time zoom does not apply; ZoomX
    // stays, as the slice scrolls along with the line.
    p.ZoomY = 1;
  }
  const bool userDepthName = p.UserDepthAxisName;
  if (w == kTimeSliceWindow) p.UserDepthAxisName = false;
  if (image->Width() > 0 && image->Height() > 0) {
    TPlotProfileRequest r;
    r.Image = image;
    r.ProfileBitmap = d.Bitmaps[At(w)].get();
    // The line windows and the slice keep the offsets the viewer set; the
    // transverse section always shows all lines from its start.
    const bool transverseView = w == kTransverseWindow;
    r.HorScrollBar = transverseView ? &FixedArrayScroll.TransverseHor : &FixedArrayScroll.Hor;
    r.VerScrollBar = transverseView ? &FixedArrayScroll.TransverseVer : &FixedArrayScroll.Ver;
    r.KeepScrollPosition = !transverseView;
    r.FullReplot = true;
    r.ReadHeader = true;
    r.WindowNumber = w;
    r.DataFileName = Header.DataFileNames[At(w)];
    r.Palette = d.AppPalette.get();
    r.WorkSurface = d.WorkSurface.get();
    r.DisplaySurface = d.DisplaySurface.get();
    PlotProfile(r);
    // Needs the header and the shown section of the line, so it comes after the plot.
    if (w == kCurrentLineWindow) ReadShownLineEnds(r.DataFileName);
  }
  if (w == kCurrentLineWindow && controls.ShowColorBars) {
    TImage& bar = images.ProfileViewColorBarsImage;
    if (bar.Width() > 0 && bar.Height() > 0)
      DrawColorBar(bar.Canvas(), clBtnFace, 0, 0, bar.Width(), bar.Height(), "AMPLITUDE");
  }
  if (w == kTimeSliceWindow) {
    // A slice's header holds its time in the field where a line's header holds its cross position.
    f.CurrentSliceTime = ProfileRange.ProfileCrossStart;
    // The pick picture starts again from the bare slice, so picks drawn into it before are gone
    // until they are drawn anew.
    CopyImageToImage(*image, images.TimeSliceImagePick, SRCCOPY);
    RealizeFixedArrayPalette(PlotOptionsGlobals.Kor3DPaletteIndex);
    p.UserDepthAxisName = userDepthName;
  }
  // Taken before any cross line is drawn, which makes it the clean copy that DrawCrossLines
  // restores from.
  CopyImageToImage(*image, *work, SRCCOPY);
  if (pointHere) {
    Header.PlotMode = "Wigglemode";
    Header.ShowWiggleInPointMode = true;
  }
  p.ZoomX = zoomX;
  p.ZoomY = zoomY;
  p.AxisLabelWidth = labelWidth;
  // Put back only if it is still the 0 set for the transverse view; a margin that the plot has set
  // itself is kept.
  if (DisplayWindows.AxisMarginLeft == 0) DisplayWindows.AxisMarginLeft = marginLeft;
}

void ReplotFixedArrayViews(TFixedArrayImages& images, const TFixedArrayViewControls& controls, bool redraw,
                           bool slice, bool transverse, bool line) {
  auto& f = FixedArray;
  if (f.FixedArrayLineCount == 0) return;
  const bool flip = PlotSettings.FlipYAxis;
  if (PlotOptionsGlobals.FlipYAxisOnlyTimeSlices) redraw = true;
  if (line) {
    // Line numbers count from 1: with 60 lines loaded, 0 becomes 1 and 75 becomes 60.
    f.CurrentLineIndex = std::clamp(controls.LineNumber, 1, f.FixedArrayLineCount);
    CheckAndPlot(images, controls, kCurrentLineWindow, f.FixedArrayLineFiles[At(f.CurrentLineIndex)], redraw);
    // Brings the current line's header into the globals, so that the cross position read next
    // belongs to this line.
    LoadFileHeaderOfSlot(kCurrentLineWindow);
    f.CurrentLineCrossPosition = ProfileRange.ProfileCrossStart;
    // In layer-show mode the second image hosts the layer image.
    if (controls.ShowSecondProfile && !controls.LayerShowMode) {
      // The last line has no successor, so it is then shown in both images.
      f.SecondLineIndex = std::min(f.CurrentLineIndex + 1, f.FixedArrayLineCount);
      CheckAndPlot(images, controls, kSecondLineWindow, f.FixedArrayLineFiles[At(f.SecondLineIndex)], redraw);
    }
  }
  if (transverse && controls.ShowTransverseProfile) {
    bool error = false;
    // The section depends on the cursor distance and is generated again before its file is
    // plotted.
    GenerateTransverseSection(f.CursorDistance, error);
    CheckAndPlot(images, controls, kTransverseWindow, f.TransverseFileName, redraw);
    // The section's plot has loaded its own header; the current line's header is put back for the
    // code that works on that line.
    LoadFileHeaderOfSlot(kCurrentLineWindow);
  }
  if (slice && f.TimeSlicesAvailable) {
    // The flip holds for the slice plot alone and is undone right after it. DrawCrossLines tests
    // the same option to place its horizontal line to match.
    if (PlotOptionsGlobals.FlipYAxisOnlyTimeSlices) PlotSettings.FlipYAxis = true;
    f.TimeSliceFileName = TimeSliceDataFileName(controls.SliceNumber);
    CheckAndPlot(images, controls, kTimeSliceWindow, f.TimeSliceFileName, redraw);
    PlotSettings.FlipYAxis = flip;
  }
  if (slice || line) DrawCrossLines(images, controls);
}

void PrepareFixedArrayView(TFixedArrayImages& images, const TFixedArrayViewControls& controls, bool keepPosition,
                           double verPosition, double horPosition, float yFactor, float xFactor) {
  auto& f = FixedArray;
  auto& d = DisplayWindows;
  auto& p = PlotSettings;
  auto& bars = FixedArrayScroll;
  if (f.FixedArrayLineCount == 0) return;
  const std::size_t w = At(kCurrentLineWindow);
  if (keepPosition) {
    // The geometry below is worked out from the start of the line; the wanted position is applied
    // afterwards by place.
    d.WindowHorScrollOffset[w] = d.WindowVerScrollOffset[w] = 0;
    bars.Hor.Position = bars.Hor.Min;
    bars.Ver.Position = bars.Ver.Min;
    p.ZoomX *= xFactor;
    p.ZoomY *= yFactor;
  }
  // The ranges must be set before PrepareProfileImage, because the scroll steps follow from them.
  bars.Hor.Max = ZoomScrollMax(p.ZoomX);
  bars.Ver.Max = ZoomScrollMax(p.ZoomY);
  // The geometry of the line to be shown gives the scroll steps of the new
  // ranges.
  f.CurrentLineIndex = std::clamp(controls.LineNumber, 1, f.FixedArrayLineCount);
  Header.DataFileNames[w] = f.FixedArrayLineFiles[At(f.CurrentLineIndex)];
  TBitmap& bitmap = *D().Bitmaps[w];
  PrepareProfileImage(images.ProfileImage1, bitmap, &bars.Hor, Header.DataFileNames[w], kCurrentLineWindow, true,
                      &bars.Ver);
  // Snaps an offset to a whole bar position and keeps the offset of that position, so bar and plot
  // agree. With step 5 and Min 0, an offset of 12 gives position 2 and a kept offset of 10. A step
  // that is not positive, or not a number, means nothing to scroll.
  const auto place = [](TScrollBar& bar, double offset, double step, double& kept) {
    if (!(step > 0)) {
      bar.Position = bar.Min;
      kept = 0;
      return;
    }
    const int position = platform::Round32(offset / step) + bar.Min;
    // The upper limit is raised to Min if need be, since std::clamp requires its limits in order.
    bar.Position = std::clamp(position, bar.Min, std::max(bar.Min, bar.Max));
    kept = (bar.Position - bar.Min) * step;
  };
  // Positions on the line count from its plot range's start.
  place(bars.Hor, keepPosition ? horPosition - d.PlotXMin[w] : horPosition, d.WindowHorScrollStep[w],
        d.WindowHorScrollOffset[w]);
  place(bars.Ver, keepPosition ? verPosition - d.PlotYMin[w] : verPosition, d.WindowVerScrollStep[w],
        d.WindowVerScrollOffset[w]);
  // The second line and the slice scroll with the line; the second line
  // also in time, so that both lines show the same section.
  d.WindowHorScrollOffset[At(kSecondLineWindow)] = d.WindowHorScrollOffset[w];
  d.WindowHorScrollOffset[At(kTimeSliceWindow)] = d.WindowHorScrollOffset[w];
  d.WindowVerScrollOffset[At(kSecondLineWindow)] = d.WindowVerScrollOffset[w];
  f.LastProfileTrackPosition = 0;
}

namespace {

// The offset of a bar's position by window 10's step, given to the windows
// that scroll with it; true when window 10's offset changed.
bool TakeScrollPosition(const TScrollBar& bar, const TDisplayWindows::TWindowDoubles& steps,
                        TDisplayWindows::TWindowDoubles& offsets, std::initializer_list<int> windows) {
  const std::size_t w = At(kCurrentLineWindow);
  const double offset = (bar.Position - bar.Min) * steps[w];
  // Compared before the loop, which overwrites window 10's own offset as well. Exact comparison
  // works because an unmoved bar yields the same product again.
  const bool changed = offset != offsets[w];
  for (int k : windows) offsets[At(k)] = offset;
  return changed;
}

} // namespace

bool TakeFixedArrayHorScrollPosition() {
  auto& d = DisplayWindows;
  return TakeScrollPosition(FixedArrayScroll.Hor, d.WindowHorScrollStep, d.WindowHorScrollOffset,
                            {kCurrentLineWindow, kSecondLineWindow, kTimeSliceWindow});
}

// The slice is left out, as its vertical axis is not time.
bool TakeFixedArrayVerScrollPosition() {
  auto& d = DisplayWindows;
  return TakeScrollPosition(FixedArrayScroll.Ver, d.WindowVerScrollStep, d.WindowVerScrollOffset,
                            {kCurrentLineWindow, kSecondLineWindow});
}

bool ShownTraceRange(std::int32_t& first, std::int32_t& last) {
  const auto& d = DisplayWindows;
  const std::size_t w = At(kCurrentLineWindow);
  const double ti = Header.TraceIncrement;
  // Written as a negation so that an increment that is not a number is refused too; first and last
  // then keep the caller's values.
  if (!(ti > 0) || Header.TraceCount < 1) return false;
  // The first and last trace whose position lies in the shown section (the
  // plot's own trace range reaches one trace beyond it).
  const double start = ProfileRange.ProfileStart;
  // Clamped as a double before the cast, since a far-off position might not fit 32 bits.
  const auto clampTrace = [](double t) {
    return static_cast<std::int32_t>(std::clamp(t, 1.0, static_cast<double>(Header.TraceCount)));
  };
  // With start 0 and increment 0.5, a section from 1.2 to 3.0 gives traces 4 (at 1.5) to 7 (at
  // 3.0). The 1e-9 keeps a trace lying exactly on the edge despite rounding. A section that falls
  // between two traces yields a first greater than last.
  first = clampTrace(std::ceil((d.WindowDistanceStart[w] - start) / ti - 1e-9) + 1);
  last = clampTrace(std::floor((d.WindowDistanceEnd[w] - start) / ti + 1e-9) + 1);
  return true;
}

void ReadShownLineEnds(const std::string& dataFile) {
  auto& f = FixedArray;
  // Cleared first, so that an end whose trace cannot be read stays at 0 instead of showing the
  // previous line's position.
  f.ShownLineStartX = f.ShownLineStartY = f.ShownLineEndX = f.ShownLineEndY = 0;
  std::int32_t first = 1, last = 1;
  if (!ShownTraceRange(first, last)) return;
  const auto receiverOf = [&](std::int32_t trace, double& x, double& y) {
    double distance = 0;
    float amplitude = 0;
    // The read is made for the trace header it leaves in TraceIo; distance and amplitude are not
    // used.
    if (ReadTraceSampleAndDistance(dataFile, trace, 1, distance, amplitude)) {
      x = TraceIo.TraceHeader().ReceiverX;
      y = TraceIo.TraceHeader().ReceiverY;
    }
  };
  receiverOf(first, f.ShownLineStartX, f.ShownLineStartY);
  receiverOf(last, f.ShownLineEndX, f.ShownLineEndY);
}

void DrawLineOverview(TImage& overview, const TFixedArrayViewControls& controls, int width, int room) {
  const auto& f = FixedArray;
  const auto& d = DisplayWindows;
  // At least 1, so that the row height can be divided out with no lines loaded.
  const int n = std::max(f.FixedArrayLineCount, 1);
  // 60 lines take 180 pixels if the room allows, otherwise 120; rows never get thinner than 2
  // pixels, even if the room is smaller still.
  const int height = 3 * n <= room ? 3 * n : 2 * n;
  overview.SetBounds(std::max(width, 1), height);
  TCanvas& c = overview.Canvas();
  c.Brush.Color = clWhite;
  c.Brush.Style = TBrushStyle::Solid;
  c.FillRect(TRect{0, 0, overview.Width(), height});
  const int row = height / n;
  BlackPen(c);
  for (int i = 0; i < f.FixedArrayLineCount; ++i) Line(c, 0, i * row, overview.Width(), i * row);
  // The row is the whole line (its plot range); the mark is the shown part.
  const double range = static_cast<double>(d.PlotXMax[10]) - d.PlotXMin[10];
  // An empty plot range gives scale 0, which draws the marks at the left edge instead of dividing
  // by zero.
  const double s = range > 0 ? overview.Width() / range : 0;
  // At width 300 and a plot range of 0 to 60 the scale is 5, so a shown part from 10 to 20 is
  // marked from pixel 50 to 100.
  const int x1 = platform::Round32(s * (d.WindowDistanceStart[10] - d.PlotXMin[10]));
  const int x2 = platform::Round32(s * (d.WindowDistanceEnd[10] - d.PlotXMin[10]));
  const auto mark = [&](int lineIndex, TColor color) {
    c.Pen.Color = color;
    c.Pen.Width = 3;
    const int y = (lineIndex - 1) * row + row / 2;
    Line(c, x1, y, x2, y);
  };
  mark(f.CurrentLineIndex, clRed);
  // Drawn second, so green covers red when both indices name the last line.
  if (controls.ShowSecondProfile) mark(f.SecondLineIndex, kGreen);
  BlackPen(c);
  overview.Repaint();
}

// Restores each picture from its clean copy, draws the lines at the cursor and records them for
// the next move. The slice gets its lines even with ViewCrossLines off; the sections do not.
void DrawCrossLines(TFixedArrayImages& images, const TFixedArrayViewControls& controls) {
  auto& f = FixedArray;
  auto& d = DisplayWindows;
  if (f.TimeSlicesAvailable) {
    TImage& image = images.TimeSliceImage;
    TImage& source = controls.SlicePicksShown ? images.TimeSliceImagePick : images.TimeSliceImageWork;
    RestoreFromCrossLines(source, image);
    const bool flipped = PlotOptionsGlobals.FlipYAxisOnlyTimeSlices || PlotSettings.FlipYAxis;
    // The slice may be flipped when the sections are not, so its margins are set for it here and
    // set again before the sections are drawn.
    SetFixedArrayAxisMargins(flipped);
    // Without a positive scale no pixel can be worked out; the image is then left as its clean
    // copy.
    if (d.WindowXPerPixel[12] > 0 && d.WindowYPerPixel[12] > 0) {
      TCanvas& c = image.Canvas();
      BlackPen(c);
      // Cursor distance 12 with the window starting at 10 and 0.05 per pixel lies 40 pixels right
      // of the left margin.
      const int x = platform::Round32Plus((f.CursorDistance - d.WindowDistanceStart[12]) /
                                                         d.WindowXPerPixel[12], d.AxisMarginLeft);
      CrossLine(image, x, d.AxisMarginTop, x, image.Height() - d.AxisMarginBottom);
      // On a flipped axis the pixels count down from the window's end value, so the difference is
      // taken the other way round.
      const double t = flipped ? d.WindowTimeEnd[12] - f.CurrentLineCrossPosition
                               : f.CurrentLineCrossPosition - d.WindowTimeStart[12];
      const int y = platform::Round32Plus(t / d.WindowYPerPixel[12], d.AxisMarginTop);
      CrossLine(image, d.AxisMarginLeft, y, image.Width() - d.AxisMarginRight, y);
      image.Repaint();
    }
    KeepCrossLines(source, image);
  }
  if (!controls.ViewCrossLines) return;
  SetFixedArrayAxisMargins();
  // With slices loaded the horizontal line in the sections marks the time of the slice on show.
  if (f.TimeSlicesAvailable) f.CursorTime = f.CurrentSliceTime;
  const auto profileLines = [&](TImage& image, TImage& work, int w, double factor) {
    RestoreFromCrossLines(work, image);
    const std::size_t i = At(w);
    if (!(d.WindowXPerPixel[i] > 0 && d.WindowYPerPixel[i] > 0)) return KeepCrossLines(work, image);
    TCanvas& c = image.Canvas();
    BlackPen(c);
    // The factor turns the time into the unit of the image's vertical axis; it is 1 unless the
    // layer image is shown.
    const double at = f.CursorTime * factor;
    const double t = PlotSettings.FlipYAxis ? d.WindowTimeEnd[i] - at : at - d.WindowTimeStart[i];
    const int y = platform::Round32Plus(t / d.WindowYPerPixel[i], d.AxisMarginTop);
    CrossLine(image, d.AxisMarginLeft, y, image.Width() - d.AxisMarginRight, y);
    const int x =
        platform::Round32Plus((f.CursorDistance - d.WindowDistanceStart[i]) / d.WindowXPerPixel[i], d.AxisMarginLeft);
    CrossLine(image, x, d.AxisMarginTop, x, image.Height() - d.AxisMarginBottom);
    image.Repaint();
    KeepCrossLines(work, image);
  };
  profileLines(images.ProfileImage1, images.ProfileImage1Work, kCurrentLineWindow, 1.0);
  // The layer image has depth downwards: the time becomes a depth.
  if (controls.ShowSecondProfile)
    profileLines(images.ProfileImage2, images.ProfileImage2Work, kSecondLineWindow,
                 controls.LayerShowMode ? DepthPerTime() : 1.0);
  if (controls.ShowTransverseProfile && d.WindowXPerPixel[9] > 0 && d.WindowYPerPixel[9] > 0) {
    TImage& image = images.TransverseImage;
    // This view keeps no bands: the whole clean picture is copied back each time, so plain lines
    // suffice.
    CopyImageToImage(images.TransverseImageWork, image, SRCCOPY);
    TCanvas& c = image.Canvas();
    BlackPen(c);
    const int y = platform::Round32Plus((f.CursorTime - d.WindowTimeStart[9]) / d.WindowYPerPixel[9], d.AxisMarginTop);
    Line(c, 0, y, image.Width(), y);
    // No left margin is added, because this view is plotted with a margin of 0.
    const int x = platform::Round32((f.CurrentLineCrossPosition - d.WindowDistanceStart[9]) / d.WindowXPerPixel[9]);
    Line(c, x, d.AxisMarginTop, x, image.Height() - d.AxisMarginBottom);
    image.Repaint();
  }
}
