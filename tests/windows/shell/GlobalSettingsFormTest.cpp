#include "windows/shell/GlobalSettingsForm.h"

#include "datafile/FileHeader.h"
#include "model/LayerCodeTable.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

using platform::Dialogs;

namespace {

// Packs the colour with red in the lowest byte, the layout the settings use: 0x123456 means red
// 0x56, green 0x34, blue 0x12. QColor's own rgb() has red and blue the other way round and would
// not compare equal.
std::uint32_t ButtonColor(const QWidget* w) {
  QColor c = w->palette().color(QPalette::ButtonText);
  return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
         static_cast<std::uint32_t>(c.blue()) << 16;
}

// Types text into an edit one key at a time, as a user does.
void Type(QLineEdit* edit, const QString& text) {
  // Clearing first puts the cursor at the start, and each insert moves it on, so the handlers see
  // every prefix: "600" arrives as "6", "60", "600". A negative number thus passes through a lone
  // "-", which has to be accepted as unfinished input.
  edit->clear();
  for (QChar ch : text)
    edit->insert(QString(ch));
}

// Gives each test fresh globals and a form built on first use. Values that creation should pick up
// must be set before the first call of Form().
class GlobalSettingsFormTest : public ::testing::Test {
protected:
  // The globals outlive a single test, so all that the tests change is put back here. A comma left
  // over as decimal separator, for instance, would alter how the number edits read "2.5".
  void SetUp() override {
    Settings = TSettings{};
    Header = THeaderGlobals{};
    InitCodeColorTable();
    SetDecimalSeparatorSetting('.');
    GlobalSettingsFormGlobals = TGlobalSettingsFormGlobals{};
    Dialogs::Reset();
  }
  // The form is destroyed while the globals that point to it still stand; replacing them
  // afterwards drops that pointer and the hooks, whose lambdas refer to local variables of the
  // finished test.
  void TearDown() override {
    form_.reset();
    GlobalSettingsFormGlobals = TGlobalSettingsFormGlobals{};
    SetDecimalSeparatorSetting('.');
    Dialogs::Reset();
  }
  // Creates the form once and activates it, so a test sees the result of both steps. Later calls
  // return the same form without activating it again; a test that wants the controls reloaded
  // calls FormActivate itself.
  TGlobalSettingsForm& Form() {
    if (!form_) {
      form_ = std::make_unique<TGlobalSettingsForm>();
      form_->FormActivate();
    }
    return *form_;
  }

