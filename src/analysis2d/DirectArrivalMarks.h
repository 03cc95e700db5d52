// "traceheader geometry check": a small cross on every trace of a box at the
// time the direct wave needs for the trace's shot-receiver distance at the
// plot velocity. Where the crosses leave the first arrival, the shot or
// receiver positions in the trace headers are wrong.
#pragma once

// Marks the traces of the file shown in box n (1..4); the header globals
// must describe that file. Nothing without a file, a plot velocity or a
// plotted box, or when the file cannot be read.
void PlotDirectArrivalMarks(int n);
