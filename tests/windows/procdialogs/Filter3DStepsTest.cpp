// The 3D tools of the filter dialog run through its real controls on a 3D
// file whose lines change ensemble number: the step button clicked, the
// values typed, Start pressed; the result becomes the second line of the
// 2D window.
#include "WindowTestFixture.h"

#include "datafile/ProjectTree.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "procdialogs/DialogVariants.h"
#include "support/ShellTestSupport.h"
#include "support/SyntheticProfile.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/procdialogs/OneDProcessingForm.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

using platform::Dialogs;
namespace fs = std::filesystem;

// Three lines of 8, 7 and 8 traces; sample i of trace t is 10 * line + i.
constexpr int kLineLengths[] = {8, 7, 8};
int LineOf(int t) {
  int line = 1;
  for (int first = 1; line < 3 && t >= first + kLineLengths[line - 1]; ++line) first += kLineLengths[line - 1];
  return line;
}

class Filter3DStepsTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    StepGlobals = TStepGlobals{};
    FilterDialogVariant.fill(false);
    env = std::make_unique<testsupport::ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    Windows.DataAnalysis->show();
    window2dtest::TLine line;
    line.FormatCode = 3;
    line.Samples = 12;
    line.Traces = 23;
    line.Sample = [](int t, int i) { return static_cast<float>(10 * LineOf(t) + i); };
    line.Trace = [](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = 100 + LineOf(t); };
    line.Parameters = [] { Header.LineIncrement = 1; };
    input = project.Raw("CUBE1.DAT");
    window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "CUBE1.DAT", line);
    window2dtest::ChooseFiles({input});
    Windows.DataAnalysis->rohdata1->trigger();
    ASSERT_EQ(Header.DataFileNames[1], input);
    Windows.DataAnalysis->findChild<QAction*>("N2DFilter1")->trigger();
    ASSERT_TRUE(Dialog().isVisible());
  }
  void TearDown() override {
    env.reset();
    window2dtest::ResetWindowGlobals();
    StepGlobals = TStepGlobals{};
    FilterDialogVariant.fill(false);
  }

  TOneDProcessing& Dialog() { return *Windows.OneDProcessing; }
  void Type(int field, const QString& text) {
    QLineEdit* edit = Dialog().FilterEdits[field];
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }

  window2dtest::TProject project;
  std::unique_ptr<testsupport::ShellEnvironment> env;
  std::string input;
};

struct TStepCase {
  const char* Step;
  std::vector<QString> Fields;
  int Traces;
  // Sample i (from 1) of output trace t (from 1).
  std::function<float(int t, int i)> Expected;
};

// Clicks the step, types its fields, presses Start with the label and
// reads the output (which became the second line).
std::vector<testsupport::TTraceCopy> RunStep(TOneDProcessing& dialog, const TStepCase& c, int label,
                                             const window2dtest::TProject& project,
                                             const std::function<void(int, const QString&)>& type) {
  Dialogs::Reset();
  EXPECT_NE(dialog.StepButton(c.Step), nullptr);
  if (dialog.StepButton(c.Step) == nullptr) return {};
  QTest::mouseClick(dialog.StepButton(c.Step), Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(StepGlobals.StepName, c.Step);
  for (std::size_t f = 0; f < c.Fields.size(); ++f) type(static_cast<int>(f), c.Fields[f]);
  dialog.ProcessingLabelSpinEdit->setValue(label);
  QTest::mouseClick(dialog.Start, Qt::LeftButton, {}, QPoint(4, 4));
  char ext[8];
  std::snprintf(ext, sizeof ext, ".%02dT", label);
  const std::string output = project.Processed("CUBE1" + std::string(ext));
  for (const platform::TShownMessage& m : Dialogs::Shown()) ADD_FAILURE() << "shown: " << m.Text;
  EXPECT_TRUE(fs::exists(output));
  EXPECT_EQ(Header.DataFileNames[2], output);
  EXPECT_TRUE(PlotSettings.ShowSecondLine);
  return fs::exists(output) ? testsupport::ReadSyntheticProfile(output, true) : std::vector<testsupport::TTraceCopy>{};
}

// The 3D migrations of the migration dialog over a summation area of one
// trace: the diffraction stack doubles every sample (one trace summed, the
// factor 2/N), the Kirchhoff migration gives a finite derivative; both keep
// the input's traces, the missing position of the short line included.
TEST_F(Filter3DStepsTest, TheMigrationsRunFromTheMigrationDialog) {
  Windows.DataAnalysis->findChild<QAction*>("Migration1")->trigger();
  ASSERT_TRUE(Dialog().isVisible());
  const std::vector<TStepCase> cases = {
      {"3D-diffraction stack", {"0", "1", "0", "1000"}, 23,
       [](int t, int i) { return 2.0f * static_cast<float>(10 * LineOf(t) + i); }},
      {"3D-Kirchh. migration", {"0", "1", "0", "1000"}, 23, nullptr},
  };
  int label = 5;
  for (const TStepCase& c : cases) {
    SCOPED_TRACE(c.Step);
    const auto traces = RunStep(Dialog(), c, label++, project, [this](int f, const QString& text) { Type(f, text); });
    ASSERT_EQ(traces.size(), static_cast<std::size_t>(c.Traces));
    for (int t = 1; t <= c.Traces; ++t)
      for (int i = 1; i <= 12; ++i) {
        const float v = traces[t - 1].Samples[i];
        ASSERT_TRUE(std::isfinite(v)) << t << "/" << i;
        if (c.Expected) EXPECT_FLOAT_EQ(v, c.Expected(t, i)) << t << "/" << i;
      }
  }
}

TEST_F(Filter3DStepsTest, EachStepRunsFromStartAndBecomesTheSecondLine) {
  const std::vector<TStepCase> cases = {
      // Lines 1 and 2 for line 1 (even length: one more after the centre;
      // position 8, which line 2 lacks, counts it as 0), 2 and 3 for line 2,
      // line 3 alone; samples and traces untouched.
      {"average 3D-filter",
       {"1", "1", "2"},
       23,
       [](int t, int i) {
         const int l = LineOf(t);
         if (t == 8) return (10.0f + i) / 2;
         return static_cast<float>(i + (l == 3 ? 30.0 : 10.0 * l + 5));
       }},
      // Twice the lines: 5 line positions of 8 traces; position 8 of line 2
      // is 0 and the lines beside it are interpolated towards it.
      {"expand 3D-file",
       {"1", "2"},
       40,
       [](int t, int i) {
         const int e = (t - 1) / 8 + 1, m = (t - 1) % 8 + 1;
         const float line[5] = {10.0f + i, 15.0f + i, 20.0f + i, 25.0f + i, 30.0f + i};
         const float last[5] = {10.0f + i, (10.0f + i) / 2, 0, (30.0f + i) / 2, 30.0f + i};
         return m == 8 ? last[e - 1] : line[e - 1];
       }},
  };
  int label = 1;
  for (const TStepCase& c : cases) {
    SCOPED_TRACE(c.Step);
    const auto traces = RunStep(Dialog(), c, label++, project, [this](int f, const QString& text) { Type(f, text); });
    ASSERT_EQ(traces.size(), static_cast<std::size_t>(c.Traces));
    for (int t = 1; t <= c.Traces; ++t)
      for (int i = 1; i <= 12; ++i) EXPECT_FLOAT_EQ(traces[t - 1].Samples[i], c.Expected(t, i)) << t << "/" << i;
  }
}

} // namespace

