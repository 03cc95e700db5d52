#include "graphics/printing/PrintedVelocityField.h"

#include "graphics/PlotOptionsState.h"
#include "graphics/TraceDrawing.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "platform/Paths.h"

namespace {

constexpr int kVelocitySlot = 7;
// The section is drawn as line 2: its bitmap file and window slot.
constexpr int kFieldLine = 2;

// What drawing slot 7 changes: reading its header sets the header globals
// (units, scales, plot mode) and the slot's window values.
struct TFieldState {
  TFieldState() : Plot(PlotSettings), Globals(Header), Windows(DisplayWindows) {}
  ~TFieldState() {
    PlotSettings = Plot;
    Header = Globals;
    DisplayWindows = Windows;
  }
  TFieldState(const TFieldState&) = delete;
  TFieldState& operator=(const TFieldState&) = delete;
  TPlotSettings Plot;
  THeaderGlobals Globals;
  TDisplayWindows Windows;
};

// No zoom, flip or normalisation, the given range kept, in point mode: the
// frame the screen draws the section in.
void FrameLikeTheScreen() {
  TPlotSettings& p = PlotSettings;
  p.ZoomX = p.ZoomY = 1;
  p.TraceNormalize = false;
  p.FlipYAxis = false;
  p.FlipXAxis = false;
  Header.ManualPlotRange = true;
  Header.PlotMode = "Pointmode";
}

} // namespace

bool PrintLayerShowVelocityField(TCanvas& printer, TImage& image, const TPrintPanel& depth,
                                 const std::optional<TRect>& colourBar, bool fastPrint, float screenScale) {
  const std::string file = Header.DataFileNames[kVelocitySlot];
  if (file.empty() || !platform::FileExists(file)) return false;
  if (depth.WidthPx <= 0 || depth.HeightPx <= 0 || !(depth.YMax > depth.YMin)) return false;
  const TFieldState state;
  FrameLikeTheScreen();
  const auto& o = PlotOptionsGlobals;
  const bool own = o.PlotOptionsFromPrimaryFileHeader || o.PlotOptionsFromEachFileHeader;
  if (!PrintFileAsLine(printer, image, file, kFieldLine, depth, own, fastPrint, screenScale)) return false;
  if (colourBar && colourBar->Right > colourBar->Left && colourBar->Bottom > colourBar->Top) {
    DrawColorBar(printer, clWhite, colourBar->Left, colourBar->Top, colourBar->Right - colourBar->Left,
                 colourBar->Bottom - colourBar->Top, "AMPLITUDE");
  }
  printer.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
  printer.Brush = {clWhite, TBrushStyle::Solid};
  return true;
}
