// Picking in the 3D window through its real controls on a 3D file that
// numpy writes with a dipping Ricker reflector of known peak times: manual
// and continuous picks on every cut kind, take-over, resets and doubles,
// the corrections against the reflector's closed form, the codes, pick
// files, pick surfaces, the cube view and the line map's xy-projection.
#include "analysis3d/CutPicks.h"
#include "analysis3d/PickSurfaceVolume.h"
#include "analysis3d/View3DState.h"
#include "cube3d/CubeScene.h"
#include "cube3d/CubeViewState.h"
#include "datafile/FileHeader.h"
#include "geometry/LineMap.h"
#include "interpretation/PickFiles.h"
#include "interpretation/PickSaveDialog.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "support/ShellTestSupport.h"
#include "volume3d/Volume3DFixture.h"
#include "volume3d/Volume3DOperations.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/analysis3d/Kor3DWindowFixture.h"
#include "windows/analysis3d/Use3DInterpolationForm.h"
#include "windows/cube3d/Cube3DForm.h"
#include "windows/geometry/IntChoiceForm.h"
#include "windows/graphics/ImageMouseView.h"
#include "windows/interpretation/PickSaveForm.h"
#include "platform/widgets/Rot3DView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextDocument>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace volume3dtest;
using platform::Dialogs;

namespace {

constexpr int kTraces = 16, kLines = 5, kSamples = 120;
constexpr double kDx = 0.5, kDy = 1.0, kDt = 0.5, kX0 = 10, kY0 = 20;

// The reflector's peak on trace t (from 1 along the lines): one sample
// later every trace, a fifth of a sample off the grid.
double PeakTime(int t) { return 15.1 + (t - 1) * kDt; }

class Kor3DAnalysisPickingTest : public Kor3DWindowTest {
protected:
  void SetUp() override {
    PickSets = TPickSetGlobals{};
    InitCodeColorTable();
    Kor3DWindowTest::SetUp();
    Settings.PlotDelay = 1;
    Settings.PickCorrectTraces = 2;
    std::filesystem::create_directories(env.dir.path() / "LINEDATA");
  }
  // numpy writes the records (154-byte header with number, sample count and
  // the line as ensemble number, then float samples); a Ricker wavelet of
  // 0.08 cycles per time unit at PeakTime on every trace.
  bool OpenReflectorFile() {
    const std::string name = (env.dir.path() / "ROHDATA" / "REFLECT.DAT").string();
    ResetFileHeaderGlobals();
    Header.DataFormatCode = 3;
    Header.DataType = 3;
    Header.SamplesPerTrace = kSamples;
    Header.TraceCount = Header.HeaderTraceCount = kTraces * kLines;
    Header.TraceIncrement = static_cast<float>(kDx);
    Header.LineIncrement = static_cast<float>(kDy);
    Header.TimeIncrement = static_cast<float>(kDt);
    Header.ProfileDirection = "X";
    Header.ProfileConstantDirection = "Y";
    SetProfileCoordinateRange(kX0, kX0 + (kTraces - 1) * kDx);
    SetConstantCoordinateRange(kY0, kY0 + (kLines - 1) * kDy);
    Header.OutputParameterFileName = ParameterFileNameOf(name);
    EXPECT_TRUE(WriteFileHeaderRecord(false));
    ResetFileHeaderGlobals();
    const std::string script = (env.dir.path() / "reflector.py").string();
    testsupport::WriteText(script,
                           "import numpy as np\n"
                           "nt, nl, ns, dt = " + std::to_string(kTraces) + ", " + std::to_string(kLines) + ", " +
                               std::to_string(kSamples) + ", 0.5\n"
                           "f = 0.08\n"
                           "rec = np.dtype([('head', 'V154'), ('s', '<f4', (ns + 1,))])\n"
                           "r = np.zeros(nt * nl, dtype=rec)\n"
                           "head = np.zeros((nt * nl, 154), dtype=np.uint8)\n"
                           "t = np.arange(ns) * dt\n"
                           "for l in range(nl):\n"
                           "  for k in range(nt):\n"
                           "    n = l * nt + k\n"
                           "    head[n, 0:12] = np.array([n + 1, ns, 0], dtype='<i4').view(np.uint8)\n"
                           "    head[n, 12:16] = np.array([l + 1], dtype='<i4').view(np.uint8)\n"
                           "    a = (np.pi * f * (t - (15.1 + k * dt))) ** 2\n"
                           "    r['s'][n, 1:] = np.round(3000 * (1 - 2 * a) * np.exp(-a))\n"
                           "r['head'] = head.view('V154').ravel()\n"
                           "r.tofile('" + name + "')\n"
                           "print(1)\n");
    if (RunPythonScript(script) != "1\n") return false;
    Dialogs::QueueModal("OpenFileDialog1", [this, name] {
      w->OpenDialogFiles = {name};
      return int(platform::mrOk);
    });
    w->rohdata1->trigger();
    return Volume3DState.Volume3DInRam[0];
  }
  // The pixel of (horizontal, vertical) of window win's cut.
  QPoint At(int win, double h, double v) const {
    std::int32_t x = 0, y = 0;
    CutAxesToPixel(win, h, v, x, y);
    return {x, y};
  }
  TImageMouseView* View(int image) const { return w->ImageViews[static_cast<std::size_t>(image)]; }
  void PickOn() {
    QTest::mouseClick(w->SpeedPick, Qt::LeftButton);
    ASSERT_TRUE(w->SpeedPick->isChecked()) << Dialogs::LastText();
    ASSERT_TRUE(w->PickPanel->isVisible());
  }
  static int Count() { return PickSets.ActualPickCount; }
  static TPickRecord& P(int i) { return PickAt(PickSets.ActualPicks, i); }
  static void Add(int trace, int line, double time, int code = 1) {
    TPickRecord p{};
    p.ShotX = p.RecX = kX0 + (trace - 1) * kDx;
    p.ShotY = p.RecY = kY0 + (line - 1) * kDy;
    p.Time = time;
    p.TraceNo = trace + (line - 1) * kTraces;
    p.Code = code;
    AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, p);
  }

};

