#include "analysis2d/LayerShowVelocityBackground.h"

#include "analysis2d/DataAnalysisState.h"
#include "graphics/ContourLines.h"
#include "graphics/LayerShowDrawing.h"
#include "graphics/ScreenPlot.h"
#include "graphics/TraceDrawing.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/ModelParameters.h"
#include "model/PlotSettings.h"
#include "platform/Paths.h"

namespace {

constexpr int kVelocitySlot = 7;

bool SlotHoldsProfile() {
  const std::string& file = Header.DataFileNames[kVelocitySlot];
  return !file.empty() && platform::FileExists(file);
}

// The velocity section in the frame of the layer image: its distances and
// depths, its top margin, no zoom, no flip and no normalisation.
void FrameSlotLikeTarget(int target) {
  TDisplayWindows& d = DisplayWindows;
  TPlotSettings& p = PlotSettings;
  p.AxisLabelHeight = LayerShowDrawing.LayerTopMargin;
  p.ZoomX = p.ZoomY = 1;
  p.TraceNormalize = false;
  p.FlipYAxis = false;
  Header.ManualPlotRange = true;
  d.PlotXMin[kVelocitySlot] = static_cast<float>(d.WindowDistanceStart[target]);
  d.PlotXMax[kVelocitySlot] = static_cast<float>(d.WindowDistanceEnd[target]);
  d.PlotYMin[kVelocitySlot] = static_cast<float>(d.WindowTimeStart[target]);
  d.PlotYMax[kVelocitySlot] = static_cast<float>(d.WindowTimeEnd[target]);
  d.PlotXRange[kVelocitySlot] = d.PlotXMax[kVelocitySlot] - d.PlotXMin[kVelocitySlot];
  d.PlotYRange[kVelocitySlot] = d.PlotYMax[kVelocitySlot] - d.PlotYMin[kVelocitySlot];
}

void PlotSlot(TImage& layers) {
  TDataAnalysisState& s = DataAnalysisState;
  TBitmap bitmap;
  TScrollBar across, down;
  TPlotProfileRequest r;
  r.Image = &layers;
  r.ProfileBitmap = &bitmap;
  r.HorScrollBar = &across;
  r.VerScrollBar = &down;
  // The layer show draws its own depth axes over the section.
  r.DrawAxes = false;
  r.ReadHeader = true;
  r.WindowNumber = kVelocitySlot;
  r.DataFileName = Header.DataFileNames[kVelocitySlot];
  r.Palette = s.AppPalette.get();
  r.WorkSurface = s.WorkSurface.get();
  r.DisplaySurface = s.DisplaySurface.get();
  PlotProfile(r);
}

void DrawVelocityColorBar() {
  TImage& bar = *DataAnalysisBox(2).ColorBar;
  if (bar.Width() <= 0 || bar.Height() <= 0) return;
  DrawColorBar(bar.Canvas(), clBtnFace, 0, 0, bar.Width(), bar.Height(), "AMPLITUDE");
  bar.Repaint();
}

void DrawVelocityIsolines(TImage& layers) {
  if (!PlotSettings.ShowIsolines) return;
  const TDisplayWindows& d = DisplayWindows;
  const int w = kVelocitySlot;
  DrawIsolines(layers.Canvas(), Header.DataFileNames[w], d.AxisMarginLeft,
               static_cast<float>(d.WindowDistanceStart[w]), static_cast<float>(d.WindowDistanceEnd[w]),
               static_cast<float>(d.WindowTimeStart[w]), static_cast<float>(d.WindowTimeEnd[w]),
               d.WindowXPerPixel[w], d.WindowYPerPixel[w], d.AxisMarginTop,
               TRect{0, 0, layers.Width(), layers.Height()});
}

} // namespace

void PlotVelocityBackground(TImage& layers, int target) {
  if (!SlotHoldsProfile() || !IsDisplayWindowNumber(target)) return;
  // The plot reads slot 7's header into the globals and lays out its own
  // window; the layer show goes on in the frame and header it had.
  const TPlotSettings plot = PlotSettings;
  const THeaderGlobals header = Header;
  const TDisplayWindows windows = DisplayWindows;
  FrameSlotLikeTarget(target);
  Header.PlotMode = "Pointmode";
  PlotSlot(layers);
  DrawVelocityColorBar();
  DrawVelocityIsolines(layers);
  PlotSettings = plot;
  Header = header;
  DisplayWindows = windows;
  // The section's times are those of the model it comes from. The primary
  // profile keeps its own unit: the model's wave type says nothing about
  // the line (a seismic line in ms stays in ms without a seismic model).
  DisplayWindows.WindowTimeDimension[kVelocitySlot] = ModelTimeUnitText(ModelParameters.WaveCode);
}
