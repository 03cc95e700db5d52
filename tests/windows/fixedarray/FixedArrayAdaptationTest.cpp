// The fixed-array viewer's velocity adaptation, core data and layer show
// through their real controls: the adaptation panel and its keys, clicks
// and drags on the line image (a fixed hyperbola checked against the closed
// form t^2 = t0^2 + (2x/v)^2), the core layer choice, the saves, the layer
// show's mode switch, panel and export.
#include "windows/fixedarray/FixedArray3DForm.h"

#include "analysis2d/AdaptationMode.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/LayerShowMode.h"
#include "base/ShortString.h"
#include "datafile/FileHeader.h"
#include "fixedarray/FixedArrayCursor.h"
#include "fixedarray/FixedArrayDisplay.h"
#include "fixedarray/FixedArrayState.h"
#include "graphics/Palettes.h"
#include "graphics/PlotOptionsState.h"
#include "interpretation/AdaptationFiles.h"
#include "interpretation/CoreTable.h"
#include "interpretation/LayerShowFiles.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "signal/VelocityFile1D.h"
#include "support/ShellTestSupport.h"
#include "support/SyntheticProfile.h"
#include "windows/shell/WindowRegistry.h"
#include "support/TempDir.h"
#include "windows/shell/InputQueryForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <cstdio>
#include <memory>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::Dialogs;

// Drives the fixed-array window from outside, through mouse clicks, key presses and menu triggers,
// and reads the outcome from the program's globals, the form's controls, the pictures and the
// files written. A test loads lines with Load or LoadTwo, switches a mode on, and then types,
// clicks or drags at positions that PixelOf computes from metres and nanoseconds. Modal dialogs
// are answered by handlers that must be queued before the click that opens them. The globals
// outlive a test, so SetUp resets them before the form is opened and TearDown leaves the modes
// again.
class FixedArrayAdaptationTest : public ::testing::Test {
protected:
  void SetUp() override {
    // These globals are shared by the whole process. They are put back to their defaults before
    // the windows exist, so that the form starts from a known state and not from what the previous
    // test left.
    FixedArray = TFixedArrayGlobals{};
    PlotOptionsGlobals = TPlotOptionsGlobals{};
    DisplayWindows = TDisplayWindows{};
    FixedArrayScroll = TFixedArrayScrollBars{};
    Adaptation = TAdaptationGlobals{};
    AdaptationMode = TAdaptationModeGlobals{};
    VelocityFunctions.AdaptationItems.clear();
    PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
    PlotSettings.Rotate90Degree = PlotSettings.FlipYAxis = PlotSettings.UseReductionVelocity = false;
    CreateStartupWindows();
    ResetStandardPalettes(false);
    Settings.ProjectDirectory = env.File("proj");
    Settings.PlotDelay = 1;
    // The optional extra saves are off by default, so files such as the .VLA appear only in a test
    // that switches them on itself.
    Settings.Dialog.SaveCoreFile = Settings.Dialog.SaveVLAFile = Settings.Dialog.SaveVel2DMFiles = false;
    for (const char* f : {"ROHDATA", "PROCDATA", "LINEDATA", "ASCII"})
      platform::CreateDirectories(env.File(std::string("proj/") + f));
    // Triggering the menu action is what puts the form into the window registry, so the pointer
    // can be read only afterwards. If the assertion below fails, gtest skips the test body but
    // still runs TearDown, which is why TearDown checks form for null.
    Windows.KorvexWin->N3Dfixedarray1->trigger();
    form = Windows.FixedArray3D_Form;
    ASSERT_NE(form, nullptr);
    // Tests turn data positions into pixels, so the window gets a fixed size and the pending
    // events are handled before a test computes the first one.
    form->resize(1200, 900);
    QApplication::processEvents();
  }
  void TearDown() override {
    // A click toggles these buttons, so each is clicked only while it is down. Leaving the modes
    // through their own controls runs the form's handlers, and this has to come before the
    // FixedArray globals are cleared below.
    if (form && form->SpeedVelAdaptation->isChecked()) form->SpeedVelAdaptation->click();
    if (form && form->SpeedLayerShow->isChecked()) form->SpeedLayerShow->click();
    if (form && form->Coredata1->isChecked()) form->Coredata1->setChecked(false);
    PlotSettings.Rotate90Degree = PlotSettings.FlipYAxis = false;
    FixedArray = TFixedArrayGlobals{};
  }

