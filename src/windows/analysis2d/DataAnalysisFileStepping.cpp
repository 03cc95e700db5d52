// "next" and "prev." of the tool row (and F11/F12): the primary line steps
// through the profiles of its folder.
#include "analysis2d/FileStepping.h"
#include "analysis2d/InteractionModes.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/geometry/IntChoiceForm.h"
#include "windows/shell/WindowRegistry.h"

#include <QBoxLayout>
#include <QToolButton>

void TDataAnalysis::BuildFileSteppingCommands() {
  auto* row = static_cast<QBoxLayout*>(Panel1->layout());
  const auto button = [this, row](const char* name, const char* caption, const char* hint) {
    auto* b = new QToolButton(Panel1);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    row->insertWidget(row->count() - 1, b);
    return b;
  };
  SpeedButton18 = button("SpeedButton18", "next", "load next file");
  SpeedButton19 = button("SpeedButton19", "prev.", "load previous file");
  connect(SpeedButton18, &QToolButton::clicked, this, [this] { StepFileClick(true); });
  connect(SpeedButton19, &QToolButton::clicked, this, [this] { StepFileClick(false); });
}

void TDataAnalysis::StepFileClick(bool forward) {
  if (SpeedButton18Click(forward)) RefreshLineViewsOfSteppedLine();
  SyncControlsFromState();
}

// The map windows that show the primary line follow it; while the GPS
// synchronisation runs, the line position is the live one.
void TDataAnalysis::RefreshLineViewsOfSteppedLine() {
  if (interactivechoice1->isChecked() && Windows.IntChoiceForm) interactivechoice1Click();
  if (profileline1->isChecked() && !GpsSynchronization.ActivatePortDown) profileline1Click();
  if (gpsmap1->isChecked()) gpsmap1Click();
}
