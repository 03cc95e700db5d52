// The trace-editing dialog through its real widgets: opened in the gain
// variant as the processing menu opens it, a step chosen with a click on its
// radio button, points typed into the grid and taken from a click in the 2D
// window, saved and loaded through the buttons, and Start pressed.
#include "windows/procdialogs/TraceInterpolationForm.h"

#include "procdialogs/TraceEditDialogFixture.h"

#include "model/PlotSettings.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace traceeditdialogtest;
using platform::Dialogs;

class TraceInterpolationFormTest : public TraceEditDialogTest {
protected:
  void SetUp() override {
    TraceEditDialogTest::SetUp();
    form = std::make_unique<TTraceInterpolationProcessing>();
    Windows.TraceInterpolationProcessing = form.get();
  }
  void TearDown() override {
    form->hide();
    Windows.TraceInterpolationProcessing = nullptr;
    form.reset();
    TraceEditDialogTest::TearDown();
  }
  // The processing menu's item: the variant flag, the caption, shown.
  void OpenVariant(std::size_t variant, const char* caption) {
    TraceEditDialogVariant = {};
    TraceEditDialogVariant[variant] = true;
    StepGlobals.StepName.clear();
    form->setWindowTitle(caption);
    form->ResetAllFilterChecked();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  template <typename T> T* Find(const char* name) {
    T* w = form->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void Click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
    const bool indicator = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, indicator ? QPoint(6, button->height() / 2) : QPoint());
  }
  void Type(QTableWidget* grid, int row, int col, const QString& text) {
    grid->item(row, col)->setText(text);
  }
  std::unique_ptr<TTraceInterpolationProcessing> form;
};

TEST_F(TraceInterpolationFormTest, GainVariantShowsOnlyItsStepsAndChoosesByClick) {
  MakeInput({.Samples = 40, .Traces = 8, .TimeIncrement = 0.5f});
  OpenVariant(kVariantGain, "Gain");
  EXPECT_TRUE(Find<QWidget>("GainSpecification")->isVisible());
  EXPECT_FALSE(Find<QWidget>("TraceInterpolationSpecification")->isVisible());
  Click(Find<QRadioButton>("AGCGain"));
  EXPECT_EQ(StepGlobals.StepName, "AGC-Gain");
  EXPECT_TRUE(Find<QWidget>("AGCGainGroupBox")->isVisible());
  EXPECT_TRUE(Find<QWidget>("TraceGroupBox")->isVisible());
  QLineEdit* field1 = Find<QLineEdit>("Filter1Edit");
  field1->selectAll();
  QTest::keyClicks(field1, "6");
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue1, 6.0f);
  QTest::keyClicks(field1, "x");
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue1, 6.0f);
  EXPECT_EQ(Dialogs::LastText(), "'6x' is not a valid floating point value");
  Click(Find<QCheckBox>("AGCNormalize"));
  EXPECT_TRUE(Find<QLineEdit>("Filter4Edit")->isEnabled());
  Find<QSpinBox>("UpDown2")->setValue(-5);
  EXPECT_FLOAT_EQ(TracePreview.TraceImageScales[0].TimeZoom, 2.0f);
  Click(Find<QPushButton>("SpinButton2Up"));
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue2, 1.1f);
  // Choosing the step again with the radio button of another step.
  Click(Find<QRadioButton>("DistanceDecay"));
  EXPECT_EQ(Find<QLineEdit>("Filter2Edit")->text(), "0.01");
  EXPECT_FALSE(Find<QRadioButton>("AGCGain")->isChecked());
}