#define OPEN_OR_SKIP()                                                                          \
  do {                                                                                          \
    if (!PythonHas("numpy", env.dir)) GTEST_SKIP() << "/usr/bin/python3 with numpy not installed"; \
    ASSERT_TRUE(OpenReflectorFile()) << Dialogs::LastText();                                     \
  } while (0)

TEST_F(Kor3DAnalysisPickingTest, PickButtonRefusesWithoutAUsable3DFile) {
  QTest::mouseClick(w->SpeedPick, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "no 3D-file loaded");
  EXPECT_EQ(Dialogs::Shown().back().Buttons, unsigned(platform::mbAbort));
  EXPECT_FALSE(w->SpeedPick->isChecked());
  OPEN_OR_SKIP();
  Volume3DState.Volume3DInRam[1] = false;
  QTest::mouseClick(w->SpeedPick, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(),
            "3D-file must have equal traces in all directions - please use option traceinterpol 3D-file");
  EXPECT_FALSE(w->SpeedPick->isChecked());
  EXPECT_FALSE(w->PickPanel->isVisible());
  Volume3DState.Volume3DInRam[1] = true;
  PickOn();
  EXPECT_TRUE(w->ShowAmplitudes->isChecked());
}

TEST_F(Kor3DAnalysisPickingTest, ManualPicksLandOnTheReflectorOfEveryCutKind) {
  OPEN_OR_SKIP();
  PickOn();
  QTest::mouseClick(w->ManualPick, Qt::LeftButton);
  w->PickAutoCorrect->setChecked(true);
  w->CorrectPicks->setCurrentIndex(k3DCorrectToMax);
  // The cut's box is shown to be clicked on.
  EXPECT_TRUE(w->ScrollBoxes[1]->isVisible());
  // y-cut of line 1: a click four samples below the peak of trace 7 moves to
  // the peak (numpy's closed form) within one sample.
  QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
  const QPoint p = At(1, kX0 + 6 * kDx, PeakTime(7) + 2.0);
  QTest::mouseClick(View(1), Qt::LeftButton, {}, p);
  ASSERT_EQ(Count(), 1);
  EXPECT_NEAR(P(1).Time, PeakTime(7), kDt);
  EXPECT_DOUBLE_EQ(P(1).ShotX, kX0 + 6 * kDx);
  EXPECT_DOUBLE_EQ(P(1).ShotY, kY0);
  EXPECT_EQ(P(1).TraceNo, 7);
  EXPECT_DOUBLE_EQ(P(1).Distance, kX0 + 6 * kDx);
  EXPECT_EQ(P(1).Code, 1);
  // The right button does not pick in the scroll view.
  QTest::mouseClick(View(1), Qt::RightButton, {}, p);
  EXPECT_EQ(Count(), 1);
  // x-cut 3: the horizontal axis is y.
  QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
  QTest::keyClick(w->TrackBar2, Qt::Key_Right);
  QTest::keyClick(w->TrackBar2, Qt::Key_Right);
  QTest::mouseClick(View(1), Qt::LeftButton, {}, At(1, kY0 + 2 * kDy, PeakTime(3) - 2.0));
  ASSERT_EQ(Count(), 2);
  EXPECT_NEAR(P(2).Time, PeakTime(3), kDt);
  EXPECT_DOUBLE_EQ(P(2).ShotX, kX0 + 2 * kDx);
  EXPECT_DOUBLE_EQ(P(2).ShotY, kY0 + 2 * kDy);
  EXPECT_EQ(P(2).TraceNo, 3 + 2 * kTraces);
  // A slice: no correction there, the time is the slice's.
  QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
  for (int i = 0; i < 9; ++i) QTest::keyClick(w->TrackBar2, Qt::Key_Right);
  QTest::mouseClick(View(1), Qt::LeftButton, {}, At(1, kX0 + 4 * kDx, kY0 + 3 * kDy));
  ASSERT_EQ(Count(), 3);
  EXPECT_DOUBLE_EQ(P(3).Time, 9 * kDt);
  EXPECT_DOUBLE_EQ(P(3).ShotX, kX0 + 4 * kDx);
  EXPECT_DOUBLE_EQ(P(3).ShotY, kY0 + 3 * kDy);
  EXPECT_EQ(P(3).TraceNo, 5 + 3 * kTraces);
  // "remove" takes the pick nearest the click.
  QTest::mouseClick(w->RemoveButton, Qt::LeftButton);
  QTest::mouseClick(View(1), Qt::LeftButton, {}, At(1, kX0 + 4 * kDx, kY0 + 3 * kDy) + QPoint(2, 1));
  EXPECT_EQ(Count(), 2);
}

