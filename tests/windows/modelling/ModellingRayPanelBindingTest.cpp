// The ray panel's edits against the ray record, the enabling rules of the
// ray controls, the start checks of a ray run and the fluctuations of its
// raster, through the real widgets of the modelling window.
#include "windows/modelling/ModellingRayPanel.h"

#include "model/ModelParameters.h"
#include "model/Settings.h"
#include "model/TomographyParameters.h"
#include "modelling/ModelFiles.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelTable.h"
#include "support/ShellTestSupport.h"
#include "windows/modelling/ModelTableForm.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingTomographyPanel.h"
#include "windows/modelling/ModellingWindowTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

namespace {

using namespace modellingtest;
using platform::Dialogs;

class RayPanelBindingTest : public ::testing::Test {
protected:
  void SetUp() override {
    CreateStartupWindows();
    Settings.ProjectDirectory = env.File("proj");
    Settings.ProgramDataDirectory = env.File("data");
    for (const char* f : {"proj/MODEL", "proj/ASCII", "proj/ROHDATA", "proj/LINEDATA", "data"})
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
    // A seismic model over 0..200 x 0..100: 1000 m/s above 3000 m/s.
    auto m = NewModelRecord();
    m->XMax = 200, m->ZMax = 100, m->WaveCode = 10;
    for (int l = 1; l <= 2; ++l) {
      for (int i = 1; i <= 2; ++i) {
        TModelPointRecord& p = Pt(m->Layers[l], i);
        p.X = 200.0f * (i - 1), p.Z = l == 1 ? 0.0f : 50.0f;
        p.Par[0] = l == 1 ? 1000.0f : 3000.0f, p.Par[1] = 0.5f * p.Par[0], p.Par[2] = 2.0f;
      }
      m->Layers[l].Count = 2;
    }
    TFDParameterRecord fd;
    fd.DeltaX = 5;
    const std::string file = env.File("proj/MODEL/two.MOD");
    ASSERT_TRUE(SaveModelFile(file, *m, fd, false));
    modellingtest::LoadModelFile(form, file, "two");
    QTest::mouseClick(form->RayButton, Qt::LeftButton);
    ASSERT_TRUE(ray->RayGroupBox->isVisible());
    Dialogs::Reset();
  }
  bool Exists(const std::string& tail) { return std::filesystem::exists(env.File("proj/" + tail)); }
  QLabel* LabelOf(QWidget* w) {
    for (QLabel* l : ray->RayGroupBox->findChildren<QLabel*>())
      if (l->buddy() == w) return l;
    return nullptr;
  }
  testsupport::ShellEnvironment env{"Korvexw"};
  TModellingForm* form = nullptr;
  TModellingRayPanel* ray = nullptr;
};

TEST_F(RayPanelBindingTest, TheEditsShowAndTakeTheRayRecord) {
  RayParameters.RasterIncrement = 2.5, RayParameters.NetStarSize = 7, RayParameters.Iterations = 3;
  RayParameters.YMin = -5, RayParameters.YMax = 15;
  RayParameters.CalculateRays = 0, RayParameters.ExactRays = 0, RayParameters.SmoothRays = 1;
  form->ShowParametersInPanel();
  EXPECT_EQ(ray->RayDXEdit->text(), "2.5");
  EXPECT_EQ(ray->NetStarSizeEdit->text(), "7");
  EXPECT_EQ(ray->RayIterationEdit->text(), "3");
  EXPECT_EQ(ray->Ray3DYMinEdit->text(), "-5");
  EXPECT_EQ(ray->Ray3DYMaxEdit->text(), "15");
  EXPECT_FALSE(ray->CalcRaysCheck->isChecked());
  EXPECT_FALSE(ray->Exact_RaysCheck->isChecked());
  EXPECT_TRUE(ray->Smooth_RayCheck->isChecked());
  // Showing changed nothing of the record.
  EXPECT_EQ(RayParameters.NetStarSize, 7);
  EXPECT_EQ(RayParameters.Iterations, 3);
  EXPECT_EQ(RayParameters.SmoothRays, 1);
  // Typed values reach the record with the window's take-over ("DoRaster").
  // The y range and the star size are the network method's.
  Choose(ray->RayTracingType, 0);
  ASSERT_TRUE(ray->NetStarSizeEdit->isVisible());
  Type(ray->RaySourceYEdit, "4");
  Type(ray->RayRecYSEdit, "6");
  Type(ray->Ray3DYMinEdit, "1");
  Type(ray->Ray3DYMaxEdit, "9");
  Type(ray->NetStarSizeEdit, "5");
  Type(ray->RayDXEdit, "10");
  QTest::mouseClick(ray->RayRaster, Qt::LeftButton);
  EXPECT_EQ(RayParameters.SourceY, 4);
  EXPECT_EQ(RayParameters.ReceiverYStart, 6);
  EXPECT_EQ(RayParameters.ReceiverYEnd, 6);
  EXPECT_EQ(RayParameters.YMin, 1);
  EXPECT_EQ(RayParameters.YMax, 9);
  EXPECT_EQ(RayParameters.NetStarSize, 5);
  EXPECT_EQ(RayParameters.RasterIncrement, 10);
}

// Each method chosen in the type box shows the panel of its own options
// alone; the wavefront inversion takes neither an output name nor an
// output kind.
TEST_F(RayPanelBindingTest, EachMethodShowsItsOwnPanel) {
  struct TCase {
    const char* Method;
    bool Network, FD, Wavefront, OutputControls;
  };
  const TCase cases[] = {
      {"network", true, false, false, true},
      {"FD-Vidale", false, true, false, true},
      {"wavefront-inversion", false, false, true, false},
  };
  QComboBox* type = form->findChild<QComboBox*>("RayTracingType");
  ASSERT_TRUE(type);
  QTest::keyClick(type, Qt::Key_Home);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Method);
    ASSERT_EQ(type->currentText(), c.Method);
    for (auto [name, shown] : {std::pair{"networkpanel", c.Network}, {"FDRayPanel", c.FD}, {"WaveFrontPanel", c.Wavefront}}) {
      auto* panel = ray->RayGroupBox->findChild<QWidget*>(name);
      ASSERT_TRUE(panel) << name;
      EXPECT_EQ(panel->isVisible(), shown) << name;
    }
    // The options inside the panels, shown with their method.
    EXPECT_EQ(ray->NetStarSizeEdit->isVisible(), c.Network);
    EXPECT_EQ(ray->Ray3DYMinEdit->isVisible(), c.Network);
    EXPECT_EQ(ray->RayPodvin->isVisible(), c.FD);
    EXPECT_EQ(ray->RayIterationEdit->isVisible(), c.FD);
    EXPECT_EQ(ray->WavefrontVelocityNumber->isVisible(), c.Wavefront);
    EXPECT_EQ(ray->WavefrontVelocityNumber->isEnabled(), c.Wavefront);
    for (const char* name : {"RayFileNameEdit", "RayFileNameLabel", "RayOutputType", "RayOutputTypeLabel"}) {
      auto* w = ray->RayGroupBox->findChild<QWidget*>(name);
      ASSERT_TRUE(w) << name;
      EXPECT_EQ(w->isEnabled(), c.OutputControls) << name;
      EXPECT_TRUE(w->isVisible()) << name;
    }
    // The controls every method uses stay in view.
    for (QWidget* w : std::initializer_list<QWidget*>{ray->RayDXEdit, ray->OutputScaleEdit, ray->Ray3DCheckBox,
                       ray->Reflections_check, ray->CalcRaysCheck})
      EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    QTest::keyClick(type, Qt::Key_Down);
  }
  // Back on "network": the wavefront inversion's disabling is undone.
  QTest::keyClick(type, Qt::Key_Home);
  EXPECT_TRUE(ray->networkpanel->isVisible());
  EXPECT_FALSE(ray->WaveFrontPanel->isVisible());
  EXPECT_TRUE(ray->RayFileNameLabel->isEnabled());
  EXPECT_TRUE(ray->RayOutputTypeLabel->isEnabled());
}

