/*
 * Turns a mouse position over a box into read-out texts, cursor marks and magnifier content.
 * DataAnalysisMouseMove converts the pixel once into a TMoveData, which the text steps read and
 * write into MouseReadouts, and the drawing steps follow. Conversions also write the current trace
 * and sample in CursorCoordinates, so the order of conversions matters and some callers put the
 * pair back. Marks go straight onto a box's Image and are erased by copying from its Work bitmap,
 * after which the overlays must be drawn again.
 */
#include "analysis2d/MouseReadouts.h"

#include "analysis2d/AutoPickWindow.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/MouseGestures.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "graphics/ImageCopy.h"
#include "graphics/OffscreenBitmaps.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

std::size_t At(int n) { return static_cast<std::size_t>(n); }

// What one conversion of the cursor gives.
struct TMoveData {
  // Second has several uses: the second axis value of the CMP display, the "dist:" read-out, and
  // the shot-receiver distance once CrossholeInformation has replaced it.
  double XValue = 0, YValue = 0, Distance = 0, Time = 0, Depth = 0, Second = 0;
  float Amplitude = 0;
};

// Not a pure function: besides the returned values, the conversion changes CurrentTraceNumber and
// CurrentSampleNumber, so a caller that converts other points must save and restore them.
TMoveData Convert(int x, int y, int w) {
  TMoveData m;
  PixelToDataAndAmplitude(x, y, w, m.XValue, m.YValue, m.Distance, m.Time, m.Depth, m.Amplitude, m.Second);
  return m;
}

bool CmpDisplayOf(int w) {
  const TCursorCoordinateGlobals& c = CursorCoordinates;
  return c.CmpSortedShown && c.SpeedCMPProcessing && w == 1;
}

// The second line then shares box 1, so the same pixel is converted a second time as window 2 to
// get its amplitude.
bool OverlayWithSecondLine(int box) {
  return box == 1 && DisplayWindows.OverlaySplit && PlotSettings.ShowSecondLine &&
         !Header.DataFileNames[2].empty();
}

// Moves outside the shown section of the window change nothing.
bool InsideShownSection(int w, const TMoveData& m) {
  // CMP processing skips the section test, so its moves are accepted whatever their distance and
  // time.
  if (CursorCoordinates.SpeedCMPProcessing) return true;
  const TDisplayWindows& d = DisplayWindows;
  const bool distance =
      m.Distance >= d.WindowDistanceStart[At(w)] && m.Distance <= d.WindowDistanceEnd[At(w)];
  const bool time = m.Time >= d.WindowTimeStart[At(w)] && m.Time <= d.WindowTimeEnd[At(w)];
  if (PlotSettings.Rotate90Degree) return distance && time;
  // With a reduction velocity the time limits are not applied and the distance alone decides; the
  // rotated display above keeps both tests.
  return distance && (time || PlotSettings.UseReductionVelocity);
}

// The max keeps a PlotDelay of 0 from dividing by zero. With PlotDelay 3, counts 1 and 2 give
// false and 3 gives true, after which DataAnalysisMouseMove resets the count.
bool SlowMove() { return MouseReadouts.MouseMoveCount % std::max(1, Settings.PlotDelay) == 0; }

double VelocityUnitFactor() {
  float factor = 1, timeUnits = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, timeUnits, unit, false);
  return factor;
}

// The crosshole lines of the information list; the shot-receiver distance
// becomes the trace-header value.
void CrossholeInformation(TMoveData& m) {
  // The coordinates come from the trace header currently held by TraceIo. A shot at (0, 0, 0) and
  // a receiver at (3, 4, 0) give distance 5; with time 50 and unit factor 1 the velocity is 0.1.
  const TTraceHeaderRecord& h = TraceIo.TraceHeader();
  const double dx = h.ReceiverX - h.ShotX, dy = h.ReceiverY - h.ShotY, dz = h.ReceiverZ - h.ShotZ;
  const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double t = m.Time * VelocityUnitFactor();
  std::vector<std::string>& list = MouseReadouts.TraceInformationsListBox;
  list.push_back("distance: " + InformationNumberText(distance));
  // A time of zero or less shows velocity 0 instead of dividing by it.
  list.push_back("velocity: " + InformationNumberText(t > 0 ? distance / t : 0));
  // DepthAndAmplitude reads Second later for its "dist:" line, which is why m is passed by
  // reference and this step has to come before it.
  m.Second = distance;
}

