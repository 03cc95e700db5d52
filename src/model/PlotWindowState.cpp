/*
 * Stores plot options that the plot changes itself, then runs the dialog's handler if one is
 * bound, and reads the elevation reference back as a number.
 */
#include "model/PlotWindowState.h"

#include "base/NumberText.h"
#include "model/PlotSettings.h"

void SetPlotOptionFlipXAxis(bool checked) {
  PlotSettings.FlipXAxis = checked;
  if (PlotOptionHandlers.FlipXAxisClick) PlotOptionHandlers.FlipXAxisClick();
}

void SetPlotOptionRotate90Degree(bool checked) {
  PlotSettings.Rotate90Degree = checked;
  if (PlotOptionHandlers.Rotate90DegreeClick) PlotOptionHandlers.Rotate90DegreeClick();
}

void SetElevationReferenceText(const std::string& text) {
  PlotSettings.ElevationReferenceEdit = text;
  if (PlotOptionHandlers.ElevationReferenceEditChange) PlotOptionHandlers.ElevationReferenceEditChange();
}

float ElevationReferenceValue() {
  float value = 0;
  try {
    TextToSingle(PlotSettings.ElevationReferenceEdit, value);
  } catch (const EConvertError&) {
    // Set again so that the result does not depend on what the failed conversion left in value.
    value = 0;
  }
  return value;
}
