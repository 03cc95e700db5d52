// The compact panel through its real widgets: shown modally as the 2D
// window shows it for a new line, the question answered through the dialog
// facade, boxes ticked and "apply" pressed with Qt Test, and the 2D window
// replotted with the processed line.
#include "windows/procdialogs/Korvexw2DLiteGeometryForm.h"

#include "CompactPanelFixture.h"
#include "WindowTestFixture.h"

#include "graphics/PlotOptionsState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "procdialogs/CompactPanel.h"
#include "windows/exchange/DataImportForm.h"
#include "windows/graphics/PlotOptionsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using platform::Dialogs;

namespace {

using compactpaneltest::FlowNames;

// Each test works the panel's widgets with Qt Test and then checks what arrived in the globals
// (Header, CompactPanel, CompactPanelControls, StepGlobals) and in the files of a temporary
// project. The base class supplies that project and its line; this class adds the form and enters
// it in Windows. Tests that need a line call NewLine before the form is shown, because showing it
// fills the widgets.
class Korvexw2DLiteGeometryFormTest : public compactpaneltest::CompactPanelProject {
protected:
  // The project directory is set after the window globals are reset and before the form is made,
  // so the form starts with the temporary project in place.
  void SetUp() override {
    CompactPanelProject::SetUp();
    window2dtest::ResetWindowGlobals();
    Settings.ProjectDirectory = dir.str();
    form = std::make_unique<TKorvexw2DLiteGeometry_Processing>();
    Windows.Korvexw2DLiteGeometry_Processing = form.get();
  }
  // Each pointer in Windows is cleared before the form it points to is deleted, so the globals do
  // not hold a dangling pointer in between. The base class is taken down last, as it was set up
  // first.
  void TearDown() override {
    Windows.PlotOptions = nullptr;
    plotOptions.reset();
    Windows.Korvexw2DLiteGeometry_Processing = nullptr;
    form.reset();
    window2dtest::ResetWindowGlobals();
    CompactPanelProject::TearDown();
  }

  // A new line with a nominal frequency of 100, as the 2D window leaves it.
  void NewLine() {
    compactpaneltest::TLine line;
    line.Parameters = [] { Header.NominalFrequency = 100; };
    OpenNewLine(line);
  }
  // The line was set up once before: its line file holds a time cut.
  void EarlierLineFile() { WriteParameterFile(LineFile(), {compactpaneltest::Entry("time cut", 0, {30})}); }
  // Check boxes and radio buttons take a click on their indicator and
  // text only, so they are clicked at the indicator.
  void Click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    const bool indicator = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    // QTest clicks the centre of the widget when it is given a null point, which suits a push
    // button. A check box wider than its text would miss the click there.
    QTest::mouseClick(button, Qt::LeftButton, {}, indicator ? QPoint(6, button->height() / 2) : QPoint());
  }
  // Types text over the whole content of the edit, key by key.
  void Retype(QLineEdit* edit, const QString& text) {
    // With everything selected the first key replaces the old text. The edit's change handlers run
    // after each key, so they also see the unfinished text on the way.
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  // Finds the item by its exact caption. With no match the failure is recorded and null returned,
  // which Click then reports as well instead of crashing.
  QRadioButton* RadioItem(TImportRadioGroup* group, const QString& text) {
    for (QRadioButton* b : group->findChildren<QRadioButton*>())
      if (b->text() == text) return b;
    ADD_FAILURE() << "no item " << text.toStdString();
    return nullptr;
  }

  // The fixture owns both forms; Windows holds plain pointers to them. plotOptions stays null
  // except in the test that opens the plot options.
  std::unique_ptr<TKorvexw2DLiteGeometry_Processing> form;
  std::unique_ptr<TPlotOptions> plotOptions;
};

} // namespace