namespace {

// Cancel pressed at the run's first look at the window system: each 3D step
// stops; what it leaves as the second line is a whole file whose parameter
// file names exactly its traces, or nothing.
TEST_F(Filter3DStepsTest, CancelDuringTheStepsLeavesNoBrokenOutput) {
  const struct {
    const char* Action;
    TStepCase Step;
  } cases[] = {
      {"N2DFilter1", {"average 3D-filter", {"1", "1", "2"}, 23, nullptr}},
      {"N2DFilter1", {"expand 3D-file", {"1", "2"}, 40, nullptr}},
      {"Migration1", {"3D-diffraction stack", {"0", "1", "0", "1000"}, 23, nullptr}},
      {"Migration1", {"3D-Kirchh. migration", {"0", "1", "0", "1000"}, 23, nullptr}},
  };
  int label = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Step.Step);
    Windows.DataAnalysis->findChild<QAction*>(c.Action)->trigger();
    ASSERT_TRUE(Dialog().isVisible());
    Dialogs::Reset();
    Header.DataFileNames[2].clear();
    QTest::mouseClick(Dialog().StepButton(c.Step.Step), Qt::LeftButton, {}, QPoint(4, 4));
    for (std::size_t f = 0; f < c.Step.Fields.size(); ++f) Type(static_cast<int>(f), c.Step.Fields[f]);
    Dialog().ProcessingLabelSpinEdit->setValue(label);
    ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelRequested = true; };
    QTest::mouseClick(Dialog().Start, Qt::LeftButton, {}, QPoint(4, 4));
    ProcessingStatus.OnProcessMessages = nullptr;
    char ext[8];
    std::snprintf(ext, sizeof ext, ".%02dT", label++);
    const std::string output = project.Processed("CUBE1" + std::string(ext));
    if (!Header.DataFileNames[2].empty()) {
      EXPECT_EQ(Header.DataFileNames[2], output);
      ASSERT_TRUE(fs::exists(output) && fs::exists(ParameterFileNameOf(output)));
      const auto traces = testsupport::ReadSyntheticProfile(output, true);
      Header.ParameterFileName = ParameterFileNameOf(output);
      ReadFileHeaderRecord(1, 0, 0);
      EXPECT_EQ(static_cast<int>(traces.size()), Header.TraceCount);
      EXPECT_LE(static_cast<int>(traces.size()), c.Step.Traces);
    } else {
      EXPECT_FALSE(fs::exists(output) && fs::exists(ParameterFileNameOf(output)));
    }
    EXPECT_TRUE(Dialog().isEnabled());
    ProcessingStatus.CancelRequested = false;
  }
}

} // namespace