void StatusReadouts(int box, int x, int y, TMoveData& m) {
  TMouseReadoutGlobals& r = MouseReadouts;
  const TCursorCoordinateGlobals& c = CursorCoordinates;
  if (Settings.DataAnalysis.ShowAmplitudes)
    DataAnalysisState.Controls.WorkingInfo = "sample: " + std::to_string(c.CurrentSampleNumber) +
                                             " trace: " + std::to_string(c.CurrentTraceNumber);
  if (!r.traceinformations) return;
  const TDataAnalysisBox& b = DataAnalysisBox(box);
  // The cursor pixel is relative to the box, so the box's own position is added; the 5 pixels keep
  // the list's corner off the cursor.
  r.TraceInformationsLeft = x + b.Left + 5;
  r.TraceInformationsTop = y + b.Top + 5;
  std::vector<std::string>& list = r.TraceInformationsListBox;
  list.clear();
  list.push_back("trace no: " + InformationNumberText(c.CurrentTraceNumber));
  list.push_back("sample no: " + InformationNumberText(c.CurrentSampleNumber));
  const std::string dist = "dist.: " + InformationNumberText(m.Distance);
  const std::string time = "time: " + InformationNumberText(m.Time);
  // Rotation swaps just the order of the two lines, so that the time comes first; the values stay
  // the same.
  list.push_back(PlotSettings.Rotate90Degree ? time : dist);
  list.push_back(PlotSettings.Rotate90Degree ? dist : time);
  list.push_back("amplitude: " + InformationNumberText(m.Amplitude));
  if (Settings.CrossholeLayout) CrossholeInformation(m);
}

void PositionReadouts(int w, const TMoveData& m) {
  static const char* const kSortLabels[] = {"CMP: ", "shot:", "rec: ", "offs:"};
  static const char* const kAxisLabels[] = {"CMP: ", "shot:", "rec: ", "offs:", "f-rec:"};
  TMouseReadoutGlobals& r = MouseReadouts;
  const TCursorCoordinateGlobals& c = CursorCoordinates;
  // Cleared on each accepted move, so that a second axis value or "dist:" text does not outlive
  // its mode. DepthAndAmplitude may fill the line again, and then replaces the CMP axis text.
  r.ShowCoordinates[2].clear();
  if (CmpDisplayOf(w)) {
    // The clamps keep the label index inside its table: a sorting group of -1 reads as the first
    // label and 7 as the last. The axis table has one entry more, hence its limit of 4.
    r.ShowCoordinates[0] = kSortLabels[std::clamp(c.CMPSortingGroup, 0, 3)] + WholeNumberText(m.XValue);
    r.ShowCoordinates[2] = kAxisLabels[std::clamp(c.ShowSecondAxis, 0, 4)] + WholeNumberText(m.Second);
  } else {
    r.ShowCoordinates[0] = "x: " + ReadoutNumberText(m.XValue);
  }
  r.ShowCoordinates[1] = "y: " + ReadoutNumberText(m.YValue);
  if (r.showxyztraceheadercoordinates1) {
    const TTraceHeaderRecord& h = TraceIo.TraceHeader();
    const double rx = h.ReceiverX, ry = h.ReceiverY, rz = h.ReceiverZ;
    r.ShowTraceHeaderXYZCoordinates = {"xc: " + CoordinateNumberText(rx), "yc: " + CoordinateNumberText(ry),
                                       "zc: " + CoordinateNumberText(rz)};
  }
}

// The second line of ShowDepthAmplitude is shared: with the depth axis on and amplitudes shown
// over an overlay, the "A2:" text is written last and replaces the depth.
void DepthAndAmplitude(bool overlay, float secondAmplitude, const TMoveData& m) {
  TMouseReadoutGlobals& r = MouseReadouts;
  if (PlotSettings.ShowDepthAxis) r.ShowDepthAmplitude[1] = "d: " + ReadoutNumberText(m.Depth);
  if (Settings.DataAnalysis.ShowAmplitudes) {
    r.ShowDepthAmplitude[0] = "A: " + ReadoutNumberText(m.Amplitude);
    if (overlay) r.ShowDepthAmplitude[1] = "A2: " + ReadoutNumberText(secondAmplitude);
  }
  if (CursorCoordinates.TraceHeaderDistancies1) r.ShowCoordinates[2] = "dist: " + ReadoutNumberText(m.Second);
}

