// "next" and "prev." of the tool row (and F11/F12): the primary line steps
// through the profiles of its folder.
#include "analysis2d/FileStepping.h"
#include "windows/analysis2d/DataAnalysisForm.h"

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
  SpeedButton18Click(forward);
  SyncControlsFromState();
}