TEST_F(Kor3DAnalysisPickingTest, ContinuousPicksEveryNthTraceAndTheRightButtonOfTheXYZView) {
  OPEN_OR_SKIP();
  PickOn();
  QTest::mouseClick(w->ContinuousPick, Qt::LeftButton);
  w->NthTraceEdit->setValue(3);
  QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
  const double t = 30;
  QTest::mousePress(View(1), Qt::LeftButton, {}, At(1, kX0 + 2 * kDx, t));
  for (int c = 4; c <= 10; ++c) QTest::mouseMove(View(1), At(1, kX0 + (c - 1) * kDx, t));
  std::vector<int> traces;
  for (int i = 1; i <= Count(); ++i) traces.push_back(P(i).TraceNo);
  EXPECT_EQ(traces, (std::vector<int>{3, 6, 9}));
  // Dragging back over the last pick's trace sets no second pick there.
  QTest::mouseMove(View(1), At(1, kX0 + 7 * kDx, t));
  QTest::mouseMove(View(1), At(1, kX0 + 8 * kDx, t));
  EXPECT_EQ(Count(), 3);
  QTest::mouseRelease(View(1), Qt::LeftButton, {}, At(1, kX0 + 8 * kDx, t));
  EXPECT_FALSE(CutPicks.PickDragActive);
  // n.trace below 1 acts as 1 (no division by zero).
  w->NthTraceEdit->setValue(0);
  QTest::mousePress(View(1), Qt::LeftButton, {}, At(1, kX0 + 10 * kDx, t));
  QTest::mouseMove(View(1), At(1, kX0 + 11 * kDx, t));
  QTest::mouseRelease(View(1), Qt::LeftButton, {}, At(1, kX0 + 11 * kDx, t));
  EXPECT_EQ(Count(), 5);
  EXPECT_EQ(P(5).TraceNo, 12);

  // xyz-cuts: the right button in box 3 picks on the x-cut.
  ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  QTest::mouseClick(w->ManualPick, Qt::LeftButton);
  QTest::mouseClick(w->SpeedButton25, Qt::LeftButton);
  ASSERT_TRUE(CutPicks.Windows[3].Valid);
  ASSERT_EQ(CutPicks.Windows[3].Kind, T3DCutKind::XCuts);
  const double x = CutPicks.Windows[3].CutCoordinate;
  QTest::mouseClick(View(3), Qt::LeftButton, {}, At(3, kY0 + kDy, 20));
  EXPECT_EQ(Count(), 0);
  QTest::mouseClick(View(3), Qt::RightButton, {}, At(3, kY0 + kDy, 20));
  ASSERT_EQ(Count(), 1);
  EXPECT_DOUBLE_EQ(P(1).ShotX, x);
  EXPECT_DOUBLE_EQ(P(1).ShotY, kY0 + kDy);
  EXPECT_DOUBLE_EQ(P(1).Time, 20);
}