  std::unique_ptr<TGlobalSettingsForm> form_;
};

// Mixes valid values with ones no control can show, to pin down which are taken over and which
// leave the control as designed.
TEST_F(GlobalSettingsFormTest, CreationTakesTheStoredSettingsIntoTheControls) {
  Settings.SynchronizeScrolling = 1;
  Settings.ShowLabel = 2; // only 1 checks a box
  Settings.Use64BitProcessing = 0;
  Settings.CheckDiskSpace = true;
  Settings.PlotPicksOnSecondLine = true;
  Settings.PickSymbol = 2;
  Settings.MarkerType = 5; // not an item: the designed choice stays
  Settings.PicksColor = 0x00FF00;
  Settings.GpsMapApiKey = "k-123";
  // The unit comes from the file header here: "FOOT" selects button 1, and with it the "ft" text
  // and the matching wave speed, without a click.
  Header.DistanceDimension = "FOOT";

  auto& f = Form();
  EXPECT_EQ(GlobalSettingsFormGlobals.GlobalSettingsForm, &f);
  EXPECT_TRUE(f.SynchronizeScroll->isChecked());
  EXPECT_FALSE(f.ShowCoreLabel->isChecked());
  EXPECT_EQ(Settings.ShowLabel, 2); // the stored value stays until the box is used
  EXPECT_FALSE(f.Enable64BitProcessing->isChecked());
  EXPECT_TRUE(f.CheckDiskSpace->isChecked());
  EXPECT_TRUE(f.PlotPicksOnSecondLine->isChecked());
  EXPECT_EQ(f.PickSymbols->checkedId(), 2);
  EXPECT_EQ(Settings.Dialog.PickSymbols, 2);
  EXPECT_EQ(f.MarkerType->checkedId(), 0);
  EXPECT_EQ(f.ModDefDistDim->checkedId(), 1);
  EXPECT_EQ(Settings.DefaultDistanceUnitText, "ft");
  EXPECT_FLOAT_EQ(Settings.LightVelocity, 0.762f);
  // Pure green reads the same with red and blue swapped, so this does not prove the byte order;
  // the 0x123456 in the pick colour test does.
  EXPECT_EQ(ButtonColor(f.PickColorPanel), 0x00FF00u);
  EXPECT_EQ(f.GPSMapAPIKey->text(), "k-123");
  // The edit starts enabled although the own-key box is unchecked. The enabled state follows the
  // box only once it is toggled, as the map key test shows.
  EXPECT_TRUE(f.GPSMapAPIKey->isEnabled());
  EXPECT_FALSE(f.GPSMapAPIKeyOwn->isChecked());
  // The map key is never shown in clear.
  EXPECT_EQ(f.GPSMapAPIKey->echoMode(), QLineEdit::Password);
}

TEST_F(GlobalSettingsFormTest, CompactLayoutHidesWhatThe2DEditionDoesNotUse) {
  Settings.CompactLayout = true;
  auto& f = Form();
  // isHidden() is used because the form is never shown here: isVisible() would be false for every
  // control, while isHidden() tells which ones were hidden on purpose.
  for (QWidget* w : std::initializer_list<QWidget*>{
           f.LayerShowColors, f.Modelling_TravelTimeGroupBox, f.ScsiTapeGroup, f.CMPVelocityGroupBox,
           f.CommentMarkerLabel, f.CommentMarkerEdit, f.KeepExistingParFiles, f.SynchronizeScroll})
    EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
  EXPECT_FALSE(f.CheckDiskSpace->isHidden());
  EXPECT_FALSE(f.PickGroupBox->isHidden());
}

TEST_F(GlobalSettingsFormTest, NumberEditsApplyEachKeystrokeWithTheirRules) {
  auto& f = Form();
  struct TCase {
    QLineEdit* Edit;
    QString Text;
    std::function<long long()> Setting;
    long long Expected;
  };
  // Expected values are those after the last keystroke, with limits applied to the setting. The
  // bitmap size is entered in units of 1024: 1000 gives 1024000 and is raised to 4000000, 16000
  // gives 16384000, and 3000000 would give 3072000000, beyond a 32-bit int, so it stops at
  // INT_MAX. Limits must not rewrite the text during typing: the first digits of 16000 lie below
  // the minimum, and the next digit would be added to the replaced text.
  const std::vector<TCase> cases = {
      {f.HypEdit5, "0", [] { return Settings.PlotDelay; }, 1},
      {f.HypEdit5, "2.5", [] { return Settings.PlotDelay; }, 2}, // halves to even
      {f.HypEdit5, "3.5", [] { return Settings.PlotDelay; }, 4},
      {f.PickDisplayEdit, "-4", [] { return Settings.PickDisplayEvery; }, 1},
      {f.PickCorrectTracesEdit, "-3", [] { return Settings.PickCorrectTraces; }, 0},
      {f.PickCorrectTracesEdit, "12", [] { return Settings.PickCorrectTraces; }, 12},
      {f.BarSizeEdit, "600", [] { return Settings.CoreBarSize; }, 500},
      {f.BarSizeEdit, "-5", [] { return Settings.CoreBarSize; }, 0},
      {f.CMPVelCurvesPenSizeEdit, "0", [] { return Settings.CmpCurvesPenSize; }, 1},
      {f.CMPVelCurvesPenSizeEdit, "7", [] { return Settings.CmpCurvesPenSize; }, 5},
      {f.CMPVelCurvesSizeEdit, "2000", [] { return Settings.CmpCurvesSize; }, 2000},
      {f.SCSIWaitEdit, "20000", [] { return Settings.ScsiWait; }, 20000}, // no range check here
      {f.SCSIIDEdit, "3", [] { return Settings.ScsiId; }, 3},
      {f.DecimalPointNumberEdit, "4", [] { return Settings.PickDecimalPlaces; }, 4},
      {f.PointNumberEdit, "11", [] { return Settings.PickPlaces; }, 11},
      // Found by the soak: every export pads each number to the places, so
      // 999999999 held the model table's "export (x,z)" (gigabytes a number).
      {f.PointNumberEdit, "999999999", [] { return Settings.PickPlaces; }, 64},
      {f.PointNumberEdit, "1", [] { return Settings.PickPlaces; }, 2},
      {f.DecimalPointNumberEdit, "999999999", [] { return Settings.PickDecimalPlaces; }, 18},
      {f.DecimalPointNumberEdit, "-3", [] { return Settings.PickDecimalPlaces; }, 0},
      {f.PickCorrXYCoordEdit, "75", [] { return Settings.PickCorrXYCoordBin; }, 75},
      {f.BitmapSizeEdit, "1000", [] { return Settings.BitmapSizeLimit; }, 4000000},
      {f.BitmapSizeEdit, "16000", [] { return Settings.BitmapSizeLimit; }, 16384000},
      {f.BitmapSizeEdit, "3000000", [] { return Settings.BitmapSizeLimit; }, INT_MAX},
  };
  for (const auto& c : cases) {
    Type(c.Edit, c.Text);
    EXPECT_EQ(c.Setting(), c.Expected) << c.Edit->objectName().toStdString() << " " << c.Text.toStdString();
  }
  // No prefix may raise a message either, so a lone "-" and "2." have to pass silently on the way
  // to "-4" and "2.5".
  EXPECT_TRUE(Dialogs::Shown().empty());
}

// Separates unfinished input, which is ignored without a message, from text that can never become
// a number, which brings up an error box. Both leave the setting as it was.
TEST_F(GlobalSettingsFormTest, IncompleteAndBadNumbersKeepTheSetting) {
  auto& f = Form();
  Settings.PlotDelay = 6;
  f.HypEdit5->setText("-");
  EXPECT_EQ(Settings.PlotDelay, 6);
  f.HypEdit5->setText("");
  EXPECT_EQ(Settings.PlotDelay, 6);
  EXPECT_TRUE(Dialogs::Shown().empty());

  f.HypEdit5->setText("4x");
  EXPECT_EQ(Settings.PlotDelay, 6);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, "'4x' is not a valid floating point value");
  EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Error);

  Settings.ScsiId = 5;
  f.SCSIIDEdit->setText(".");
  EXPECT_EQ(Settings.ScsiId, 5);
  // The integer edits are stricter than the float ones: "1.5" is refused here with an integer
  // message, while "2.5" is rounded in the plot delay edit.
  f.SCSIIDEdit->setText("1.5");
  EXPECT_EQ(Settings.ScsiId, 5);
  EXPECT_EQ(Dialogs::LastText(), "'1.5' is not a valid integer value");
}