TEST_F(Korvexw2DLiteGeometryFormTest, ControlsCarryTheirNamesAndDesignStates) {
  EXPECT_EQ(form->objectName(), "Korvexw2DLiteGeometry_Processing");
  EXPECT_EQ(form->windowTitle(), "Korvex2DLite_Geometry_Processing");
  // The names are looked up as Qt object names. EXPECT is used so that one run lists all missing
  // names, not just the first.
  for (const char* name : {"Geometry",
                           "FileInformation",
                           "ControlPanel",
                           "FilterSpecification",
                           "StartEdit",
                           "EndEdit",
                           "TraceIncEdit",
                           "ShotPosEdit",
                           "LatOffsetEdit",
                           "StartTimeEdit",
                           "TimeDimBox",
                           "ResetGeom",
                           "ShowTraceHeaderTabella",
                           "PlotscaleEdit",
                           "SpinButton1",
                           "SpinButton1Up",
                           "SpinButton1Down",
                           "Options1SpeedButton",
                           "FileName",
                           "TraceNumber",
                           "SampleNumber",
                           "NominalFrequencyEdit",
                           "GeometryFileCheck",
                           "ShowWarningMessage",
                           "ApplyButton",
                           "CloseButton",
                           "ResetProc",
                           "SaveProc",
                           "ProjectProcessing",
                           "ProjectProcessingLabel",
                           "WorkingDirectory",
                           "XFlipProfile",
                           "SubtractDCShift",
                           "SubtractDCShiftEdit1",
                           "StackTraces",
                           "StackTracesEdit1",
                           "StaticCorrection",
                           "StaticCorrectionGroup",
                           "StaticCorrectionUseMean",
                           "MaxPhasePanel",
                           "StaticCorrectionStartTimeEdit",
                           "StaticCorrectionEndTimeEdit",
                           "StaticCorrectionPolarity",
                           "SpeedPickDown",
                           "SpeedPickUp",
                           "SubtractMean",
                           "SubtractMeanEdit1",
                           "TimeCut",
                           "TimeCutEdit",
                           "Compress",
                           "CompressEdit1",
                           "CompressEdit2",
                           "GainFunction",
                           "GainFunctionEdit1",
                           "GainFunctionEdit2",
                           "GainFunctionEdit3",
                           "GainFunctionEdit4",
                           "Bandpassbutterworth",
                           "BandpassbutterworthEdit1",
                           "BandpassbutterworthEdit2",
                           "BackgroundRemoval",
                           "RunAverage",
                           "RunAverageEdit1",
                           "SubAverage",
                           "SubAverageEdit1",
                           "FKMigration",
                           "FKMigrationEdit1",
                           "CorrectTopography",
                           "CorrectTopographyEdit1",
                           "ExtractDataPart",
                           "ExtractDataPartEdit1",
                           "ExtractDataPartEdit2",
                           "ExtractDataUpdateCoordinates"})
    EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << name;
  EXPECT_EQ(form->ApplyButton->text(), "apply");
  EXPECT_EQ(form->CloseButton->text(), "apply/close");
  EXPECT_EQ(form->SubtractMean->text(), "subtract-mean(dewow)");
  EXPECT_EQ(form->Geometry->title(), "Geometry/Plotoptions");
  EXPECT_TRUE(form->GeometryFileCheck->isChecked());
  // The form has not been shown yet, so isVisible would be false for all its children. isHidden is
  // true only for those hidden on their own account.
  EXPECT_TRUE(form->ProjectProcessingLabel->isHidden());
  EXPECT_TRUE(form->MaxPhasePanel->isHidden());
  EXPECT_TRUE(form->SpeedPickUp->isHidden());
  EXPECT_EQ(form->TimeDimBox->count(), 3);
  EXPECT_EQ(form->GainFunctionEdit4->text(), "10000");
  EXPECT_EQ(form->WorkingDirectory->findChildren<QRadioButton*>().size(), 2);
}

