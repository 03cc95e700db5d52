// The 2D window's two-column data: View > "add. 2colum data" chooses the
// text file, opens the settings window and shows the curve over box 1 or in
// the strip `Add2ColumData` above it.
#include "windows/analysis2d/DataAnalysisForm.h"

#include "analysis2d/BoxLayout.h"
#include "analysis2d/TwoColumnData.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "platform/widgets/FormHelpers.h"
#include "windows/analysis2d/TwoColumnDataForm.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QMenu>
#include <QSpinBox>

using platform::AnsiToQString;
using platform::QStringToAnsi;

// Lets the user overlay or dock a curve from a text file, with the state held in TwoColumnData and
// BoxLayout. Building the commands creates the hidden strip and installs the hooks for its
// repainting and for the column choice. The click handler picks the file, runs the settings
// dialog, then sets the Shown and Docked flags and has the window laid out again.
// SyncTwoColumnStrip carries those flags back to the menu item and the strip, so they must be set
// before it runs.
void TDataAnalysis::BuildTwoColumnCommands() {
  add2columdata1 = AddAction(View1, "add2columdata1", "add. 2colum data");
  add2columdata1->setCheckable(true);
  connect(add2columdata1, &QAction::triggered, this, [this] { add2columdata1Click(); });
  Add2ColumData = new TBoxImageWidget(&TwoColumnStripImage(), this);
  Add2ColumData->setObjectName("Add2ColumData");
  Add2ColumData->hide();
  TwoColumnStripImage().OnRepaint = [w = Add2ColumData] { w->update(); };
  TwoColumnDataHooks.Columns = [this]() -> TTwoColumnColumns {
    // Until the settings form has been created, the hook returns a value-initialised column
    // choice.
    const TAdditional2ColumDataForm* form = Additional2ColumDataForm;
    if (!form) return {};
    return {form->MultiColumnBox->isChecked(), form->FirstColumn->value(), form->SecondColumn->value()};
  };
}

// A multi-offset start skips the file dialog and uses the file name already in TwoColumnData, but
// still opens the settings dialog when it switches the data on.
void TDataAnalysis::add2columdata1Click(bool fromMultiOffsetStart) {
  // The menu item checks itself; the multi-offset start calls in directly.
  if (fromMultiOffsetStart) add2columdata1->setChecked(!add2columdata1->isChecked());
  const bool on = add2columdata1->isChecked();
  if (on) {
    if (!fromMultiOffsetStart) {
      Add2ColumOpenDialogFileName.clear();
      const std::string folder = Settings.ProjectDirectory + "/ASCII/";
      const int result = platform::Dialogs::RunModal("Add2ColumOpenDialog", [this, folder] {
        QFileDialog dialog(this, "open", platform::PathToQString(folder));
        dialog.setNameFilters(platform::FileDialogNameFilters("all data (*.*)|*.*"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
          return int(platform::mrCancel);
        Add2ColumOpenDialogFileName = platform::QStringToPath(dialog.selectedFiles().front());
        return int(platform::mrOk);
      });
      // Cancelling leaves the earlier file name in place, and the settings dialog still follows.
      if (result == platform::mrOk && !Add2ColumOpenDialogFileName.empty())
        TwoColumnData.TwoColumnDataFileName = Add2ColumOpenDialogFileName;
    }
    // The form is created once and reused; its callbacks give it the strip height and the width of
    // box 1 without its having to know this window.
    if (!Additional2ColumDataForm) {
      auto* form = new TAdditional2ColumDataForm(this);
      form->StripHeight = [] { return BoxLayout.TwoColumnDataHeight; };
      form->SetStripHeight = [this](int height) {
        BoxLayout.TwoColumnDataHeight = height;
        Add2ColumData->resize(Add2ColumData->width(), height);
      };
      form->Image1Width = [] { return DataAnalysisBox(1).Image->Width(); };
      Additional2ColumDataForm = form;
    }
    TAdditional2ColumDataForm* form = Additional2ColumDataForm;
    form->FormShow();
    platform::Dialogs::RunModal("Additional2ColumDataForm", [form] { return form->exec(); });
  }
  TwoColumnData.Shown = on;
  // The strip takes up room only when the data is on and not overlaid; with the overlay chosen,
  // Shown is true but Docked is false.
  BoxLayout.TwoColumnDataDocked = on && !TwoColumnData.TwoColumnOverlay;
  StoreWindowSizeInState();
  FormResize(TResizeSender::ShowColorBarsItem);
  SyncControlsFromState();
}

void TDataAnalysis::SyncTwoColumnStrip() {
  // setChecked does not emit triggered, so bringing the item into line with the state does not run
  // the command again.
  add2columdata1->setChecked(TwoColumnData.Shown);
  Add2ColumData->setVisible(BoxLayout.TwoColumnDataDocked);
  if (BoxLayout.TwoColumnDataDocked)
    Add2ColumData->setGeometry(BoxLayout.ImageBoxLeft, BoxLayout.TwoColumnDataTop,
                               BoxLayout.TwoColumnDataWidth, BoxLayout.TwoColumnDataHeight);
}