// Output (single shot, several shots, data traveltimes, exploding
// reflector), method (network, FD-Vidale, wavefront-inversion) and the depth
// types against what can be edited.
TEST_F(RayPanelBindingTest, EnablingRules) {
  struct TCase {
    int Output, Method, SourceZType, RecZType;
    bool Geometry, SourceXZ, SourceZ, RecZ, Reflections, TypeBox, FileName, SingleFile;
    int MethodAfter;
  };
  const TCase cases[] = {
      {0, 1, 0, 0, true, true, true, true, true, true, true, false, 1},
      {1, 1, 0, 0, false, false, false, false, false, true, true, false, 1},
      {2, 1, 0, 0, false, false, false, false, true, true, true, true, 1},
      {0, 2, 0, 0, false, false, false, false, true, true, false, false, 2},
      {0, 1, 1, 0, true, true, false, true, true, true, true, false, 1},
      {0, 1, 0, 3, true, true, true, false, true, true, true, false, 1},
      // The exploding reflector is an FD-Vidale run of its own source.
      {3, 0, 0, 0, true, false, false, true, true, false, true, false, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "output " << c.Output << " method " << c.Method << " depths "
                                    << c.SourceZType << "/" << c.RecZType);
    Choose(ray->RayOutputType, 0);
    Choose(ray->RayTracingType, c.Method);
    Choose(ray->RaySourceZType, c.SourceZType);
    Choose(ray->RayRecZType, c.RecZType);
    Choose(ray->RayOutputType, c.Output);
    EXPECT_EQ(ray->RayTracingType->currentIndex(), c.MethodAfter);
    for (QLineEdit* e : {ray->RaySourceYEdit, ray->RayRecXSEdit, ray->RayRecXEEdit, ray->RayRecYSEdit}) {
      EXPECT_EQ(e->isEnabled(), c.Geometry) << e->objectName().toStdString();
      ASSERT_NE(LabelOf(e), nullptr);
      EXPECT_EQ(LabelOf(e)->isEnabled(), c.Geometry) << e->objectName().toStdString();
    }
    EXPECT_EQ(ray->RaySourceXEdit->isEnabled(), c.SourceXZ);
    EXPECT_EQ(LabelOf(ray->RaySourceXEdit)->isEnabled(), c.SourceXZ);
    EXPECT_EQ(ray->RaySourceZEdit->isEnabled(), c.SourceZ && c.SourceXZ);
    EXPECT_EQ(LabelOf(ray->RaySourceZEdit)->isEnabled(), c.SourceZ && c.SourceXZ);
    for (QLineEdit* e : {ray->RayRecZSEdit, ray->RayRecZEEdit}) {
      EXPECT_EQ(e->isEnabled(), c.RecZ && c.Geometry);
      EXPECT_EQ(LabelOf(e)->isEnabled(), c.RecZ && c.Geometry);
    }
    EXPECT_EQ(ray->Reflections_check->isEnabled(), c.Reflections);
    EXPECT_EQ(ray->RayTracingType->isEnabled(), c.TypeBox);
    EXPECT_EQ(ray->RayFileNameEdit->isEnabled(), c.FileName);
    EXPECT_EQ(ray->RayOutputType->isEnabled(), c.FileName);
    EXPECT_EQ(LabelOf(ray->RayOutputType)->isEnabled(), c.FileName);
    EXPECT_EQ(ray->SingleFileForDataTravelTimes->isVisible(), c.SingleFile);
  }
  // The exploding reflector ticks "reflections" and unticks "refractions";
  // "network" unticks "reflections".
  EXPECT_TRUE(ray->Reflections_check->isChecked());
  EXPECT_FALSE(ray->Refractions_check->isChecked());
  Choose(ray->RayOutputType, 0);
  Choose(ray->RayTracingType, 0);
  EXPECT_FALSE(ray->Reflections_check->isChecked());
}

