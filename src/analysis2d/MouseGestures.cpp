/*
 * Turns mouse presses, moves and releases on the data boxes into the gesture the current mode
 * calls for: trace gain, zoom or range rectangles, measuring and adaptation lines, moving a trace,
 * or picking a trace for a dialog. DataAnalysisMouseDown chooses by a fixed priority and stores
 * the start as data values and pixels in DataAnalysisState. DataAnalysisDragFeedback redraws the
 * rubber shape or trace, and DataAnalysisMouseUp converts the end point and hands over the result.
 * RangeDragActive and the drag flags of MouseGestures connect the three calls. Trace and sample
 * numbers come from the global Header, so the primary header must be loaded first.
 */
#include "analysis2d/MouseGestures.h"

#include "analysis2d/AdaptationMode.h"
#include "analysis2d/AutoPickWindow.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/MarkerTable.h"
#include "analysis2d/MouseReadouts.h"
#include "analysis2d/PickGestures.h"
#include "analysis2d/PlotScaleZoom.h"
#include "analysis2d/SlotLoading.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceHeaderArrays.h"
#include "graphics/ImageCopy.h"
#include "graphics/RubberBands.h"
#include "model/DisplayWindows.h"
#include "model/EditValues.h"
#include "model/StepGlobals.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

using S = TDataAnalysisSender;

TDataAnalysisState& State() { return DataAnalysisState; }
TMouseGestureGlobals& Gestures() { return MouseGestures; }
const TMouseGestureServices& Services() { return MouseGestureServices; }

// Presses convert for box 2's window in box 2, else for box 1's.
int PressWindow(int box) { return box == 2 ? 2 : 1; }

// Keeps just distance and time of what PixelToDataAndAmplitude delivers; w selects the window
// whose scaling applies.
void Convert(int x, int y, int w, double& distance, double& time) {
  double xValue = 0, yValue = 0, depth = 0, second = 0;
  float amplitude = 0;
  PixelToDataAndAmplitude(x, y, w, xValue, yValue, distance, time, depth, amplitude, second);
}

// Trace and sample numbers count along the primary line.
void PrimaryHeader() {
  // CursorHeaderWindow tells whose header the global Header holds, so a repeated call costs
  // nothing. Run this before the trace and sample conversions, which would otherwise count with
  // the spacing of another line. Read errors are muted for the load and the caller's setting is
  // put back afterwards.
  if (CursorCoordinates.CursorHeaderWindow == 1) return;
  const bool shown = Header.ShowHeaderReadErrors;
  Header.ShowHeaderReadErrors = false;
  LoadFileHeaderOfSlot(1);
  Header.ShowHeaderReadErrors = shown;
  CursorCoordinates.CursorHeaderWindow = 1;
}

// The last position starts equal to the press, so the first erase of a drag covers a shape without
// extent.
void RecordPress(int x, int y) {
  TDataAnalysisState& s = State();
  s.MouseDownX = s.MouseMoveX = x;
  s.MouseDownY = s.MouseMoveY = y;
  s.RangeDragActive = true;
}

// A service that is not set counts as a hidden dialog, so the gestures work without the window
// being connected.
bool OneDVisible() { return Services().OneDDialogVisible && Services().OneDDialogVisible(); }
bool BackgroundRemoval() { return StepGlobals.StepName == kBackgroundRemovalStep; }
bool TraceInterpolationVisible() {
  return Services().TraceInterpolationVisible && Services().TraceInterpolationVisible();
}
TTraceInterpolationChoice Choice() {
  return Services().TraceInterpolationChoice ? Services().TraceInterpolationChoice()
                                             : TTraceInterpolationChoice::Range;
}
void Call(const std::function<void()>& f) {
  if (f) f();
}
void OneDActivate(S sender) {
  if (Services().OneDFormActivate) Services().OneDFormActivate(sender);
}
void TraceInterpolationActivate(S sender) {
  if (Services().TraceInterpolationFormActivate) Services().TraceInterpolationFormActivate(sender);
}