TEST_F(GlobalSettingsFormTest, BitmapSizeSetsThePixelLimitForTheScreenDepth) {
  auto& f = Form();
  // The byte limit of 16384000 is divided by the bytes per pixel: by 4 at 32 bits and by 2 at 16
  // bits. At 4 bits a pixel still counts as one whole byte, so the result is 16384000 and not
  // twice that.
  for (auto [bits, pixels] : {std::pair{32, 4096000}, {16, 8192000}, {4, 16384000}}) {
    Settings.ScreenBitsPerPixel = bits;
    // The depth is read when the edit is applied, so the number has to be typed again after each
    // change of depth. Setting the same text would emit no change signal and leave the old pixel
    // limit.
    f.BitmapSizeEdit->setText("");
    Type(f.BitmapSizeEdit, "16000");
    EXPECT_EQ(Settings.MaxBitmapPixels, pixels) << bits;
  }
}

// The scale is entered in percent and limited to 1.0, so 150 gives 1.0 and 50 gives 0.5. A replot
// needs both the update box checked and the velocity window visible.
TEST_F(GlobalSettingsFormTest, ModelScaleIsLimitedAndReplotsAnUpdatingVelocityWindow) {
  int replots = 0;
  bool visible = true;
  GlobalSettingsFormGlobals.VelocityAnalysisVisible = [&] { return visible; };
  GlobalSettingsFormGlobals.ReplotVelocityAnalysis = [&] { ++replots; };
  auto& f = Form();
  f.CMPVelModelDividorEdit->setText("150");
  EXPECT_FLOAT_EQ(Settings.CmpDisplayScale, 1.0f);
  EXPECT_EQ(replots, 0); // "update" is off

  f.CMPUpdate->setChecked(true);
  EXPECT_TRUE(Settings.Dialog.CMPUpdate);
  f.CMPVelModelDividorEdit->setText("50");
  EXPECT_FLOAT_EQ(Settings.CmpDisplayScale, 0.5f);
  // One replot after both the tick and the edit: the edit asks for it, ticking the box adds none.
  EXPECT_EQ(replots, 1);
  f.CMPNMOEnsemblesFactor->setText("80");
  EXPECT_EQ(Settings.Dialog.CMPNMOEnsemblesFactor, "80");
  EXPECT_EQ(replots, 2);
  f.CMPAnalysisFactor->setText("70");
  EXPECT_EQ(Settings.Dialog.CMPAnalysisFactor, "70");
  EXPECT_EQ(replots, 3);

  // With the window hidden the value is still stored and only the replot is left out.
  visible = false;
  f.CMPVelModelDividorEdit->setText("40");
  EXPECT_EQ(replots, 3);
  EXPECT_FLOAT_EQ(Settings.CmpDisplayScale, 0.4f);
}