TEST_F(Kor3DAnalysisPickingTest, TakeOverResetsAndDoubleControl) {
  OPEN_OR_SKIP();
  PickOn();
  QTest::mouseClick(w->ManualPick, Qt::LeftButton);
  QTest::mouseClick(w->SpeedButton2, Qt::LeftButton); // y-cuts, line 1 shown
  Add(4, 1, 20, 1);
  Add(5, 1, 21, 2);
  // "take over" and one cut forward: the picks of line 1 go to line 2 (the
  // press itself offers a take-over onto line 1, which has picks: No).
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(w->TakeOverPick, Qt::LeftButton);
  QTest::mouseClick(w->SpeedButton21, Qt::LeftButton);
  ASSERT_EQ(Count(), 4);
  EXPECT_DOUBLE_EQ(P(3).ShotY, kY0 + kDy);
  EXPECT_EQ(P(3).TraceNo, 4 + kTraces);
  EXPECT_DOUBLE_EQ(P(3).Time, 20);
  // Back releases "take over"; forward again onto a cut with picks asks,
  // and No changes nothing.
  QTest::mouseClick(w->SpeedButton20, Qt::LeftButton);
  EXPECT_FALSE(w->TakeOverPick->isChecked());
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(w->TakeOverPick, Qt::LeftButton);
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(w->SpeedButton21, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "picks for actual cut already exist - continue take over for this cut?");
  EXPECT_EQ(Count(), 4);
  // Step 2: from line 2 to line 4.
  w->TakeOverPick->setChecked(false);
  w->StepEdit->setText("2");
  EXPECT_EQ(View3D.CutStep, 2);
  w->TrackBar2->setValue(1); // line 2
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(w->TakeOverPick, Qt::LeftButton);
  QTest::mouseClick(w->SpeedButton21, Qt::LeftButton);
  ASSERT_EQ(Count(), 6);
  EXPECT_DOUBLE_EQ(P(5).ShotY, kY0 + 3 * kDy);
  EXPECT_EQ(P(6).TraceNo, 5 + 3 * kTraces);

  // "control all": a double 0.05 increments apart goes, one 0.2 apart stays.
  ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  Add(2, 1, 20);
  Add(2, 1, 20 + 0.05 * kDt);
  Add(3, 1, 20);
  Add(3, 1, 20 + 0.2 * kDt);
  QTest::mouseClick(w->RemoveAllDoublePicksButton, Qt::LeftButton);
  EXPECT_EQ(Count(), 3);

  // "reset" with "only act code" and "use code": only the actual code, on
  // every cut; without them everything; No keeps the picks.
  Add(7, 3, 25, 5);
  Add(7, 4, 25, 5);
  w->UsePickCode->click();
  w->ResetTakeOverOnlyActCode->click();
  w->PickCodeEdit->setValue(5);
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(w->ResetPick, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "you want to reset all picks ?");
  EXPECT_EQ(Count(), 3);
  w->ResetTakeOverOnlyActCode->click();
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(w->ResetPick, Qt::LeftButton);
  EXPECT_EQ(Count(), 3);
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(w->ResetPick, Qt::LeftButton);
  EXPECT_EQ(Count(), 0);
}

