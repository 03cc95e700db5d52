#include "windows/modelling/ModellingTomographyPanel.h"

#include "base/ShortString.h"
#include "datafile/ProfileUtilities.h"
#include "model/HeaderGlobals.h"
#include "model/ModelParameters.h"
#include "model/PickSets.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/TomographyParameters.h"
#include "modelling/ModelFiles.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelTable.h"
#include "platform/widgets/FormHelpers.h"
#include "processing/TraceLoopWorkers.h"
#include "support/ShellTestSupport.h"
#include "traveltimes/TomographyFiles.h"
#include "windows/graphics/DataZoomForm.h"
#include "windows/graphics/ShowImageForm.h"
#include "windows/modelling/ModellingEditor.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingRasterCommands.h"
#include "windows/modelling/ModellingRayPanel.h"
#include "windows/modelling/ModellingWindowTestSupport.h"
#include "windows/processing/ProcessingStatusForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <array>
#include <fstream>

namespace {

using namespace modellingtest;
using platform::Dialogs;
using testsupport::ReadText;

class ModellingTomographyTest : public ::testing::Test {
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
    InitTomographyParameters(TomographyParameters);
    TomographyCoordinateScale = 1.0f;
    QTest::mouseClick(Windows.KorvexWin->ButtonModelling, Qt::LeftButton);
    form = Windows.ModellingForm;
    ASSERT_NE(form, nullptr);
    form->resize(1100, 760);
    QApplication::processEvents();
    tomo = form->findChild<TModellingTomographyPanel*>("TomographyPanel");
    ray = form->findChild<TModellingRayPanel*>("RayPanel");
    ASSERT_NE(tomo, nullptr);
    ASSERT_NE(ray, nullptr);
    WriteModel();
    QTest::mouseClick(form->TomographyButton, Qt::LeftButton);
    ASSERT_TRUE(tomo->TomographyGroupBox->isVisible());
    Dialogs::Reset();
  }
  // A homogeneous model over 0..20 x 0..10, loaded into the window: by
  // default seismic with 2000 m/s.
  void WriteModel(const std::string& name = "two", std::int32_t waveCode = 10,
                  std::array<float, 3> parameters = {2000, 1000, 2}) {
    auto m = NewModelRecord();
    m->XMax = 20, m->ZMax = 10, m->WaveCode = waveCode;
    for (int i = 1; i <= 2; ++i) {
      TModelPointRecord& p = Pt(m->Layers[1], i);
      p.X = 20.0f * (i - 1), p.Z = 0;
      for (std::size_t k = 0; k < 3; ++k) p.Par[k] = parameters[k];
    }
    m->Layers[1].Count = 2;
    TFDParameterRecord fd;
    fd.DeltaX = 1;
    const std::string file = env.File("proj/MODEL/" + name + ".MOD");
    ASSERT_TRUE(SaveModelFile(file, *m, fd, false));
    modellingtest::LoadModelFile(form, file, QString::fromStdString(name));
  }
  // Crosshole rays between x = 0 and x = 20 with the times of 2200 m/s.
  void WriteSurvey(const std::string& name, int rows = 10, double velocity = 2.2, double step = 1) {
    std::ofstream out(Proj("ASCII/" + name));
    char line[200];
    for (int s = 0; s < rows; ++s)
      for (int r = 0; r < rows; ++r) {
        const double zs = s * step, zr = r * step, t = std::hypot(20.0, zr - zs) / velocity;
        std::snprintf(line, sizeof line, "%.6f 1 0 0 %.2f 20 0 %.2f\n", t, zs, zr);
        out << line;
      }
  }
  void LoadData(const std::vector<std::string>& files) {
    Choose(ray->SecCoordBox, 1); // the depth in the z columns
    Dialogs::QueueModal("ModellingTomographyDataDialog", [this, files] {
      tomo->DialogFiles.clear();
      for (const std::string& f : files) tomo->DialogFiles.push_back(Proj("ASCII/" + f));
      return static_cast<int>(platform::mrOk);
    });
    QTest::mouseClick(tomo->LoadTomographyData, Qt::LeftButton);
  }
  void StraightRun(const QString& final) {
    Type(tomo->FinalModelEdit, final);
    Type(tomo->TomoSpaceIncEdit, "1");
    Type(tomo->MaxIterationsEdit, "3");
    Type(tomo->DefaultDataVarEdit, "1");
    Type(tomo->DefaultModelChangeEdit, "50");
    Tick(tomo->CurvedRayCheck, false);
    Tick(tomo->StatCriteriumCheck, false);
    Tick(tomo->CheckNoRayAreaCheck, false);
    Tick(form->RasterCommands->TomoCheckRaster, true);
    Choose(ray->SecCoordBox, 1); // z-coord.
  }
  // Crosshole rays between x = 0 and x = 20 over a background velocity
  // with a square x 7..13, z 3..7 of another velocity (distance units per
  // time unit), the times integrated along the straight rays.
  void WriteSquareSurvey(const std::string& name, double background, double square) {
    std::ofstream out(Proj("ASCII/" + name));
    char line[200];
    const auto inside = [](double x0, double z0, double x1, double z1) {
      double t0 = 0, t1 = 1;
      const double dx = x1 - x0, dz = z1 - z0;
      const auto clip = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0) t0 = std::max(t0, r); else t1 = std::min(t1, r);
        return t0 <= t1;
      };
      if (!clip(-dx, x0 - 7) || !clip(dx, 13 - x0) || !clip(-dz, z0 - 3) || !clip(dz, 7 - z0)) return 0.0;
      return (t1 - t0) * std::hypot(dx, dz);
    };
    for (int s = 0; s <= 20; ++s)
      for (int r = 0; r <= 20; ++r) {
        const double zs = 0.5 * s, zr = 0.5 * r, length = std::hypot(20.0, zr - zs), in = inside(0, zs, 20, zr);
        const double t = (length - in) / background + in / square;
        std::snprintf(line, sizeof line, "%.6f 1 0 0 %.2f 20 0 %.2f\n", t, zs, zr);
        out << line;
      }
  }
  struct TSquareContrast {
    double Inside = 0, Outside = 0;
    std::size_t ExtremeX = 0, ExtremeZ = 0;
  };
  // The mean value of the result raster inside and outside the square, and
  // the cell of its smallest value (largest with largestIsSlow).
  TSquareContrast SquareContrast(const std::string& raster, bool largestIsSlow = false) {
    TSquareContrast c;
    TTomographyRasterReader reader;
    EXPECT_TRUE(reader.Open(Proj(raster)));
    std::vector<std::vector<double>> columns;
    std::vector<double> col;
    std::vector<bool> ok;
    while (reader.ReadColumn(col, 11, ok)) columns.push_back(col);
    EXPECT_GE(columns.size(), 20u);
    if (columns.size() < 3) return c;
    int nIn = 0, nOut = 0;
    c.ExtremeX = 1, c.ExtremeZ = 1;
    for (std::size_t x = 1; x + 1 < columns.size(); ++x)
      for (std::size_t z = 1; z + 1 < columns[x].size(); ++z) {
        const bool square = x >= 8 && x <= 12 && z >= 4 && z <= 6;
        (square ? c.Inside : c.Outside) += columns[x][z];
        ++(square ? nIn : nOut);
        const double v = columns[x][z], best = columns[c.ExtremeX][c.ExtremeZ];
        if (largestIsSlow ? v > best : v < best) c.ExtremeX = x, c.ExtremeZ = z;
      }
    c.Inside /= std::max(nIn, 1), c.Outside /= std::max(nOut, 1);
    return c;
  }
  std::string Proj(const std::string& tail) { return env.File("proj/" + tail); }
  std::string Memo() { return platform::QStringToAnsi(ray->Memo1->toPlainText()); }
  testsupport::ShellEnvironment env{"Korvexw"};
  TModellingForm* form = nullptr;
  TModellingTomographyPanel* tomo = nullptr;
  TModellingRayPanel* ray = nullptr;
};

