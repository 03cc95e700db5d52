// The plot options dialog, offscreen: the scale/range rule, the option
// cascades, the caller codes and redraws, the transfer of the controls and
// the parameter-file write.
#include "PlotFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/UnitFactors.h"
#include "graphics/PaletteColourEditing.h"
#include "graphics/TraceDrawing.h"
#include "model/DisplayWindows.h"
#include "model/HeaderState.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"
#include "windows/graphics/ComboBoxClicks.h"
#include "windows/graphics/PaletteEditorForm.h"
#include "windows/graphics/PlotOptionsForm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::Dialogs;

// What the redraw entries of the callers were asked to do.
struct TRedrawLog {
  // Entries are kept in call order, and the tests compare the whole list, so both a surplus redraw
  // and a swapped order fail.
  std::vector<std::string> Calls;
  // Replaces four entries of the hooks kept for this caller code and leaves the others, such as
  // DistortionFree, as they are. The lambdas hold a pointer to this log, so the log must neither
  // move nor end while the hooks can still be called. Entries from before the call stay in Calls.
  void Install(std::int32_t code) {
    auto& hooks = PlotOptionsCallerHooks(code);
    hooks.RecreateAppPalette = [this] { Calls.push_back("palette"); };
    hooks.Reset = [this] { Calls.push_back("reset"); };
    hooks.Replot = [this] { Calls.push_back("replot"); };
    hooks.VerticalScroll = [this](int w) { Calls.push_back("scroll" + std::to_string(w)); };
  }
};

// Gives each test a new dialog on freshly reset globals. The dialog works on global settings, so a
// value left over from one test would otherwise show up in the controls of the next.
class PlotOptionsFormTest : public ::testing::Test {
protected:
  // The form is made last, so that its constructor meets the reset globals and not those of the
  // test before.
  void SetUp() override {
    plottest::ResetPlotGlobals();
    PlotOptionsGlobals = TPlotOptionsGlobals{};
    PaletteColourEditing = TPaletteColourEditingGlobals{};
    TraceHeaderArrays.PrimaryTraceGains.clear();
    form = std::make_unique<TPlotOptions>();
  }
  // The form goes first, while the globals it works on still hold the state of the test. Some
  // tests store lambdas in PlotOptionsGlobals that refer to their own local variables; those
  // locals are gone by now, and the reset drops the lambdas with them.
  void TearDown() override {
    form.reset();
    PlotOptionsGlobals = TPlotOptionsGlobals{};
    Dialogs::Reset();
  }

  // Opens the dialog as a caller does.
  void Open(TPlotOptionsSender sender) { form->ShowFor(sender); }
  // Acts like a user who types a text and leaves the field. QLineEdit::setText emits textChanged
  // but not editingFinished, so the second signal is sent by hand; tests that need only the text
  // call setText directly.
  void Type(QLineEdit* edit, const char* text) {
    edit->setText(text);
    emit edit->editingFinished();
  }
  // The event goes straight to the form, so the test does not depend on which widget has the
  // focus. sendEvent delivers at once, so the key may live on the stack and its effects can be
  // checked right after the call.
  void PressEscape() {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &key);
  }

  std::unique_ptr<TPlotOptions> form;
  // As a member the log outlives the form, which TearDown destroys before the members of the
  // fixture go.
  TRedrawLog log;
};

// ---------------------------------------------------------------------------
// The scale and clip-range rule.

TEST(PlotOptionsScaleRule, RangeGivesZeroLevelAndScaleAndBack) {
  // The tests of this group use plain TEST without the fixture, as the rule works on the globals
  // alone and needs no dialog. Each must therefore reset the globals itself.
  plottest::ResetPlotGlobals();
  PlotSettings.ClipMinValue = -1000;
  PlotSettings.ClipMaxValue = 1000;
  // True derives zero level and scale from the range: the level is the middle, (-1000 + 1000) / 2
  // = 0, and the scale is 4096 / span = 4096 / 2000 = 2.048.
  SyncPlotScaleAndClipRange(true);
  EXPECT_FLOAT_EQ(Header.AmplitudeZeroLevel, 0.0f);
  EXPECT_FLOAT_EQ(Header.PlotScale, 2.048f);
  // The range is wiped first, so that the values checked below can come only from the scale and
  // the zero level.
  PlotSettings.ClipMinValue = PlotSettings.ClipMaxValue = 0;
  // False goes the other way: the ends lie half a span, 2048 / 2.048 = 1000, on either side of the
  // zero level.
  SyncPlotScaleAndClipRange(false);
  // The span is at least 100, so the ends are whole numbers again.
  EXPECT_EQ(PlotSettings.ClipMinValue, -1000.0f);
  EXPECT_EQ(PlotSettings.ClipMaxValue, 1000.0f);
}

TEST(PlotOptionsScaleRule, DegenerateInputsLeaveTheOtherSideAlone) {
  plottest::ResetPlotGlobals();
  // A scale of 0 has no finite span (4096 / 0), so the range must stay as it was.
  Header.PlotScale = 0;
  PlotSettings.ClipMinValue = -7;
  PlotSettings.ClipMaxValue = 9;
  SyncPlotScaleAndClipRange(false);
  EXPECT_EQ(PlotSettings.ClipMinValue, -7.0f);
  EXPECT_EQ(PlotSettings.ClipMaxValue, 9.0f);

  Header.PlotScale = 3;
  // A range of width 0 gives no scale, so the 3 stays. Its middle is still defined, and the zero
  // level follows it: (5 + 5) / 2 = 5.
  PlotSettings.ClipMinValue = PlotSettings.ClipMaxValue = 5;
  SyncPlotScaleAndClipRange(true);
  EXPECT_EQ(Header.PlotScale, 3.0f);
  EXPECT_EQ(Header.AmplitudeZeroLevel, 5.0f);
}

TEST(PlotOptionsScaleRule, NarrowRangeKeepsFractions) {
  plottest::ResetPlotGlobals();
  // The span is 4096 / 2048 = 2, so the ends lie 1 below and 1 above the level of 0.25. Rounding
  // to whole numbers would spoil so narrow a range.
  Header.PlotScale = 2048;
  Header.AmplitudeZeroLevel = 0.25f;
  SyncPlotScaleAndClipRange(false);
  EXPECT_FLOAT_EQ(PlotSettings.ClipMinValue, -0.75f);
  EXPECT_FLOAT_EQ(PlotSettings.ClipMaxValue, 1.25f);
  // 4096 / 41 = 99.9: the span stays below 100 and is not rounded.
  Header.PlotScale = 41;
  // Half of 99.9024 is 49.9512, which gives 0.3 - 49.9512 = -49.6512 and 0.3 + 49.9512 = 50.2512.
  Header.AmplitudeZeroLevel = 0.3f;
  SyncPlotScaleAndClipRange(false);
  EXPECT_NEAR(PlotSettings.ClipMinValue, -49.6512f, 1e-3);
  EXPECT_NEAR(PlotSettings.ClipMaxValue, 50.2512f, 1e-3);
  // 4096 / 40.96 = 100: rounded.
  Header.PlotScale = 40.96f;
  // The level is still 0.3, so the unrounded ends would be -49.7 and 50.3; they become -50 and 50.
  SyncPlotScaleAndClipRange(false);
  EXPECT_EQ(PlotSettings.ClipMinValue, -50.0f);
  EXPECT_EQ(PlotSettings.ClipMaxValue, 50.0f);
}

