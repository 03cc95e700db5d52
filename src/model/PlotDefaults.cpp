/*
 * Puts display and print settings back to their defaults by assigning fields one by one. The plot
 * reset is spread over Header and PlotSettings, the print reset touches PrintSettings alone. The
 * helpers write separate fields, so their order does not matter, and a field not named here keeps
 * its current value.
 */
#include "model/PlotDefaults.h"

#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/PrintSettings.h"

namespace {

// All three colour bytes are 255, so red-first or blue-first order makes no difference.
constexpr std::uint32_t kWhite = 0x00FFFFFF;

// The display globals that travel with a profile's parameter file.
void SetDefaultHeaderDisplaySettings() {
  Header.PlotMode = "Pointmode";
  Header.ManualPlotRange = false;
  Header.ShowWiggleInPointMode = false;
  Header.UserXAxisName = false;
  Header.UserYAxisName = false;
  Header.WiggleScale = kDefaultWiggleScale;
  Header.WiggleFillMode = 50;
  Header.WiggleScaleNorm = 4;
  // PlotFirstTrace is not reset with it, so an earlier start trace remains.
  Header.PlotEveryNthTrace = 1;
}

// Of the four ColorEdit flags just ColorEditChange starts on.
void SetDefaultDisplayFlags(TPlotSettings& p) {
  p.ShowAxis = true;
  p.ColorEditChange = true;
  p.AutoInterpolation = false;
  p.ShowSecondLine = false;
  p.ShowDepthAxis = false;
  p.PixelsPerTraceMode = false;
  p.TraceNormalize = false;
  p.ColorEditRemove = false;
  p.ColorEditInterpolate = false;
  p.ColorEditDrag = false;
  p.UserZAxisName = false;
  p.UserDepthAxisName = false;
  p.UseTraceHeaderDistances = false;
  p.Rotate90Degree = false;
  p.FlipYAxis = false;
  p.UseReductionVelocity = false;
}

void SetDefaultDisplayGains(TPlotSettings& p) {
  p.AGCGain = false;
  p.EnergyDecay = false;
  p.Dewow = false;
  p.TraceGain = false;
  p.StripePreviewActive = false;
  p.DataScale = 1.0f;
  // The window lengths are cleared along with their flags, so an earlier length is lost, not
  // merely switched off.
  p.AGCWindow = 0;
  p.DewowWindow = 0;
}

void SetDefaultScales(TPlotSettings& p) {
  p.AxisLabelHeight = 40;
  p.AxisLabelWidth = 50;
  p.AxisLabelSize3D = 50;
  p.ZoomX = p.ZoomY = 1.0f;
  p.WindowScaleX3D = p.WindowScaleY3D = 1.0f;
  p.TickNumber = 5;
  p.PlotScaleNorm = 1.0f;
  p.BackgroundColor = kWhite;
  p.TotalBackgroundColor = kWhite;
}

} // namespace

void SetDefaultPlotSettings() {
  SetDefaultHeaderDisplaySettings();
  SetDefaultDisplayFlags(PlotSettings);
  SetDefaultDisplayGains(PlotSettings);
  SetDefaultScales(PlotSettings);
}

void SetDefaultPrintSettings() {
  TPrintSettings& s = PrintSettings;
  s.PrintComment = s.PrintFrame = s.PrintLandscape = false;
  s.PageBlocking = s.PrintXScaleOutput = s.PrintYScaleOutput = false;
  // These two start on, unlike the print flags above.
  s.PrintFileName = s.PrintAutomaticCenter = true;
  s.PrintXScale = s.PrintYScale = 1000;
  s.PrintXAxisLength = 10;
  s.PrintYAxisLength = 8;
  s.PrintUpperBorder = 1.0f;
  s.PrintLeftBorder = 1.5f;
  s.PageBlockLength = 200;
  s.PrinterJobTitle = "korvexw output";
}