TEST_F(ModellingTomographyTest, LoadAndStartGiveTheResultInTheImageWindow) {
  // Without data the start refuses.
  QTest::mouseClick(tomo->StartTomoButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "no datafile choosen");
  EXPECT_FALSE(tomo->StartTomoButton->isChecked());

  WriteSurvey("survey.tom");
  LoadData({"survey.tom"});
  EXPECT_EQ(tomo->TomographyDataFileName, Proj("ASCII/survey.tom"));
  EXPECT_EQ(tomo->TomographyDataLabel->text(), "SURVEY.TOM");
  EXPECT_EQ(ray->DataTravelTimeCount, 100);
  StraightRun("res");
  QTest::mouseClick(tomo->StartTomoButton, Qt::LeftButton);
  ASSERT_FALSE(tomo->TomographyError) << Dialogs::LastText();
  for (const char* f : {"MODEL/res.FDP", "MODEL/res.CON", "MODEL/res.INF", "ROHDATA/res.DAT", "MODEL/two.TOR"})
    EXPECT_TRUE(std::filesystem::exists(Proj(f))) << f;
  EXPECT_GT(std::filesystem::file_size(Proj("MODEL/res.FDP")), 0u);
  EXPECT_NE(Memo().find("final model has been stored under " + Settings.ProjectDirectory + "/rohdata/res.DAT"),
            std::string::npos)
      << Memo();
  EXPECT_NE(Memo().find("max.iteration number reached"), std::string::npos);
  ASSERT_NE(Windows.ShowImageForm, nullptr);
  EXPECT_TRUE(Windows.ShowImageForm->isVisible());
  EXPECT_EQ(Windows.ShowImageForm->windowTitle(), "2D-velocity file");
  EXPECT_FALSE(tomo->StartTomoButton->isChecked());
  EXPECT_FALSE(tomo->TomoRaster->isChecked());
  // The data are faster than the model: every covered cell speeds up.
  TTomographyRasterReader r;
  ASSERT_TRUE(r.Open(Proj("MODEL/res.FDP")));
  std::vector<double> col;
  std::vector<bool> ok;
  ASSERT_TRUE(r.ReadColumn(col, 11, ok));
  ASSERT_TRUE(r.ReadColumn(col, 11, ok));
  EXPECT_GT(col[5], 2100);
  // The user's FD record is back.
  EXPECT_EQ(ModelParameters.DeltaX, 1);
}

// A slow square (1500 m/s in 2000 m/s, x 7..13, z 3..7) seen by crosshole
// rays between x = 0 and x = 20, the times integrated along the straight
// rays; the panel run with its own start values finds the square: the
// slowest cells lie inside it.
TEST_F(ModellingTomographyTest, TheStartValuesFindASlowSquare) {
  WriteSquareSurvey("square.tom", 2.0, 1.5);
  LoadData({"square.tom"});
  ASSERT_EQ(ray->DataTravelTimeCount, 441);
  Type(tomo->FinalModelEdit, "square");
  // The start model is the model's raster.
  Tick(form->RasterCommands->TomoCheckRaster, true);
  QTest::mouseClick(tomo->StartTomoButton, Qt::LeftButton);
  ASSERT_FALSE(tomo->TomographyError) << Dialogs::LastText();
  const TSquareContrast c = SquareContrast("MODEL/square.FDP");
  EXPECT_LT(c.Inside, c.Outside - 100) << Memo();
  EXPECT_LT(c.Inside, 1900) << "the start model was 2000 m/s";
  // The slowest cell lies in the square (a cell of margin).
  EXPECT_TRUE(c.ExtremeX >= 6 && c.ExtremeX <= 14 && c.ExtremeZ >= 2 && c.ExtremeZ <= 8)
      << c.ExtremeX << " " << c.ExtremeZ;
}

// The same survey of a radar crosshole (0.15 m/ns, permittivity 4, around a
// square of 0.1 m/ns, permittivity 9) on a radar model: the result holds
// permittivities, the largest in the square.
TEST_F(ModellingTomographyTest, ARadarModelFindsTheSquareInPermittivities) {
  WriteModel("radar", 0, {4, 1, 0});
  WriteSquareSurvey("radar.tom", 0.15, 0.1);
  LoadData({"radar.tom"});
  ASSERT_EQ(ray->DataTravelTimeCount, 441);
  Type(tomo->FinalModelEdit, "radsq");
  Tick(form->RasterCommands->TomoCheckRaster, true);
  QTest::mouseClick(tomo->StartTomoButton, Qt::LeftButton);
  ASSERT_FALSE(tomo->TomographyError) << Dialogs::LastText();
  const TSquareContrast c = SquareContrast("MODEL/radsq.FDP", true);
  EXPECT_GT(c.Inside, c.Outside + 0.5) << Memo();
  EXPECT_GT(c.Outside, 3) << "permittivities near the start's 4";
  EXPECT_LT(c.Outside, 6);
  EXPECT_TRUE(c.ExtremeX >= 6 && c.ExtremeX <= 14 && c.ExtremeZ >= 2 && c.ExtremeZ <= 8)
      << c.ExtremeX << " " << c.ExtremeZ;
}