TEST(PlotOptionsScaleRule, FillBoxItemsAndStoredModes) {
  plottest::ResetPlotGlobals();
  struct TCase {
    int stored;
    int item;
  };
  // The values 100, -100, 0 and 2 have items of their own; the other values here go by their sign
  // alone. The mapping loses detail: 50 and 1 both show item 1, and -5 and -1 both show item 2.
  for (const TCase c : {TCase{50, 1}, TCase{1, 1}, TCase{-100, 0}, TCase{100, 0}, TCase{-5, 2}, TCase{-1, 2},
                        TCase{0, 3}, TCase{2, 4}})
    EXPECT_EQ(FillBoxItemOfMode(c.stored), c.item) << c.stored;
  // Indexed by item. Each written mode leads back to its own item in the cases above, but a stored
  // mode need not survive the trip: 50 shows item 1 and would be written as 1, and -100 shows item
  // 0 and would be written as 100.
  const int written[] = {100, 1, -1, 0, 2};
  for (int item = 0; item < 5; ++item)
    EXPECT_EQ(FillModeOfFillBoxItem(item), written[item]);
}

// ---------------------------------------------------------------------------
// Settings to controls and back.

TEST_F(PlotOptionsFormTest, ShowsStoredFillModesAndTheClipRange) {
  // One value for each of the items 1, 0, 2 and 3, this time checked through the text the user
  // sees.
  for (const auto& [stored, text] : std::vector<std::pair<int, const char*>>{
           {50, "positive"}, {-100, "no"}, {-5, "negative"}, {0, "colors"}}) {
    Header.WiggleFillMode = stored;
    form->ShowPlotOptionControls();
    EXPECT_EQ(form->FillBox->currentText().toStdString(), text) << stored;
  }
  // The range is not set here at all: showing the controls has to derive it from the scale, 4096 /
  // 2.048 = 2000 around level 0.
  Header.PlotScale = 2.048f;
  Header.AmplitudeZeroLevel = 0;
  form->ShowPlotOptionControls();
  EXPECT_EQ(form->PointMinValueEdit->text().toStdString(), "-1000");
  EXPECT_EQ(form->PointMaxValueEdit->text().toStdString(), "1000");
}

TEST_F(PlotOptionsFormTest, LeavingMinAndMaxSetsZeroLevelAndScale) {
  Open(TPlotOptionsSender::DataAnalysis);
  // Both ends are needed before the result is the expected one: the scale of 4096 / 2000 = 2.048
  // holds only once the maximum has been left as well.
  Type(form->PointMinValueEdit, "-1000");
  Type(form->PointMaxValueEdit, "1000");
  EXPECT_FLOAT_EQ(Header.PlotScale, 2.048f);
  EXPECT_EQ(form->PlotscaleEdit->text().toStdString(), "2.048");
  EXPECT_EQ(form->AmplitudeZeroLevelEdit->text().toStdString(), "0");
  // A lone "-" is no number yet: the range stays.
  Type(form->PointMinValueEdit, "-");
  EXPECT_EQ(PlotSettings.ClipMinValue, -1000.0f);
}

TEST_F(PlotOptionsFormTest, ReadTakesEveryFieldWithItsRounding) {
  Open(TPlotOptionsSender::DataAnalysis);
  form->XScaleEdit->setText("2.5");
  form->YScaleEdit->setText("0.5");
  form->PlotscaleEdit->setText("12");
  form->WiggleScaleEdit->setText("0.25");
  form->WiggleClipEdit->setText("40.5");
  // 3.5 becomes 4 under the same rule that turns the 40.5 above into 40: a half goes to the even
  // neighbour.
  form->NthTraceEdit->setText("3.5");
  form->TickNumberEdit->setText("7");
  // Item 2 is stored as mode -1, see FillModeOfFillBoxItem.
  form->FillBox->setCurrentIndex(2);
  ASSERT_TRUE(form->ReadPlotOptionControls());
  EXPECT_EQ(PlotSettings.ZoomX, 2.5f);
  EXPECT_EQ(PlotSettings.ZoomY, 0.5f);
  EXPECT_EQ(Header.PlotScale, 12.0f);
  EXPECT_EQ(Header.WiggleScale, 0.25f);
  EXPECT_EQ(Header.WiggleClip, 40); // halves to even
  EXPECT_EQ(Header.PlotEveryNthTrace, 4);
  EXPECT_EQ(PlotSettings.TickNumber, 7);
  EXPECT_EQ(Header.WiggleFillMode, -1);

  // With normalised traces the same edits feed the normalised scales.
  form->Tracenormalize->setChecked(true);
  // The texts are set after the box is checked, so it does not matter what its handler may have
  // put into the edits.
  form->PlotscaleEdit->setText("3");
  form->WiggleScaleEdit->setText("6.5");
  ASSERT_TRUE(form->ReadPlotOptionControls());
  EXPECT_EQ(PlotSettings.PlotScaleNorm, 3.0f);
  // The normalised wiggle scale is a whole number, so 6.5 goes to the even 6, whereas WiggleScale
  // above kept its 0.25.
  EXPECT_EQ(Header.WiggleScaleNorm, 6);
  // The 12 comes from the first transfer. The edit now feeds PlotScaleNorm, and the plain scale
  // must not be overwritten with 3.
  EXPECT_EQ(Header.PlotScale, 12.0f);
}

TEST_F(PlotOptionsFormTest, BadNumberStopsTheTransferAndKeepsTheDialogOpen) {
  TRedrawLog log1;
  log1.Install(kPlotCallerDataAnalysis);
  Open(TPlotOptionsSender::DataAnalysis);
  form->Grid->setChecked(true);
  // The three fields are chosen for their place in the order of reading: the x scale comes before
  // the plot scale and the wiggle clip after it. This shows that a failing transfer stops midway
  // and does not undo what it has already taken.
  form->XScaleEdit->setText("2");
  form->PlotscaleEdit->setText("abc");
  form->WiggleClipEdit->setText("50");
  form->ClosePlotOptionsClick();
  EXPECT_EQ(Dialogs::LastText(), "'abc' is not a valid floating point value");
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(PlotSettings.ZoomX, 2.0f); // taken before the bad field
  EXPECT_EQ(Header.PlotScale, 1.0f);   // the bad field and after keep theirs
  EXPECT_EQ(Header.WiggleClip, 100);
  EXPECT_TRUE(log1.Calls.empty());
  // The flag must survive the failed attempt. If it were cleared here, the next Close would find
  // nothing changed and would skip the redraw.
  EXPECT_TRUE(PlotOptionsGlobals.PlotOptionsChanged);
  // Once corrected, Close applies and redraws.
  form->PlotscaleEdit->setText("4");
  form->ClosePlotOptionsClick();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(Header.PlotScale, 4.0f);
  // A changed grid alone gives only palette and replot, see CloseRedrawsOnlyWhenSomethingChanged.
  // The scroll of window 1 comes on top because the x scale has changed too.
  EXPECT_EQ(log1.Calls, (std::vector<std::string>{"palette", "replot", "scroll1"}));
}

