/*
 * Sets the picking and hyperbola adaptation state to its starting values and shuts down a running
 * GPS synchronisation, all through shared globals.
 */
#include "analysis2d/InteractionModes.h"

#include "analysis2d/DataAnalysisState.h"
#include "graphics/PlotOptionsState.h"
#include "model/PickSets.h"
#include "model/Settings.h"

void SetInitialPickValues() {
  auto& p = PickMode;
  p.PickVelocity = Settings.PlotVelocity;
  PickSets.PickCode = 0;
  p.PhaseFollowerNthTrace = 1;
  p.PhaseFollowerMaxDiff = 5;
  p.PhaseFollowerActiveEnabled = p.PhaseFollowerActiveDown = false;
  DataAnalysisState.PickDrawingEnabled = true;
  // The phase follower choice is only read here, so it has to be set before this call for the
  // buttons to match.
  p.AutoStopEnabled = p.AutoStartEnabled = p.LastPickStopEnabled = p.PhaseFollowerChosen;
  p.PickUseCodeBox = Settings.PickUseCode;
  p.PickUseLayerShowColorsBox = Settings.PickUseLayerShowColors;
  p.ChangePickCodeEnabled = p.PickUseCodeBox;
}

void ResetHyperbolaAdaptationParameters() {
  PlotOptionsGlobals.AdaptationVelocity = Settings.PlotVelocity;
  auto& a = Adaptation;
  a.AdaptationRadius = 0;
  a.AdaptationAngle = 90;
  a.AdaptationValue5 = a.AdaptationValue6 = 0;
  a.AdaptationWidth = 50;
  a.AdaptationChangePercent = 10;
  a.AdaptationValue7 = 1;
}

void StopGpsSynchronization() {
  auto& g = GpsSynchronization;
  // The button state guards against a second stop; both flags are cleared even when no Stop hook
  // is set.
  if (!g.ActivatePortDown) return;
  if (g.Stop) g.Stop();
  g.SerialPortOpen = false;
  g.ActivatePortDown = false;
}