TEST_F(GlobalSettingsFormTest, DecimalSeparatorChangesAtOnceAndAnEmptyTextKeepsIt) {
  auto& f = Form();
  EXPECT_EQ(f.DecimalSeparatorEdit->text(), ".");
  // Type clears the edit first, so an empty text reaches the handler before the comma does. It
  // must keep the old separator, since number parsing needs one at any moment.
  Type(f.DecimalSeparatorEdit, ",");
  EXPECT_EQ(Settings.DecimalSeparator, ',');
  EXPECT_EQ(platform::DecimalSeparator(), ',');
  f.DecimalSeparatorEdit->clear();
  EXPECT_EQ(platform::DecimalSeparator(), ',');
  // Number edits now read the comma.
  Type(f.ModMaxDistanceForLineCombination, "250,5");
  EXPECT_FLOAT_EQ(Settings.TravelTimeLineMaxDistance, 250.5f);
}

// The setting holds only the denominator, so "1/50" is stored as 50. A zero denominator is
// dropped, and the next activation restores the text from the stored value.
TEST_F(GlobalSettingsFormTest, ScrollSizeComesFromTheChosenFraction) {
  auto& f = Form();
  EXPECT_EQ(f.ScrollSizeCombo->currentText(), "1/10");
  f.ScrollSizeCombo->setCurrentIndex(f.ScrollSizeCombo->findText("1/50"));
  EXPECT_EQ(Settings.ScrollSize, 50);
  f.ScrollSizeCombo->setEditText("1/0"); // no fraction: ignored
  EXPECT_EQ(Settings.ScrollSize, 50);
  f.FormActivate();
  EXPECT_EQ(f.ScrollSizeCombo->currentText(), "1/50");
  // Activation also limits the stored value: 5000 becomes 1000 in Settings itself, not just in the
  // text shown.
  Settings.ScrollSize = 5000;
  f.FormActivate();
  EXPECT_EQ(Settings.ScrollSize, 1000);
  EXPECT_EQ(f.ScrollSizeCombo->currentText(), "1/1000");
}