TEST_F(Kor3DAnalysisPickingTest, AutoscrollAndTheXYZTrackBarsTakeOverOnEveryStepForward) {
  OPEN_OR_SKIP();
  PickOn();
  QTest::mouseClick(w->SpeedButton2, Qt::LeftButton); // y-cuts, line 1
  Add(4, 1, 20);
  Add(6, 1, 22);
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(w->TakeOverPick, Qt::LeftButton);
  QTest::mouseClick(w->SpeedButton10, Qt::LeftButton);
  ASSERT_EQ(Count(), 2 * kLines);
  for (int line = 1; line <= kLines; ++line) EXPECT_EQ(P(2 * line).TraceNo, 6 + (line - 1) * kTraces) << line;
  // The xyz view's y bar with "mouse wheel": its window is box 1, the y-cut.
  ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  w->TakeOverPick->setChecked(false);
  QTest::mouseClick(w->SpeedButton25, Qt::LeftButton);
  w->XYZCutsMouseWheel->setChecked(true);
  const int line = w->YTrackEdit->value();
  Add(5, line, 21);
  w->TakeOverPick->setChecked(true);
  w->YTrackBar->setValue(line + 1);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(P(2).TraceNo, 5 + line * kTraces);
}

TEST_F(Kor3DAnalysisPickingTest, CorrectionButtonsAndCodes) {
  OPEN_OR_SKIP();
  PickOn();
  QTest::mouseClick(w->SpeedButton2, Qt::LeftButton); // line 1
  struct Row {
    const char* Name;
    int Item;
    QToolButton* Button;
    double Expected, Tolerance;
  };
  const double start = PeakTime(8) + 1.2;
  const Row rows[] = {
      {"correct to max.", k3DCorrectToMax, w->PickCorrectAllButton, PeakTime(8), kDt / 2},
      // The zero crossing of the Ricker wavelet before its peak.
      {"correct to zero", k3DCorrectToZero, w->PickCorrectActButton,
       PeakTime(8) - 1 / (M_PI * 0.08 * std::sqrt(2.0)), kDt / 2},
      {"up", 0, w->SpeedPickUp, start - kDt, 1e-9},
      {"down", 0, w->SpeedPickDown, start + kDt, 1e-9},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
    Add(8, 1, start);
    Add(8, 2, start); // not on the actual cut
    w->CorrectPicks->setCurrentIndex(r.Item);
    QTest::mouseClick(r.Button, Qt::LeftButton);
    EXPECT_NEAR(P(1).Time, r.Expected, r.Tolerance);
    if (r.Button == w->PickCorrectAllButton)
      EXPECT_NEAR(P(2).Time, r.Expected, r.Tolerance);
    else
      EXPECT_DOUBLE_EQ(P(2).Time, start);
  }
  // Codes: each code keeps its type and shows its colour; the list has 100
  // lines, the first for code 0 in layer-show colour 1.
  QTest::mouseClick(w->UsePickCode, Qt::LeftButton);
  EXPECT_EQ(w->PickCodeEdit->maximum(), 99);
  EXPECT_TRUE(w->ResetTakeOverOnlyActCode->isEnabled());
  w->PickCodeEdit->setValue(5);
  w->CorrectPicks->setCurrentIndex(k3DCorrectToZero);
  w->PickCodeEdit->setValue(6);
  EXPECT_EQ(w->CorrectPicks->currentIndex(), k3DCorrectNone);
  w->PickCodeEdit->setValue(5);
  EXPECT_EQ(w->CorrectPicks->currentIndex(), k3DCorrectToZero);
  EXPECT_EQ(w->PickCodeColor->property("fontColour").toUInt(), LayerCodeTable.LayerShowColors[5]);
  // Back in the window, the code shows a colour changed elsewhere.
  const std::uint32_t keptColour = LayerCodeTable.LayerShowColors[5];
  LayerCodeTable.LayerShowColors[5] = 0x123456u;
  w->FormActivate();
  EXPECT_EQ(w->PickCodeColor->property("fontColour").toUInt(), 0x123456u);
  EXPECT_EQ(w->CorrectPicks->currentIndex(), k3DCorrectToZero);
  LayerCodeTable.LayerShowColors[5] = keptColour;
  w->FormActivate();
  QTest::mouseClick(w->PickCodesShow, Qt::LeftButton);
  ASSERT_TRUE(w->PickCodeList->isVisible());
  EXPECT_EQ(w->PickCodeList->document()->blockCount(), 100);
  EXPECT_EQ(w->PickCodeList->document()->findBlockByNumber(5).text(), "5 correct to zero");
  EXPECT_EQ(w->PickCodeList->document()->findBlockByNumber(0).text(), "0 no");
  // A pick of code 5 takes code 5's type under "correct all" with "no".
  ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  Add(8, 1, start, 5);
  w->PickCodeEdit->setValue(1);
  w->CorrectPicks->setCurrentIndex(k3DCorrectNone);
  QTest::mouseClick(w->PickCorrectAllButton, Qt::LeftButton);
  EXPECT_NEAR(P(1).Time, PeakTime(8) - 1 / (M_PI * 0.08 * std::sqrt(2.0)), kDt / 2);
  QTest::mouseClick(w->PickCorrectApplyToAllCodes, Qt::LeftButton);
  EXPECT_EQ(w->PickCodeList->document()->findBlockByNumber(5).text(), "5 no");
  // The colour dialog sets the code's colour.
  Dialogs::QueueModal("ColorDialog1", [] { return int(platform::mrOk); });
  QTest::mouseClick(w->PickCodeColor, Qt::LeftButton);
  EXPECT_FALSE(w->PickCodeColor->isChecked());
  // Without codes the list goes and "only act code" is disabled.
  QTest::mouseClick(w->UsePickCode, Qt::LeftButton);
  EXPECT_FALSE(w->PickCodeList->isVisible());
  EXPECT_FALSE(w->ResetTakeOverOnlyActCode->isEnabled());
  EXPECT_EQ(w->PickCodeEdit->maximum(), 100000);
}

