// The batch tools of the tomography panel: the several-lines file of an FD
// run over many shots, and the tomography over the columns of a tomo*.txt.
#include "windows/modelling/ModellingTomographyPanel.h"

#include "base/TextRoutines.h"
#include "model/Settings.h"
#include "model/TomographyParameters.h"
#include "modelling/ModelImage.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/widgets/FormHelpers.h"
#include "traveltimes/TomographyStart.h"
#include "windows/modelling/ModellingForm.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

// An empty or unreadable text counts as 0.
double EditValue(const QLineEdit* e) {
  // The parser fills a long double, which is narrowed to double only when the parse succeeds.
  long double v = 0;
  return platform::ParseFloat(platform::EditText(e), v, true) ? static_cast<double>(v) : 0.0;
}

} // namespace

// Shows the tomography box too, so the several-lines panel also opens when that box was hidden.
// BatchCloseClick hides the inner panel alone.
void TModellingTomographyPanel::GenerateBachFileClick() {
  TomographyGroupBox->show();
  BatchGroupBox->show();
}

void TModellingTomographyPanel::BatchCloseClick() { BatchGroupBox->hide(); }

void TModellingTomographyPanel::BatchGenerateClick() {
  TSeveralLinesInput in;
  in.ShotXStart = EditValue(BatchShotXStartEdit), in.ShotXEnd = EditValue(BatchShotXEndEdit);
  in.ShotZStart = EditValue(BatchShotZStartEdit), in.ShotZEnd = EditValue(BatchShotZEndEdit);
  in.Increment = EditValue(BatchShotIncrementEdit);
  in.RecXStart = EditValue(BatchRecXStartEdit), in.RecXEnd = EditValue(BatchRecXEndEdit);
  in.RecZStart = EditValue(BatchRecZStartEdit), in.RecZEnd = EditValue(BatchRecZEndEdit);
  // The line type comes from the member movingLine_, not from the radio buttons, so the two must
  // be kept in step.
  in.MovingLine = movingLine_;
  in.Name = platform::SafeFileNameComponent(platform::EditPath(BatchFileNameEdit));
  const TModelImageGlobals& v = ModelImage;
  in.ModelXMin = v.ModelXMin, in.ModelXMax = v.ModelXMax, in.ModelZMin = v.ModelZMin, in.ModelZMax = v.ModelZMax;
  in.Width = Settings.PickPlaces, in.Decimals = Settings.PickDecimalPlaces;
  bool ok = false;
  const std::vector<std::string> lines = SeveralLinesFileLines(in, ok);
  // When the input is refused nothing is written, and the panel stays open with its entries.
  if (!ok) return;
  // The spin box value becomes the file extension: 3 gives MODEL/fdshots.3 under the project
  // directory.
  const std::string file = platform::JoinPath(Settings.ProjectDirectory,
                                              "MODEL/fdshots." + std::to_string(BatchFileNameExt->value()));
  if (!platform::WriteTextLines(file, lines)) {
    platform::ShowError("error during assigning outputfile " + file);
    return;
  }
  BatchGroupBox->hide();
}

void TModellingTomographyPanel::BatchStartTomoButtonClick() {
  if (TomographyDataFileName.empty()) {
    platform::ShowError("no datafile choosen");
    BatchStartTomoButton->setChecked(false);
    return;
  }
  // A click that releases the button ends here; only one that presses it goes on to the file
  // dialog.
  if (!BatchStartTomoButton->isChecked()) return;
  const std::vector<std::string> f =
      ChooseFiles("ModellingTomographyBatchDialog", platform::JoinPath(Settings.ProjectDirectory, "model") + "/",
                  "tomography batch file(tomo*.txt)|tomo*.txt", false);
  // Base name for the results. Each run appends its number to this copy and not to the edit's
  // current text, so "line" gives line1, line2 and not line12.
  const std::string kept = platform::EditPath(FinalModelEdit);
  TTomographyBatchTable table;
  // The order matters: the panel's values go into the record first, and the loop then puts each
  // run's values over them. A cancelled dialog or a failing step skips all runs.
  if (!f.empty() && form_->TakeOverPanelValues() && TakePanelIntoRecord() && ReadTomographyBatchFile(f.front(), table)) {
    for (std::int32_t j = 1; j <= table.Runs(); ++j) {
      // Runs are counted from 1, and the same number ends up in the result name.
      ApplyTomographyBatchRun(table, j, TomographyParameters);
      platform::SetEditPath(FinalModelEdit, kept + std::to_string(j));
      // Brings the run's values into the edits, so that a later TakePanelIntoRecord does not put
      // the previous ones back into the record.
      ShowRecordInPanel();
      // A run that fails has said why; the batch goes on.
      StartTomoButtonClick(BatchStartTomoButton);
    }
  }
  // Reached after a cancelled dialog too. The button is released and the model name restored, but
  // TomographyParameters is not set back here.
  BatchStartTomoButton->setChecked(false);
  platform::SetEditPath(FinalModelEdit, kept);
}