void SlowUpdates(int w, int x, int y, const TMoveData& m) {
  const TMouseReadoutServices& s = MouseReadoutServices;
  if (CursorCoordinates.WiggleWindow1 && s.UpdateWiggleWindow) {
    const double end = Header.StartTime + Header.TimeRange;
    const bool timeInside = m.Time >= Header.StartTime && m.Time <= end;
    const double p0 = ProfileRange.ProfileStart, p1 = ProfileRange.ProfileEnd;
    // Equal profile limits count as no limit. The min and max allow a profile that runs backwards:
    // from 100 to 0, a distance of 40 is inside.
    const bool distanceInside =
        p0 == p1 || (m.Distance >= std::min(p0, p1) && m.Distance <= std::max(p0, p1));
    if (timeInside && distanceInside)
      s.UpdateWiggleWindow(DisplayWindows.WindowTimeStart[At(w)], DisplayWindows.WindowTimeEnd[At(w)], m.Time,
                           w);
  }
  // Not bound to the time and distance test above, which guards the wiggle window alone.
  if (s.UpdatePositionWindows) s.UpdatePositionWindows(w, x, y);
}

// Copying Work over Image drops whatever was drawn on the Image, picks included, so the overlays
// are drawn again. The caller does the repaint.
void RestoreBox(int n) {
  TDataAnalysisBox& b = DataAnalysisBox(n);
  CopyImageToImage(*b.Work, *b.Image, SRCCOPY);
  if (MouseReadoutServices.RedrawOverlays) MouseReadoutServices.RedrawOverlays(n);
}

// An "x" centred at (x, y) of the other shown boxes.
void CursorInOtherBoxes(int x, int y) {
  const int count = std::min(DisplayWindows.DisplayedLineCount, kDataAnalysisBoxCount);
  for (int n = 2; n <= count; ++n) {
    TDataAnalysisBox& b = DataAnalysisBox(n);
    // The place of the last "x" is not kept, so the whole box is restored to remove it.
    RestoreBox(n);
    TCanvas& canvas = b.Image->Canvas();
    // The brush is saved because the clear style, which lets the section show through behind the
    // letter, must not stay on the canvas.
    const TBrush brush = canvas.Brush;
    canvas.Font = Settings.SymbolFont;
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.TextOut(x - canvas.TextWidth("x") / 2, y - canvas.TextHeight("x") / 2 - 1, "x");
    canvas.Brush = brush;
    b.Image->Repaint();
  }
}

// Stacked boxes get the cross's vertical line continued and side-by-side boxes its horizontal one;
// both flags go to EraseBands and CrossLines alike, so that what is drawn is also erased.
bool Stacked() { return DisplayWindows.VerticalSplit && PlotSettings.ShowSecondLine; }
bool SideBySide() { return DisplayWindows.HorizontalSplit; }

// Restores from Work a band around the new position that is wide enough to hold the old line. It
// removes overlays in the band too, so the caller must redraw them.
void EraseBands(int n, int x, int y, int dx, int dy, bool horizontal, bool vertical) {
  TDataAnalysisBox& b = DataAnalysisBox(n);
  const int w = b.Image->Width(), h = b.Image->Height();
  if (horizontal) CopyImageRect(*b.Work, *b.Image, SRCCOPY, 0, y - dy, w, 2 * dy + 1);
  if (vertical) CopyImageRect(*b.Work, *b.Image, SRCCOPY, x - dx, 0, 2 * dx + 1, h);
}

