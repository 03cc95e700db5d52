// The press, drag and release gestures of the 2D window's boxes that choose
// a zoom rectangle, a range, a trace, a line or a gain change: the mouse-down
// dispatch in its fixed order, the rubber shapes drawn twice in not-xor
// mode (so that each redraw erases the last), and the values handed to the
// processing dialogs and the histogram window, which read them when they are
// activated. Picking and the adaptations plug into the same order later.
#pragma once
#include "analysis2d/DataAnalysisState.h"

#include <cstdint>
#include <functional>
#include <string>

struct TMouseGestureGlobals {
  // The left button chooses the trace of a dialog while it is held; a range
  // rectangle for a dialog or the histogram is dragged; a trace is moved in
  // time for the trace-interpolation dialog.
  bool DialogTraceDrag = false;
  bool DialogRangeDrag = false;
  bool MoveTraceDrag = false;
  // The histogram window's "select range" button is down.
  bool HistogramSelectRange = false;
  // The clicked point the dialogs read: its second trace and distance (the
  // first trace is MoveTraceNumber, the time MoveTraceShift).
  std::int32_t EditPointSecondTrace = 0;
  float EditPointDistance = 0;
  // The time of the last press handed to the trace-editing dialog.
  float EditPointTime = 0;
  // The x-distance button `SpeedDistance` is down, and the distance the
  // rubber line measures (|press distance - cursor distance|).
  bool SpeedDistance = false;
  double XDistance = 0;
  // Whether the last rectangle or line was drawn on box 2.
  std::int32_t RubberBox = 1;
};

inline TMouseGestureGlobals MouseGestures;

inline constexpr const char* kBackgroundRemovalStep = "background removal";

// What the trace-interpolation dialog waits for, by its checked option.
enum class TTraceInterpolationChoice {
  // "move traces": a trace is grabbed and moved in time.
  MoveTraces,
  // Static correction, muting, or a marked fk / Walsh / line-parts option:
  // points with trace and time.
  PointList,
  // "edit traces": points with a trace only.
  EditTraces,
  // Any other option: a range rectangle.
  Range,
};

// The windows the gestures hand their values to; unset, that window counts
// as absent.
struct TMouseGestureServices {
  std::function<bool()> OneDDialogVisible;
  std::function<void()> ShowOneDDialog;
  std::function<void(TDataAnalysisSender sender)> OneDFormActivate;
  std::function<bool()> TraceInterpolationVisible;
  std::function<TTraceInterpolationChoice()> TraceInterpolationChoice;
  // One of the fk filter, fk line parts, fk spectrum, 2D-Walsh spectrum or
  // 2D-Walsh filter options is checked: a range also gives samples.
  std::function<bool()> TraceInterpolationTakesSamples;
  std::function<void(TDataAnalysisSender sender)> TraceInterpolationFormActivate;
  std::function<void()> ShowTraceInterpolation;
  // The sequence window is shown again when it is visible.
  std::function<void()> ShowSequenceWindow;
  // The histogram window: it exists; its statistics for line n (0 the
  // primary line, 2..4 the others); its "ShowSecondLine" check; to front.
  std::function<bool()> HistogramWindowExists;
  std::function<void(int line)> ShowSpectrumAndHistogram;
  std::function<bool()> HistogramShowsSecondLines;
  std::function<void()> RaiseHistogramWindow;
  // The row of a trace in an open trace-header table is shown again.
  std::function<void(std::int32_t trace)> RefreshTraceHeaderTableRow;
};

inline TMouseGestureServices MouseGestureServices;

// Mouse-down at pixel (x, y) of box 1..4 with the right or another button.
void DataAnalysisMouseDown(int box, bool right, int x, int y);
// Drag feedback of a move (the gestures' step of the mouse-move order).
void DataAnalysisDragFeedback(int box, int x, int y);
// Mouse-up at pixel (x, y) of box; buttonsHeld: a button is still down.
void DataAnalysisMouseUp(int box, bool right, int x, int y, bool buttonsHeld = false);

// The trace of a distance of the primary line: round((distance - profile
// start) / trace increment) + 1, at least 1; 0 when the increment is not
// positive. The sample of a time likewise.
std::int32_t GestureTraceOfDistance(double distance);
std::int32_t GestureSampleOfTime(double time);
// The histogram's range: the first trace at or after the distance a and the
// last trace at or before b.
std::int32_t FirstTraceAtOrAfter(double a);
std::int32_t LastTraceAtOrBefore(double b);

// The display gain of trace n of the primary line times factor, and a
// replot; nothing for a trace outside 1..trace count.
bool AdjustTraceGainAt(std::int32_t trace, float factor);