// Entry 0 just fills the array so that the box number can be the index; the clamp keeps it between
// 1 and 4.
S BoxSender(int box) {
  static const S kSenders[] = {S::Image1, S::Image1, S::Image2, S::Image3, S::Image4};
  return kSenders[std::clamp(box, 1, 4)];
}

// The x-distance line, and the two-point, intercept and VSP lines of the
// velocity adaptation.
bool LineMode() { return Gestures().SpeedDistance || AdaptationLineGestureActive(); }

// Moving a trace is left out of the rectangle modes because that drag replots the trace itself, in
// a later branch of DataAnalysisDragFeedback.
bool RubberRectangleMode() {
  return PlotScaleZoom.ManualZoomActive ||
         (TraceInterpolationVisible() && Choice() != TTraceInterpolationChoice::MoveTraces) ||
         (OneDVisible() && BackgroundRemoval()) || Gestures().HistogramSelectRange;
}

// With a black pen, NotXor inverts the pixels below the line, so the same line drawn a second time
// restores them. Both drawings need the same pen and the same end points.
void SetRubberPen(TCanvas& canvas) {
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = 2;
  canvas.Pen.Mode = TPenMode::NotXor;
  canvas.Brush.Style = TBrushStyle::Clear;
}

// The saved pen returns, but its mode and width are then forced to Copy and 1, so later drawing
// cannot inherit the inverting mode.
void ResetPen(TCanvas& canvas, const TPen& pen, const TBrush& brush) {
  canvas.Pen = pen;
  canvas.Pen.Mode = TPenMode::Copy;
  canvas.Pen.Width = 1;
  canvas.Brush = brush;
}

// The rubber rectangle from the press to (x, y) on box 1; drawn twice it
// is gone.
void RubberRectangle(int x, int y) {
  DrawRubberRectangle(*DataAnalysisBox(1).Image, State().MouseDownX, State().MouseDownY, x, y);
}

// Draws from the recorded press to (x, y). Callers erase with the old end point and then draw with
// the new one, so the press position must not change during a drag.
void RubberLine(int box, int x, int y) {
  TImage& image = *DataAnalysisBox(box).Image;
  TCanvas& canvas = image.Canvas();
  const TPen pen = canvas.Pen;
  const TBrush brush = canvas.Brush;
  SetRubberPen(canvas);
  canvas.MoveTo(State().MouseDownX, State().MouseDownY);
  canvas.LineTo(x, y);
  ResetPen(canvas, pen, brush);
  image.Repaint();
}

// The absolute value makes the direction of the drag irrelevant: a press at 12.5 and the mouse at
// 10 show 2.5.
void ShowXDistance(double distance) {
  Gestures().XDistance = std::fabs(State().MouseDataX - distance);
  State().Controls.WorkingInfo = "x-dist.: " + ReadoutNumberText(Gestures().XDistance);
}

// --- presses ---

void TraceGainPress(int x, int y, float factor) {
  // The press position is stored, but the trace to change is the current one of the cursor readout
  // and is not computed from the distance here.
  double distance = 0, time = 0;
  Convert(x, y, 1, distance, time);
  State().MouseDataX = distance;
  State().MouseDataY = time;
  AdjustTraceGainAt(CursorCoordinates.CurrentTraceNumber, factor);
}

// Starts a line in the x-distance mode with either button, or in the velocity adaptation, which
// may refuse it; then no drag begins.
void LinePress(int box, bool right, int x, int y) {
  int w = PressWindow(box);
  TDataAnalysisState& s = State();
  Convert(x, y, w, s.MouseDataX, s.MouseDataY);
  if (!Gestures().SpeedDistance) {
    // The adaptation draws its lines with the left button only.
    if (right) return;
    // AdaptationLineBegin can replace the window and the start point. Comparing with these copies
    // reveals that, and x and y are then recomputed so that the rubber line begins at the replaced
    // start and not under the mouse. Unchanged values compare equal exactly, so no tolerance is
    // needed.
    const int pressed = w;
    const double distance = s.MouseDataX, time = s.MouseDataY;
    if (!AdaptationLineBegin(w, s.MouseDataX, s.MouseDataY)) return;
    // An intercept or VSP line starts where the last one ended.
    if (w != pressed || s.MouseDataX != distance || s.MouseDataY != time)
      DataToPixel(x, y, w, s.MouseDataX, s.MouseDataY);
  }
  Gestures().RubberBox = w;
  RecordPress(x, y);
}