void CrossLines(int n, int x, int y, bool horizontal, bool vertical) {
  TDataAnalysisBox& b = DataAnalysisBox(n);
  TCanvas& canvas = b.Image->Canvas();
  const TPen pen = canvas.Pen;
  // Starting from a default pen keeps leftover width, style or mode of the canvas pen out of the
  // cross; the old pen is put back at the end.
  canvas.Pen = TPen{};
  canvas.Pen.Color = PlotSettings.BackgroundColor == 0 ? clWhite : clBlack;
  if (horizontal) {
    canvas.MoveTo(0, y);
    canvas.LineTo(b.Image->Width(), y);
  }
  if (vertical) {
    canvas.MoveTo(x, 0);
    canvas.LineTo(x, b.Image->Height());
  }
  canvas.Pen = pen;
}

std::vector<int> OtherShownBoxes(int box) {
  std::vector<int> boxes;
  const int count = std::min(DisplayWindows.DisplayedLineCount, kDataAnalysisBoxCount);
  for (int n = 1; n <= count; ++n)
    if (n != box && DataAnalysisBox(n).ImageVisible) boxes.push_back(n);
  return boxes;
}

} // namespace

// The limits are strict and ignore the sign: 1000 itself still gets three decimals and 10 gets
// five.
std::string ReadoutNumberText(double value) {
  const double a = std::fabs(value);
  const int decimals = a > 1000 ? 1 : a > 10 ? 3 : 5;
  std::string text = platform::FormatFixed(value, 8, decimals);
  if (text.size() > 20) text.resize(20);
  return text;
}

std::string CoordinateNumberText(double value) {
  const double a = std::fabs(value);
  return platform::FormatFixed(value, 10, a > 100000 ? 2 : a > 1000 ? 4 : 6);
}

std::string InformationNumberText(double value) { return platform::FormatFixed(value, 10, 3); }
std::string WholeNumberText(double value) { return platform::FormatFixed(value, 5, 0); }

bool DataAnalysisMouseMove(int box, int x, int y, bool leftHeld, bool rightHeld) {
  (void)leftHeld;
  if (box < 1 || box > kDataAnalysisBoxCount) return false;
  // Tilting the auto-pick window skips the read-outs.
  if (rightHeld && AutoPickWindowMouseMove(x, y, true)) return true;
  // Without a profile in the box there is nothing under the cursor.
  if (Header.DataFileNames[At(box)].empty()) return false;
  TMouseReadoutGlobals& r = MouseReadouts;
  // Moves that the section test below rejects are counted as well.
  ++r.MouseMoveCount;
  const bool overlay = OverlayWithSecondLine(box);
  float secondAmplitude = 0;
  // Converted before the box itself, so that the trace and sample left in CursorCoordinates belong
  // to the box and not to the second line.
  if (overlay) secondAmplitude = Convert(x, y, 2).Amplitude;
  const std::int32_t trace = CursorCoordinates.CurrentTraceNumber;
  const std::int32_t sample = CursorCoordinates.CurrentSampleNumber;
  TMoveData m = Convert(x, y, box);
  // The conversion has already overwritten the current trace and sample, so a rejected move puts
  // back the pair saved just before it.
  if (!InsideShownSection(box, m)) {
    CursorCoordinates.CurrentTraceNumber = trace;
    CursorCoordinates.CurrentSampleNumber = sample;
    return false;
  }
  // The order of these three matters: the first may replace m.Second, the second clears the third
  // coordinate line, and the last may write m.Second into it.
  StatusReadouts(box, x, y, m);
  PositionReadouts(box, m);
  DepthAndAmplitude(overlay, secondAmplitude, m);
  // Decided once for the whole move, because the slow updates and the cross must agree and the
  // count is reset between moves.
  const bool slow = SlowMove();
  if (slow) SlowUpdates(box, x, y, m);
  if (box == 1 && r.ShowCursorInSecondWindow) CursorInOtherBoxes(x, y);
  if (r.StatGlassButton) UpdateMagnifier(box, x, y);
  DataAnalysisDragFeedback(box, x, y);
  if (PlotWindowState.ThreeComponentMode && !Adaptation.AdaptationActive &&
      MouseReadoutServices.UpdateHodogram)
    MouseReadoutServices.UpdateHodogram(box, m.Time);
  if (slow && r.LargeCross1) DrawLargeCross(box, x, y);
  if (slow) r.MouseMoveCount = 0;
  // Stored last, so the steps above can still find the position of the previous accepted move
  // here.
  DataAnalysisState.MouseMoveX = x;
  DataAnalysisState.MouseMoveY = y;
  return true;
}