// ---------------------------------------------------------------------------
// Option handlers and their cascades.

TEST_F(PlotOptionsFormTest, PointmodeSetsTheTraceStepUnlessTraceHeaderDistances) {
  Open(TPlotOptionsSender::DataAnalysis);
  form->PlotmodeBox->setCurrentText("Wigglemode");
  // Setting the text in code does not count as a pick by the user, for which QComboBox emits
  // activated, so the handler is called directly.
  form->PlotmodeBoxChange();
  EXPECT_EQ(Header.PlotMode, "Wigglemode");
  EXPECT_TRUE(Header.ShowWiggleInPointMode);
  EXPECT_EQ(Header.PlotEveryNthTrace, 1);
  EXPECT_TRUE(form->ShowWiggle->isChecked());
  EXPECT_EQ(Header.ShowWiggleText, "LINIE");

  form->PlotmodeBox->setCurrentText("Pointmode");
  form->PlotmodeBoxChange();
  // Point mode draws every tenth trace by default and switches the wiggle line off; wiggle mode
  // above sets a step of 1 and switches it on.
  EXPECT_EQ(Header.PlotEveryNthTrace, 10);
  EXPECT_EQ(form->NthTraceEdit->text().toStdString(), "10");
  EXPECT_FALSE(Header.ShowWiggleInPointMode);
  EXPECT_EQ(Header.ShowWiggleText, "NOLINIE");

  // With distances from the trace headers, point mode gets the values of wiggle mode: step 1 and
  // the wiggle line on.
  form->TraceHeaderDist->setChecked(true);
  form->PlotmodeBoxChange();
  EXPECT_EQ(Header.PlotEveryNthTrace, 1);
  EXPECT_TRUE(Header.ShowWiggleInPointMode);
}

// The dialog shows the mode in use whenever it is shown, also when it is
// shown again while open behind another window (no activation then);
// picking the mode in use keeps the trace step, a change sets it by rule.
TEST_F(PlotOptionsFormTest, ShowingAgainShowsTheModeInUseAndPickingItKeepsTheTraceStep) {
  // A second window that can take the activation away, so that the next show reaches the form
  // while it is open and inactive.
  QWidget other;
  other.show();
  Open(TPlotOptionsSender::DataAnalysis);
  QCoreApplication::processEvents();
  other.activateWindow();
  QCoreApplication::processEvents();
  // The 2D window switches to wiggles of every third trace; its "Options"
  // shows the dialog again.
  Header.PlotMode = "Wigglemode";
  // A step of 3 is neither the 1 of wiggle mode nor the 10 of point mode, so a handler that
  // applied its rule here would be noticed.
  Header.PlotEveryNthTrace = 3;
  Open(TPlotOptionsSender::DataAnalysis);
  QCoreApplication::processEvents();
  EXPECT_EQ(form->PlotmodeBox->currentText().toStdString(), "Wigglemode");
  EXPECT_EQ(form->NthTraceEdit->text().toStdString(), "3");

  // Goes through the list of the box as a user does, unlike the direct handler call in the test
  // before, because the point is what happens when the pick changes nothing.
  ASSERT_TRUE(widgettest::ChooseFromList(form->PlotmodeBox, "Wigglemode"));
  EXPECT_EQ(Header.PlotEveryNthTrace, 3);
  EXPECT_EQ(form->NthTraceEdit->text().toStdString(), "3");
  ASSERT_TRUE(widgettest::ChooseFromList(form->PlotmodeBox, "Pointmode"));
  EXPECT_EQ(Header.PlotMode, "Pointmode");
  EXPECT_EQ(Header.PlotEveryNthTrace, 10);
  ASSERT_TRUE(widgettest::ChooseFromList(form->PlotmodeBox, "Wigglemode"));
  // The step set by the rule for wiggle mode, not the 3 that was in use before the detour through
  // point mode.
  EXPECT_EQ(Header.PlotEveryNthTrace, 1);

  // Closed, and opened after a point-mode profile was loaded.
  QTest::mouseClick(form->ClosePlotOptions, Qt::LeftButton);
  ASSERT_FALSE(form->isVisible());
  Header.PlotMode = "Pointmode";
  Open(TPlotOptionsSender::DataAnalysis);
  EXPECT_EQ(form->PlotmodeBox->currentText().toStdString(), "Pointmode");
}

TEST_F(PlotOptionsFormTest, AgcAndEnergyDecayAreNeverBothOn) {
  Open(TPlotOptionsSender::DataAnalysis);
  form->AGCGain->setChecked(true);
  EXPECT_TRUE(form->AGCWindowEdit->isEnabled());
  // A single click has to carry through to the other box, its setting and the edit fields of both
  // options, with no further call from the test.
  form->EnergyDecay->setChecked(true);
  EXPECT_FALSE(form->AGCGain->isChecked());
  EXPECT_FALSE(PlotSettings.AGCGain);
  EXPECT_TRUE(PlotSettings.EnergyDecay);
  EXPECT_FALSE(form->AGCWindowEdit->isEnabled());
  EXPECT_TRUE(form->DataScaleEdit->isEnabled());
  form->AGCGain->setChecked(true);
  EXPECT_FALSE(form->EnergyDecay->isChecked());
  EXPECT_FALSE(PlotSettings.EnergyDecay);
  // Both set from outside: showing the settings resolves them.
  PlotSettings.AGCGain = false;
  PlotSettings.EnergyDecay = true;
  form->AGCGain->setChecked(false);
  PlotSettings.AGCGain = true;
  form->ShowPlotOptionControls();
  // Only the exclusion is fixed here, for the settings as well as the boxes; which of the two
  // options wins is left open.
  EXPECT_FALSE(PlotSettings.AGCGain && PlotSettings.EnergyDecay);
  EXPECT_FALSE(form->AGCGain->isChecked() && form->EnergyDecay->isChecked());
}

