// The 2D window's trace window: View > "&WiggleWindow" shows and closes it,
// and the mouse read-out feeds it the trace under the cursor on every
// PlotDelay-th move.
#include "windows/analysis2d/DataAnalysisForm.h"

#include "analysis2d/ChannelGather.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/MouseReadouts.h"
#include "analysis2d/TraceWindow.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "windows/analysis2d/WiggleWindowForm.h"

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>

namespace {

// The gathers of the channel files that "other channels" draws, written
// just before the drawing.
void GatherChannels() {
  const int trace = CursorCoordinates.CurrentTraceNumber;
  GatherTraceFromChannelFiles(trace, 1);
  if (DisplayWindows.DisplayedLineCount > 1 && PlotSettings.ShowSecondLine && WiggleWindow.ViewSecTrace)
    GatherTraceFromChannelFiles(trace, 2);
}

} // namespace

void TDataAnalysis::BuildTraceWindowCommands() {
  connect(WiggleWindow1, &QAction::triggered, this, [this] { WiggleWindow1Click(); });
  MouseReadoutServices.UpdateWiggleWindow = [](double yStart, double yEnd, double cursorTime, int window) {
    TWiggleWindowForm* form = Windows.WiggleWindowForm;
    if (!form || !form->isVisible()) return;
    if (Settings.CrossholeLayout && form->Choices[4]->isChecked()) GatherChannels();
    const double time = cursorTime;
    form->ActualizeImage(static_cast<float>(yStart), static_cast<float>(yEnd), static_cast<float>(cursorTime),
                         window);
    if (WiggleWindow.Choice == TWiggleChoice::AmplitudeSpectrum)
      form->SetReadout("A: ", "f: ");
    else
      form->SetReadout(MouseReadouts.ShowDepthAmplitude[0], "t: " + ReadoutNumberText(time));
  };
}

void TDataAnalysis::WiggleWindow1Click() {
  if (!Windows.WiggleWindowForm) Windows.WiggleWindowForm = new TWiggleWindowForm(this);
  TWiggleWindowForm* form = Windows.WiggleWindowForm;
  // The item was checked by the trigger; the question is about the state before.
  const bool opening = WiggleWindow1->isChecked();
  if (opening && Header.WiggleScale <= 0 && !form->TraceNormalize->isChecked()) {
    Header.WiggleScale = 0.01f;
    platform::ShowInformation("wigglescale < 0 - set to 0.01");
  }
  if (opening) {
    form->show();
    form->raise();
  } else {
    form->close();
  }
}