// In background removal the left button opens a range rectangle that BackgroundRemovalRangeUp
// finishes. In the other steps it selects a trace that follows the mouse through DialogTraceDrag,
// without RangeDragActive. The right button shows the dialog in both cases.
void OneDPress(int box, bool right, int x, int y) {
  double distance = 0, time = 0;
  Convert(x, y, PressWindow(box), distance, time);
  PrimaryHeader();
  if (!BackgroundRemoval()) {
    if (right) {
      Call(Services().ShowOneDDialog);
    } else {
      State().MoveTraceNumber = std::max(1, GestureTraceOfDistance(distance));
      Gestures().EditPointDistance = static_cast<float>(distance);
      Gestures().DialogTraceDrag = true;
    }
    Call(Services().ShowSequenceWindow);
    return;
  }
  State().MouseDataX = distance;
  State().MouseDataY = time;
  if (right) {
    Call(Services().ShowOneDDialog);
    Call(Services().ShowSequenceWindow);
  } else {
    RecordPress(x, y);
    Gestures().DialogRangeDrag = true;
  }
}

// Rows count from 1. The first row with this trace wins, and a trace without a row has shift 0.
// The count is limited to the capacity and the index stays below it, so a wrong count cannot read
// past the arrays.
float EditTableShiftOf(std::int32_t trace) {
  const TEditValueTable& t = EditValueTable;
  const int count = std::clamp(t.EditValueCount, 0, kEditValueCapacity);
  for (int i = 1; i < count + 1 && i < kEditValueCapacity; ++i)
    if (t.EditValueTraceNumbers[static_cast<std::size_t>(i)] == trace)
      return t.EditValueTimes[static_cast<std::size_t>(i)];
  return 0;
}

void MoveTracePress(int x, int y, double distance, double time) {
  TDataAnalysisState& s = State();
  s.MouseDataX = distance;
  s.MoveTraceNumber = std::max(1, GestureTraceOfDistance(distance));
  Gestures().EditPointSecondTrace = s.MoveTraceNumber;
  s.MoveTraceShift = EditTableShiftOf(s.MoveTraceNumber);
  // Taking the existing shift off the press time lets the drag continue from it. With a shift of 5
  // and a press at 20 this stores 15; dragging to 22 then gives 22 - 15 = 7, two more than before,
  // instead of a jump back to 2.
  s.MouseDataY = time - s.MoveTraceShift;
  s.MoveTracePreviousShift = s.MoveTraceShift;
  RecordPress(x, y);
  Gestures().MoveTraceDrag = true;
  Gestures().EditPointDistance = static_cast<float>(distance);
  GenerateMoveTraceAndPlotIt(true);
}

// The left button takes one trace, so both trace numbers are set to it; withTime also takes the
// time as its shift, which the point list needs and trace editing does not. RangeDragActive is
// cleared at the end because no rectangle or trace move follows.
void PointPress(bool right, bool withTime, double distance, double time) {
  TDataAnalysisState& s = State();
  if (right) {
    TraceInterpolationActivate(S::Image1);
  } else {
    s.MoveTraceNumber = std::max(1, GestureTraceOfDistance(distance));
    Gestures().EditPointSecondTrace = s.MoveTraceNumber;
    Gestures().EditPointDistance = static_cast<float>(distance);
    if (withTime) s.MoveTraceShift = static_cast<float>(time);
    Gestures().DialogTraceDrag = true;
    TraceInterpolationActivate(S::DataAnalysis);
  }
  Call(Services().ShowTraceInterpolation);
  Call(Services().ShowSequenceWindow);
  s.RangeDragActive = false;
}