TEST_F(Korvexw2DLiteGeometryFormTest, ANewLineIsSetUpAppliedAndClosedThroughTheModalPanel) {
  NewLine();
  EarlierLineFile();
  // The answer has to wait in the queue before the form is shown, because showing it with a line
  // file present raises the question.
  Dialogs::QueueAnswer(platform::mrNo); // keep the imported geometry
  bool appliedShown = false;
  // This body runs later, inside ShowCompactPanelModal, in place of a user at the modal panel. Its
  // return value is the modal result.
  Dialogs::QueueModal("Korvexw2DLiteGeometry_Processing", [&] {
    form->show();
    // After No the time cut of the earlier line file is not taken over.
    EXPECT_FALSE(form->TimeCut->isChecked());
    EXPECT_EQ(form->SubtractMeanEdit1->text(), "15");
    EXPECT_EQ(form->FileName->text(), "file name: LINE1");
    Click(form->SubtractMean);
    Click(form->Bandpassbutterworth);
    Retype(form->StartEdit, "2");
    // The end follows the start at fixed length: seven steps of 0.5 are 3.5, and 2 + 3.5 = 5.5.
    EXPECT_EQ(form->EndEdit->text(), "5.5");
    Click(form->ApplyButton);
    // "apply" shows the processed line and starts again from the file as opened.
    appliedShown = window2dtest::NonWhitePixels(1) > 0;
    EXPECT_EQ(Header.DataFileNames[1], input);
    EXPECT_TRUE(form->isVisible());
    Click(form->CloseButton);
    EXPECT_FALSE(form->isVisible());
    return static_cast<int>(platform::mrOk);
  });
  ShowCompactPanelModal();

  EXPECT_EQ(Dialogs::ModalsRun(), std::vector<std::string>{"Korvexw2DLiteGeometry_Processing"});
  // An empty list would make the access to the first message below undefined, so the test stops
  // here if nothing was shown.
  ASSERT_FALSE(Dialogs::Shown().empty());
  EXPECT_EQ(Dialogs::Shown()[0].Text, kGeometryFileQuestion);
  EXPECT_TRUE(appliedShown);
  const std::string output = Proc("LINE1.00T");
  EXPECT_EQ(Header.DataFileNames[1], output);
  // The flow is compared whole, so order counts and a step that was not ticked would fail the
  // test.
  EXPECT_EQ(FlowNames(ReadParameterFile(Proc("LINE1.00R")).ProcessingFlow),
            (std::vector<std::string>{"subtract-mean(dewow)", "bandpassfrequency"}));
  TProfileRangeGlobals range;
  // The line file is rewritten with the new start and steps. Its earlier time cut is gone, so the
  // flow is replaced and not extended.
  const THeaderGlobals lineFile = ReadParameterFile(LineFile(), &range);
  EXPECT_EQ(range.ProfileStart, 2.0);
  EXPECT_EQ(FlowNames(lineFile.ProcessingFlow),
            (std::vector<std::string>{"subtract-mean(dewow)", "bandpassfrequency"}));
}

TEST_F(Korvexw2DLiteGeometryFormTest, YesRestoresTheLineFileIntoTheWidgets) {
  NewLine();
  EarlierLineFile();
  // Here the form is shown without the modal call; the question comes from the show itself and
  // takes this answer.
  Dialogs::QueueAnswer(platform::mrYes);
  form->show();
  EXPECT_TRUE(form->TimeCut->isChecked());
  EXPECT_EQ(form->TimeCutEdit->text(), "30");
  Click(form->ResetProc);
  EXPECT_FALSE(form->TimeCut->isChecked());
}

TEST_F(Korvexw2DLiteGeometryFormTest, TypedGeometryFollowsAndABadNumberIsReported) {
  NewLine();
  form->show();
  // Start, end and increment are tied by the line's seven steps between traces. From start 0 an
  // increment of 2 gives the end 7 * 2 = 14, and the end 7 typed next gives the increment 7 / 7 =
  // 1.
  Retype(form->TraceIncEdit, "2");
  EXPECT_EQ(form->EndEdit->text(), "14");
  Retype(form->EndEdit, "7");
  EXPECT_EQ(form->TraceIncEdit->text(), "1");
  Retype(form->ShotPosEdit, "x");
  EXPECT_EQ(Dialogs::LastText(), "'x' is not a valid floating point value");
  EXPECT_EQ(Dialogs::Shown().back().Type, platform::TMsgDlgType::Error);
  // The text that could not be converted leaves the header value as it was.
  EXPECT_EQ(Header.ShotPosition, 0.0f);

  // A bad step edit stops the apply with the error and runs nothing.
  Click(form->SubtractMean);
  Retype(form->SubtractMeanEdit1, "1,5x");
  // Cleared after typing, so that only messages from the apply are counted.
  Dialogs::Reset();
  Click(form->ApplyButton);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Error);
  EXPECT_TRUE(ProcFiles().empty());
}

