// Contour lines ("isolines") of the amplitudes of a point-mode profile:
// lines of equal sample value over the colour image, optionally labelled
// with their value. The tracing is CONREC (P. Bourke) on the grid
// trace x sample: every cell is split at its centre into four triangles and
// each triangle gives at most one straight segment per level.
//
// The computation (levels, segments per cell, pixel mapping, clipping and
// label choice) is plain C++ and speaks to a small line sink; DrawIsolines
// binds that sink to a canvas.
#pragma once
#include "datafile/ProfileRamLoaders.h"
#include "datafile/RectRoutines.h"
#include "graphics/Canvas.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Levels beyond this many have no segment counter and are not traced.
inline constexpr int kMaxIsolineLevels = 65001;
// Cell crossings of rising levels beyond this many are not traced; the
// message says why.
inline constexpr long long kMaxIsolineCrossings = 10000000;
inline constexpr const char* kTooManyIsolinesMessage = "too many isolines - increase the increment";

// The isoline options of the plot options, as numbers.
struct TIsolineOptions {
  // Level spacing; 0 (an empty edit) draws nothing.
  float Increment = 0;
  // Levels whose rounded value is a multiple of the rounded label step get
  // labels; defaults to the spacing.
  float LabelStep = 0;
  // First level and bound of the last one; default the palette's clip range.
  float Start = 0;
  float End = 0;
  bool ShowLabels = false;
};

// Reads the four isoline edits of PlotSettings (empty texts keep the
// defaults above). A text that is not a number throws EConvertError.
TIsolineOptions ReadIsolineOptions();

// Levels start + k * increment, k = 0 .. trunc((end - start) / increment).
// Empty for an increment that is not above 0, for start > end and for
// values that are not finite; at most kMaxIsolineLevels levels.
std::vector<float> IsolineLevels(float start, float end, float increment);

// One contour segment of level index Level, in profile coordinates
// (position along the line, time).
struct TIsolineSegment {
  int Level = 0;
  float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
using TIsolineSegmentSink = std::function<void(const TIsolineSegment&)>;

// Traces the levels Z over grid D[trace, sample] with trace positions P and
// sample times T, levels outermost, samples from the last cell row up,
// traces left to right. A cell with a 0 corner (missing data) has no
// segment; a level equal to the cell's minimum gives none in that cell.
void ComputeIsolines(const TVariantFloatArray& D, const std::vector<float>& Z, const std::vector<float>& P,
                     const std::vector<float>& T, const TIsolineSegmentSink& sink);

// The caller's axis mapping of the data area and the clip rectangle.
struct TIsolineView {
  std::int32_t Left = 0;
  float XStart = 0;
  float XEnd = 0;
  float YStart = 0;
  float YEnd = 0;
  float XPerPixel = 1;
  float YPerPixel = 1;
  std::int32_t Top = 0;
  TRect Clip;
};

// Pixel of profile point (x, y) under the plot settings' Rotate90Degree,
// FlipXAxis and FlipYAxis (the flips do not apply to a rotated plot).
TPoint MapIsolinePoint(const TIsolineView& view, double x, double y);

// Where the contour drawing goes. CentredText puts the text's centre on
// (x, y).
class TIsolineLineSink {
public:
  virtual ~TIsolineLineSink() = default;
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  virtual void CentredText(int x, int y, const std::string& text) = 0;
};

// The label text of a level: fixed point, 6 significant digits, no decimals.
std::string IsolineLabelText(float level);

// Traces grid (positions and times from the header globals and
// ProfileRange) with options and draws the segments into sink: only a
// segment with both ends inside view.Clip is drawn. With labels on, every
// (traces - 1)-th segment of a labelled level gets the level's value at its
// second end, when that end lies inside view.Clip.
void TraceIsolines(const TVariantFloatArray& grid, const TIsolineOptions& options, const TIsolineView& view,
                   TIsolineLineSink& sink);

// The contour lines of dataFile (header and samples read from it) over the
// data area of canvas, when PlotMode is "Pointmode" and the options give a
// spacing above 0. The pen takes the colour of the symbol font (width 2
// when it is just bold), labels its font. A bad number in the isoline edits
// is reported and nothing is drawn. An empty dataFile draws nothing.
void DrawIsolines(TCanvas& canvas, const std::string& dataFile, std::int32_t left, float xStart, float xEnd,
                  float yStart, float yEnd, float xPerPixel, float yPerPixel, std::int32_t top,
                  const TRect& clip);
// The same for a grid already in memory (described by the header globals),
// for callers whose values are not in a data file.
void DrawIsolinesOfGrid(TCanvas& canvas, const TVariantFloatArray& grid, const TIsolineView& view);