// Filling an edit must not run its keystroke handler, because the text is rounded. The bitmap
// limit 16709980 shows as 16318, which read back would give 16709632, and the scale 0.335 shows as
// 34, which would come back as 0.34.
TEST_F(GlobalSettingsFormTest, ActivationShowsTheGlobalsWithoutChangingThem) {
  Settings.PlotDelay = 4;
  Settings.BitmapSizeLimit = 16709980;
  Settings.CmpDisplayScale = 0.335f;
  Settings.TravelTimeLineMaxDistance = 1000;
  Settings.ConstructionChangeMarker = "bridge";
  auto& f = Form();
  EXPECT_EQ(f.HypEdit5->text(), "4");
  EXPECT_EQ(f.BitmapSizeEdit->text(), "16318");
  EXPECT_EQ(Settings.BitmapSizeLimit, 16709980);
  EXPECT_EQ(f.CMPVelModelDividorEdit->text(), "34");
  EXPECT_FLOAT_EQ(Settings.CmpDisplayScale, 0.335f);
  EXPECT_EQ(f.ModMaxDistanceForLineCombination->text(), "1000");
  EXPECT_EQ(f.CommentMarkerEdit->text(), "bridge");
  EXPECT_EQ(f.PickCorrectTracesEdit->text(), "5");
  Type(f.CommentMarkerEdit, "ford");
  EXPECT_EQ(Settings.ConstructionChangeMarker, "ford");
}

TEST_F(GlobalSettingsFormTest, DefaultDistanceDimensionSetsUnitAndWaveSpeed) {
  auto& f = Form();
  // click() goes the way of a user's press and emits the group's clicked signals; setChecked()
  // would emit only the toggled ones.
  f.ModDefDistDim->button(1)->click();
  EXPECT_EQ(Settings.Dialog.ModDefDistDim, 1);
  EXPECT_EQ(Settings.DefaultDistanceUnitText, "ft");
  EXPECT_FLOAT_EQ(Settings.LightVelocity, 0.762f);
  f.ModDefDistDim->button(0)->click();
  EXPECT_EQ(Settings.DefaultDistanceUnitText, "m");
  EXPECT_FLOAT_EQ(Settings.LightVelocity, 0.3f);
}

// The key is stored whatever the state of the own-key box; the box sets its own flag and enables
// or disables the edit together with its label.
TEST_F(GlobalSettingsFormTest, MapKeyIsTakenPerKeystrokeAndTheOwnKeyBoxEnablesIt) {
  auto& f = Form();
  Type(f.GPSMapAPIKey, "abc");
  EXPECT_EQ(Settings.GpsMapApiKey, "abc");
  f.GPSMapAPIKeyOwn->setChecked(true);
  EXPECT_EQ(Settings.GpsMapOwnKey, 1);
  EXPECT_TRUE(f.GPSMapAPIKey->isEnabled());
  f.GPSMapAPIKeyOwn->setChecked(false);
  EXPECT_EQ(Settings.GpsMapOwnKey, 0);
  EXPECT_FALSE(f.GPSMapAPIKey->isEnabled());
  EXPECT_FALSE(f.GPSMapAPIKeyLabel->isEnabled());
}

