#include "windows/modelling/ModellingRayPanel.h"

#include "base/ShortString.h"
#include "datafile/ProfileUtilities.h"
#include "interpretation/PickFiles.h"
#include "model/EditValues.h"
#include "model/ModelParameters.h"
#include "model/ProcessingStatus.h"
#include "model/StartupGlobals.h"
#include "model/Settings.h"
#include "model/TomographyParameters.h"
#include "modelling/ModelFiles.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelTable.h"
#include "platform/widgets/FormHelpers.h"
#include "refraction/TravelTimeSets.h"
#include "support/ShellTestSupport.h"
#include "windows/modelling/LinearRegressionForm.h"
#include "windows/modelling/LinearRegressionSegments.h"
#include "windows/modelling/ModellingEditor.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingRasterCommands.h"
#include "windows/modelling/ModellingTravelTimeImage.h"
#include "windows/modelling/ModellingWindowTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace modellingtest;
using platform::Dialogs;
using testsupport::ReadText;

class ModellingRayPanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    CreateStartupWindows();
    Settings.ProjectDirectory = env.File("proj");
    for (const char* f : {"proj/MODEL", "proj/ASCII", "proj/ROHDATA", "proj/LINEDATA"})
      platform::CreateDirectories(env.File(f));
    Modelling = TModellingGlobals{};
    ModelTable = TModelTableGlobals{};
    ModelImage = TModelImageGlobals{};
    InitRayParameterRecord(RayParameters);
    QTest::mouseClick(Windows.KorvexWin->ButtonModelling, Qt::LeftButton);
    form = Windows.ModellingForm;
    ASSERT_NE(form, nullptr);
    form->resize(1100, 760);
    QApplication::processEvents();
    ray = form->findChild<TModellingRayPanel*>("RayPanel");
    ASSERT_NE(ray, nullptr);
    WriteModel();
    QTest::mouseClick(form->RayButton, Qt::LeftButton);
    ASSERT_TRUE(ray->RayGroupBox->isVisible());
    Dialogs::Reset();
  }
  // A seismic model over 0..200 x 0..100: 1000 m/s above 3000 m/s, the
  // boundary at 50.
  void WriteModel() { WriteTwoLayers("two", 200, 100, 50, 1000, 3000, 5); }
  // Two layers over 0..xMax x 0..zMax, v1 above v2 from depth down, loaded
  // as the model name.
  void WriteTwoLayers(const char* name, float xMax, float zMax, float depth, float v1, float v2, float dx) {
    auto m = NewModelRecord();
    m->XMax = xMax, m->ZMax = zMax, m->WaveCode = 10;
    for (int l = 1; l <= 2; ++l) {
      for (int i = 1; i <= 2; ++i) {
        TModelPointRecord& p = Pt(m->Layers[l], i);
        p.X = xMax * static_cast<float>(i - 1), p.Z = l == 1 ? 0.0f : depth;
        p.Par[0] = l == 1 ? v1 : v2, p.Par[1] = 0.5f * p.Par[0], p.Par[2] = 2.0f;
      }
      m->Layers[l].Count = 2;
    }
    TFDParameterRecord fd;
    fd.DeltaX = dx;
    const std::string file = env.File(std::string("proj/MODEL/") + name + ".MOD");
    ASSERT_TRUE(SaveModelFile(file, *m, fd, false));
    modellingtest::LoadModelFile(form, file, name);
  }
  void Line(double sx, double sz, double xs, double xe, const QString& out) {
    Type(ray->RaySourceXEdit, QString::number(sx));
    Type(ray->RaySourceZEdit, QString::number(sz));
    Type(ray->RayRecXSEdit, QString::number(xs));
    Type(ray->RayRecXEEdit, QString::number(xe));
    Type(ray->RayRecZSEdit, "0");
    Type(ray->RayRecZEEdit, "0");
    Type(ray->RayFileNameEdit, out);
  }
  std::string Proj(const std::string& tail) { return env.File("proj/" + tail); }
  bool Exists(const std::string& tail) { return std::filesystem::exists(Proj(tail)); }
  std::vector<TPickRecord> Picks(const std::string& tail) {
    const std::string bytes = ReadText(Proj(tail));
    std::vector<TPickRecord> picks;
    if (bytes.size() < 145) return picks;
    picks.resize((bytes.size() - 145) / 84);
    std::memcpy(picks.data(), bytes.data() + 145, picks.size() * 84);
    return picks;
  }
  testsupport::ShellEnvironment env{"Korvexw"};
  TModellingForm* form = nullptr;
  TModellingRayPanel* ray = nullptr;
};

