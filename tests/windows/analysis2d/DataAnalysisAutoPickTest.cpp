// Automatic picking from the 2D window: the pick panel's "auto pick" box
// opens the dialog; its layout follows the object type, "default" and the
// type change fill their values, the parameter files go through "save par."
// and "load par.", "start" picks the primary line into box 1, "batch start"
// writes a pick file per chosen profile, and the search window is spanned
// and tilted with the mouse in box 1.
#include "WindowTestFixture.h"

#include "analysis2d/AutoPicking.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/PickCommands.h"
#include "interpretation/PickFiles.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"
#include "windows/analysis2d/AutoPickForm.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

using platform::Dialogs;
using window2dtest::ChooseFiles;

// A sharp onset at sample 5 + trace: the first arrival of each trace.
window2dtest::TLine OnsetLine() {
  window2dtest::TLine line;
  line.Samples = 64;
  line.Sample = [](int t, int i) {
    const int k = i - (5 + t);
    return k < 0 ? 0.0f : static_cast<float>(1000 * std::sin(2 * M_PI * k / 8.0) * std::exp(-k / 20.0));
  };
  line.Parameters = [] { Header.NominalFrequency = 250; };
  return line;
}

class DataAnalysisAutoPickTest : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    Settings.PlotDelay = 1;
    window = std::make_unique<TDataAnalysis>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    window.reset();
    PickSets = TPickSetGlobals{};
    InitAutoPickParameters(AutoPickParameters);
    window2dtest::ResetWindowGlobals();
  }
  void Open(const window2dtest::TLine& line = OnsetLine()) {
    ChooseFiles({Raw("LINE1.DAT", line)});
    window->rohdata1->trigger();
    ASSERT_FALSE(Header.DataFileNames[1].empty());
    QTest::mouseClick(window->SpeedPick, Qt::LeftButton);
    Tick(window->AutoPick);
    ASSERT_NE(window->AutoPickForm, nullptr);
    ASSERT_TRUE(window->AutoPickForm->isVisible());
    form = window->AutoPickForm;
  }
  static void Tick(QCheckBox* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
  // The type box walked with the arrow keys, as a user does.
  void ChooseType(int type) {
    QComboBox* box = form->AutoPickTypeBox;
    box->setFocus();
    while (box->currentIndex() < type)
      QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > type)
      QTest::keyClick(box, Qt::Key_Up);
  }
  void Type(QLineEdit* edit, const char* text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  bool Shown(const QWidget* w) const { return w->isVisibleTo(form); }
  QWidget* Box() { return window->Images[1]; }
  QPoint PixelOf(double distance, double time) {
    int x = 0, y = 0;
    DataToPixel(x, y, 1, distance, time);
    return {x, y};
  }
  static int MarksOverWork() { return window2dtest::MarksOverWork(); }
  void QueueFile(const char* dialog, const std::string& file) {
    TAutoPickForm* f = form;
    Dialogs::QueueModal(dialog, [f, file] {
      f->DialogFileName = file;
      return static_cast<int>(platform::mrOk);
    });
  }

  std::unique_ptr<TDataAnalysis> window;
  TAutoPickForm* form = nullptr;
};