  // A radar line (ns, m) at cross position `cross`: 100 samples of 1 ns,
  // 40 traces 0.25 m apart.
  std::string WriteLine(const std::string& name, double cross, const char* unit = "ns") {
    // The line spans 0 to 9.75 m (39 steps of 0.25 m) and 0 to 99 ns. Positions clicked in the
    // tests have to stay inside these ranges.
    testsupport::TSyntheticProfile p;
    p.Folder = env.File("proj/ROHDATA");
    p.Name = name;
    p.Samples = 100;
    p.Traces = 40;
    p.TraceIncrement = 0.25f;
    p.Sample = [](int t, int i) { return static_cast<float>(10 * std::sin(0.3 * t + 0.2 * i)); };
    // The callback fills the global Header, not a field of the profile. Equal start and end values
    // place the whole line at one cross position. The captures are by value, so they do not depend
    // on this function's locals.
    p.Parameters = [cross, unit] {
      Header.YStart = Header.YEnd = cross;
      Header.TimeDimension = unit;
      Header.DistanceDimension = "METER";
    };
    return testsupport::WriteSyntheticProfile(p);
  }
  // Loads the files through the open button. The queued handler plays the user: it puts the names
  // into DialogFiles and returns OK while the click is still being processed. A failed assertion
  // here ends this helper but not the calling test.
  void Load(const std::vector<std::string>& files) {
    Dialogs::QueueModal("FixedArrayOpenDialog", [this, files] {
      form->DialogFiles = files;
      return static_cast<int>(platform::mrOk);
    });
    QTest::mouseClick(form->SpeedButton24, Qt::LeftButton);
    ASSERT_EQ(FixedArray.FixedArrayLineCount, static_cast<int>(files.size()));
  }
  // Two parallel lines, at cross positions 0 and 5. The unit goes into both headers and decides
  // which adaptation velocity the mode starts with.
  void LoadTwo(const char* unit = "ns") { Load({WriteLine("A0.DAT", 0, unit), WriteLine("A5.DAT", 5, unit)}); }
  // The button is a toggle, so this must be called while the mode is off; a second call would
  // leave the mode and fail on the hidden panel.
  void AdaptationOn() {
    QTest::mouseClick(form->SpeedVelAdaptation, Qt::LeftButton);
    ASSERT_TRUE(form->HyperbelPanel->isVisible());
    QApplication::processEvents();
  }
  // The edit gets the focus as a click into it would give it.
  void Enter(QLineEdit* edit) {
    // The event is sent straight to the edit, so its focus handler runs but Qt's real focus widget
    // does not change. A test that depends on the real focus has to call setFocus as well.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(edit, &in);
  }
  // Clears the edit and then sends one key at a time, so the form's change handlers also see the
  // unfinished texts: "0.1" arrives as "", "0", "0." and "0.1".
  void Type(QLineEdit* edit, const std::string& text) {
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(text));
  }
  // Sends the first character of the text alone, and to the line image, not to the edit whose
  // parameter is being stepped.
  void Key(const char* text) {
    QTest::keyClick(form->ProfileImage1View, text[0]);
  }
  // Gives the pixel of a data point in window w, for use as a mouse position or to look up a
  // colour. The margins are set afresh before each conversion. Note the order: this helper takes
  // distance before time, while FixedArrayDataToPixel takes time before distance.
  static QPoint PixelOf(int w, double distance, double time) {
    SetFixedArrayAxisMargins();
    std::int32_t x = 0, y = 0;
    FixedArrayDataToPixel(w, time, distance, x, y);
    return {x, y};
  }

  // A layer show of ten columns 1 m apart with the boundaries "TOP" at 5 ns
  // and "BASE" at 12 ns.
  std::string WriteLayerShow() {
    const std::string name = env.File("proj/LINEDATA/CAKE.LAY");
    TLayerShowFileHeader h{};
    h.LayerCount = 100, h.FormatFlag = 1, h.Increment = 1, h.Start = 0;
    std::FILE* f = std::fopen(name.c_str(), "wb");
    std::fwrite(&h, sizeof h, 1, f);
    for (int c = 0; c < 10; ++c) {
      // The record is zeroed first, so the items beyond the two boundaries stay empty. The depths
      // match the times at 0.1 m/ns two-way: 5 ns * 0.1 / 2 = 0.25 m and 12 ns * 0.1 / 2 = 0.6 m.
      TLayerShowRecord r{};
      r.Position = static_cast<float>(c);
      r.Items[0].Time = 5, r.Items[0].Depth = 0.25f;
      r.Items[1].Time = 12, r.Items[1].Depth = 0.6f;
      std::fwrite(&r, sizeof r, 1, f);
    }
    std::fclose(f);
    auto codes = std::make_unique<TLayerCodeTableFile>();
    ClearLayerCodeTable(*codes);
    const char* names[] = {"TOP", "BASE"};
    for (int n = 1; n <= 2; ++n) {
      // Layer codes count from 1 while the items of a record count from 0, so code 1 ("TOP")
      // belongs to Items[0] and code 2 ("BASE") to Items[1]. From and To cover the ten columns at
      // 0 to 9 m.
      TLayerCodeEntry& e = codes->At(1, n);
      StoreShortString(e.Text, 40, names[n - 1]);
      e.Used = 1, e.From = 0, e.To = 10;
    }
    // The code table is a second file whose name is derived from that of the layer show. Both are
    // closed before the name is returned, so a load finds them complete.
    f = std::fopen(LayerCodeFileName(name).c_str(), "wb");
    std::fwrite(codes.get(), sizeof *codes, 1, f);
    std::fclose(f);
    return name;
  }
  void LoadLayerShow(const std::string& lay) {
    Dialogs::QueueModal("FixedArrayAdaptationOpenDialog", [this, lay] {
      form->AdaptationDialogFile = lay;
      return static_cast<int>(platform::mrOk);
    });
    QTest::mouseClick(form->LoadLayerShow, Qt::LeftButton);
  }
  // Clicks near the left edge at half height, where the check box has its indicator. A click
  // without a position goes to the widget's centre, which in a wide box can lie outside the part
  // that reacts.
  static void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

  testsupport::ShellEnvironment env{"Korvexw"};
  // Taken from the window registry in SetUp and not deleted by the fixture.
  TFixedArray3D_Form* form = nullptr;
};

// Starts from values the mode must replace: a velocity of 1500 and three leftover items. With a
// line in ns the velocity becomes 0.1 and the item list is emptied. Entering the mode clears the
// cross-line box, and leaving it ends with the box checked.
TEST_F(FixedArrayAdaptationTest, ModeOnTakesMetresPerNanosecondEmptiesTheItemsAndHidesTheCrossLines) {
  LoadTwo("ns");
  PlotOptionsGlobals.AdaptationVelocity = 1500;
  VelocityFunctions.AdaptationItems.resize(3);
  AdaptationOn();
  EXPECT_FLOAT_EQ(PlotOptionsGlobals.AdaptationVelocity, 0.1f);
  EXPECT_EQ(form->HypEdit1->text(), "0.1");
  EXPECT_TRUE(VelocityFunctions.AdaptationItems.empty());
  EXPECT_TRUE(form->DiffractionAdaptation->isChecked());
  EXPECT_FALSE(form->ViewCrossLines->isChecked());
  EXPECT_TRUE(form->HypLabel1->text().startsWith("v ["));
  // The edit-mode buttons serve the adaptation while its panel is shown.
  EXPECT_TRUE(form->SetButton->isVisible());
  QTest::mouseClick(form->SpeedVelAdaptation, Qt::LeftButton);
  EXPECT_FALSE(form->HyperbelPanel->isVisible());
  EXPECT_TRUE(form->ViewCrossLines->isChecked());
}