// A window lower than the panel's rows scrolls them instead of squeezing
// them below the height their text needs.
TEST_F(ModellingRayPanelTest, PanelScrollsInALowWindow) {
  form->resize(1100, 500);
  QApplication::processEvents();
  int squeezed = 0, edits = 0;
  for (QLineEdit* e : ray->RayGroupBox->findChildren<QLineEdit*>()) {
    if (!e->isVisibleTo(form)) continue;
    ++edits;
    squeezed += e->height() < e->minimumSizeHint().height();
  }
  EXPECT_GT(edits, 10);
  EXPECT_EQ(squeezed, 0);
  auto* scroll = ray->RayGroupBox->findChild<QScrollArea*>("RayScrollBox");
  ASSERT_NE(scroll, nullptr);
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

TEST_F(ModellingRayPanelTest, SingleShotLeavesPicksAndRaysReadBack) {
  Type(ray->RayDXEdit, "5");
  Line(0, 0, 0, 200, "shot1");
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  ASSERT_TRUE(Exists("LINEDATA/shot1.PCK")) << Dialogs::LastText();
  EXPECT_TRUE(Exists("ASCII/shot1.NRA"));
  EXPECT_TRUE(Exists("MODEL/two.FDP"));
  EXPECT_TRUE(Exists("MODEL/two.FDI"));
  EXPECT_FALSE(ray->StartRayButton->isChecked());
  EXPECT_FALSE(ray->RayRaster->isChecked());
  ASSERT_EQ(ray->CalculatedTravelTimeCount, 41);
  ASSERT_EQ(ray->MultiFileList, std::vector<std::string>{"shot1"});
  // The direct wave near the source: x / 1000 m/s in ms.
  const TPickRecord& p = PickAt(ray->CalculatedTravelTimes, 5); // x = 20
  EXPECT_EQ(p.RecX, 20.0);
  EXPECT_NEAR(p.Time, 20.0, 0.2);
  // The model's FD record is back as it was.
  EXPECT_EQ(ModelParameters.SourceType, 0);
}

// A run whose rays hold 65000 points or more is drawn and then warned about
// (every later redraw reads the ray files again); a smaller one is not.
TEST_F(ModellingRayPanelTest, ManyRayPointsAreWarnedAboutAfterTheDrawing) {
  const std::string warning = "total ray number exceeds 65000 - ray plotting is quite timeconsuming";
  const auto warned = [&] {
    return std::any_of(Dialogs::Shown().begin(), Dialogs::Shown().end(),
                       [&](const auto& m) { return m.Text == warning; });
  };
  Type(ray->RayDXEdit, "5");
  Line(0, 0, 0, 200, "few");
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  ASSERT_EQ(ray->CalculatedTravelTimeCount, 41) << Dialogs::LastText();
  ASSERT_TRUE(ray->calcrays1->isChecked());
  EXPECT_LT(form->TravelTimes->RayCache().Count, 65000);
  EXPECT_GT(form->TravelTimes->RayCache().Count, 0);
  EXPECT_FALSE(warned());
  // The run drew its times and rays at once: the same shot to a receiver
  // range half as long leaves fewer rays in the model and fewer times.
  const auto inked = [](const QImage& picture) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) n += (picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
  };
  ASSERT_TRUE(form->TravelTimes->Image2View->isVisible());
  const int modelInk = inked(form->Image1.Picture().Picture()), timeInk = inked(form->TravelTimes->Image2.Picture().Picture());
  const std::int32_t points = form->TravelTimes->RayCache().Count;
  Line(0, 0, 0, 100, "half");
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  ASSERT_EQ(ray->CalculatedTravelTimeCount, 21) << Dialogs::LastText();
  EXPECT_LT(form->TravelTimes->RayCache().Count, points);
  EXPECT_LT(inked(form->Image1.Picture().Picture()), modelInk);
  EXPECT_LT(inked(form->TravelTimes->Image2.Picture().Picture()), timeInk);
  // Four shots of 401 receivers each.
  Dialogs::Reset();
  Type(ray->RayDXEdit, "0.5");
  Choose(ray->RayOutputType, 1);
  const std::string shots = Proj("MODEL/fdshots.many");
  std::ofstream(shots) << "0 0 0 200 0 0 s1\r\n50 0 0 200 0 0 s2\r\n150 0 0 200 0 0 s3\r\n200 0 0 200 0 0 s4\r\n";
  Dialogs::QueueModal("ModellingRayShotDialog", [this, shots] {
    ray->DialogFile = shots;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  ASSERT_EQ(ray->CalculatedTravelTimeCount, 4 * 401) << Dialogs::LastText();
  EXPECT_GE(form->TravelTimes->RayCache().Count, 65000);
  EXPECT_TRUE(warned());
}

// The second coordinate chosen is the window's setting, and the box of a
// window opened again shows it.
TEST_F(ModellingRayPanelTest, TheSecondCoordinateIsKeptAsSetting) {
  EXPECT_EQ(ray->SecCoordBox->currentIndex(), 0);
  ray->SecCoordBox->setFocus();
  QTest::keyClick(ray->SecCoordBox, Qt::Key_Down);
  EXPECT_EQ(ray->SecCoordBox->currentText(), "z-coord.");
  EXPECT_EQ(Settings.Modelling.ModellingSecCoord, 1);
  form->exit1->trigger();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(Windows.ModellingForm);
  QTest::mouseClick(Windows.KorvexWin->ButtonModelling, Qt::LeftButton);
  ASSERT_TRUE(Windows.ModellingForm);
  auto* again = Windows.ModellingForm->findChild<TModellingRayPanel*>("RayPanel");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->SecCoordBox->currentIndex(), 1);
  QTest::keyClick(again->SecCoordBox, Qt::Key_Up);
  EXPECT_EQ(Settings.Modelling.ModellingSecCoord, 0);
}

TEST_F(ModellingRayPanelTest, StartWithDoRasterDownOnlyRedraws) {
  Type(ray->RayDXEdit, "5");
  Line(0, 0, 0, 200, "shot1");
  ray->RayRaster->setChecked(true);
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  EXPECT_FALSE(ray->StartRayButton->isChecked());
  EXPECT_FALSE(ray->RayRaster->isChecked());
  EXPECT_FALSE(Exists("LINEDATA/shot1.PCK"));
  EXPECT_FALSE(Exists("MODEL/two.FDP"));
}

TEST_F(ModellingRayPanelTest, DoRasterWritesTheRayRasterOnly) {
  Type(ray->RayDXEdit, "10");
  QTest::mouseClick(ray->RayRaster, Qt::LeftButton);
  EXPECT_FALSE(ray->RayRaster->isChecked());
  ASSERT_TRUE(Exists("MODEL/two.FDP")) << Dialogs::LastText();
  // 21 columns of 11 values: two lines a column.
  const std::string fdp = ReadText(Proj("MODEL/two.FDP"));
  EXPECT_EQ(std::count(fdp.begin(), fdp.end(), '\n'), 21 * 2);
  EXPECT_FALSE(Exists("LINEDATA/.PCK"));
  EXPECT_FALSE(Exists("ROHDATA/two.DAT"));
  // "korvex rasterfile": the raster as a profile of 21 traces of 11 samples.
  Tick(ray->RayKorvexFile, true);
  QTest::mouseClick(ray->RayRaster, Qt::LeftButton);
  ASSERT_TRUE(Exists("ROHDATA/two.DAT")) << Dialogs::LastText();
  EXPECT_TRUE(ReadParameterFileOf(Proj("ROHDATA/two.DAT")));
  EXPECT_EQ(Header.TraceCount, 21);
  EXPECT_EQ(Header.SamplesPerTrace, 11);
  Tick(ray->RayKorvexFile, false);
  // Increment 0: the check's message, no raster.
  std::filesystem::remove(Proj("MODEL/two.FDP"));
  Type(ray->RayDXEdit, "0");
  QTest::mouseClick(ray->RayRaster, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "space increment <= 0");
  EXPECT_FALSE(Exists("MODEL/two.FDP"));
}

TEST_F(ModellingRayPanelTest, SeveralShotsFromAShotFile) {
  Type(ray->RayDXEdit, "5");
  Choose(ray->RayOutputType, 1);
  EXPECT_FALSE(ray->RaySourceXEdit->isEnabled());
  const std::string shots = Proj("MODEL/fdshots.two");
  std::ofstream(shots) << "0 0 0 100 0 0 a\r\n"
                          "bad line\r\n"
                          "200 0 100 200 0 0 ../b c\r\n";
  Dialogs::QueueModal("ModellingRayShotDialog", [this, shots] {
    ray->DialogFile = shots;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  // The name of a line is one name component: "../bc" is "bc".
  EXPECT_EQ(ray->MultiFileList, (std::vector<std::string>{"a", "bc"})) << Dialogs::LastText();
  EXPECT_TRUE(Exists("LINEDATA/a.PCK"));
  EXPECT_TRUE(Exists("LINEDATA/bc.PCK"));
  EXPECT_EQ(ray->CalculatedTravelTimeCount, 21 + 21);
  // A missing file: the error box, nothing computed.
  Dialogs::Reset();
  Dialogs::QueueModal("ModellingRayShotDialog", [this] {
    ray->DialogFile = Proj("MODEL/fdshots.none");
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "error during assing shotfile " + Proj("MODEL/fdshots.none"));
}

TEST_F(ModellingRayPanelTest, ReflectionsWithoutRefractions) {
  Type(ray->RayDXEdit, "5");
  Line(100, 0, 50, 150, "refl");
  ASSERT_FALSE(ray->RayPodvin->isChecked());
  Tick(ray->Reflections_check, true);
  EXPECT_TRUE(ray->RayPodvin->isChecked()); // reflections work on the cell scheme
  Tick(ray->Refractions_check, false);
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  EXPECT_FALSE(Exists("LINEDATA/refl.PCK"));
  ASSERT_TRUE(Exists("LINEDATA/reflR2.PCK")) << Dialogs::LastText();
  EXPECT_TRUE(Exists("ASCII/reflR2.NRA"));
  EXPECT_EQ(ray->MultiFileList, std::vector<std::string>{"REFLR2"});
  ASSERT_EQ(ray->CalculatedTravelTimeCount, 21);
  // Above the source: down to the boundary at 50 and back, 100 ms.
  for (std::int32_t i = 1; i <= 21; ++i)
    if (PickAt(ray->CalculatedTravelTimes, i).RecX == 100)
      EXPECT_NEAR(PickAt(ray->CalculatedTravelTimes, i).Time, 100.0, 3.0);
}

TEST_F(ModellingRayPanelTest, ExplodingReflectorGivesTwoWayTimes) {
  Type(ray->RayDXEdit, "5");
  Line(0, 0, 0, 200, "expl");
  Choose(ray->RayOutputType, 3);
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  ASSERT_TRUE(Exists("LINEDATA/explR2.PCK")) << Dialogs::LastText();
  EXPECT_FALSE(Exists("LINEDATA/expl.PCK"));
  const std::vector<TPickRecord> picks = Picks("LINEDATA/explR2.PCK");
  ASSERT_EQ(picks.size(), 41u);
  for (const TPickRecord& p : picks) EXPECT_NEAR(p.Time, 100.0, 2.0) << p.RecX;
}

// "raster" off: the raster of the user's choice (here the model's own
// raster with every velocity doubled) carries the shot; a cancelled choice
// keeps the model's raster; a raster of another size is refused.
TEST_F(ModellingRayPanelTest, ForeignRasterWhenRasterIsOff) {
  Type(ray->RayDXEdit, "5");
  QTest::mouseClick(ray->RayRaster, Qt::LeftButton);
  ASSERT_TRUE(Exists("MODEL/two.FDP")) << Dialogs::LastText();
  std::string fdp = ReadText(Proj("MODEL/two.FDP"));
  // The velocities keep their width: 1000 -> 2000, 3000 -> 6000.
  for (const auto& [from, to] : {std::pair{"1000", "2000"}, {"3000", "6000"}})
    for (std::size_t at = fdp.find(from); at != std::string::npos; at = fdp.find(from, at + 4)) fdp.replace(at, 4, to);
  std::ofstream(Proj("MODEL/fast.FDP"), std::ios::binary) << fdp;
  std::filesystem::copy_file(Proj("MODEL/two.FDI"), Proj("MODEL/fast.FDI"));
  std::filesystem::copy_file(Proj("MODEL/two.FDR"), Proj("MODEL/fast.FDR"));
  Line(0, 0, 0, 200, "shot1");
  Tick(ray->RayCheckRaster, false);
  const auto timeAt20 = [this] {
    for (std::int32_t i = 1; i <= ray->CalculatedTravelTimeCount; ++i)
      if (PickAt(ray->CalculatedTravelTimes, i).RecX == 20) return PickAt(ray->CalculatedTravelTimes, i).Time;
    return -1.0;
  };
  Dialogs::QueueModal("ModellingForeignRasterDialog", [this] {
    ray->ForeignRasterFile = Proj("MODEL/fast.FDP");
    ray->ForeignRasterFilterIndex = 1;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  ASSERT_TRUE(Exists("LINEDATA/shot1.PCK")) << Dialogs::LastText();
  EXPECT_NEAR(timeAt20(), 20.0 / 2000 * 1000, 0.1); // t = d / v in ms
  EXPECT_TRUE(Exists("DUMMYRAS.DAT")); // the chosen raster is shown
  EXPECT_TRUE(form->RasterCommands->showadditionalrasterfile1->isChecked());
  // No choice: the model's own raster.
  Dialogs::QueueModal("ModellingForeignRasterDialog", [] { return static_cast<int>(platform::mrCancel); });
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  EXPECT_NEAR(timeAt20(), 20.0, 0.2);
  // A raster of another size: its message, nothing computed.
  std::filesystem::remove(Proj("LINEDATA/shot1.PCK"));
  std::ofstream(Proj("MODEL/small.FDP")) << fdp.substr(0, fdp.size() / 2);
  std::filesystem::copy_file(Proj("MODEL/two.FDI"), Proj("MODEL/small.FDI"));
  Dialogs::QueueModal("ModellingForeignRasterDialog", [this] {
    ray->ForeignRasterFile = Proj("MODEL/small.fdp");
    ray->ForeignRasterFilterIndex = 1;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  EXPECT_NE(Dialogs::LastText().find("SMALL.FDP"), std::string::npos) << Dialogs::LastText();
  EXPECT_FALSE(Exists("LINEDATA/shot1.PCK"));
  EXPECT_FALSE(ray->StartRayButton->isChecked());
}

// The exploding reflector of a three-layer model (1000, 2000, 3000 m/s,
// boundaries at 30 and 60 m): one result per reflector, no direct run;
// vertical two-way times 2 z / v: 60 ms to the first reflector and
// 60 + 30 ms to the second.
TEST_F(ModellingRayPanelTest, ExplodingReflectorCountsOneResultPerReflector) {
  auto m = NewModelRecord();
  m->XMax = 200, m->ZMax = 100, m->WaveCode = 10;
  const float depth[3] = {0, 30, 60}, velocity[3] = {1000, 2000, 3000};
  for (int l = 1; l <= 3; ++l) {
    for (int i = 1; i <= 2; ++i) {
      TModelPointRecord& p = Pt(m->Layers[l], i);
      p.X = 200.0f * (i - 1), p.Z = depth[l - 1];
      p.Par[0] = velocity[l - 1], p.Par[1] = 0.5f * p.Par[0], p.Par[2] = 2.0f;
    }
    m->Layers[l].Count = 2;
  }
  TFDParameterRecord fd;
  fd.DeltaX = 5;
  ASSERT_TRUE(SaveModelFile(env.File("proj/MODEL/three.MOD"), *m, fd, false));
  modellingtest::LoadModelFile(form, env.File("proj/MODEL/three.MOD"), "three");
  Type(ray->RayDXEdit, "5");
  Line(0, 0, 0, 200, "expl");
  Choose(ray->RayOutputType, 3);
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  EXPECT_EQ(ray->MultiFileList, (std::vector<std::string>{"EXPLR2", "EXPLR3"})) << Dialogs::LastText();
  EXPECT_FALSE(Exists("LINEDATA/expl.PCK"));
  EXPECT_EQ(ray->CalculatedTravelTimeCount, 2 * 41);
  const std::vector<TPickRecord> first = Picks("LINEDATA/explR2.PCK"), second = Picks("LINEDATA/explR3.PCK");
  ASSERT_EQ(first.size(), 41u);
  ASSERT_EQ(second.size(), 41u);
  for (std::size_t i = 0; i < 41; ++i) {
    EXPECT_NEAR(first[i].Time, 60.0, 2.0) << first[i].RecX;
    EXPECT_NEAR(second[i].Time, 90.0, 3.0) << second[i].RecX;
  }
}

class DataShotsTest : public ModellingRayPanelTest {
protected:
  void Data(const std::vector<std::pair<int, double>>& shots) {
    ray->DataTravelTimes.LineGraphValues.clear();
    for (const auto& [shot, x] : shots)
      for (double r : {40.0, 60.0}) {
        TPickRecord p{};
        p.ShotNo = shot, p.ShotX = x, p.RecX = r, p.Time = 1;
        ray->DataTravelTimes.LineGraphValues.push_back(p);
      }
    ray->DataTravelTimeCount = static_cast<std::int32_t>(ray->DataTravelTimes.LineGraphValues.size());
  }
};

TEST_F(DataShotsTest, ShotsAreRunsOfEqualShotNumberAndNamedByTheirPosition) {
  Type(ray->RayDXEdit, "0.5");
  Type(ray->RayFileNameEdit, "line");
  Choose(ray->RayOutputType, 2);
  Tick(ray->CalcRaysCheck, false);
  Data({{1, 12.5}, {2, 20}});
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  EXPECT_EQ(ray->MultiFileList, (std::vector<std::string>{"linex00000125", "linex00000200"})) << Dialogs::LastText();
  EXPECT_EQ(ray->CalculatedTravelTimeCount, 4);
  EXPECT_EQ(platform::EditText(ray->RayFileNameEdit), "line");
  // A, A, B, A: three shots; the repeated name switches to running numbers.
  Data({{1, 12.5}, {1, 12.5}, {2, 20}, {1, 12.5}});
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  EXPECT_EQ(ray->MultiFileList, (std::vector<std::string>{"linex00000001", "linex00000002", "linex00000003"}));
  // The data picks are the receivers: 4, 2 and 2 of them.
  EXPECT_EQ(ray->CalculatedTravelTimeCount, 8);
}

// "syn.distancies": each shot's pick file gets the distances of the
// nearest measured picks (here the measured picks at the same receivers);
// the calculated set keeps the distances it was read with.
TEST_F(DataShotsTest, SynchronizedDistancesInThePickFiles) {
  Type(ray->RayDXEdit, "0.5");
  Type(ray->RayFileNameEdit, "line");
  EXPECT_FALSE(ray->RaySynchronizeDistancies->isEnabled()); // single shot
  Choose(ray->RayOutputType, 2);
  ASSERT_TRUE(ray->RaySynchronizeDistancies->isEnabled());
  Tick(ray->CalcRaysCheck, false);
  Data({{1, 12.5}, {2, 20}});
  for (TPickRecord& p : ray->DataTravelTimes.LineGraphValues) p.Distance = 1000 + p.RecX + p.ShotX;
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "ticked" : "unticked");
    Tick(ray->RaySynchronizeDistancies, on);
    QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
    ASSERT_EQ(ray->MultiFileList, (std::vector<std::string>{"linex00000125", "linex00000200"})) << Dialogs::LastText();
    for (const auto& [file, sx] : {std::pair{"LINEDATA/linex00000125.PCK", 12.5}, {"LINEDATA/linex00000200.PCK", 20.0}}) {
      const std::vector<TPickRecord> picks = Picks(file);
      ASSERT_EQ(picks.size(), 2u) << file;
      for (const TPickRecord& p : picks) {
        EXPECT_EQ(p.ShotX, sx);
        EXPECT_EQ(p.Distance == 1000 + p.RecX + sx, on) << file << " " << p.RecX << " " << p.Distance;
      }
    }
    ASSERT_EQ(ray->CalculatedTravelTimeCount, 4);
    for (std::int32_t i = 1; i <= 4; ++i) EXPECT_LT(PickAt(ray->CalculatedTravelTimes, i).Distance, 1000);
  }
}

// With "y-project" chosen for the travel times the nearest measured pick
// is sought on the y axis, which holds the depths here. Receivers at x 40
// and 60 m, depths 1 and 2 m (shot 1) and 2 and 1 m (shot 2), all shots
// at depth 0: on y each computed pick ties at 0 with the measured pick of
// equal receiver depth of both shots, and the later one wins. So
// shot 1 / 40 m (depth 1) takes shot 2 / 60 m, shot 1 / 60 m (depth 2)
// takes shot 2 / 40 m, and shot 2 keeps its own; on x every pick keeps its
// own.
TEST_F(DataShotsTest, SynchronizedDistancesOnTheProjectedAxis) {
  Type(ray->RayDXEdit, "0.5");
  Type(ray->RayFileNameEdit, "line");
  Choose(ray->RayOutputType, 2);
  Choose(ray->SecCoordBox, 0);
  Tick(ray->CalcRaysCheck, false);
  Tick(ray->RaySynchronizeDistancies, true);
  Data({{1, 12.5}, {2, 20}});
  const double depth[4] = {1, 2, 2, 1}, distance[4] = {101, 102, 201, 202};
  for (std::size_t i = 0; i < 4; ++i) {
    TPickRecord& p = ray->DataTravelTimes.LineGraphValues[i];
    p.RecY = depth[i], p.Distance = distance[i];
  }
  QButtonGroup* project = form->TravelTimes->TravelTimeProjectGroup;
  struct Case {
    const char* File;
    double RecX, Depth, OnY, OnX; // the distance taken with y-project and x-project
  };
  const Case cases[4] = {{"LINEDATA/linex00000125.PCK", 40, 1, 202, 101},
                         {"LINEDATA/linex00000125.PCK", 60, 2, 201, 102},
                         {"LINEDATA/linex00000200.PCK", 40, 2, 201, 201},
                         {"LINEDATA/linex00000200.PCK", 60, 1, 202, 202}};
  for (int axis : {1, 0}) {
    SCOPED_TRACE(axis == 1 ? "y-project" : "x-project");
    QTest::mouseClick(project->button(axis), Qt::LeftButton);
    ASSERT_EQ(project->checkedId(), axis);
    QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
    ASSERT_EQ(ray->MultiFileList, (std::vector<std::string>{"linex00000125", "linex00000200"})) << Dialogs::LastText();
    for (const Case& c : cases) {
      const std::vector<TPickRecord> picks = Picks(c.File);
      ASSERT_EQ(picks.size(), 2u) << c.File;
      const auto p = std::find_if(picks.begin(), picks.end(), [&](const TPickRecord& k) { return k.RecX == c.RecX; });
      ASSERT_NE(p, picks.end()) << c.File << " " << c.RecX;
      EXPECT_EQ(p->ShotY, 0) << c.File;
      EXPECT_EQ(p->RecY, c.Depth) << c.File << " " << c.RecX;
      EXPECT_EQ(p->Distance, axis == 1 ? c.OnY : c.OnX) << c.File << " " << c.RecX;
    }
  }
}

TEST_F(DataShotsTest, SingleResultFile) {
  Type(ray->RayDXEdit, "0.5");
  Type(ray->RayFileNameEdit, "line");
  Choose(ray->RayOutputType, 2);
  Tick(ray->SingleFileForDataTravelTimes, true);
  Data({{1, 12.5}, {2, 20}});
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  EXPECT_TRUE(Exists("LINEDATA/line.PCK")) << Dialogs::LastText();
  EXPECT_TRUE(Exists("ASCII/line.nra"));
  EXPECT_EQ(Picks("LINEDATA/line.PCK").size(), 4u);
  for (const char* gone : {"LINEDATA/linex00000125.PCK", "LINEDATA/linex00000200.PCK", "ASCII/linex00000125.NRA",
                           "ASCII/linex00000200.NRA"})
    EXPECT_FALSE(Exists(gone)) << gone;
  // With the network method the tracer's files of each shot go too; its
  // 2D receivers lie along each shot's line, 40 to 60 m every 0.5 m.
  Choose(ray->RayTracingType, 0);
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  EXPECT_EQ(Picks("LINEDATA/line.PCK").size(), 2u * 41) << Dialogs::LastText();
  for (const char* name : {"linex00000125", "linex00000200"})
    for (const std::string tail : {"LINEDATA/%.PCK", "ASCII/%.NRA", "ASCII/%.NTT", "MODEL/%.NSO", "MODEL/%.NRE"}) {
      std::string file = tail;
      file.replace(file.find('%'), 1, name);
      EXPECT_FALSE(Exists(file)) << file;
    }
  Choose(ray->RayTracingType, 1);
  // No data loaded: refused.
  ray->DataTravelTimeCount = 0;
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "no data traveltimes loaded");
}

} // namespace

namespace {

TEST_F(ModellingRayPanelTest, PickFileFromTheModel) {
  for (bool altitude : {false, true}) {
    if (form->AltitudeBox->isChecked() != altitude)
      QTest::mouseClick(form->AltitudeBox, Qt::LeftButton, {}, QPoint(6, form->AltitudeBox->height() / 2));
    ASSERT_EQ(form->AltitudeBox->isChecked(), altitude);
    // One raster column a pixel column of the image between the depth axis
    // on the left and, with "altitude", the altitude axis on the right.
    const int left = PlotSettings.ShowAxis ? PlotSettings.AxisLabelWidth : 0;
    const int columns = form->Image1.Width() - left - (altitude && PlotSettings.ShowAxis ? left : 0);
    ASSERT_GT(columns, 10);
    const double dx = (ModelImage.ZoomXMax - ModelImage.ZoomXMin) / static_cast<double>(columns + 1);
    for (bool depths : {false, true}) {
      SCOPED_TRACE(std::string(depths ? "depths" : "two-way times") + (altitude ? ", altitude" : ""));
      Dialogs::QueueInput(std::string(depths ? "dep" : "twt"));
      (depths ? ray->generatepickfile2 : ray->generatepickfile1)->trigger();
      const std::vector<TPickRecord> picks = Picks(depths ? "LINEDATA/dep.PCK" : "LINEDATA/twt.PCK");
      // One pick a column at the boundary at 50: 100 ms two-way at 1000 m/s,
      // or the depth; column m at (m - 1) dx from the view's start.
      ASSERT_EQ(picks.size(), static_cast<std::size_t>(columns)) << Dialogs::LastText();
      for (std::size_t m = 0; m < picks.size(); ++m) {
        const TPickRecord& p = picks[m];
        EXPECT_EQ(p.Code, 2);
        EXPECT_NEAR(p.Time, depths ? 50.0 : 100.0, 2 * dx * (depths ? 1 : 2));
        EXPECT_NEAR(p.ShotX, ModelImage.ZoomXMin + static_cast<double>(m) * dx, 1e-3 * (1 + static_cast<double>(m)));
      }
      EXPECT_EQ(ray->RayTracingType->currentIndex(), 0);
      ray->RayTracingType->setCurrentIndex(1);
    }
  }
  // Cancelled: nothing.
  Dialogs::QueueInput(std::nullopt);
  ray->generatepickfile1->trigger();
  EXPECT_FALSE(Exists("LINEDATA/.PCK"));
}

TEST_F(ModellingRayPanelTest, DifferencesOfMeasuredAndComputedTimes) {
  Type(ray->RayDXEdit, "5");
  Line(0, 0, 0, 100, "calc");
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  ASSERT_EQ(ray->CalculatedTravelTimeCount, 21);
  EXPECT_TRUE(ray->calctraveltimes1->isChecked());
  EXPECT_TRUE(ray->exportcalctraveltimestoASCII1->isEnabled());
  // Measured: the computed ones 2 ms later, one more at its source.
  ray->DataTravelTimes = ray->CalculatedTravelTimes;
  for (TPickRecord& p : ray->DataTravelTimes.LineGraphValues) p.Time += 2;
  ray->DataTravelTimeCount = ray->CalculatedTravelTimeCount;
  Dialogs::QueueInput(std::string("0.1"));
  ray->differencesall1->trigger();
  // The receiver at the source never pairs.
  EXPECT_EQ(ray->DifferenceLines, (std::vector<std::string>{"total absolute timedifference: 2 ",
                                                            "total timedifference: 2 ", "RMS deviation: 2 ",
                                                            "nr. of identical positions: 20 of max. 21 "}));
  // The exchange of x and y.
  ray->exchangexycoordinatesfromdatatraveltimes1->trigger();
  EXPECT_EQ(PickAt(ray->DataTravelTimes, 2).RecY, 5.0);
  EXPECT_EQ(PickAt(ray->DataTravelTimes, 2).RecX, 0.0);
  // The reset unticks the display items.
  ray->Resettraveltimesrays1->trigger();
  EXPECT_FALSE(ray->calctraveltimes1->isChecked());
  EXPECT_FALSE(ray->calcrays1->isChecked());
  // The ASCII export of the computed set.
  Dialogs::QueueInput(std::string("calcout"));
  ray->exportcalctraveltimestoASCII1->trigger();
  EXPECT_TRUE(std::filesystem::exists(env.File("proj/ASCII/calcout.3DD")) ||
              std::filesystem::exists(env.File("proj/ASCII/calcout.TOM")) ||
              std::filesystem::exists(env.File("proj/ASCII/calcout.PCK")))
      << Dialogs::LastText();
}

TEST_F(ModellingRayPanelTest, LoadingTravelTimes) {
  // Three computed files chosen C, a, B: the list is A, B, C.
  Type(ray->RayDXEdit, "10");
  double x = 0;
  for (const char* n : {"C", "a", "B"}) {
    Line(x, 0, 0, 50, n);
    x += 10;
    QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  }
  Dialogs::QueueModal("ModellingTravelTimeDialog", [this] {
    ray->DialogFiles = {Proj("LINEDATA/C.PCK"), Proj("LINEDATA/a.PCK"), Proj("LINEDATA/B.PCK")};
    ray->DialogFilterIndex = 1;
    return static_cast<int>(platform::mrOk);
  });
  ray->loadcalctraveltimes1->trigger();
  EXPECT_EQ(ray->MultiFileList, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(ray->CalculatedTravelTimeCount, 18);
  EXPECT_TRUE(ray->calctraveltimes1->isChecked());
  // ASCII measured times of a seismic model: "µs" asked, times x 0.001.
  const std::string ascii = Proj("LINEDATA/data.txt");
  std::ofstream(ascii) << "10 5000\r\n20 7000\r\n";
  Dialogs::QueueModal("ModellingTravelTimeDialog", [this, ascii] {
    ray->DialogFiles = {ascii};
    ray->DialogFilterIndex = 2;
    return static_cast<int>(platform::mrOk);
  });
  Dialogs::QueueModal("InputQueryForm", [] { return static_cast<int>(platform::mrOk); });
  ray->loadtraveltimes1->trigger();
  ASSERT_EQ(ray->DataTravelTimeCount, 2) << Dialogs::LastText();
  EXPECT_NEAR(PickAt(ray->DataTravelTimes, 1).Time, 5.0, 1e-5);
  EXPECT_NEAR(PickAt(ray->DataTravelTimes, 2).Time, 7.0, 1e-5);
  EXPECT_TRUE(ray->datatraveltimes1->isChecked());
}

} // namespace

namespace {

// "network": one shot by the network tracer, its files and its picks; the
// surface times follow min(x / v1, x / v2 + 2 h cos(ic) / v1) of the two
// layers (1000 over 3000 m/s, boundary at 50 m, rastered in steps of 5 m).
TEST_F(ModellingRayPanelTest, NetworkShotFollowsTheDirectAndTheHeadWave) {
  Choose(ray->RayTracingType, 0);
  EXPECT_FALSE(ray->Reflections_check->isChecked());
  Type(ray->RayDXEdit, "5");
  Line(0, 0, 0, 200, "net1"); // the receiver line ends on XMax
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  ASSERT_TRUE(Exists("LINEDATA/net1.PCK")) << Dialogs::LastText();
  for (const char* f : {"ASCII/net1.NRA", "ASCII/net1.NTT", "MODEL/net1.NSO", "MODEL/net1.NRE"})
    EXPECT_TRUE(Exists(f)) << f;
  EXPECT_TRUE(std::filesystem::exists(env.File("NET.DAT")));
  EXPECT_FALSE(Exists("MODEL/two.FDP1")); // a seismic raster holds velocities
  EXPECT_FALSE(ray->RayError);
  ASSERT_EQ(ray->CalculatedTravelTimeCount, 41);
  // The raster puts the boundary half an increment above 50 m: the node
  // rows at 45 m hold the upper, those at 50 m the lower velocity.
  const double h = 47.5, v1 = 1, v2 = 3; // m per ms
  const double intercept = 2 * h * std::sqrt(1 - (v1 / v2) * (v1 / v2)) / v1;
  for (std::int32_t i = 2; i <= 41; ++i) {
    const TPickRecord& p = PickAt(ray->CalculatedTravelTimes, i);
    const double x = p.RecX;
    const double expected = std::min(x / v1, x / v2 + intercept);
    EXPECT_NEAR(p.Time, expected, 0.02 * expected) << "x = " << x;
  }
}

// "FD-Vidale" on the model as the ray panel rasters it: 800 m/s to 8 m over
// 2000 m/s, shot (10, 1), receivers along z = 1 at 1 m and 0.25 m. Along
// the line min(x / v1, x / v2 + 2 h cos(ic) / v1) with h = 7 m: never
// earlier by more than 0.5 % (its stencils once carried the head wave at
// 3 400 m/s, 25 % early at 60 m), at most 4 % late.
TEST_F(ModellingRayPanelTest, FDVidaleShotFollowsTheDirectAndTheHeadWave) {
  WriteTwoLayers("slow", 100, 30, 8, 800, 2000, 1);
  Choose(ray->RayTracingType, 1);
  ASSERT_EQ(ray->RayTracingType->currentText(), "FD-Vidale");
  const double v1 = 0.8, v2 = 2, h = 7; // m per ms
  const double intercept = 2 * h * std::sqrt(1 - (v1 / v2) * (v1 / v2)) / v1;
  for (const char* dx : {"1", "0.25"}) {
    SCOPED_TRACE(dx);
    Type(ray->RayDXEdit, dx);
    Type(ray->RaySourceXEdit, "10");
    Type(ray->RaySourceZEdit, "1");
    Type(ray->RayRecXSEdit, "10");
    Type(ray->RayRecXEEdit, "100");
    Type(ray->RayRecZSEdit, "1");
    Type(ray->RayRecZEEdit, "1");
    Type(ray->RayFileNameEdit, "vidale");
    QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
    ASSERT_FALSE(ray->RayError) << Dialogs::LastText();
    ASSERT_GT(ray->CalculatedTravelTimeCount, 80);
    double early = 0, late = 0;
    for (std::int32_t i = 2; i <= ray->CalculatedTravelTimeCount; ++i) {
      const TPickRecord& p = PickAt(ray->CalculatedTravelTimes, i);
      const double offset = p.RecX - 10;
      if (offset < 2) continue;
      const double e = p.Time / std::min(offset / v1, offset / v2 + intercept) - 1;
      early = std::min(early, e), late = std::max(late, e);
      if (p.RecX == 50) EXPECT_NEAR(p.Time, 36.04, 0.005 * 36.04);
    }
    EXPECT_GT(early, -0.005);
    EXPECT_LT(late, 0.04);
  }
}

// A source outside the raster in x and z: two boxes, one RayError, no run.
TEST_F(ModellingRayPanelTest, NetworkGeometryOutsideTheRasterIsRefused) {
  Choose(ray->RayTracingType, 0);
  Type(ray->RayDXEdit, "5");
  Line(250, 150, 0, 200, "net2");
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  ASSERT_EQ(Dialogs::Shown().size(), 2u) << Dialogs::LastText();
  EXPECT_EQ(Dialogs::Shown()[0].Text, "source outside x-borders");
  EXPECT_EQ(Dialogs::Shown()[1].Text, "source outside z-borders");
  EXPECT_TRUE(ray->RayError);
  EXPECT_FALSE(Exists("LINEDATA/net2.PCK"));
  EXPECT_FALSE(Exists("ASCII/net2.NRA"));
  EXPECT_FALSE(ray->StartRayButton->isChecked());
}

} // namespace

namespace {

// Reflections and refractions of one shot: the reflector's picks and the
// direct ones come back as one set in the order of receivers.
TEST_F(ModellingRayPanelTest, ReflectedAndDirectPicksAreSortedAfterTheRun) {
  Type(ray->RayDXEdit, "5");
  Line(100, 0, 50, 150, "both");
  Tick(ray->Reflections_check, true);
  Tick(ray->Refractions_check, true);
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  ASSERT_TRUE(Exists("LINEDATA/bothR2.PCK")) << Dialogs::LastText();
  ASSERT_TRUE(Exists("LINEDATA/both.PCK"));
  ASSERT_EQ(ray->CalculatedTravelTimeCount, 42);
  for (std::int32_t i = 2; i <= 42; ++i) {
    const TPickRecord& a = PickAt(ray->CalculatedTravelTimes, i - 1);
    const TPickRecord& b = PickAt(ray->CalculatedTravelTimes, i);
    // Both passes share the source position: one shot, ordered by receiver.
    EXPECT_LE(a.RecX, b.RecX) << i;
  }
  // Above the source the direct time is 0 and the reflection 100 ms.
  double direct = 1e9, reflected = 0;
  for (std::int32_t i = 1; i <= 42; ++i)
    if (PickAt(ray->CalculatedTravelTimes, i).RecX == 100) {
      direct = std::min(direct, PickAt(ray->CalculatedTravelTimes, i).Time);
      reflected = std::max(reflected, PickAt(ray->CalculatedTravelTimes, i).Time);
    }
  EXPECT_NEAR(direct, 0.0, 1.0);
  EXPECT_NEAR(reflected, 100.0, 3.0);
}

} // namespace

namespace {

// "wavefront-inversion": layer 1 of v1 over a refractor of v2 = 4 v1 at
// h = 10 m, the forward (shot at 0) and reverse (shot at 250) first
// arrivals of a 250 m line in the closed form min(x / v1, x / v2 + 2 h
// cos(ic) / v1), every 2.5 m. The model the inversion starts from holds
// layer 1 alone over 0..250 x 0..20; the new layer must lie at 10 m within
// one raster increment over the inner 80 % of the line and carry v2.
struct TTwoLayerCurves {
  double V1, V2, H = 10, Length = 250;
  double Time(double x) const {
    const double ti = 2 * H * std::sqrt(1 - (V1 / V2) * (V1 / V2)) / V1;
    return std::min(x / V1, x / V2 + ti);
  }
  // Shot 1 at 0 and shot 2 at the far end, times in the model's unit.
  TotalLineGraphRecord Picks(const char* timeUnit) const {
    TotalLineGraphRecord set;
    StoreShortString(set.LineGraphHeader.TimeDimension, 20, timeUnit);
    for (int shot = 1; shot <= 2; ++shot)
      for (double x = 0; x <= Length + 1e-9; x += 2.5) {
        TPickRecord p{};
        p.ShotX = shot == 1 ? 0 : Length;
        p.RecX = x;
        p.Time = Time(shot == 1 ? x : Length - x);
        p.ShotNo = shot;
        p.Code = 2;
        set.LineGraphValues.push_back(p);
      }
    set.LineGraphHeader.NoOfPoints = static_cast<std::int32_t>(set.LineGraphValues.size());
    return set;
  }
};

class WavefrontInversionTest : public ModellingRayPanelTest {
protected:
  // The one-layer model of code waveCode with parameter 1 `parameter`.
  void OneLayerModel(std::int32_t waveCode, float parameter) {
    auto m = NewModelRecord();
    m->XMax = 250, m->ZMax = 20, m->WaveCode = waveCode;
    for (int i = 1; i <= 2; ++i) {
      TModelPointRecord& p = Pt(m->Layers[1], i);
      p.X = 250.0f * static_cast<float>(i - 1), p.Z = 0;
      p.Par[0] = parameter, p.Par[1] = waveCode >= 10 ? parameter / 2 : 0, p.Par[2] = 1;
    }
    m->Layers[1].Count = 2;
    TFDParameterRecord fd;
    fd.DeltaX = 1;
    const std::string file = env.File("proj/MODEL/wf.MOD");
    ASSERT_TRUE(SaveModelFile(file, *m, fd, false));
    modellingtest::LoadModelFile(form, file, "wf");
    Header.DistanceDimension = "METER";
    Choose(ray->RayTracingType, 2);
    Type(ray->RayDXEdit, "1");
    Type(ray->RayFileNameEdit, "wf");
  }
  // The regression window's run: its points and segments as it showed
  // them and the velocities the inversion gave the layer; then the end of
  // the first segment is dragged to the point nearest to 25 m and the end of
  // the second to the one nearest to 225 m (so that the middle segment holds
  // the inner 80 % of the line), and "close" takes the velocities over.
  void AnswerRegressionWindow() {
    Dialogs::QueueModal("LinearRegressionForm", [this] {
      TLinearRegressionForm* w = LinearRegressionForm();
      EXPECT_NE(w, nullptr);
      if (!w) return static_cast<int>(platform::mrCancel);
      shownPoints = LinearRegression.PointCount();
      shownSegments = RegressionSegmentCount();
      const TModelLayerRecord& layer = EnsureModelData().Layers[Modelling.ActualLayer];
      fitted.clear();
      for (int i = 1; i <= layer.Count; ++i) fitted.emplace_back(Pt(layer, i).X, Pt(layer, i).Par[0]);
      caption = w->windowTitle().toStdString();
      w->show();
      w->resize(900, 500);
      QApplication::processEvents();
      const TRegressionPlot plot = RegressionPlotFor(w->Image1.Width(), w->Image1.Height());
      const auto nearest = [](float x) {
        int best = 1;
        for (int i = 1; i <= LinearRegression.PointCount(); ++i)
          if (std::fabs(LinearRegression.Distances[static_cast<std::size_t>(i)] - x) <
              std::fabs(LinearRegression.Distances[static_cast<std::size_t>(best)] - x))
            best = i;
        return LinearRegression.Distances[static_cast<std::size_t>(best)];
      };
      for (int entry : {2, 4}) {
        const float from = LinearRegression.Distances[static_cast<std::size_t>(
            EditValueTable.EditValueTraceNumbers[static_cast<std::size_t>(entry - 1)])];
        const int to = plot.PixelX(nearest(entry == 2 ? 25.0f : 225.0f));
        QTest::mousePress(w->Image1View, Qt::LeftButton, {}, QPoint(plot.PixelX(from) - 1, 100));
        QTest::mouseMove(w->Image1View, QPoint(to, 100));
        QTest::mouseRelease(w->Image1View, Qt::LeftButton, {}, QPoint(to, 100));
      }
      QTest::mouseClick(w->CloseButton, Qt::LeftButton);
      return static_cast<int>(platform::mrOk);
    });
  }
  // Points of the new layer over the inner 80 % of the line.
  std::vector<const TModelPointRecord*> InnerPoints(int layer) {
    std::vector<const TModelPointRecord*> inner;
    const TModelLayerRecord& l = EnsureModelData().Layers[layer];
    for (int i = 1; i <= l.Count; ++i)
      if (Pt(l, i).X >= 25 && Pt(l, i).X <= 225) inner.push_back(&Pt(l, i));
    return inner;
  }
  std::int32_t shownPoints = 0, shownSegments = 0;
  std::vector<std::pair<float, float>> fitted;
  std::string caption;
};

// The combined curve handed over by the travel-time window (start mode 1),
// three velocity segments: the refractor at 10 m, and its velocity 2000 m/s
// within 3 % in the middle segment of the equal split, within 2 % over the
// inner 80 % once the segments are dragged there. (Within some 25 m of
// either shot the first arrivals are direct waves: the points there lie
// shallower and their times do not follow the refractor, so the outer
// segments are not the refractor's velocity.)
TEST_F(WavefrontInversionTest, HandedOverCurvesGiveTheRefractorAndItsVelocity) {
  const TTwoLayerCurves c{0.5, 2.0}; // m/ms: 500 and 2000 m/s
  OneLayerModel(10, 500);
  Type(ray->WavefrontVelocityNumber, "3");
  TravelTimeAnalysis.TravelTimePicks = c.Picks("ms");
  TravelTimeAnalysis.TravelTimePickCount =
      static_cast<std::int32_t>(TravelTimeAnalysis.TravelTimePicks.LineGraphValues.size());
  StartupState.ModellingCaller = 1;
  AnswerRegressionWindow();
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  EXPECT_FALSE(ray->StartRayButton->isChecked());
  EXPECT_EQ(StartupState.ModellingCaller, 0);
  EXPECT_EQ(ray->CalculatedTravelTimeCount, 0);
  // 251 forward and 251 reverse records, one a metre.
  EXPECT_EQ(ProcessingStatus.ProgressBar1.Position(), 502);
  EXPECT_FALSE(ProcessingStatus.Visible());
  EXPECT_EQ(caption, "velocity determination using linear regression");
  EXPECT_EQ(shownSegments, 3);
  ASSERT_EQ(Modelling.ActualLayer, 2);
  const TModelLayerRecord& layer = EnsureModelData().Layers[2];
  // Every second column (at most about 250 points).
  EXPECT_EQ(shownPoints, layer.Count);
  EXPECT_GE(layer.Count, 120);
  EXPECT_LE(layer.Count, 126);
  const auto inner = InnerPoints(2);
  ASSERT_GE(inner.size(), 95u);
  // A point where two segments meet takes the later segment's velocity:
  // the one at 225 m is the third segment's.
  for (const TModelPointRecord* p : inner) {
    EXPECT_NEAR(p->Z, 10, 1) << p->X;
    if (p->X < 225) EXPECT_NEAR(p->Par[0] / 2000, 1.0, 0.02) << p->X;
  }
  for (int i = 1; i <= layer.Count; ++i) EXPECT_EQ(Pt(layer, i).Grad[0], 0);
  // The equal split: points L + 1 .. 2 L + 1 (L = P div 3) in the middle,
  // the last of them the third segment's.
  ASSERT_EQ(fitted.size(), static_cast<std::size_t>(layer.Count));
  const std::size_t l = fitted.size() / 3;
  for (std::size_t i = l; i < 2 * l; ++i) EXPECT_NEAR(fitted[i].second / 2000, 1.0, 0.03) << fitted[i].first;
  // The set-point mode went back to "choose layer".
  EXPECT_EQ(ModellingEditor(form)->SetChangeGroup->checkedId(), 3);
  EXPECT_EQ(Dialogs::Shown().size(), 0u) << Dialogs::LastText();
}

// Without a hand-over the picks come from a pick file; a cancelled dialog
// changes nothing. A radar model's new layer holds the permittivity of
// the refractor: 0.1 m/ns gives 9 (within 4 %, twice the velocity's 2 %).
TEST_F(WavefrontInversionTest, PickFileOfARadarLineGivesThePermittivity) {
  OneLayerModel(0, 36); // 0.05 m/ns
  StartupState.ModellingCaller = 0;
  Dialogs::QueueModal("ModellingWavefrontPickDialog", [] { return static_cast<int>(platform::mrCancel); });
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  EXPECT_EQ(EnsureModelData().Layers[2].Count, 0);
  EXPECT_FALSE(ray->StartRayButton->isChecked());

  const TTwoLayerCurves c{0.05, 0.1};
  TotalLineGraphRecord picks = c.Picks("ns");
  std::int32_t n = static_cast<std::int32_t>(picks.LineGraphValues.size());
  bool error = false;
  WritePickFile(n, picks, error, "radar");
  ASSERT_TRUE(Exists("LINEDATA/radar.PCK")) << Dialogs::LastText();
  Dialogs::QueueModal("ModellingWavefrontPickDialog", [this] {
    ray->DialogFile = Proj("LINEDATA/radar.PCK");
    return static_cast<int>(platform::mrOk);
  });
  Type(ray->WavefrontVelocityNumber, "3");
  AnswerRegressionWindow();
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  ASSERT_EQ(Modelling.ActualLayer, 2);
  // The inversion gave the layer permittivities before the window too.
  ASSERT_FALSE(fitted.empty());
  EXPECT_NEAR(fitted[fitted.size() / 2].second / 9, 1.0, 0.06);
  const auto inner = InnerPoints(2);
  ASSERT_GE(inner.size(), 100u);
  for (const TModelPointRecord* p : inner) {
    EXPECT_NEAR(p->Z, 10, 1) << p->X;
    if (p->X < 225) EXPECT_NEAR(p->Par[0] / 9, 1.0, 0.04) << p->X;
  }
}

} // namespace

namespace {

// Cancel in the status window during the wavefronts: no new layer, the
// picks are dropped.
TEST_F(WavefrontInversionTest, CancelDuringTheWavefrontsBuildsNoLayer) {
  OneLayerModel(10, 500);
  TravelTimeAnalysis.TravelTimePicks = TTwoLayerCurves{0.5, 2.0}.Picks("ms");
  TravelTimeAnalysis.TravelTimePickCount =
      static_cast<std::int32_t>(TravelTimeAnalysis.TravelTimePicks.LineGraphValues.size());
  StartupState.ModellingCaller = 1;
  ASSERT_NE(ProcessingStatusFormGlobals.ProcessingStatusForm, nullptr);
  TCancelOnProgress cancel(0);
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  EXPECT_TRUE(cancel.Stop());
  EXPECT_LT(ProcessingStatus.ProgressBar1.Position(), 502);
  EXPECT_EQ(EnsureModelData().Layers[2].Count, 0);
  EXPECT_EQ(ray->CalculatedTravelTimeCount, 0);
  EXPECT_FALSE(ProcessingStatus.Visible());
  EXPECT_FALSE(ray->StartRayButton->isChecked());
}

} // namespace

namespace {

// "adapt reflector": layer 2 of a model lies flat at 10 m under 1000 m/s;
// the measured reflection times are those of a reflector at 12 m,
// t = 2 sqrt(h^2 + (x / 2)^2) / v, of three shots with receivers 4 .. 16 m
// to both sides. Five iterations move the layer to 12 m within one raster
// increment under the covered midpoints; the report lists the iterations.
// (The step moves a point by 0.5 dt v cos(i), i the ray's angle from the
// vertical: the depth change of a reflection time change dt is
// v dt / (2 cos i), so the steps approach the reflector from one side.)
TEST_F(ModellingRayPanelTest, AdaptReflectorMovesTheLayerToTheMeasuredTimes) {
  auto m = NewModelRecord();
  m->XMax = 100, m->ZMax = 30, m->WaveCode = 10;
  for (int l = 1; l <= 2; ++l) {
    for (int i = 1; i <= 2; ++i) {
      TModelPointRecord& p = Pt(m->Layers[l], i);
      p.X = 100.0f * static_cast<float>(i - 1), p.Z = l == 1 ? 0.0f : 10.0f;
      p.Par[0] = l == 1 ? 1000.0f : 2000.0f, p.Par[1] = 0.5f * p.Par[0], p.Par[2] = 2.0f;
    }
    m->Layers[l].Count = 2;
  }
  TFDParameterRecord fd;
  fd.DeltaX = 0.5f;
  ASSERT_TRUE(SaveModelFile(env.File("proj/MODEL/refl.MOD"), *m, fd, false));
  modellingtest::LoadModelFile(form, env.File("proj/MODEL/refl.MOD"), "refl");
  ray->DataTravelTimes.LineGraphValues.clear();
  int shot = 0;
  for (double sx : {30.0, 50.0, 70.0}) {
    ++shot;
    for (double o : {-16.0, -12.0, -8.0, -4.0, 4.0, 8.0, 12.0, 16.0}) {
      TPickRecord p{};
      p.ShotNo = shot, p.ShotX = sx, p.RecX = sx + o;
      p.Time = 2 * std::hypot(12.0, o / 2) / 1.0;
      ray->DataTravelTimes.LineGraphValues.push_back(p);
    }
  }
  ray->DataTravelTimeCount = static_cast<std::int32_t>(ray->DataTravelTimes.LineGraphValues.size());
  Type(ray->RayDXEdit, "0.5");
  Type(ray->RayFileNameEdit, "ad");
  Choose(ray->RayOutputType, 2);
  Tick(ray->CalcRaysCheck, false);
  Tick(ray->Reflections_check, true);
  Tick(ray->Refractions_check, false);
  Tick(ray->ReflectionsActLayer, true);
  form->LayerNumberEdit->setValue(2);
  ASSERT_EQ(Modelling.ActualLayer, 2);
  Dialogs::QueueInput(std::string("5"));
  QTest::mouseClick(ray->AdaptActualReflector, Qt::LeftButton);
  EXPECT_FALSE(ray->AdaptActualReflector->isChecked());
  EXPECT_FALSE(ProcessingStatus.Visible());
  EXPECT_EQ(ProcessingStatus.ProgressBar1.Max(), 5);
  const TModelLayerRecord& layer = EnsureModelData().Layers[2];
  int covered = 0;
  for (int i = 1; i <= layer.Count; ++i)
    if (Pt(layer, i).X >= 24 && Pt(layer, i).X <= 76) {
      ++covered;
      EXPECT_NEAR(Pt(layer, i).Z, 12, 0.5) << Pt(layer, i).X;
    }
  EXPECT_GE(covered, 50);
  const std::string report = ReadText(Proj("MODEL/ADAPTATION.REP"));
  ASSERT_GE(report.size(), 82u) << Dialogs::LastText();
  EXPECT_EQ(report.substr(0, 82).rfind("Report for the adaption of the reflections from layer number 2", 0), 0u);
  EXPECT_EQ(report.substr(80, 2), "\r\n");
  EXPECT_NE(report.find("iteration 1"), std::string::npos);
  EXPECT_NE(report.find("nr. of identical positions: 24 of max. 24"), std::string::npos) << report;
  // Iteration 4 came out worse than 3: it is repeated from the model of
  // iteration 3 with half steps (six iteration blocks for five
  // iterations), and the last block ends with the coverage table.
  std::size_t blocks = 0;
  for (std::size_t at = report.find("iteration "); at != std::string::npos; at = report.find("iteration ", at + 1))
    ++blocks;
  EXPECT_EQ(blocks, 6u) << report;
  EXPECT_NE(report.find("position   coverage"), std::string::npos);
  auto* list = form->findChild<QListWidget*>("ListBox1");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  // The checks: not "data traveltimes", nothing loaded.
  Dialogs::Reset();
  Choose(ray->RayOutputType, 0);
  ray->DataTravelTimeCount = 0;
  QTest::mouseClick(ray->AdaptActualReflector, Qt::LeftButton);
  EXPECT_EQ(Dialogs::Shown().size(), 2u);
  EXPECT_FALSE(ray->AdaptActualReflector->isChecked());
  // No number of iterations: the report holds its title alone; a report
  // that cannot be written is said so.
  Choose(ray->RayOutputType, 2);
  ray->DataTravelTimeCount = static_cast<std::int32_t>(ray->DataTravelTimes.LineGraphValues.size());
  Dialogs::Reset();
  Dialogs::QueueInput(std::nullopt);
  QTest::mouseClick(ray->AdaptActualReflector, Qt::LeftButton);
  EXPECT_EQ(ReadText(Proj("MODEL/ADAPTATION.REP")).size(), 82u);
  std::filesystem::remove(Proj("MODEL/ADAPTATION.REP"));
  std::filesystem::create_directory(Proj("MODEL/ADAPTATION.REP"));
  Dialogs::QueueInput(std::nullopt);
  QTest::mouseClick(ray->AdaptActualReflector, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "error during writing file " + Proj("MODEL/ADAPTATION.REP"));
  EXPECT_FALSE(ray->AdaptActualReflector->isChecked());
}

} // namespace

namespace {

// "data traveltimes" shows its progress every 10th pick in the status
// window; Cancel there ends the run after the shot being computed, and no
// single result file is written.
TEST_F(DataShotsTest, ProgressEveryTenthPickAndCancel) {
  Type(ray->RayDXEdit, "1");
  Type(ray->RayFileNameEdit, "line");
  Choose(ray->RayOutputType, 2);
  Tick(ray->CalcRaysCheck, false);
  Tick(ray->SingleFileForDataTravelTimes, true);
  std::vector<std::pair<int, double>> shots;
  for (int k = 1; k <= 30; ++k) shots.emplace_back(k, 2.0 * k);
  Data(shots); // 60 picks
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  EXPECT_EQ(ray->MultiFileList.size(), 30u) << Dialogs::LastText();
  EXPECT_EQ(ProcessingStatus.ProgressBar1.Position(), 60);
  EXPECT_FALSE(ProcessingStatus.Visible());
  EXPECT_TRUE(Exists("LINEDATA/line.PCK"));
  std::filesystem::remove(Proj("LINEDATA/line.PCK"));
  TCancelOnProgress cancel(0);
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  EXPECT_TRUE(cancel.Stop());
  EXPECT_LT(ray->MultiFileList.size(), 30u);
  EXPECT_GE(ray->MultiFileList.size(), 5u);
  EXPECT_FALSE(ProcessingStatus.Visible());
  EXPECT_FALSE(Exists("LINEDATA/line.PCK"));
  EXPECT_FALSE(ray->StartRayButton->isChecked());
}

} // namespace

namespace {

// What "reflections", "podvin", "refractions" and "act layer" enable.
TEST_F(ModellingRayPanelTest, ReflectionSwitchesEnableTheirControls) {
  EXPECT_FALSE(ray->Refractions_check->isVisible());
  EXPECT_FALSE(ray->AdaptActualReflector->isEnabled());
  EXPECT_FALSE(ray->RayIterationEdit->isEnabled());
  EXPECT_FALSE(ray->RayIterationLabel->isEnabled());
  EXPECT_EQ(ray->Smooth_RayCheck->text(), "smooth rays");
  Tick(ray->RayPodvin, true);
  EXPECT_TRUE(ray->RayIterationEdit->isEnabled());
  Tick(ray->RayPodvin, false);
  Tick(ray->SingleFileForDataTravelTimes, true);
  Tick(ray->Reflections_check, true);
  EXPECT_TRUE(ray->RayPodvin->isChecked());
  EXPECT_TRUE(ray->RayIterationEdit->isEnabled());
  EXPECT_TRUE(ray->RayIterationLabel->isEnabled());
  EXPECT_EQ(ray->Smooth_RayCheck->text(), "high resol.");
  EXPECT_TRUE(ray->Refractions_check->isVisible());
  EXPECT_FALSE(ray->SingleFileForDataTravelTimes->isChecked());
  // The adaptation wants the actual layer's reflections alone.
  EXPECT_FALSE(ray->AdaptActualReflector->isEnabled());
  Tick(ray->ReflectionsActLayer, true);
  EXPECT_FALSE(ray->AdaptActualReflector->isEnabled());
  Tick(ray->Refractions_check, false);
  EXPECT_TRUE(ray->AdaptActualReflector->isEnabled());
  // Unticked again: "podvin" stays.
  Tick(ray->Reflections_check, false);
  EXPECT_TRUE(ray->RayPodvin->isChecked());
  EXPECT_FALSE(ray->AdaptActualReflector->isEnabled());
  EXPECT_FALSE(ray->Refractions_check->isVisible());
  EXPECT_EQ(ray->Smooth_RayCheck->text(), "smooth rays");
  // The exploding reflector: reflections alone, and they cannot be unticked.
  Tick(ray->Refractions_check, true);
  Choose(ray->RayOutputType, 3);
  EXPECT_TRUE(ray->Reflections_check->isChecked());
  EXPECT_FALSE(ray->Refractions_check->isChecked());
  QTest::mouseClick(ray->Reflections_check, Qt::LeftButton, {}, QPoint(6, ray->Reflections_check->height() / 2));
  EXPECT_TRUE(ray->Reflections_check->isChecked());
}

} // namespace

namespace {

// "3D-ray": the network method on the raster of the model cuts.
class Ray3DTest : public ModellingRayPanelTest {
protected:
  // A second cut at y = 10 beside the model (y = 0): the boundary at 70.
  void WriteCutAt10() {
    auto m = NewModelRecord();
    m->XMax = 200, m->ZMax = 100, m->WaveCode = 10, m->YCoord = 10;
    for (int l = 1; l <= 2; ++l) {
      for (int i = 1; i <= 2; ++i) {
        TModelPointRecord& p = Pt(m->Layers[l], i);
        p.X = 200.0f * (i - 1), p.Z = l == 1 ? 0.0f : 70.0f;
        p.Par[0] = l == 1 ? 1000.0f : 3000.0f, p.Par[1] = 0.5f * p.Par[0], p.Par[2] = 2.0f;
      }
      m->Layers[l].Count = 2;
    }
    TFDParameterRecord fd;
    fd.DeltaX = 5;
    ASSERT_TRUE(SaveModelFile(env.File("proj/MODEL/cut10.MOD"), *m, fd, false));
  }
  void ThreeD(bool withSecondCut) {
    Tick(ray->RayCheckRaster, false);
    Tick(ray->Ray3DCheckBox, true);
    if (withSecondCut) {
      WriteCutAt10();
      Dialogs::QueueModal("ModellingCutsDialog", [this] {
        form->RasterCommands->DialogFiles = {env.File("proj/MODEL/cut10.MOD")};
        return static_cast<int>(platform::mrOk);
      });
      QTest::mouseClick(ray->Ray3DLoadModels, Qt::LeftButton);
      ASSERT_EQ(ray->Ray3DListBox->count(), 2);
    }
    Type(ray->RayDXEdit, "5");
    Type(ray->Ray3DYMinEdit, "0");
    Type(ray->Ray3DYMaxEdit, "10");
  }
  // The integers of a raster file, in file order.
  std::vector<int> Values(const std::string& tail) {
    std::istringstream in(ReadText(Proj(tail)));
    std::vector<int> v;
    for (double d; in >> d;) v.push_back(static_cast<int>(d));
    return v;
  }
};

TEST_F(Ray3DTest, TheBoxForcesTheNetworkMethodOnAFreshRaster) {
  Tick(ray->RayCheckRaster, false);
  ASSERT_EQ(ray->RayTracingType->currentIndex(), 1);
  EXPECT_FALSE(ray->Ray3DBox->isVisibleTo(form));
  Tick(ray->Ray3DCheckBox, true);
  EXPECT_TRUE(ray->Ray3DBox->isVisibleTo(form));
  EXPECT_TRUE(ray->RayCheckRaster->isChecked());
  EXPECT_EQ(ray->RayTracingType->currentText(), "network");
  EXPECT_FALSE(ray->RayTracingType->isEnabled());
  EXPECT_EQ(ray->SecCoordBox->currentText(), "z-coord.");
  QListWidget* list = ray->Ray3DListBox;
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "TWO.MOD");
  // The box's "load" fills its own list after the actual model and empties
  // the FD panel's cut list.
  WriteCutAt10();
  form->RasterCommands->FD3DListBox->addItem("OLD.MOD");
  Dialogs::QueueModal("ModellingCutsDialog", [this] {
    form->RasterCommands->DialogFiles = {env.File("proj/MODEL/cut10.MOD")};
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(ray->Ray3DLoadModels, Qt::LeftButton);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text().toStdString(), Modelling.ModelFileName);
  EXPECT_EQ(list->item(1)->text(), "CUT10.MOD");
  EXPECT_EQ(form->RasterCommands->FD3DListBox->count(), 0);
  Tick(ray->Ray3DCheckBox, false);
  EXPECT_FALSE(ray->Ray3DBox->isVisibleTo(form));
  EXPECT_TRUE(ray->RayTracingType->isEnabled());
  // Reflections are 2D: the box is disabled with them; the exploding
  // reflector unticks it.
  Tick(ray->Ray3DCheckBox, true);
  Choose(ray->RayOutputType, 3);
  EXPECT_FALSE(ray->Ray3DCheckBox->isChecked());
  EXPECT_FALSE(ray->Ray3DCheckBox->isEnabled());
  Choose(ray->RayOutputType, 0);
  Tick(ray->Reflections_check, false);
  EXPECT_TRUE(ray->Ray3DCheckBox->isEnabled());
}

// Cuts at y = 0 (boundary 50) and y = 10 (boundary 70), slices every 5:
// slice 0 is the cut at 0, slice 1 half way (60), slice 2 the cut at 10.
TEST_F(Ray3DTest, SlicesBetweenTheCutsAtZeroAndTen) {
  ThreeD(true);
  QTest::mouseClick(ray->RayRaster, Qt::LeftButton);
  ASSERT_TRUE(Exists("MODEL/two.FDI")) << Dialogs::LastText();
  const std::vector<int> layers = Values("MODEL/two.FDI");
  const int nz = 21, nx = 41;
  ASSERT_EQ(layers.size(), static_cast<std::size_t>(3 * nx * nz));
  // The raster puts a boundary half an increment above: the first node of
  // layer 2 lies at the boundary's depth.
  const double boundary[3] = {50, 60, 70};
  for (int j = 0; j < 3; ++j)
    for (int c : {0, 20, 40}) {
      int first = -1;
      for (int k = 0; k < nz && first < 0; ++k)
        if (layers[static_cast<std::size_t>((j * nx + c) * nz + k)] == 2) first = k;
      EXPECT_EQ(first * 5, boundary[j]) << "slice " << j << " column " << c;
    }
  // The edited model gives way to its file.
  EXPECT_EQ(EnsureModelData().YCoord, 0);
}

TEST_F(Ray3DTest, AnEmptyCutListRastersNothing) {
  ThreeD(false);
  ray->Ray3DListBox->clear();
  QTest::mouseClick(ray->RayRaster, Qt::LeftButton);
  EXPECT_FALSE(Exists("MODEL/two.FDP"));
  EXPECT_EQ(EnsureModelData().Layers[2].Count, 2);
}

// A network shot in the middle slice (y = 5): the direct wave x / v1, then
// the head wave x / v2 + 2 d cos(ic) / v1 along the shallowest refractor
// line, the one of slice 0 (rastered at 47.5, against 57.5 in slice 1):
// d = hypot(47.5, 5) is its distance from the line of shot and receivers,
// which a 2D run in slice 1 could not see.
TEST_F(Ray3DTest, NetworkShotOnTheThreeDRaster) {
  ThreeD(true);
  Line(0, 0, 0, 200, "net3");
  Type(ray->RaySourceYEdit, "5");
  Type(ray->RayRecYSEdit, "5");
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  ASSERT_TRUE(Exists("LINEDATA/net3.PCK")) << Dialogs::LastText();
  EXPECT_NE(ReadText(env.File("NET.DAT")).find(" 3 /"), std::string::npos) << ReadText(env.File("NET.DAT"));
  const std::vector<TPickRecord> picks = Picks("LINEDATA/net3.PCK");
  ASSERT_EQ(picks.size(), 41u);
  const double h = std::hypot(47.5, 5.0), v1 = 1, v2 = 3;
  const double intercept = 2 * h * std::sqrt(1 - (v1 / v2) * (v1 / v2)) / v1;
  for (const TPickRecord& p : picks) {
    if (p.RecX < 5) continue;
    EXPECT_EQ(p.RecY, 5);
    const double expected = std::min(p.RecX / v1, p.RecX / v2 + intercept);
    EXPECT_NEAR(p.Time, expected, 0.02 * expected) << "x = " << p.RecX;
  }
  // Receivers beyond the slices: the y box, nothing run.
  Dialogs::Reset();
  Type(ray->RayRecYSEdit, "12");
  Line(0, 0, 0, 200, "net4");
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "receivers outside y-borders");
  EXPECT_FALSE(Exists("LINEDATA/net4.PCK"));
}

// A radar model: the network tracer gets the permittivities as velocities
// (.FDP1, 300 / sqrt(eps) m/us) and the times come in ns: x / 0.1 m/ns in
// eps 9 (the head wave of eps 4 below 50 m would arrive only beyond 200 m).
TEST_F(ModellingRayPanelTest, RadarNetworkShot) {
  auto m = NewModelRecord();
  m->XMax = 200, m->ZMax = 100, m->WaveCode = 0;
  for (int l = 1; l <= 2; ++l) {
    for (int i = 1; i <= 2; ++i) {
      TModelPointRecord& p = Pt(m->Layers[l], i);
      p.X = 200.0f * (i - 1), p.Z = l == 1 ? 0.0f : 50.0f;
      p.Par[0] = l == 1 ? 9.0f : 4.0f, p.Par[1] = 1.0f, p.Par[2] = 0.0f;
    }
    m->Layers[l].Count = 2;
  }
  TFDParameterRecord fd;
  fd.DeltaX = 5;
  ASSERT_TRUE(SaveModelFile(env.File("proj/MODEL/radar.MOD"), *m, fd, false));
  modellingtest::LoadModelFile(form, env.File("proj/MODEL/radar.MOD"), "radar");
  Choose(ray->RayTracingType, 0);
  Type(ray->RayDXEdit, "5");
  Line(0, 0, 0, 200, "rad1");
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  ASSERT_TRUE(Exists("LINEDATA/rad1.PCK")) << Dialogs::LastText();
  EXPECT_TRUE(Exists("MODEL/radar.FDP1"));
  const std::vector<TPickRecord> picks = Picks("LINEDATA/rad1.PCK");
  ASSERT_EQ(picks.size(), 41u);
  for (const TPickRecord& p : picks)
    if (p.RecX >= 5) EXPECT_NEAR(p.Time, p.RecX / 0.1, 0.01 * p.RecX / 0.1) << "x = " << p.RecX;
  EXPECT_EQ(PickSetTimeDimension(ray->CalculatedTravelTimes.LineGraphHeader), "ns");
}

} // namespace

namespace {

// "network" on a model with topography needs the raster made for the run.
TEST_F(ModellingRayPanelTest, NetworkWithTopographyAndNoRasterIsRefused) {
  Tick(form->TopographyBox, true);
  Choose(ray->RayTracingType, 0);
  Tick(ray->RayCheckRaster, false);
  Type(ray->RayDXEdit, "5");
  Line(0, 0, 0, 200, "net5");
  Dialogs::Reset();
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "network raytracing not supported for topography and no raster - please use FD-Vidale");
  EXPECT_FALSE(ray->StartRayButton->isChecked());
  EXPECT_FALSE(Exists("LINEDATA/net5.PCK"));
  EXPECT_FALSE(Exists("MODEL/two.FDP"));
}

// "data traveltimes" in 3D: the shots are numbered from the first, each
// traced from its own y to the receivers of its picks (depth, x, y).
TEST_F(Ray3DTest, DataShotsInThreeDAreNumberedAndTracedToTheirPicks) {
  ThreeD(true);
  Type(ray->RayFileNameEdit, "line");
  Choose(ray->RayOutputType, 2);
  Tick(ray->CalcRaysCheck, false);
  ray->DataTravelTimes.LineGraphValues.clear();
  for (const auto& [shot, y] : {std::pair{1, 2.5}, {2, 7.5}})
    for (double x : {40.0, 60.0}) {
      TPickRecord p{};
      p.ShotNo = shot, p.ShotX = 20, p.ShotY = y, p.RecX = x, p.RecY = y, p.Time = 1;
      ray->DataTravelTimes.LineGraphValues.push_back(p);
    }
  ray->DataTravelTimeCount = 4;
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  ASSERT_EQ(ray->MultiFileList, (std::vector<std::string>{"linex00000001", "linex00000002"})) << Dialogs::LastText();
  ASSERT_EQ(ray->CalculatedTravelTimeCount, 4);
  for (const auto& [name, y] : {std::pair{"linex00000001", 2.5}, {"linex00000002", 7.5}}) {
    SCOPED_TRACE(name);
    std::istringstream receivers(ReadText(Proj(std::string("MODEL/") + name + ".NRE")));
    std::vector<std::array<double, 3>> lines;
    for (std::string l; std::getline(receivers, l);) {
      std::istringstream in(l);
      std::array<double, 3> v{};
      if (in >> v[0] >> v[1] >> v[2]) lines.push_back(v);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::array<double, 3>{0, 40, y}));
    EXPECT_EQ(lines[1], (std::array<double, 3>{0, 60, y}));
    EXPECT_NE(ReadText(Proj(std::string("MODEL/") + name + ".NSO")).find(y == 2.5 ? "2.50" : "7.50"), std::string::npos);
  }
  // Direct waves from x = 20 at 1000 m/s, in the slices of the shots.
  for (std::int32_t i = 1; i <= 4; ++i) {
    const TPickRecord& p = PickAt(ray->CalculatedTravelTimes, i);
    EXPECT_NEAR(p.Time, p.RecX - 20, 0.02 * (p.RecX - 20)) << p.RecX;
  }
}

} // namespace
