// The processing-flow viewer opened from the 2D window's View menu: the
// primary line's history listed, saved as a flow file without its offset
// corrections, exported as text (also for several profiles) and reset,
// all through the viewer's buttons while it runs modally.
#include "WindowTestFixture.h"

#include "analysis2d/ProcessingFlowViewer.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/analysis2d/ProcessingFlowForm.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using platform::Dialogs;
namespace fs = std::filesystem;

// Runs the processing-flow viewer against histories stored in real parameter files. Entry builds
// one step record with everything it does not set at zero, WriteHistory puts such records into a
// line's file by way of the global Header, and OpenViewer queues a callback that presses the
// viewer's buttons while it is open. Since WriteHistory redirects Header, both histories are
// written before the primary line is opened. The tests then read back the saved flow, the exported
// text or the header.
TProcessingStepRecord Entry(const std::string& name, std::array<float, 4> values, std::int16_t option1) {
  TProcessingStepRecord r{};
  SetStepRecordName(r, name);
  // The size comes from the record's field, which must not be larger than the four floats passed
  // in.
  std::memcpy(r.FilterValues, values.data(), sizeof r.FilterValues);
  r.Options[0] = option1;
  return r;
}

class ProcessingFlowFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    env = std::make_unique<testsupport::ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    Windows.DataAnalysis->show();
    for (const char* name : {"LINE1.02T", "LINE2.02T"})
      window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA"), name, {});
    input = project.Processed("LINE1.02T");
    // The offset correction stands between two other steps, so taking it out has to close a gap.
    WriteHistory(input, {Entry("bandpassbutterworth", {50, 100, 400, 800}, 1),
                         Entry("correct for offset", {0, 0, 0, 0}, 0), Entry("AGC-gain", {5, 0, 0, 0}, 2)});
    WriteHistory(project.Processed("LINE2.02T"), {Entry("dewow", {3, 0, 0, 0}, 0)});
    // WriteHistory left Header on LINE2.02T; opening LINE1.02T makes it the primary line.
    window2dtest::ChooseFiles({input});
    Windows.DataAnalysis->procdata1->trigger();
    ASSERT_EQ(Header.DataFileNames[1], input);
  }
  void TearDown() override {
    env.reset();
    window2dtest::ResetWindowGlobals();
    ProcessingFlowViewer = TProcessingFlowViewerState{};
  }
  static void WriteHistory(const std::string& dataFile, const std::vector<TProcessingStepRecord>& steps) {
    Header.DataFileNames[1] = dataFile;
    Header.ParameterFileName = Header.FourthParameterFileName = ParameterFileNameOf(dataFile);
    // Reads the existing header first, so that writing it back changes the flow and keeps the
    // other values such as the sample count.
    ReadFileHeaderRecord(1, 1, 0);
    Header.ProcessingFlow = TProcessingFlow{};
    // The number of steps is not checked against the size of the flow, so callers must pass no
    // more than it holds.
    for (std::size_t k = 0; k < steps.size(); ++k)
      Header.ProcessingFlow[k] = steps[k];
    Header.OutputParameterFileName = Header.ParameterFileName;
    ASSERT_TRUE(WriteFileHeaderRecord(false));
  }
  // Opens the viewer from the menu; what runs while it is open.
  void OpenViewer(const std::function<void(TProcFlow1Form&)>& whileOpen) {
    // Current is read inside the callback because the form exists only once the viewer has been
    // opened.
    Dialogs::QueueModal("ProcFlow1Form", [whileOpen] {
      whileOpen(*TProcFlow1Form::Current);
      return static_cast<int>(platform::mrOk);
    });
    // The viewer is modal, so the trigger returns after the callback has finished and the checks
    // that follow OpenViewer see its results.
    Windows.DataAnalysis->findChild<QAction*>("ProcessingFlow1")->trigger();
  }
  // The row must exist: item() gives null past the end of the list.
  static std::string Line(TProcFlow1Form& f, int row) { return f.ListBox1->item(row)->text().toStdString(); }
  static void Click(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
  }

  window2dtest::TProject project;
  std::unique_ptr<testsupport::ShellEnvironment> env;
  std::string input;
};

} // namespace

