// The migrations of the filter dialog started through its real controls:
// the step button clicked, the velocity source chosen, values typed, Start
// pressed, the file dialogs answered through the dialog facade; the result
// becomes the second line of the 2D window and a 2D velocity file shows in
// the image window.
#include "WindowTestFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "procdialogs/DialogVariants.h"
#include "procdialogs/FilterDialog.h"
#include "signal/VelocityFile1D.h"
#include "support/ShellTestSupport.h"
#include "support/SyntheticProfile.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/graphics/ShowImageForm.h"
#include "windows/procdialogs/OneDProcessingForm.h"
#include "windows/processing/ProcessingStatusForm.h"
#include "windows/shell/CloseDuringRun.h"
#include "processing/TraceLoopWorkers.h"

#include <QAction>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWindow>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <filesystem>

namespace {

using platform::Dialogs;
namespace fs = std::filesystem;

inline constexpr double kPi = 3.14159265358979323846;

// A point diffractor 0.5 m under trace 20 of 60 traces 0.05 m apart, at
// 0.1 m/ns (100 m/us, the velocity unit of ns profiles): apex at 10 ns, sample 51 of 0.2 ns samples.
float Diffractor(int t, int i) {
  const double x = (t - 20) * 0.05, arrival = 2 * std::sqrt(0.25 + x * x) / 0.1;
  const double a = kPi * 0.5 * ((i - 1) * 0.2 - arrival);
  return static_cast<float>(1000 * (1 - 2 * a * a) * std::exp(-a * a));
}

class MigrationStartTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    StepGlobals = TStepGlobals{};
    VelocityFunctions = TVelocityFunctionGlobals{};
    FilterDialogVariant.fill(false);
    env = std::make_unique<testsupport::ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    Windows.DataAnalysis->show();
    window2dtest::TLine line;
    line.FormatCode = 3;
    line.Samples = 100;
    line.Traces = 60;
    line.TraceIncrement = 0.05f;
    line.TimeIncrement = 0.2f;
    line.Sample = Diffractor;
    input = project.Raw("LINE1.DAT");
    window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LINE1.DAT", line);
    testsupport::WriteText(project.Raw("A.VEL"), "a\nl\n0 0\n0 100\n100 100\n");
    testsupport::WriteText(project.Raw("B.VEL"), "b\nl\n3 0\n0 100\n100 100\n");
    testsupport::WriteText(project.Raw("MODEL.2DM"), "   2\nA.VEL\nB.VEL\n");
    testsupport::WriteText(project.dir.file("top1.txt"), "-1 0 0\n10 0 0\n");
    window2dtest::ChooseFiles({input});
    Windows.DataAnalysis->rohdata1->trigger();
    ASSERT_EQ(Header.DataFileNames[1], input);
    Windows.DataAnalysis->findChild<QAction*>("Migration1")->trigger();
    ASSERT_TRUE(Dialog().isVisible());
  }
  void TearDown() override {
    env.reset();
    window2dtest::ResetWindowGlobals();
    StepGlobals = TStepGlobals{};
    VelocityFunctions = TVelocityFunctionGlobals{};
    FilterDialogVariant.fill(false);
  }

  TOneDProcessing& Dialog() { return *Windows.OneDProcessing; }
  void Click(const char* name) {
    auto* b = Dialog().findChild<QAbstractButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isVisible()) << name;
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
  }
  void Type(int field, const QString& text) {
    QLineEdit* edit = Dialog().FilterEdits[field];
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
  // The next file dialog of the filter dialog answers with file.
  static void Answer(const std::string& file) {
    Dialogs::QueueModal("OpenFileDialog1", [file] {
      FilterDialog.OpenFileDialog1.FileName = file;
      return static_cast<int>(platform::mrOk);
    });
  }
  std::vector<std::string> ProcFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(project.dir.path() / "PROCDATA"))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  window2dtest::TProject project;
  std::unique_ptr<testsupport::ShellEnvironment> env;
  std::string input;
};

struct TMigrationCase {
  const char* Step;
  std::vector<const char*> Options; // option buttons clicked in order
  std::vector<QString> Fields;      // typed into the fields 1..
  std::string VelocityInput;        // the file the velocity dialog answers with ("" none asked)
  bool VelocityShown;
};