// Each row: what is typed and chosen, the one message, whether the raster
// is written.
TEST_F(RayPanelBindingTest, StartConditions) {
  struct TCase {
    const char* Model;
    const char* Output;
    int OutputType;
    bool DoRaster;
    const char* Message;
    bool Raster;
  };
  const TCase cases[] = {
      {"", "out", 0, false, "no original modelname entered", false},
      {"two", "", 0, false, "no outputfile for raytracing entered", false},
      {"two", "", 2, false, "no outputfile for raytracing entered", false},
      {"two", "out", 2, false, "no data traveltimes loaded", false},
      // "DoRaster" needs no output name.
      {"two", "", 0, true, nullptr, true},
      {"", "", 0, true, "no original modelname entered", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "model '" << c.Model << "' output '" << c.Output << "' type " << c.OutputType
                                    << (c.DoRaster ? " DoRaster" : " start"));
    std::filesystem::remove(env.File("proj/MODEL/two.FDP"));
    Dialogs::Reset();
    Type(form->FileNameEdit, c.Model);
    Type(ray->RayDXEdit, "10");
    Type(ray->RayFileNameEdit, c.Output);
    Choose(ray->RayOutputType, c.OutputType);
    QTest::mouseClick(c.DoRaster ? ray->RayRaster : ray->StartRayButton, Qt::LeftButton);
    if (c.Message) {
      ASSERT_EQ(Dialogs::Shown().size(), 1u) << Dialogs::LastText();
      EXPECT_EQ(Dialogs::Shown()[0].Text, c.Message);
    } else {
      EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
    }
    EXPECT_EQ(Exists("MODEL/two.FDP"), c.Raster);
    EXPECT_FALSE(ray->StartRayButton->isChecked());
    EXPECT_FALSE(ray->RayRaster->isChecked());
  }
  // "several shots" with no output name passes to its shot file's dialog.
  Dialogs::Reset();
  Type(form->FileNameEdit, "two");
  Type(ray->RayFileNameEdit, "");
  Choose(ray->RayOutputType, 1);
  Dialogs::QueueModal("ModellingRayShotDialog", [] { return static_cast<int>(platform::mrCancel); });
  QTest::mouseClick(ray->StartRayButton, Qt::LeftButton);
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  ASSERT_FALSE(Dialogs::ModalsRun().empty());
  EXPECT_EQ(Dialogs::ModalsRun().back(), "ModellingRayShotDialog");
}