// The counterpart to the ns case: the time unit in the loaded header decides, so with "ms" the
// 1500 is not replaced by 0.1.
TEST_F(FixedArrayAdaptationTest, ModeOnWithMillisecondsKeepsTheVelocity) {
  LoadTwo("ms");
  PlotOptionsGlobals.AdaptationVelocity = 1500;
  AdaptationOn();
  EXPECT_FLOAT_EQ(PlotOptionsGlobals.AdaptationVelocity, 1500);
}

TEST_F(FixedArrayAdaptationTest, TrackBarStepsOnceHoweverFarItMoves) {
  LoadTwo();
  AdaptationOn();
  Type(form->HypEdit1, "0.1");
  Type(form->HypEdit6, "10");
  Enter(form->HypEdit1);
  EXPECT_EQ(AdaptationMode.Active, TAdaptationParameter::Velocity);
  EXPECT_TRUE(form->HypEdit1->styleSheet().contains("aqua"));
  ASSERT_EQ(form->VelocityAdaptationTrackBar->value(), form->VelocityAdaptationTrackBar->maximum() / 2);
  // The bar moves by three positions but the velocity takes one step of 10 %: 0.1 + 0.01 = 0.11.
  // The next move, one position down, takes 10 % of the new value: 0.11 - 0.011 = 0.099. Only the
  // direction of the move counts, not its length.
  form->VelocityAdaptationTrackBar->setValue(form->VelocityAdaptationTrackBar->value() + 3);
  EXPECT_NEAR(PlotOptionsGlobals.AdaptationVelocity, 0.11, 1e-6);
  form->VelocityAdaptationTrackBar->setValue(form->VelocityAdaptationTrackBar->value() - 1);
  EXPECT_NEAR(PlotOptionsGlobals.AdaptationVelocity, 0.099, 1e-6);
  // "change(%)" turns yellow and is never stepped.
  Enter(form->HypEdit6);
  EXPECT_TRUE(form->HypEdit6->styleSheet().contains("yellow"));
  EXPECT_FALSE(form->HypEdit1->styleSheet().contains("aqua"));
  // A large move to the end of the bar. While the percentage edit is the entered one no parameter
  // is active, so the velocity stays at 0.099.
  form->VelocityAdaptationTrackBar->setValue(0);
  EXPECT_NEAR(PlotOptionsGlobals.AdaptationVelocity, 0.099, 1e-6);
}

TEST_F(FixedArrayAdaptationTest, KeysStepTheActiveParameterWithinItsLimits) {
  LoadTwo();
  AdaptationOn();
  struct TCase {
    QToolButton* kind;
    QLineEdit* edit;
    const char* start;
    const char* percent;
    const char* key;
    double expected;
  };
  // A step is the given percentage of the start value, limited afterwards. 85 + 8.5 = 93.5 is cut
  // to 90, and the radius 2 - 6 = -4 is cut to 0. The velocity 0.1 - 0.2 = -0.1 becomes 0 for a
  // diffraction but is kept for a line.
  const std::vector<TCase> cases = {
      {form->DiffractionAdaptation, form->HypEdit4, "85", "10", ">", 90},   // the angle stops at 90
      {form->DiffractionAdaptation, form->HypEdit4, "50", "10", "<", 45},
      {form->DiffractionAdaptation, form->HypEdit1, "0.1", "200", "<", 0}, // stops at 0
      {form->LineAdaptation, form->HypEdit1, "0.1", "200", "<", -0.1},     // a line may go negative
      {form->DiffractionAdaptation, form->HypEdit2, "50", "10", ">", 55},
      {form->DiffractionAdaptation, form->HypEdit3, "2", "300", "<", 0},   // the radius stops at 0
  };
  for (const TCase& c : cases) {
    // The order matters: the kind is chosen first because it decides the limits, and the edit is
    // entered last so that its parameter, not the percentage, is the active one when the key
    // arrives.
    QTest::mouseClick(c.kind, Qt::LeftButton);
    Type(c.edit, c.start);
    Type(form->HypEdit6, c.percent);
    Enter(c.edit);
    Key(c.key);
    double value = 0;
    // The velocity lives in the plot options, while width, radius and angle live in the Adaptation
    // globals, so the value is read from the place that belongs to the edit.
    if (c.edit == form->HypEdit1) value = PlotOptionsGlobals.AdaptationVelocity;
    if (c.edit == form->HypEdit2) value = Adaptation.AdaptationWidth;
    if (c.edit == form->HypEdit3) value = Adaptation.AdaptationRadius;
    if (c.edit == form->HypEdit4) value = Adaptation.AdaptationAngle;
    EXPECT_NEAR(value, c.expected, 1e-5) << c.start << " " << c.key;
  }
  // Other keys do nothing in the mode: the plot scale stays.
  const QString scale = form->PlotscaleEdit->text();
  Enter(form->HypEdit1);
  Key("x");
  EXPECT_EQ(form->PlotscaleEdit->text(), scale);
}