// The dialog's choice decides what a press means. Moving traces and the two point choices finish
// in their own functions; the range choice continues below and is completed by
// TraceInterpolationRangeUp.
void TraceInterpolationPress(int box, bool right, int x, int y) {
  double distance = 0, time = 0;
  Convert(x, y, PressWindow(box), distance, time);
  PrimaryHeader();
  Gestures().EditPointTime = static_cast<float>(time);
  switch (Choice()) {
  case TTraceInterpolationChoice::MoveTraces:
    MoveTracePress(x, y, distance, time);
    return;
  case TTraceInterpolationChoice::PointList:
    PointPress(right, true, distance, time);
    return;
  case TTraceInterpolationChoice::EditTraces:
    PointPress(right, false, distance, time);
    return;
  case TTraceInterpolationChoice::Range:
    break;
  }
  State().MouseDataX = distance;
  State().MouseDataY = time;
  if (right) {
    TraceInterpolationActivate(S::Image1);
    Call(Services().ShowTraceInterpolation);
    Call(Services().ShowSequenceWindow);
  } else {
    RecordPress(x, y);
    Gestures().DialogRangeDrag = true;
  }
}

// --- releases ---

// The trace range of a dialog rectangle, from the press to (distance, time).
void DialogRange(double distance) {
  // The traces are stored in the order of press and release, not sorted. Both are 0 when the
  // header has no trace increment.
  PrimaryHeader();
  State().MoveTraceNumber = GestureTraceOfDistance(State().MouseDataX);
  Gestures().EditPointSecondTrace = GestureTraceOfDistance(distance);
}

// The rectangle on screen ends at the last recorded move, so drawing it once more there removes
// it. The release point would leave the old one and add another.
void EndDialogRectangle(int x, int y) {
  RubberRectangle(State().MouseMoveX, State().MouseMoveY);
  (void)x;
  (void)y;
  State().RangeDragActive = false;
  PlotScaleZoom.ManualZoomActive = false;
}

bool TraceInterpolationRangeUp(int x, int y) {
  TDataAnalysisState& s = State();
  if (!TraceInterpolationVisible() || !s.RangeDragActive || !Gestures().DialogRangeDrag) return false;
  EndDialogRectangle(x, y);
  double distance = 0, time = 0;
  Convert(x, y, 1, distance, time);
  DialogRange(distance);
  const bool samples =
      Services().TraceInterpolationTakesSamples && Services().TraceInterpolationTakesSamples();
  // For this dialog the four filter values are first trace, second trace, first sample and second
  // sample. Without a time increment the sample values stay as they were.
  if (samples) {
    TStepGlobals& g = StepGlobals;
    g.StepFilterValue1 = static_cast<float>(s.MoveTraceNumber);
    g.StepFilterValue2 = static_cast<float>(Gestures().EditPointSecondTrace);
    if (Header.TimeIncrement > 0) {
      g.StepFilterValue3 = static_cast<float>(GestureSampleOfTime(s.MouseDataY));
      g.StepFilterValue4 = static_cast<float>(GestureSampleOfTime(time));
    }
  }
  TraceInterpolationActivate(S::DataAnalysis);
  Call(Services().ShowTraceInterpolation);
  Call(Services().ShowSequenceWindow);
  Gestures().DialogRangeDrag = false;
  return true;
}