// A layer with statistical fluctuations keeps them in the ray raster, of
// "DoRaster" and of a run.
TEST_F(RayPanelBindingTest, RayRastersKeepTheFluctuationsOfALayer) {
  TModelLayerRecord& lower = Modelling.ModelData->Layers[2];
  lower.RandomLayer = 1, lower.RandomType = 0, lower.RandomSpatial = 1, lower.RandomDistribution = 1;
  lower.CorrLengthX = lower.CorrLengthZ = 20, lower.Variance[0] = 300, lower.RandomDensity = 100;
  form->ModelTableForm->ActualizeStringGrid1(true);
  Type(ray->RayDXEdit, "5");
  Type(ray->RaySourceXEdit, "0");
  Type(ray->RaySourceZEdit, "0");
  Type(ray->RayRecXSEdit, "0");
  Type(ray->RayRecXEEdit, "200");
  Type(ray->RayFileNameEdit, "shot1");
  for (QToolButton* b : {ray->RayRaster, ray->StartRayButton}) {
    SCOPED_TRACE(b->objectName().toStdString());
    std::filesystem::remove(env.File("proj/MODEL/two.FDP"));
    std::filesystem::remove(env.File("data/DUMMY1.STA"));
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_TRUE(Exists("MODEL/two.FDP")) << Dialogs::LastText();
    EXPECT_TRUE(std::filesystem::exists(env.File("data/DUMMY1.STA")));
    // The lower layer's velocities spread around 3000; the upper keeps 1000.
    std::ifstream in(env.File("proj/MODEL/two.FDP"));
    std::set<float> lowerValues;
    int upper = 0;
    for (float v; in >> v;) {
      if (v == 1000) ++upper;
      else if (v > 1000) lowerValues.insert(v);
    }
    EXPECT_GT(upper, 0);
    EXPECT_GT(lowerValues.size(), 10u);
  }
}

} // namespace

