// Where the lines shown in the boxes of the 2D window cross: traces of
// different slots whose receiver positions lie within half the coordinate
// bin of each other. Computed once per open (CrossingPointCount 0 means not
// yet), drawn into each shown box. And where one line lies in the box of
// another: the track of a line in a plan-view time slice, or the level of a
// time slice across a profile.
#pragma once
#include <cstdint>

// The View items of the 2D window that switch these marks, mirrored by the
// window: "traceheader geometry check" (direct-arrival crosses in box 1 at
// every plot) and "profile line within second window" (the line of box 2
// in box 1 and the other way round, at every full replot).
struct TLineMarkOptions {
  bool ViewGeometryCheck = false;
  bool profilelinewithinsecondwindow1 = false;
};
inline TLineMarkOptions LineMarkOptions;

// Fills DataAnalysisState.CrossingPoints from the files of slots
// 1..DisplayedLineCount; nothing while only one line is shown. Every
// crossing gives two records (one for each trace of the pair).
void ComputeLineCrossingPoints();
// A new open or step forgets the crossings of the lines shown before.
void ForgetLineCrossingPoints();
// Draws a line in the layer colour of its pair from the time-0 pixel down to
// the bottom of box n at each crossing trace of the slot shown there.
void PlotLineCrossings(int n);

// Pixel of box n for a position along the box's distance axis (horizontal)
// and its time axis (vertical), the flip of the time axis honoured; the
// 90-degree rotation exchanges the two and ignores the flip. x is never
// above 32000; far-off values stay far outside instead of overflowing.
struct TBoxPixel {
  std::int64_t X = 0;
  std::int64_t Y = 0;
};
TBoxPixel ProfileCoordinatesToPixel(int n, double horizontal, double vertical);

// Draws where the line of slot other lies into box n, whose line has data
// type mode (4 a time slice, 0 a profile): start to end of the other line
// in a time slice; the level of the other line, when it is a time slice,
// across a profile; traceWise follows every trace of the other line instead.
// Reads the other line's parameter file: the header globals describe it
// afterwards.
void PlotProfileLineWithinWindow(int other, int n, int mode, bool traceWise);