// Data that the start model explains already give a constant result; the
// image window shows it in one colour of the palette, not as a blank page.
TEST_F(ModellingTomographyTest, AConstantResultIsDrawnInItsColour) {
  WriteSurvey("flat.tom", 10, 2.0);
  LoadData({"flat.tom"});
  StraightRun("flat");
  QTest::mouseClick(tomo->StartTomoButton, Qt::LeftButton);
  ASSERT_FALSE(tomo->TomographyError) << Dialogs::LastText();
  ASSERT_NE(Windows.ShowImageForm, nullptr);
  ASSERT_TRUE(Windows.ShowImageForm->isVisible());
  const TImage& image = Windows.ShowImageForm->Image1->Image();
  ASSERT_GT(image.Width(), 10);
  int coloured = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const TColor c = image.Canvas().Pixel(x, y);
      coloured += c != clWhite && c != clBlack;
    }
  EXPECT_GT(coloured, image.Width() * image.Height() / 4);
}

TEST_F(ModellingTomographyTest, SeveralFilesAreMergedAndTheConfidenceNameIsAsked) {
  WriteSurvey("a.tom", 5);
  WriteSurvey("b.tom", 6, 2.3);
  LoadData({"a.tom", "b.tom"});
  EXPECT_EQ(tomo->TomographyDataFileName, Proj("ASCII/DUMMY.TOM"));
  EXPECT_EQ(ray->DataTravelTimeCount, 25 + 36);
  // Merging again asks before the merge file is replaced; No keeps it all.
  const std::string before = ReadText(Proj("ASCII/DUMMY.TOM"));
  Dialogs::QueueAnswer(platform::mrNo);
  LoadData({"a.tom", "a.tom"});
  EXPECT_EQ(Dialogs::LastText(), "dummy output file already exists - overwrite?");
  EXPECT_EQ(ReadText(Proj("ASCII/DUMMY.TOM")), before);

  StraightRun("m2");
  Tick(tomo->TomographyGenerateConfidenceKorvexFile, true);
  Tick(tomo->RestrictToCoveredArea, true);
  Tick(tomo->UpdateAdditionalRasterfile, true);
  Dialogs::QueueInput(std::string("../conf"));
  QTest::mouseClick(tomo->StartTomoButton, Qt::LeftButton);
  ASSERT_FALSE(tomo->TomographyError) << Dialogs::LastText();
  // The typed name is one file-name component.
  EXPECT_TRUE(std::filesystem::exists(Proj("ROHDATA/conf.DAT"))) << Dialogs::LastText();
  EXPECT_TRUE(form->RasterCommands->showadditionalrasterfile1->isChecked());
  EXPECT_EQ(form->RasterCommands->AdditionalRasterFileName, Proj("ROHDATA/m2.DAT"));
}

TEST_F(ModellingTomographyTest, CancelInTheStatusWindowStopsTheRun) {
  WriteSurvey("survey.tom", 21, 2.2, 0.5); // 441 lines: progress at 100, 200, ...
  LoadData({"survey.tom"});
  StraightRun("cx");
  Type(tomo->MaxIterationsEdit, "50");
  Type(tomo->ConvergenceSearchEdit, "50");
  TProcessingStatusForm* status = ProcessingStatusFormGlobals.ProcessingStatusForm;
  ASSERT_NE(status, nullptr);
  bool clicked = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (clicked || ProcessingStatus.Memo1.Strings(2) != "iteration: 4") return;
    clicked = true;
    QTest::mouseClick(status->CancelButton, Qt::LeftButton);
  });
  poll.start(1);
  QTest::mouseClick(tomo->StartTomoButton, Qt::LeftButton);
  poll.stop();
  ASSERT_TRUE(clicked) << Dialogs::LastText();
  EXPECT_NE(Memo().find("iteration has been manually broken off"), std::string::npos) << Memo();
  EXPECT_GT(std::filesystem::file_size(Proj("MODEL/cx.FDP")), 0u);
  EXPECT_FALSE(status->isVisible());
}

