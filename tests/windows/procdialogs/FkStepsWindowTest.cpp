// The fk steps in the running program: "fk filter" run as the trace-editing
// dialog's Start runs it, with the 2D window and the image window up, ends
// with the "filtered fk-section" window open and the 2D window replotted;
// "fk migration (Stolt)" through the real filter dialog becomes the second
// line, and a velocity of 0 is refused.
#include "WindowTestFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "procdialogs/DialogVariants.h"
#include "model/EditValues.h"
#include "processing/FkFilterStep.h"
#include "processing/TraceEditDispatcher.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/analysis2d/ProcessingMenu.h"
#include "windows/graphics/ShowImageForm.h"
#include "windows/procdialogs/OneDProcessingForm.h"
#include "windows/procdialogs/TraceInterpolationForm.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using platform::Dialogs;
namespace fs = std::filesystem;

class FkStepsWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    StepGlobals = TStepGlobals{};
    FilterDialogVariant.fill(false);
    TraceEditDialogVariant.fill(false);
    env = std::make_unique<testsupport::ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    // The project directory is set before WriteLine, whose target folder ROHDATA is derived from
    // it.
    Settings.ProjectDirectory = project.dir.str();
    Windows.DataAnalysis->show();
    window2dtest::TLine line;
    line.FormatCode = 3;
    line.Samples = 64;
    line.Traces = 32;
    line.TimeIncrement = 1;
    // Two plane waves of opposite dip.
    line.Sample = [](int t, int i) {
      // Both waves run through whole cycles, 6 and 10 over the 64 samples and 5 and 4 over the 32
      // traces, so each has its energy at one frequency and wavenumber. The opposite signs of the
      // trace terms give the opposite dips.
      return static_cast<float>(1000 * std::cos(2 * M_PI * (6 * (i - 1) / 64.0 - 5 * (t - 1) / 32.0)) +
                                500 * std::cos(2 * M_PI * (10 * (i - 1) / 64.0 + 4 * (t - 1) / 32.0)));
    };
    input = project.Raw("LINE1.DAT");
    window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LINE1.DAT", line);
    // The answer is queued first because the menu action asks for the file while it runs.
    window2dtest::ChooseFiles({input});
    Windows.DataAnalysis->rohdata1->trigger();
    ASSERT_EQ(Header.DataFileNames[1], input);
  }
  void TearDown() override {
    env.reset();
    window2dtest::ResetWindowGlobals();
    StepGlobals = TStepGlobals{};
    FilterDialogVariant.fill(false);
    TraceEditDialogVariant.fill(false);
  }
  QAction* Item(const char* name) { return Windows.DataAnalysis->findChild<QAction*>(name); }
  template <typename T> T* Find(QWidget* parent, const char* name) {
    T* w = parent->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // The click lands near the left edge at mid height, where a radio button has its indicator; a
  // push button takes it there too. A null button fails the test but leaves only this helper, so
  // the caller goes on.
  void Click(QAbstractButton* b) {
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
  }
  bool InProcData(const std::string& name) const {
    return fs::exists(project.dir.path() / "PROCDATA" / name);
  }

  window2dtest::TProject project;
  std::unique_ptr<testsupport::ShellEnvironment> env;
  std::string input;
};

} // namespace