// DialogRangeDrag is not tested here, so a zoom rectangle must be handled before this call, as
// DataAnalysisMouseUp does; otherwise its corners would become filter values.
bool BackgroundRemovalRangeUp(int x, int y) {
  TDataAnalysisState& s = State();
  if (!OneDVisible() || !s.RangeDragActive || !BackgroundRemoval()) return false;
  EndDialogRectangle(x, y);
  Gestures().DialogRangeDrag = false;
  double distance = 0, time = 0;
  Convert(x, y, 1, distance, time);
  DialogRange(distance);
  TStepGlobals& g = StepGlobals;
  // The order differs from the trace interpolation: here values 1 and 2 are times and values 3 and
  // 4 are distances, not trace numbers.
  g.StepFilterValue1 = static_cast<float>(s.MouseDataY);
  g.StepFilterValue2 = static_cast<float>(time);
  g.StepFilterValue3 = static_cast<float>(s.MouseDataX);
  g.StepFilterValue4 = static_cast<float>(distance);
  Call(Services().ShowOneDDialog);
  Call(Services().ShowSequenceWindow);
  return true;
}

// The release position is not converted; the trace keeps the shift from the last drag step, or the
// one from the press if the mouse did not move.
bool MoveTraceUp() {
  TDataAnalysisState& s = State();
  if (!Gestures().MoveTraceDrag || !s.RangeDragActive) return false;
  GenerateMoveTraceAndPlotIt(true);
  TDataAnalysisBox& b = DataAnalysisBox(1);
  b.Image->Repaint();
  CopyImageToImage(*b.Image, *b.Work, SRCCOPY);
  Gestures().MoveTraceDrag = false;
  s.RangeDragActive = false;
  TraceInterpolationActivate(S::DataAnalysis);
  Call(Services().ShowTraceInterpolation);
  Call(Services().ShowSequenceWindow);
  return true;
}

// Takes each release that reaches it while the range selection is on, so it has to stay last among
// the release handlers.
bool HistogramRangeUp(int x, int y) {
  if (!Gestures().HistogramSelectRange) return false;
  TDataAnalysisState& s = State();
  s.RangeDragActive = false;
  Gestures().DialogRangeDrag = false;
  PlotScaleZoom.ManualZoomActive = false;
  double distance = 0, time = 0;
  Convert(x, y, 1, distance, time);
  PrimaryHeader();
  // Both increments are divisors below, and the trace functions do not check theirs. Traces are
  // rounded inwards so that just those inside the rectangle count, while samples go to the nearest
  // one.
  if (Header.TraceIncrement > 0 && Header.TimeIncrement > 0) {
    TDisplayWindows& d = DisplayWindows;
    d.WindowFirstTrace[1] = FirstTraceAtOrAfter(s.MouseDataX);
    d.WindowLastTrace[1] = LastTraceAtOrBefore(distance);
    d.WindowFirstSample[1] = GestureSampleOfTime(s.MouseDataY);
    d.WindowLastSample[1] = GestureSampleOfTime(time);
  }
  const TMouseGestureServices& sv = Services();
  if (sv.HistogramWindowExists && sv.HistogramWindowExists() && sv.ShowSpectrumAndHistogram) {
    sv.ShowSpectrumAndHistogram(0);
    if (sv.HistogramShowsSecondLines && sv.HistogramShowsSecondLines())
      for (int n = 2; n <= std::min(DisplayWindows.DisplayedLineCount, kDataAnalysisBoxCount); ++n)
        sv.ShowSpectrumAndHistogram(n);
    Call(sv.RaiseHistogramWindow);
  }
  return true;
}

bool LineUp(int box, int x, int y) {
  TDataAnalysisState& s = State();
  if (!LineMode() || !s.RangeDragActive) return false;
  double distance = 0, time = 0;
  const int w = PressWindow(box);
  Convert(x, y, w, distance, time);
  // The line is erased in the box where it was last drawn, which can differ from the box of the
  // release. The second drawing is not erased, so the final line stays visible.
  const int on = Gestures().RubberBox;
  RubberLine(on, s.MouseMoveX, s.MouseMoveY);
  RubberLine(on, x, y);
  s.RangeDragActive = false;
  s.MouseMoveX = s.MouseMoveY = 0;
  if (Gestures().SpeedDistance)
    ShowXDistance(distance);
  else
    AdaptationLineEnd(w, s.MouseDataX, s.MouseDataY, distance, time);
  return true;
}

} // namespace

