// The layer-show mode of the 2D window, pressed on its real buttons, menu
// item and dialog, with the dialogs answered through the dialog facade.
#include "WindowTestFixture.h"

#include "analysis2d/AdaptationMode.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/LayerShowMode.h"
#include "analysis2d/PickCommands.h"
#include "base/ShortString.h"
#include "datafile/FileHeader.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderGlobals.h"
#include "model/ModelParameters.h"
#include "graphics/LayerShowDrawing.h"
#include "interpretation/CoreTable.h"
#include "interpretation/LayerShowBuild.h"
#include "interpretation/LayerShowVelocities.h"
#include "interpretation/PickFiles.h"
#include "model/DeviceSettings.h"
#include "model/DisplayWindows.h"
#include "model/LayerCodeTable.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/ShellTestSupport.h"
#include "support/SyntheticProfile.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "windows/interpretation/LayerShowForm.h"
#include "windows/shell/InputQueryForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using platform::Dialogs;

// Answers the next file dialog with these files and OK. The list is copied into the queued
// function, because that runs only later, when a button opens the dialog. Calls can be stacked
// when one button asks twice: the second-line test queues the line first and its layer show after
// it.
void Choose(const std::vector<std::string>& files) {
  Dialogs::QueueModal("OpenFileDialog1", [files] {
    DataAnalysisState.OpenFileDialog1.Files = files;
    return static_cast<int>(platform::mrOk);
  });
}

// Pixels of box n's picture in the colour c.
int PixelsOfColour(int n, TColor c) {
  TCanvas& canvas = DataAnalysisBox(n).Image->Canvas();
  // Only exact matches count; a pixel blended with its neighbour would be missed. The tests
  // therefore give each layer a pure colour of its own and ask whether any pixel of it is there.
  int count = 0;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x)
      if (canvas.Pixel(x, y) == c) ++count;
  return count;
}

// A click on a check box's indicator (its label may end before the middle
// of the widget).
void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

// Opens one profile line in the 2D window and leaves the layer-show mode for each test to enter
// with its button. The usual path of a test is Boundary() to write a pick file per layer, a press
// on SpeedLayerShow, then CreateThroughTheDialog() to build the layer show, whose path is
// afterwards in DataAnalysisState.LayerShowFileName. The panel state and the build inputs are
// globals shared by all tests, so they are cleared both before and after each one.
class DataAnalysisLayerShowTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    LayerShowPanelState = TLayerShowPanelState{};
    LayerShowInputs = TLayerShowBuildInputs{};
    env = std::make_unique<testsupport::ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    // Layer shows and their code tables are written to LINEDATA; reports, velocity files and
    // exported models to ASCII. Both folders are there before any test starts.
    std::filesystem::create_directories(project.dir.path() / "LINEDATA");
    std::filesystem::create_directories(project.dir.path() / "ASCII");
    // The code table counts from 0 and layer numbers from 1, so entry 0 colours layer 1 and entry
    // 1 colours layer 2. The boundaries called TOP and BASE in the tests get these numbers.
    LayerCodeTable.LayerShowColors[0] = kTop;
    LayerCodeTable.LayerShowColors[1] = kBase;
    Window().show();
    window2dtest::ChooseFiles({window2dtest::WriteLine(project.dir.file("ROHDATA"), "LINE1.DAT")});
    Window().rohdata1->trigger();
  }
  void TearDown() override {
    env.reset();
    window2dtest::ResetWindowGlobals();
    LayerShowPanelState = TLayerShowPanelState{};
    LayerShowInputs = TLayerShowBuildInputs{};
    // Many tests end with the mode still switched on, so the flag is cleared here for the next
    // one.
    PlotWindowState.SpeedLayerShow = false;
  }
  TDataAnalysis& Window() { return *Windows.DataAnalysis; }
  void Press(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

  // A boundary of layer number layer picked at distances 0..9 at time t.
  std::string Boundary(const std::string& name, int layer, double t) {
    // Writes ten picks at one constant time, a flat boundary, and returns the path of the file.
    // AppendPick works on both set and count, and the final count tells WritePickFile how many
    // picks to write, so count has to start at 0.
    TotalLineGraphRecord set;
    std::int32_t count = 0;
    StoreShortString(set.LineGraphHeader.Code1, 40, name);
    set.LineGraphHeader.LayerNumber = layer;
    set.LineGraphHeader.LayerVelocity = 0.1f;
    for (int d = 0; d <= 9; ++d) {
      // Value-initialised, so the fields not named below, such as amplitude and velocity, are zero
      // in the file.
      TPickRecord p{};
      p.Distance = d;
      p.Time = t;
      // Distances run from 0 and trace numbers from 1, so the pick at distance 3 belongs to trace
      // 4. Tests that put markers on traces rely on the same shift.
      p.TraceNo = d + 1;
      AppendPick(set, count, p);
    }
    bool error = false;
    WritePickFile(count, set, error, name);
    // The name is taken from a global that describes the latest write. Returning it as a string of
    // its own keeps it valid when a second boundary is written.
    return PickFiles.LastPickFileName;
  }

  // "create" pressed: the dialog named, given the pick files and started.
  void CreateThroughTheDialog(const std::string& name, const std::vector<std::string>& picks) {
    // The function is queued before the button is pressed and runs inside that press. The name and
    // the files are captured by value, so it does not depend on the caller's strings.
    Dialogs::QueueModal("LayerShowForm", [name, picks] {
      TLayerShowForm& form = *Windows.LayerShowForm;
      form.show(); // as the modal run shows it
      form.show(); // as the modal run shows it
      // keyClicks adds to what is in the field, and the form is kept between dialogs, so a name
      // from an earlier run has to be cleared first.
      form.FileNameEdit->clear();
      QTest::keyClicks(form.FileNameEdit, QString::fromStdString(name));
      // The file dialog's answer is queued just before the click that opens it, so that no other
      // file dialog can take it.
      Choose(picks);
      QTest::mouseClick(form.PickFileChoice, Qt::LeftButton);
      // An EXPECT, because the ASSERT macros leave with a plain return, which a function returning
      // int does not allow. The same holds for the other queued dialog functions.
      EXPECT_EQ(form.PickFilesListBox->count(), static_cast<int>(picks.size()));
      // The second choice uses the velocity in each pick file's header, 0.1 from Boundary(), as
      // the velocity of that layer. The layer show then reports VelocityKind 1.
      QTest::mouseClick(form.VelocityChoiceItems[1], Qt::LeftButton);
      QTest::mouseClick(form.StartButton, Qt::LeftButton);
      form.hide();
      return static_cast<int>(platform::mrOk);
    });
    Press(Window().CreateButton);
  }

  static constexpr TColor kTop = 0x00FF00;
  static constexpr TColor kBase = 0xFF0000;
  std::unique_ptr<testsupport::ShellEnvironment> env;
  // Members are destroyed in reverse order, so the project goes before env would. This works
  // because TearDown has already released env by then.
  window2dtest::TProject project;
};

// Each case holds a pointer to a global display flag, so one loop can switch on one flag at a time
// and match it to its own message. The flag is switched off at the end of the pass; the checks are
// EXPECTs, so a failed one does not skip that.
TEST_F(DataAnalysisLayerShowTest, RotatedFlippedOrReducedDisplaysAreRefused) {
  struct Case {
    bool* flag;
    const char* text;
  } cases[] = {
      {&PlotSettings.Rotate90Degree, "layer show not supported with Rotate90Degree display"},
      {&PlotSettings.FlipYAxis, "layer show not supported with FlipYAxis display"},
      {&PlotSettings.UseReductionVelocity, "layer show not supported with reduction velocity display"}};
  for (const Case& c : cases) {
    *c.flag = true;
    Press(Window().SpeedLayerShow);
    EXPECT_EQ(Dialogs::LastText(), c.text);
    // The click itself toggles the checkable button, so the refusal has to put it back up as well
    // as leave the panel hidden and the mode flag false.
    EXPECT_FALSE(Window().SpeedLayerShow->isChecked());
    EXPECT_FALSE(Window().LayerShowPanel->isVisible());
    EXPECT_FALSE(PlotWindowState.SpeedLayerShow);
    *c.flag = false;
  }
}

// Entering through the menu item instead of the button shows that both lead to the same state: the
// button is down, the pick panel and its button are off, and the window is split. Leaving is done
// with the button and must undo the split.
TEST_F(DataAnalysisLayerShowTest, EnteringFromPickModeKeepsThePicksAndLeavingReturnsToOneBox) {
  Settings.CompactLayout = true;
  Press(Window().SpeedPick);
  ASSERT_TRUE(Window().PickPanel->isVisible());
  TPickRecord p{};
  p.TraceNo = 3;
  p.Time = 4;
  // The pick goes straight into the shared set without a click on the profile. The count of 1
  // after the change of mode shows that pick mode was closed without discarding its picks.
  AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, p);

  Window().LayerShow1->trigger();
  EXPECT_TRUE(Window().SpeedLayerShow->isChecked());
  EXPECT_TRUE(Window().LayerShowPanel->isVisible());
  EXPECT_FALSE(Window().PickPanel->isVisible());
  EXPECT_FALSE(Window().SpeedPick->isChecked());
  EXPECT_EQ(PickSets.ActualPickCount, 1);
  EXPECT_TRUE(DisplayWindows.VerticalSplit);
  EXPECT_FALSE(Window().SecondProfile1->isEnabled());
  EXPECT_EQ(Window().VelocityEdit->text(), "0.1");

  Press(Window().SpeedLayerShow);
  EXPECT_FALSE(Window().LayerShowPanel->isVisible());
  EXPECT_FALSE(DisplayWindows.VerticalSplit);
  EXPECT_TRUE(Window().SecondProfile1->isEnabled());
  Settings.CompactLayout = false;
}

// Follows one layer show from the pick files to the screen: the .LAY and .COD files, the records
// read back, then the pixels in both boxes. Layer 1 lies at time 5 and layer 2 at 12, so the two
// can be told apart in the depths and by their colours.
TEST_F(DataAnalysisLayerShowTest, CreateBuildsTheLayerShowAndDrawsItBesideTheProfile) {
  const std::string top = Boundary("TOP", 1, 5);
  const std::string base = Boundary("BASE", 2, 12);
  // The size is set and its events are processed before anything is drawn, so that both boxes are
  // large enough for lines and fillings to be counted.
  Window().resize(900, 900);
  QApplication::processEvents();
  Press(Window().SpeedLayerShow);
  QTest::keyClicks(Window().LegendNameEdit, "L");
  CreateThroughTheDialog("CAKE", {top, base});
  // The button acts as a command, not as a state: once the dialog has run it must be up again.
  EXPECT_FALSE(Window().CreateButton->isChecked());
  const std::string lay = project.dir.file("LINEDATA/CAKE.LAY");
  ASSERT_TRUE(std::filesystem::exists(lay)) << Dialogs::LastText();
  EXPECT_TRUE(std::filesystem::exists(project.dir.file("LINEDATA/CAKE.COD")));
  EXPECT_EQ(DataAnalysisState.LayerShowFileName, lay);
  // Layer velocities from the dialog's second choice.
  TLayerShowReader reader;
  ASSERT_TRUE(reader.Open(lay));
  EXPECT_EQ(reader.Header().VelocityKind, 1);
  EXPECT_EQ(reader.RecordCount(), 10); // 0..9 by the trace spacing
  TLayerShowRecord r{};
  ASSERT_TRUE(reader.Read(4, r));
  // One velocity through both layers: the depths go as the times.
  EXPECT_NEAR(r.Items[1].Depth / r.Items[0].Depth, 12.0 / 5.0, 1e-4);
  // Both boundaries over the profile and in the layer image.
  EXPECT_TRUE(LayerShowDrawing.LayerPresent[1]);
  // LayerPresent is indexed by the layer number itself, while the colour table is indexed by the
  // number less one. Layer 2 is entry 2 here and entry 1 there.
  EXPECT_TRUE(LayerShowDrawing.LayerPresent[2]);
  EXPECT_GT(PixelsOfColour(1, kTop), 0);
  EXPECT_GT(PixelsOfColour(2, kBase), 0);

  // "fill layers" and a replot by "load": the layer above the base fills.
  const int before = PixelsOfColour(2, kBase);
  Tick(Window().LayerShowFill);
  Choose({lay});
  Press(Window().LoadLayerShow);
  // Without filling, the base shows as a thin line. Filled, its colour covers the stretch between
  // times 5 and 12, so three times the earlier count is a low bar that a mere redraw of the line
  // would not reach.
  EXPECT_GT(PixelsOfColour(2, kBase), before * 3);
}

