// The axes that frame every profile image, print and export: one linear
// axis with its own choice of tick step and power-of-ten label factor, a
// depth axis whose ticks follow a 1D velocity model, the receiver
// coordinate or time-of-collection labels above or below chosen traces, and
// the rotated font of vertical titles.
#pragma once
#include "graphics/Canvas.h"

#include <string>

// Two states of a print run that change where numbers go: printing in
// several page blocks on a printer without physical margins.
struct TPlotAxesGlobals {
  bool PageBlockPrinting = false;
  bool PrinterWithoutMargins = false;
};

inline TPlotAxesGlobals PlotAxes;

// A font with an escapement, as CreateRotatedFont makes it.
struct TRotatedFont {
  bool Created = false;
  TCanvasFont Font;
};

// The font turned by Angle tenths of a degree. When the font name cannot be
// held in the 8-bit code page no font is made and Handle stays as it was.
void CreateRotatedFont(const platform::TFontValue& Font, int Angle, TRotatedFont& Handle);

// The power-of-ten factor by which the numbers of a linear axis are shown
// and the title that says so.
void AxisLabelFactor(const std::string& Title, float MaxValue, float MinValue, float Increment, int Height,
                     float& Factor, std::string& ShownTitle);

// One linear axis from (X0, Y0): a horizontal axis is Width long with grid
// lines Height long, a vertical one Height long with grid lines Width long.
// HorizontalBand and VerticalBand are the band sizes beside the axis;
// Direction +1 lets the values grow from the start, -1 from the far end;
// Side -1 puts numbers above a horizontal axis or right of a vertical one,
// +1 below or left. Increment: in the manual increment (taken when manual
// increments are on and it is positive), out the increment used, in the
// units of MinValue..MaxValue. NoLine draws only the grid.
void DrawPlotAxes(int X0, int Y0, int Width, int Height, bool NoLine, int& HorizontalBand, int& VerticalBand,
                  TCanvas& Canvas, const std::string& Title, bool ShowGrid, bool ShowLabels, int Direction,
                  bool Horizontal, int Side, float& Increment, float UnitsPerPixel, float MaxValue,
                  float MinValue);

// A vertical depth axis over the time range TimeStart..TimeEnd of the data
// area whose depths come from the 1D velocity file of the plot options
// (asked for through the 2D window's open dialog when none is set; no axis
// when none is chosen). Horizontal, VelocityFactor and UnitsPerPixel are not
// used by the vertical axis.
void DrawNonLinearDepthAxis(int X0, int Y0, int Width, bool NoLine, int& HorizontalBand, int& VerticalBand,
                            TCanvas& Canvas, const std::string& Title, bool ShowGrid, bool ShowLabels,
                            int Direction, bool Horizontal, int Side, float& Increment, float VelocityFactor,
                            float UnitsPerPixel, float TimeEnd, float TimeStart, int Height);

// Labels traces of the profile in DataFileName whose position lies near a
// multiple of LabelInterval with their receiver coordinates or their time
// of collection, at the top, the bottom or (one trace only) above the data
// area. Only with axes shown, XPerPixel > 0, and neither x flip nor
// rotation.
void DrawTraceTimeOfDayLabels(const std::string& DataFileName, int X0, int Y0, bool TimeOfCollection,
                              bool AtMinDistance, bool AtBottom, bool AtTop, TCanvas& Canvas,
                              float LabelInterval, float XPerPixel, float DistanceStart, int Height,
                              int Width);