// Trace 1 lies at the profile start. With start 0 and increment 0.5, distance 2.1 gives 4.2,
// rounded 4, plus 1 = trace 5. Distances before the start give 1, and 0 means there is no
// increment. The trace count is not an upper limit here.
std::int32_t GestureTraceOfDistance(double distance) {
  if (!(Header.TraceIncrement > 0)) return 0;
  return std::max(1,
                  platform::Round32Plus((distance - ProfileRange.ProfileStart) / Header.TraceIncrement, 1));
}

// Sample 1 lies at the start time. Unlike the trace number, the result is not raised to 1, so
// times well before the start give 0 or negative numbers.
std::int32_t GestureSampleOfTime(double time) {
  if (!(Header.TimeIncrement > 0)) return 0;
  return platform::Round32Plus((time - Header.StartTime) / Header.TimeIncrement, 1);
}

// A distance exactly on a trace gives that trace, one between two traces the next. With start 0
// and increment 0.5, 1.0 gives trace 3 and 1.2 gives 2.4, so trace 4. The increment must be above
// 0.
std::int32_t FirstTraceAtOrAfter(double a) {
  const float f = static_cast<float>((a - ProfileRange.ProfileStart) / Header.TraceIncrement);
  const float whole = std::trunc(f);
  // A rectangle far off the line (a huge zoom) saturates its trace numbers.
  return f == whole ? platform::Trunc32Plus(f, 1) : platform::Trunc32Plus(whole, 2);
}

std::int32_t LastTraceAtOrBefore(double b) {
  // Narrowing to float absorbs tiny division errors: 0.3 / 0.1 is slightly below 3 in double but 3
  // in float, so the result is trace 4 and not 3.
  const float g = static_cast<float>((b - ProfileRange.ProfileStart) / Header.TraceIncrement);
  return platform::Trunc32Plus(g, 1);
}

bool AdjustTraceGainAt(std::int32_t trace, float factor) {
  PrimaryHeader();
  std::vector<float>& gains = TraceHeaderArrays.PrimaryTraceGains;
  if (trace < 1 || trace > Header.TraceCount) return false;
  // Missing gains are filled with 1, meaning unchanged. The trace was checked against the trace
  // count, so the index is valid after the resize.
  if (gains.size() < static_cast<std::size_t>(trace))
    gains.resize(static_cast<std::size_t>(Header.TraceCount), 1.0f);
  gains[static_cast<std::size_t>(trace - 1)] *= factor;
  if (Services().RefreshTraceHeaderTableRow) Services().RefreshTraceHeaderTableRow(trace);
  SpeedButton6Click();
  return true;
}

void DataAnalysisMouseDown(int box, bool right, int x, int y) {
  if (box < 1 || box > kDataAnalysisBoxCount || Header.DataFileNames[1].empty()) return;
  const bool gainMode = box == 1 && State().AdjustTraceGainMode;
  // The right button of the gain mode comes before zooming and the left one after it, so during a
  // zoom the left button draws the rectangle while the right one still raises the gain by 10
  // percent.
  if (right && gainMode) {
    TraceGainPress(x, y, 1.1f);
    return;
  }
  if (PlotScaleZoom.ManualZoomActive) {
    Convert(x, y, PressWindow(box), State().MouseDataX, State().MouseDataY);
    RecordPress(x, y);
    return;
  }
  if (!right && gainMode) {
    TraceGainPress(x, y, 0.9f);
    return;
  }
  // From here on the order settles conflicts: lines come before the open dialogs, and these before
  // markers, picks and adaptation. A handler that returns true has taken the press.
  if (LineMode()) {
    LinePress(box, right, x, y);
    return;
  }
  if (OneDVisible()) {
    OneDPress(box, right, x, y);
    return;
  }
  if (TraceInterpolationVisible()) {
    TraceInterpolationPress(box, right, x, y);
    return;
  }
  if (!right && MarkerMouseDown(box, x, y)) return;
  if (AutoPickWindowMouseDown(box, right, x, y)) return;
  if (PickMouseDown(box, right, x, y) || AdaptationMouseDown(box, right, x, y)) return;
  if (Gestures().HistogramSelectRange) {
    Convert(x, y, 1, State().MouseDataX, State().MouseDataY);
    RecordPress(x, y);
    Gestures().DialogRangeDrag = true;
  }
}

