// The core display of the 2D window: View > "&Core data/1D models", the
// "core" tool button and the "auto" check box of the automatic core load.
#include "analysis2d/CoreCommands.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QMenu>
#include <QToolButton>

// Adds a checkable menu entry, a tool button and an automatic-load check box for the core display,
// and wires them so that they agree. A click on the menu entry or the button copies its state to
// the other and then goes on to CoreDataClick. Two hooks let other code enable CoreAdaptation and
// set both controls again from PlotWindowState.CoreData.
void TDataAnalysis::BuildCoreCommands() {
  auto* toolRow = static_cast<QBoxLayout*>(Panel1->layout());
  SpeedCoreData = new QToolButton(Panel1);
  SpeedCoreData->setObjectName("SpeedCoreData");
  SpeedCoreData->setText("core");
  SpeedCoreData->setToolTip("shows core data or 1D models over the profiles");
  SpeedCoreData->setCheckable(true);
  toolRow->insertWidget(toolRow->count() - 1, SpeedCoreData);
  CoreDataAuto = new QCheckBox("auto", Panel1);
  CoreDataAuto->setObjectName("CoreDataAuto");
  CoreDataAuto->setToolTip("loads the core file of the same name automatically");
  CoreDataAuto->setChecked(Settings.Dialog.CoreAutoLoad);
  toolRow->insertWidget(toolRow->count() - 1, CoreDataAuto);
  Coredata1 = AddAction(View1, "Coredata1", "&Core data/1D models");
  Coredata1->setCheckable(true);

  // There is no ping-pong between the two handlers: triggered and clicked come from user action,
  // while setChecked on the partner emits neither.
  connect(Coredata1, &QAction::triggered, this, [this](bool on) {
    SpeedCoreData->setChecked(on);
    CoreDataClick(on);
  });
  connect(SpeedCoreData, &QToolButton::clicked, this, [this](bool on) {
    Coredata1->setChecked(on);
    CoreDataClick(on);
  });
  connect(CoreDataAuto, &QCheckBox::toggled, this, [](bool on) { Settings.Dialog.CoreAutoLoad = on; });
  CoreCommandHooks.EnableCoreAdaptation = [this](bool enabled) {
    if (CoreAdaptation) CoreAdaptation->setEnabled(enabled);
  };
  // For changes of PlotWindowState.CoreData made elsewhere; it moves the check marks without
  // running CoreDataClick again.
  CoreCommandHooks.SyncCoreControls = [this] {
    Coredata1->setChecked(PlotWindowState.CoreData);
    SpeedCoreData->setChecked(PlotWindowState.CoreData);
  };
  if (CoreAdaptation) CoreAdaptation->setEnabled(PlotWindowState.CoreData);
}