void DrawLargeCross(int box, int x, int y) {
  TMouseReadoutGlobals& r = MouseReadouts;
  // Twice the distance moved, so that the band reaches the old line. From y 100 to 110, dy is 20
  // and rows 90 to 130 are restored, which include row 100. The minimum of 1 still clears three
  // rows when the cursor has not moved.
  const int dy = std::max(1, 2 * std::abs(y - r.CrossCursorY));
  const int dx = std::max(1, 2 * std::abs(x - r.CrossCursorX));
  // The previous cross may have been drawn in another box: that box is
  // restored whole.
  if (r.CrossCursorBox != 0 && r.CrossCursorBox != box) {
    RestoreBox(r.CrossCursorBox);
    DataAnalysisBox(r.CrossCursorBox).Image->Repaint();
  }
  EraseBands(box, x, y, dx, dy, true, true);
  // The other boxes carry their lines at the same pixel position, so the same dx and dy serve
  // them.
  const std::vector<int> others = OtherShownBoxes(box);
  for (int n : others)
    EraseBands(n, x, y, dx, dy, SideBySide(), Stacked());
  // The erased bands took parts of the overlays with them; these come back before the new lines
  // are drawn, so the cross lies on top.
  if (MouseReadoutServices.RedrawOverlays) {
    MouseReadoutServices.RedrawOverlays(box);
    for (int n : others)
      MouseReadoutServices.RedrawOverlays(n);
  }
  CrossLines(box, x, y, true, true);
  for (int n : others)
    CrossLines(n, x, y, SideBySide(), Stacked());
  // The next call computes its bands from this position, so it has to be the one just drawn.
  r.CrossCursorX = x;
  r.CrossCursorY = y;
  r.CrossCursorBox = box;
  DataAnalysisBox(box).Image->Repaint();
  for (int n : others)
    DataAnalysisBox(n).Image->Repaint();
}

void StretchMagnifierNeighbourhood(TImage& target, TImage& source, int x, int y) {
  // ZoomWindowSize is the share of the target's size that is taken from the source: a 400 pixel
  // wide target with 0.25 reads 100 pixels and enlarges them four times.
  const int w = std::max(1, platform::Round32(target.Width() * StartupState.ZoomWindowSize));
  const int h = std::max(1, platform::Round32(target.Height() * StartupState.ZoomWindowSize));
  // Near an edge the rectangle is shifted to stay inside the source: x 20 with w 100 gives -30,
  // clamped to 0. The inner max keeps the upper limit valid when the source is smaller than the
  // rectangle.
  const int left = std::clamp(x - w / 2, 0, std::max(0, source.Width() - w));
  const int top = std::clamp(y - h / 2, 0, std::max(0, source.Height() - h));
  target.Canvas().CopyRect({0, 0, target.Width(), target.Height()}, source.Canvas(),
                           {left, top, left + w, top + h});
}

void MagnifierHalfSize(const TImage& target, int& a, int& b) {
  const TDisplayWindows& d = DisplayWindows;
  // With a width of 460, a left margin of 60 and a factor of 0.5, the product is 200 and a is 100
  // pixels to either side of the cursor.
  a = platform::Round32((target.Width() - d.AxisMarginLeft) * StartupState.ZoomWindowFactorX) / 2;
  b = platform::Round32((target.Height() - d.AxisMarginTop) * StartupState.ZoomWindowFactorY) / 2;
}

