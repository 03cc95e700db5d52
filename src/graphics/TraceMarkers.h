// Marks drawn onto a profile image after its traces: the markers stored in
// trace headers (distance markers 1..100, comment markers above 100 whose
// text is a line of the project's comment file), boxes at chosen traces, and
// the points of the edit-value table as crosses, lines and hatched areas.
// The header-marker routines use the trace header read last; the caller
// reads the trace first.
#pragma once
#include "graphics/Canvas.h"

#include <cstdint>

// Column of trace t in window w: AxisMarginLeft + Round((ProfileStart -
// WindowDistanceStart[w] + (t - 1) x TraceIncrement) / WindowXPerPixel[w]).
int TraceMarkerColumn(int trace, int window);

// Two 10 x 10 boxes above the data area at the start and end trace (aqua
// and red), or white boxes that erase them when not Active.
void DrawTraceRangeMarkers(TImage& Image, int StartTrace, int EndTrace, int Window, bool Active);
// The edit values of the table as crosses; JoinLines joins them,
// ExtendToBorders continues the line to both image borders, CloseToTop and
// CloseToBottom hatch the area between the line and that image border.
void DrawEditValueCurve(TImage& Image, int Window, bool JoinLines, bool ExtendToBorders, bool CloseToTop,
                        bool CloseToBottom);
// The edit values as a closed hatched polygon (first and last point boxed).
void DrawEditValuePolygon(TImage& Image, int Window, bool JoinLines, bool Unused1 = false,
                          bool Unused2 = false);
// A box below the top margin at a trace (aqua when highlighted); nothing
// outside the data area or for TraceIndex < 1.
void DrawMarkerBoxAtTrace(TImage& Image, int TraceIndex, int Window, bool Highlight);
void DrawMarkerShapeAtTrace(TImage& Image, int TraceIndex, int Window, TColor Color, int YOffset,
                            bool Ellipse);
// The header marker of the current trace on a 3D slice image.
void DrawSliceTraceMarker(TImage& Image, int TraceIndex, int X0, int Y, int LineLength, bool Highlight,
                          float ProfileStart, float ActXStart, float XPerPixel);
// The header marker of the current trace above a profile.
void DrawProfileTraceMarker(TImage& Image, int TraceIndex, int Window, int LineLength, bool Highlight,
                            float ActXStart, float ActXEnd, float XPerPixel);
// The marker of the trace header read last at column X of any canvas (the
// printer): a comment text centred on X with its top at Y, followed by a
// line LineLength down for a construction change; else (or for a comment
// without text) a box from (X - R, Y) to (X + R, Y + 2R) in the wiggle
// colour, black for a white one.
void DrawTraceMarkerAtColumn(TCanvas& Canvas, int X, int Y, int R, int LineLength);
// The header marker of the current trace on any canvas (printer, bitmap).
void DrawTraceMarkerOnCanvas(TCanvas& Canvas, int Unused1, int Unused2, int Window, int TraceIndex,
                             int TraceOffset, bool WithX);
