// The 2D window's borehole: "&Borehole" asks for a trajectory file and
// shows it in the borehole window; unchecking it closes the window. The
// pick-save dialog's migration reaches the window and the file choice
// through the hooks installed here.
#include "windows/analysis2d/DataAnalysisForm.h"

#include "analysis2d/SlotLoading.h"
#include "graphics/BoreholeDrawing.h"
#include "interpretation/BoreholeTrajectory.h"
#include "interpretation/PickSaveMigration.h"
#include "cube3d/CubeViewState.h"
#include "model/Settings.h"
#include "windows/cube3d/Cube3DForm.h"
#include "windows/interpretation/BoreholeForm.h"

#include <QAction>

namespace {

std::optional<std::string> ChooseFile(const std::string& folder) {
  std::vector<std::string> files;
  if (!RunOpenFileDialog(folder, "", false, files, 1) || files.empty()) return std::nullopt;
  return files.front();
}

} // namespace

void TDataAnalysis::BuildBoreholeCommands() {
  connect(Borehole1, &QAction::triggered, this, [this](bool checked) { Borehole1Click(checked); });
  PickSaveMigrationHooks.BoreholeMenuChecked = [this] { return Borehole1->isChecked(); };
  PickSaveMigrationHooks.ChooseBoreholeFile = ChooseFile;
  PickSaveMigrationHooks.ShowBoreholeWindow = [this](std::int32_t mode) { ShowBoreholeWindow(mode); };
  PickSaveMigrationHooks.ShowCubeView = [this](const std::string& borehole, const std::string& migrated) {
    CubeView.AuxiliaryFileName = migrated;
    TCube3DForm::Open(5, this)->PlotXYZCoordinatesOfBoreholeANDKSMigData(borehole, migrated);
  };
}

void TDataAnalysis::ShowBoreholeWindow(std::int32_t mode) {
  if (!BoreholeForm) {
    BoreholeForm = new TBoreholeForm(this);
    BoreholeForm->OnClosed = [this] { Borehole1->setChecked(false); };
  }
  BoreholeViewMode = mode;
  BoreholeForm->show();
  BoreholeForm->FormShow();
}

void TDataAnalysis::Borehole1Click(bool checked) {
  if (!checked) {
    if (BoreholeForm) BoreholeForm->close();
    return;
  }
  const auto chosen = ChooseFile(Settings.ProjectDirectory);
  if (!chosen) return;
  BoreholeFileName = *chosen;
  ShowBoreholeWindow(0);
}