TEST_F(Kor3DAnalysisPickingTest, PickFilesSaveLoadAndTwoColumns) {
  OPEN_OR_SKIP();
  PickOn();
  QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
  Add(3, 2, 20.5, 4);
  Add(9, 1, 25.0, 7);
  Add(2, 4, 15.0, 2);
  const auto saved = PickSets.ActualPicks.LineGraphValues;
  Header.DataFileNames[1] = "OTHER.DAT";
  const std::string file = (env.dir.path() / "LINEDATA" / "SAVED3D.PCK").string();
  std::string slotDuringDialog;
  Dialogs::QueueModal("PickSave", [&] {
    slotDuringDialog = Header.DataFileNames[1];
    EXPECT_EQ(PickSaveControls.PickSaveMode, 1);
    TPickSave* dialog = Windows.PickSave;
    dialog->FormatItems[0]->click();
    dialog->AutomaticName->setChecked(false);
    dialog->FileNameEdit->setText("SAVED3D");
    dialog->SaveButtonClick();
    return int(platform::mrOk);
  });
  QTest::mouseClick(w->SavePick, Qt::LeftButton);
  EXPECT_EQ(slotDuringDialog, Volume3DState.Volume3DFileName[1]);
  EXPECT_EQ(Header.DataFileNames[1], "OTHER.DAT");
  ASSERT_TRUE(std::filesystem::exists(file)) << Dialogs::LastText();
  // Loaded again: every pick keeps x, y, time, code and trace (sorted by trace).
  ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  Dialogs::QueueModal("OpenFileDialog1", [&] {
    w->OpenDialogFiles = {file};
    w->OpenDialogFilterIndex = 1;
    return int(platform::mrOk);
  });
  QTest::mouseClick(w->LoadPick, Qt::LeftButton);
  EXPECT_EQ(w->OpenDialogTitle, "multi file choice");
  ASSERT_EQ(Count(), 3);
  for (int i = 1; i <= 3; ++i) {
    const TPickRecord& e = saved[static_cast<std::size_t>(i == 1 ? 1 : i == 2 ? 0 : 2)];
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(P(i).ShotX, e.ShotX);
    EXPECT_DOUBLE_EQ(P(i).ShotY, e.ShotY);
    EXPECT_DOUBLE_EQ(P(i).Time, e.Time);
    EXPECT_EQ(P(i).Code, e.Code);
    EXPECT_EQ(P(i).TraceNo, e.TraceNo);
  }
  // Three files: the first replaces, the others add; the set ends sorted.
  Dialogs::QueueModal("OpenFileDialog1", [&] {
    w->OpenDialogFiles = {file, file, file};
    w->OpenDialogFilterIndex = 1;
    return int(platform::mrOk);
  });
  QTest::mouseClick(w->LoadPick, Qt::LeftButton);
  ASSERT_EQ(Count(), 9);
  for (int i = 2; i <= 9; ++i) EXPECT_LE(P(i - 1).TraceNo, P(i).TraceNo);
  // Two columns of distance and time land on the actual cut (line 1) with
  // the actual code.
  const std::string two = (env.dir.path() / "LINEDATA" / "TWO.TXT").string();
  testsupport::WriteText(two, "11.5 20.0\n12.0 21.5\n");
  w->PickCodeEdit->setValue(9);
  Dialogs::QueueModal("OpenFileDialog1", [&] {
    w->OpenDialogFiles = {two};
    w->OpenDialogFilterIndex = 2;
    return int(platform::mrOk);
  });
  QTest::mouseClick(w->LoadPick, Qt::LeftButton);
  ASSERT_EQ(Count(), 2) << Dialogs::LastText();
  EXPECT_DOUBLE_EQ(P(1).ShotX, 11.5);
  EXPECT_DOUBLE_EQ(P(1).ShotY, kY0);
  EXPECT_DOUBLE_EQ(P(1).RecY, kY0);
  EXPECT_DOUBLE_EQ(P(2).Time, 21.5);
  EXPECT_EQ(P(2).Code, 9);
  EXPECT_FALSE(w->TakeOverPick->isChecked());
}