TEST_F(PlotOptionsFormTest, RotationAndFlipsCascade) {
  Open(TPlotOptionsSender::DataAnalysis);
  form->UseReductionVelocity->setChecked(true);
  form->FlipYAxis->setChecked(true);
  // Rotation drops two options set just before, the y flip and the reduction velocity. Box and
  // setting are checked separately because a cascade that reached only one of them would leave the
  // dialog out of step with the plot.
  form->Rotate90Degree->setChecked(true);
  EXPECT_TRUE(PlotSettings.Rotate90Degree);
  EXPECT_FALSE(form->FlipYAxis->isChecked());
  EXPECT_FALSE(PlotSettings.FlipYAxis);
  EXPECT_FALSE(PlotSettings.UseReductionVelocity);
  // The two flags tell the later redraw that more than the contents of the plot has changed.
  EXPECT_TRUE(PlotOptionsGlobals.PlotGeometryChanged);
  EXPECT_TRUE(PlotOptionsGlobals.PlotLayoutChanged);

  // The exclusion also works in the other direction: the y flip ends the rotation.
  form->FlipYAxis->setChecked(true);
  EXPECT_FALSE(form->Rotate90Degree->isChecked());
  EXPECT_FALSE(PlotSettings.Rotate90Degree);

  // The flips exclude each other too, so the x flip replaces the y flip set just before.
  form->FlipXAxis->setChecked(true);
  EXPECT_TRUE(PlotSettings.FlipXAxis);
  EXPECT_FALSE(PlotSettings.FlipYAxis);
  EXPECT_FALSE(form->FlipYAxis->isChecked());
}

TEST_F(PlotOptionsFormTest, ThePlotsOwnChangesRunTheClickHandlers) {
  Open(TPlotOptionsSender::DataAnalysis);
  form->FlipXAxis->setChecked(true);
  SetPlotOptionFlipXAxis(false);
  EXPECT_FALSE(form->FlipXAxis->isChecked());
  form->Rotate90Degree->setChecked(true);
  EXPECT_FALSE(form->NonLinearDepthAxis->isEnabled());
  // The axis box being enabled again is the proof that the click handler ran. Merely unchecking
  // the rotation box would leave it disabled.
  SetPlotOptionRotate90Degree(false);
  EXPECT_FALSE(form->Rotate90Degree->isChecked());
  EXPECT_TRUE(form->NonLinearDepthAxis->isEnabled());
  SetElevationReferenceText("12.5");
  EXPECT_EQ(form->ElevationReferenceEdit->text().toStdString(), "12.5");
  // 12.5 has an exact float value, so the text can be compared after conversion without a
  // tolerance.
  EXPECT_EQ(ElevationReferenceValue(), 12.5f);
}

TEST_F(PlotOptionsFormTest, LayerShowRefusesRotationAndFlip) {
  Open(TPlotOptionsSender::DataAnalysis);
  // Set after the dialog is open, so the refusal has to look at the state at the time of the click
  // and not at the time of showing.
  PlotWindowState.SpeedLayerShow = true;
  form->Rotate90Degree->setChecked(true);
  form->FlipYAxis->setChecked(true);
  EXPECT_FALSE(PlotSettings.Rotate90Degree);
  EXPECT_FALSE(PlotSettings.FlipYAxis);
  // The boxes show the settings, not the refused click.
  EXPECT_FALSE(form->Rotate90Degree->isChecked());
  EXPECT_FALSE(form->FlipYAxis->isChecked());
}

TEST_F(PlotOptionsFormTest, ControlOnlyOptionsAreMirroredForTheRenderers) {
  Open(TPlotOptionsSender::DataAnalysis);
  form->AutoInterpolation->setChecked(true);
  form->IgnoreMinColorForAutointerpolation->setChecked(true);
  form->ShowIsolines->setChecked(true);
  form->IsolinesIncrementEdit->setText("5");
  form->XAxisName->setChecked(true);
  form->XAxisEdit->setText("offset");
  form->ManualAxisIncrements->setChecked(true);
  // These checks come before any transfer of the controls: the settings must follow a click or a
  // typed text at once.
  EXPECT_TRUE(PlotSettings.IgnoreMinColorForAutointerpolation);
  EXPECT_TRUE(PlotSettings.ShowIsolines);
  // Mirrored as text, not as a number.
  EXPECT_EQ(PlotSettings.IsolinesIncrementEdit, "5");
  EXPECT_EQ(PlotSettings.UserXAxisText, "offset");
  EXPECT_TRUE(PlotSettings.ManualAxisIncrements);
  EXPECT_TRUE(form->DxEdit->isEnabled());
  // Header.XAxisName is looked at only after the transfer, while UserXAxisText had the same text
  // without one.
  ASSERT_TRUE(form->ReadPlotOptionControls());
  EXPECT_EQ(Header.XAxisName, "offset");

  // Isolines belong to point mode.
  Header.PlotMode = "Wigglemode";
  // The box is still checked from above, and checking a checked box emits no signal. It has to be
  // cleared first, or the handler that refuses isolines would not run.
  form->ShowIsolines->setChecked(false);
  form->ShowIsolines->setChecked(true);
  EXPECT_FALSE(form->ShowIsolines->isChecked());
  EXPECT_FALSE(PlotSettings.ShowIsolines);
}

TEST_F(PlotOptionsFormTest, ManualIncrementsAndRangeGoToEveryWindow) {
  Open(TPlotOptionsSender::DataAnalysis);
  form->ManualAxisIncrements->setChecked(true);
  form->DxEdit->setText("2");
  form->dyEdit->setText("10");
  form->DzEdit->setText("0.5");
  form->ManualScaling->setChecked(true);
  EXPECT_TRUE(Header.ManualPlotRange);
  // isHidden tells whether this widget itself was hidden, whatever the state of its parents, so it
  // tests the decision of the form alone.
  EXPECT_FALSE(form->GroupBox2->isHidden());
  form->XminEdit->setText("1");
  form->XmaxEdit->setText("8");
  form->YMinEdit->setText("0");
  form->YMaxEdit->setText("30");
  ASSERT_TRUE(form->ReadPlotOptionControls());
  // Display windows count from 1, and kDisplayWindowCount is itself a valid index.
  for (int w = 1; w <= kDisplayWindowCount; ++w) {
    EXPECT_EQ(DisplayWindows.WindowAxisIncrementX[w], 2.0f) << w;
    EXPECT_EQ(DisplayWindows.WindowAxisIncrementY[w], 10.0f) << w;
    EXPECT_EQ(DisplayWindows.WindowAxisIncrementZ[w], 0.5f) << w;
    EXPECT_EQ(DisplayWindows.PlotXMin[w], 1.0f) << w;
    EXPECT_EQ(DisplayWindows.PlotYMax[w], 30.0f) << w;
  }
}