TEST_F(GlobalSettingsFormTest, CheckBoxesAreTheLiveSettings) {
  auto& f = Form();
  f.CheckDiskSpace->setChecked(true);
  EXPECT_TRUE(Settings.CheckDiskSpace);
  f.CheckDiskSpace->setChecked(false);
  EXPECT_FALSE(Settings.CheckDiskSpace);
  // Nothing tells the form about a change made elsewhere, so the box may be out of date until the
  // next activation.
  Settings.CheckDiskSpace = true; // set elsewhere: the box follows on activation
  f.FormActivate();
  EXPECT_TRUE(f.CheckDiskSpace->isChecked());

  struct TSwitch {
    QAbstractButton* Box;
    std::function<int()> Setting;
  };
  const std::vector<TSwitch> switches = {
      {f.SynchronizeScroll, [] { return Settings.SynchronizeScrolling; }},
      {f.CompletePlotScroll, [] { return Settings.ActualizeScreen; }},
      {f.KeepExistingParFiles, [] { return Settings.ReadExistingParFiles; }},
      {f.Enable64BitProcessing, [] { return Settings.Use64BitProcessing; }},
      {f.DoubleCheckFileFilter, [] { return Settings.FileFilterCheck; }},
      {f.ShowCoreBorder, [] { return Settings.ShowBorder; }},
      {f.ShowCoreLabel, [] { return Settings.ShowLabel; }},
      {f.CMPRepaint, [] { return Settings.CmpRepaintImages; }},
      {f.CommentMarkerTransparent, [] { return Settings.CommentMarkerTextbox; }},
      {f.CommentMarkerUpdateGPSFile, [] { return Settings.CommentMarkerGpsFile; }},
      {f.PlotPicksOnSecondLine, [] { return int(Settings.PlotPicksOnSecondLine); }},
      {f.ShowPickDifferences, [] { return int(Settings.Dialog.ShowPickDifferences); }},
      {f.UsePickDiffDistance, [] { return int(Settings.Dialog.UsePickDiffDistance); }},
      {f.SaveCoreFile, [] { return int(Settings.Dialog.SaveCoreFile); }},
      {f.SaveVLAFile, [] { return int(Settings.Dialog.SaveVLAFile); }},
      {f.CoreAutoLoad, [] { return int(Settings.Dialog.CoreAutoLoad); }},
      {f.SaveVel2DMFiles, [] { return int(Settings.Dialog.SaveVel2DMFiles); }},
      {f.ModUseCodeForTravelTimeDiscrimation,
       [] { return int(Settings.Dialog.ModUseCodeForTravelTimeDiscrimation); }},
      {f.ModUseShotForTravelTimeDiscrimation,
       [] { return int(Settings.Dialog.ModUseShotForTravelTimeDiscrimation); }},
  };
  // Checking a box that is already checked emits no signal, so for those the first expectation
  // tests the loaded value and only the unchecking runs the handler. Going through both states
  // covers either starting value.
  for (const auto& s : switches) {
    s.Box->setChecked(true);
    EXPECT_EQ(s.Setting(), 1) << s.Box->objectName().toStdString();
    s.Box->setChecked(false);
    EXPECT_EQ(s.Setting(), 0) << s.Box->objectName().toStdString();
  }
  f.CoreQuality->button(2)->click();
  EXPECT_EQ(Settings.Dialog.CoreQuality, 2);
  f.MarkerType->button(1)->click();
  EXPECT_EQ(Settings.Dialog.MarkerType, 1);
  f.PickSymbols->button(1)->click();
  EXPECT_EQ(Settings.Dialog.PickSymbols, 1);
  // This edit is kept as text in the dialog settings, not as a number, hence the comparison with a
  // string.
  Type(f.ThickLineEdit, "4");
  EXPECT_EQ(Settings.Dialog.ThickLineEdit, "4");
}