TEST_F(ModellingTomographyTest, DoRasterAndTheBatchTools) {
  Type(tomo->FinalModelEdit, "fin");
  Type(tomo->TomoSpaceIncEdit, "2");
  QTest::mouseClick(tomo->TomoRaster, Qt::LeftButton);
  EXPECT_TRUE(std::filesystem::exists(Proj("MODEL/two.FDP"))) << Dialogs::LastText();
  EXPECT_TRUE(std::filesystem::exists(Proj("MODEL/fin.FDI")));
  EXPECT_FALSE(tomo->TomoRaster->isChecked());

  // "create several lines file", "generate", "close".
  QTest::mouseClick(tomo->GenerateBachFile, Qt::LeftButton);
  QApplication::processEvents(); // the panel's layout takes the new rows
  ASSERT_TRUE(tomo->BatchGroupBox->isVisible());
  Type(tomo->BatchShotXEndEdit, "10");
  Type(tomo->BatchShotIncrementEdit, "2.5");
  Type(tomo->BatchRecXEndEdit, "20");
  Type(tomo->BatchFileNameEdit, "line");
  tomo->BatchFileNameExt->setValue(3);
  QTest::mouseClick(tomo->BatchMovingLine, Qt::LeftButton);
  QTest::mouseClick(tomo->BatchGenerate, Qt::LeftButton);
  const std::string lines = ReadText(Proj("MODEL/fdshots.3"));
  EXPECT_NE(lines.find("line0005"), std::string::npos) << Dialogs::LastText();
  EXPECT_EQ(lines.find("line0006"), std::string::npos);
  EXPECT_FALSE(tomo->BatchGroupBox->isVisible());
  QTest::mouseClick(tomo->GenerateBachFile, Qt::LeftButton);
  QApplication::processEvents();
  QTest::mouseClick(tomo->BatchClose, Qt::LeftButton);
  EXPECT_FALSE(tomo->BatchGroupBox->isVisible());

  // "BatchStartTomo": without data it refuses; with data one run a column.
  QTest::mouseClick(tomo->BatchStartTomoButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "no datafile choosen");
  WriteSurvey("survey.tom", 4);
  LoadData({"survey.tom"});
  StraightRun("bt");
  std::ofstream(Proj("MODEL/tomo1.txt")) << "it 1 2\nthr 0.001 0.001\nA 1 0.5\nB 0.1 0.1\nconv 5 5\ndef 50 50\n"
                                            "iter 0 0\nvar 1 1\nbeam 10 10\nax 0 0\naz 0 0\nstat 0 0\nnoray 0 0\n"
                                            "beam 0 0\nwbeam 0 0\nforce 0 0\n";
  Dialogs::QueueModal("ModellingTomographyBatchDialog", [this] {
    tomo->DialogFiles = {Proj("MODEL/tomo1.txt")};
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(tomo->BatchStartTomoButton, Qt::LeftButton);
  EXPECT_TRUE(std::filesystem::exists(Proj("MODEL/bt1.INF"))) << Dialogs::LastText();
  EXPECT_TRUE(std::filesystem::exists(Proj("MODEL/bt2.INF")));
  EXPECT_FALSE(tomo->BatchStartTomoButton->isChecked());
  EXPECT_EQ(platform::EditText(tomo->FinalModelEdit), "bt");
}

// What loading does with the data: a first line of seven numbers is the
// short form (the depth from y), receiver x beyond a million give the x
// offset in whole millions, times in ps become ns.
TEST_F(ModellingTomographyTest, LoadingRules) {
  {
    std::ofstream(Proj("ASCII/seven.tom")) << "1.5 1 0 0 2 20 3\n1.6 1 0 0 2 20 4\n";
    LoadData({"seven.tom"});
    EXPECT_EQ(ray->SecCoordBox->currentIndex(), 0); // "y-coord."
  }
  struct Offset {
    double x;
    double offset;
  };
  for (const Offset& c : {Offset{3456789, 3000000}, Offset{20, 0}}) {
    SCOPED_TRACE(c.x);
    char line[200];
    std::snprintf(line, sizeof line, "1.5 1 %.1f 0 2 %.1f 0 3\n", c.x - 20, c.x);
    std::ofstream(Proj("ASCII/far.tom")) << line << line;
    LoadData({"far.tom"});
    EXPECT_EQ(tomo->TomographyCoordinateOffsetX, c.offset);
  }
  // The unit stored with the data travel times (the profile's, "ps").
  Header.TimeDimension = "ps";
  StoreShortString(ray->DataTravelTimes.LineGraphHeader.TimeDimension, 20, "ps");
  std::ofstream(Proj("ASCII/ps.tom")) << "1500 1 0 0 2 20 0 3\n1600 1 0 0 2 20 0 4\n";
  LoadData({"ps.tom"});
  EXPECT_EQ(Header.TimeDimension, "ns");
  ASSERT_GE(ray->DataTravelTimeCount, 1);
  EXPECT_NEAR(PickAt(ray->DataTravelTimes, 1).Time, 1.5, 1e-6);
}

// "create topography from data" lays layer 1 along the receivers (one point
// an x) and switches the topography on; "restrict to max. angle" keeps the
// rays within the angle of an axis, written as ASCII/DUMMY.TOM.
TEST_F(ModellingTomographyTest, TopographyFromTheDataAndTheAngleRestriction) {
  {
    std::ofstream out(Proj("ASCII/topo.tom"));
    const double rx[] = {0, 5, 10, 15, 20, 10}, rz[] = {1, 2, 1, 3, 2, 1};
    for (int k = 0; k < 6; ++k) out << "1.5 1 0 0 0 " << rx[k] << " 0 " << rz[k] << "\n";
  }
  Tick(tomo->CreateTopographyFromInputData, true);
  LoadData({"topo.tom"});
  Tick(tomo->CreateTopographyFromInputData, false);
  EXPECT_TRUE(form->TopographyBox->isChecked());
  const TModelLayerRecord& layer = EnsureModelData().Layers[1];
  const double x[] = {0, 5, 10, 15, 20}, z[] = {1, 2, 1, 3, 2};
  for (int k = 0; k < 5; ++k) {
    bool found = false;
    for (int i = 1; i <= layer.Count; ++i)
      found |= std::fabs(Pt(layer, i).X - x[k]) < 1e-4 && std::fabs(Pt(layer, i).Z - z[k]) < 1e-4;
    EXPECT_TRUE(found) << x[k];
  }

  {
    std::ofstream out(Proj("ASCII/fan.tom"));
    for (int r = 0; r <= 10; ++r) out << 10 + r << " 1 0 0 5 20 0 " << r << "\n";
  }
  Tick(tomo->RestrictToMaxAngle, true);
  EXPECT_EQ(tomo->RestrictToMaxAngle->text(), QString::fromUtf8("restrict to max. angle \u00B0"));
  // An angle beyond 0..90 degrees becomes the nearer limit as it is typed.
  Type(tomo->RestrictToMaxAngleEdit, "120");
  EXPECT_EQ(tomo->RestrictToMaxAngleEdit->text(), "90");
  Type(tomo->RestrictToMaxAngleEdit, "-5");
  EXPECT_EQ(tomo->RestrictToMaxAngleEdit->text(), "0");
  Type(tomo->RestrictToMaxAngleEdit, "10");
  LoadData({"fan.tom"});
  EXPECT_EQ(tomo->TomographyDataFileName, Proj("ASCII/DUMMY.TOM"));
  // Depth steps of at most 3 over 20 (8.5 degrees) stay: 7 of 11.
  {
    std::ifstream in(Proj("ASCII/DUMMY.TOM"));
    int lines = 0;
    for (std::string l; std::getline(in, l);) lines += l.find_first_not_of(" \r\t") != std::string::npos;
    EXPECT_EQ(lines, 7);
  }
  EXPECT_EQ(UsablePickCount(ray->DataTravelTimes, ray->DataTravelTimeCount), 7);
  // Unticked, the loaded data are the whole file again; ticked, restricted.
  Tick(tomo->RestrictToMaxAngle, false);
  EXPECT_EQ(tomo->TomographyDataFileName, Proj("ASCII/fan.tom"));
  EXPECT_EQ(UsablePickCount(ray->DataTravelTimes, ray->DataTravelTimeCount), 11);
  Tick(tomo->RestrictToMaxAngle, true);
  EXPECT_EQ(tomo->TomographyDataFileName, Proj("ASCII/DUMMY.TOM"));
  EXPECT_EQ(UsablePickCount(ray->DataTravelTimes, ray->DataTravelTimeCount), 7);
}

// With "raster" unchecked the start takes an existing raster: the chosen
// file's name (in upper case, found whatever its case) becomes the start
// model of the run.
TEST_F(ModellingTomographyTest, AnExistingRasterCanBeTheStartModel) {
  WriteSurvey("survey.tom");
  LoadData({"survey.tom"});
  StraightRun("fromraster");
  QTest::mouseClick(tomo->TomoRaster, Qt::LeftButton); // MODEL/two.FDP
  ASSERT_TRUE(std::filesystem::exists(Proj("MODEL/two.FDP")));
  std::filesystem::copy_file(Proj("MODEL/two.FDP"), Proj("MODEL/Other.FDP"));
  Tick(form->RasterCommands->TomoCheckRaster, false);
  bool asked = false;
  Dialogs::QueueModal("ModellingTomographyRasterDialog", [&] {
    asked = true;
    tomo->DialogFiles = {Proj("MODEL/Other.FDP")};
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(tomo->StartTomoButton, Qt::LeftButton);
  EXPECT_TRUE(asked);
  ASSERT_FALSE(tomo->TomographyError) << Dialogs::LastText();
  EXPECT_EQ(TomographyStartModelName(TomographyParameters), "OTHER");
  EXPECT_GT(std::filesystem::file_size(Proj("MODEL/fromraster.FDP")), 0u);
  Tick(form->RasterCommands->TomoCheckRaster, true);
}

// "start tomography" traces on the worker pool: one worker and four give
// the same bytes (straight rays, then curved from the second iteration).
TEST_F(ModellingTomographyTest, OneWorkerAndFourGiveTheSameBytes) {
  WriteSurvey("survey.tom", 12, 2.2, 0.8);
  LoadData({"survey.tom"});
  const std::string data = ReadText(Proj("ASCII/survey.tom"));
  std::vector<std::string> outputs;
  for (int w : {1, 4}) {
    SCOPED_TRACE(w);
    SetTraceLoopWorkerCount(w);
    // The curved run sorts the file in place; each run starts from the same.
    std::ofstream(Proj("ASCII/survey.tom"), std::ios::binary) << data;
    StraightRun("pool");
    Tick(tomo->CurvedRayCheck, true);
    Type(tomo->StartCurvedRayEdit, "2");
    Type(tomo->MaxIterationsEdit, "4");
    Tick(tomo->CheckNoRayAreaCheck, true);
    Type(tomo->TomoAverageXEdit, "3");
    QTest::mouseClick(tomo->StartTomoButton, Qt::LeftButton);
    ASSERT_FALSE(tomo->TomographyError) << Dialogs::LastText();
    std::string bytes = ReadText(Proj("MODEL/pool.FDP")) + ReadText(Proj("MODEL/pool.CON")) +
                        ReadText(Proj("ROHDATA/pool.DAT"));
    ASSERT_GT(bytes.size(), 1000u);
    outputs.push_back(bytes);
  }
  SetTraceLoopWorkerCount(0);
  EXPECT_TRUE(outputs[0] == outputs[1]);
}

// "3D-tomography" runs the 3D form: its velocity file in ROHDATA holds a
// trace for every x and y of the raster.
TEST_F(ModellingTomographyTest, ThreeDTomographyWritesTheVolume) {
  {
    std::ofstream out(Proj("ASCII/cube.tom"));
    char line[200];
    for (int ys = 0; ys <= 4; ys += 2)
      for (int zs = 0; zs <= 8; zs += 2)
        for (int yr = 0; yr <= 4; yr += 2)
          for (int zr = 0; zr <= 8; zr += 2) {
            const double t = std::sqrt(400.0 + (yr - ys) * (yr - ys) + (zr - zs) * (zr - zs)) / 2.2;
            std::snprintf(line, sizeof line, "%.6f 1 0 %d %d 20 %d %d\n", t, ys, zs, yr, zr);
            out << line;
          }
  }
  // The 2D switches first: with "3D-tomography" ticked curved rays cannot be chosen.
  StraightRun("vol");
  Tick(tomo->Tomo3DCheck, true);
  LoadData({"cube.tom"});
  Type(tomo->TomoSpaceIncEdit, "2");
  QTest::mouseClick(tomo->StartTomoButton, Qt::LeftButton);
  ASSERT_FALSE(tomo->TomographyError) << Dialogs::LastText();
  ASSERT_TRUE(ReadParameterFileOf(Proj("ROHDATA/vol.DAT")));
  EXPECT_EQ(Header.TraceCount, 11 * 3);
  EXPECT_EQ(Header.DataType, 3);
  EXPECT_GT(std::filesystem::file_size(Proj("MODEL/vol.FDP")), 0u);
  EXPECT_TRUE(Windows.ShowImageForm && Windows.ShowImageForm->isVisible());
  Tick(tomo->Tomo3DCheck, false);
}

} // namespace

namespace {

// Without a model range the start builds a homogeneous model from the
// data: electromagnetic data of 0.1 m/ns give the permittivity 9; data of
// 2 (times in ms) turn the model acoustic at 2000 m/s.
TEST_F(ModellingTomographyTest, StartModelFromTheData) {
  struct Case {
    double velocity;
    std::int32_t waveCode;
    float parameter;
  };
  const Case cases[] = {{0.1, 0, 9.0f}, {2.0, 11, 2000.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.velocity);
    EnsureModelData().WaveCode = 0;
    WriteSurvey("em.tom", 6, c.velocity);
    LoadData({"em.tom"});
    Type(form->XMaxEdit, "0");
    Type(form->ZMaxEdit, "0");
    QTest::mouseClick(form->ResetPlotButton, Qt::LeftButton);
    ASSERT_EQ(ModelImage.ZoomXMax, 0);
    StraightRun("fromdata");
    Type(tomo->MaxIterationsEdit, "1");
    QTest::mouseClick(tomo->StartTomoButton, Qt::LeftButton);
    const TModelRecord& m = EnsureModelData();
    EXPECT_EQ(m.WaveCode, c.waveCode);
    ASSERT_EQ(m.Layers[1].Count, 2);
    EXPECT_NEAR(Pt(m.Layers[1], 1).Par[0], c.parameter, 1e-3 * c.parameter);
    EXPECT_FLOAT_EQ(Pt(m.Layers[1], 2).X, 20);
    // The model spans the data; the drawing lays layer 1 flat at the top
    // without topography.
    EXPECT_FLOAT_EQ(m.ZMax, 5);
    EXPECT_FLOAT_EQ(Pt(m.Layers[1], 2).Z, 0);
    EXPECT_TRUE(std::filesystem::exists(Proj("MODEL/fromdata.INF"))) << Dialogs::LastText();
  }
}

// "3D-tomography" takes the curved rays and the beams away, and gives them
// back when unticked.
TEST_F(ModellingTomographyTest, ThreeDTomographyDisablesCurvedRaysAndBeams) {
  QWidget* label = nullptr;
  for (auto* l : tomo->TomographyGroupBox->findChildren<QLabel*>())
    if (l->text() == "curved from iter.:") label = l;
  ASSERT_NE(label, nullptr);
  const std::vector<QWidget*> twoDOnly = {tomo->CurvedRayCheck, tomo->BeamBox, tomo->BeamWeightBox,
                                          tomo->StartCurvedRayEdit, label};
  for (QWidget* w : twoDOnly) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  Tick(tomo->Tomo3DCheck, true);
  for (QWidget* w : twoDOnly) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(tomo->StatCriteriumCheck->isEnabled());
  EXPECT_TRUE(tomo->MaxBeamWidthEdit->isEnabled());
  EXPECT_EQ(TomographyParameters.Tomography3D, 1);
  Tick(tomo->Tomo3DCheck, false);
  for (QWidget* w : twoDOnly) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
}

// "min/max xz(y)": the range edits take the extent of the loaded data's
// sources and receivers; with "y-coord." the y columns are the depth, in 3D
// the y range goes into the y edits; without data nothing changes.
TEST_F(ModellingTomographyTest, MinMaxTakesTheExtentOfTheData) {
  const auto text = [](QLineEdit* e) { return e->text().toStdString(); };
  auto* editor = ModellingEditor(form);
  const auto scramble = [&] {
    for (QLineEdit* e : {form->XMinEdit, form->XMaxEdit, form->ZMinEdit, form->ZMaxEdit, tomo->YMinEdit,
                         tomo->YMaxEdit})
      Type(e, "77");
  };
  scramble();
  QTest::mouseClick(tomo->MinMaxValues, Qt::LeftButton);
  EXPECT_EQ(text(form->XMinEdit), "77");
  {
    std::ofstream out(Proj("ASCII/box.tom"));
    out << "10 1 -3.5 2 4 12.25 7 1.5\n\n"
           "12 2 1 -1 0.5 8 3 9\n";
  }
  LoadData({"box.tom"});
  scramble();
  QTest::mouseClick(tomo->MinMaxValues, Qt::LeftButton);
  EXPECT_EQ(text(form->XMinEdit), "-3.5");
  EXPECT_EQ(text(form->XMaxEdit), "12.25");
  EXPECT_EQ(text(form->ZMinEdit), "0.5");
  EXPECT_EQ(text(form->ZMaxEdit), "9");
  EXPECT_EQ(text(tomo->YMinEdit), "77");
  Choose(ray->SecCoordBox, 0);
  QTest::mouseClick(tomo->MinMaxValues, Qt::LeftButton);
  EXPECT_EQ(text(form->ZMinEdit), "-1");
  EXPECT_EQ(text(form->ZMaxEdit), "7");
  Tick(tomo->Tomo3DCheck, true);
  QTest::mouseClick(tomo->MinMaxValues, Qt::LeftButton);
  EXPECT_EQ(text(form->ZMinEdit), "0.5");
  EXPECT_EQ(text(form->ZMaxEdit), "9");
  EXPECT_EQ(text(tomo->YMinEdit), "-1");
  EXPECT_EQ(text(tomo->YMaxEdit), "7");
  // The y range of a 3D tomography is the record's.
  QTest::mouseClick(form->ResetPlotButton, Qt::LeftButton);
  EXPECT_EQ(TomographyParameters.YMin, -1);
  EXPECT_EQ(TomographyParameters.YMax, 7);
}

// The panel's values go into the tomography record with every action of
// the window and come back with the panel; loading data sets the velocity
// range of the ray display and the data's extent.
TEST_F(ModellingTomographyTest, ThePanelIsBoundToTheRecord) {
  Type(tomo->ShowNRayEdit, "3");
  Type(tomo->YMinEdit, "-2.5");
  Type(tomo->MaxBeamWidthEdit, "");
  TomographyParameters.SpareFlag = 1;
  QTest::mouseClick(form->ResetPlotButton, Qt::LeftButton);
  EXPECT_EQ(TomographyParameters.ShowRayStep, 3);
  EXPECT_EQ(TomographyParameters.YMin, -2.5f);
  EXPECT_EQ(TomographyParameters.MaxBeamWidth, 10); // an empty edit keeps its value
  EXPECT_EQ(TomographyParameters.SpareFlag, 0);
  EXPECT_EQ(tomo->MaxBeamWidthEdit->text(), "10");
  // The record's last two flags (226, 227) by their boxes, ticked and
  // unticked.
  for (const bool on : {true, false}) {
    for (const char* name : {"FixFirstLayer", "MaxChangeForNewBestModel"}) {
      auto* box = form->findChild<QCheckBox*>(name);
      ASSERT_NE(box, nullptr) << name;
      Tick(box, on);
    }
    QTest::mouseClick(form->ResetPlotButton, Qt::LeftButton);
    EXPECT_EQ(TomographyParameters.FixFirstLayer, on ? 1 : 0);
    EXPECT_EQ(TomographyParameters.MaxChangeForNewBestModel, on ? 1 : 0);
  }
  // The curved-ray iteration only with curved rays.
  auto* startLabel = form->findChild<QWidget*>("StartCurvedRayLabel");
  ASSERT_NE(startLabel, nullptr);
  Tick(tomo->CurvedRayCheck, false);
  EXPECT_FALSE(tomo->StartCurvedRayEdit->isEnabled());
  EXPECT_FALSE(startLabel->isEnabled());
  Tick(tomo->CurvedRayCheck, true);
  EXPECT_TRUE(tomo->StartCurvedRayEdit->isEnabled());
  EXPECT_TRUE(startLabel->isEnabled());
  // Rays at 2200 m/s between x = 0 and 20, depths 0..9: apparent velocity
  // 2200 for the horizontal rays and the same for the oblique ones.
  WriteSurvey("scan.tom");
  LoadData({"scan.tom"});
  EXPECT_NEAR(TomographyParameters.ShowRayMinVelocity, 2200, 0.01);
  EXPECT_NEAR(TomographyParameters.ShowRayMaxVelocity, 2200, 0.01);
  EXPECT_EQ(TomographyParameters.RayXMin, 0);
  EXPECT_EQ(TomographyParameters.RayXMax, 20);
  EXPECT_EQ(TomographyParameters.RayZMax, 9);
  EXPECT_EQ(tomo->ShowRayMaxVelEdit->text(), "2200");
  // A loaded model's record shows in the panel, every switch as stored
  // (the boxes shown first do not take the later ones' old states along).
  TomographyParameters.MaxIterations = 17;
  TomographyParameters.CurvedRay = 0, TomographyParameters.Beam = 1, TomographyParameters.FixFirstLayer = 1;
  form->ShowParametersInPanel();
  EXPECT_EQ(tomo->MaxIterationsEdit->text(), "17");
  EXPECT_FALSE(tomo->CurvedRayCheck->isChecked());
  EXPECT_TRUE(tomo->BeamBox->isChecked());
  EXPECT_TRUE(tomo->FixFirstLayerCheck->isChecked());
  EXPECT_EQ(TomographyParameters.Beam, 1);
  EXPECT_EQ(TomographyParameters.FixFirstLayer, 1);
}

// Data measured with the depth in y but loaded with "z-coord.": the user is
// asked to switch; No keeps the choice.
TEST_F(ModellingTomographyTest, AnAlwaysZeroSecondCoordinateIsQuestioned) {
  {
    std::ofstream out(Proj("ASCII/ydepth.tom"));
    out << "10 1 0 2 0 20 3 0\n11 1 0 4 0 20 5 0\n";
  }
  // The rays are checked before the question (read with z as the depth: 20 m
  // in 10 ms) and, after a switch, again (y as the depth: 20.025 m).
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    Dialogs::Reset();
    std::filesystem::remove(Proj("MODEL/CHECKRAY.REP"));
    Dialogs::QueueAnswer(yes ? platform::mrYes : platform::mrNo);
    LoadData({"ydepth.tom"});
    EXPECT_EQ(Dialogs::LastText(), "chosen sec.coordinate always 0 - Change sec.coord.?");
    EXPECT_EQ(ray->SecCoordBox->currentIndex(), yes ? 0 : 1);
    EXPECT_EQ(Settings.Modelling.ModellingSecCoord, yes ? 0 : 1);
    const std::string report = ReadText(Proj("MODEL/CHECKRAY.REP"));
    ASSERT_EQ(report.size(), 5u * 122) << report;
    const std::string row = report.substr(2 * 122, 120);
    EXPECT_NE(row.find(yes ? "     20.0250     2002.50" : "     20.0000     2000.00"), std::string::npos) << row;
    EXPECT_TRUE(tomo->ListBox1->isVisible());
    QTest::mouseClick(tomo->ExitListBox1, Qt::LeftButton);
  }
  // z present: no question.
  Dialogs::Reset();
  WriteSurvey("zdepth.tom");
  std::filesystem::remove(Proj("MODEL/CHECKRAY.REP"));
  LoadData({"zdepth.tom"});
  EXPECT_TRUE(Dialogs::Shown().empty());
  EXPECT_FALSE(std::filesystem::exists(Proj("MODEL/CHECKRAY.REP")));
  // A final name of 17 characters is refused at the start.
  Type(tomo->FinalModelEdit, "abcdefghijklmnopq");
  Type(tomo->TomoSpaceIncEdit, "1");
  QTest::mouseClick(tomo->StartTomoButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "length of filename of the final model must not exceed 16 characters");
  EXPECT_FALSE(platform::FileExists(Proj("ROHDATA/abcdefghijklmnopq.DAT")));
}

} // namespace

namespace {

// The altitude box changes how the data's heights become depths: the data
// loaded before are dropped, and a start asks for them again.
TEST_F(ModellingTomographyTest, TheAltitudeBoxDropsTheLoadedData) {
  WriteSurvey("zdepth.tom");
  LoadData({"zdepth.tom"});
  ASSERT_EQ(tomo->TomographyDataFileName, Proj("ASCII/zdepth.tom"));
  QTest::mouseClick(form->AltitudeBox, Qt::LeftButton, {}, QPoint(6, form->AltitudeBox->height() / 2));
  ASSERT_TRUE(form->AltitudeBox->isChecked());
  EXPECT_EQ(EnsureModelData().Altitude, 1);
  EXPECT_TRUE(tomo->TomographyDataFileName.empty());
  Dialogs::Reset();
  Type(tomo->FinalModelEdit, "final");
  QTest::mouseClick(tomo->StartTomoButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "no datafile choosen");
}

// "check rays": the report of the data file's rays in MODEL/CHECKRAY.REP,
// listed in the window until "close". A ray of time 10 ms from (0, 5, 2) to
// (40, 5, 2) is 40 m long and 4000 m/s fast with either second coordinate
// (y or z as the depth); a time of 0 gives 0.000000 and still counts; the
// empty last line and a line without eight numbers give no row.
TEST_F(ModellingTomographyTest, CheckRaysReportsDistanceAndVelocityOfEveryRay) {
  {
    std::ofstream out(Proj("ASCII/rays.dat"));
    out << "10 1 0 5 2 40 5 2\n1 2 3\n0 2 0 0 0 3 4 4\n\n";
  }
  tomo->TomographyDataFileName = Proj("ASCII/rays.dat");
  ASSERT_NE(tomo->CheckRaysButton, nullptr);
  for (int coordinate : {0, 1}) {
    SCOPED_TRACE(coordinate);
    Choose(ray->SecCoordBox, coordinate);
    QTest::mouseClick(tomo->CheckRaysButton, Qt::LeftButton);
    const std::string report = ReadText(Proj("MODEL/CHECKRAY.REP"));
    // Title, header, two rows, summary: 122 bytes a line in 2D.
    ASSERT_EQ(report.size(), 5u * 122) << report;
    const auto line = [&](int i) { return report.substr(static_cast<std::size_t>(i) * 122, 120); };
    EXPECT_EQ(line(0).rfind("Report for actual rays on file " + Proj("MODEL/CHECKRAY.REP"), 0), 0u) << line(0);
    const std::string depth = coordinate == 0 ? "      5.0000" : "      2.0000";
    EXPECT_EQ(line(2).rfind("     10.0000      0.0000" + depth + "     40.0000" + depth + "     40.0000     4000.00", 0),
              0u)
        << line(2);
    EXPECT_NE(line(3).find("      5.0000    0.000000"), std::string::npos) << line(3);
    EXPECT_EQ(line(4).rfind("number of rays: 2    mean velocity:   2000.0[m/s]", 0), 0u) << line(4);
    EXPECT_TRUE(tomo->ListBox1->isVisible());
    EXPECT_TRUE(tomo->ExitListBox1->isVisible());
    ASSERT_GE(tomo->ListBox1->count(), 5);
    EXPECT_NE(tomo->ListBox1->item(tomo->ListBox1->count() - 1)->text().toStdString().find("number of rays: 2"),
              std::string::npos);
    QTest::mouseClick(tomo->ExitListBox1, Qt::LeftButton);
    EXPECT_FALSE(tomo->ListBox1->isVisible());
    EXPECT_FALSE(tomo->ExitListBox1->isVisible());
    EXPECT_EQ(tomo->ListBox1->count(), 0);
  }
  // A data file that cannot be read: no report, no message, no list.
  std::filesystem::remove(Proj("MODEL/CHECKRAY.REP"));
  tomo->TomographyDataFileName = Proj("ASCII/none.dat");
  QTest::mouseClick(tomo->CheckRaysButton, Qt::LeftButton);
  EXPECT_FALSE(std::filesystem::exists(Proj("MODEL/CHECKRAY.REP")));
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  EXPECT_FALSE(tomo->ListBox1->isVisible());
}

// "start tomography" and "DoRaster" pressed while a run goes on start no
// second run inside it: the iterations count on without starting over, the
// running run's start raster is not made anew, and the run ends once with
// its busy marks released.
TEST_F(ModellingTomographyTest, ASecondStartDuringTheRunStartsNothing) {
  WriteSurvey("survey.tom", 21, 2.2, 0.5); // 441 lines: progress at 100, 200, ...
  LoadData({"survey.tom"});
  StraightRun("cx");
  Type(tomo->MaxIterationsEdit, "4");
  const std::string startRaster = Proj("MODEL/two.FDP");
  std::vector<std::string> iterations;
  std::filesystem::file_time_type rastered{};
  bool pressed = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const std::string line = ProcessingStatus.Memo1.Strings(2);
    if (!ProcessingStatus.Visible() || line.rfind("iteration: ", 0) != 0) return;
    if (iterations.empty() || iterations.back() != line) iterations.push_back(line);
    if (pressed || line != "iteration: 2") return;
    pressed = true;
    ASSERT_TRUE(std::filesystem::exists(startRaster));
    rastered = std::filesystem::last_write_time(startRaster);
    QTest::mouseClick(tomo->StartTomoButton, Qt::LeftButton);
    QTest::mouseClick(tomo->TomoRaster, Qt::LeftButton);
  });
  poll.start(1);
  QTest::mouseClick(tomo->StartTomoButton, Qt::LeftButton);
  poll.stop();
  ASSERT_TRUE(pressed) << Dialogs::LastText();
  EXPECT_FALSE(tomo->TomographyError) << Dialogs::LastText();
  // Every iteration came once, in order.
  for (std::size_t i = 0; i < iterations.size(); ++i)
    EXPECT_EQ(iterations[i], "iteration: " + std::to_string(i + 1));
  EXPECT_EQ(std::filesystem::last_write_time(startRaster), rastered);
  const std::string memo = Memo();
  std::size_t finished = 0;
  for (std::size_t at = memo.find("tomography finished after"); at != std::string::npos;
       at = memo.find("tomography finished after", at + 1))
    ++finished;
  EXPECT_EQ(finished, 1u) << memo;
  EXPECT_GT(std::filesystem::file_size(Proj("MODEL/cx.FDP")), 0u);
  EXPECT_FALSE(tomo->StartTomoButton->isChecked());
  EXPECT_FALSE(tomo->TomoRaster->isChecked());
  // Once the run has ended, the buttons start again.
  QTest::mouseClick(tomo->TomoRaster, Qt::LeftButton);
  EXPECT_NE(std::filesystem::last_write_time(startRaster), rastered);
}

// Cancel during the second straight-ray iteration: no iteration after the
// first has been finished, so there is no new model: the warning, no
// finish lines, and the final raster, coverage and report files stay empty.
TEST_F(ModellingTomographyTest, CancelBeforeTheThirdIterationFindsNoNewModel) {
  WriteSurvey("survey.tom", 21, 2.2, 0.5);
  LoadData({"survey.tom"});
  StraightRun("cx");
  Type(tomo->MaxIterationsEdit, "50");
  Type(tomo->ConvergenceSearchEdit, "50");
  TProcessingStatusForm* status = ProcessingStatusFormGlobals.ProcessingStatusForm;
  ASSERT_NE(status, nullptr);
  bool clicked = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (clicked || ProcessingStatus.Memo1.Strings(2) != "iteration: 2") return;
    clicked = true;
    QTest::mouseClick(status->CancelButton, Qt::LeftButton);
  });
  poll.start(1);
  QTest::mouseClick(tomo->StartTomoButton, Qt::LeftButton);
  poll.stop();
  ASSERT_TRUE(clicked) << Dialogs::LastText();
  EXPECT_TRUE(tomo->TomographyError);
  bool warned = false;
  for (const auto& m : Dialogs::Shown())
    warned = warned || m.Text == "tomography broken off before 2. iteration was finished - no new model found";
  EXPECT_TRUE(warned) << Dialogs::LastText();
  EXPECT_EQ(Memo().find("tomography finished after"), std::string::npos) << Memo();
  EXPECT_EQ(Memo().find("final model has been stored under"), std::string::npos) << Memo();
  for (const char* file : {"MODEL/cx.FDP", "MODEL/cx.CON", "MODEL/cx.INF"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(std::filesystem::exists(Proj(file)));
    EXPECT_EQ(std::filesystem::file_size(Proj(file)), 0u);
  }
  EXPECT_FALSE(status->isVisible());
  EXPECT_FALSE(tomo->StartTomoButton->isChecked());
  EXPECT_FALSE(tomo->TomoRaster->isChecked());
}

} // namespace