TEST_F(PlotOptionsFormTest, WithoutManualScalingCloseRestoresTheFullRanges) {
  testsupport::TempDir dir;
  plottest::TProfileLayout a, b;
  // Trace count, trace step and sample count are set apart from the default layout used for the
  // first file, so that the two profiles have different extents.
  b.Traces = 30;
  b.TraceIncrement = 0.5f;
  b.Samples = 50;
  const std::string fileA = plottest::WriteProfile(dir.str(), "A.DAT", a);
  const std::string fileB = plottest::WriteProfile(dir.str(), "B.03T", b);
  Header.DataFileNames[1] = fileA;
  Header.DataFileNames[2] = fileB;
  // Side by side, so that each window keeps the range of its own profile.
  DisplayWindows.VerticalSplit = true;
  // Indexed by window number; element 0 is unused.
  std::array<float, 3> fullXMax{}, fullYMax{};
  for (int w = 1; w <= 2; ++w) {
    ReadHeaderOfDataFileKeepDisplay(w);
    fullXMax[w] = DisplayWindows.PlotXMax[w];
    fullYMax[w] = DisplayWindows.PlotYMax[w];
    // The full extent is noted first and then cut down to 3 and 4, values that Close has to undo.
    DisplayWindows.PlotXMax[w] = 3;
    DisplayWindows.PlotYMax[w] = 4;
  }
  // With equal extents the loop below could not tell whether a window got back its own range or
  // that of the other.
  ASSERT_NE(fullXMax[1], fullXMax[2]);
  Open(TPlotOptionsSender::DataAnalysis);
  form->ClosePlotOptionsClick();
  for (int w = 1; w <= 2; ++w) {
    EXPECT_EQ(DisplayWindows.PlotXMax[w], fullXMax[w]) << w;
    EXPECT_EQ(DisplayWindows.PlotYMax[w], fullYMax[w]) << w;
  }
  // The header globals describe slot 1 again.
  EXPECT_EQ(Header.TraceCount, 10);
  EXPECT_EQ(Header.FourthParameterFileName, ParameterFileNameOf(fileA));
}

TEST_F(PlotOptionsFormTest, DisplaySplitChoices) {
  Open(TPlotOptionsSender::DataAnalysis);
  form->ShowSecondLine->setChecked(true);
  form->DisplaySplitBox->SetItemIndex(1);
  EXPECT_TRUE(DisplayWindows.HorizontalSplit);
  EXPECT_FALSE(form->OverlayPredefinedPalettes->isEnabled());
  EXPECT_TRUE(PlotOptionsGlobals.PlotLayoutChanged);
  // No split with at most two lines: the second line is laid over the first
  // only when asked again.
  form->DisplaySplitBox->SetItemIndex(3);
  EXPECT_FALSE(DisplayWindows.HorizontalSplit || DisplayWindows.VerticalSplit || DisplayWindows.OverlaySplit);
  EXPECT_FALSE(form->ShowSecondLine->isChecked());
  EXPECT_FALSE(PlotSettings.ShowSecondLine);

  // With more than two lines displayed, the same positions get another meaning: item 3, which was
  // no split above, now stands for a combined split.
  DisplayWindows.DisplayedLineCount = 4;
  form->ShowPlotOptionControls();
  EXPECT_EQ(form->DisplaySplitBox->ItemText(2), "ver./hor.split");
  EXPECT_EQ(form->DisplaySplitBox->ItemText(3), "hor./ver.split");
}

TEST_F(PlotOptionsFormTest, PointmodeScalingItems) {
  Open(TPlotOptionsSender::DataAnalysis);
  // A zoom other than 1 shows whether the edit below still displays the zoom factor.
  PlotSettings.ZoomX = 3;
  form->PointmodeScale->SetItemIndex(2);
  EXPECT_TRUE(PlotSettings.PixelsPerTraceMode);
  EXPECT_TRUE(PlotSettings.PixelsPerSampleMode);
  // In this mode the edit stands for WindowScaleX3D and no longer for ZoomX, so it shows 1
  // although the zoom is 3. The transfer follows the same switch: the 4 goes to the window scale
  // and the zoom keeps its 3.
  EXPECT_EQ(form->XScaleEdit->text().toStdString(), "1");
  EXPECT_FALSE(form->YScaleEdit->isEnabled());
  form->XScaleEdit->setText("4");
  ASSERT_TRUE(form->ReadPlotOptionControls());
  EXPECT_EQ(PlotSettings.WindowScaleX3D, 4.0f);
  EXPECT_EQ(PlotSettings.ZoomX, 3.0f);
  form->PointmodeScale->SetItemIndex(0);
  EXPECT_FALSE(PlotSettings.PixelsPerTraceMode);
  EXPECT_FALSE(PlotSettings.PixelsPerSampleMode);
  EXPECT_TRUE(form->YScaleEdit->isEnabled());
  EXPECT_TRUE(PlotOptionsGlobals.PlotLayoutChanged);
}

TEST_F(PlotOptionsFormTest, DepthAxisBoxesAndTheNonLinearAxis) {
  Open(TPlotOptionsSender::DataAnalysis);
  // "time/depth conv." switches the depth axis where "DepthAxis" is hidden.
  form->UseDepthAxis3D->setChecked(true);
  EXPECT_TRUE(PlotSettings.ShowDepthAxis);
  EXPECT_TRUE(form->Depthaxis->isChecked());
  EXPECT_TRUE(form->NonLinearDepthAxis->isEnabled());

  std::string askedFolder;
  // Stands in for the file dialog. Returning false means that the user cancelled, and the box must
  // then uncheck itself and leave no file name behind.
  PlotWindowState.OpenVelocityFileDialog = [&](std::string& name, const std::string& folder,
                                               const std::string&) {
    askedFolder = folder;
    return false;
  };
  Settings.ProjectDirectory = "/proj";
  form->NonLinearDepthAxis->setChecked(true);
  // The dialog starts in the ROHDATA folder below the project directory.
  EXPECT_EQ(askedFolder, "/proj/ROHDATA");
  EXPECT_FALSE(form->NonLinearDepthAxis->isChecked());
  EXPECT_TRUE(PlotSettings.DepthAxisVelocityFile.empty());

  // This time a file is chosen: the name goes back through the reference and the result is true.
  PlotWindowState.OpenVelocityFileDialog = [](std::string& name, const std::string&, const std::string&) {
    name = "/proj/ROHDATA/model.vel";
    return true;
  };
  form->NonLinearDepthAxis->setChecked(true);
  EXPECT_TRUE(PlotSettings.NonLinearDepthAxis);
  EXPECT_EQ(PlotSettings.DepthAxisVelocityFile, "/proj/ROHDATA/model.vel");
  // A non-linear depth axis rules out the elevation axis, so its box is disabled and its setting
  // is off.
  EXPECT_FALSE(form->ElevationAxis->isEnabled());
  EXPECT_FALSE(PlotSettings.ElevationAxisEnabled);
}