TEST_F(ProcessingFlowFormTest, TheHistoryIsListedAndSavedWithoutItsOffsetCorrections) {
  OpenViewer([this](TProcFlow1Form& f) {
    // The file name, an empty line and 40 steps make 42 rows.
    EXPECT_EQ(f.ListBox1->count(), 42);
    EXPECT_EQ(Line(f, 0), "file: " + input);
    EXPECT_EQ(Line(f, 1), "");
    // The four filter values, an empty field, then eight options, of which Entry sets only the
    // first.
    EXPECT_EQ(Line(f, 2), "bandpassbutterworth / 50 / 100 / 400 / 800 / / 1 / 0 / 0 / 0 / 0 / 0 / 0 / 0");
    EXPECT_EQ(Line(f, 3), "correct for offset / 0 / 0 / 0 / 0 / / 0 / 0 / 0 / 0 / 0 / 0 / 0 / 0");
    // The three steps fill rows 2 to 4, so row 5 is the first unused one.
    EXPECT_EQ(Line(f, 5), "");
    Dialogs::QueueInput("history");
    Click(f.SaveButton);
    // Saving also changes the open list: the AGC step moves up from row 4 to row 3.
    EXPECT_EQ(Line(f, 3), "AGC-gain / 5 / 0 / 0 / 0 / / 2 / 0 / 0 / 0 / 0 / 0 / 0 / 0");
  });
  TProcessingFlow saved{};
  ASSERT_TRUE(LoadProcessingFlowFile(project.dir.file("history.PFL"), saved));
  EXPECT_EQ(StepRecordName(saved[1]), "AGC-gain");
  // Three steps less the offset correction leave two, at indices 0 and 1.
  EXPECT_FALSE(StepRecordUsed(saved[2]));
}

TEST_F(ProcessingFlowFormTest, ExportWritesFortyOneLinesPerProfile) {
  OpenViewer([this](TProcFlow1Form& f) {
    Dialogs::QueueInput("one");
    Click(f.ExportToAscii);
    // Switches from the primary line to a choice of several files, so the second export also asks
    // for the files.
    Click(f.ExportToAsciiSeveralFiles);
    Dialogs::QueueInput("many");
    Dialogs::QueueModal("OpenFileDialog1", [this] {
      // The primary line is named twice on purpose: each entry gets its own block, so three blocks
      // are expected.
      ProcessingFlowViewer.ChosenFiles = {input, project.Processed("LINE2.02T"), input};
      return static_cast<int>(platform::mrOk);
    });
    Click(f.ExportToAscii);
  });
  std::vector<std::string> one, many;
  ASSERT_TRUE(platform::ReadTextLines(project.dir.file("one.PFL.txt"), one));
  ASSERT_TRUE(platform::ReadTextLines(project.dir.file("many.PFL.txt"), many));
  // The file name and 40 steps, without the empty line that the list shows.
  ASSERT_EQ(one.size(), 41u);
  // The text export writes four options per step, where the list shows eight.
  EXPECT_EQ(one[1], "bandpassbutterworth / 50 / 100 / 400 / 800 / / 1 / 0 / 0 / 0");
  ASSERT_EQ(many.size(), 3 * 41u);
  // The first block takes indices 0 to 40, so the second begins at 41.
  EXPECT_EQ(many[41], "file: " + project.Processed("LINE2.02T"));
  EXPECT_EQ(many[42], "dewow / 3 / 0 / 0 / 0 / / 0 / 0 / 0 / 0");
  // The primary line is current again.
  EXPECT_EQ(Header.DataFileNames[1], input);
}

TEST_F(ProcessingFlowFormTest, ResetEmptiesTheHistoryAndKeepsTheHeader) {
  const std::int32_t samples = Header.SamplesPerTrace;
  OpenViewer([](TProcFlow1Form& f) {
    // Answering no must leave the list as it was; only the yes further down empties it.
    Dialogs::QueueAnswer(platform::mrNo);
    Click(f.ResetButton);
    EXPECT_EQ(Line(f, 2).substr(0, 19), "bandpassbutterworth");
    Dialogs::QueueAnswer(platform::mrYes);
    Click(f.ResetButton);
    EXPECT_EQ(Line(f, 2), "");
    Click(f.CloseButton);
  });
  // Puts a used step into memory first, so the check passes only if the reread brings an empty
  // flow from the file.
  Header.ProcessingFlow[0] = Entry("x", {0, 0, 0, 0}, 0);
  ReadFileHeaderRecord(1, 1, 0);
  EXPECT_FALSE(StepRecordUsed(Header.ProcessingFlow[0]));
  EXPECT_EQ(Header.SamplesPerTrace, samples);
}
