#include "windows/exchange/DataImportForm.h"

#include "ImportDialogFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportOptions.h"
#include "exchange/ImportRun.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "shell/StartupState.h"
#include "support/TempDir.h"
#include "windows/shell/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using platform::Dialogs;

namespace {

// What typing into an edit does: the text changes and the edit tells of it.
void Type(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  emit edit->textEdited(text);
}

class DataImportFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    importdialogtest::ResetImportDialogGlobals();
    MainWindowState = TMainWindowGlobals{};
    importdialogtest::MakeProject(dir, {"ROHDATA"});
    form = std::make_unique<TDataImport>();
  }
  void TearDown() override {
    form.reset();
    Dialogs::Reset();
  }

  testsupport::TempDir dir;
  std::unique_ptr<TDataImport> form;
};

TEST_F(DataImportFormTest, ControlsCarryTheirNamesAndDesignStates) {
  EXPECT_EQ(form->objectName(), "DataImport");
  EXPECT_EQ(form->windowTitle(), "Korvexw dataimport");
  for (const char* name :
       {"StartConversion", "InputFormatBox", "ConvSequBox", "SwapBytesBoolean", "XStartEdit",
        "UpdateTraceHeaders", "UTMLatitudeCoordinate", "ListBox1", "FreeBitGroup"})
    EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << name;
  EXPECT_EQ(form->StartConversion->text(), "Convert to Korvex");
  EXPECT_EQ(form->InputFormatBox->count(), 44);
  EXPECT_TRUE(form->InputFormatBox->isEditable());
  EXPECT_EQ(form->UTMConversion->count(), 7);
  EXPECT_TRUE(form->ListBox1->isHidden());
  EXPECT_EQ(form->SwapBytesBoolean->toolTip(),
            "if activated the bytes are swapped (necessary e.g. for Unix-based data)");
}

TEST_F(DataImportFormTest, ChoosingAFormatRelabelsTheOptions) {
  form->InputFormatBox->setEditText("SEGY");
  EXPECT_EQ(Settings.ImportFormatName, "SEGY");
  EXPECT_FALSE(form->IgnoreCoordinateScaler->isHidden());
  EXPECT_EQ(form->ReadCoordinates->text(), "calculate tracincr.");
  EXPECT_TRUE(form->MinMarkerEdit->isHidden());

  form->IgnoreCoordinateScaler->click();
  EXPECT_TRUE(DataImportControls.IgnoreCoordinateScaler.Checked);
  EXPECT_FALSE(form->MinMarkerEdit->isHidden());
  EXPECT_EQ(form->MinMarkerEdit->text(), "1");
  EXPECT_EQ(form->MinMarkerLabel->text(), "coord.scaler");

  form->InputFormatBox->setEditText("RADAN");
  EXPECT_EQ(form->SwapBytesBoolean->text(), "single header");
  EXPECT_EQ(form->MinMarkerLabel->text(), "min.marker");
}

TEST_F(DataImportFormTest, TypedValuesReachTheGlobalsAndBadNumbersAreReported) {
  Type(form->SampleNumberEdit, "9");
  EXPECT_EQ(DataImportControls.SampleNumberEdit.Text, "9");
  EXPECT_EQ(Header.SamplesPerTrace, 9);

  Type(form->XStartEdit, "1x");
  form->DataTypeBox->setCurrentIndex(1);
  EXPECT_EQ(Dialogs::LastText(), "'1x' is not a valid floating point value");
  EXPECT_EQ(Dialogs::Shown().back().Type, platform::TMsgDlgType::Error);
}

TEST_F(DataImportFormTest, DataTypeHidesTheCoordinateFields) {
  form->DataTypeBox->setCurrentIndex(2); // several shots
  EXPECT_EQ(Header.DataType, 2);
  EXPECT_TRUE(form->XEndEdit->isHidden());
  EXPECT_TRUE(form->ZStartEdit->isHidden());
  EXPECT_FALSE(form->XStartEdit->isHidden());
  EXPECT_EQ(form->XStart->text(), "increment");
}

TEST_F(DataImportFormTest, StartRunsTheImportAndCancellingTheDialogEndsQuietly) {
  form->InputFormatBox->setEditText("SEGY");
  Dialogs::Reset();
  form->StartConversion->click();
  EXPECT_EQ(Dialogs::ModalsRun(), std::vector<std::string>{"OpenDialog1"});
  EXPECT_TRUE(Dialogs::Shown().empty());
  EXPECT_FALSE(form->StartConversion->isChecked());
}

TEST_F(DataImportFormTest, ShowingReadsTheDefaultsAndADirectImportClosesOnMouseMove) {
  form->show();
  EXPECT_EQ(ProjectTree.RawDataDirectory, dir.file("ROHDATA"));
  form->hide();

  ImportSettings.DirectImportFormatCode = 20;
  form->FormMouseMove();
  EXPECT_EQ(ImportSettings.DirectImportFormatCode, 0);
}

TEST_F(DataImportFormTest, DirectImportFromTheMainWindowWithoutAFileConvertsNothing) {
  MainWindowState.SelectedImportFormatCode = 1;
  const std::string project = Settings.ProjectDirectory;
  form->show();
  EXPECT_EQ(Settings.ImportFormatName, "RADAN");
  EXPECT_TRUE(ImportRunState.ImportFailed);
  EXPECT_EQ(Settings.ProjectDirectory, project);
  EXPECT_TRUE(Dialogs::ModalsRun().empty());
  form->close();
  EXPECT_EQ(ImportSettings.DirectImportFormatCode, 0);
  EXPECT_EQ(MainWindowState.SelectedImportFormatCode, 0);
}

} // namespace