TEST_F(DataAnalysisLayerShowTest, DialogRefusalsLeaveNoFile) {
  Press(Window().SpeedLayerShow);
  // No pick files chosen.
  Dialogs::QueueModal("LayerShowForm", [] {
    TLayerShowForm& form = *Windows.LayerShowForm;
    form.show(); // as the modal run shows it
    // Only a name is typed, so the start finds an empty pick list. CreateThroughTheDialog() is not
    // used here because it goes through the file choice first.
    QTest::keyClicks(form.FileNameEdit, "EMPTY");
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    form.hide();
    return static_cast<int>(platform::mrOk);
  });
  Press(Window().CreateButton);
  EXPECT_EQ(Dialogs::LastText(), "no pick files choosen");
  EXPECT_FALSE(std::filesystem::exists(project.dir.file("LINEDATA/EMPTY.LAY")));
  // The path of the current layer show must stay empty too. Otherwise a later load, report or
  // export would work from a file that was never made.
  EXPECT_TRUE(DataAnalysisState.LayerShowFileName.empty());
}

// The layer show is built while the velocity is still valid. Only then is 0 typed, so the refusal
// comes from the drawing that the load starts and not from the build.
TEST_F(DataAnalysisLayerShowTest, AZeroVelocityStopsTheDrawing) {
  const std::string top = Boundary("TOP", 1, 5);
  Press(Window().SpeedLayerShow);
  CreateThroughTheDialog("ONE", {top});
  ASSERT_FALSE(DataAnalysisState.LayerShowFileName.empty());
  Window().VelocityEdit->clear();
  QTest::keyClicks(Window().VelocityEdit, "0");
  Choose({DataAnalysisState.LayerShowFileName});
  Press(Window().LoadLayerShow);
  EXPECT_EQ(Dialogs::LastText(),
            "velocity <= 0 - please enter a correct value for the calculation of the total "
            "depth range of the layershow");
  // Puts the global plot velocity back to the 0.1 the panel starts with, so that the typed zero
  // does not outlive this test.
  Settings.PlotVelocity = 0.1f;
}

