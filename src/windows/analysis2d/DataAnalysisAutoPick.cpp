// Automatic picking in the 2D window: the pick panel's "auto pick" box opens
// and closes the auto-pick dialog, whose "start" picks the primary line into
// box 1; while the dialog is open the search window is dragged in box 1.
#include "analysis2d/AutoPickRuns.h"
#include "analysis2d/AutoPickWindow.h"
#include "analysis2d/AutoPicking.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/SlotHeader.h"
#include "model/HeaderGlobals.h"
#include "processing/TraceResamplingSteps.h"
#include "windows/analysis2d/AutoPickForm.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <QBoxLayout>
#include <QCheckBox>

void TDataAnalysis::BuildAutoPickCommands() {
  AutoPick = new QCheckBox("auto pick", PickPanel);
  AutoPick->setObjectName("AutoPick");
  if (auto* row = qobject_cast<QBoxLayout*>(PickPanel->layout()))
    row->insertWidget(row->count() - 1, AutoPick);
  connect(AutoPick, &QCheckBox::toggled, this, [this](bool on) { AutoPickClick(on); });
  AutoPickWindowHooks.DialogExists = [this] { return AutoPickForm != nullptr; };
  AutoPickWindowHooks.RaiseDialog = [this] {
    if (!AutoPickForm) return;
    AutoPickForm->show();
    AutoPickForm->raise();
  };
  AutoPickWindowHooks.ShowWindowValues = [this] {
    if (AutoPickForm) AutoPickForm->AutoPickEnableOrDisableOptions(1);
  };
  // "markerinterpol" with "update picks" maps the picks into the secondary
  // set of this window and hands the result to its "save".
  TraceResamplingHooks.PressSecondaryPicks = [this] {
    PickPanelState.LoadSecPicksDown = true;
    SyncPickControls();
  };
  TraceResamplingHooks.SavePicks = [] { SavePickClick(); };
  connect(this, &QObject::destroyed, [] {
    AutoPickWindowHooks = TAutoPickWindowHooks{};
    TraceResamplingHooks = TTraceResamplingHooks{};
    AutoPickWindow = TAutoPickWindowGlobals{};
  });
}

void TDataAnalysis::AutoPickClick(bool checked) {
  AutoPickWindow.AutoPickChecked = checked;
  if (!checked) {
    if (AutoPickForm && AutoPickForm->isVisible()) AutoPickForm->close();
    return;
  }
  if (!AutoPickForm) {
    AutoPickForm = new TAutoPickForm(this);
    AutoPickForm->NominalFrequency = [] {
      LoadFileHeaderOfSlot(1);
      return Header.NominalFrequency;
    };
    AutoPickForm->StartOnLine = [] { AutoPickStartOnPrimaryLine(AutoPickParameters); };
    AutoPickForm->Closed = [this] {
      const QSignalBlocker quiet(AutoPick);
      AutoPick->setChecked(false);
      AutoPickWindow.AutoPickChecked = false;
    };
  }
  AutoPickForm->FormShow();
}
