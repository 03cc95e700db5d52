#include "windows/modelling/ModellingRasterCommands.h"

#include "model/FDParameterFile.h"
#include "model/HeaderGlobals.h"
#include "model/ModelParameters.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "modelling/FDRasterFiles.h"
#include "modelling/ModelFiles.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelTable.h"
#include "support/ShellTestSupport.h"
#include "support/SyntheticProfile.h"
#include "windows/modelling/ModelTableForm.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/shell/CloseDuringRun.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

using testsupport::ReadText;

using platform::Dialogs;

class ModellingRasterTest : public ::testing::Test {
protected:
  void SetUp() override {
    CreateStartupWindows();
    Settings.ProjectDirectory = env.File("proj");
    for (const char* f : {"proj/MODEL", "proj/ASCII", "proj/ROHDATA", "other"}) platform::CreateDirectories(env.File(f));
    Modelling = TModellingGlobals{};
    ModelTable = TModelTableGlobals{};
    ModelImage = TModelImageGlobals{};
    QTest::mouseClick(Windows.KorvexWin->ButtonModelling, Qt::LeftButton);
    form = Windows.ModellingForm;
    ASSERT_NE(form, nullptr);
    form->resize(1100, 760);
    QApplication::processEvents();
    rc = form->RasterCommands;
    ASSERT_NE(rc, nullptr);
  }
  // Two layers over 0..200 x 0..100: p1 a and b, the boundary at 50.
  std::string WriteModel(const std::string& name, int waveCode, float a, float b) {
    auto m = NewModelRecord();
    m->XMax = 200, m->ZMax = 100, m->WaveCode = waveCode;
    for (int l = 1; l <= 2; ++l) {
      for (int i = 1; i <= 2; ++i) {
        TModelPointRecord& p = Pt(m->Layers[l], i);
        p.X = 200.0f * (i - 1), p.Z = l == 1 ? 0.0f : 50.0f;
        p.Par[0] = l == 1 ? a : b, p.Par[1] = waveCode < 10 ? 1.0f : 0.5f * p.Par[0], p.Par[2] = waveCode < 10 ? 0.0f : 2.0f;
      }
      m->Layers[l].Count = 2;
    }
    TFDParameterRecord fd;
    fd.DeltaX = 5;
    const std::string file = env.File("proj/MODEL/" + name);
    EXPECT_TRUE(SaveModelFile(file, *m, fd, false));
    Dialogs::QueueModal("ModelOpenDialog", [this, file] {
      form->DialogFile = file;
      return static_cast<int>(platform::mrOk);
    });
    QTest::mouseClick(form->LoadButton, Qt::LeftButton);
    return file;
  }
  // The model's FD raster (dx 10), exported and chosen as additional raster.
  void ShowExportedRaster() {
    QTest::mouseClick(form->FDButton, Qt::LeftButton);
    Type(rc->DeltaXEdit, "10");
    QTest::mouseClick(rc->ExportRaster, Qt::LeftButton);
    const std::string fdp = env.File("proj/MODEL/TWO.FDP");
    Dialogs::QueueModal("ModellingRasterDialog", [this, fdp] {
      rc->DialogFiles = {fdp};
      rc->DialogFilterIndex = 1;
      return static_cast<int>(platform::mrOk);
    });
    rc->showadditionalrasterfile1->trigger();
  }
  // A profile file chosen as additional raster.
  void ShowProfileRaster(const std::string& raster) {
    Dialogs::QueueModal("ModellingRasterDialog", [this, raster] {
      rc->DialogFiles = {raster};
      rc->DialogFilterIndex = 2;
      return static_cast<int>(platform::mrOk);
    });
    rc->showadditionalrasterfile1->trigger();
  }
  // A click on the box's indicator (a box stretched by its grid is wider
  // than what it answers to).
  void Tick(QCheckBox* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
  void Type(QLineEdit* e, const QString& text) {
    e->clear();
    QTest::keyClicks(e, text);
  }
  testsupport::ShellEnvironment env{"Korvexw"};
  TModellingForm* form = nullptr;
  TModellingRasterCommands* rc = nullptr;
};

TEST_F(ModellingRasterTest, FillRastersTheModelUnderItsLayers) {
  WriteModel("two.MOD", 10, 1000, 3000);
  Dialogs::Reset();
  QTest::mouseClick(rc->FillButton, Qt::LeftButton);
  const std::string dummy = env.File("proj/DUMMYDAT.DAT");
  ASSERT_TRUE(std::filesystem::exists(dummy)) << Dialogs::LastText();
  EXPECT_EQ(rc->AdditionalRasterFileName, dummy);
  EXPECT_TRUE(rc->showadditionalrasterfile1->isChecked());
  EXPECT_TRUE(rc->fillactualmodel1->isChecked() == rc->FillButton->isChecked());
  // One trace per pixel column of the image between its axes, one sample
  // per pixel row.
  const int left = PlotSettings.ShowAxis ? PlotSettings.AxisLabelWidth : 0;
  EXPECT_EQ(Header.TraceCount, form->Image1.Width() - left + 1);
  EXPECT_EQ(Header.ValueDimension, "vp (m/s)");
  // The two layers lie under the model in two colours.
  const TColor upper = form->Image1.Canvas().Pixel(ModelPixelX(100), ModelPixelZ(25));
  const TColor lower = form->Image1.Canvas().Pixel(ModelPixelX(100), ModelPixelZ(75));
  EXPECT_NE(upper, clWhite);
  EXPECT_NE(lower, clWhite);
  EXPECT_NE(upper, lower);
  // Up again: the raster goes.
  QTest::mouseClick(rc->FillButton, Qt::LeftButton);
  EXPECT_FALSE(rc->showadditionalrasterfile1->isChecked());
  EXPECT_EQ(form->Image1.Canvas().Pixel(ModelPixelX(100), ModelPixelZ(25)), clWhite);
  // A named raster goes to ROHDATA; a typed path stays in its folder.
  Type(rc->TwoDRasterFileEdit, "../../vel");
  rc->fillactualmodel1->trigger();
  EXPECT_TRUE(std::filesystem::exists(env.File("proj/ROHDATA/vel.DAT")));
  EXPECT_TRUE(rc->FillButton->isChecked());
  // With "altitude" the altitude axis on the right takes its columns too
  // (and only once).
  rc->fillactualmodel1->trigger();
  ASSERT_FALSE(rc->FillButton->isChecked());
  QTest::mouseClick(form->AltitudeBox, Qt::LeftButton, {}, QPoint(6, form->AltitudeBox->height() / 2));
  ASSERT_TRUE(form->AltitudeBox->isChecked());
  rc->fillactualmodel1->trigger();
  ASSERT_TRUE(rc->FillButton->isChecked()) << Dialogs::LastText();
  const int right = PlotSettings.ShowAxis ? PlotSettings.AxisLabelWidth : 0;
  EXPECT_GT(right, 0);
  EXPECT_EQ(Header.TraceCount, form->Image1.Width() - left - right + 1);
}

TEST_F(ModellingRasterTest, CriticalLabelsFollowTheTyping) {
  WriteModel("em.MOD", 0, 1, 9); // velocities 0.3 and 0.1 m/ns
  QTest::mouseClick(form->FDButton, Qt::LeftButton);
  EXPECT_TRUE(rc->FDGroupBox->isVisible());
  Type(rc->DeltaXEdit, "0.1");
  Type(rc->NomFrequencyEdit, "100");
  EXPECT_EQ(rc->DXCrit->text(), "deltaX crit.: 0.125");
  EXPECT_EQ(rc->DTCrit->text(), "deltaT crit.: 0.2083333");
  EXPECT_EQ(rc->DTForDXCrit->text(), "dt: 0.1667 for dx 0.1");
  // A lone "-" (a sign on its way) leaves both values as they were.
  Dialogs::Reset();
  Type(rc->DeltaXEdit, "-");
  Type(rc->NomFrequencyEdit, "-");
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  EXPECT_EQ(rc->DXCrit->text(), "deltaX crit.: 0.125");
  EXPECT_EQ(rc->DTForDXCrit->text(), "dt: 0.1667 for dx 0.1");
  QTest::mouseClick(form->FDButton, Qt::LeftButton);
  EXPECT_FALSE(rc->FDGroupBox->isVisible());
}

TEST_F(ModellingRasterTest, ExportAndImportTheAsciiRaster) {
  WriteModel("two.MOD", 10, 1000, 3000);
  QTest::mouseClick(form->FDButton, Qt::LeftButton);
  Type(rc->DeltaXEdit, "10");
  ASSERT_TRUE(rc->CheckDoRaster->isChecked());
  QTest::mouseClick(rc->ExportRaster, Qt::LeftButton);
  const std::string ras = env.File("proj/ASCII/TWO.ras");
  ASSERT_TRUE(std::filesystem::exists(ras)) << Dialogs::LastText();
  EXPECT_EQ(Dialogs::LastText(), "output on file " + ras);
  // 21 x 11 points with a header line.
  const std::string text = ReadText(ras);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 21 * 11);
  const std::string fdp = ReadText(env.File("proj/MODEL/TWO.FDP"));
  // Imported back (another name, the same raster): the same .FDP.
  Type(form->FileNameEdit, "copy");
  rc->FDKorvexFile->setChecked(true);
  Dialogs::QueueModal("ModellingRasterImportDialog", [this, ras] {
    rc->DialogFiles = {ras};
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(rc->ImportRaster, Qt::LeftButton);
  EXPECT_EQ(ReadText(env.File("proj/MODEL/copy.FDP")), fdp) << Dialogs::LastText();
  EXPECT_TRUE(std::filesystem::exists(env.File("proj/ROHDATA/copy.DAT")));
  // Another raster increment: refused, nothing written.
  Type(rc->DeltaXEdit, "5");
  Type(form->FileNameEdit, "other");
  Dialogs::QueueModal("ModellingRasterImportDialog", [this, ras] {
    rc->DialogFiles = {ras};
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(rc->ImportRaster, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "FD-parameters do not match");
  EXPECT_FALSE(std::filesystem::exists(env.File("proj/MODEL/other.FDP")));
  // Space increment 0: only that message.
  Type(rc->DeltaXEdit, "0");
  Dialogs::Reset();
  QTest::mouseClick(rc->ImportRaster, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "space increment <= 0");
  EXPECT_TRUE(Dialogs::ModalsRun().empty());
}

TEST_F(ModellingRasterTest, AdditionalRasterMixingAndDialogs) {
  WriteModel("two.MOD", 10, 1000, 3000);
  // An FD raster chosen as additional raster becomes DUMMYRAS.DAT.
  ShowExportedRaster();
  EXPECT_EQ(rc->AdditionalRasterFileName, env.File("proj/DUMMYRAS.DAT"));
  EXPECT_TRUE(rc->FillButton->isChecked());
  EXPECT_NE(form->Image1.Canvas().Pixel(ModelPixelX(100), ModelPixelZ(75)), clWhite);
  // Mixing without a raster name.
  rc->mixrasterfilewithwithlayerbgoundary1->trigger();
  EXPECT_EQ(Dialogs::LastText(), "no rasterfile name entered");
  EXPECT_FALSE(rc->mixrasterfilewithwithlayerbgoundary1->isChecked());
  // Mixed with a raster of the model's size: ROHDATA/<name>.DAT.
  Type(rc->TwoDRasterFileEdit, "mixed");
  rc->mixrasterfilewithwithlayerbgoundary1->trigger();
  EXPECT_TRUE(std::filesystem::exists(env.File("proj/ROHDATA/mixed.DAT"))) << Dialogs::LastText();
  EXPECT_EQ(rc->AdditionalRasterFileName, env.File("proj/ROHDATA/mixed.DAT"));
  // The data export dialog.
  Dialogs::QueueModal("DataExportForm", [] { return static_cast<int>(platform::mrCancel); });
  rc->exportKorvexwrasterfiles1->trigger();
  EXPECT_EQ(Dialogs::ModalsRun().back(), "DataExportForm");
}

// With a raster shown, the read-out's fourth line gives the raster's value
// under the mouse: the nearest trace from the profile start and the nearest
// sample from the start depth, 0 beyond the raster. The window's header
// stays as it was.
TEST_F(ModellingRasterTest, TheReadOutShowsTheRasterValueUnderTheMouse) {
  WriteModel("two.MOD", 10, 1000, 3000);
  // Traces at x = 20, 30, .. 120, samples at z = 5, 15, .. 95; trace t,
  // sample i holds t * 100 + i.
  testsupport::TSyntheticProfile profile;
  profile.Folder = env.File("proj/ROHDATA");
  profile.Name = "RASTER.DAT";
  profile.Traces = 11, profile.Samples = 10;
  profile.TraceIncrement = 10, profile.TimeIncrement = 10, profile.StartTime = 5;
  profile.Parameters = [] { Header.XStart = 20, Header.XEnd = 120; };
  const std::string raster = testsupport::WriteSyntheticProfile(profile);
  ShowProfileRaster(raster);
  ASSERT_TRUE(rc->showadditionalrasterfile1->isChecked()) << Dialogs::LastText();
  ASSERT_EQ(rc->AdditionalRasterFileName, raster);
  const THeaderGlobals before = Header;
  const auto line = [this] {
    return form->ShowCoordinates->count() > 3 ? form->ShowCoordinates->item(3)->text().toStdString() : std::string();
  };
  const struct {
    float X, Z;
    const char* Text;
  } points[] = {{71, 44, "par: 605.000"}, {20, 5, "par: 101.000"}, {119, 93, "par: 1110.0"},
                {180, 50, "par: 0.00000"}, {3, 50, "par: 0.00000"}};
  for (const auto& p : points) {
    QTest::mouseMove(form->Image1View, QPoint(ModelPixelX(p.X), ModelPixelZ(p.Z)));
    EXPECT_EQ(line(), p.Text) << p.X << " " << p.Z;
  }
  EXPECT_EQ(Header.SamplesPerTrace, before.SamplesPerTrace);
  EXPECT_EQ(Header.TraceIncrement, before.TraceIncrement);
  EXPECT_EQ(Header.StartTime, before.StartTime);
}

// A raster whose increments are so small that the index under the mouse
// lies far beyond 2^63: the read-out gives 0 as beyond the raster.
TEST_F(ModellingRasterTest, TheReadOutOfARasterOfTinyIncrementsIsZero) {
  WriteModel("two.MOD", 10, 1000, 3000);
  testsupport::TSyntheticProfile profile;
  profile.Folder = env.File("proj/ROHDATA");
  profile.Name = "TINY.DAT";
  profile.Traces = 11, profile.Samples = 10;
  profile.TraceIncrement = 1e-30f, profile.TimeIncrement = 1e-30f, profile.StartTime = 5;
  profile.Parameters = [] { Header.XStart = 20, Header.XEnd = 20; };
  const std::string raster = testsupport::WriteSyntheticProfile(profile);
  ShowProfileRaster(raster);
  ASSERT_TRUE(rc->showadditionalrasterfile1->isChecked()) << Dialogs::LastText();
  QTest::mouseMove(form->Image1View, QPoint(ModelPixelX(71), ModelPixelZ(44)));
  ASSERT_GT(form->ShowCoordinates->count(), 3);
  EXPECT_EQ(form->ShowCoordinates->item(3)->text().toStdString(), "par: 0.00000");
}

// A layer with statistical fluctuations keeps them when the model is
// mixed with a raster below its lowest boundary.
TEST_F(ModellingRasterTest, MixingKeepsTheFluctuationsOfALayer) {
  WriteModel("two.MOD", 10, 1000, 3000);
  Settings.ProgramDataDirectory = env.File("other");
  ShowExportedRaster();
  TModelLayerRecord& lower = Modelling.ModelData->Layers[2];
  lower.RandomLayer = 1, lower.RandomType = 0, lower.RandomSpatial = 1, lower.RandomDistribution = 1;
  lower.CorrLengthX = lower.CorrLengthZ = 20, lower.Variance[0] = 300, lower.RandomDensity = 100;
  form->ModelTableForm->ActualizeStringGrid1(true);
  Type(rc->TwoDRasterFileEdit, "mixed");
  rc->mixrasterfilewithwithlayerbgoundary1->trigger();
  ASSERT_TRUE(std::filesystem::exists(env.File("proj/ROHDATA/mixed.DAT"))) << Dialogs::LastText();
  EXPECT_TRUE(std::filesystem::exists(env.File("other/DUMMY1.STA")));
  // The lower layer's velocities of the raster spread around 3000; the
  // upper layer keeps 1000.
  std::ifstream in(env.File("proj/MODEL/mixed.FDP"));
  std::set<float> lowerValues;
  int upper = 0;
  for (float v; in >> v;) {
    if (v == 1000) ++upper;
    else if (v > 1000) lowerValues.insert(v);
  }
  EXPECT_GT(upper, 0);
  EXPECT_GT(lowerValues.size(), 10u);
}

TEST_F(ModellingRasterTest, RasterBoxesAndModelCutLists) {
  const std::string model = WriteModel("two.MOD", 10, 1000, 3000);
  QTest::mouseClick(form->FDButton, Qt::LeftButton);
  // Any of the three boxes keeps the FD panel's box.
  Tick(rc->CheckDoRaster);
  EXPECT_FALSE(Settings.Modelling.DoFDRasterCheck);
  Tick(rc->TomoCheckRaster);
  Tick(rc->TomoCheckRaster);
  EXPECT_TRUE(rc->TomoCheckRaster->isChecked());
  EXPECT_FALSE(Settings.Modelling.DoFDRasterCheck);
  Tick(rc->RayCheckRaster);
  EXPECT_FALSE(Settings.Modelling.DoFDRasterCheck);
  EXPECT_FALSE(rc->CheckDoRaster->isChecked());
  Tick(rc->FD3DCheckBox);
  EXPECT_TRUE(rc->FD3DCheckBox->isChecked());
  EXPECT_TRUE(rc->CheckDoRaster->isChecked());
  EXPECT_TRUE(Settings.Modelling.DoFDRasterCheck);
  // Cuts from another folder: refused, all lists empty.
  Dialogs::QueueModal("ModellingCutsDialog", [this] {
    rc->DialogFiles = {env.File("other/b.MOD")};
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(rc->FD3DLoadModels, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "file path must be identical to that of the actual model");
  EXPECT_EQ(rc->FD3DListBox->count(), 0);
  Dialogs::QueueModal("ModellingCutsDialog", [this] {
    rc->DialogFiles = {env.File("proj/MODEL/b.mod"), env.File("proj/MODEL/c.MOD")};
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(rc->FD3DLoadModels, Qt::LeftButton);
  ASSERT_EQ(rc->FD3DListBox->count(), 3);
  EXPECT_EQ(rc->FD3DListBox->item(0)->text().toStdString(), model);
  EXPECT_EQ(rc->FD3DListBox->item(1)->text(), "B.MOD");
  EXPECT_EQ(rc->FD3DListBox->item(2)->text(), "C.MOD");
}

// "fill" with the window closed while its raster runs: the raster ends
// into the window, its picture and file are made (the close box stops the
// raster as Cancel does: then nothing is shown), and the window goes after.
class ModellingRasterCloseTest : public ModellingRasterTest,
                                 public ::testing::WithParamInterface<windowtest::TCloseWay> {};

TEST_P(ModellingRasterCloseTest, ClosingTheWindowDuringTheFill) {
  const windowtest::TCloseWay way = GetParam();
  WriteModel("two.MOD", 10, 1000, 3000);
  Dialogs::Reset();
  const QPointer<TModellingForm> open(form);
  bool sent = false, stayed = false;
  const auto keep = ProcessingStatus.OnProcessMessages;
  ProcessingStatus.OnProcessMessages = [&] {
    if (!sent && open && ProcessingStatus.Memo1.Strings(0) == "raster actual model file") {
      sent = true;
      windowtest::CloseWindow(open, way);
      stayed = open && open->isVisible();
    }
    if (keep) keep();
  };
  QTest::mouseClick(rc->FillButton, Qt::LeftButton);
  ProcessingStatus.OnProcessMessages = keep;
  ASSERT_TRUE(sent) << "the raster let no events through";
  EXPECT_TRUE(stayed);
  ASSERT_TRUE(open) << "the window went under its raster";
  EXPECT_TRUE(form->isEnabled());
  if (way == windowtest::TCloseWay::CloseCall) {
    EXPECT_TRUE(std::filesystem::exists(env.File("proj/DUMMYDAT.DAT"))) << Dialogs::LastText();
    EXPECT_TRUE(rc->showadditionalrasterfile1->isChecked());
  } else {
    EXPECT_FALSE(rc->showadditionalrasterfile1->isChecked());
  }
  windowtest::SettleEvents();
  EXPECT_FALSE(open);
  EXPECT_EQ(Windows.ModellingForm, nullptr);
  EXPECT_FALSE(ProcessingStatus.Visible());
}

INSTANTIATE_TEST_SUITE_P(Ways, ModellingRasterCloseTest,
                         ::testing::Values(windowtest::TCloseWay::CloseBox, windowtest::TCloseWay::CloseCall),
                         [](const auto& info) {
                           return info.param == windowtest::TCloseWay::CloseBox ? "CloseBox" : "CloseCall";
                         });

} // namespace