TEST_F(FixedArrayAdaptationTest, ClickFixesAHyperbolaOnTheClosedForm) {
  LoadTwo();
  AdaptationOn();
  Type(form->HypEdit1, "0.1");
  // Radius 0 is needed for the comparison: the closed form used below has no radius term and
  // describes a point diffractor.
  Type(form->HypEdit3, "0");
  Type(form->HypEdit4, "90");
  Type(form->HypEdit2, "20");
  const double x0 = 5, t0 = 30, v = 0.1;
  const QPoint apex = PixelOf(kCurrentLineWindow, x0, t0);
  QTest::mouseClick(form->ProfileImage1View, Qt::LeftButton, {}, apex);
  ASSERT_EQ(VelocityFunctions.AdaptationItems.size(), 1u);
  // The reference points into the item vector and is valid only as long as the vector is not
  // changed, so it is not used after the "remove" click at the end.
  const TAdaptationItemRecord& item = VelocityFunctions.AdaptationItems[0];
  EXPECT_EQ(item.ItemType, kDiffractionItem);
  EXPECT_EQ(item.WindowNumber, 1);
  EXPECT_FLOAT_EQ(item.Velocity, 0.1f);
  // The item's apex is the click's data point (within one pixel's time).
  EXPECT_NEAR(item.X, x0, 0.25);
  EXPECT_NEAR(item.T, t0, 1.5);
  // On the picture: the curve passes the closed form's points beside the apex.
  const QImage picture = form->Images.ProfileImage1.Picture().Picture();
  // fromRgb gives the colour full opacity, so it can be compared with the picture's pixels through
  // rgb(), which includes alpha.
  const QColor pen = QColor::fromRgb(platform::ToQColor(Settings.SymbolFont.Color).rgb());
  for (double dx : {-2.0, 1.0, 2.0}) {
    // Two-way time beside the apex. With T = 30 ns and v = 0.1 m/ns, an offset of 1 m gives
    // sqrt(900 + 400) = 36.1 ns and 2 m gives sqrt(900 + 1600) = 50 ns. The item's own X and T are
    // used, so the rounding of the click to a pixel does not enter.
    const double t = std::sqrt(item.T * item.T + (2 * dx / v) * (2 * dx / v));
    const QPoint p = PixelOf(kCurrentLineWindow, item.X + dx, t);
    bool hit = false;
    // Looks for the pen colour in a field 3 pixels wide and 5 high, because both the drawn curve
    // and PixelOf round to whole pixels. The field is higher than wide since the curve is steep
    // away from the apex.
    for (int ox = -1; ox <= 1 && !hit; ++ox)
      for (int oy = -2; oy <= 2 && !hit; ++oy)
        hit = picture.pixelColor(p.x() + ox, p.y() + oy).rgb() == pen.rgb();
    EXPECT_TRUE(hit) << "no curve at offset " << dx << " (t " << t << ")";
  }
  // "remove" takes the item nearest to the click.
  QTest::mouseClick(form->RemoveButton, Qt::LeftButton);
  QTest::mouseClick(form->ProfileImage1View, Qt::LeftButton, {}, apex);
  // A removed item may leave the list empty or stay behind as an unused slot. Both are accepted:
  // an empty list is replaced by a default record, which counts as not in use.
  EXPECT_FALSE(AdaptationItemInUse(VelocityFunctions.AdaptationItems.empty() ? TAdaptationItemRecord{}
                                                                             : VelocityFunctions.AdaptationItems[0]));
}

// Press, move and release build one item. The press starts the drag, the moves carry the second
// point along, and the release ends the drag and fixes the item. Mode1 holds the distance of the
// first point and X that of the second.
TEST_F(FixedArrayAdaptationTest, TwoPointDragSetsALineWithItsSlopeVelocity) {
  LoadTwo();
  AdaptationOn();
  QTest::mouseClick(form->Line2PointsAdaptation, Qt::LeftButton);
  const QPoint a = PixelOf(kCurrentLineWindow, 2, 20), b = PixelOf(kCurrentLineWindow, 6, 60);
  QTest::mousePress(form->ProfileImage1View, Qt::LeftButton, {}, a);
  EXPECT_TRUE(FixedArray.AdaptationDragActive);
  QTest::mouseMove(form->ProfileImage1View, QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2));
  QTest::mouseMove(form->ProfileImage1View, b);
  QTest::mouseRelease(form->ProfileImage1View, Qt::LeftButton, {}, b);
  EXPECT_FALSE(FixedArray.AdaptationDragActive);
  ASSERT_EQ(VelocityFunctions.AdaptationItems.size(), 1u);
  const TAdaptationItemRecord& item = VelocityFunctions.AdaptationItems[0];
  EXPECT_EQ(item.ItemType, kTwoPointItem);
  EXPECT_NEAR(item.Mode1, 2, 0.25);
  EXPECT_NEAR(item.X, 6, 0.25);
  // 4 m over 40 ns: 0.1 m/ns.
  EXPECT_NEAR(PlotOptionsGlobals.AdaptationVelocity, 0.1, 0.01);
}