TEST_F(DataAnalysisAutoPickTest, LayoutAndValuesFollowTheObjectType) {
  Open();
  struct Case {
    int type;
    const char* ampScaleLabel;
    const char* ampDiffScaleLabel;
    const char* xSizeLabel;
    bool secondPanel, xInterval, upDown, overallMax, controlPhase;
  } const cases[] = {
      {0, "amp.scale: ", "contrast scale", "xsize: ", true, true, false, false, false},
      {1, "amp.scale: ", "frequency scale", "max. timediff", true, false, true, true, false},
      {2, "max. timediff", "search size", "start search", true, false, true, false, true},
      {3, "amp.scale: ", "contrast scale", "xsize: ", false, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ChooseType(c.type);
    EXPECT_EQ(AutoPickParameters.AutoPickType, c.type);
    EXPECT_EQ(form->AmpScaleLabel->text().toStdString(), c.ampScaleLabel);
    EXPECT_EQ(form->AmpDiffScaleLabel->text().toStdString(), c.ampDiffScaleLabel);
    EXPECT_EQ(form->XSizeLabel->text().toStdString(), c.xSizeLabel);
    EXPECT_EQ(Shown(form->AutoPickPanel2), c.secondPanel);
    if (!c.secondPanel) continue;
    EXPECT_EQ(Shown(form->XRestrictionEdit), c.xInterval);
    EXPECT_EQ(Shown(form->CheckForUpDownTendency), c.upDown);
    EXPECT_EQ(Shown(form->UseOveralMaxValue), c.overallMax);
    EXPECT_EQ(Shown(form->ControlPhase), c.controlPhase);
    EXPECT_FALSE(Shown(form->ControlPreviousPick));
    EXPECT_TRUE(Shown(form->CorrectBox));
  }
  // The reflector's period control: one period of the 250 MHz line, and its
  // edit only with "control phase".
  ChooseType(2);
  EXPECT_EQ(form->YsizeEdit->text().toStdString(), "4");
  EXPECT_FLOAT_EQ(AutoPickParameters.YSize, 4);
  EXPECT_FALSE(Shown(form->YsizeEdit));
  Tick(form->ControlPhase);
  EXPECT_TRUE(Shown(form->YsizeEdit));

  struct Default {
    int type;
    const char *ampScale, *ampDiffScale;
  } const defaults[] = {{0, "1", "3"}, {1, "0.2", "1"}};
  for (const Default& d : defaults) {
    ChooseType(d.type);
    QTest::mouseClick(form->DefaultValues, Qt::LeftButton);
    EXPECT_EQ(form->AmpScaleEdit->text().toStdString(), d.ampScale) << d.type;
    EXPECT_EQ(form->AmpDiffScaleEdit->text().toStdString(), d.ampDiffScale) << d.type;
  }
  // "total distance range" leaves the distances to the whole profile.
  Tick(form->TotalDistanceCheckBox);
  EXPECT_FALSE(form->FirstDistanceEdit->isEnabled());
  Tick(form->TotalDistanceCheckBox);
  EXPECT_TRUE(form->EndDistanceEdit->isEnabled());
}

TEST_F(DataAnalysisAutoPickTest, ParameterFilesThroughTheButtons) {
  Open();
  ChooseType(1);
  Type(form->SlopeEdit, "12.5");
  Type(form->AmpScaleEdit, "0.3");
  Tick(form->UseOveralMaxValue);
  const std::string api = project.dir.file("first.api");
  QueueFile("SaveDialog1", api);
  QTest::mouseClick(form->SaveButton, Qt::LeftButton);
  const auto bytes = testsupport::ReadAllBytes(api);
  ASSERT_EQ(bytes.size(), 200u);
  const TAutoPickParameterRecord saved = AutoPickParameters;
  EXPECT_EQ(std::memcmp(bytes.data(), &saved, 200), 0);
  EXPECT_FLOAT_EQ(saved.Slope, 12.5f);
  EXPECT_EQ(saved.UseOverallMaxValue, 1);

  ChooseType(0);
  Type(form->AmpScaleEdit, "9");
  QueueFile("OpenDialog1", api);
  QTest::mouseClick(form->loadbutton, Qt::LeftButton);
  EXPECT_EQ(std::memcmp(&AutoPickParameters, &saved, 200), 0);
  EXPECT_EQ(form->AutoPickTypeBox->currentIndex(), 1);
  EXPECT_EQ(form->AmpScaleEdit->text().toStdString(), "0.3");

  // A file that is not one whole record changes nothing.
  const std::string cut = project.dir.file("cut.api");
  testsupport::WriteAllBytes(cut, std::vector<unsigned char>(bytes.begin(), bytes.begin() + 150));
  QueueFile("OpenDialog1", cut);
  QTest::mouseClick(form->loadbutton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "error during assigning autopick parameterfile " + cut);
  EXPECT_EQ(std::memcmp(&AutoPickParameters, &saved, 200), 0);
}

TEST_F(DataAnalysisAutoPickTest, StartPicksThePrimaryLineIntoBoxOne) {
  Open();
  ChooseType(1);
  QTest::mouseClick(form->DefaultValues, Qt::LeftButton);
  Tick(form->TotalDistanceCheckBox);
  Type(form->FirstTimeEdit, "0");
  Type(form->EndTimeEdit, "60");
  QTest::mouseClick(form->StartButton, Qt::LeftButton);
  ASSERT_EQ(PickSets.ActualPickCount, 10) << Dialogs::LastText();
  for (std::int32_t i = 1; i <= 10; ++i)
    EXPECT_NEAR(PickAt(PickSets.ActualPicks, i).Time, 5 + i - 1, 1.0) << i;
  EXPECT_GT(MarksOverWork(), 0);

  // Wrong amplitude parameters: the message, no further picks.
  Type(form->AmpScaleEdit, "0");
  QTest::mouseClick(form->StartButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "autopick parameters wrong - please check");
  EXPECT_EQ(PickSets.ActualPickCount, 10);

  // A value that is no number: its message, no run, and the field keeps
  // its value; closing still reads the others.
  Type(form->AmpScaleEdit, "1");
  Type(form->AmpDiffScaleEdit, "nan");
  QTest::mouseClick(form->StartButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "'nan' is not a valid floating point value");
  EXPECT_EQ(PickSets.ActualPickCount, 10);
  EXPECT_EQ(AutoPickParameters.AmpScale, 1.0f);
  Type(form->AmpScaleEdit, "..");
  Type(form->AmpDiffScaleEdit, "2");

  // Closing the dialog clears the box; the box opens it again.
  QTest::mouseClick(form->Closebutton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "'..' is not a valid floating point value");
  EXPECT_EQ(AutoPickParameters.AmpScale, 1.0f);
  EXPECT_EQ(AutoPickParameters.AmpDiffScale, 2.0f);
  EXPECT_FALSE(window->AutoPick->isChecked());
  EXPECT_FALSE(form->isVisible());
  Tick(window->AutoPick);
  EXPECT_TRUE(form->isVisible());
}

TEST_F(DataAnalysisAutoPickTest, TheCorrectBoxMovesTheNewPicksOntoThePhase) {
  // "max." moves each first arrival to the crest of its first lobe, two
  // samples behind the onset (a sine of eight samples' period).
  Open();
  ChooseType(1);
  QTest::mouseClick(form->DefaultValues, Qt::LeftButton);
  Tick(form->TotalDistanceCheckBox);
  Type(form->FirstTimeEdit, "0");
  Type(form->EndTimeEdit, "60");
  form->CorrectBox->setFocus();
  while (form->CorrectBox->currentIndex() < 1)
    QTest::keyClick(form->CorrectBox, Qt::Key_Down);
  QTest::mouseClick(form->StartButton, Qt::LeftButton);
  ASSERT_EQ(PickSets.ActualPickCount, 10) << Dialogs::LastText();
  for (std::int32_t i = 1; i <= 10; ++i)
    EXPECT_NEAR(PickAt(PickSets.ActualPicks, i).Time, 5 + i + 1, 0.01) << i;
}

TEST_F(DataAnalysisAutoPickTest, BatchStartWritesAPickFilePerProfile) {
  Open();
  ChooseType(1);
  QTest::mouseClick(form->DefaultValues, Qt::LeftButton);
  Tick(form->TotalDistanceCheckBox);
  Type(form->EndTimeEdit, "60");
  const std::string a = Processed("LINEA.PRT", OnsetLine());
  const std::string b = Processed("LINEB.PRT", OnsetLine());
  const auto pickFile = [&](const char* name) { return project.dir.file(std::string("LINEDATA/") + name); };

  // One profile is no batch: no question, no file.
  Dialogs::Reset();
  ChooseFiles({a});
  QTest::mouseClick(form->StartSeveralLinesButton, Qt::LeftButton);
  EXPECT_TRUE(Dialogs::Shown().empty());
  EXPECT_FALSE(std::filesystem::exists(pickFile("LINEA.PCK")));

  // An old pick file of that name is replaced.
  std::filesystem::create_directories(project.dir.file("LINEDATA"));
  testsupport::WriteText(pickFile("LINEA.PCK"), "old");
  ChooseFiles({a, b});
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(form->StartSeveralLinesButton, Qt::LeftButton);
  ASSERT_FALSE(Dialogs::Shown().empty());
  EXPECT_EQ(Dialogs::Shown().front().Text,
            "all already picksfiles with the profile filename will be deleted - okay?");
  for (const char* name : {"LINEA.PCK", "LINEB.PCK"}) {
    SCOPED_TRACE(name);
    TotalLineGraphRecord back;
    std::int32_t count = 0;
    bool error = false;
    ReadBinaryPickFile(count, back, error, pickFile(name), true, false);
    ASSERT_FALSE(error);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(back.LineGraphHeader.NoOfPoints, 10);
  }
  EXPECT_EQ(Header.DataFileNames[1], b);
}

TEST_F(DataAnalysisAutoPickTest, SearchWindowIsSpannedAndTiltedInBoxOne) {
  Open();
  const int before = MarksOverWork();
  QTest::mousePress(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(2, 4));
  QTest::mouseMove(Box(), PixelOf(4, 8));
  QTest::mouseMove(Box(), PixelOf(6, 10));
  const TAutoPickParameterRecord& p = AutoPickParameters;
  EXPECT_NEAR(p.SearchStartDistance, 2, 0.2);
  EXPECT_NEAR(p.SearchStartTime, 4, 0.5);
  EXPECT_NEAR(p.SearchEndDistance, 6, 0.2);
  EXPECT_NEAR(p.SearchEndTime, 10, 0.5);
  EXPECT_EQ(p.Slope, 0);
  EXPECT_GT(MarksOverWork(), before) << "the window is drawn while dragging";

  // The right button tilts it: the lower corner at the end distance goes to
  // the cursor's time, with the button pressed and while it is held.
  QTest::mousePress(Box(), Qt::RightButton, Qt::NoModifier, PixelOf(6, 14));
  double x = 0, t = 0;
  GetAutoPickStartLine(p, 3, x, t);
  EXPECT_NEAR(t, 14, 0.5);
  EXPECT_NEAR(p.Slope, 45, 5);
  QTest::mouseMove(Box(), PixelOf(6, 16));
  GetAutoPickStartLine(p, 3, x, t);
  EXPECT_NEAR(t, 16, 0.5);
  QTest::mouseRelease(Box(), Qt::RightButton, Qt::NoModifier, PixelOf(6, 16));
  QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(6, 16));
  // The dialog shows the window at the release.
  EXPECT_NEAR(form->FirstTimeEdit->text().toDouble(), p.SearchStartTime, 1e-3);
  EXPECT_NEAR(form->EndDistanceEdit->text().toDouble(), p.SearchEndDistance, 1e-3);
  EXPECT_NEAR(form->SlopeEdit->text().toDouble(), p.Slope, 1e-3);
  EXPECT_GT(MarksOverWork(), before);
  EXPECT_EQ(PickSets.ActualPickCount, 0) << "spanning the window sets no pick";
}