TEST_F(MigrationStartTest, EachMigrationRunsFromStartAndBecomesTheSecondLine) {
  const std::string model = project.Raw("MODEL.2DM");
  const std::vector<TMigrationCase> cases = {
      {"diffraction stack", {}, {"9", "100", "0", "19.8"}, "", false},
      {"Kirchhoff migration", {}, {"9", "100", "0", "19.8"}, "", false},
      {"topography migration", {}, {"9", "100", "0", "19.8"}, project.dir.file("top1.txt"), false},
      {"Kirchhoff 2D-veloc", {"RadioGroup1Item0"}, {"9", "", "0", "19.8"}, model, true},
      {"diffraction 2D-veloc", {"RadioGroup1Item0"}, {"9", "", "0", "19.8"}, model, true},
      {"FD-migration", {"RadioGroup1Item0"}, {"500", "", "0", "19.8"}, model, true},
      {"timedepth conversion",
       {"TimeDepthConversionRadioBoxItem0", "RadioGroup1Item0"},
       {"0", "1"},
       model,
       true},
      {"prestack migration", {"PrestackMigrationTraveltimesItem0"}, {"1", "100", "0", "10"}, "", false},
      {"prestack migration",
       {"PrestackMigrationTraveltimesItem1", "RadioGroup1Item0"},
       {"1", "100", "0", "10"},
       model,
       false},
  };
  int label = 1;
  for (const TMigrationCase& c : cases) {
    SCOPED_TRACE(std::string(c.Step) + " " + std::to_string(label));
    Dialogs::Reset();
    Windows.ShowImageForm->hide();
    fs::remove(project.Raw("VELOC0001.DAT"));
    ASSERT_NE(Dialog().StepButton(c.Step), nullptr);
    QTest::mouseClick(Dialog().StepButton(c.Step), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_EQ(StepGlobals.StepName, c.Step);
    for (const char* option : c.Options)
      Click(option);
    for (std::size_t f = 0; f < c.Fields.size(); ++f)
      if (!c.Fields[f].isEmpty()) Type(static_cast<int>(f), c.Fields[f]);
    Dialog().ProcessingLabelSpinEdit->setValue(label);
    if (!c.VelocityInput.empty()) Answer(c.VelocityInput);
    QTest::mouseClick(Dialog().Start, Qt::LeftButton, {}, QPoint(4, 4));
    char ext[8];
    std::snprintf(ext, sizeof ext, ".%02dT", label++);
    const std::string output = project.Processed("LINE1" + std::string(ext));
    for (const platform::TShownMessage& m : Dialogs::Shown()) {
      ADD_FAILURE() << "shown: " << m.Text;
    }
    EXPECT_EQ(Dialogs::ModalsRun().size(), c.VelocityInput.empty() ? 0u : 1u);
    ASSERT_TRUE(fs::exists(output));
    EXPECT_EQ(Header.DataFileNames[2], output);
    EXPECT_TRUE(PlotSettings.ShowSecondLine);
    EXPECT_TRUE(Windows.DataAnalysis->isEnabled());
    EXPECT_TRUE(Dialog().isEnabled());
    EXPECT_EQ(Windows.ShowImageForm->isVisible(), c.VelocityShown);
    if (c.VelocityShown) {
      EXPECT_EQ(Windows.ShowImageForm->windowTitle().toStdString(), "2D-velocity file");
      EXPECT_TRUE(fs::exists(project.Raw("VELOC0001.PAR")));
    }
    const std::vector<testsupport::TTraceCopy> traces = testsupport::ReadSyntheticProfile(output, true);
    ASSERT_FALSE(traces.empty());
    const bool depth =
        std::string(c.Step) == "timedepth conversion" || std::string(c.Step) == "prestack migration";
    EXPECT_EQ(Header.YAxisName.rfind("DEPTH[", 0) == 0, depth) << Header.YAxisName;
    double energy = 0;
    for (const auto& t : traces)
      for (std::size_t i = 1; i < t.Samples.size(); ++i) {
        ASSERT_TRUE(std::isfinite(t.Samples[i]));
        energy += std::fabs(t.Samples[i]);
      }
    EXPECT_GT(energy, 0);
    LoadFileHeaderOfSlot(1);
  }
}

// A long migration run from Start: while each output trace takes a while,
// the status window is painted with the run's lines and its real Cancel
// button, pressed from a timer, ends the run long before the first report
// of fifty traces; the output holds the traces written, as its parameter
// file says.
TEST_F(MigrationStartTest, ALongMigrationIsCancelledThroughTheStatusWindowsButton) {
  window2dtest::TLine line;
  line.FormatCode = 3;
  line.Samples = 6000;
  line.Traces = 600;
  line.TraceIncrement = 0.05f;
  line.TimeIncrement = 0.2f;
  line.Sample = Diffractor;
  window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LONG.DAT", line);
  window2dtest::ChooseFiles({project.Raw("LONG.DAT")});
  Windows.DataAnalysis->rohdata1->trigger();
  ASSERT_EQ(Header.DataFileNames[1], project.Raw("LONG.DAT"));
  if (!Dialog().isVisible()) Windows.DataAnalysis->findChild<QAction*>("Migration1")->trigger();
  ASSERT_TRUE(Dialog().isVisible());
  TProcessingStatusForm* status = Windows.ProcessingStatus;
  ASSERT_NE(status, nullptr);
  // One thread: every output trace is summed on the window's own thread.
  SetTraceLoopWorkerCount(1);
  QTest::mouseClick(Dialog().StepButton("Kirchhoff migration"), Qt::LeftButton, {}, QPoint(4, 4));
  ASSERT_EQ(StepGlobals.StepName, "Kirchhoff migration");
  Type(0, "1200");
  Type(1, "100");
  Type(2, "0");
  Type(3, "1199");
  Dialog().ProcessingLabelSpinEdit->setValue(7);
  Dialogs::Reset();
  bool pressed = false, painted = false;
  QString shown;
  QElapsedTimer clock;
  qint64 pressedAt = 0;
  // Pressed once the output is being written (its scratch file is there).
  QTimer press;
  QObject::connect(&press, &QTimer::timeout, status, [&] {
    if (pressed || fs::is_empty(project.dir.path() / "PROCDATA")) return;
    pressed = true;
    press.stop();
    painted = status->isVisible() && status->windowHandle() && status->windowHandle()->isExposed();
    shown = status->Memo1->toPlainText();
    pressedAt = clock.elapsed();
    QTest::mouseClick(status->CancelButton, Qt::LeftButton);
  });
  fs::create_directories(project.dir.path() / "PROCDATA");
  press.start(20);
  clock.start();
  QTest::mouseClick(Dialog().Start, Qt::LeftButton, {}, QPoint(4, 4));
  const qint64 endedAt = clock.elapsed();
  SetTraceLoopWorkerCount(0);
  ASSERT_TRUE(pressed);
  EXPECT_TRUE(painted);
  EXPECT_TRUE(shown.contains("Kirchhoff migration")) << shown.toStdString();
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_FALSE(status->isVisible());
  EXPECT_TRUE(Windows.DataAnalysis->isEnabled());
  EXPECT_TRUE(Dialog().isEnabled());
  // Ended after the press, before a first report of fifty traces.
  EXPECT_GE(endedAt, pressedAt);
  const std::string output = project.Processed("LONG.07T");
  ASSERT_TRUE(fs::exists(output));
  const std::vector<testsupport::TTraceCopy> traces = testsupport::ReadSyntheticProfile(output, true);
  EXPECT_LT(traces.size(), 50u);
  EXPECT_EQ(static_cast<std::int32_t>(traces.size()), Header.TraceCount);
  // The label had no output: the cancelled run's traces stay, and it says so.
  ASSERT_EQ(Dialogs::Shown().size(), 1u) << Dialogs::LastText();
  EXPECT_EQ(Dialogs::LastText(), "processing cancelled after " + std::to_string(traces.size()) + " of 600 traces: " +
                                     output + " holds the " + std::to_string(traces.size()) + " traces written");
  LoadFileHeaderOfSlot(1);
}

// Cancel pressed on the status window before the migration opens its
// files (while the topography file is chosen): the run stops at its first
// trace as a Cancel pressed later would, its output holding the traces
// written so far. The next run, not cancelled, is whole: the press does not
// outlive its run.
TEST_F(MigrationStartTest, ACancelPressedBeforeTheFilesAreOpenedStopsTheRunAndNotTheNext) {
  TProcessingStatusForm* status = Windows.ProcessingStatus;
  ASSERT_NE(status, nullptr);
  QTest::mouseClick(Dialog().StepButton("topography migration"), Qt::LeftButton, {}, QPoint(4, 4));
  ASSERT_EQ(StepGlobals.StepName, "topography migration");
  Type(0, "9");
  Type(1, "100");
  Type(2, "0");
  Type(3, "19.8");
  Dialog().ProcessingLabelSpinEdit->setValue(5);
  const std::string output = project.Processed("LINE1.05T");
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled early" : "the next run");
    Dialogs::Reset();
    bool pressed = false, fileThere = true;
    Dialogs::QueueModal("OpenFileDialog1", [&, cancel] {
      FilterDialog.OpenFileDialog1.FileName = project.dir.file("top1.txt");
      fileThere = fs::exists(output);
      if (cancel && status->isVisible() && status->CancelButton->isEnabled()) {
        QTest::mouseClick(status->CancelButton, Qt::LeftButton);
        pressed = ProcessingStatus.CancelRequested;
      }
      return static_cast<int>(platform::mrOk);
    });
    QTest::mouseClick(Dialog().Start, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(Dialogs::ModalsRun(), std::vector<std::string>{"OpenFileDialog1"});
    // Only the cancelled run says how far it came.
    if (!cancel)
      for (const platform::TShownMessage& m : Dialogs::Shown()) ADD_FAILURE() << "shown: " << m.Text;
    else
      EXPECT_EQ(Dialogs::Shown().size(), 1u) << Dialogs::LastText();
    EXPECT_FALSE(status->isVisible());
    EXPECT_TRUE(Dialog().isEnabled());
    EXPECT_EQ(ProcessingStatus.CancelRequested, cancel);
    ASSERT_TRUE(fs::exists(output));
    const std::vector<testsupport::TTraceCopy> traces = testsupport::ReadSyntheticProfile(output, true);
    EXPECT_EQ(static_cast<std::int32_t>(traces.size()), Header.TraceCount);
    if (cancel) {
      ASSERT_TRUE(pressed);
      EXPECT_FALSE(fileThere); // pressed before any output
      EXPECT_LT(traces.size(), 60u);
    } else {
      EXPECT_EQ(traces.size(), 60u);
    }
    LoadFileHeaderOfSlot(1);
  }
}

TEST_F(MigrationStartTest, ACancelledVelocityChoiceOrPreparationRunsNothing) {
  QTest::mouseClick(Dialog().StepButton("Kirchhoff 2D-veloc"), Qt::LeftButton, {}, QPoint(4, 4));
  Click("RadioGroup1Item0");
  Type(0, "9");
  // The file dialog cancelled.
  Dialogs::Reset();
  QTest::mouseClick(Dialog().Start, Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(Dialogs::ModalsRun(), std::vector<std::string>{"OpenFileDialog1"});
  EXPECT_TRUE(ProcFiles().empty());
  EXPECT_FALSE(PlotSettings.ShowSecondLine);
  EXPECT_TRUE(Windows.DataAnalysis->isEnabled());
  // Cancel pressed while the velocity file is made (its tick after 50 traces).
  ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelRequested = true; };
  Answer(project.Raw("MODEL.2DM"));
  QTest::mouseClick(Dialog().Start, Qt::LeftButton, {}, QPoint(4, 4));
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(ProcFiles().empty());
  EXPECT_FALSE(PlotSettings.ShowSecondLine);
  EXPECT_TRUE(Dialog().isEnabled());
  // A model list that names no model.
  testsupport::WriteText(project.Raw("EMPTY.2DM"), "   0\n");
  Dialogs::Reset();
  Answer(project.Raw("EMPTY.2DM"));
  QTest::mouseClick(Dialog().Start, Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(Dialogs::LastText(), "no 1D-models found");
  EXPECT_TRUE(ProcFiles().empty());
  // An adaptation file that is not there.
  Click("RadioGroup1Item1");
  Dialogs::Reset();
  Answer(project.Raw("A.hyp"));
  QTest::mouseClick(Dialog().Start, Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_NE(Dialogs::LastText().find("A.hyp"), std::string::npos) << Dialogs::LastText();
  EXPECT_TRUE(ProcFiles().empty());
}

// The velocities of an adaptation file, one hyperbola of 100 m/us, are the
// constant 100 m/us of the model list: the velocity files agree to the
// last bit of a single and the migrated lines to single precision.
TEST_F(MigrationStartTest, AnAdaptationFileMigratesAsTheSameVelocitiesTypedIntoAModel) {
  // The binary adaptation file: 40 header bytes (the x weight first), then
  // 500 items of 56 bytes; one in use.
  std::string bytes(40 + 500 * 56, '\0');
  const float xWeight = 1;
  std::memcpy(bytes.data(), &xWeight, 4);
  const std::int32_t kind = 0;
  const float velocity = 100, x = 1.0f, t = 10;
  std::memcpy(bytes.data() + 40, &kind, 4);
  std::memcpy(bytes.data() + 40 + 28, &velocity, 4);
  std::memcpy(bytes.data() + 40 + 32, &x, 4);
  std::memcpy(bytes.data() + 40 + 36, &t, 4);
  testsupport::WriteText(project.Raw("ONE.HYP"), bytes);
  const auto readAll = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string velocities[2];
  std::vector<testsupport::TTraceCopy> traces[2];
  const char* sources[] = {"RadioGroup1Item0", "RadioGroup1Item1"};
  const std::string files[] = {project.Raw("MODEL.2DM"), project.Raw("ONE.HYP")};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(sources[k]);
    Dialogs::Reset();
    QTest::mouseClick(Dialog().StepButton("Kirchhoff 2D-veloc"), Qt::LeftButton, {}, QPoint(4, 4));
    Click(sources[k]);
    Type(0, "9");
    Type(2, "0");
    Type(3, "19.8");
    Dialog().ProcessingLabelSpinEdit->setValue(k + 1);
    Answer(files[k]);
    QTest::mouseClick(Dialog().Start, Qt::LeftButton, {}, QPoint(4, 4));
    for (const platform::TShownMessage& m : Dialogs::Shown())
      ADD_FAILURE() << "shown: " << m.Text;
    velocities[k] = readAll(project.Raw("VELOC0001.DAT"));
    traces[k] = testsupport::ReadSyntheticProfile(project.Processed(k == 0 ? "LINE1.01T" : "LINE1.02T"), true);
    ASSERT_FALSE(traces[k].empty());
    LoadFileHeaderOfSlot(1);
  }
  ASSERT_EQ(velocities[0].size(), velocities[1].size());
  ASSERT_EQ(traces[0].size(), traces[1].size());
  double peak = 0, worst = 0;
  for (std::size_t t = 0; t < traces[0].size(); ++t) {
    ASSERT_EQ(traces[0][t].Samples.size(), traces[1][t].Samples.size());
    for (std::size_t i = 1; i < traces[0][t].Samples.size(); ++i) {
      peak = std::max(peak, std::fabs(double(traces[0][t].Samples[i])));
      worst = std::max(worst, std::fabs(double(traces[0][t].Samples[i]) - traces[1][t].Samples[i]));
    }
  }
  EXPECT_GT(peak, 0);
  EXPECT_LE(worst, 1e-4 * peak);
  // The file's adaptations are the ones now in hand.
  ASSERT_EQ(VelocityFunctions.AdaptationItems.size(), 1u);
  EXPECT_FLOAT_EQ(VelocityFunctions.AdaptationItems[0].Velocity, 100);
}

// The 2D window closed with its close box while a Kirchhoff migration of its
// line runs from the filter dialog: the window stays until the run has
// returned (the close stops it as Cancel does), then it goes and the
// filter dialog that works on its line goes with it: no Start is left that
// would run on a window no longer shown.
TEST_F(MigrationStartTest, TheTwoDWindowClosedDuringAMigrationGoesAfterItWithItsDialog) {
  window2dtest::TLine line;
  line.FormatCode = 3;
  line.Samples = 6000;
  line.Traces = 600;
  line.TraceIncrement = 0.05f;
  line.TimeIncrement = 0.2f;
  line.Sample = Diffractor;
  window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LONG.DAT", line);
  window2dtest::ChooseFiles({project.Raw("LONG.DAT")});
  Windows.DataAnalysis->rohdata1->trigger();
  ASSERT_EQ(Header.DataFileNames[1], project.Raw("LONG.DAT"));
  if (!Dialog().isVisible()) Windows.DataAnalysis->findChild<QAction*>("Migration1")->trigger();
  ASSERT_TRUE(Dialog().isVisible());
  SetTraceLoopWorkerCount(1);
  QTest::mouseClick(Dialog().StepButton("Kirchhoff migration"), Qt::LeftButton, {}, QPoint(4, 4));
  Type(0, "1200");
  Type(1, "100");
  Type(2, "0");
  Type(3, "1199");
  Dialog().ProcessingLabelSpinEdit->setValue(7);
  Dialogs::Reset();
  TDataAnalysis* const analysis = Windows.DataAnalysis;
  fs::create_directories(project.dir.path() / "PROCDATA");
  // Closed once the output is being written.
  windowtest::TCloseDuringRun close(analysis, windowtest::TCloseWay::CloseBox,
                                    [this] { return !fs::is_empty(project.dir.path() / "PROCDATA"); }, 20);
  QTest::mouseClick(Dialog().Start, Qt::LeftButton, {}, QPoint(4, 4));
  SetTraceLoopWorkerCount(0);
  ASSERT_TRUE(close.Stop());
  EXPECT_TRUE(close.StayedWhileRunning());
  // The run was stopped and has returned; only then the windows go.
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_LT(testsupport::ReadSyntheticProfile(project.Processed("LONG.07T"), true).size(), 50u);
  windowtest::SettleEvents();
  EXPECT_EQ(Windows.DataAnalysis, analysis);
  EXPECT_FALSE(analysis->isVisible());
  EXPECT_FALSE(Dialog().isVisible());
  EXPECT_TRUE(analysis->isEnabled());
  EXPECT_TRUE(Dialog().isEnabled());
  LoadFileHeaderOfSlot(1);
}

} // namespace