TEST_F(PlotOptionsFormTest, VelocityEditReachesTheDataAnalysisWindow) {
  std::string velocityEdit, hypEdit;
  // Both functions take the place of edit fields in other windows and only note the text they are
  // handed.
  PlotOptionsGlobals.SetDataAnalysisVelocityText = [&](const std::string& t) { velocityEdit = t; };
  PlotOptionsGlobals.SetAdaptationVelocityText = [&](const std::string& t) { hypEdit = t; };
  Open(TPlotOptionsSender::DataAnalysis);
  // A lone minus sign is the start of a number but not yet one, so it must not be passed on.
  form->VelocityEdit->setText("-");
  EXPECT_TRUE(velocityEdit.empty());
  form->VelocityEdit->setText("0.12");
  // Passed on by the change of the text alone, without the field being left and without an update.
  EXPECT_EQ(velocityEdit, "0.12");
  form->UpdateClick();
  EXPECT_FLOAT_EQ(Settings.PlotVelocity, 0.12f);
  EXPECT_FLOAT_EQ(PlotOptionsGlobals.AdaptationVelocity, 0.12f);
  EXPECT_EQ(hypEdit, "0.12");
}

TEST_F(PlotOptionsFormTest, TraceGainOnlyForTheDataAnalysisWindowAndNewFormats) {
  testsupport::TempDir dir;
  plottest::TProfileLayout profile;
  // Gains rise with the trace number, 1 + 1 = 2 for trace 1 up to 1 + 10 = 11 for trace 10, so a
  // gain applied to the wrong trace shows up in the result.
  profile.Trace = [](int t, TTraceHeaderRecord& h) { h.Gain = 1.0f + t; };
  const std::string file = plottest::WriteProfile(dir.str(), "G.DAT", profile);
  Header.DataFileNames[1] = file;
  ReadHeaderOfDataFileKeepDisplay(1);
  HeaderState.SavedSamples = profile.Samples;

  Open(TPlotOptionsSender::KorNmoForm);
  // Enabled by force, so that the refusal has to come from the handler and not from a box that
  // happens to be disabled.
  form->TraceGain->setEnabled(true);
  form->TraceGain->setChecked(true);
  EXPECT_FALSE(PlotSettings.TraceGain);
  EXPECT_FALSE(form->TraceGain->isChecked());

  Open(TPlotOptionsSender::DataAnalysis);
  ASSERT_TRUE(form->TraceGain->isEnabled());
  form->TraceGain->setChecked(true);
  EXPECT_TRUE(PlotSettings.TraceGain);
  ASSERT_EQ(TraceHeaderArrays.PrimaryTraceGains.size(), 10u);
  // The gains are stored from index 0 while traces count from 1: element 0 belongs to trace 1 and
  // element 9 to trace 10.
  EXPECT_EQ(TraceHeaderArrays.PrimaryTraceGains[0], 2.0f);
  EXPECT_EQ(TraceHeaderArrays.PrimaryTraceGains[9], 11.0f);
  // The display preparation of every drawing path multiplies trace t by the
  // gain read for it.
  for (const auto& [trace, gain] : {std::pair{1, 2.0f}, std::pair{10, 11.0f}}) {
    // Samples count from 1. They are filled anew for each trace, so that the second pass cannot
    // build on what the first one left.
    for (int i = 1; i <= profile.Samples; ++i)
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] = 3.0f;
    ApplyDisplayFiltersToTrace(1, profile.Samples, 1, 1, 0, trace);
    // The first and the last sample are checked, to catch a loop that misses an end: 3 * 2 = 6 for
    // trace 1 and 3 * 11 = 33 for trace 10, both exact in float.
    EXPECT_EQ(TraceDrawing.DisplayTraceSamples[1], 3.0f * gain) << trace;
    EXPECT_EQ(TraceDrawing.DisplayTraceSamples[static_cast<std::size_t>(profile.Samples)], 3.0f * gain)
        << trace;
  }
}

TEST_F(PlotOptionsFormTest, LoadFromFileHeaderChoices) {
  Open(TPlotOptionsSender::DataAnalysis);
  // Item 2 takes the options from each file's own header, item 1 from the primary file, and item 0
  // from none. While a header supplies them, the edits for those values are disabled.
  form->LoadFromFileHeader->SetItemIndex(2);
  EXPECT_FALSE(PlotOptionsGlobals.PlotOptionsFromPrimaryFileHeader);
  EXPECT_TRUE(PlotOptionsGlobals.PlotOptionsFromEachFileHeader);
  EXPECT_FALSE(form->PlotscaleEdit->isEnabled());
  EXPECT_FALSE(form->FillBox->isEnabled());
  // Automatic scaling cannot go together with values from a header, so it sets the choice back to
  // item 0.
  form->AutoScale->setChecked(true);
  EXPECT_EQ(form->LoadFromFileHeader->ItemIndex(), 0);
  EXPECT_FALSE(PlotOptionsGlobals.PlotOptionsFromPrimaryFileHeader);
  EXPECT_TRUE(form->AutoScaleSymmetry->isEnabled());
  EXPECT_FALSE(form->PointMinValueEdit->isEnabled());
  form->AutoScale->setChecked(false);
  // Switching automatic scaling off selects item 1; the item 2 chosen before it is not restored.
  EXPECT_EQ(form->LoadFromFileHeader->ItemIndex(), 1);
  EXPECT_TRUE(PlotOptionsGlobals.PlotOptionsFromPrimaryFileHeader);
  EXPECT_TRUE(form->PlotscaleEdit->isEnabled());
}

// ---------------------------------------------------------------------------
// Callers, caller codes and redraws.

TEST_F(PlotOptionsFormTest, EachCallerGetsItsCodeInTheFullLayout) {
  using S = TPlotOptionsSender;
  struct TCase {
    S sender;
    int code;
  };
  // Several callers share a code: data import and the time slices use 5, and the last three use
  // 10. The form is not closed between the callers, so each show must replace the code of the one
  // before.
  for (const TCase c :
       {TCase{S::DataAnalysis, 1}, TCase{S::KorNmoForm, 3}, TCase{S::DataImport, 5}, TCase{S::TimeSlices, 5},
        TCase{S::TravelTimeAnalysisForm, 6}, TCase{S::ModellingForm, 7}, TCase{S::FixedArray3D_Form, 10},
        TCase{S::MultiFileHeader, 10}, TCase{S::GeometryProcessing, 10}}) {
    Open(c.sender);
    EXPECT_EQ(PlotOptionsGlobals.ActiveLayerShowWindow, c.code) << static_cast<int>(c.sender);
    EXPECT_TRUE(form->PlotButton->isHidden());
  }
  // The fixed-array viewer flips only its slices.
  Open(S::FixedArray3D_Form);
  EXPECT_FALSE(form->FlipYAxisOnlyTimeSlices->isHidden());
  EXPECT_TRUE(form->FlipXAxis->isHidden());
  // While the file-header editor is open the dialog serves no display.
  PlotOptionsGlobals.FileHeaderEditorVisible = [] { return true; };
  Open(S::DataAnalysis);
  EXPECT_EQ(PlotOptionsGlobals.ActiveLayerShowWindow, 5);
  // Taken out again, so that it has no say in the 3D cases that follow.
  PlotOptionsGlobals.FileHeaderEditorVisible = nullptr;
  // The 3D window, and its cube view.
  PlotOptionsGlobals.ThreeDWindowExists = [] { return true; };
  Open(S::Kor3DAnalysis);
  EXPECT_EQ(PlotOptionsGlobals.ActiveLayerShowWindow, 2);
  EXPECT_FALSE(form->ZAxisName->isHidden());
  EXPECT_FALSE(form->UseReductionVelocity->isEnabled());
  // The cube view keeps the caller code but changes the controls: UseDepthAxis3D appears in place
  // of Depthaxis, and manual scaling is no longer available.
  PlotOptionsGlobals.ThreeDCubeDisplay = [] { return true; };
  Open(S::Kor3DAnalysis);
  EXPECT_FALSE(form->UseDepthAxis3D->isHidden());
  EXPECT_TRUE(form->Depthaxis->isHidden());
  EXPECT_TRUE(form->Gain->isHidden());
  EXPECT_FALSE(form->ManualScaling->isEnabled());
}