TEST_F(Kor3DAnalysisPickingTest, PickSurfacesFillTheCubeVolumeAndGoWhenUnticked) {
  OPEN_OR_SKIP();
  // A pick file: code 3 at trace 5 of line 2, time 10; code 7 elsewhere.
  ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  Add(5, 2, 10.0, 3);
  Add(9, 4, 20.0, 7);
  PickSets.ActualPicks.LineGraphHeader.LayerNumber = 11;
  const std::string file = (env.dir.path() / "LINEDATA" / "SURF.PCK").string();
  bool error = false;
  WritePickFile(PickSets.ActualPickCount, PickSets.ActualPicks, error, "SURF");
  ASSERT_TRUE(std::filesystem::exists(file));
  ASSERT_FALSE(error);
  const auto cells = [] {
    std::vector<std::array<int, 4>> out;
    const auto& v = PickSurfaceVolume;
    for (int i = 1; i <= v.N1(); ++i)
      for (int j = 1; j <= v.N2(); ++j)
        for (int k = 1; k <= v.Ns(); ++k)
          if (v.At(i, j, k) != 0) out.push_back({i, j, k, v.At(i, j, k)});
    return out;
  };
  const auto factors = [this](int x) {
    Dialogs::QueueModal("Use3DInterpolationForm", [this, x] {
      auto* d = w->findChild<TUse3DInterpolationForm*>();
      d->XInterGroup->button(x - 1)->click();
      d->YInterGroup->button(0)->click();
      d->ZInterGroup->button(0)->click();
      d->CloseButton->click();
      return int(platform::mrOk);
    });
  };
  const auto files = [this, file] {
    Dialogs::QueueModal("OpenFileDialog1", [this, file] {
      w->OpenDialogFiles = {file};
      return int(platform::mrOk);
    });
  };
  // Factors 1, 1, 1 without codes: one cell per pick with the layer number.
  files();
  factors(1);
  w->Picksfor3Dfile1->trigger();
  EXPECT_EQ(w->OpenDialogTitle, "multi pickfile choice");
  EXPECT_EQ(cells(), (std::vector<std::array<int, 4>>{{5, 2, 21, 11}, {9, 4, 41, 11}}));
  // Unticked: the surfaces go.
  w->Picksfor3Dfile1->trigger();
  EXPECT_FALSE(w->Picksfor3Dfile1->isChecked());
  EXPECT_EQ(PickSurfaceVolume.N1(), 1);
  // With codes "0,2-4" and x factor 4: the warning for 0, black codes get
  // navy, only code 3 is marked, over cells 4..7 in x.
  QTest::mouseClick(w->SpeedPick, Qt::LeftButton);
  w->UsePickCode->click();
  LayerCodeTable.LayerShowColors[1] = 0;
  files();
  Dialogs::QueueInput("0,2-4");
  factors(4);
  w->Picksfor3Dfile1->trigger();
  EXPECT_TRUE(HasMessage("picks with code 0 found - these will not be displayed - please change code"));
  EXPECT_EQ(LayerCodeTable.LayerShowColors[1], 0x800000u);
  EXPECT_EQ(cells(), (std::vector<std::array<int, 4>>{{4, 2, 21, 3}, {5, 2, 21, 3}, {6, 2, 21, 3}, {7, 2, 21, 3}}));
  // Cancelled file choice unticks the item.
  w->Picksfor3Dfile1->trigger();
  Dialogs::QueueModal("OpenFileDialog1", [] { return int(platform::mrCancel); });
  w->Picksfor3Dfile1->trigger();
  EXPECT_FALSE(w->Picksfor3Dfile1->isChecked());
  EXPECT_EQ(PickSurfaceVolume.N1(), 1);
}

