// The one-trace preview of the trace-editing dialog: the reference trace of
// the primary line and its spectrum, the same trace after the chosen step
// and its spectrum, the gain curve of the gain steps; the read-out of the
// images under the mouse, the axis zooms, and the gain-curve plot of the
// manual y-gain window.
#pragma once
#include "processing/OutputTraceHeader.h"

#include <cstdint>
#include <string>

// Reads the reference trace (ReferenceTraceNumber, kept within 1..TraceCount)
// and draws the pictures of the current layout; abort is set when there is
// no primary file or it cannot be read. The header of the caller is kept.
void ShowPreviewTrace(bool& abort);

// The read-out under the mouse at pixel (x, y) of an image of kind 1..5:
// the two texts that replace items "x:" and "y:".
void PreviewReadout(int kind, int x, int y, std::string& xText, std::string& yText);
// Shows the read-out in ShowCoordinates1 (preview layout) or ShowCoordinates.
void Image1MouseMove(int kind, int x, int y);

void UpDown1Click(int position);
void UpDown2Click(int position);

// The y-gain window: the curve of the edit-value table (dB against time)
// into curve, the reference trace into trace and the gained trace into
// gained. The table is sorted and copied into the grid first.
void PlotGainCurve(TTraceImage& curve, TTraceImage& trace, TTraceImage& gained, bool redrawAxes);
// The same after the primary file's header was read again.
void RedrawGainCurve(TTraceImage& curve, TTraceImage& trace, TTraceImage& gained);

// The gain-plot frame of an image: x of a gain in dB and y of a time.
struct TGainPlotFrame {
  double XScale = 0;
  double YScale = 0;
  double TimeRange = 0;
  int X(double db) const;
  int Y(double time) const;
};
TGainPlotFrame GainPlotFrame(const TTraceImage& curve);
