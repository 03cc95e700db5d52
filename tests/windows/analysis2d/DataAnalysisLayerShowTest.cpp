// The layer-show mode of the 2D window, pressed on its real buttons, menu
// item and dialog, with the dialogs answered through the dialog facade.
#include "WindowTestFixture.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/LayerShowMode.h"
#include "analysis2d/PickCommands.h"
#include "base/ShortString.h"
#include "graphics/LayerShowDrawing.h"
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
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/interpretation/LayerShowForm.h"
#include "windows/shell/InputQueryForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using platform::Dialogs;

void Choose(const std::vector<std::string>& files) {
  Dialogs::QueueModal("OpenFileDialog1", [files] {
    DataAnalysisState.OpenFileDialog1.Files = files;
    return static_cast<int>(platform::mrOk);
  });
}

// Pixels of box n's picture in the colour c.
int PixelsOfColour(int n, TColor c) {
  TCanvas& canvas = DataAnalysisBox(n).Image->Canvas();
  int count = 0;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x)
      if (canvas.Pixel(x, y) == c) ++count;
  return count;
}

// A click on a check box's indicator (its label may end before the middle
// of the widget).
void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

class DataAnalysisLayerShowTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    LayerShowPanelState = TLayerShowPanelState{};
    LayerShowInputs = TLayerShowBuildInputs{};
    env = std::make_unique<testsupport::ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    std::filesystem::create_directories(project.dir.path() / "LINEDATA");
    std::filesystem::create_directories(project.dir.path() / "ASCII");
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
    PlotWindowState.SpeedLayerShow = false;
  }
  TDataAnalysis& Window() { return *Windows.DataAnalysis; }
  void Press(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

  // A boundary of layer number layer picked at distances 0..9 at time t.
  std::string Boundary(const std::string& name, int layer, double t) {
    TotalLineGraphRecord set;
    std::int32_t count = 0;
    StoreShortString(set.LineGraphHeader.Code1, 40, name);
    set.LineGraphHeader.LayerNumber = layer;
    set.LineGraphHeader.LayerVelocity = 0.1f;
    for (int d = 0; d <= 9; ++d) {
      TPickRecord p{};
      p.Distance = d;
      p.Time = t;
      p.TraceNo = d + 1;
      AppendPick(set, count, p);
    }
    bool error = false;
    WritePickFile(count, set, error, name);
    return PickFiles.LastPickFileName;
  }

  // "create" pressed: the dialog named, given the pick files and started.
  void CreateThroughTheDialog(const std::string& name, const std::vector<std::string>& picks) {
    Dialogs::QueueModal("LayerShowForm", [name, picks] {
      TLayerShowForm& form = *Windows.LayerShowForm;
      form.show(); // as the modal run shows it
      form.show(); // as the modal run shows it
      form.FileNameEdit->clear();
      QTest::keyClicks(form.FileNameEdit, QString::fromStdString(name));
      Choose(picks);
      QTest::mouseClick(form.PickFileChoice, Qt::LeftButton);
      EXPECT_EQ(form.PickFilesListBox->count(), static_cast<int>(picks.size()));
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
  window2dtest::TProject project;
};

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
    EXPECT_FALSE(Window().SpeedLayerShow->isChecked());
    EXPECT_FALSE(Window().LayerShowPanel->isVisible());
    EXPECT_FALSE(PlotWindowState.SpeedLayerShow);
    *c.flag = false;
  }
}

TEST_F(DataAnalysisLayerShowTest, EnteringFromPickModeKeepsThePicksAndLeavingReturnsToOneBox) {
  Settings.CompactLayout = true;
  Press(Window().SpeedPick);
  ASSERT_TRUE(Window().PickPanel->isVisible());
  TPickRecord p{};
  p.TraceNo = 3;
  p.Time = 4;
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

TEST_F(DataAnalysisLayerShowTest, CreateBuildsTheLayerShowAndDrawsItBesideTheProfile) {
  const std::string top = Boundary("TOP", 1, 5);
  const std::string base = Boundary("BASE", 2, 12);
  Window().resize(900, 900);
  QApplication::processEvents();
  Press(Window().SpeedLayerShow);
  QTest::keyClicks(Window().LegendNameEdit, "L");
  CreateThroughTheDialog("CAKE", {top, base});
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
  EXPECT_TRUE(LayerShowDrawing.LayerPresent[2]);
  EXPECT_GT(PixelsOfColour(1, kTop), 0);
  EXPECT_GT(PixelsOfColour(2, kBase), 0);

  // "fill layers" and a replot by "load": the layer above the base fills.
  const int before = PixelsOfColour(2, kBase);
  Tick(Window().LayerShowFill);
  Choose({lay});
  Press(Window().LoadLayerShow);
  EXPECT_GT(PixelsOfColour(2, kBase), before * 3);
}

TEST_F(DataAnalysisLayerShowTest, DialogRefusalsLeaveNoFile) {
  Press(Window().SpeedLayerShow);
  // No pick files chosen.
  Dialogs::QueueModal("LayerShowForm", [] {
    TLayerShowForm& form = *Windows.LayerShowForm;
    form.show(); // as the modal run shows it
    QTest::keyClicks(form.FileNameEdit, "EMPTY");
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    form.hide();
    return static_cast<int>(platform::mrOk);
  });
  Press(Window().CreateButton);
  EXPECT_EQ(Dialogs::LastText(), "no pick files choosen");
  EXPECT_FALSE(std::filesystem::exists(project.dir.file("LINEDATA/EMPTY.LAY")));
  EXPECT_TRUE(DataAnalysisState.LayerShowFileName.empty());
}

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
  Settings.PlotVelocity = 0.1f;
}

TEST_F(DataAnalysisLayerShowTest, CreateVelocityWritesTheTypedVelocitiesAndFeedsTheNextBuild) {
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
  EXPECT_EQ(reader.Header().VelocityKind, 1);
  TLayerShowRecord r{};
  ASSERT_TRUE(reader.Read(3, r));
  // Layer 2 twice as fast as layer 1: (5 * 0.1 + 7 * 0.2) / (5 * 0.1).
  EXPECT_NEAR(r.Items[1].Depth / r.Items[0].Depth, (5 * 0.1 + 7 * 0.2) / (5 * 0.1), 1e-4);
}

TEST_F(DataAnalysisLayerShowTest, ExportWritesTheLoadedLayerShowAsAnAsciiModel) {
  const std::string top = Boundary("TOP", 1, 5);
  Press(Window().SpeedLayerShow);
  CreateThroughTheDialog("EXP", {top});
  ASSERT_FALSE(DataAnalysisState.LayerShowFileName.empty());
  Dialogs::QueueModal("InputQueryForm", [] {
    TInputQueryForm& form = *InputQuery.InputQueryForm;
    form.show();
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
    QRadioButton* separator = form.SeparatorItems[comma ? 2 : 0];
    QTest::mouseClick(separator, Qt::LeftButton, {}, QPoint(6, separator->height() / 2));
    QTest::mouseClick(form.ReportThickness, Qt::LeftButton, {},
                      QPoint(6, form.ReportThickness->height() / 2));
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    for (int i = 0; i < form.ListBox1->count(); ++i)
      listed.push_back(form.ListBox1->item(i)->text().toStdString());
    if (form.ExitListBox1->isVisible()) QTest::mouseClick(form.ExitListBox1, Qt::LeftButton);
    EXPECT_FALSE(form.ListBox1->isVisible());
    QTest::mouseClick(form.ReportThickness, Qt::LeftButton, {},
                      QPoint(6, form.ReportThickness->height() / 2));
    form.hide();
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(Windows.DataAnalysis->CreateLayerReport, Qt::LeftButton);
  return listed;
}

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
  EXPECT_EQ(std::filesystem::file_size(rep) % (first.size() + 1), 0u);

  // Comma as separator writes a CSV beside it; a device name typed is no path.
  ReportThroughTheDialog("CAKE", "2", true);
  EXPECT_TRUE(std::filesystem::exists(project.dir.file("ASCII/CAKE.CSV"))) << Dialogs::LastText();
  DeviceSettings.LPT1 = project.dir.file("missing/lp0");
  ReportThroughTheDialog("lpt1", "1", false);
  EXPECT_EQ(Dialogs::LastText(), "error during opening outputfile " + DeviceSettings.LPT1);
  EXPECT_FALSE(std::filesystem::exists(project.dir.file("ASCII/LPT1.REP")));
  DeviceSettings = TDeviceSettings{};
}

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
    set.LineGraphHeader.SRDistance = static_cast<float>(x);
    for (int d = 0; d <= 9; ++d) {
      TPickRecord p{};
      p.Distance = d;
      p.TraceNo = d + 1;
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
  double position = -1, v1 = 0;
  line >> position >> v1;
  EXPECT_DOUBLE_EQ(position, 0);
  EXPECT_NEAR(v1, 2000, 10);
}

} // namespace