namespace {

// "reflections" forces "podvin", which alone enables the iterations; the
// refractions and the high resolution come with the reflections.
TEST_F(RayPanelBindingTest, ReflectionsPodvinAndIterations) {
  Choose(ray->RayTracingType, 1);
  Tick(ray->Reflections_check, false);
  Tick(ray->RayPodvin, false);
  EXPECT_FALSE(ray->RayIterationEdit->isEnabled());
  EXPECT_FALSE(LabelOf(ray->RayIterationEdit)->isEnabled());
  EXPECT_FALSE(ray->Refractions_check->isVisible());
  EXPECT_EQ(ray->Smooth_RayCheck->text(), "smooth rays");
  Tick(ray->RayPodvin, true);
  EXPECT_TRUE(ray->RayIterationEdit->isEnabled());
  EXPECT_TRUE(LabelOf(ray->RayIterationEdit)->isEnabled());
  Tick(ray->RayPodvin, false);
  // "data traveltimes" with its single file: the reflections untick it.
  Choose(ray->RayOutputType, 2);
  Tick(ray->SingleFileForDataTravelTimes, true);
  Tick(ray->Reflections_check, true);
  EXPECT_TRUE(ray->RayPodvin->isChecked());
  EXPECT_TRUE(ray->RayIterationEdit->isEnabled());
  EXPECT_TRUE(ray->Refractions_check->isVisible());
  EXPECT_EQ(ray->Smooth_RayCheck->text(), "high resol.");
  EXPECT_FALSE(ray->SingleFileForDataTravelTimes->isChecked());
  // A click cannot untick "podvin" while the reflections are ticked.
  QTest::mouseClick(ray->RayPodvin, Qt::LeftButton, {}, QPoint(6, ray->RayPodvin->height() / 2));
  EXPECT_TRUE(ray->RayPodvin->isChecked());
  // Unticking the reflections leaves "podvin" ticked.
  Tick(ray->Reflections_check, false);
  EXPECT_TRUE(ray->RayPodvin->isChecked());
  EXPECT_EQ(ray->Smooth_RayCheck->text(), "smooth rays");
  EXPECT_FALSE(ray->Refractions_check->isVisible());
}

// A depth type chosen takes the whole panel over: a model range typed
// reaches the window's values, and the typed depth's edit is disabled.
TEST_F(RayPanelBindingTest, ChoosingADepthTypeTakesThePanelOver) {
  Type(form->XMaxEdit, "150");
  ray->RaySourceZType->setFocus();
  QTest::keyClick(ray->RaySourceZType, Qt::Key_Down);
  EXPECT_EQ(ray->RaySourceZType->currentText(), "topog.");
  EXPECT_EQ(ModelImage.ModelXMax, 150);
  EXPECT_EQ(form->XMaxEdit->text(), "150");
  EXPECT_FALSE(ray->RaySourceZEdit->isEnabled());
  QTest::keyClick(ray->RaySourceZType, Qt::Key_Up);
  EXPECT_TRUE(ray->RaySourceZEdit->isEnabled());
}

} // namespace

namespace {

// "curved ray" takes the whole panel over and shows it again, with the
// curved-ray start edit following the box.
TEST_F(RayPanelBindingTest, CurvedRayTakesThePanelOver) {
  auto* tomo = form->findChild<TModellingTomographyPanel*>("TomographyPanel");
  ASSERT_NE(tomo, nullptr);
  QTest::mouseClick(form->TomographyButton, Qt::LeftButton);
  Type(form->XMaxEdit, "160");
  Tick(tomo->CurvedRayCheck, !tomo->CurvedRayCheck->isChecked());
  EXPECT_EQ(ModelImage.ModelXMax, 160);
  EXPECT_EQ(tomo->StartCurvedRayEdit->isEnabled(), tomo->CurvedRayCheck->isChecked());
  Tick(tomo->CurvedRayCheck, !tomo->CurvedRayCheck->isChecked());
  EXPECT_EQ(tomo->StartCurvedRayEdit->isEnabled(), tomo->CurvedRayCheck->isChecked());
  EXPECT_EQ(TomographyParameters.CurvedRay, tomo->CurvedRayCheck->isChecked() ? 1 : 0);
}

} // namespace

namespace {

// The parameter menu items press their buttons; the one pressed last is
// ticked while its button is down.
TEST_F(RayPanelBindingTest, ParameterMenuItemsAreTheButtonsTwins) {
  ASSERT_TRUE(form->RayButton->isChecked());
  EXPECT_TRUE(form->rayParameter1->isChecked());
  form->rayParameter1->trigger();
  EXPECT_FALSE(form->RayButton->isChecked());
  EXPECT_FALSE(ray->RayGroupBox->isVisible());
  EXPECT_FALSE(form->rayParameter1->isChecked());
  form->rayParameter1->trigger();
  EXPECT_TRUE(form->RayButton->isChecked());
  EXPECT_TRUE(ray->RayGroupBox->isVisible());
  form->FDParameter1->trigger();
  EXPECT_TRUE(form->FDButton->isChecked());
  EXPECT_TRUE(form->FDParameter1->isChecked());
  EXPECT_FALSE(form->rayParameter1->isChecked());
  EXPECT_TRUE(form->RayButton->isChecked());
  form->TomographyParameter1->trigger();
  EXPECT_TRUE(form->TomographyButton->isChecked());
  EXPECT_TRUE(form->TomographyParameter1->isChecked());
  EXPECT_FALSE(form->FDParameter1->isChecked());
  // The button released: no item ticked.
  QTest::mouseClick(form->TomographyButton, Qt::LeftButton);
  for (QAction* a : {form->FDParameter1, form->rayParameter1, form->TomographyParameter1})
    EXPECT_FALSE(a->isChecked()) << a->objectName().toStdString();
}

} // namespace
