// The page layout of the velocity-analysis print: the model image, the
// ensemble and (while it is on screen) the spectrum side by side on one
// page, each data image PrintXAxisLength wide and the model image
// CmpDisplayScale times that, with axis bands, comment band and frame in
// centimetres, centred on the sheet when asked, and the three image
// rectangles in printer pixels. Plain numbers: the window measures its
// fonts and the printer and hands them in.
#pragma once
#include "graphics/Canvas.h"
#include "model/PickSets.h"

#include <cstdint>
#include <string>

struct TAnalysisPrintInput {
  // Printer resolution and the font heights measured on its canvas.
  float PixelsPerCmX = 0, PixelsPerCmY = 0;
  int TextHeight = 0, NumberHeight = 0;
  // Printable area (cm), physical sheet and printable offset (pixels).
  float PrintableWidthCm = 0, PrintableHeightCm = 0;
  int PhysicalWidth = 0, PhysicalHeight = 0, OffsetX = 0, OffsetY = 0;
  // Print settings.
  float XAxisLength = 10, YAxisLength = 8, LeftBorder = 1.5f, UpperBorder = 1;
  float CmpDisplayScale = 0.33f;
  bool Comment = false, SecondCommentLine = false, Frame = false, AutomaticCenter = false;
  // What is printed.
  bool ShowAxis = true, DepthAxis = false, Analysis = false, EnsembleLoaded = true, Rotated = false;
};

struct TPrintRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TPrintRect&) const = default;
};

struct TAnalysisPrintLayout {
  // Bands and totals in cm: q left axis band, s axis band height, r right
  // axis band, W and H the whole print, c the comment band.
  float Q = 0, S = 0, R = 0, W = 0, H = 0, C = 0;
  // Borders after centring (stored back into the print settings).
  float LeftBorder = 0, UpperBorder = 0;
  // The frame in printer pixels.
  int FrameX = 0, FrameY = 0, FrameWidth = 0, FrameHeight = 0;
  // Set with its message when the print does not fit the page.
  bool Aborted = false;
  std::string Error;
  // Image rectangles in printer pixels; Analysis is empty without the
  // spectrum. ModelDataWidth/Height: the model's data area, DataWidth and
  // DataHeight that of the data images.
  TPrintRect Model, Data, Analysis;
  int ModelDataWidth = 0, ModelDataHeight = 0, DataWidth = 0, DataHeight = 0;
  int LeftMargin = 0, TopMargin = 0, RightMargin = 0;
};

// The sizes, the fit test ("print size in y-direction too big - abort"
// first, then x) and the rectangles.
TAnalysisPrintLayout ComputePrintLayout(const TAnalysisPrintInput& in);

// The scales of one printed data image: distance at its left edge, time
// at its top and bottom, units per printer pixel.
struct TPrintedImageScales {
  double DistanceStart = 0, TimeStart = 0, TimeEnd = 0;
  double XPerPixel = 0, YPerPixel = 0;
};

// The window's travel-time picks on the printed ensemble (data area rect):
// crosses (or bars when the global symbol choice is not the first one) of
// half-size height("x") / 6 in the symbol font, reduced by the reduction
// velocity when it is on, in the pick colour of the 2D window or by code
// in the layer-show colours; picks outside rect are left out. The number
// drawn.
int PrintTravelTimePicks(TCanvas& canvas, const TotalLineGraphRecord& picks, std::int32_t count,
                         const TPrintRect& rect, const TPrintedImageScales& scales, double shotPosition);