// Runs two dialogs in a row: the first writes a velocity file from typed values, the second builds
// a layer show from that file. The second part therefore also checks that the program can read
// what it wrote.
TEST_F(DataAnalysisLayerShowTest, CreateVelocityWritesTheTypedVelocitiesAndFeedsTheNextBuild) {
  // All layers start from mode 0 and velocity 0, so the numbers found in the file can only be
  // those typed below.
  LayerCodeTable.LayerVelocityModes.fill(0);
  LayerCodeTable.LayerVelocityValues.fill(0);
  LayerVelocityControls = TLayerVelocityControls{};
  Press(Window().SpeedLayerShow);
  Dialogs::QueueModal("LayerShowForm", [] {
    TLayerShowForm& form = *Windows.LayerShowForm;
    form.show();
    EXPECT_TRUE(form.LayerVelocityGroupBox->isVisible());
    EXPECT_FALSE(form.CreateGroupBox1->isVisible());
    form.FileNameEdit->clear();
    QTest::keyClicks(form.FileNameEdit, "VEL");
    // A typed velocity belongs to the layer number shown in LayerShowColorEdit. So 0.1 is entered
    // before the number moves to 2, and 0.2 after it; the file must then list 0.100 for layer 1
    // and 0.200 for layer 2.
    form.LayerVelocityEdit->clear();
    QTest::keyClicks(form.LayerVelocityEdit, "0.1");
    form.LayerShowColorEdit->setValue(2);
    QTest::mouseClick(form.LayerVelocityItems[0], Qt::LeftButton);
    form.LayerVelocityEdit->clear();
    QTest::keyClicks(form.LayerVelocityEdit, "0.2");
    // Calibration is no choice for layer 1.
    form.LayerShowColorEdit->setValue(1);
    QTest::mouseClick(form.LayerVelocityItems[1], Qt::LeftButton);
    EXPECT_TRUE(form.LayerVelocityItems[0]->isChecked());
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    form.hide();
    return static_cast<int>(platform::mrOk);
  });
  Press(Window().CreateLayerVelocity);
  EXPECT_FALSE(Window().CreateLayerVelocity->isChecked());
  const std::string vla = project.dir.file("ASCII/VEL.VLA");
  ASSERT_TRUE(std::filesystem::exists(vla)) << Dialogs::LastText();
  std::ifstream in(vla, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  // The lines have a fixed length of 1113 bytes with their line end, so the size is a multiple of
  // it. The first data line is the third, at byte 2 * 1113 = 2226. Its first 33 characters are
  // three columns of 11: the position and the velocities of layers 1 and 2.
  EXPECT_EQ(text.size() % 1113, 0u);
  EXPECT_EQ(text.substr(2 * 1113, 33), "      0.00      0.100      0.200 ");

  // The velocity file as the input of a build: layer velocities 0.1, 0.2.
  const std::string top = Boundary("TOP", 1, 5);
  const std::string base = Boundary("BASE", 2, 12);
  Dialogs::QueueModal("LayerShowForm", [top, base] {
    TLayerShowForm& form = *Windows.LayerShowForm;
    form.show();
    form.FileNameEdit->clear();
    QTest::keyClicks(form.FileNameEdit, "FROMVEL");
    // Two file dialogs are answered in this run, first for the picks and then for the velocity
    // file. Each answer is queued directly before its own click, which keeps them from being
    // swapped.
    Choose({top, base});
    QTest::mouseClick(form.PickFileChoice, Qt::LeftButton);
    QTest::mouseClick(form.VelocityChoiceItems[2], Qt::LeftButton);
    Choose({Settings.ProjectDirectory + "/ASCII/VEL.VLA"});
    QTest::mouseClick(form.VelocityFileChoice, Qt::LeftButton);
    EXPECT_EQ(form.VelocityFileLabel->text(), "VEL.VLA");
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    form.hide();
    return static_cast<int>(platform::mrOk);
  });
  Press(Window().CreateButton);
  TLayerShowReader reader;
  ASSERT_TRUE(reader.Open(project.dir.file("LINEDATA/FROMVEL.LAY"))) << Dialogs::LastText();
  // The dialog's third choice only says where the velocities come from. What is stored are layer
  // velocities, so the kind is 1, as with the second choice.
  EXPECT_EQ(reader.Header().VelocityKind, 1);
  TLayerShowRecord r{};
  // The expected ratio is (0.5 + 1.4) / 0.5 = 3.8. Had the build ignored the file and used one
  // velocity throughout, it would be 12 / 5 = 2.4, far outside the tolerance.
  ASSERT_TRUE(reader.Read(3, r));
  // Layer 2 twice as fast as layer 1: (5 * 0.1 + 7 * 0.2) / (5 * 0.1).
  EXPECT_NEAR(r.Items[1].Depth / r.Items[0].Depth, (5 * 0.1 + 7 * 0.2) / (5 * 0.1), 1e-4);
}

// The velocity controls of the dialog: "set all layer velocities" after
// its question, "apply on all layers", the reference choice switching
// between the typed amplitude and the reference pick file, and "core
// data/1D-models" asking for the core file when the velocities are made.
TEST_F(DataAnalysisLayerShowTest, CoreDataAndTheVelocityTableControlsOfTheDialog) {
  LayerCodeTable.LayerVelocityModes.fill(0);
  LayerCodeTable.LayerVelocityValues.fill(0);
  // The dialog, made once for the window, put its file choice into the
  // controls; the other values start afresh.
  const auto chooseCoreFile = LayerVelocityControls.ChooseCoreFile;
  LayerVelocityControls = TLayerVelocityControls{};
  LayerVelocityControls.ChooseCoreFile = chooseCoreFile;
  std::filesystem::create_directories(project.dir.file("ASCII"));
  const std::string cores = project.dir.file("ASCII/C.COR");
  // The last row describes the core's one layer and carries the velocity 0.08, which is looked for
  // again in the velocity file at the end.
  testsupport::WriteText(cores, "CORE A\n0 0 0\n1 0.5 0 0.08 0.08\n");
  Press(Window().SpeedLayerShow);
  Dialogs::QueueModal("LayerShowForm", [cores] {
    TLayerShowForm& form = *Windows.LayerShowForm;
    form.show();
    form.FileNameEdit->clear();
    QTest::keyClicks(form.FileNameEdit, "CORES");
    form.LayerVelocityEdit->clear();
    QTest::keyClicks(form.LayerVelocityEdit, "0.125");
    // The click below raises a yes/no question before it acts, so the answer must already be
    // waiting.
    Dialogs::QueueAnswer(platform::mrYes);
    QTest::mouseClick(form.LayerVelocitySetAll, Qt::LeftButton);
    EXPECT_EQ(Dialogs::LastText(), "you want to set all layer velocities to the actual value?");
    // Entry 99 is layer number 100, far from the one on display, so its value shows that the whole
    // table was set. 0.125 has an exact binary form, so rounding plays no part.
    EXPECT_FLOAT_EQ(LayerCodeTable.LayerVelocityValues[99], 0.125f);
    // The reference amplitude is typed or comes from picks.
    EXPECT_TRUE(form.ReferenceAmplitudeEdit->isEnabled());
    EXPECT_FALSE(form.ReferenceFileChoice->isEnabled());
    QTest::mouseClick(form.ReferenceChoiceItems[1], Qt::LeftButton);
    EXPECT_EQ(LayerVelocityControls.ReferenceChoice, 1);
    EXPECT_FALSE(form.ReferenceAmplitudeEdit->isEnabled());
    EXPECT_TRUE(form.ReferenceFileChoice->isEnabled());
    // Back to the typed amplitude, so that the reference file choice does not influence the run
    // started below.
    QTest::mouseClick(form.ReferenceChoiceItems[0], Qt::LeftButton);
    // Core data for every layer number.
    EXPECT_TRUE(form.LayerVelocityItems[kVelocityCoreData]->isEnabled());
    QTest::mouseClick(form.LayerVelocityItems[kVelocityCoreData], Qt::LeftButton);
    QTest::mouseClick(form.LayerVelocityTakeOverAll, Qt::LeftButton);
    // The mode was clicked for one layer only; layer 43, entry 42, has it because of the button
    // that applies it to all layers. The file choice that follows is for the core file, which is
    // asked for on start.
    EXPECT_EQ(LayerCodeTable.LayerVelocityModes[42], kVelocityCoreData);
    Choose({cores});
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    form.hide();
    return static_cast<int>(platform::mrOk);
  });
  Press(Window().CreateLayerVelocity);
  const std::string vla = project.dir.file("ASCII/CORES.VLA");
  ASSERT_TRUE(std::filesystem::exists(vla)) << Dialogs::LastText();
  std::ifstream in(vla, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  // rfind with start position 0 can match only at the very beginning, so a result of 0 means that
  // the text starts with these words.
  EXPECT_EQ(text.rfind("velocity file based on coredata/1D-models", 0), 0u);
  // Layer 1 takes the core's 0.08 along the whole line; the other layer
  // numbers have no core layer of their class.
  EXPECT_EQ(text.substr(2 * 1113, 33), "      0.00      0.080      0.000 ");
}

TEST_F(DataAnalysisLayerShowTest, ExportWritesTheLoadedLayerShowAsAnAsciiModel) {
  const std::string top = Boundary("TOP", 1, 5);
  Press(Window().SpeedLayerShow);
  CreateThroughTheDialog("EXP", {top});
  ASSERT_FALSE(DataAnalysisState.LayerShowFileName.empty());
  Dialogs::QueueModal("InputQueryForm", [] {
    TInputQueryForm& form = *InputQuery.InputQueryForm;
    form.show();
    // The suggested name is the layer show's base name with "_vel" added. It is accepted
    // unchanged, so the model appears as EXP_vel.mod in the ASCII folder.
    EXPECT_EQ(form.ExportLayerShowFileNameEdit->text(), "EXP_vel");
    QTest::mouseClick(form.ExportLayerShowStart, Qt::LeftButton);
    return static_cast<int>(platform::mrOk);
  });
  Press(Window().ExportLayerShow);
  const std::string model = project.dir.file("ASCII/EXP_vel.mod");
  ASSERT_TRUE(std::filesystem::exists(model)) << Dialogs::LastText();
  std::ifstream in(model);
  int lines = 0;
  for (std::string l; std::getline(in, l);)
    ++lines;
  EXPECT_EQ(lines, 30); // surface, the boundary and its closing boundary, 10 points each
}

// With "generate Korvexw rasterfile" the model goes through the modelling
// window into a velocity profile of the asked size: the layer velocity of
// the layer show fills the raster, the radar profile's header describes it
// with velocities as values, and the modelling window is gone again.
TEST_F(DataAnalysisLayerShowTest, ExportWithTheRasterFileWritesAVelocityProfileOfTheAskedSize) {
  // The Parameters function adjusts the global Header while the line is being written, so the file
  // itself says "ns". The ASSERT after opening confirms that it was read back, since the raster's
  // unit "v [m/ns]" follows from it.
  window2dtest::TLine radar;
  radar.Parameters = [] { Header.TimeDimension = "ns"; };
  window2dtest::ChooseFiles({window2dtest::WriteLine(project.dir.file("ROHDATA"), "RADAR.DAT", radar)});
  Window().rohdata1->trigger();
  ASSERT_EQ(Header.TimeDimension, "ns");
  const std::string top = Boundary("TOP", 1, 5);
  Press(Window().SpeedLayerShow);
  CreateThroughTheDialog("EXR", {top});
  ASSERT_FALSE(DataAnalysisState.LayerShowFileName.empty());
  // Writing and reading the raster goes through the same global Header as the line on display. The
  // unit is noted here to check that the export puts the line's own header back.
  const std::string primaryUnit = Header.ValueDimension;
  Dialogs::QueueModal("InputQueryForm", [] {
    TInputQueryForm& form = *InputQuery.InputQueryForm;
    form.show();
    Tick(form.ExportLayerShowKorvexwFile);
    EXPECT_TRUE(form.ExportLayerShowXRasterEdit->isEnabled());
    form.ExportLayerShowXRasterEdit->setValue(12);
    form.ExportLayerShowYRasterEdit->setValue(20);
    QTest::mouseClick(form.ExportLayerShowStart, Qt::LeftButton);
    return static_cast<int>(platform::mrOk);
  });
  Press(Window().ExportLayerShow);
  EXPECT_TRUE(std::filesystem::exists(project.dir.file("ASCII/EXR_vel.mod")));
  // The raster's name is in capitals although the model keeps "EXR_vel". The difference counts on
  // file systems that distinguish case.
  const std::string raster = project.dir.file("ROHDATA/EXR_VEL.DAT");
  ASSERT_TRUE(std::filesystem::exists(raster)) << Dialogs::LastText();
  EXPECT_EQ(Windows.ModellingForm, nullptr);
  // The 2D window's header is the primary profile's again.
  EXPECT_EQ(Header.ValueDimension, primaryUnit);
  const auto traces = testsupport::ReadSyntheticProfile(raster);
  ReadFileHeaderRecord(1, 0, 0); // with the value unit
  EXPECT_EQ(Header.ValueDimension, "v [m/ns]");
  // The raster runs down in depth instead of time, so its vertical unit is the same as its
  // distance unit.
  EXPECT_EQ(Header.TimeDimension, Header.DistanceDimension);
  ASSERT_EQ(traces.size(), 12u);
  // The 12 asked for across gives 12 traces, but the 20 asked for downwards gives 21 samples. The
  // count below starts at sample 1 and so looks at 12 * 20 = 240 values.
  ASSERT_EQ(traces[0].Samples.size(), 21u);
  int velocities = 0;
  for (const auto& t : traces)
    for (std::size_t i = 1; i < t.Samples.size(); ++i)
      if (std::abs(t.Samples[i] - 0.1f) < 1e-6f) ++velocities;
  // More than half of the 240 samples, over 120, must hold the layer's 0.1. An exact count would
  // depend on where the raster falls against the edges of the model.
  EXPECT_GT(velocities, 12 * 20 / 2);
}

// The flip writes a new layer show and makes it the current one, leaving the original file for
// comparison. Two questions are answered in order: the new name, then the length about which the
// positions are mirrored.
TEST_F(DataAnalysisLayerShowTest, XFlipWritesAMirroredLayerShowAndDrawsIt) {
  const std::string top = Boundary("TOP", 1, 5);
  Press(Window().SpeedLayerShow);
  CreateThroughTheDialog("FLIP", {top});
  const std::string original = DataAnalysisState.LayerShowFileName;
  ASSERT_FALSE(original.empty());
  Dialogs::QueueInput(std::string("FLIPPED"));
  Dialogs::QueueInput(std::string("9"));
  Press(Window().XFlipLayerShow);
  const std::string flipped = project.dir.file("LINEDATA/FLIPPED.LAY");
  EXPECT_EQ(DataAnalysisState.LayerShowFileName, flipped);
  ASSERT_TRUE(std::filesystem::exists(flipped)) << Dialogs::LastText();
  EXPECT_TRUE(std::filesystem::exists(project.dir.file("LINEDATA/FLIPPED.COD")));
  TLayerShowReader a, b;
  ASSERT_TRUE(a.Open(original) && b.Open(flipped));
  TLayerShowRecord first{}, last{};
  ASSERT_TRUE(b.Read(0, first) && a.Read(a.RecordCount() - 1, last));
  // A position x becomes 9 - x and the order of the records is turned round. The last record of
  // the original, at 9, is therefore the first of the new one, at 0.
  EXPECT_FLOAT_EQ(first.Position, 9 - last.Position);
  // Cancelling the name leaves everything as it was.
  Dialogs::QueueInput(std::nullopt);
  Press(Window().XFlipLayerShow);
  EXPECT_EQ(DataAnalysisState.LayerShowFileName, flipped);
}

} // namespace

namespace {

// "create report" pressed: the dialog named, given its layers and options
// and started; what the dialog's list then shows is returned.
std::vector<std::string> ReportThroughTheDialog(const std::string& name, const std::string& layers,
                                                bool comma) {
  // Filled through a reference by the queued function. That is sound because the function runs
  // within the click at the end, before this variable goes out of scope.
  std::vector<std::string> listed;
  Dialogs::QueueModal("LayerShowForm", [name, layers, comma, &listed] {
    TLayerShowForm& form = *Windows.LayerShowForm;
    form.show();
    EXPECT_TRUE(form.ReportGroupBox->isVisible());
    EXPECT_FALSE(form.CreateGroupBox1->isVisible());
    form.FileNameEdit->clear();
    QTest::keyClicks(form.FileNameEdit, QString::fromStdString(name));
    form.ReportLayerEdit->clear();
    QTest::keyClicks(form.ReportLayerEdit, QString::fromStdString(layers));
    // The radio buttons are indexed by separator: the third is the comma, which also makes the
    // report a CSV; the first is used for the plain report.
    QRadioButton* separator = form.SeparatorItems[comma ? 2 : 0];
    QTest::mouseClick(separator, Qt::LeftButton, {}, QPoint(6, separator->height() / 2));
    QTest::mouseClick(form.ReportThickness, Qt::LeftButton, {},
                      QPoint(6, form.ReportThickness->height() / 2));
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    // The list is read before its exit button is pressed. After a failed start there may be no
    // list on show, so the button is clicked only when it is visible.
    for (int i = 0; i < form.ListBox1->count(); ++i)
      listed.push_back(form.ListBox1->item(i)->text().toStdString());
    if (form.ExitListBox1->isVisible()) QTest::mouseClick(form.ExitListBox1, Qt::LeftButton);
    EXPECT_FALSE(form.ListBox1->isVisible());
    // The form and its ticks live on between calls. This second click takes the tick off again, so
    // the next call's first click switches thicknesses on and not off.
    QTest::mouseClick(form.ReportThickness, Qt::LeftButton, {},
                      QPoint(6, form.ReportThickness->height() / 2));
    form.hide();
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(Windows.DataAnalysis->CreateLayerReport, Qt::LeftButton);
  return listed;
}

// Three reports come from one layer show: a plain one for the layer range 1-2, one with commas for
// layer 2 alone, and one sent to a device name. The first also returns what the dialog listed on
// screen.
TEST_F(DataAnalysisLayerShowTest, CreateReportWritesTheThicknessesAndShowsThem) {
  const std::string top = Boundary("TOP", 1, 5);
  const std::string base = Boundary("BASE", 2, 12);
  Press(Window().SpeedLayerShow);
  CreateThroughTheDialog("CAKE", {top, base});
  ASSERT_FALSE(DataAnalysisState.LayerShowFileName.empty()) << Dialogs::LastText();

  const auto listed = ReportThroughTheDialog("CAKE", "1-2", false);
  EXPECT_FALSE(Window().CreateLayerReport->isChecked());
  const std::string rep = project.dir.file("ASCII/CAKE.REP");
  ASSERT_TRUE(std::filesystem::exists(rep)) << Dialogs::LastText();
  ASSERT_GT(listed.size(), 10u);
  EXPECT_NE(listed[1].find("layer thicknesses"), std::string::npos) << listed[1];
  // Every line is as long as every other: the size is a whole number of lines.
  std::ifstream in(rep, std::ios::binary);
  std::string first;
  std::getline(in, first);
  // getline removes the newline, so 1 is added for it; a carriage return would stay in the string
  // because the file is read as binary. A line of another length would normally leave a remainder.
  EXPECT_EQ(std::filesystem::file_size(rep) % (first.size() + 1), 0u);

  // Comma as separator writes a CSV beside it; a device name typed is no path.
  ReportThroughTheDialog("CAKE", "2", true);
  EXPECT_TRUE(std::filesystem::exists(project.dir.file("ASCII/CAKE.CSV"))) << Dialogs::LastText();
  // The device is pointed at a folder that does not exist, so opening it must fail. The path in
  // the message proves that "lpt1" was looked up as a device in any case of letters, and no
  // LPT1.REP may appear.
  DeviceSettings.LPT1 = project.dir.file("missing/lp0");
  ReportThroughTheDialog("lpt1", "1", false);
  EXPECT_EQ(Dialogs::LastText(), "error during opening outputfile " + DeviceSettings.LPT1);
  EXPECT_FALSE(std::filesystem::exists(project.dir.file("ASCII/LPT1.REP")));
  DeviceSettings = TDeviceSettings{};
}

// Three pick files of the same layer differ only in their offset, and the program has to find the
// velocity from the way the time grows with the offset. The times are calculated from a known
// velocity, so the answer is known too.
TEST_F(DataAnalysisLayerShowTest, CreateVelocityFitsMultiOffsetPicksOfTheChosenFiles) {
  LayerCodeTable.LayerVelocityModes.fill(0);
  LayerCodeTable.LayerVelocityValues.fill(0);
  LayerVelocityControls = TLayerVelocityControls{};
  // One reflector at t0 = 100 ms under 2000 m/s, picked at offsets 100, 200
  // and 300 m (the line's time unit is ms).
  std::vector<std::string> files;
  for (int x = 100; x <= 300; x += 100) {
    TotalLineGraphRecord set;
    std::int32_t count = 0;
    const std::string name = "OFF" + std::to_string(x);
    StoreShortString(set.LineGraphHeader.Code1, 40, name);
    StoreShortString(set.LineGraphHeader.TimeDimension, 20, "ms");
    set.LineGraphHeader.LayerNumber = 1;
    // The offset is kept in the file's header, once for all picks. The fit can only tell the three
    // files apart by it.
    set.LineGraphHeader.SRDistance = static_cast<float>(x);
    for (int d = 0; d <= 9; ++d) {
      TPickRecord p{};
      p.Distance = d;
      p.TraceNo = d + 1;
      // The travel time is sqrt(t0² + (x / v)²), with 1000 turning seconds into ms. Offset 100
      // gives sqrt(100² + 50²) = 111.8 ms, 200 gives 141.4 ms and 300 gives 180.3 ms.
      p.Time = std::sqrt(100.0 * 100.0 + (1000.0 * x / 2000) * (1000.0 * x / 2000));
      AppendPick(set, count, p);
    }
    bool error = false;
    WritePickFile(count, set, error, name);
    files.push_back(PickFiles.LastPickFileName);
  }
  Press(Window().SpeedLayerShow);
  Dialogs::QueueModal("LayerShowForm", [files] {
    TLayerShowForm& form = *Windows.LayerShowForm;
    form.show();
    form.FileNameEdit->clear();
    QTest::keyClicks(form.FileNameEdit, "MOV");
    Choose(files);
    QTest::mouseClick(form.PickFileChoice, Qt::LeftButton);
    form.LayerShowColorEdit->setValue(1);
    // Unlike the calibration, this choice is open to layer 1. It is clicked after the number is
    // set, as the mode belongs to the layer shown.
    EXPECT_TRUE(form.LayerVelocityItems[2]->isEnabled());
    QTest::mouseClick(form.LayerVelocityItems[2], Qt::LeftButton);
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    form.hide();
    return static_cast<int>(platform::mrOk);
  });
  Press(Window().CreateLayerVelocity);
  const std::string vla = project.dir.file("ASCII/MOV.VLA");
  ASSERT_TRUE(std::filesystem::exists(vla)) << Dialogs::LastText();
  std::ifstream in(vla, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(text.rfind("velocity file based on multioffset data or on pick velocities", 0), 0u);
  std::istringstream line(text.substr(2 * 1113, 1111));
  // The position starts at -1, so an empty line, which leaves it untouched, cannot pass for
  // position 0.
  double position = -1, v1 = 0;
  line >> position >> v1;
  EXPECT_DOUBLE_EQ(position, 0);
  // The picks lie exactly on the curve, so half a percent is ample for the rounding in the pick
  // files and in the printed column.
  EXPECT_NEAR(v1, 2000, 10);
}

} // namespace

// Walks through the life of one table entry: edited with the real controls, saved, changed in
// memory, loaded back, then defended against files of the wrong size. Code 7 is entry 6 of the
// zero-based arrays throughout.
TEST_F(DataAnalysisLayerShowTest, TheColourBoxEditsSavesAndLoadsTheCodeTable) {
  Press(Window().SpeedLayerShow);
  EXPECT_FALSE(Window().LayerShowColors->isVisible());
  Press(Window().LayerShowColor);
  ASSERT_TRUE(Window().LayerShowColors->isVisible());

  // Code 7 gets a colour, a thick and a dotted line.
  Window().LayerShowColorEdit->selectAll();
  QTest::keyClicks(Window().LayerShowColorEdit, "7");
  // Everything below reads entry 6, so the test stops here if the typed number did not arrive.
  ASSERT_EQ(Window().LayerShowColorEdit->value(), 7);
  // The colour dialog hands its result over in ColorDialog1Color, so the queued function sets that
  // before it returns OK.
  Dialogs::QueueModal("ColorDialog1", [] {
    Windows.DataAnalysis->ColorDialog1Color = 0x123456;
    return static_cast<int>(platform::mrOk);
  });
  Press(Window().LayerShowColorA);
  Tick(Window().LayerShowThickA);
  Tick(Window().LayerShowDashA);
  EXPECT_EQ(LayerCodeTable.LayerShowColors[6], 0x123456u);
  EXPECT_EQ(LayerCodeTable.LayerShowThickness[6], 1);
  EXPECT_EQ(LayerCodeTable.LayerShowDash[6], 1);
  // A cancelled colour dialog changes nothing.
  Dialogs::QueueModal("ColorDialog1", [] { return static_cast<int>(platform::mrCancel); });
  Press(Window().LayerShowColorA);
  EXPECT_EQ(LayerCodeTable.LayerShowColors[6], 0x123456u);

  const std::string saved = project.dir.file("COLORS");
  Dialogs::QueueModal("SaveDialog1", [saved] {
    AdaptationMode.SaveDialog1.FileName = saved;
    return static_cast<int>(platform::mrOk);
  });
  Press(Window().LayerShowColorSave);
  // The name was given without an ending and .LCO was added. The refused save further down already
  // has the ending and must show up in its message unchanged.
  ASSERT_TRUE(std::filesystem::exists(saved + ".LCO"));
  EXPECT_EQ(std::filesystem::file_size(saved + ".LCO"), 600u);

  // Changed in memory, then the saved table loaded back: code 7 shows it.
  LayerCodeTable.LayerShowColors[6] = 0;
  LayerCodeTable.LayerShowThickness[6] = 0;
  Choose({saved + ".LCO"});
  Press(Window().LayerShowColorLoad);
  EXPECT_EQ(LayerCodeTable.LayerShowColors[6], 0x123456u);
  EXPECT_TRUE(Window().LayerShowThickA->isChecked());
  EXPECT_TRUE(Window().LayerShowDashA->isChecked());

  // Cut short or of another program: refused, the table as it was.
  struct Case {
    const char* name;
    std::size_t bytes;
  } cases[] = {{"SHORT.LCO", 599}, {"EMPTY.LCO", 0}, {"LONG.LCO", 601}};
  // Lengths of 599, 0 and 601 stand on both sides of the valid 600, so both a short read and
  // ignored surplus bytes would be noticed.
  for (const Case& c : cases) {
    const std::string bad = project.dir.file(c.name);
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the load reads it. The filler bytes differ from the colours in the table, so a partial load
    // would show.
    std::ofstream(bad, std::ios::binary) << std::string(c.bytes, '\x7f');
    Choose({bad});
    Press(Window().LayerShowColorLoad);
    EXPECT_EQ(Dialogs::LastText(), "wrong fileformat") << c.name;
    EXPECT_EQ(LayerCodeTable.LayerShowColors[6], 0x123456u) << c.name;
    // The first entry is checked as well: a loader that copied into the table before testing the
    // length would have spoilt it first.
    EXPECT_EQ(LayerCodeTable.LayerShowColors[0], kTop) << c.name;
  }

  // A folder that is not there: said so, nothing written.
  const std::string nowhere = project.dir.file("NOWHERE/C.LCO");
  Dialogs::QueueModal("SaveDialog1", [nowhere] {
    AdaptationMode.SaveDialog1.FileName = nowhere;
    return static_cast<int>(platform::mrOk);
  });
  Press(Window().LayerShowColorSave);
  EXPECT_EQ(Dialogs::LastText(), "error during opening outputfile " + nowhere);
  EXPECT_FALSE(std::filesystem::exists(nowhere));

  Press(Window().LayerShowColor);
  EXPECT_FALSE(Window().LayerShowColors->isVisible());
}

// Each option is judged by counting pixels that are not background before and after it is
// switched. The counts are compared only with each other, so the test does not depend on fonts or
// on the exact size of the image.
TEST_F(DataAnalysisLayerShowTest, DistanceAxisGridAndTraceMarkersOnTheLayerImage) {
  const std::string top = Boundary("TOP", 1, 5);
  Window().resize(900, 900);
  QApplication::processEvents();
  Press(Window().SpeedLayerShow);
  CreateThroughTheDialog("AXES", {top});
  const std::string lay = DataAnalysisState.LayerShowFileName;
  ASSERT_FALSE(lay.empty());
  // Loading the same file again is the way to redraw after a change that does not redraw by
  // itself, such as the legend or a new line.
  const auto replot = [&] {
    Choose({lay});
    Press(Window().LoadLayerShow);
  };
  const TColor background = PlotSettings.TotalBackgroundColor;
  // Counts the drawn pixels in the rows from y0 up to but not including y1. The rows are clamped
  // to the canvas, so a margin larger than the image gives 0 and no access outside it.
  const auto drawn = [&](int y0, int y1) {
    TCanvas& c = DataAnalysisBox(2).Image->Canvas();
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(c.Height(), y1); ++y)
      for (int x = 0; x < c.Width(); ++x)
        if (c.Pixel(x, y) != background) ++count;
    return count;
  };
  // Kept as a value, because the same band must be measured again after the margin itself may have
  // changed.
  const int margin = LayerShowDrawing.LayerTopMargin;
  const int labelled = drawn(0, margin);
  EXPECT_GT(labelled, 0);
  // Without distance labels the band above the image is emptier.
  Tick(Window().LayerShowDistAxis);
  EXPECT_FALSE(LayerShowPanelState.DistAxis);
  EXPECT_LT(drawn(0, margin), labelled);
  // A legend inside the image: the top margin is the image's own (20)
  // without the distance axis, the profile's with it.
  Window().LegendRadioGroup->setCurrentIndex(1);
  // Setting the index from code does not emit activated, which Qt reserves for a choice by the
  // user. It is emitted by hand so that the window reacts as it would to a real choice.
  emit Window().LegendRadioGroup->activated(1);
  replot();
  EXPECT_EQ(LayerShowDrawing.LayerTopMargin, 20);
  Tick(Window().LayerShowDistAxis);
  EXPECT_EQ(LayerShowDrawing.LayerTopMargin, DisplayWindows.AxisMarginTop);

  // Grid lines cross the data area.
  const int h = DataAnalysisBox(2).Image->Height();
  // Measured between the top and bottom margins only, so labels above or below the data area do
  // not enter the comparison with the grid.
  const int plain = drawn(LayerShowDrawing.LayerTopMargin, h - DisplayWindows.AxisMarginBottom);
  Tick(Window().LayerShowGrid);
  EXPECT_TRUE(LayerShowPanelState.Grid);
  EXPECT_GT(drawn(LayerShowDrawing.LayerTopMargin, h - DisplayWindows.AxisMarginBottom), plain);
  // The grid goes off again before the next reference count, so that the marker is the only thing
  // that can add pixels.
  Tick(Window().LayerShowGrid);

  // A line with a trace marker: the marker hangs on the layer image too.
  const int without = drawn(0, h);
  PlotSettings.ShowMarker = true;
  PlotSettings.ShowHeadermarker = true;
  window2dtest::TLine marked;
  marked.Trace = [](int t, TTraceHeaderRecord& th) {
    // One trace carries the marker, and MarkerFlag in the line's parameters is set along with it.
    // The two plot settings above switch the showing of markers on.
    if (t == 5) th.Marker = 3;
  };
  marked.Parameters = [] { Header.MarkerFlag = 1; };
  window2dtest::ChooseFiles({window2dtest::WriteLine(project.dir.file("ROHDATA"), "MARKED.DAT", marked)});
  Window().rohdata1->trigger();
  // Opening another line must not end the layer-show mode. If it did, the replot below would not
  // put anything on the layer image.
  ASSERT_TRUE(PlotWindowState.SpeedLayerShow);
  replot();
  EXPECT_GT(drawn(0, h), without);
}

// Five layer shows are made, each with a single layer in its own colour, so the colour found in a
// box tells which file is drawn there. Box n must hold colour n, and the fifth colour must be
// nowhere.
TEST_F(DataAnalysisLayerShowTest, ViewOneToFourShowsTheFirstFourLayerShowsByName) {
  const TColor colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF};
  std::vector<std::string> shows;
  Window().resize(900, 900);
  QApplication::processEvents();
  Press(Window().SpeedLayerShow);
  for (int i = 0; i < 5; ++i) {
    LayerCodeTable.LayerShowColors[static_cast<std::size_t>(i)] = colours[i];
    const std::string name = "V" + std::to_string(i + 1);
    // Show V1 has layer 1 at time 5, V2 has layer 2 at 6, and so on to V5 with layer 5 at 9. The
    // layer number picks the colour set just above, since entry i belongs to layer i + 1.
    CreateThroughTheDialog(name, {Boundary(name + "P", i + 1, 5 + i)});
    shows.push_back(DataAnalysisState.LayerShowFileName);
  }
  // Chosen out of order: shown in name order, the fifth left out.
  Choose({shows[3], shows[4], shows[0], shows[2], shows[1]});
  Press(Window().Load1To4LayerShows);
  EXPECT_TRUE(Window().Load1To4LayerShows->isChecked());
  // The count is that of a 2 by 2 arrangement even though four boxes are visible, so it does not
  // count the pictures.
  EXPECT_EQ(DisplayWindows.DisplayedLineCount, 2);
  for (int box = 1; box <= 4; ++box) {
    EXPECT_TRUE(DataAnalysisBox(box).ImageVisible) << box;
    EXPECT_GT(PixelsOfColour(box, colours[box - 1]), 0) << box;
    EXPECT_EQ(PixelsOfColour(box, colours[4]), 0) << box;
    EXPECT_EQ(DataAnalysisBox(box).Info.Caption, shows[static_cast<std::size_t>(box - 1)]) << box;
  }
  // Every box in the frame of the first.
  for (int box = 2; box <= 4; ++box) {
    // With the same start and the same step per pixel, equal heights in the four boxes mean equal
    // depths, and the layer shows can be compared by eye.
    EXPECT_EQ(DisplayWindows.WindowDistanceStart[box], DisplayWindows.WindowDistanceStart[1]);
    EXPECT_FLOAT_EQ(DisplayWindows.WindowYPerPixel[box], DisplayWindows.WindowYPerPixel[1]);
  }
  // A second press ends the view. The button and the stored panel state are both checked, because
  // either could stay behind alone.
  Press(Window().Load1To4LayerShows);
  EXPECT_FALSE(Window().Load1To4LayerShows->isChecked());
  EXPECT_FALSE(LayerShowPanelState.Load1To4Down);
}

TEST_F(DataAnalysisLayerShowTest, SecondLineWithItsLayerShowInTheLowerBoxes) {
  const std::string top = Boundary("TOP", 1, 5);
  const std::string base = Boundary("BASE", 2, 12);
  Window().resize(900, 900);
  QApplication::processEvents();
  Press(Window().SpeedLayerShow);
  CreateThroughTheDialog("FIRST", {top});
  const std::string first = DataAnalysisState.LayerShowFileName;
  CreateThroughTheDialog("SECOND", {base});
  const std::string second = DataAnalysisState.LayerShowFileName;
  DataAnalysisState.LayerShowFileName = first;
  const std::string line2 = window2dtest::WriteLine(project.dir.file("PROCDATA"), "LINE2.00T");

  // Without a layer show the button comes back up and one line stays.
  Choose({line2});
  Press(Window().LoadSecLineAndLayerShow);
  EXPECT_FALSE(Window().LoadSecLineAndLayerShow->isChecked());
  EXPECT_EQ(DisplayWindows.DisplayedLineCount, 2);

  // The button asks for the line first and then for its layer show, so the answers are queued in
  // that order.
  Choose({line2});
  Choose({second});
  Press(Window().LoadSecLineAndLayerShow);
  ASSERT_TRUE(Window().LoadSecLineAndLayerShow->isChecked());
  EXPECT_EQ(DisplayWindows.DisplayedLineCount, 4);
  // The second line takes slot 3, the number of its box, and slot 2 stays empty because box 2
  // shows a layer show and no data file.
  EXPECT_EQ(Header.DataFileNames[3], line2);
  EXPECT_TRUE(Header.DataFileNames[2].empty());
  EXPECT_EQ(DataAnalysisState.SecondLayerShowFileName, second);
  EXPECT_TRUE(DisplayWindows.VerticalSplit);
  // Line 1's layer show under line 1, line 2's under line 2.
  EXPECT_GT(PixelsOfColour(2, kTop), 0);
  EXPECT_EQ(PixelsOfColour(2, kBase), 0);
  EXPECT_GT(PixelsOfColour(4, kBase), 0);
  EXPECT_EQ(PixelsOfColour(4, kTop), 0);
  EXPECT_TRUE(DataAnalysisBox(3).ImageVisible);
  EXPECT_EQ(DataAnalysisBox(4).Info.Caption, second);
  // The boxes stay upright: the plot options offer no rotation meanwhile.
  QTest::keyClick(&Window(), Qt::Key_F2);
  ASSERT_TRUE(Windows.PlotOptions && Windows.PlotOptions->isVisible());
  // Found by its object name. The pointer is used again after the view is left, which works
  // because the options window is only hidden in between.
  auto* rotate = Windows.PlotOptions->findChild<QCheckBox*>("Rotate90Degree");
  ASSERT_TRUE(rotate);
  EXPECT_FALSE(rotate->isEnabled());
  EXPECT_FALSE(rotate->isChecked());
  Windows.PlotOptions->hide();

  Press(Window().LoadSecLineAndLayerShow);
  EXPECT_EQ(DisplayWindows.DisplayedLineCount, 2);
  // Leaving must clear the plot setting too, not only the box count. With it off, the options
  // window offers the rotation again.
  EXPECT_FALSE(PlotSettings.ShowSecondLine);
  QTest::keyClick(&Window(), Qt::Key_F2);
  EXPECT_TRUE(rotate->isEnabled());
  Windows.PlotOptions->hide();
}

namespace {

// The report dialog opened by "create report", set up by fill, started.
void ReportWith(const std::function<void(TLayerShowForm&)>& fill,
                QAbstractButton* (*start)(TLayerShowForm&)) {
  // The digits are set before fill runs, so a test may still change them; the button is pressed
  // last. Which button that is comes from start, a plain function pointer: StartOf, BatchOf or a
  // lambda without captures.
  Dialogs::QueueModal("LayerShowForm", [fill, start] {
    TLayerShowForm& form = *Windows.LayerShowForm;
    form.show();
    // The profile's velocity unit makes depths of a few tenths of a millimetre.
    form.ReportDigitsEdit->setValue(12);
    form.ReportDecimalsEdit->setValue(7);
    fill(form);
    QTest::mouseClick(start(form), Qt::LeftButton);
    form.hide();
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(Windows.DataAnalysis->CreateLayerReport, Qt::LeftButton);
}

QAbstractButton* StartOf(TLayerShowForm& form) { return form.StartButton; }
QAbstractButton* BatchOf(TLayerShowForm& form) { return form.BatchStart; }

// A click toggles the box and does not set it. Ticks survive from one dialog to the next, so a
// caller must know the present state or test it first.
void TickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

// The data lines of a report (after its nine header lines), split at tabs.
std::vector<std::vector<std::string>> DataRows(const std::string& report) {
  std::ifstream in(report, std::ios::binary);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  // The first nine lines, n from 0 to 8, are skipped. A missing file simply gives no rows, so
  // callers assert the number of rows before they index them. Cells keep their padding.
  for (int n = 0; std::getline(in, line); ++n) {
    if (n < 9) continue;
    std::vector<std::string> cells;
    std::stringstream s(line);
    for (std::string cell; std::getline(s, cell, '\t');)
      cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// stod skips leading blanks and stops at the padding behind the number. A cell without any number
// makes it throw, which fails the test.
double Number(const std::string& cell) { return std::stod(cell); }

} // namespace

// With coordinates, cores and comments all on, a row reads: position, x, y, a further coordinate,
// depth, core thickness, comment. The checks below index the cells in this order. The second
// report reuses the dialog with its ticks still set.
TEST_F(DataAnalysisLayerShowTest, ReportRowsCarryCoordinatesCoresAndMarkerComments) {
  // Receivers at x = 100 + trace, y = 200 + trace; "construction change" on
  // trace 4 (distance 3), "gate" on trace 8 (distance 7).
  std::ofstream(project.dir.file("COMMENT.FIL")) << "construction change\ngate\n";
  window2dtest::TLine line;
  line.Receiver = [](int t, double& x, double& y) { x = 100 + t, y = 200 + t; };
  // Marker 101 stands for the first line of COMMENT.FIL and 102 for the second. Trace 4 lies at
  // distance 3 and trace 8 at distance 7, because traces count from 1.
  line.Trace = [](int t, TTraceHeaderRecord& h) { h.Marker = t == 4 ? 101 : t == 8 ? 102 : 0; };
  window2dtest::ChooseFiles({window2dtest::WriteLine(project.dir.file("ROHDATA"), "LINEM.DAT", line)});
  Window().rohdata1->trigger();
  const std::string top = Boundary("TOP", 1, 5);
  Press(Window().SpeedLayerShow);
  CreateThroughTheDialog("MARKED", {top});
  ASSERT_FALSE(DataAnalysisState.LayerShowFileName.empty()) << Dialogs::LastText();
  // A core of layer class 1, 2.5 thick, at distance 5, shown over the line.
  CoreTables = TCoreTableGlobals{};
  TCoreRecord& core = CoreTables.CoreTable[0];
  core.CorePosition = 5;
  core.CoreLayerCount = 1;
  core.LayerClass[0] = 1;
  core.LayerThickness[0] = 2.5f;
  // The report's core option is offered only while core data is shown, so this comes before the
  // dialog is opened.
  PlotWindowState.CoreData = true;

  ReportWith(
      [](TLayerShowForm& f) {
        f.FileNameEdit->setText("MARKED");
        f.ReportLayerEdit->setText("1");
        EXPECT_TRUE(f.ReportCoreData->isEnabled());
        TickBox(f.XYZCoordinates);
        TickBox(f.ReportCoreData);
        TickBox(f.ReportMarkerComments);
      },
      StartOf);
  const auto rows = DataRows(project.dir.file("ASCII/MARKED.REP"));
  ASSERT_EQ(rows.size(), 10u) << Dialogs::LastText();
  // The boundary is flat, so the first row's depth serves as the expected value for all the
  // others. It must be positive, or ten zeros would pass.
  const double depth = Number(rows[0][4]);
  EXPECT_GT(depth, 0);
  for (const auto& cells : rows) {
    ASSERT_GE(cells.size(), 7u);
    const double p = Number(cells[0]);
    // At position 3 the trace is 4, so x is 104 and y is 204.
    EXPECT_DOUBLE_EQ(Number(cells[1]), 100 + p + 1) << p; // the trace at p
    EXPECT_DOUBLE_EQ(Number(cells[2]), 200 + p + 1) << p;
    EXPECT_DOUBLE_EQ(Number(cells[4]), depth) << p; // one flat boundary
    // The core between the previous row and this one: at 6 (5 <= 5 < 6).
    EXPECT_DOUBLE_EQ(Number(cells[5]), p == 6 ? 2.5 : 0.0) << p;
    // Cuts the padding and a carriage return. For a blank cell find_last_not_of gives npos, and
    // npos + 1 wraps to 0, so the result is the empty string.
    const std::string comment = cells[6].substr(0, cells[6].find_last_not_of(" \r") + 1);
    EXPECT_EQ(comment, p == 3 ? "construction change" : p == 7 ? "gate" : "") << p;
  }

  // Only the construction changes: one row.
  ReportWith(
      [](TLayerShowForm& f) {
        f.FileNameEdit->setText("CHANGES");
        TickBox(f.ReportConstructionData);
      },
      StartOf);
  const auto changes = DataRows(project.dir.file("ASCII/CHANGES.REP"));
  ASSERT_EQ(changes.size(), 1u);
  // The single row is the one at distance 3. The comment "gate" at 7 is no construction change and
  // must not add a second.
  EXPECT_DOUBLE_EQ(Number(changes[0][0]), 3);
  PlotWindowState.CoreData = false;
  CoreTables = TCoreTableGlobals{};
}

// The batch button works through files chosen in the file dialog and names each report after its
// source, so no name is typed. It is tried first with layer shows and then with lines.
TEST_F(DataAnalysisLayerShowTest, BatchCreateWritesAReportPerLayerShowAndPerLine) {
  Press(Window().SpeedLayerShow);
  CreateThroughTheDialog("FIRST", {Boundary("A", 1, 5)});
  const std::string first = DataAnalysisState.LayerShowFileName;
  CreateThroughTheDialog("SECOND", {Boundary("B", 1, 7)});
  const std::string second = DataAnalysisState.LayerShowFileName;
  const std::string primary = Header.DataFileNames[1];

  Choose({first, second});
  ReportWith([](TLayerShowForm& f) { f.ReportLayerEdit->setText("1"); }, BatchOf);
  for (const char* rep : {"ASCII/FIRST.REP", "ASCII/SECOND.REP"})
    EXPECT_TRUE(std::filesystem::exists(project.dir.file(rep))) << rep << " " << Dialogs::LastText();
  // The two reports tell the two depths apart.
  const auto a = DataRows(project.dir.file("ASCII/FIRST.REP"));
  const auto b = DataRows(project.dir.file("ASCII/SECOND.REP"));
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  // Both layer shows use the same velocity, so the depths stand in the ratio of the times, 7 / 5 =
  // 1.4. Two reports made from the same layer show would give 1.
  EXPECT_NEAR(Number(b[0][1]) / Number(a[0][1]), 7.0 / 5.0, 1e-3);
  // The layer show and the line that were current before the batch must still be so after it.
  EXPECT_EQ(DataAnalysisState.LayerShowFileName, second);
  EXPECT_EQ(Header.DataFileNames[1], primary);

  // For several lines: each line's report from the layer show of its name.
  const std::string line = window2dtest::WriteLine(project.dir.file("PROCDATA"), "FIRST.00T");
  // The earlier reports are removed, so that finding one afterwards proves that this run wrote it.
  // Only FIRST has a line of its name, so SECOND.REP must stay away.
  std::filesystem::remove(project.dir.file("ASCII/FIRST.REP"));
  std::filesystem::remove(project.dir.file("ASCII/SECOND.REP"));
  Choose({line});
  ReportWith(
      [](TLayerShowForm& f) {
        TickBox(f.BatchStartSeveralLines);
        f.ReportLayerEdit->setText("1");
      },
      BatchOf);
  EXPECT_TRUE(std::filesystem::exists(project.dir.file("ASCII/FIRST.REP"))) << Dialogs::LastText();
  EXPECT_FALSE(std::filesystem::exists(project.dir.file("ASCII/SECOND.REP")));
  EXPECT_EQ(Header.DataFileNames[1], primary);
}

TEST_F(DataAnalysisLayerShowTest, SummaryCommentDataGivesOneRowPerStretchBetweenMarkers) {
  const std::string top = Boundary("TOP", 1, 5);
  Press(Window().SpeedLayerShow);
  CreateThroughTheDialog("STRETCH", {top});
  ASSERT_FALSE(DataAnalysisState.LayerShowFileName.empty()) << Dialogs::LastText();
  // Used twice on the same form, so the summary box is clicked only when it is not yet ticked; a
  // blind second click would switch it off. While the summary is on, the separate marker comments
  // must be disabled.
  const auto summary = [](const char* name) {
    ReportWith(
        [name](TLayerShowForm& f) {
          f.FileNameEdit->setText(name);
          f.ReportLayerEdit->setText("1");
          if (!f.SummaryConstructionData->isChecked()) TickBox(f.SummaryConstructionData);
          EXPECT_FALSE(f.ReportMarkerComments->isEnabled());
          QTest::mouseClick(f.SummaryAverageItems[1], Qt::LeftButton, {},
                            QPoint(6, f.SummaryAverageItems[1]->height() / 2));
        },
        StartOf);
  };
  // A line without comment markers has nothing to summarise.
  summary("NONE");
  EXPECT_FALSE(std::filesystem::exists(project.dir.file("ASCII/NONE.REP")));

  // "gate" at distance 3, "door" at 7 on a line from 0 to 9.
  std::ofstream(project.dir.file("COMMENT.FIL")) << "gate\ndoor\n";
  window2dtest::TLine line;
  // Two markers divide the line into three stretches: 0 to 3 before the first, 3 to 7 from "gate"
  // and 7 to 9 from "door". The first stretch has no marker at its start, so its comment is empty.
  line.Trace = [](int t, TTraceHeaderRecord& h) { h.Marker = t == 4 ? 101 : t == 8 ? 102 : 0; };
  window2dtest::ChooseFiles({window2dtest::WriteLine(project.dir.file("ROHDATA"), "GATES.DAT", line)});
  Window().rohdata1->trigger();
  summary("SUMMARY");
  const auto rows = DataRows(project.dir.file("ASCII/SUMMARY.REP"));
  ASSERT_EQ(rows.size(), 3u) << Dialogs::LastText();
  const struct {
    const char* comment;
    double start, end;
  } expected[] = {{"", 0, 3}, {"gate", 3, 7}, {"door", 7, 9}};
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_GE(rows[i].size(), 4u);
    const std::string& cell = rows[i][0];
    EXPECT_EQ(cell.substr(0, cell.find_last_not_of(' ') + 1), expected[i].comment) << i;
    EXPECT_DOUBLE_EQ(Number(rows[i][1]), expected[i].start) << i;
    EXPECT_DOUBLE_EQ(Number(rows[i][2]), expected[i].end) << i;
    // "check single values" (on by default): the last stretch holds only
    // its first and last record, so it reports no depth.
    if (i < 2)
      EXPECT_GT(Number(rows[i][3]), 0) << i;
    else
      EXPECT_EQ(Number(rows[i][3]), 0) << i;
  }
}

// Makes the same velocity file twice from the same picks, once without and once with the dip
// correction, and compares layer 2. Only the difference and its sign are checked, not an exact
// corrected value.
TEST_F(DataAnalysisLayerShowTest, CorrectDipReachesTheLayerVelocitiesOfDippingPicks) {
  LayerCodeTable.LayerVelocityModes.fill(0);
  // Pick velocities down to a flat boundary at 100 ns and a boundary below
  // dipping 4 ns per metre.
  const auto picks = [](const std::string& name, int layer, double t0, double slope, float v) {
    TotalLineGraphRecord set;
    std::int32_t count = 0;
    StoreShortString(set.LineGraphHeader.Code1, 40, name);
    set.LineGraphHeader.LayerNumber = layer;
    for (int d = 0; d <= 9; ++d) {
      TPickRecord p{};
      p.Distance = d;
      // The flat boundary stays at 100; the dipping one goes from 200 at distance 0 to 200 + 4 * 9
      // = 236 at distance 9.
      p.Time = t0 + slope * d;
      p.Velocity = v;
      p.TraceNo = d + 1;
      AppendPick(set, count, p);
    }
    bool error = false;
    WritePickFile(count, set, error, name);
    return PickFiles.LastPickFileName;
  };
  // Pick velocities are in the unit shown: F of them per data distance and
  // data time unit, so the dip of 4 time units per metre at 0.13 data
  // units is the same slope whatever the unit shown.
  float F = 1, timeUnits = 1;
  std::string unit;
  // Fills F, timeUnits and unit through references. It has to be called before the pick files are
  // written, as their velocities are multiplied by F.
  GetVelocityUnitFactor(F, timeUnits, unit, false);
  const std::vector<std::string> files = {picks("FLAT", 1, 100, 0, 0.1f * F),
                                          picks("DIP", 2, 200, 4, 0.13f * F)};
  Press(Window().SpeedLayerShow);
  const auto layerTwo = [&](const char* name, bool dip) -> double {
    Dialogs::QueueModal("LayerShowForm", [&, name, dip] {
      TLayerShowForm& form = *Windows.LayerShowForm;
      form.show();
      form.FileNameEdit->setText(name);
      // The mode is set per layer, so both numbers are visited; the velocity of layer 2 can only
      // be worked out with that of the layer above it.
      for (int layer : {1, 2}) {
        form.LayerShowColorEdit->setValue(layer);
        QTest::mouseClick(form.LayerVelocityItems[4], Qt::LeftButton);
      }
      Choose(files);
      QTest::mouseClick(form.PickfileChoice1, Qt::LeftButton);
      // The tick remains from the previous run, so the box is clicked only when its state differs
      // from the one wanted.
      if (form.PickCorrectDip->isChecked() != dip) Tick(form.PickCorrectDip);
      form.PickCorrectDipCalculateSize->setValue(2);
      QTest::mouseClick(form.StartButton, Qt::LeftButton);
      form.hide();
      return static_cast<int>(platform::mrOk);
    });
    Press(Window().CreateLayerVelocity);
    std::ifstream in(project.dir.file(std::string("ASCII/") + name + ".VLA"), std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_GT(text.size(), 3u * 1113) << Dialogs::LastText();
    // Two header lines come first, so line index 4 is the third data line, inside the profile and
    // away from its ends. The start is limited to the text's length because substr throws beyond
    // it.
    std::istringstream line(text.substr(std::min<std::size_t>(text.size(), 4 * 1113), 1111));
    // Zeros remain if nothing can be read, and the checks that both velocities are above 0 then
    // fail.
    double position = 0, v1 = 0, v2 = 0;
    line >> position >> v1 >> v2;
    return v2;
  };
  const double flat = layerTwo("NODIP", false);
  EXPECT_FALSE(LayerVelocityControls.PickCorrectDip);
  const double dipped = layerTwo("DIP", true);
  EXPECT_TRUE(LayerVelocityControls.PickCorrectDip);
  EXPECT_EQ(LayerVelocityControls.PickCorrectDipCalculateSize, 2);
  EXPECT_GT(dipped, 0);
  EXPECT_GT(flat, 0);
  // The dip of the lower boundary changes its layer velocity: part of the
  // moveout is the dip's, so less is left for the layer.
  EXPECT_GT(std::fabs(dipped - flat), 1e-3 * flat);
  EXPECT_LT(dipped, flat);
  LayerVelocityControls = TLayerVelocityControls{};
}

namespace {

// Pixels of box n's data area that are neither background nor the colours
// given.
int SectionPixels(int n, std::initializer_list<TColor> others) {
  // The count keeps inside the four margins and leaves out black as well as the background, so
  // axes, labels and grid do not count as part of the section. Callers also name the boundary
  // colours.
  TCanvas& canvas = DataAnalysisBox(n).Image->Canvas();
  const TDisplayWindows& d = DisplayWindows;
  int count = 0;
  for (int y = LayerShowDrawing.LayerTopMargin; y < canvas.Height() - d.AxisMarginBottom; ++y)
    for (int x = d.AxisMarginLeft; x < canvas.Width() - d.AxisMarginRight; ++x) {
      const TColor c = canvas.Pixel(x, y);
      if (c == PlotSettings.TotalBackgroundColor || c == clBlack) continue;
      if (std::find(others.begin(), others.end(), c) == others.end()) ++count;
    }
  return count;
}

} // namespace

// The raster is made by the test and put where the window looks for it, so the modelling is not
// needed. The pixel count then tells a filled section from a lone boundary: over half of the data
// area against under a tenth.
TEST_F(DataAnalysisLayerShowTest, WithVelocitiesLaysTheVelocitySectionBehindTheLayers) {
  const std::string top = Boundary("TOP", 1, 5);
  Window().resize(900, 700);
  QApplication::processEvents();
  Press(Window().SpeedLayerShow);
  CreateThroughTheDialog("VELBG", {top});
  ASSERT_FALSE(DataAnalysisState.LayerShowFileName.empty());
  // "with velocities" waits for "fill layers".
  EXPECT_FALSE(Window().LayerShowFillWithVelocities->isEnabled());
  Tick(Window().LayerShowFill);
  ASSERT_TRUE(Window().LayerShowFillWithVelocities->isEnabled());

  // The velocity raster of the layer model: velocities growing with depth
  // over the whole depth range of the layer image.
  window2dtest::TLine raster;
  const double depthStart = DisplayWindows.WindowTimeStart[2], depthEnd = DisplayWindows.WindowTimeEnd[2];
  ASSERT_GT(depthEnd, depthStart);
  raster.Samples = 400;
  raster.StartTime = depthStart;
  // The step is a 300th of the depth range and there are 400 samples, so the raster reaches a
  // third beyond the lower end. No part of the layer image is left without data.
  raster.TimeIncrement = static_cast<float>((depthEnd - depthStart) / 300);
  raster.Sample = [](int, int i) { return static_cast<float>(i % 200 - 100); };
  // Slot 7 is the one for the velocity raster; its name is entered directly. The window's values
  // for the section are later read at the same index.
  Header.DataFileNames[7] = window2dtest::WriteLine(project.dir.file("ROHDATA"), "VELBG_vel.DAT", raster);
  // A full copy of the header, since drawing the section reads another file through the global
  // Header. The checks below compare against it.
  const THeaderGlobals primary = Header;
  const std::int32_t labelBand = PlotSettings.AxisLabelHeight;

  // The input dialog is answered with cancel, so it cannot supply anything to the section drawn
  // here.
  Dialogs::QueueModal("InputQueryForm", [] { return static_cast<int>(platform::mrCancel); });
  Tick(Window().LayerShowFillWithVelocities);
  ASSERT_TRUE(LayerShowPanelState.FillWithVelocities);
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  // The section fills the layer image, the boundary lies on top of it.
  const TDataAnalysisBox& layers = DataAnalysisBox(2);
  // Guarantees a positive height, as a zero or negative area would make the comparison with area /
  // 2 meaningless.
  ASSERT_GT(layers.Image->Height(), LayerShowDrawing.LayerTopMargin + DisplayWindows.AxisMarginBottom);
  const int area =
      (layers.Image->Width() - DisplayWindows.AxisMarginLeft - DisplayWindows.AxisMarginRight) *
      (layers.Image->Height() - LayerShowDrawing.LayerTopMargin - DisplayWindows.AxisMarginBottom);
  EXPECT_GT(SectionPixels(2, {kTop, kBase}), area / 2);
  EXPECT_GT(PixelsOfColour(2, kTop), 0);
  // The primary line's header and the plot settings are as before.
  EXPECT_EQ(Header.TraceCount, primary.TraceCount);
  EXPECT_EQ(Header.SamplesPerTrace, primary.SamplesPerTrace);
  EXPECT_EQ(PlotSettings.AxisLabelHeight, labelBand);
  EXPECT_FALSE(Header.ManualPlotRange);
  // Without a model the section counts in ns, the electromagnetic default;
  // a seismic model makes it ms. The line keeps its own unit either way.
  EXPECT_EQ(DisplayWindows.WindowTimeDimension[7], "ns");
  EXPECT_EQ(Header.TimeDimension, primary.TimeDimension);
  ModelParameters.WaveCode = 10;
  Dialogs::QueueModal("InputQueryForm", [] { return static_cast<int>(platform::mrCancel); });
  // One click switches the section off and the next switches it on, so that it is set up anew with
  // the changed model.
  Tick(Window().LayerShowFillWithVelocities);
  Tick(Window().LayerShowFillWithVelocities);
  EXPECT_EQ(DisplayWindows.WindowTimeDimension[7], "ms");
  EXPECT_EQ(Header.TimeDimension, primary.TimeDimension);
  ModelParameters = TFDParameterRecord{};

  // Without the section only the boundary is drawn.
  Tick(Window().LayerShowFillWithVelocities);
  EXPECT_FALSE(LayerShowPanelState.FillWithVelocities);
  // The boundary's own colours are excluded, so what is left is close to nothing once the section
  // is gone.
  EXPECT_LT(SectionPixels(2, {kTop, kBase}), area / 10);
}

// Saves a set of options, changes them in the dialog, gets them back, and then edits the file by
// hand to see how strictly it is read. All of this happens inside one run of the dialog, so the
// values must come from the file.
TEST_F(DataAnalysisLayerShowTest, ReportSettingsAreKeptInTheProgramDataFolder) {
  const std::string top = Boundary("TOP", 1, 5);
  Press(Window().SpeedLayerShow);
  CreateThroughTheDialog("SETTINGS", {top});
  Settings.ProgramDataDirectory = project.dir.file("PROGRAMDATA");
  std::filesystem::create_directories(Settings.ProgramDataDirectory);
  const std::string file = project.dir.file("PROGRAMDATA/LayerShowReportParameters.txt");
  // Reads the file afresh on each call and cuts a carriage return. When there is none, find gives
  // npos and substr keeps the whole line.
  const auto lines = [&file] {
    std::vector<std::string> l;
    std::ifstream in(file);
    for (std::string s; std::getline(in, s);)
      l.push_back(s.substr(0, s.find('\r')));
    return l;
  };
  Dialogs::QueueModal("LayerShowForm", [&] {
    TLayerShowForm& f = *Windows.LayerShowForm;
    f.show();
    // Nothing saved yet: getting changes nothing and says nothing.
    QTest::mouseClick(f.GetLayerShowReportSettings, Qt::LeftButton);
    EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
    EXPECT_FALSE(f.ReportThickness->isChecked());

    TickBox(f.ReportThickness);
    f.ReportDigitsEdit->setValue(12);
    QTest::mouseClick(f.SeparatorItems[2], Qt::LeftButton, {}, QPoint(6, f.SeparatorItems[2]->height() / 2));
    EXPECT_FALSE(f.SummaryConstructionRezero->isEnabled());
    TickBox(f.SummaryConstructionData);
    EXPECT_TRUE(f.SummaryConstructionRezero->isEnabled());
    EXPECT_TRUE(f.SummaryConstructionCheckForSingleValues->isChecked());
    TickBox(f.SummaryConstructionRezero);
    QTest::mouseClick(f.SaveLayerShowReportSettings, Qt::LeftButton);
    // Saving and getting are commands on checkable buttons, so each must spring back after its
    // click.
    EXPECT_FALSE(f.SaveLayerShowReportSettings->isChecked());

    // The options are moved away from what was saved: thicknesses off, digits 5, summary off.
    // Getting the settings then has something to restore.
    TickBox(f.ReportThickness);
    f.ReportDigitsEdit->setValue(5);
    TickBox(f.SummaryConstructionData);
    EXPECT_FALSE(f.SummaryConstructionRezero->isEnabled());
    QTest::mouseClick(f.GetLayerShowReportSettings, Qt::LeftButton);
    EXPECT_FALSE(f.GetLayerShowReportSettings->isChecked());
    EXPECT_TRUE(f.ReportThickness->isChecked());
    EXPECT_EQ(f.ReportDigitsEdit->value(), 12);
    EXPECT_TRUE(f.SeparatorItems[2]->isChecked());
    EXPECT_TRUE(f.SummaryConstructionData->isChecked());
    EXPECT_TRUE(f.SummaryConstructionRezero->isChecked());
    EXPECT_TRUE(f.SummaryConstructionRezero->isEnabled());

    // Only a 1 checks a box; a file that is not 24 numbers changes nothing.
    auto l = lines();
    // An ASSERT is not possible in a function that returns int, so the failure is added by hand.
    // Leaving here also protects the indexes used below; the form is hidden first, as on the
    // normal way out.
    if (l.size() != 24u) {
      ADD_FAILURE() << l.size() << " lines";
      f.hide();
      return static_cast<int>(platform::mrOk);
    }
    // thicknesses, summary comment data, rezero; 12 digits; comma.
    EXPECT_EQ(l[0], "1");
    EXPECT_EQ(l[10], "1");
    EXPECT_EQ(l[17], "1");
    EXPECT_EQ(l[18], "1");
    EXPECT_EQ(l[19], "12");
    EXPECT_EQ(l[22], "2");
    l[0] = "2";
    {
      // The inner braces close the stream, so that the edited file is written out before the
      // button reads it.
      std::ofstream out(file, std::ios::trunc);
      for (const std::string& s : l)
        out << s << "\r\n";
    }
    QTest::mouseClick(f.GetLayerShowReportSettings, Qt::LeftButton);
    EXPECT_FALSE(f.ReportThickness->isChecked());
    std::ofstream(file, std::ios::trunc) << "1\r\nx\r\n";
    TickBox(f.ReportThickness);
    QTest::mouseClick(f.GetLayerShowReportSettings, Qt::LeftButton);
    // Two lines, one of them no number, must be refused with the path in the message. The tick set
    // just before stays.
    EXPECT_EQ(Dialogs::LastText(), "wrong fileformat " + file);
    EXPECT_TRUE(f.ReportThickness->isChecked());
    f.hide();
    return static_cast<int>(platform::mrOk);
  });
  Press(Window().CreateLayerReport);
}

namespace {

// The lines of a report, their padding cut.
std::vector<std::string> ReportLines(const std::string& report) {
  // Blanks and carriage returns at the end are cut, and a blank line becomes an empty string.
  // Unlike DataRows(), this keeps the header lines, which the statistics test examines.
  std::ifstream in(report, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line.substr(0, line.find_last_not_of(" \r") + 1));
  return lines;
}

// Splits at tabs and cuts only the blanks behind each cell. Blanks in front of or inside a cell
// stay, as in the "Length of section:" text.
std::vector<std::string> TabCells(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream s(line);
  for (std::string cell; std::getline(s, cell, '\t');)
    cells.push_back(cell.substr(0, cell.find_last_not_of(' ') + 1));
  return cells;
}

} // namespace

// The comments go before the report's usual header and the statistics after its rows, so line
// numbers are counted from the top for the first and from the end for the second.
TEST_F(DataAnalysisLayerShowTest, StatisticSummaryCommentsAndLayerCodesHeadAndCloseTheReport) {
  const std::string top = Boundary("TOP", 1, 5);
  Press(Window().SpeedLayerShow);
  CreateThroughTheDialog("STATS", {top});
  ASSERT_FALSE(DataAnalysisState.LayerShowFileName.empty()) << Dialogs::LastText();
  // The comment file is in place before the dialog opens. Ticking the comments box loads it into
  // the memo, where its line ends become plain newlines.
  std::ofstream(project.dir.file("ReportComment.Txt")) << "site A\r\nday 2\r\n";
  ReportWith(
      [](TLayerShowForm& f) {
        f.FileNameEdit->setText("STATS");
        f.ReportLayerEdit->setText("1");
        EXPECT_FALSE(f.QualityControl->isVisible());
        EXPECT_FALSE(f.ReportComment->isVisible());
        TickBox(f.ReportComments);
        EXPECT_TRUE(f.ReportComment->isVisible());
        EXPECT_EQ(f.ReportComment->toPlainText(), "site A\nday 2");
        f.ReportComment->appendPlainText("by hand");
        TickBox(f.ReportLayerCodes);
        TickBox(f.ReportStatisticSummary);
        // Thicknesses from average depths belong to the summary.
        EXPECT_FALSE(f.SummaryConstructionCalculateThicknesses->isEnabled());
        TickBox(f.SummaryConstructionData);
        EXPECT_TRUE(f.SummaryConstructionCalculateThicknesses->isEnabled());
        // The summary is ticked only to see its dependent box enabled and is switched off again,
        // since a summary would replace the ten rows expected below.
        TickBox(f.SummaryConstructionData);
        EXPECT_FALSE(f.SummaryConstructionCalculateThicknesses->isEnabled());
      },
      StartOf);
  const auto lines = ReportLines(project.dir.file("ASCII/STATS.REP"));
  ASSERT_GT(lines.size(), 20u) << Dialogs::LastText();
  EXPECT_EQ(lines[0], "site A");
  EXPECT_EQ(lines[1], "day 2");
  EXPECT_EQ(lines[2], "by hand");
  EXPECT_EQ(lines[3].rfind("layer depths", 0), 0u);
  // Three comment lines push the header down by three. The line with the layer codes has an empty
  // cell over the position column and the pick file's code over the depth column.
  EXPECT_EQ(TabCells(lines[10]), (std::vector<std::string>{"", "TOP"}));
  // The memo as the report had it is kept for the next run.
  std::vector<std::string> kept;
  std::ifstream comments(project.dir.file("ReportComment.Txt"));
  for (std::string l; std::getline(comments, l);)
    kept.push_back(l.substr(0, l.find('\r')));
  EXPECT_EQ(kept, (std::vector<std::string>{"site A", "day 2", "by hand"}));

  // Ten rows over 0..9 of one flat boundary, then the block of the whole
  // line: its mean thickness is the depth, without deviation or steps.
  const std::size_t block = lines.size() - 4;
  // The block is the last four lines: title, length, column names and values. The line just before
  // it is the last data row, and its second cell gives the depth used for comparison.
  ASSERT_EQ(lines[block], "statistics for");
  const double depth = Number(TabCells(lines[block - 1])[1]);
  EXPECT_GT(depth, 0);
  EXPECT_EQ(TabCells(lines[block + 1]).front(), "Length of section:    9.0000000");
  EXPECT_EQ(TabCells(lines[block + 2]),
            (std::vector<std::string>{"abs.ampl.", "av.ampl.", "av.thick.", "std.dev.", "max.dev.",
                                      "nr.cores", "dev.(%)"}));
  // The cells follow the column names above: index 2 is the mean thickness, 3 the standard
  // deviation, 4 the largest deviation and 5 the number of cores. For one flat boundary the mean
  // equals the depth and the deviations are 0.
  const auto cells = TabCells(lines[block + 3]);
  ASSERT_EQ(cells.size(), 7u);
  EXPECT_DOUBLE_EQ(Number(cells[2]), depth);
  EXPECT_DOUBLE_EQ(Number(cells[3]), 0);
  EXPECT_DOUBLE_EQ(Number(cells[4]), 0);
  EXPECT_EQ(Number(cells[5]), 0);
}

// Goes the other way round from the test of the kept settings: the file is written by hand, loaded
// into the boxes, two of them are changed and the file is saved. A box tied to the wrong line
// would show in one of the two directions.
TEST_F(DataAnalysisLayerShowTest, EveryReportBoxHasItsLineInTheSettingsFile) {
  const std::string top = Boundary("TOP", 1, 5);
  Press(Window().SpeedLayerShow);
  CreateThroughTheDialog("SETTINGS", {top});
  Settings.ProgramDataDirectory = project.dir.file("PROGRAMDATA");
  std::filesystem::create_directories(Settings.ProgramDataDirectory);
  const std::string file = project.dir.file("PROGRAMDATA/LayerShowReportParameters.txt");
  // Lines 7, 8, 12, 16 and 17: statistic summary, comments, thicknesses
  // from average depths, quality control, layer codes.
  {
    std::ofstream out(file);
    for (int line = 1; line <= 24; ++line)
      out << (line == 7 || line == 8 || line == 11 || line == 12 || line == 16 || line == 17 ? "1"
              : line == 20                                                                   ? "9"
              : line == 21                                                                   ? "3"
                                                                                             : "0")
          << "\r\n";
  }
  Dialogs::QueueModal("LayerShowForm", [&] {
    TLayerShowForm& f = *Windows.LayerShowForm;
    f.show();
    QTest::mouseClick(f.GetLayerShowReportSettings, Qt::LeftButton);
    for (QCheckBox* b : {f.ReportStatisticSummary, f.ReportComments,
                         f.SummaryConstructionCalculateThicknesses, f.QualityControl, f.ReportLayerCodes})
      EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_TRUE(f.SummaryConstructionCalculateThicknesses->isEnabled());
    EXPECT_TRUE(f.ReportComment->isVisible());
    // The box is ticked from the file but not shown. Its value has to survive the saving all the
    // same, which l[11] below confirms.
    EXPECT_FALSE(f.QualityControl->isVisible());

    TickBox(f.ReportStatisticSummary);
    TickBox(f.ReportLayerCodes);
    QTest::mouseClick(f.SaveLayerShowReportSettings, Qt::LeftButton);
    f.hide();
    return static_cast<int>(platform::mrOk);
  });
  Press(Window().CreateLayerReport);
  std::vector<std::string> l;
  std::ifstream in(file);
  for (std::string s; std::getline(in, s);)
    l.push_back(s.substr(0, s.find('\r')));
  ASSERT_EQ(l.size(), 24u);
  EXPECT_EQ(l[6], "0");
  EXPECT_EQ(l[7], "1");
  EXPECT_EQ(l[11], "1");
  EXPECT_EQ(l[15], "1");
  EXPECT_EQ(l[16], "0");
}

// The compact layout hides options and must also keep them from taking effect, yet without losing
// their values. So settings with hidden options are loaded in the compact layout, a plain report
// is checked, and the full layout is then opened to find the options still ticked.
TEST_F(DataAnalysisLayerShowTest, TheCompactLayoutOffersPlainReportsOnly) {
  Settings.CompactLayout = true;
  const std::string top = Boundary("TOP", 1, 5);
  Press(Window().SpeedLayerShow);
  CreateThroughTheDialog("COMPACT", {top});
  ASSERT_FALSE(DataAnalysisState.LayerShowFileName.empty()) << Dialogs::LastText();

  // The build takes the pick velocities only, from the first choice on.
  Dialogs::QueueModal("LayerShowForm", [] {
    TLayerShowForm& f = *Windows.LayerShowForm;
    f.show();
    EXPECT_EQ(f.VelocityChoice->checkedId(), 0);
    EXPECT_EQ(f.VelocityChoiceItems[0]->text(), "mean pick vel.");
    EXPECT_EQ(f.VelocityChoiceItems[1]->text(), "layer pick vel.");
    EXPECT_FALSE(f.VelocityChoiceItems[2]->isVisible());
    EXPECT_FALSE(f.VelocityChoiceItems[3]->isVisible());
    EXPECT_FALSE(f.VelocityFileChoice->isVisible());
    QTest::mouseClick(f.CloseButton, Qt::LeftButton);
    f.hide();
    return static_cast<int>(platform::mrCancel);
  });
  Press(Window().CreateButton);

  // Settings saved in the full layout: reversed, in mm, a summary with
  // comments, low-normalised amplitudes.
  Settings.ProgramDataDirectory = project.dir.file("PROGRAMDATA");
  std::filesystem::create_directories(Settings.ProgramDataDirectory);
  {
    std::ofstream out(project.dir.file("PROGRAMDATA/LayerShowReportParameters.txt"));
    // The values stand in the order of the settings file, one to a line: the eighth is the
    // comments box, the eleventh the summary and the twentieth the digits.
    for (const char* v : {"1", "0", "0", "0", "0", "0", "0", "1",  "1", "0", "1", "0",
                          "1", "0", "0", "0", "0", "1", "1", "12", "7", "0", "0", "0"})
      out << v << "\r\n";
  }
  ReportWith(
      [](TLayerShowForm& f) {
        const std::vector<QWidget*> hidden = {f.SummaryConstructionData,
                                              f.ReportConstructionData,
                                              f.ReverseChainage,
                                              f.QualityControl,
                                              f.DepthThicknessInMM,
                                              f.ReportComments,
                                              f.SummaryConstructionRezero,
                                              f.SummaryConstructionCheckForSingleValues,
                                              f.ReportMarkerComments,
                                              f.AmplitudeOutput,
                                              f.BatchStart,
                                              f.BatchStartSeveralLines,
                                              f.SummaryAverageItems[0],
                                              f.SummaryAverageItems[1],
                                              f.SummaryAverageItems[2]};
        // Called before and after the settings are loaded, because ticking boxes from the file
        // could bring dependent controls back into view.
        const auto expectHidden = [&hidden] {
          for (QWidget* w : hidden)
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        };
        expectHidden();
        EXPECT_FALSE(f.ReportComments->isChecked());
        EXPECT_EQ(f.AmplitudeOutput->currentText(), "unnorm.");
        QTest::mouseClick(f.GetLayerShowReportSettings, Qt::LeftButton);
        EXPECT_TRUE(f.ReverseChainage->isChecked()); // kept for the full layout
        expectHidden();
        EXPECT_TRUE(f.DistanceGroupBox->isVisible());
        EXPECT_FALSE(f.ReportComment->isVisible());
        f.FileNameEdit->setText("COMPACT");
        f.ReportLayerEdit->setText("1");
      },
      StartOf);
  // One row per position in the line's own order: none of the hidden
  // options changed the report.
  const auto rows = DataRows(project.dir.file("ASCII/COMPACT.REP"));
  ASSERT_EQ(rows.size(), 10u) << Dialogs::LastText();
  // Row i stands at position i. A reversed report would begin at 9, and a summary would have no
  // row for each position.
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_DOUBLE_EQ(Number(rows[i][0]), static_cast<double>(i));
  // No memo file is written, although the loaded settings have the comments box ticked.
  EXPECT_FALSE(std::filesystem::exists(project.dir.file("ReportComment.Txt")));

  // The full layout offers every option again, as loaded.
  Settings.CompactLayout = false;
  ReportWith(
      [](TLayerShowForm& f) {
        for (QWidget* w : std::vector<QWidget*>{f.ReverseChainage, f.DepthThicknessInMM, f.ReportComments,
                                                f.SummaryConstructionData, f.AmplitudeOutput, f.BatchStart,
                                                f.BatchStartSeveralLines, f.SummaryAverageItems[0]})
          EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_TRUE(f.ReverseChainage->isChecked());
        // The summary box loaded earlier is still ticked, and in the full layout it counts again,
        // so the position controls go away. The run ends with the close button and creates no
        // report.
        EXPECT_FALSE(f.DistanceGroupBox->isVisible()); // the summary takes no positions
        EXPECT_FALSE(f.QualityControl->isVisible());
        f.hide();
      },
      [](TLayerShowForm& f) -> QAbstractButton* { return f.CloseButton; });
  // A summary left ticked keeps no later task from its positions.
  Dialogs::QueueModal("LayerShowForm", [] {
    TLayerShowForm& f = *Windows.LayerShowForm;
    f.show();
    EXPECT_TRUE(f.DistanceGroupBox->isVisible());
    QTest::mouseClick(f.CloseButton, Qt::LeftButton);
    f.hide();
    return static_cast<int>(platform::mrCancel);
  });
  Press(Window().CreateButton);
}

// First looks at which tasks show the correction group, then uses one correction in a velocity
// file and reads the result from the file's title line. Only the ticked correction may be named
// there and set in the controls.
TEST_F(DataAnalysisLayerShowTest, AmplitudeCorrectionsGoWithTheReportAndTheVelocityFile) {
  LayerCodeTable.LayerVelocityModes.fill(0);
  LayerCodeTable.LayerVelocityValues.fill(0);
  LayerVelocityControls = TLayerVelocityControls{};
  Press(Window().SpeedLayerShow);
  // The dialog as the button opens it: is the group shown?
  const auto groupShown = [this](QAbstractButton* button) {
    // Set through a reference while the button is pressed, so it is ready when the press returns.
    // The dialog is closed with cancel and the look leaves no file behind.
    bool shown = false;
    Dialogs::QueueModal("LayerShowForm", [&shown] {
      TLayerShowForm& f = *Windows.LayerShowForm;
      f.show();
      shown = f.CorrectGroupBox->isVisible();
      QTest::mouseClick(f.CloseButton, Qt::LeftButton);
      f.hide();
      return static_cast<int>(platform::mrCancel);
    });
    Press(button);
    return shown;
  };
  EXPECT_FALSE(groupShown(Window().CreateButton));
  EXPECT_TRUE(groupShown(Window().CreateLayerReport));
  Settings.CompactLayout = true;
  EXPECT_FALSE(groupShown(Window().CreateLayerReport));
  Settings.CompactLayout = false;

  // Layer 1 at 0.1 over a boundary of amplitude 20, layer 2 calibrated
  // against 100 with the transmission loss corrected.
  TotalLineGraphRecord set;
  std::int32_t count = 0;
  StoreShortString(set.LineGraphHeader.Code1, 40, "AMP");
  set.LineGraphHeader.LayerNumber = 1;
  for (int d = 0; d <= 9; ++d) {
    TPickRecord p{};
    p.Distance = d;
    p.Time = 50;
    // The amplitude is the new field here: calibration compares it with the reference of 100 typed
    // in the dialog, so these picks are written by hand and not by Boundary().
    p.Amplitude = 20;
    p.TraceNo = d + 1;
    AppendPick(set, count, p);
  }
  bool error = false;
  WritePickFile(count, set, error, "AMP");
  const std::string picks = PickFiles.LastPickFileName;
  Dialogs::QueueModal("LayerShowForm", [picks] {
    TLayerShowForm& f = *Windows.LayerShowForm;
    f.show();
    EXPECT_TRUE(f.CorrectGroupBox->isVisible());
    f.FileNameEdit->setText("CAL");
    // The 0.1 goes to layer 1, which is still on display. Then the number moves to 2 and the
    // calibration is chosen for that layer, as layer 1 does not accept it.
    f.LayerVelocityEdit->clear();
    QTest::keyClicks(f.LayerVelocityEdit, "0.1");
    f.LayerShowColorEdit->setValue(2);
    QTest::mouseClick(f.LayerVelocityItems[1], Qt::LeftButton);
    QTest::keyClicks(f.ReferenceAmplitudeEdit, "100");
    Choose({picks});
    QTest::mouseClick(f.PickfileChoice1, Qt::LeftButton);
    // The velocity task's own list shows the files chosen.
    EXPECT_EQ(f.PickFilesListBox1->count(), 1);
    // item(0) is null for an empty list, so the text is compared only when the entry is there. The
    // list shows the bare file name without its folder.
    if (f.PickFilesListBox1->count() == 1) EXPECT_EQ(f.PickFilesListBox1->item(0)->text(), "AMP.PCK");
    Tick(f.CorrectTransmissionLoss);
    QTest::mouseClick(f.StartButton, Qt::LeftButton);
    f.hide();
    return static_cast<int>(platform::mrOk);
  });
  Press(Window().CreateLayerVelocity);
  std::ifstream in(project.dir.file("ASCII/CAL.VLA"), std::ios::binary);
  std::string title;
  // The title is the first line of the file and is padded like the others, so it is trimmed before
  // the comparison.
  std::getline(in, title);
  EXPECT_EQ(title.substr(0, title.find_last_not_of(" \r") + 1),
            "velocity file based on reference amplitude 100.00 / corrected for:  - transmission loss")
      << Dialogs::LastText();
  EXPECT_TRUE(LayerVelocityControls.CorrectTransmissionLoss);
  EXPECT_FALSE(LayerVelocityControls.CorrectGainCurve);
  EXPECT_FALSE(LayerVelocityControls.CorrectSpreading);
  // The controls and the modes are globals, so the calibration and its tick are cleared for the
  // tests that follow.
  LayerVelocityControls = TLayerVelocityControls{};
  LayerCodeTable.LayerVelocityModes.fill(0);
}
