// Where the lines shown in the boxes of the 2D window cross: traces of
// different slots whose receiver positions lie within half the coordinate
// bin of each other. Computed once per open (CrossingPointCount 0 means not
// yet), drawn into each shown box.
#pragma once

// Fills DataAnalysisState.CrossingPoints from the files of slots
// 1..DisplayedLineCount; nothing while only one line is shown. Every
// crossing gives two records (one for each trace of the pair).
void ComputeLineCrossingPoints();
// Draws a line in the layer colour of its pair from the time-0 pixel down to
// the bottom of box n at each crossing trace of the slot shown there.
void PlotLineCrossings(int n);