TEST_F(TraceInterpolationFormTest, ManualYGainFromGridToSecondLine) {
  MakeInput({.Samples = 40, .Traces = 8, .TimeIncrement = 0.5f});
  OpenVariant(kVariantGain, "Gain");
  Click(Find<QRadioButton>("YGainInput"));
  ASSERT_NE(form->YGainManual(), nullptr);
  EXPECT_TRUE(form->YGainManual()->isVisible());
  auto* grid = Find<QTableWidget>("StringGrid1");
  EXPECT_EQ(grid->item(0, 1)->text(), "time [" + QString::fromStdString(Header.TimeDimension) + "]");
  Type(grid, 1, 1, "10");
  Type(grid, 1, 2, "6");
  Dialogs::QueueInput(std::string("A1"));
  Click(Find<QPushButton>("SaveEditValues"));
  ASSERT_TRUE(std::filesystem::exists(dir_.file("ygain.A1")));
  // "reset" empties the grid; "load" brings the curve back.
  Click(Find<QPushButton>("ResetFKPolygon"));
  EXPECT_EQ(grid->item(1, 1)->text(), "");
  EXPECT_EQ(EditValueTable.EditValueCount, 0);
  Dialogs::QueueModal("OpenFileDialog1", [this] {
    TraceEditDialog.OpenFileDialog1.FileName = dir_.file("ygain.A1");
    return static_cast<int>(platform::mrOk);
  });
  Click(Find<QPushButton>("LoadEditValues"));
  EXPECT_EQ(grid->item(1, 1)->text(), "10");
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[0], 21);
  EXPECT_EQ(form->OpenFileDialog1FileName, dir_.file("ygain.A1"));
  StepGlobals.ProcessingLabel = 2;
  Click(Find<QPushButton>("Start"));
  ASSERT_FALSE(Header.DataFileNames[2].empty());
  EXPECT_TRUE(std::filesystem::exists(Header.DataFileNames[2]));
  // The output's parameter file names the gain file the curve came from.
  const std::vector<unsigned char> parameters =
      testsupport::ReadAllBytes(ParameterFileNameOf(Header.DataFileNames[2]));
  const std::string text(parameters.begin(), parameters.end());
  EXPECT_NE(text.find("YGAIN.A1"), std::string::npos);
  EXPECT_TRUE(form->isEnabled());
  Click(Find<QPushButton>("Exit"));
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->YGainManual()->isVisible());
}

TEST_F(TraceInterpolationFormTest, AClickInThe2DWindowIsTakenIntoTheGrid) {
  MakeInput({.Traces = 20, .TraceIncrement = 0.5f});
  OpenVariant(kVariantGain, "Gain");
  Click(Find<QRadioButton>("XGainInput"));
  EXPECT_TRUE(Find<QWidget>("GetFactorsFor3DFile")->isVisible());
  TraceEditGlobals.ReferenceTraceNumber = 5;
  TraceEditGlobals.ClickedTraceNumber = 5;
  TraceEditGlobals.ClickedPosition = 2;
  form->FormActivate(TDataAnalysisSender::Plot1);
  auto* grid = Find<QTableWidget>("StringGrid1");
  EXPECT_EQ(grid->item(1, 1)->text(), "2");
  EXPECT_EQ(grid->item(1, 2)->text(), "1");
  form->FormActivate(TDataAnalysisSender::Image1);
  EXPECT_EQ(EditValueTable.EditValueCount, 1);
  // A click on the row number with "Remove" checked deletes the row.
  Click(Find<QRadioButton>("RemoveMarker"));
  EXPECT_FALSE(Find<QRadioButton>("InsertMarker")->isChecked());
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(1, 0)).center());
  EXPECT_EQ(EditValueTable.EditValueCount, 0);
  EXPECT_EQ(grid->item(1, 1)->text(), "");
}

TEST_F(TraceInterpolationFormTest, OtherVariantsOpenWithTheirGroup) {
  const std::pair<std::size_t, const char*> variants[] = {
      {kVariantTraceInterpolation, "TraceInterpolationSpecification"},
      {kVariantEditTraces, "EditTracesSpecification"},
      {kVariantStaticCorrectionMuting, "CorrectionSpecification"}};
  for (const auto& [variant, group] : variants) {
    SCOPED_TRACE(group);
    OpenVariant(variant, group);
    EXPECT_TRUE(Find<QWidget>(group)->isVisible());
    EXPECT_FALSE(Find<QWidget>("GainSpecification")->isVisible());
    form->hide();
  }
  // Start without a step refuses; the window stays enabled.
  OpenVariant(kVariantGain, "Gain");
  Click(Find<QPushButton>("Start"));
  EXPECT_EQ(Dialogs::LastText(), "no processing step choosen");
  EXPECT_TRUE(form->isEnabled());
}

} // namespace