TEST_F(PlotOptionsFormTest, CompactLayoutServesTheDataAnalysisWindowWhoeverCalls) {
  // In the full layout the first three senders below get the codes 3, 5 and 10; here they must all
  // end up with 1.
  Settings.CompactLayout = true;
  for (const auto sender : {TPlotOptionsSender::KorNmoForm, TPlotOptionsSender::DataImport,
                            TPlotOptionsSender::GeometryProcessing, TPlotOptionsSender::DataAnalysis}) {
    Open(sender);
    EXPECT_EQ(PlotOptionsGlobals.ActiveLayerShowWindow, 1);
  }
  // The controls are of different widget classes, so the list needs the common base type spelled
  // out; it cannot be deduced from the elements.
  for (QWidget* w : std::initializer_list<QWidget*>{
           form->TraceGain, form->Dewow, form->DewowLabel, form->DewowEdit, form->ShowSecondLine,
           form->DisplaySplitBox, form->LoadFromFileHeader, form->SecWiggleColorPanel})
    EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
  EXPECT_EQ(form->LoadFromFileHeader->ItemIndex(), 0);
  EXPECT_FALSE(PlotOptionsGlobals.PlotOptionsFromPrimaryFileHeader);
}

TEST_F(PlotOptionsFormTest, CloseRedrawsOnlyWhenSomethingChanged) {
  log.Install(kPlotCallerDataAnalysis);
  Open(TPlotOptionsSender::DataAnalysis);
  // Opening fills the controls from the settings. If that counted as a change, this first Close
  // would redraw.
  form->ClosePlotOptionsClick();
  EXPECT_TRUE(log.Calls.empty());

  Open(TPlotOptionsSender::DataAnalysis);
  form->Grid->setChecked(true);
  form->ClosePlotOptionsClick();
  EXPECT_TRUE(PlotSettings.ShowGrid);
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"palette", "replot"}));
  // Cleared by the redraw, so that the next Close without a change stays quiet.
  EXPECT_FALSE(PlotOptionsGlobals.PlotOptionsChanged);
  EXPECT_EQ(PlotOptionsGlobals.Kor3DPaletteIndex, Palettes.ColorPaletteIndex);
}

TEST_F(PlotOptionsFormTest, WhatTheDataAnalysisWindowRedraws) {
  log.Install(kPlotCallerDataAnalysis);
  Open(TPlotOptionsSender::DataAnalysis);
  // The layout changes: the window is reset to its full extent.
  form->Showaxis->setChecked(false);
  form->UpdateClick();
  // The reset takes the place of the replot here; it is not an addition to it.
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"palette", "reset"}));
  EXPECT_FALSE(PlotSettings.ShowAxis);
  EXPECT_FALSE(PlotOptionsGlobals.Kor3DShowAxis);
  // The data area moves: replot, then the scroll handlers of the windows.
  log.Calls.clear();
  // The second line brings the second window into play, which is why both windows get a scroll
  // call below and not just the first.
  form->ShowSecondLine->setChecked(true);
  form->XScaleEdit->setText("2");
  form->UpdateClick();
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"palette", "replot", "scroll1", "scroll2"}));
  EXPECT_FALSE(PlotOptionsGlobals.PlotGeometryChanged);
}

TEST_F(PlotOptionsFormTest, RedrawByCallerCode) {
  for (const int code : {2, 3, 5, 6, 7, 10}) {
    TRedrawLog byCode;
    byCode.Install(code);
    // The code and the changed flag are set by hand, so the redraw is tested without a dialog
    // being shown for each caller.
    PlotOptionsGlobals.ActiveLayerShowWindow = code;
    PlotOptionsGlobals.PlotOptionsChanged = true;
    PlotOptionsCallerHooks(code).DistortionFree = [] { return true; };
    RedrawPlotOptionsCaller();
    std::vector<std::string> expected;
    // The order counts: the 3D window replots first and resets afterwards. For the codes 3, 5 and
    // 10 the expected list stays empty, so nothing may be called although the changed flag is set.
    if (code == 2) expected = {"palette", "replot", "reset"};
    if (code == 6 || code == 7) expected = {"reset"};
    EXPECT_EQ(byCode.Calls, expected) << code;
    // byCode ends with this pass of the loop and the hooks point to it, so they are replaced
    // before it goes.
    PlotOptionsCallerHooks(code) = TPlotOptionsCallerHooks{};
  }
}

TEST_F(PlotOptionsFormTest, EscapeClosesLikeCloseWithTheDewowWarning) {
  log.Install(kPlotCallerDataAnalysis);
  // Without a nominal frequency no window length can be derived, so the 0 typed below stands and
  // brings up the warning.
  Header.NominalFrequency = 0;
  Open(TPlotOptionsSender::DataAnalysis);
  form->Dewow->setChecked(true);
  form->DewowEdit->setText("0");
  PressEscape();
  // The warning informs but does not hold the dialog back: it closes and the caller is redrawn.
  EXPECT_FALSE(form->isVisible());
  ASSERT_FALSE(Dialogs::Shown().empty());
  EXPECT_EQ(Dialogs::LastText(), "dewow activated but timerange has been set to 0 - please change");
  EXPECT_EQ(Dialogs::Shown().back().Type, platform::TMsgDlgType::Warning);
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"palette", "replot"}));

  // With a nominal frequency the dewow window is one period.
  Header.NominalFrequency = 250;
  Open(TPlotOptionsSender::DataAnalysis);
  // The box is still checked from the first half, and only a change of state runs its handler, so
  // it is switched off and on again.
  form->Dewow->setChecked(false);
  form->Dewow->setChecked(true);
  // 1000 / 250 = 4.
  EXPECT_FLOAT_EQ(PlotSettings.DewowWindow, 4.0f);
  EXPECT_EQ(form->DewowEdit->text().toStdString(), "4");
}