TEST_F(Korvexw2DLiteGeometryFormTest, StaticCorrectionOptionsAndPanelOrder) {
  NewLine();
  form->show();
  Click(RadioItem(form->StaticCorrectionGroup, "max.phase"));
  // CompactPanelControls mirrors the widgets' state, so a click on an item has to arrive there as
  // well as on the form.
  EXPECT_EQ(CompactPanelControls.StaticCorrectionGroup.ItemIndex, kStaticMaxPhase);
  EXPECT_TRUE(form->MaxPhasePanel->isVisible());
  Click(RadioItem(form->StaticCorrectionPolarity, "neg."));
  EXPECT_EQ(CompactPanelControls.StaticCorrectionPolarity.Text, "neg.");
  Click(RadioItem(form->StaticCorrectionGroup, "first arrival"));
  EXPECT_FALSE(form->MaxPhasePanel->isVisible());

  // The order of the panels in this layout sets the order in which the steps run, so the test
  // reads positions from the layout itself.
  auto* layout = form->FilterSpecification->findChild<QVBoxLayout*>();
  ASSERT_NE(layout, nullptr);
  const int dewow = layout->indexOf(form->SubtractMeanPanel);
  EXPECT_EQ(layout->indexOf(form->StaticCorrectionPanel), dewow - 1);
  Click(form->SpeedPickDown);
  // Both positions are read again because the move shifts the panels; the index taken before it no
  // longer holds.
  EXPECT_EQ(layout->indexOf(form->StaticCorrectionPanel), layout->indexOf(form->SubtractMeanPanel) + 1);
  // The two arrows take turns: one move down hides the down arrow and brings out the up arrow.
  EXPECT_TRUE(form->SpeedPickDown->isHidden());
  EXPECT_TRUE(form->SpeedPickUp->isVisible());

  // With the dewow above the first-arrival static, the dewow runs first.
  Click(form->StaticCorrection);
  Click(form->SubtractMean);
  Click(form->ApplyButton);
  // Two ticked boxes give three steps, since the first-arrival static adds both the phase
  // correction and the move of the start time.
  EXPECT_EQ(FlowNames(StepGlobals.SequenceProcessingFlow),
            (std::vector<std::string>{"subtract-mean(dewow)", "correct max. phase", "move starttime"}));

  Click(form->SpeedPickUp);
  EXPECT_EQ(layout->indexOf(form->StaticCorrectionPanel), layout->indexOf(form->SubtractMeanPanel) - 1);
}

TEST_F(Korvexw2DLiteGeometryFormTest, ProjectProcessingChoosesAFileAndShowsItsName) {
  NewLine();
  form->show();
  const std::string project = Proc("PROJECT.PAR");
  WriteParameterFile(project, {compactpaneltest::Entry("background removal")});
  // The queued body plays the file dialog: it sets the chosen name and returns mrOk. The path is
  // captured by value, so the body does not depend on the local string.
  Dialogs::QueueModal("OpenDialog1", [project] {
    CompactPanel.OpenDialog1.FileName = project;
    return static_cast<int>(platform::mrOk);
  });
  Click(form->ProjectProcessing);
  EXPECT_TRUE(form->ProjectProcessing->isChecked());
  EXPECT_TRUE(form->ProjectProcessingLabel->isVisible());
  EXPECT_EQ(form->ProjectProcessingLabel->text(), "PROJECT.PAR");
  // Choosing the file also loads its flow into the boxes; background removal is the one step
  // written to it above.
  EXPECT_TRUE(form->BackgroundRemoval->isChecked());

  // The second click unticks the box, which forgets the file name and takes back the step that
  // came from the file.
  Click(form->ProjectProcessing);
  EXPECT_TRUE(form->ProjectProcessingLabel->isHidden());
  EXPECT_TRUE(CompactPanel.ProjectProcessingFileName.empty());
  EXPECT_FALSE(form->BackgroundRemoval->isChecked());
}