bool RenderMagnifierRange(const TMagnifierTarget& t, double x0, double x1, double t0, double t1,
                          std::string dataFile) {
  TImage& target = *t.Image;
  TDisplayWindows& d = DisplayWindows;
  // On a flipped x axis the left corner has the larger distance, so the ends are swapped to pass
  // the ascending test below.
  if (PlotSettings.FlipXAxis) std::swap(x0, x1);
  if (t.FullDistance) {
    x0 = ProfileRange.ProfileStart;
    x1 = ProfileRange.ProfileEnd;
  }
  if (t.FullTime) {
    t0 = Header.StartTime;
    // The last sample lies one increment less than the sample count after the start: 1001 samples
    // of 0.1 from 0 end at 100.
    t1 = Header.StartTime + (Header.SamplesPerTrace - 1) * static_cast<double>(Header.TimeIncrement);
  }
  // Written as negations so that NaN limits are refused too; nothing global has been changed yet
  // at this point.
  if (!(x1 > x0) || !(t1 > t0)) return false;
  // The distances go to index 6 but the times to index 5. Unlike the margins, these limits are not
  // put back afterwards.
  d.WindowActXStart[6] = static_cast<float>(x0);
  d.WindowActXEnd[6] = static_cast<float>(x1);
  d.PlotYMin[5] = static_cast<float>(t0);
  d.PlotYMax[5] = static_cast<float>(t1);
  // The renderer sets the margins and the header for its own image; the
  // caller keeps its own.
  const int margins[] = {d.AxisMarginLeft, d.AxisMarginRight, d.AxisMarginTop, d.AxisMarginBottom};
  // ShowDepthAxis is a shared setting, switched off for this one rendering and then restored.
  const bool depthAxis = PlotSettings.ShowDepthAxis;
  PlotSettings.ShowDepthAxis = false;
  RenderProfileBitmap(kRenderZoom, target, nullptr, {target.Width(), target.Height()}, true, false, false,
                      dataFile, 6, false);
  PlotSettings.ShowDepthAxis = depthAxis;
  d.AxisMarginLeft = margins[0];
  d.AxisMarginRight = margins[1];
  d.AxisMarginTop = margins[2];
  d.AxisMarginBottom = margins[3];
  return true;
}

void MagnifierCentre(const TImage& target, int& x, int& y) {
  const TDisplayWindows& d = DisplayWindows;
  // Width 460 with margins 60 and 20 gives 60 + 380 / 2 = 250.
  x = d.AxisMarginLeft + (target.Width() - d.AxisMarginLeft - d.AxisMarginRight) / 2;
  y = d.AxisMarginTop + (target.Height() - d.AxisMarginTop - d.AxisMarginBottom) / 2;
}

namespace {

// The neighbourhood rendered from the box's file into the zoom window.
void RenderNeighbourhood(const TMagnifierTarget& t, int box, int x, int y) {
  int a = 0, b = 0;
  MagnifierHalfSize(*t.Image, a, b);
  const TMoveData p = Convert(x - a, y - b, box);
  const TMoveData q = Convert(x + a, y + b, box);
  // The rendering sets the header for its own image, so CursorHeaderWindow is set to 0, a number
  // no box has. An empty range renders nothing and leaves it alone.
  if (RenderMagnifierRange(t, p.Distance, q.Distance, p.Time, q.Time, Header.DataFileNames[At(box)]))
    CursorCoordinates.CursorHeaderWindow = 0;
}

} // namespace

void UpdateMagnifier(int box, int x, int y) {
  TMagnifierTarget t;
  if (!MouseReadoutServices.MagnifierTarget || !MouseReadoutServices.MagnifierTarget(t) || !t.Image) return;
  if (t.Image->Width() <= 0 || t.Image->Height() <= 0) return;
  // The corners' conversions must not move the read-out's trace and sample.
  TCursorCoordinateGlobals& c = CursorCoordinates;
  const std::int32_t trace = c.CurrentTraceNumber, sample = c.CurrentSampleNumber;
  // These displays enlarge the pixels already drawn in the box. A flipped x axis is not listed,
  // since RenderMagnifierRange handles it by swapping the ends.
  if (PlotSettings.Rotate90Degree || PlotSettings.FlipYAxis)
    StretchMagnifierNeighbourhood(*t.Image, *DataAnalysisBox(box).Image, x, y);
  else
    RenderNeighbourhood(t, box, x, y);
  c.CurrentTraceNumber = trace;
  c.CurrentSampleNumber = sample;
  // The cursor's place: the centre of the data area.
  TImage& image = *t.Image;
  int cx = 0, cy = 0;
  MagnifierCentre(image, cx, cy);
  if (t.DrawMarker) t.DrawMarker(image.Canvas(), cx, cy);
  image.Repaint();
}
