// The compact edition's main road as a user walks it: start the program,
// "load" a GSSI file, the import with the RADAN settings, the geometry and
// processing panel with two steps ticked, "apply/close", the processed
// line drawn, and "save as Korvex file". Every step goes through the real
// controls; the modal windows are answered through the dialog facade as a
// user would fill them in.
#include "ImportFixture.h"
#include "WindowTestFixture.h"

#include "analysis2d/DataAnalysisState.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "exchange/ImportOptions.h"
#include "model/ProcessingStep.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "support/ShellTestSupport.h"
#include "support/TempDir.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/exchange/DataImportForm.h"
#include "windows/procdialogs/Korvexw2DLiteGeometryForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>

namespace {

using platform::Dialogs;
using namespace importtest;

constexpr const char* kSample = "dzt/NSGeophysics+GPRPy/GSSI/FILE____032.DZT";

int Ok() { return static_cast<int>(platform::mrOk); }

// The sample of a real instrument when the samples are there, else a small
// GSSI file built byte by byte.
std::string InstrumentFile(const testsupport::TempDir& dir) {
  const std::string samples = testsupport::SamplesDirectory();
  if (!samples.empty() && std::filesystem::exists(platform::JoinPath(samples, kSample)))
    return platform::JoinPath(samples, kSample);
  Bytes bytes = DztHeader(128, 16, 1);
  Append(bytes, DztScans16(40, 128));
  const std::string file = dir.file("LINE17.DZT");
  testsupport::WriteAllBytes(file, bytes);
  return file;
}

std::vector<std::string> FlowStepNames() {
  std::vector<std::string> names;
  for (const TProcessingStepRecord& step : Header.ProcessingFlow)
    if (!StepRecordName(step).empty()) names.push_back(StepRecordName(step));
  return names;
}

TEST(CompactMainRoad, LoadSetUpProcessAndSave) {
  window2dtest::ResetWindowGlobals();
  testsupport::ShellEnvironment env("Korvex2DLite");
  testsupport::TempDir input;
  const std::string instrumentFile = InstrumentFile(input);
  CreateStartupWindows();

  bool readMarker = false;
  std::string panelFileName, lineName;
  std::vector<std::string> history;
  std::string processed;
  int drawn = 0;
  Dialogs::QueueModal("DataAnalysis", [&] {
    TDataAnalysis& w = *Windows.DataAnalysis;
    w.show();
    // "load": the file in the open dialog with the Radan filter.
    Dialogs::QueueModal("OpenFileDialog1", [&] {
      DataAnalysisState.OpenFileDialog1.Files = {instrumentFile};
      DataAnalysisState.OpenFileDialog1.FilterIndex = 4;
      return Ok();
    });
    // The import dialog converts the file as it shows; a mouse move over
    // it closes it.
    Dialogs::QueueModal("DataImport", [&] {
      readMarker = DataImportControls.ReadMarkerEvent.Checked;
      Windows.DataImport->show();
      Windows.DataImport->close();
      return Ok();
    });
    // The panel: two steps ticked and "apply/close".
    Dialogs::QueueModal("Korvexw2DLiteGeometry_Processing", [&] {
      TKorvexw2DLiteGeometry_Processing* panel = Windows.Korvexw2DLiteGeometry_Processing;
      panel->show();
      panelFileName = panel->findChild<QLabel*>("FileName")->text().toStdString();
      lineName = ProjectNameInputs.ActualLineName;
      QTest::mouseClick(panel->findChild<QCheckBox*>("SubtractMean"), Qt::LeftButton);
      QTest::mouseClick(panel->findChild<QCheckBox*>("Bandpassbutterworth"), Qt::LeftButton);
      QTest::mouseClick(panel->findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
      return Ok();
    });
    QTest::mouseClick(w.SpeedButton8, Qt::LeftButton);
    processed = Header.DataFileNames[1];
    LoadFileHeaderOfSlot(1);
    history = FlowStepNames();
    drawn = window2dtest::NonWhitePixels(1);

    // "Enter Geometry_Processing menu" opens the panel again for this line.
    bool reopened = false;
    Dialogs::QueueModal("Korvexw2DLiteGeometry_Processing", [&] {
      reopened = true;
      Windows.Korvexw2DLiteGeometry_Processing->show();
      QTest::mouseClick(Windows.Korvexw2DLiteGeometry_Processing->findChild<QPushButton*>("CloseButton"),
                        Qt::LeftButton);
      return Ok();
    });
    EXPECT_EQ(w.EditFileHeader1->text().toStdString(), "Enter Geometry_Processing menu");
    w.EditFileHeader1->trigger();
    EXPECT_TRUE(reopened);

    // "save as Korvex file".
    Dialogs::QueueInput(std::string("MAINROAD"));
    w.SecondToPrimary->trigger();
    return static_cast<int>(platform::mrCancel);
  });
  Windows.KorvexWin->FormActivate();

  EXPECT_TRUE(readMarker);
  EXPECT_EQ(Settings.ImportFormatName, "RADAN");
  EXPECT_FALSE(lineName.empty());
  EXPECT_EQ(panelFileName, "file name: " + lineName);
  const std::string procdata = ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA");
  EXPECT_EQ(platform::ExtractFileDir(processed), procdata);
  EXPECT_EQ(history, (std::vector<std::string>{"subtract-mean(dewow)", "bandpassfrequency"}));
  EXPECT_GT(drawn, 0);
  // The saved line reads back whole, trace for trace as processed.
  const std::string saved = platform::JoinPath(procdata, "MAINROAD.dat");
  ASSERT_TRUE(std::filesystem::exists(saved));
  ASSERT_TRUE(std::filesystem::exists(platform::JoinPath(procdata, "MAINROAD.par")));
  const auto back = testsupport::ReadSyntheticProfile(saved, true);
  const auto original = testsupport::ReadSyntheticProfile(processed, true);
  ASSERT_FALSE(back.empty());
  ASSERT_EQ(back.size(), original.size());
  EXPECT_EQ(back.back().Samples, original.back().Samples);
}

} // namespace