TEST_F(GlobalSettingsFormTest, PickColourGoesToThe2DWindowUnlessPicksAreColouredByCode) {
  std::vector<std::uint32_t> handed;
  GlobalSettingsFormGlobals.SetDataAnalysisPickColor = [&](std::uint32_t c) { handed.push_back(c); };
  auto& f = Form();
  // The queued function runs in place of the colour dialog of that name: it leaves the chosen
  // colour in the form's field and returns the button pressed. The form takes the colour over only
  // after mrOk.
  Dialogs::QueueModal("ColorDialog1", [&] {
    f.ColorDialog1Color = 0x123456;
    return static_cast<int>(platform::mrOk);
  });
  f.PickColorPanel->click();
  EXPECT_EQ(Settings.PicksColor, 0x123456u);
  EXPECT_EQ(ButtonColor(f.PickColorPanel), 0x123456u);
  EXPECT_EQ(handed, std::vector<std::uint32_t>{0x123456});

  // With picks coloured by code the new colour is still stored, but it is not handed on, so the
  // number of colours handed over stays at one.
  Settings.PickUseCode = true;
  Dialogs::QueueModal("ColorDialog1", [&] {
    f.ColorDialog1Color = 0x00FF00;
    return static_cast<int>(platform::mrOk);
  });
  f.PickColorPanel->click();
  EXPECT_EQ(Settings.PicksColor, 0x00FF00u);
  EXPECT_EQ(handed.size(), 1u);

  f.PickColorPanel->click(); // nothing queued: the dialog is cancelled
  EXPECT_EQ(Settings.PicksColor, 0x00FF00u);
  // The cancelled run counts too: the dialog was opened three times, though only two answers were
  // queued.
  ASSERT_EQ(Dialogs::ModalsRun().size(), 3u);
  EXPECT_EQ(Dialogs::ModalsRun()[0], "ColorDialog1");

  Dialogs::QueueModal("ColorDialog1", [&] {
    f.ColorDialog1Color = 0xABCDEF;
    return static_cast<int>(platform::mrOk);
  });
  f.CMPVelCurvesColor->click();
  EXPECT_EQ(Settings.CmpCurvesColor, 0xABCDEFu);
  EXPECT_EQ(ButtonColor(f.CMPVelCurvesColor), 0xABCDEFu);
}

// Codes count from 1 and the table from 0, so code 12 is entry 11. Changing the code loads that
// entry into the button and the boxes; using them afterwards writes to the same entry.
TEST_F(GlobalSettingsFormTest, LayerShowControlsEditTheSelectedCode) {
  auto& f = Form();
  LayerCodeTable.LayerShowDash[11] = 1;
  f.LayerShowColorEdit->setValue(12);
  EXPECT_EQ(Settings.Dialog.LayerShowColorEdit, 12);
  EXPECT_EQ(ButtonColor(f.LayerShowColorA), LayerCodeTable.LayerShowColors[11]);
  EXPECT_TRUE(f.LayerShowDashA->isChecked());
  EXPECT_FALSE(f.LayerShowThickA->isChecked());

  f.LayerShowThickA->setChecked(true);
  EXPECT_EQ(LayerCodeTable.LayerShowThickness[11], 1);
  f.LayerShowDashA->setChecked(false);
  EXPECT_EQ(LayerCodeTable.LayerShowDash[11], 0);
  Dialogs::QueueModal("ColorDialog1", [&] {
    f.ColorDialog1Color = 0x0000FF;
    return static_cast<int>(platform::mrOk);
  });
  f.LayerShowColorA->click();
  EXPECT_EQ(LayerCodeTable.LayerShowColors[11], 0x0000FFu);
  EXPECT_EQ(ButtonColor(f.LayerShowColorA), 0x0000FFu);
  // Entry 10 belongs to code 11 and still has the colour from InitCodeColorTable, which would show
  // an index that is off by one.
  EXPECT_EQ(LayerCodeTable.LayerShowColors[10], 0x008000u); // other codes untouched
}

TEST_F(GlobalSettingsFormTest, CorePositionsAreTakenFromTraceHeadersOnlyWithALoadedTable) {
  int assigned = 0;
  bool loaded = false;
  GlobalSettingsFormGlobals.CoreTableLoaded = [&] { return loaded; };
  GlobalSettingsFormGlobals.AssignCorePositionsFromTraceHeaders = [&] { ++assigned; };
  auto& f = Form();
  // Without a loaded core table there are no positions to assign, so the hook must not be called.
  f.CoreUseXYTraceHeaderCoordinates->setChecked(true);
  EXPECT_EQ(assigned, 0);
  // The box has to be cleared first, since checking it twice in a row would emit no second signal.
  f.CoreUseXYTraceHeaderCoordinates->setChecked(false);
  loaded = true;
  f.CoreUseXYTraceHeaderCoordinates->setChecked(true);
  EXPECT_EQ(assigned, 1);
  f.CoreUseXYTraceHeaderCoordinates->setChecked(false); // unchecking does nothing
  EXPECT_EQ(assigned, 1);
}