TEST_F(Kor3DAnalysisPickingTest, ThePickCubeColoursPicksByTheirCodeWithUseCode) {
  OPEN_OR_SKIP();
  PickOn();
  QTest::mouseClick(w->ManualPick, Qt::LeftButton);
  QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
  const auto savedColours = LayerCodeTable.LayerShowColors;
  LayerCodeTable.LayerShowColors[6] = 0x123456;
  w->UsePickCode->click();
  ASSERT_TRUE(w->UsePickCode->isChecked());
  w->PickCodeEdit->setValue(7);
  QTest::mouseClick(w->PickShow3DCube, Qt::LeftButton);
  ASSERT_TRUE(TCube3DForm::Instance());
  QTest::mouseClick(View(1), Qt::LeftButton, {}, At(1, kX0 + 3 * kDx, 30));
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(P(1).Code, 7);
  const auto colours = [] {
    std::vector<std::uint32_t> out;
    for (const auto& m : TCube3DForm::Instance()->Rot3D1->Marks()) out.push_back(m.Color);
    return out;
  };
  // Code 7 takes layer colour 7.
  EXPECT_EQ(colours(), (std::vector<std::uint32_t>{0x123456}));
  // Without codes every pick is blue.
  w->UsePickCode->click();
  ASSERT_FALSE(w->UsePickCode->isChecked());
  QTest::mouseClick(View(1), Qt::LeftButton, {}, At(1, kX0 + 6 * kDx, 30));
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(colours(), (std::vector<std::uint32_t>{kCubeBlue, kCubeBlue}));
  QTest::mouseClick(w->PickShow3DCube, Qt::LeftButton);
  LayerCodeTable.LayerShowColors = savedColours;
}

TEST_F(Kor3DAnalysisPickingTest, PickCubeAndXYProjectionFollowTheirBoxes) {
  OPEN_OR_SKIP();
  PickOn();
  QTest::mouseClick(w->ManualPick, Qt::LeftButton);
  QTest::mouseClick(w->PickShow3DCube, Qt::LeftButton);
  ASSERT_TRUE(TCube3DForm::Instance());
  EXPECT_EQ(CubeView.Cube3DDataType, 1);
  QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
  QTest::mouseClick(View(1), Qt::LeftButton, {}, At(1, kX0 + 3 * kDx, 30));
  EXPECT_EQ(Count(), 1);
  QTest::mouseClick(w->PickShow3DCube, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(TCube3DForm::Instance() && TCube3DForm::Instance()->isVisible());
  // The line map in its "show pick xy-projection" mode 4.
  QTest::mouseClick(w->PickShowXYProjection, Qt::LeftButton);
  ASSERT_TRUE(Windows.IntChoiceForm);
  EXPECT_TRUE(Windows.IntChoiceForm->isVisible());
  EXPECT_EQ(LineMap.LineChoiceMode, 4);
  EXPECT_EQ(Windows.IntChoiceForm->windowTitle(), "show pick xy-projection");
  EXPECT_EQ(LineMap.MapPickCount, 1);
  QTest::mouseClick(View(1), Qt::LeftButton, {}, At(1, kX0 + 9 * kDx, 30));
  EXPECT_EQ(LineMap.MapPickCount, 2);
  // Every replot draws the projection again: reset all picks, and it is empty.
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(w->ResetPick, Qt::LeftButton);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(LineMap.MapPickCount, 0);
  Windows.IntChoiceForm->close();
  EXPECT_FALSE(w->PickShowXYProjection->isChecked());
}

} // namespace