TEST_F(FixedArrayAdaptationTest, SaveNamesFollowTheFilter) {
  LoadTwo();
  AdaptationOn();
  Type(form->HypEdit1, "0.1");
  QTest::mouseClick(form->ProfileImage1View, Qt::LeftButton, {}, PixelOf(kCurrentLineWindow, 4, 30));
  const std::string folder = env.File("proj/ROHDATA");
  struct TCase {
    std::string chosen;
    int filter;
    std::string written;
  };
  // The filter decides the extension unless the name already has a known one. "a.txt" with filter
  // 2 becomes a.ASC, the .txt being replaced and not kept in front; "c.HYP" stays a .HYP file
  // although filter 2 is chosen.
  for (const TCase& c : std::vector<TCase>{{"a.txt", 2, "a.ASC"}, {"b.HYP", 1, "b.HYP"}, {"c.HYP", 2, "c.HYP"}}) {
    Dialogs::QueueModal("SaveDialog1", [this, folder, c] {
      form->AdaptationDialogFile = platform::JoinPath(folder, c.chosen);
      form->AdaptationDialogFilterIndex = c.filter;
      return static_cast<int>(platform::mrOk);
    });
    QTest::mouseClick(form->SaveAdaptation, Qt::LeftButton);
    EXPECT_TRUE(platform::FileExists(platform::JoinPath(folder, c.written))) << c.chosen;
  }
  EXPECT_FALSE(platform::FileExists(platform::JoinPath(folder, "a.txt")));
  // Loading the binary file brings the item back after a reset.
  QTest::mouseClick(form->ResetAdaptation, Qt::LeftButton);
  // A reset may keep slots in the list, so the check is that none of them is in use, not that the
  // list is empty.
  for (const TAdaptationItemRecord& item : VelocityFunctions.AdaptationItems) EXPECT_FALSE(AdaptationItemInUse(item));
  Dialogs::QueueModal("FixedArrayAdaptationOpenDialog", [this, folder] {
    form->AdaptationDialogFile = platform::JoinPath(folder, "b.HYP");
    form->AdaptationDialogFilterIndex = 1;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(form->LoadAdaptation, Qt::LeftButton);
  ASSERT_FALSE(VelocityFunctions.AdaptationItems.empty()) << Dialogs::LastText();
  ASSERT_FALSE(VelocityFunctions.AdaptationItems.empty());
  EXPECT_TRUE(AdaptationItemInUse(VelocityFunctions.AdaptationItems[0]));
  EXPECT_NEAR(VelocityFunctions.AdaptationItems[0].X, 4, 0.25);
}

TEST_F(FixedArrayAdaptationTest, CoreLayersAreChosenByClickAndTheCoreFilesNameTheLineShown) {
  LoadTwo();
  const std::string cores = env.File("proj/ASCII/CORES.COR");
  {
    std::ofstream out(cores);
    // Layer 1 has no velocity, layer 2 0.08 m/ns.
    out << "CORE1\n4.0 0 0\n1 0.5 0 0 0\n2 1.0 0 0 0.08\n";
  }
  Dialogs::QueueModal("FixedArrayAdaptationOpenDialog", [this, cores] {
    form->AdaptationDialogFile = cores;
    return static_cast<int>(platform::mrOk);
  });
  form->Coredata1->trigger();
  ASSERT_TRUE(form->Coredata1->isChecked());
  EXPECT_EQ(CoreTables.CoreFileName, cores);
  // The second line is the one shown.
  form->NumberOfProfiles->setValue(2);
  AdaptationOn();
  ASSERT_TRUE(form->CoreAdaptation->isEnabled());
  QTest::mouseClick(form->CoreAdaptation, Qt::LeftButton);
  EXPECT_TRUE(form->CoreAdaptationChangeAll->isEnabled());
  Type(form->HypEdit1, "0.1");
  // Layer 2 lies from 10 ns (0.5 m at 0.1 m/ns) to 35 ns (1 m at 0.08 m/ns).
  QTest::mouseClick(form->ProfileImage1View, Qt::LeftButton, {}, PixelOf(kCurrentLineWindow, 4, 20));
  // HitCoreIndex and HitCoreLayer count from 1 while the tables count from 0: core 1, layer 2 is
  // CoreTable[0].LayerVelocity[1], as used further down.
  EXPECT_EQ(AdaptationMode.HitCoreIndex, 1);
  EXPECT_EQ(AdaptationMode.HitCoreLayer, 2);
  EXPECT_NEAR(PlotOptionsGlobals.AdaptationVelocity, 0.08, 1e-6);
  EXPECT_FALSE(VelocityFunctions.AdaptationItems.empty());
  // A layer without a velocity keeps the current one.
  Type(form->HypEdit1, "0.12");
  // Sets the missing velocity explicitly, so that the case holds whatever the steps before have
  // stored. At 0.12 m/ns layer 1 ends at 2 * 0.5 / 0.12 = 8.3 ns, and the click at 3 ns lies
  // within it.
  CoreTables.CoreTable[0].LayerVelocity[0] = 0;
  QTest::mouseClick(form->ProfileImage1View, Qt::LeftButton, {}, PixelOf(kCurrentLineWindow, 4, 3));
  EXPECT_EQ(AdaptationMode.HitCoreLayer, 1);
  EXPECT_NEAR(PlotOptionsGlobals.AdaptationVelocity, 0.12, 1e-6);
  // The chosen layer takes a stepped velocity.
  QTest::mouseClick(form->ProfileImage1View, Qt::LeftButton, {}, PixelOf(kCurrentLineWindow, 4, 20));
  Type(form->HypEdit6, "50");
  Enter(form->HypEdit1);
  Key(">");
  EXPECT_NEAR(CoreTables.CoreTable[0].LayerVelocity[1], 0.12, 1e-6);
  // The core files go before the dialog, also when it is cancelled, and
  // take the name of the line shown.
  Settings.Dialog.SaveVLAFile = true;
  Dialogs::QueueModal("SaveDialog1", [] { return static_cast<int>(platform::mrCancel); });
  QTest::mouseClick(form->SaveAdaptation, Qt::LeftButton);
  EXPECT_TRUE(platform::FileExists(env.File("proj/ASCII/A5.VLA")));
  EXPECT_FALSE(platform::FileExists(env.File("proj/ASCII/A0.VLA")));
}

// The same button takes two paths. In core mode with no 2D model files counted it refuses with a
// message; in diffraction mode it takes the time scale from HypEdit7 and builds from the fixed
// items. It springs back up in both cases, and the form must be enabled again afterwards.
TEST_F(FixedArrayAdaptationTest, TwoDFileNeedsSavedCoresInCoreMode) {
  LoadTwo();
  AdaptationOn();
  const std::string cores = env.File("proj/ASCII/C.COR");
  {
    std::ofstream out(cores);
    out << "CORE1\n4.0 0 0\n1 0.5 0 0 0.1\n";
  }
  Dialogs::QueueModal("FixedArrayAdaptationOpenDialog", [this, cores] {
    form->AdaptationDialogFile = cores;
    return static_cast<int>(platform::mrOk);
  });
  form->Coredata1->trigger();
  QTest::mouseClick(form->CoreAdaptation, Qt::LeftButton);
  VelocityFunctions.TwoDModelFileCount = 0;
  QTest::mouseClick(form->SpeedButton7, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "the core adaptation must be saved first before creating a 2D-file");
  EXPECT_FALSE(form->SpeedButton7->isChecked());
  // Without cores the file is built from the items.
  QTest::mouseClick(form->DiffractionAdaptation, Qt::LeftButton);
  Type(form->HypEdit1, "0.1");
  Type(form->HypEdit7, "2");
  QTest::mouseClick(form->ProfileImage1View, Qt::LeftButton, {}, PixelOf(kCurrentLineWindow, 4, 30));
  QTest::mouseClick(form->SpeedButton7, Qt::LeftButton);
  EXPECT_FLOAT_EQ(VelocityFunctions.AdaptationTimeScale, 2);
  EXPECT_FALSE(form->SpeedButton7->isChecked());
  EXPECT_TRUE(form->isEnabled());
}

// Outside the mode the box is checked after F7. Entering the mode clears it, and F7 has to bring
// it back there too, although other plot keys are ignored in the mode.
TEST_F(FixedArrayAdaptationTest, F7SwitchesTheCrossLinesInAdaptationMode) {
  LoadTwo();
  QTest::keyClick(form->ProfileImage1View, Qt::Key_F7);
  EXPECT_TRUE(form->ViewCrossLines->isChecked());
  AdaptationOn();
  EXPECT_FALSE(form->ViewCrossLines->isChecked());
  QTest::keyClick(form->ProfileImage1View, Qt::Key_F7);
  EXPECT_TRUE(form->ViewCrossLines->isChecked());
}

TEST_F(FixedArrayAdaptationTest, LayerShowRefusesRotatedAndFlippedDisplaysNamingTheRotation) {
  LoadTwo();
  // With both flags set the message names the rotation, so that test comes before the one for the
  // flip. Once the rotation is cleared, the same click reports the flip.
  PlotSettings.Rotate90Degree = PlotSettings.FlipYAxis = true;
  QTest::mouseClick(form->SpeedLayerShow, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "layer show not supported with Rotate90Degree display");
  EXPECT_FALSE(form->SpeedLayerShow->isChecked());
  EXPECT_FALSE(form->LayerShowPanel->isVisible());
  PlotSettings.Rotate90Degree = false;
  QTest::mouseClick(form->SpeedLayerShow, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "layer show not supported with FlipYAxis display");
  PlotSettings.FlipYAxis = false;
}

// Goes from adaptation to picking to the layer show. Each switch must release the button and hide
// the panel of the mode before it. The layer show also checks the second profile, whose image it
// uses, and leaving it unchecks that again.
TEST_F(FixedArrayAdaptationTest, LayerShowSwitchesTheOtherModesOffAndHostsTheSecondImage) {
  LoadTwo();
  AdaptationOn();
  QTest::mouseClick(form->SpeedPick, Qt::LeftButton);
  EXPECT_FALSE(form->SpeedVelAdaptation->isChecked());
  EXPECT_FALSE(form->HyperbelPanel->isVisible());
  form->LayerShow1->trigger();
  ASSERT_TRUE(form->SpeedLayerShow->isChecked());
  EXPECT_FALSE(form->SpeedPick->isChecked());
  EXPECT_FALSE(form->PickPanel->isVisible());
  EXPECT_TRUE(form->LayerShowPanel->isVisible());
  EXPECT_TRUE(form->ShowSecondProfile->isChecked());
  EXPECT_EQ(form->VelocityEdit->text().toStdString(), platform::FormatGeneral(Settings.PlotVelocity, 7));
  // The legend size keeps its value for a lone "-", the velocity for a text
  // that is no number.
  LayerShowPanelState.LegendSize = 12;
  // Typing clears the edit first, so the size must survive the empty text as well as the lone "-":
  // 12 stays until "8" is a complete number.
  Type(form->LegendSizeEdit, "-");
  EXPECT_EQ(LayerShowPanelState.LegendSize, 12);
  Type(form->LegendSizeEdit, "8");
  EXPECT_EQ(LayerShowPanelState.LegendSize, 8);
  Type(form->LegendSizeEdit, "x");
  EXPECT_EQ(LayerShowPanelState.LegendSize, 8);
  Settings.PlotVelocity = 0.1f;
  Type(form->VelocityEdit, "0.12");
  // The handler runs after every key, so it must not rewrite the edit while "0." is still
  // unfinished; otherwise the text would not end as "0.12".
  EXPECT_EQ(form->VelocityEdit->text(), "0.12");
  EXPECT_FLOAT_EQ(Settings.PlotVelocity, 0.12f);
  Type(form->VelocityEdit, "v");
  EXPECT_FLOAT_EQ(Settings.PlotVelocity, 0.12f);
  // "with velocities" waits for "fill layers".
  EXPECT_FALSE(form->LayerShowFillWithVelocities->isEnabled());
  QTest::mouseClick(form->LayerShowFill, Qt::LeftButton);
  EXPECT_TRUE(form->LayerShowFillWithVelocities->isEnabled());
  QTest::mouseClick(form->LayerShowColor, Qt::LeftButton);
  EXPECT_TRUE(form->LayerShowColors->isVisible());
  QTest::mouseClick(form->SpeedLayerShow, Qt::LeftButton);
  EXPECT_FALSE(form->LayerShowPanel->isVisible());
  EXPECT_FALSE(form->ShowSecondProfile->isChecked());
}

TEST_F(FixedArrayAdaptationTest, ExportWithoutALayerShowDoesNothing) {
  LoadTwo();
  form->LayerShow1->trigger();
  bool asked = false;
  // This handler must not run; it is queued so that a dialog opened by mistake would be noticed
  // through the flag. The Reset at the end drops the unused handler, which refers to a local
  // variable and would otherwise be left over for a later test.
  Dialogs::QueueModal("InputQueryForm", [&asked] {
    asked = true;
    return static_cast<int>(platform::mrCancel);
  });
  QTest::mouseClick(form->ExportLayerShow, Qt::LeftButton);
  EXPECT_FALSE(asked);
  Dialogs::Reset();
}

TEST_F(FixedArrayAdaptationTest, ALoadedLayerShowIsDrawnUnderTheLineAndWithFilledVelocitiesAsksForTheExport) {
  LoadTwo();
  form->LayerShow1->trigger();
  const std::string lay = WriteLayerShow();
  // Cleared before the load, and again before the replot, so that the records counted afterwards
  // come from that one drawing.
  LayerShowDrawing = TLayerShowDrawResult{};
  LoadLayerShow(lay);
  EXPECT_EQ(form->LayerShowFileName, lay);
  EXPECT_GT(LayerShowDrawing.RecordsRead, 0) << Dialogs::LastText();
  EXPECT_TRUE(LayerShowDrawing.LayerPresent[1] && LayerShowDrawing.LayerPresent[2]);
  // A replot draws it again; the second line is not plotted over it.
  LayerShowDrawing = TLayerShowDrawResult{};
  QTest::mouseClick(form->SpeedButton6, Qt::LeftButton);
  EXPECT_GT(LayerShowDrawing.RecordsRead, 0);
  // With "fill layers" and "with velocities" a load asks for the export.
  Tick(form->LayerShowFill);
  int asked = 0;
  Dialogs::QueueModal("InputQueryForm", [&asked] {
    ++asked;
    return static_cast<int>(platform::mrCancel);
  });
  // Ticking this box while a layer show is loaded and filled already asks for the export, so the
  // handler has to be queued before the tick. The load further down asks a second time and
  // proposes the file's name without its extension.
  Tick(form->LayerShowFillWithVelocities);
  EXPECT_EQ(asked, 1);
  Dialogs::QueueModal("InputQueryForm", [&asked] {
    ++asked;
    EXPECT_EQ(InputQuery.InputQueryForm->ExportLayerShowFileNameEdit->text(), "CAKE");
    return static_cast<int>(platform::mrCancel);
  });
  LoadLayerShow(lay);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(platform::FileExists(env.File("proj/ASCII/CAKE.mod")));
}

// Exports twice. The first run writes the .mod file, which is read back and compared with the
// boundaries of the layer show. The second ticks the raster file but clears the name, and must end
// without a modelling window.
TEST_F(FixedArrayAdaptationTest, ExportWritesTheModelAndWithAnEmptyNameSkipsTheRaster) {
  LoadTwo();
  form->LayerShow1->trigger();
  LoadLayerShow(WriteLayerShow());
  Dialogs::QueueModal("InputQueryForm", [] {
    TInputQueryForm& q = *InputQuery.InputQueryForm;
    q.show();
    // The proposed raster has the size of the loaded line: 40 traces by 100 samples.
    EXPECT_EQ(q.ExportLayerShowXRasterEdit->value(), 40);
    EXPECT_EQ(q.ExportLayerShowYRasterEdit->value(), 100);
    QTest::mouseClick(q.ExportLayerShowStart, Qt::LeftButton);
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(form->ExportLayerShow, Qt::LeftButton);
  ASSERT_TRUE(platform::FileExists(env.File("proj/ASCII/CAKE.mod"))) << Dialogs::LastText();
  // The boundaries at their depths (5 ns and 12 ns at 0.1 m/ns two-way:
  // 0.25 m and 0.6 m), closed at the bottom of the layer image: 99 ns of
  // samples at 0.1 m/ns, 4.95 m.
  std::ifstream model(env.File("proj/ASCII/CAKE.mod"));
  std::map<int, std::vector<double>> depths;
  // Collects the depths by boundary number. Lines that do not start with four numbers are skipped,
  // so other text in the file does not disturb the count.
  for (std::string line; std::getline(model, line);) {
    std::istringstream fields(line);
    int boundary = 0;
    double x = 0, depth = 0, velocity = 0;
    if (fields >> boundary >> x >> depth >> velocity) depths[boundary].push_back(depth);
  }
  ASSERT_EQ(depths.size(), 4u) << "surface, two boundaries and the closing one";
  const std::vector<double> expected = {0, 0.25, 0.6, 4.95};
  int k = 0;
  // The map is ordered by boundary number, so k runs from the surface down in step with the
  // expected depths. The tolerance of 0.06 m is a little more than one sample: 1 ns at 0.1 m/ns
  // two-way is 0.05 m.
  for (const auto& [boundary, ds] : depths) {
    ASSERT_FALSE(ds.empty());
    for (double d : ds) EXPECT_NEAR(d, expected[static_cast<std::size_t>(k)], 0.06) << "boundary " << boundary;
    ++k;
  }
  Dialogs::QueueModal("InputQueryForm", [] {
    TInputQueryForm& q = *InputQuery.InputQueryForm;
    q.show();
    Tick(q.ExportLayerShowKorvexwFile);
    q.ExportLayerShowFileNameEdit->clear();
    QTest::mouseClick(q.ExportLayerShowStart, Qt::LeftButton);
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(form->ExportLayerShow, Qt::LeftButton);
  EXPECT_EQ(Windows.ModellingForm, nullptr);
}

TEST_F(FixedArrayAdaptationTest, ARadarRasterHasVelocitiesInMetresPerNanosecond) {
  LoadTwo("ns");
  form->LayerShow1->trigger();
  LoadLayerShow(WriteLayerShow());
  Dialogs::QueueModal("InputQueryForm", [] {
    TInputQueryForm& q = *InputQuery.InputQueryForm;
    q.show();
    Tick(q.ExportLayerShowKorvexwFile);
    q.ExportLayerShowFileNameEdit->setText("CAKEV");
    // Sizes that differ from the proposed 40 by 100 show that the dialog's values are used: the
    // raster must come back with 12 traces.
    q.ExportLayerShowXRasterEdit->setValue(12);
    q.ExportLayerShowYRasterEdit->setValue(20);
    QTest::mouseClick(q.ExportLayerShowStart, Qt::LeftButton);
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(form->ExportLayerShow, Qt::LeftButton);
  const std::string raster = env.File("proj/ROHDATA/CAKEV.DAT");
  ASSERT_TRUE(platform::FileExists(raster)) << Dialogs::LastText();
  EXPECT_EQ(Windows.ModellingForm, nullptr);
  const auto traces = testsupport::ReadSyntheticProfile(raster);
  ASSERT_EQ(traces.size(), 12u);
  // Reading the header goes through the global file names, so the entry of the loaded line is
  // kept, pointed at the raster and put back afterwards. The parameter file has the same name with
  // the extension PAR.
  const std::string kept = Header.DataFileNames[1];
  Header.DataFileNames[1] = raster;
  Header.ParameterFileName = raster.substr(0, raster.size() - 3) + "PAR";
  ReadFileHeaderRecord(1, 0, 0);
  EXPECT_EQ(Header.ValueDimension, "v [m/ns]");
  // The raster's time axis carries the distance unit: it runs in depth, not in time.
  EXPECT_EQ(Header.TimeDimension, Header.DistanceDimension);
  Header.DataFileNames[1] = kept;
}

TEST_F(FixedArrayAdaptationTest, FontItemsTakeTheChosenFontAndCoreDataCancelledUnchecks) {
  LoadTwo();
  Dialogs::QueueModal("FontDialog1", [] { return static_cast<int>(platform::mrCancel); });
  form->Textfont1->trigger();
  EXPECT_EQ(Dialogs::ModalsRun().back(), "FontDialog1");
  // A click on a checkable item checks it before the dialog is answered, so a cancel has to take
  // the check back; the core adaptation stays disabled since no cores were loaded.
  Dialogs::QueueModal("FixedArrayAdaptationOpenDialog", [] { return static_cast<int>(platform::mrCancel); });
  form->Coredata1->trigger();
  EXPECT_FALSE(form->Coredata1->isChecked());
  EXPECT_FALSE(form->CoreAdaptation->isEnabled());
}

TEST_F(FixedArrayAdaptationTest, TheLiveCurveFollowsTheMouseAndLeavesNothingInTheWindowItLeft) {
  LoadTwo();
  QTest::mouseClick(form->ShowSecondProfile, Qt::LeftButton, {}, QPoint(6, form->ShowSecondProfile->height() / 2));
  ASSERT_TRUE(form->ShowSecondProfile->isChecked());
  AdaptationOn();
  Type(form->HypEdit1, "0.1");
  Type(form->HypEdit3, "0");
  const auto& images = form->Images;
  // Compares the image shown with its work image. The two are equal while no live curve is drawn,
  // so a difference means that a curve is present.
  const auto clean = [](const TImage& image, const TImage& work) {
    return image.Canvas().Picture() == work.Canvas().Picture();
  };
  QTest::mouseMove(form->ProfileImage2View, PixelOf(kSecondLineWindow, 5, 30));
  EXPECT_FALSE(clean(images.ProfileImage2, images.ProfileImage2Work)) << "a curve in the second line";
  EXPECT_TRUE(clean(images.ProfileImage1, images.ProfileImage1Work));
  QTest::mouseMove(form->ProfileImage1View, PixelOf(kCurrentLineWindow, 4, 30));
  EXPECT_TRUE(clean(images.ProfileImage2, images.ProfileImage2Work)) << "the second line's curve is gone";
  EXPECT_FALSE(clean(images.ProfileImage1, images.ProfileImage1Work));
  EXPECT_EQ(AdaptationMode.AdaptationWindowNumber, kCurrentLineWindow);
  EXPECT_TRUE(VelocityFunctions.AdaptationItems.empty()) << "a move fixes nothing";
  // With "wheel" down a move gives the track bar the focus once a parameter is aqua.
  QTest::mouseClick(form->VelocityAdaptationTrackBarActive, Qt::LeftButton);
  Enter(form->HypEdit1);
  // Puts the real focus on the edit, which the event sent by Enter does not do. Without this the
  // check below could pass with a track bar that had the focus before the move.
  form->HypEdit1->setFocus();
  QTest::mouseMove(form->ProfileImage1View, PixelOf(kCurrentLineWindow, 6, 40));
  EXPECT_EQ(form->focusWidget(), form->VelocityAdaptationTrackBar);
}

TEST_F(FixedArrayAdaptationTest, AReplotDrawsTheFixedItemsAgain) {
  LoadTwo();
  AdaptationOn();
  Type(form->HypEdit1, "0.1");
  QTest::mouseClick(form->SpeedButton6, Qt::LeftButton);
  // The reference is taken with the mode on and no items. It is a deep copy, so later drawing on
  // the canvas cannot change it, and the picture after the reset must equal it pixel for pixel.
  const QImage without = form->Images.ProfileImage1.Canvas().Picture().copy();
  QTest::mouseClick(form->ProfileImage1View, Qt::LeftButton, {}, PixelOf(kCurrentLineWindow, 5, 30));
  QTest::mouseClick(form->SpeedButton6, Qt::LeftButton);
  EXPECT_NE(form->Images.ProfileImage1.Canvas().Picture(), without);
  QTest::mouseClick(form->ResetAdaptation, Qt::LeftButton);
  QTest::mouseClick(form->SpeedButton6, Qt::LeftButton);
  EXPECT_EQ(form->Images.ProfileImage1.Canvas().Picture(), without);
}

TEST_F(FixedArrayAdaptationTest, CreateButtonsRunTheLayerShowDialogWhileDown) {
  LoadTwo();
  form->LayerShow1->trigger();
  for (QToolButton* b : {form->CreateButton, form->CreateLayerReport, form->CreateLayerVelocity}) {
    bool down = false;
    // The handler runs inside the click, so it sees the state while the dialog is open: the button
    // is down and one of the three panel flags is set. After the cancel the button must be up, and
    // at the end no flag may remain set.
    Dialogs::QueueModal("LayerShowForm", [b, &down] {
      down = b->isChecked() && (LayerShowPanelState.CreateDown || LayerShowPanelState.CreateReportDown ||
                                LayerShowPanelState.CreateVelocityDown);
      return static_cast<int>(platform::mrCancel);
    });
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(down) << b->objectName().toStdString();
    EXPECT_FALSE(b->isChecked());
  }
  EXPECT_FALSE(LayerShowPanelState.CreateDown || LayerShowPanelState.CreateReportDown ||
               LayerShowPanelState.CreateVelocityDown);
}

} // namespace