TEST_F(DataAnalysisAutoPickTest, ThreeDPicksAskForAGeometryAndRedrawOnTheirBinFactors) {
  Open();
  QWidget* panel = window->PickPanel3D;
  // A line without receiver positions: "No" leaves the mode off.
  Dialogs::QueueAnswer(platform::mrNo);
  Tick(window->PickUse3DPicks);
  EXPECT_EQ(Dialogs::LastText(), "traceheader receiver geometries are all 0 - automatic acutalizing based on "
                                 "the fileheader coordinates?");
  EXPECT_FALSE(window->PickUse3DPicks->isChecked());
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(PlotWindowState.PickUse3DPicks);
  // "Yes" gives the traces the file header's coordinates.
  Dialogs::QueueAnswer(platform::mrYes);
  Tick(window->PickUse3DPicks);
  EXPECT_TRUE(window->PickUse3DPicks->isChecked());
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(PlotWindowState.PickUse3DPicks);
  const std::string line = Header.DataFileNames[1];
  const auto traces = testsupport::ReadSyntheticProfile(line);
  ASSERT_EQ(traces.size(), 10u);
  EXPECT_DOUBLE_EQ(traces[3].Header.ReceiverX, 3.0);

  // The bin factors: each calculation enables its own, either redraws.
  for (std::int32_t t : {2, 6}) {
    TPickRecord p{};
    p.TraceNo = t;
    p.Distance = t - 1;
    p.Time = 8;
    AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, p);
  }
  EXPECT_TRUE(window->PickUse3DPicksBin->isEnabled());
  EXPECT_FALSE(window->PickUse3DPicksBinExact->isEnabled());
  ASSERT_EQ(MarksOverWork(), 0);
  QTest::keyClick(window->PickUse3DPicksBin, Qt::Key_Up);
  EXPECT_EQ(window->PickUse3DPicksBin->value(), 11);
  EXPECT_GT(MarksOverWork(), 0);
  window->PickUse3DBinCalculation->setFocus();
  QTest::keyClick(window->PickUse3DBinCalculation, Qt::Key_Down);
  EXPECT_FALSE(window->PickUse3DPicksBin->isEnabled());
  EXPECT_TRUE(window->PickUse3DPicksBinExact->isEnabled());

  // 3D picks stay over an open of the next line, unless "reset 3D picks".
  struct Case {
    bool reset;
    std::int32_t kept;
  } const cases[] = {{false, 2}, {true, 0}};
  for (const Case& c : cases) {
    if (window->PickUse3DResetPicks->isChecked() != c.reset) Tick(window->PickUse3DResetPicks);
    ChooseFiles({line});
    window->rohdata1->trigger();
    EXPECT_EQ(PickSets.ActualPickCount, c.kept) << c.reset;
  }
}

} // namespace