TEST_F(Korvexw2DLiteGeometryFormTest, SpinAndPlotScaleEditApplyTheScale) {
  NewLine();
  form->show();
  Retype(form->PlotscaleEdit, "3");
  // Typing alone sets the header's scale; no button is pressed before this check.
  EXPECT_EQ(Header.PlotScale, 3.0f);
  EXPECT_EQ(PlotScaleZoom.PlotscaleEdit, "3");
  Click(form->SpinButton1Up);
  // A step up multiplies by 1.2 and a step down by 0.8: 3 * 1.2 = 3.6, then 3.6 * 0.8 = 2.88. One
  // up and one down therefore do not lead back to 3.
  EXPECT_EQ(form->PlotscaleEdit->text(), "3.6");
  // The spin step applied: the line file was written.
  EXPECT_TRUE(platform::FileExists(LineFile()));
  Click(form->SpinButton1Down);
  EXPECT_EQ(form->PlotscaleEdit->text(), "2.88");
}

TEST_F(Korvexw2DLiteGeometryFormTest, TraceCoordinatesWaitForTheTable) {
  NewLine();
  form->show();
  Retype(form->StartEdit, "3");
  Click(form->ShowTraceHeaderTabella);
  // No line file was written beforehand, so showing the form asked no question and the message
  // about the table is the only one.
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, kTraceCoordinateTableMissingMessage);
  // The refused table leaves the typed geometry alone: start 3 plus the length 3.5 is 6.5.
  EXPECT_EQ(form->EndEdit->text(), "6.5");
}

TEST_F(Korvexw2DLiteGeometryFormTest, PlotOptionsOpenOnceForThePanel) {
  plotOptions = std::make_unique<TPlotOptions>();
  Windows.PlotOptions = plotOptions.get();
  // No line is opened here; the plot options can be reached without one.
  form->show();
  Click(form->Options1SpeedButton);
  EXPECT_TRUE(plotOptions->isVisible());
  Dialogs::Reset();
  // The options are still visible, so this click brings a message instead of opening them again.
  // The reset before it makes that message the only one.
  Click(form->Options1SpeedButton);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, kPlotOptionsOpenMessage);
  EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Information);
  plotOptions->hide();
}

TEST_F(Korvexw2DLiteGeometryFormTest, WorkingDirectoryAndWarningBoxes) {
  // A second temporary directory keeps the two choices apart, so each click has to change the
  // project directory visibly.
  testsupport::TempDir data;
  Settings.ProgramDirectory = dir.str();
  Settings.ImportDirectory = data.str();
  form->show();
  Click(RadioItem(form->WorkingDirectory, "data directory"));
  EXPECT_EQ(Settings.ProjectDirectory, data.str());
  EXPECT_EQ(Settings.WorkingDirectoryMode, 1);
  // Switching the directory also creates the PROCDATA folder there, which a fresh temporary
  // directory does not have.
  EXPECT_TRUE(platform::DirectoryExists(data.file("PROCDATA")));
  Click(RadioItem(form->WorkingDirectory, "program directory"));
  EXPECT_EQ(Settings.ProjectDirectory, dir.str());

  // The box starts ticked, so the first click turns the warnings off and the second turns them on
  // again.
  Click(form->ShowWarningMessage);
  EXPECT_FALSE(CompactPanel.ShowWarningMessages);
  Click(form->ShowWarningMessage);
  EXPECT_TRUE(CompactPanel.ShowWarningMessages);
}
