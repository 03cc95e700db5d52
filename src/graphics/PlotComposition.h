// The last stage of the screen plot: the rendered data area becomes the
// window image (palette installed, point-mode image transferred, bitmap
// copied between the margins and mirrored for flipped axes, markers, axis
// bands and axes, colour bar). Also the two record-clearing routines of the
// plot unit.
#pragma once
#include "datafile/TraceRecord.h"
#include "graphics/ScreenPlot.h"

void ComposeProfileImage(TPlotProfileRequest& request, const TPlotDataRect& R);
// The distance, time and depth axes of window w around the data area.
void DrawScreenPlotAxes(TImage& image, int w);

// Every field of both records 0 except Gain (1.0), spare bytes included.
void ClearTraceHeaderPair(TTraceHeaderRecord& first, TTraceHeaderRecord& second);
// The same for the current TraceHeader, and its 16-bit sample area
// TraceSamples16[0..65000] := 0.
void ClearCurrentTraceHeaderAndSamples();