// Shapes are erased at MouseMoveX and MouseMoveY and drawn at (x, y). Those two fields are not
// updated here, so they must hold the previous position at the next call or remains stay on the
// screen.
void DataAnalysisDragFeedback(int box, int x, int y) {
  if (AutoPickWindowMouseMove(x, y, false)) return;
  if (PickMouseMove(box, x, y) || AdaptationMouseMove(box, x, y)) return;
  TDataAnalysisState& s = State();
  if (s.RangeDragActive && RubberRectangleMode()) {
    RubberRectangle(s.MouseMoveX, s.MouseMoveY);
    RubberRectangle(x, y);
    return;
  }
  if (s.RangeDragActive && LineMode()) {
    const int on = box == 2 ? 2 : 1;
    RubberLine(on, s.MouseMoveX, s.MouseMoveY);
    RubberLine(on, x, y);
    // LineUp erases in this box, so it must follow the box of the latest drawing.
    Gestures().RubberBox = on;
    double distance = 0, time = 0;
    Convert(x, y, on, distance, time);
    if (Gestures().SpeedDistance)
      ShowXDistance(distance);
    else
      AdaptationLineDrag(s.MouseDataX, s.MouseDataY, distance, time);
    return;
  }
  if (Gestures().MoveTraceDrag && s.RangeDragActive && TraceInterpolationVisible() &&
      Choice() == TTraceInterpolationChoice::MoveTraces) {
    double distance = 0, time = 0;
    Convert(x, y, 1, distance, time);
    s.MoveTraceShift = static_cast<float>(time - s.MouseDataY);
    GenerateMoveTraceAndPlotIt(false);
    // Set after plotting, so that the next step knows which shift is on the screen.
    s.MoveTracePreviousShift = s.MoveTraceShift;
    return;
  }
  if (OneDVisible() && Gestures().DialogTraceDrag) {
    double distance = 0, time = 0;
    Convert(x, y, 1, distance, time);
    PrimaryHeader();
    s.MoveTraceNumber = std::max(1, GestureTraceOfDistance(distance));
    Gestures().EditPointDistance = static_cast<float>(distance);
    Call(Services().ShowOneDDialog);
    OneDActivate(BoxSender(box));
  }
}

void DataAnalysisMouseUp(int box, bool right, int x, int y, bool buttonsHeld) {
  (void)right;
  // Ended before the early returns, so that no release leaves a dialog trace following the mouse.
  Gestures().DialogTraceDrag = false;
  if (!buttonsHeld) PickMouseUp();
  // Picks and the auto-pick window get the release before the box number is checked, so their
  // drags also end outside the boxes.
  if (!buttonsHeld && AutoPickWindowMouseUp(x, y)) return;
  if (box < 1 || box > kDataAnalysisBoxCount) return;
  if (!buttonsHeld && AdaptationMouseUp(box, x, y)) return;
  TDataAnalysisState& s = State();
  // An active zoom takes the release before the dialog handlers, which could otherwise treat its
  // rectangle as their range.
  if (PlotScaleZoom.ManualZoomActive && s.RangeDragActive && !buttonsHeld) {
    ZoomRectangleMouseUp(x, y);
    return;
  }
  if (LineUp(box, x, y) || TraceInterpolationRangeUp(x, y) || BackgroundRemovalRangeUp(x, y) ||
      MoveTraceUp() || HistogramRangeUp(x, y))
    return;
  // A drag whose window went away meanwhile ends here too.
  if (!buttonsHeld) {
    s.RangeDragActive = false;
    Gestures().DialogRangeDrag = Gestures().MoveTraceDrag = false;
  }
}