TEST_F(PlotOptionsFormTest, ClosingTheWindowAppliesAndABadFieldKeepsItOpen) {
  log.Install(kPlotCallerDataAnalysis);
  Open(TPlotOptionsSender::DataAnalysis);
  form->TickNumberEdit->setText("x");
  // QWidget::close asks the form through its close event. A field that cannot be read must make
  // the form refuse the event and stay visible.
  form->close();
  EXPECT_TRUE(form->isVisible());
  form->TickNumberEdit->setText("3");
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(PlotSettings.TickNumber, 3);
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"palette", "replot"}));
}

// ---------------------------------------------------------------------------
// Colours.

TEST_F(PlotOptionsFormTest, ChosenColoursSurviveTheNextShowOfTheSettings) {
  Open(TPlotOptionsSender::DataAnalysis);
  // Queued before the click, because the colour dialog runs inside it. The lambda plays the user:
  // it sets the colour and answers with OK.
  Dialogs::QueueModal("ColorDialog1", [this] {
    form->ColorDialog1Color = 0x0000FF00;
    return static_cast<int>(platform::mrOk);
  });
  form->WiggleColorPanel->click();
  // Showing the settings refills the controls and the transfer reads them back. A colour kept only
  // in the panel would be lost on this round trip.
  form->ShowPlotOptionControls();
  ASSERT_TRUE(form->ReadPlotOptionControls());
  EXPECT_EQ(PlotSettings.WiggleColor, 0x0000FF00u);
  EXPECT_TRUE(PlotOptionsGlobals.PlotOptionsChanged);
  // A cancelled dialog changes nothing.
  form->GridColorPanel->click();
  EXPECT_EQ(PlotSettings.GridColor, TPlotSettings{}.GridColor);
}

TEST_F(PlotOptionsFormTest, PaletteChoiceAndEditedColoursRedrawTheCaller) {
  log.Install(kPlotCallerDataAnalysis);
  Open(TPlotOptionsSender::DataAnalysis);
  ASSERT_EQ(form->PredefinedPalettes->count(), Palettes.PaletteCount);
  // The list counts from 0 and the palettes from 1, so entry 4 is palette 5.
  form->PredefinedPalettes->setCurrentIndex(4);
  form->PredefinedPalettesChange();
  EXPECT_EQ(Palettes.ColorPaletteIndex, 5);
  EXPECT_TRUE(PlotOptionsGlobals.PlotOptionsChanged);
  form->UpdateClick();
  // Emptied after the update, so that any later entry must come from the editing of the colours.
  log.Calls.clear();

  // A colour removed in the column is stored under a name on "update".
  ASSERT_NE(Palettes.ColorPalettes[5].Red[1], 255);
  form->RemoveColor->click();
  form->ColorsImage->OnMouseDown(5, 1, true);
  ASSERT_TRUE(PaletteColourEditing.PaletteColorsChanged);
  EXPECT_EQ(PaletteRed(1), 255);
  EXPECT_FALSE(log.Calls.empty()); // the display follows the edited colours
  log.Calls.clear();
  const int before = Palettes.PaletteCount;
  // Answers the question for a name that the update asks while edited colours are pending; it must
  // be queued before the click.
  Dialogs::QueueInput(std::string("edited"));
  form->UpdateClick();
  EXPECT_EQ(Palettes.PaletteCount, before + 1);
  // Palettes count from 1, so the new one sits at the old count plus 1.
  EXPECT_EQ(Palettes.ColorPalettes[static_cast<std::size_t>(before + 1)].Name, "edited");
  // It holds the edited colours, not those of the palette it came from.
  EXPECT_EQ(Palettes.ColorPalettes[static_cast<std::size_t>(before + 1)].Red[1], 255);
  EXPECT_EQ(PaletteRed(2), 255);
  EXPECT_FALSE(PaletteColourEditing.PaletteColorsChanged);
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"palette", "replot"}));
}

// ---------------------------------------------------------------------------
// "save in fileheader".

TEST_F(PlotOptionsFormTest, SaveInFileheaderWritesTheProfileReadLast) {
  testsupport::TempDir dir;
  plottest::TProfileLayout profile;
  const std::string fileA = plottest::WriteProfile(dir.str(), "A.DAT", profile);
  const std::string fileB = plottest::WriteProfile(dir.str(), "B.DAT", profile);
  // Taken before the dialog opens, so that a write to the second file at any later point is
  // noticed.
  const auto bytesB = testsupport::ReadAllBytes(ParameterFileNameOf(fileB));
  Header.DataFileNames[1] = fileA;
  Header.DataFileNames[2] = fileB;
  // Slot 2 is deliberately read last before opening, so a save that relied on this state would hit
  // the second file.
  ReadHeaderOfDataFileKeepDisplay(2);
  Open(TPlotOptionsSender::DataAnalysis);
  form->PlotscaleEdit->setText("3.5");
  form->WiggleClipEdit->setText("60");
  // Item 4 is stored as fill mode 2, the value read back at the end.
  form->FillBox->setCurrentIndex(4);
  form->SaveWithinFileheaderClick();
  EXPECT_FALSE(form->isVisible());

  // The controls re-read the slots and ended on slot 1: its file takes the
  // plot fields, the other stays as it was.
  EXPECT_EQ(testsupport::ReadAllBytes(ParameterFileNameOf(fileB)), bytesB);
  // Wiping the header makes sure that the values checked below come from the file and not from
  // memory. The file name goes with it and has to be set again before reading.
  Header = THeaderGlobals{};
  Header.DataFileNames[1] = fileA;
  ReadHeaderOfDataFile(1);
  ASSERT_FALSE(Header.HeaderReadFailed);
  EXPECT_EQ(Header.PlotScale, 3.5f);
  EXPECT_EQ(Header.WiggleClip, 60);
  EXPECT_EQ(Header.WiggleFillMode, 2);
}

TEST_F(PlotOptionsFormTest, SaveInFileheaderDoesNothingWithoutAHeaderOrWithABadField) {
  Open(TPlotOptionsSender::DataAnalysis);
  // No profile has been read, so there is nothing to write to: the dialog stays open and shows no
  // message.
  form->SaveWithinFileheaderClick();
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(Dialogs::Shown().empty());

  testsupport::TempDir dir;
  const std::string file = plottest::WriteProfile(dir.str(), "A.DAT", {});
  const auto before = testsupport::ReadAllBytes(ParameterFileNameOf(file));
  Header.DataFileNames[1] = file;
  ReadHeaderOfDataFileKeepDisplay(1);
  Open(TPlotOptionsSender::DataAnalysis);
  // The plot scale is valid and is read before the wiggle clip. The file must stay untouched all
  // the same: one unreadable field stops the whole save, not just its own value.
  form->PlotscaleEdit->setText("7");
  form->WiggleClipEdit->setText("1,2,3");
  form->SaveWithinFileheaderClick();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(testsupport::ReadAllBytes(ParameterFileNameOf(file)), before);
}

} // namespace