TEST_F(FkStepsWindowTest, TheFkFilterShowsTheFilteredSectionAndReplotsThe2DWindow) {
  ASSERT_TRUE(FkFilterStep.ReplotDataAnalysis) << "the 2D window sets its hooks";
  int replots = 0;
  // The window's own hook is copied before it is replaced and is still called, so the real replot
  // runs and is counted.
  const auto replot = FkFilterStep.ReplotDataAnalysis;
  FkFilterStep.ReplotDataAnalysis = [&] {
    ++replots;
    replot();
  };
  // The spectrum and the filter as the trace-editing dialog starts them.
  ProjectNameInputs.SavedInputDataFileName = input;
  StepGlobals.StepName = "fk spectrum";
  StepGlobals.StepDialogCode = 10;
  // The ranges 1 to 32 and 1 to 64 match the 32 traces and 64 samples written in SetUp.
  StepGlobals.StepFilterValue1 = 1;
  StepGlobals.StepFilterValue2 = 32;
  StepGlobals.StepFilterValue3 = 1;
  StepGlobals.StepFilterValue4 = 64;
  TraceIo.OutputDataFileName = (project.dir.path() / "DUMMYFK.DAT").string();
  Header.OutputParameterFileName = (project.dir.path() / "DUMMYFK.PAR").string();
  bool abort = false, found = false;
  RunTraceEditStep(abort, ProcessingStatus.CancelRequested, found, nullptr, nullptr, nullptr, nullptr, false,
                   true);
  ASSERT_TRUE(fs::exists(project.dir.path() / "DUMMYFK.DAT")) << Dialogs::LastText();
  const std::string spectrum = TraceIo.OutputDataFileName;
  Header.DataFileNames[1] = spectrum;
  Header.ParameterFileName = ParameterFileNameOf(spectrum);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 0, 0);
  // The four corners enclose traces 1 to 16, half of the 32, and values from 0 to 500. The table
  // is emptied first so that no earlier entry joins them.
  EditValueTable = TEditValueTable{};
  for (const auto& [trace, f] : std::vector<std::pair<int, float>>{{1, 0}, {1, 500}, {16, 500}, {16, 0}})
    AppendEditValue(trace, f);
  StepGlobals.StepName = "fk filter";
  StepGlobals.ProcessingLabel = 0;
  RunTraceEditStep(abort, ProcessingStatus.CancelRequested, found, nullptr, nullptr, nullptr, nullptr, true,
                   true);
  EXPECT_TRUE(InProcData("LINE1.00T")) << Dialogs::LastText();
  EXPECT_GE(replots, 1);
  TShowImageForm* image = Windows.ShowImageForm;
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->isVisible());
  EXPECT_EQ(image->windowTitle().toStdString(), kFkSectionCaption);
  EXPECT_EQ(ShowImage.ShowImageKind, 6);
  // The section shown keeps the 32 traces but has 32 samples, half of the line's 64.
  EXPECT_NE(image->Label1->text().toStdString().find("DUMMYFK.DAT / traces: 32 / samples: 32"),
            std::string::npos)
      << image->Label1->text().toStdString();
  image->hide();
}

TEST_F(FkStepsWindowTest, StoltMigrationFromTheFilterDialogBecomesTheSecondLine) {
  Item("Migration1")->trigger();
  TOneDProcessing& dialog = *Windows.OneDProcessing;
  Click(dialog.StepButton("fk migration (Stolt)"));
  // FilterEdits counts from 0 and the step values from 1, so field 1 fills StepFilterValue2.
  QLineEdit* velocity = dialog.FilterEdits[1];
  velocity->setFocus();
  velocity->selectAll();
  QTest::keyClick(velocity, Qt::Key_Delete);
  QTest::keyClicks(velocity, "0.1");
  EXPECT_NEAR(StepGlobals.StepFilterValue2, 0.1f, 1e-6);
  Click(dialog.Start);
  EXPECT_TRUE(InProcData("LINE1.00T")) << Dialogs::LastText();
  EXPECT_EQ(Header.DataFileNames[2], project.Processed("LINE1.00T"));
  EXPECT_TRUE(PlotSettings.ShowSecondLine);
  // Velocity 0 is refused: the message, no further profile.
  velocity->setFocus();
  velocity->selectAll();
  QTest::keyClick(velocity, Qt::Key_Delete);
  QTest::keyClicks(velocity, "0");
  // Messages of the first run are dropped, so the text checked below can come only from this
  // Start.
  Dialogs::Reset();
  Dialogs::EnableTestMode();
  Click(dialog.Start);
  EXPECT_EQ(Dialogs::LastText(), "velocity smaller/equal 0");
  // LINE1.00T is there from the first run, so a second output is looked for under the next label.
  EXPECT_FALSE(InProcData("LINE1.01T"));
  dialog.hide();
}
