/*
 * Forwards the header read of a slot and steps the plot scale, where the plot mode and trace
 * normalisation decide which of four values changes.
 */
#include "analysis2d/SlotHeader.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "model/PlotSettings.h"
#include "platform/Rounding.h"

void LoadFileHeaderOfSlot(int slot) { ReadHeaderOfDataFileKeepDisplay(slot); }

void StepPlotScale(float step) {
  if (Header.PlotMode != "Wigglemode") {
    float& scale = PlotSettings.TraceNormalize ? PlotSettings.PlotScaleNorm : Header.PlotScale;
    scale = scale + step * scale;
    return;
  }
  if (!PlotSettings.TraceNormalize) {
    Header.WiggleScale = Header.WiggleScale + step * Header.WiggleScale;
    return;
  }
  std::int32_t n = Header.WiggleScaleNorm;
  // Small values move by the sign of step, since rounding could swallow it: 2 with step 0.2 gives
  // 2.4, which rounds back to 2.
  if (n > 2)
    n = static_cast<std::int32_t>(platform::Round(static_cast<double>(n) * step + n));
  else
    n = n + SignOf(step);
  Header.WiggleScaleNorm = n < 1 ? 1 : n;
}