TEST_F(GlobalSettingsFormTest, EscapeAndTheCloseButtonHideTheDialog) {
  auto& f = Form();
  f.show();
  EXPECT_TRUE(f.isVisible());
  f.CloseButton->click();
  EXPECT_FALSE(f.isVisible());
  // Closing only hides the dialog: the same object can be shown again and keeps its controls.
  f.show();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent delivers the key straight to the form and returns when it is handled, so the test
  // needs neither keyboard focus nor an event loop.
  QCoreApplication::sendEvent(&f, &escape);
  EXPECT_FALSE(f.isVisible());
}

// A language menu that records its check marks.
class TFakeLanguageMenu : public TLanguageMenuTarget {
public:
  // Stores the mark and counts the call, so a test can also tell that a menu was left alone.
  void SetEnglishChecked(bool c) override { English = c, ++Calls; }
  void SetGermanChecked(bool c) override { German = c, ++Calls; }
  // Both marks start as true, so an item that should be unchecked shows up if its setter is never
  // called.
  bool English = true;
  bool German = true;
  int Calls = 0;
};

// A slot of LanguageMenus stays empty until its window exists, and syncing an empty slot must do
// nothing. Language 0 checks English, 1 checks German, and another value such as 2 clears both
// marks.
TEST_F(GlobalSettingsFormTest, SyncLanguageMenusChecksTheMenuOfTheLanguage) {
  TFakeLanguageMenu twoD, threeD;
  GlobalSettingsFormGlobals.LanguageMenus[lmDataAnalysis] = &twoD;

  SyncLanguageMenus(lm3DInterpretation); // the 3D window was never opened
  EXPECT_EQ(threeD.Calls, 0);

  struct TCase {
    std::int32_t Language;
    bool English, German;
  };
  for (TCase c : {TCase{0, true, false}, TCase{1, false, true}, TCase{2, false, false}}) {
    Settings.AxisLanguage = c.Language;
    SyncLanguageMenus(lmDataAnalysis);
    EXPECT_EQ(twoD.English, c.English) << c.Language;
    EXPECT_EQ(twoD.German, c.German) << c.Language;
  }

  GlobalSettingsFormGlobals.LanguageMenus[lmTravelTime] = &threeD;
  Settings.AxisLanguage = 1;
  SyncLanguageMenus(lmTravelTime);
  EXPECT_TRUE(threeD.German);
  EXPECT_FALSE(threeD.English);
  // 0 and 5 have no menu registered in this test, so the calls must return without touching the
  // travel-time menu.
  int calls = threeD.Calls;
  SyncLanguageMenus(0);
  SyncLanguageMenus(5);
  EXPECT_EQ(threeD.Calls, calls);
}

TEST_F(GlobalSettingsFormTest, LanguageMenuActionsCheckTheirItems) {
  QAction english1("english"), german1("german");
  // QAction ignores setChecked() unless it is checkable, so both are made checkable first. The
  // German item starts checked to prove that syncing also removes a mark.
  english1.setCheckable(true);
  german1.setCheckable(true);
  german1.setChecked(true);
  TLanguageMenuActions menu(&english1, &german1);
  GlobalSettingsFormGlobals.LanguageMenus[lmModelling] = &menu;
  Settings.AxisLanguage = 0;
  SyncLanguageMenus(lmModelling);
  EXPECT_TRUE(english1.isChecked());
  EXPECT_FALSE(german1.isChecked());
}

} // namespace
