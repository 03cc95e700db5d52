// "next" and "prev." of the tool row (and F11/F12): the shown lines step
// through the profiles of their folders; "1/2." and "2." choose which lines.
#include "analysis2d/FileStepping.h"
#include "analysis2d/DataAnalysisState.h"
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
  SpeedButton22 =
      button("SpeedButton22", "1/2.", "next and prev. step the primary and the secondary profiles");
  SpeedButton23 = button("SpeedButton23", "2.", "next and prev. step only the secondary profiles");
  // A pair that may both be up (only the primary steps then), so no
  // exclusive button group.
  SpeedButton22->setCheckable(true);
  SpeedButton23->setCheckable(true);
  connect(SpeedButton18, &QToolButton::clicked, this, [this] { StepFileClick(true); });
  connect(SpeedButton19, &QToolButton::clicked, this, [this] { StepFileClick(false); });
  connect(SpeedButton22, &QToolButton::clicked, this, [this](bool down) {
    SpeedButton22Click(down);
    SyncFileSteppingButtons();
  });
  connect(SpeedButton23, &QToolButton::clicked, this, [this](bool down) {
    SpeedButton23Click(down);
    SyncFileSteppingButtons();
  });
  FileSteppingHooks.RefreshLineViews = [this] { RefreshLineViewsOfSteppedLine(); };
}

void TDataAnalysis::StepFileClick(bool forward) {
  SpeedButton18Click(forward);
  SyncControlsFromState();
}

void TDataAnalysis::SyncFileSteppingButtons() {
  SpeedButton22->setChecked(DataAnalysisState.Controls.SpeedButton22);
  SpeedButton23->setChecked(DataAnalysisState.Controls.SpeedButton23);
}

// The map windows that show the primary line follow it; while the GPS
// synchronisation runs, the line position is the live one.
void TDataAnalysis::RefreshLineViewsOfSteppedLine() {
  if (interactivechoice1->isChecked() && Windows.IntChoiceForm) interactivechoice1Click();
  if (profileline1->isChecked() && !GpsSynchronization.ActivatePortDown) profileline1Click();
  if (gpsmap1->isChecked()) gpsmap1Click();
}
