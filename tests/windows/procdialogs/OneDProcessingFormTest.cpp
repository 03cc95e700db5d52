// The filter dialog and the 2D window's "&Processing" menu through their
// real controls: menu items triggered, step buttons clicked, values typed,
// spin buttons pressed, Start and Close pressed, and the dialogs the run
// opens answered through the dialog facade.
#include "WindowTestFixture.h"

#include "analysis2d/DataAnalysisState.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/ProcessingStep.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "procdialogs/DialogVariants.h"
#include "procdialogs/FilterDialog.h"
#include "processing/RoutineTable.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/analysis2d/ProcessingMenu.h"
#include "windows/procdialogs/OneDProcessingForm.h"
#include "windows/procdialogs/StepReplay.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using platform::Dialogs;
namespace fs = std::filesystem;

// Fixture that gives each test a fresh project holding one raw line, LINE1.DAT, already loaded as
// the first line of the 2D window. Tests drive the real widgets through Item, Control, Click and
// Type, then read the result from the globals StepGlobals, FilterDialog and Header, from the
// dialog facade, or from the files in PROCDATA. Because that state is global, it is reset both
// before and after a test.
class OneDProcessingFormTest : public ::testing::Test {
protected:
  // The order matters: globals are reset first, then the shell environment and the windows are
  // made, then the project folder is set, and only then is a line written and opened. A failed
  // assertion here keeps the test body from running, so the tests may take the loaded line for
  // granted.
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    StepGlobals = TStepGlobals{};
    // Both flag arrays are global and decide which variant a shared dialog shows, so a flag left
    // by an earlier test would open the wrong group.
    FilterDialogVariant.fill(false);
    TraceEditDialogVariant.fill(false);
    env = std::make_unique<testsupport::ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    Windows.DataAnalysis->show();
    window2dtest::TLine line;
    line.FormatCode = 3;
    line.Samples = 64;
    line.Traces = 12;
    line.TimeIncrement = 0.8f;
    // A sine of 0.1 cycles per time unit sampled every 0.8 units, so one period is 12.5 samples.
    // The 5 * t term makes the traces differ and 3 * i adds a slope down the trace; t = 1, i = 1
    // gives 0 + 5 + 3 = 8.
    line.Sample = [](int t, int i) {
      return static_cast<float>(1000 * std::sin(2 * M_PI * 0.1 * (i - 1) * 0.8) + 5 * t + 3 * i);
    };
    input = project.Raw("LINE1.DAT");
    window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LINE1.DAT", line);
    // The answer to the file dialog has to be set up before the menu item is triggered, since the
    // trigger runs the opening to its end and the slot name is checked straight after.
    window2dtest::ChooseFiles({input});
    Windows.DataAnalysis->rohdata1->trigger();
    ASSERT_EQ(Header.DataFileNames[1], input);
  }
  // The environment goes first, then the globals. The project member is destroyed only with the
  // fixture, so its folder still exists while this runs.
  void TearDown() override {
    env.reset();
    window2dtest::ResetWindowGlobals();
    StepGlobals = TStepGlobals{};
    FilterDialogVariant.fill(false);
    TraceEditDialogVariant.fill(false);
    // The RunNet test points this at a program inside its own temporary project, a path that must
    // not reach the next test.
    ProcessingMenuSettings = TProcessingMenuSettings{};
  }

  // Valid only once SetUp has created the startup windows, as it dereferences the global window
  // pointer.
  TOneDProcessing& Dialog() { return *Windows.OneDProcessing; }
  // Looks the action up by its Qt object name, not by its visible text. The result is not checked,
  // so a name must match an existing action exactly.
  QAction* Item(const char* name) { return Windows.DataAnalysis->findChild<QAction*>(name); }
  // Finds a child by type and object name. A miss is recorded with the name but does not stop the
  // test, and the caller still receives null.
  template <typename W> W* Control(const char* name) {
    W* w = Dialog().findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Clicks 4 pixels from the left edge at half height. A radio button or check box may react only
  // on its indicator and text, so the default click at the centre of a wide widget could miss it.
  void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2)); }
  // Replaces the text through key events, so the field's handlers run for each intermediate text:
  // typing "50" passes through empty and "5" on the way. Tests that look at messages or stored
  // values depend on this.
  void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
  // Names in PROCDATA, sorted because directory iteration has no fixed order and the tests compare
  // whole lists. The folder must exist, or the iterator throws.
  std::vector<std::string> ProcFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(project.dir.path() / "PROCDATA"))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  window2dtest::TProject project;
  std::unique_ptr<testsupport::ShellEnvironment> env;
  std::string input;
};

TEST_F(OneDProcessingFormTest, EachFilterItemOpensItsGroupWithNoStepChosen) {
  const std::pair<const char*, const char*> items[] = {{"N1DFilter1", "FilterSpecification"},
                                                       {"DeclippingArithmetic", "DeclippingSpecification"},
                                                       {"HilbertSpectralAnalysis", "HilbertSpecification"},
                                                       {"N2DFilter1", "TwoDFilterSpecification"},
                                                       {"Migration1", "MigrationSpecification"},
                                                       {"Deconvolution1", "SignalShapingSpecification"}};
  // Runs parallel to items and is indexed by k, so a new item needs its caption at the same
  // position.
  const std::array<const char*, 6> captions = {"1D-Filter",
                                               "Declipping/arithmetic functions",
                                               "Complex traceanalysis/spectral analysis",
                                               "Korvexw - 2D filter processing",
                                               "Korvexw - migration",
                                               "Korvexw - deconvolution/shaping"};
  int k = 0;
  for (const auto& [item, group] : items) {
    SCOPED_TRACE(item);
    Item(item)->trigger();
    // Must hold before the groups are looked at: a child of a hidden dialog reports itself as not
    // visible, whichever group was selected.
    ASSERT_TRUE(Dialog().isVisible());
    for (QGroupBox* box : Dialog().StepGroups)
      EXPECT_EQ(box->isVisible(), box->objectName() == group) << box->objectName().toStdString();
    EXPECT_EQ(Dialog().windowTitle().toStdString(), captions[k++]);
    EXPECT_TRUE(StepGlobals.StepName.empty());
    for (QRadioButton* b : Dialog().findChildren<QRadioButton*>()) {
      // Limits the check to the step buttons, which sit directly in a group whose name ends in
      // "Specification". Other radio buttons, such as option choices, may keep a checked item.
      if (b->parent() && b->parent()->objectName().endsWith("Specification")) {
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
      }
    }
    // A step chosen here is unchecked by the next item.
    QGroupBox* box = Dialog().findChild<QGroupBox*>(group);
    Click(box->findChildren<QRadioButton*>().front());
    EXPECT_FALSE(StepGlobals.StepName.empty());
  }
}

// Walks the step table itself instead of a fixed list, so a step added to the table without a
// button fails here.
TEST_F(OneDProcessingFormTest, EveryStepButtonChoosesItsStep) {
  for (int g = 0; g < 6; ++g) {
    FilterDialogVariant.fill(false);
    // Sets exactly one variant flag by hand and activates the form directly, which reaches each
    // group without going through its menu item.
    FilterDialogVariant[g] = true;
    StepGlobals.StepName.clear();
    Dialog().show();
    Dialog().FormActivate();
    for (const TFilterStepRow* row : FilterStepsOfGroup(static_cast<TFilterDialogVariantIndex>(g))) {
      if (std::string(row->Caption) == "shaping") continue; // asks for two wavelet files
      QRadioButton* b = Dialog().StepButton(row->Caption);
      ASSERT_NE(b, nullptr) << row->Caption;
      ASSERT_TRUE(b->isVisible()) << row->Caption;
      Click(b);
      EXPECT_EQ(StepGlobals.StepName, row->Caption);
      EXPECT_TRUE(b->isChecked()) << row->Caption;
      // The enabled state of the four edits is compared with the dialog model's FieldEnabled, so
      // the widgets have to follow the model for each step chosen.
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Dialog().FilterEdits[i]->isEnabled(), FilterDialog.Controls.FieldEnabled[i])
            << row->Caption;
    }
  }
}

// The user's road: the band-pass chosen, corners typed and nudged, Start;
// the result is the second line of the 2D window.
TEST_F(OneDProcessingFormTest, BandpassTypedAndStartedBecomesTheSecondLine) {
  Item("N1DFilter1")->trigger();
  Click(Dialog().StepButton("bandpassbutterworth"));
  EXPECT_EQ(Dialog().FilterLabels[0]->text().toStdString(),
            "lower cutoff [" + Header.FrequencyDimension + "]");
  Type(Dialog().FilterEdits[0], "50");
  Type(Dialog().FilterEdits[1], "200");
  // The unary plus makes a temporary copy of the float, so the assertion does not bind a reference
  // to the field itself. EXPECT_NEAR takes its arguments by value and needs no such copy.
  EXPECT_EQ(+StepGlobals.StepFilterValue1, 50.0f);
  // The spin buttons scale the value instead of adding to it: up gives 200 * 1.2 = 240, down gives
  // 240 * 0.8 = 192. One press up and one down therefore do not return to 200.
  Click(Dialog().SpinUp[1]);
  EXPECT_NEAR(StepGlobals.StepFilterValue2, 240.0f, 1e-3);
  EXPECT_EQ(Dialog().FilterEdits[1]->text().toStdString(), "240");
  Click(Dialog().SpinDown[1]);
  EXPECT_NEAR(StepGlobals.StepFilterValue2, 192.0f, 1e-3);
  // Bad text: the error through the dialog facade, the value kept.
  Dialogs::Reset();
  Type(Dialog().FilterEdits[0], "5x");
  EXPECT_EQ(Dialogs::LastText(), "'5x' is not a valid floating point value");
  EXPECT_EQ(+StepGlobals.StepFilterValue1, 5.0f); // "5" was typed first
  Type(Dialog().FilterEdits[0], "50");

  // Return in a field takes the value and starts nothing.
  QTest::keyClick(Dialog().FilterEdits[0], Qt::Key_Return);
  EXPECT_EQ(ProcFiles(), std::vector<std::string>{});
  Click(Dialog().Start);
  // One run writes a pair of files, with the processing label, here 0, as the two digits of the
  // extension. Other tests count on the same pair when they expect two files.
  EXPECT_EQ(ProcFiles(), (std::vector<std::string>{"LINE1.00R", "LINE1.00T"}));
  EXPECT_EQ(Header.DataFileNames[2], project.Processed("LINE1.00T"));
  EXPECT_TRUE(PlotSettings.ShowSecondLine);
  // Both windows must accept input again after the run, and the dialog stays open because closing
  // after processing was not ticked.
  EXPECT_TRUE(Windows.DataAnalysis->isEnabled());
  EXPECT_TRUE(Dialog().isEnabled());
  EXPECT_TRUE(Dialog().isVisible());
}

// Each method shows its own labels and values: opened, a variant shows no
// field of the step or dialog used before (here the gain's values and the
// band-pass labels); chosen, a step shows its labels and defaults; values
// typed for a step are there again when the dialog is opened anew and the
// step chosen again.
TEST_F(OneDProcessingFormTest, EachMethodShowsItsOwnLabelsAndKeepsWhatWasTypedForIt) {
  const std::string t = Header.TimeDimension, v = "velocity " + Settings.VelocityDimension;
  const double end = 63 * 0.8; // the last sample's time of the line
  // The line gives no nominal frequency: the band-pass opens at a quarter
  // and four times its dominant frequency, that of its sine of 0.1 cycles a
  // time unit (1000 x 0.1 in the frequency unit), as the geometry panel
  // takes it; the migrations open at the plot velocity.
  float f = 0, maxAbs = 0, meanAbs = 0;
  std::int32_t period = 0;
  // The expected corners are built from this estimate and not from the ideal 100, so the wide
  // tolerance of 15 only guards the test line and does not loosen the later comparison of the
  // defaults.
  EstimateFileDominantFrequency(input, f, maxAbs, meanAbs, period);
  ASSERT_NEAR(f, 100, 15) << "the sine's frequency";
  const double velocity = Settings.PlotVelocity;
  ASSERT_GT(velocity, 0);
  // One step with the menu item that opens it. Labels and Defaults are what a first choice must
  // show, with an empty label and 0 for an unused field; a null in Typed leaves that field at its
  // default.
  struct Case {
    const char* Item;
    const char* Step;
    std::array<std::string, 4> Labels;
    std::array<double, 4> Defaults;
    std::array<const char*, 4> Typed;
  };
  // The last two cases share a menu item on purpose: opening N1DFilter1 for the mean filter
  // directly after the band-pass must also blank the fields, although the variant has not changed.
  const Case cases[] = {
      {"Migration1", "Kirchhoff migration", {"summation width", v, "start time [" + t + "]", "end time [" + t + "]"},
       {0, velocity, 0, end}, {"20", "0.1", nullptr, "40"}},
      {"N1DFilter1", "bandpassbutterworth", {"lower cutoff [" + Header.FrequencyDimension + "]",
       "upper cutoff [" + Header.FrequencyDimension + "]", "", ""}, {f / 4, f * 4, 0, 0}, {"50", "200", nullptr, nullptr}},
      {"N1DFilter1", "meanfilter", {"mean range", "", "", ""}, {0, 0, 0, 0}, {"5", nullptr, nullptr, nullptr}},
  };
  // The state expected between opening a variant and choosing a step: no label, no text and no
  // field enabled.
  const auto fieldsAreBlank = [this] {
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(Dialog().FilterLabels[i]->text().isEmpty()) << i << Dialog().FilterLabels[i]->text().toStdString();
      EXPECT_TRUE(Dialog().FilterEdits[i]->text().isEmpty()) << i << Dialog().FilterEdits[i]->text().toStdString();
      EXPECT_FALSE(Dialog().FilterEdits[i]->isEnabled()) << i;
    }
  };
  // Left behind by another dialog: the gain's four values.
  StepGlobals.StepFilterValue1 = 3, StepGlobals.StepFilterValue2 = 7;
  StepGlobals.StepFilterValue3 = 11, StepGlobals.StepFilterValue4 = 10000;
  // Chooses the band-pass before the loop so that its labels are on screen when the first case,
  // the migration, opens.
  Item("N1DFilter1")->trigger();
  Click(Dialog().StepButton("bandpassbutterworth"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Step);
    Item(c.Item)->trigger();
    fieldsAreBlank();
    Click(Dialog().StepButton(c.Step));
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Dialog().FilterLabels[i]->text().toStdString(), c.Labels[i]) << i;
      // StepFilterValue counts from 1 while the edits and labels count from 0, hence i + 1.
      EXPECT_NEAR(StepGlobals.StepFilterValue(i + 1), c.Defaults[i], 1e-4) << i;
    }
    for (int i = 0; i < 4; ++i)
      if (c.Typed[i]) Type(Dialog().FilterEdits[i], c.Typed[i]);
  }
  // The second pass starts only after values were typed for all the cases, so a single shared set
  // of values would fail: the migration must bring back 20, 0.1 and 40 after the band-pass and the
  // mean filter were used.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("again: ") + c.Step);
    Dialog().close();
    Item(c.Item)->trigger();
    fieldsAreBlank();
    Click(Dialog().StepButton(c.Step));
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Dialog().FilterLabels[i]->text().toStdString(), c.Labels[i]) << i;
      const double expected = c.Typed[i] ? std::stod(c.Typed[i]) : c.Defaults[i];
      EXPECT_NEAR(StepGlobals.StepFilterValue(i + 1), expected, 1e-4) << i;
      // The text is compared only for enabled fields; for a disabled one the stored value above is
      // the whole check.
      if (Dialog().FilterEdits[i]->isEnabled())
        EXPECT_NEAR(Dialog().FilterEdits[i]->text().toDouble(), expected, 1e-4) << i;
    }
  }
}

// A line whose header gives its antenna's nominal frequency: the band-pass
// opens at the geometry panel's corners, a quarter and four times it.
TEST_F(OneDProcessingFormTest, BandpassOpensAroundTheNominalFrequency) {
  window2dtest::TLine line;
  line.FormatCode = 3;
  line.Samples = 64;
  line.Traces = 4;
  // With 0.1 the Nyquist frequency, taken as 500 / increment as in the exponent test, is 5000, so
  // the upper corner of 4 * 393.5 = 1574 lies well below it.
  line.TimeIncrement = 0.1f;
  line.Parameters = [] { Header.NominalFrequency = 393.5f; };
  const std::string radar = project.Raw("RADAR.DAT");
  window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "RADAR.DAT", line);
  window2dtest::ChooseFiles({radar});
  Windows.DataAnalysis->rohdata1->trigger();
  ASSERT_EQ(Header.DataFileNames[1], radar);
  Item("N1DFilter1")->trigger();
  Click(Dialog().StepButton("bandpassbutterworth"));
  EXPECT_NEAR(StepGlobals.StepFilterValue1, 98.375, 1e-3);
  EXPECT_NEAR(StepGlobals.StepFilterValue2, 1574, 1e-3);
  EXPECT_NEAR(Dialog().FilterEdits[0]->text().toDouble(), 98.375, 1e-3);
  EXPECT_NEAR(Dialog().FilterEdits[1]->text().toDouble(), 1574, 1e-3);
}

// The controls a user returns to after choosing a method stay where they
// were: Start, Close, batch start and the four value fields do not move or
// change size whichever method of the group is chosen, nor does the dialog.
TEST_F(OneDProcessingFormTest, ChoosingAMethodMovesNeitherStartNorTheValueFields) {
  struct TGroup {
    const char* Item;
    std::vector<const char*> Steps;
  };
  const TGroup groups[] = {
      {"N1DFilter1",
       {"bandpassbutterworth", "bandpassfrequency", "crosscorrelation", "meanfilter", "subtract-mean(dewow)",
        "spectrum spikes", "resampling", "walsh bandpass", "autocorrelation"}},
      {"Migration1",
       {"Kirchhoff migration", "timedepth conversion", "3D-fk migration", "FD-migration", "Kirchhoff 2D-veloc",
        "prestack migration", "semblance", "topography migration"}},
  };
  for (const TGroup& g : groups) {
    SCOPED_TRACE(g.Item);
    Item(g.Item)->trigger();
    // Positions are meaningful only once the window is shown and laid out, so the test waits for
    // that before measuring.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog()));
    // Measures in the dialog's own coordinates, so moving the whole window on the screen does not
    // count as a change. The last rectangle stands for the dialog's size and has a fixed origin.
    const auto places = [this] {
      std::vector<QRect> r;
      QWidget* controls[] = {Dialog().Start, Dialog().Exit, Dialog().BatchStart, Dialog().FilterEdits[0],
                             Dialog().FilterEdits[1], Dialog().FilterEdits[2], Dialog().FilterEdits[3]};
      for (QWidget* w : controls) r.emplace_back(w->mapTo(&Dialog(), QPoint(0, 0)), w->size());
      r.emplace_back(QPoint(0, 0), Dialog().size());
      return r;
    };
    Click(Dialog().StepButton(g.Steps.front()));
    // Lets pending layout events run before measuring; without it the old geometry could be read
    // and a shift would go unnoticed.
    QApplication::processEvents();
    const std::vector<QRect> first = places();
    for (const char* step : g.Steps) {
      SCOPED_TRACE(step);
      ASSERT_NE(Dialog().StepButton(step), nullptr);
      Click(Dialog().StepButton(step));
      QApplication::processEvents();
      const std::vector<QRect> now = places();
      for (std::size_t k = 0; k < now.size(); ++k)
        EXPECT_EQ(now[k], first[k]) << "control " << k << " at " << now[k].x() << "," << now[k].y() << " "
                                    << now[k].width() << "x" << now[k].height() << ", was " << first[k].x() << ","
                                    << first[k].y() << " " << first[k].width() << "x" << first[k].height();
    }
    Dialog().close();
  }
}

// An early refusal must leave the 2D window enabled. The second half then runs a real step with
// the closing option ticked and checks that the dialog closes and the two output files exist.
TEST_F(OneDProcessingFormTest, StartWithoutStepSaysSoAndCloseAfterProcessingCloses) {
  Item("N1DFilter1")->trigger();
  Dialogs::Reset();
  Click(Dialog().Start);
  EXPECT_EQ(Dialogs::LastText(), kNoStepChosenMessage);
  EXPECT_TRUE(Windows.DataAnalysis->isEnabled());
  Click(Dialog().StepButton("meanfilter"));
  Type(Dialog().FilterEdits[0], "3");
  Click(Dialog().CloseAfterProcessing);
  Click(Dialog().Start);
  EXPECT_FALSE(Dialog().isVisible());
  EXPECT_EQ(ProcFiles().size(), 2u);
}

TEST_F(OneDProcessingFormTest, OptionsRangeLabelAndCloseAct) {
  Item("N1DFilter1")->trigger();
  Click(Dialog().StepButton("bandpassfrequency"));
  auto* butterworth = Control<QRadioButton>("BandpassfrequencyRadioGroupItem2");
  ASSERT_TRUE(butterworth->isVisible());
  Click(butterworth);
  // The chosen radio item is stored as the option number 2. With it the first value field is
  // switched off and the order spin box is on.
  EXPECT_EQ(StepGlobals.StepOption1, 2);
  EXPECT_FALSE(Dialog().FilterEdits[0]->isEnabled());
  EXPECT_TRUE(Control<QSpinBox>("BandpassfrequencyOrder")->isEnabled());
  EXPECT_EQ(Control<QSpinBox>("BandpassfrequencyOrder")->toolTip().toStdString(),
            "specify the order of the filter");
  // "all traces" and the range spins.
  ASSERT_TRUE(Dialog().DistanceRangeGroupBox->isVisible());
  Click(Dialog().DistanceRangeComplete);
  EXPECT_EQ(StepGlobals.StepOption8, 1);
  Dialog().DistanceRangeLastTrace->setValue(7);
  EXPECT_EQ(StepGlobals.StepOption4, 7);
  // The label spin: 150 is held at 99.
  Dialog().ProcessingLabelSpinEdit->setValue(150);
  EXPECT_EQ(StepGlobals.ProcessingLabel, 99);
  EXPECT_EQ(Dialog().ProcessingLabelSpinEdit->value(), 99);
  // The trace number moves the preview.
  Dialog().TraceNumberSpinEdit->setValue(40);
  // The line has 12 traces, so asking for trace 40 is held at the last one.
  EXPECT_EQ(FilterDialog.ReferenceTraceNumber, 12);
  // The zoom of the traces.
  Dialog().UpDown2->setValue(-5);
  EXPECT_FLOAT_EQ(TracePreview.TraceImageScales[0].TimeZoom, 2.0f);
  Click(Dialog().Exit);
  EXPECT_FALSE(Dialog().isVisible());
}

TEST_F(OneDProcessingFormTest, SequenceItemAndCheckShowTheSequenceWindow) {
  Item("N1DFilter1")->trigger();
  Item("SequenceProcessing1")->trigger();
  EXPECT_TRUE(Windows.SequenceProcessing->isVisible());
  EXPECT_TRUE(Dialog().SequenceProcessingCheck->isChecked());
  EXPECT_TRUE(Dialog().isVisible());
  // Unticking the box hides the sequence window, so the check and the window follow each other in
  // both directions.
  Click(Dialog().SequenceProcessingCheck);
  EXPECT_FALSE(Windows.SequenceProcessing->isVisible());
  Click(Dialog().Exit);
  Item("SequenceProcessing1")->trigger();
  EXPECT_TRUE(Windows.SequenceProcessing->isVisible());
  EXPECT_FALSE(Dialog().isVisible());
  // FirstVariant returns the array's size when no flag is set. Closing the dialog has cleared its
  // flag, and the sequence item has not set one.
  EXPECT_EQ(FirstVariant(FilterDialogVariant), FilterDialogVariant.size());
}

TEST_F(OneDProcessingFormTest, TraceEditItemsSetTheirVariantAndCloseTheFilterDialog) {
  Item("N1DFilter1")->trigger();
  Item("FKfilter1")->trigger();
  EXPECT_FALSE(Dialog().isVisible());
  EXPECT_TRUE(Windows.TraceInterpolationProcessing->isVisible());
  EXPECT_EQ(StepGlobals.StepName, "fk filter");
  EXPECT_EQ(FirstVariant(TraceEditDialogVariant), kVariantFkAnalysisFusion);
  Item("Gain1")->trigger();
  EXPECT_EQ(FirstVariant(TraceEditDialogVariant), kVariantGain);
  Item("traceinterpolation1")->trigger();
  // The gain flag is still set here, yet FirstVariant answers the interpolation. More than one
  // flag can be set at a time, so code that needs the active variant has to ask FirstVariant and
  // not test a single flag.
  EXPECT_TRUE(TraceEditDialogVariant[kVariantGain]);
  EXPECT_EQ(FirstVariant(TraceEditDialogVariant), kVariantTraceInterpolation);
  EXPECT_EQ(Windows.TraceInterpolationProcessing->windowTitle().toStdString(),
            "Trace Interpolation/Resorting");
  // The rotated display is refused for the interpolation items only.
  PlotSettings.Rotate90Degree = true;
  // Closed first, so that finding it hidden afterwards shows that the item was refused.
  Windows.TraceInterpolationProcessing->close();
  Dialogs::Reset();
  Item("EditTraces")->trigger();
  EXPECT_EQ(Dialogs::LastText(), "edit possibilities at present not supported with Rotate90Degree display");
  EXPECT_FALSE(Windows.TraceInterpolationProcessing->isVisible());
  // Unlike the edit item, this one is not refused: it turns the rotated display off and opens its
  // window.
  Item("FKfilter1")->trigger();
  EXPECT_FALSE(PlotSettings.Rotate90Degree);
  EXPECT_TRUE(Windows.TraceInterpolationProcessing->isVisible());
  // Trace-header distances are switched off before the static corrections.
  PlotSettings.UseTraceHeaderDistances = true;
  Dialogs::Reset();
  Item("StaticCorrectionmuting1")->trigger();
  EXPECT_EQ(Dialogs::LastText(),
            "static correction filters only available with plotoption TraceHeaderDistancies deactivated");
  EXPECT_FALSE(PlotSettings.UseTraceHeaderDistances);
  EXPECT_EQ(FirstVariant(TraceEditDialogVariant), kVariantStaticCorrectionMuting);
}

TEST_F(OneDProcessingFormTest, RunNetSaysWhenTheProgramIsMissingAndStartsItWhenThere) {
  ProcessingMenuSettings.RunNetProgram = project.dir.file("nosuch/RunNet");
  Dialogs::Reset();
  Item("RunNet")->trigger();
  EXPECT_EQ(Dialogs::LastText(), std::string(kRunNetMissingMessage) + project.dir.file("nosuch/RunNet"));
  // A program that leaves a mark in its working folder.
  fs::create_directories(project.dir.path() / "fd");
  const std::string program = project.dir.file("fd/RunNet");
  {
    // The inner scope closes the stream before the program is started, so the script is complete
    // on disk and no longer open for writing.
    std::ofstream script(program);
    // The mark has a relative path, so it appears in fd only if the program is started with its
    // own folder as the working folder.
    script << "#!/bin/sh\ntouch started-here\n";
  }
  fs::permissions(program, fs::perms::owner_all);
  ProcessingMenuSettings.RunNetProgram = program;
  Dialogs::Reset();
  Item("RunNet")->trigger();
  EXPECT_TRUE(Dialogs::Shown().empty());
  const fs::path mark = project.dir.path() / "fd" / "started-here";
  // The program runs on its own while the menu item returns, so the mark is polled for, at most
  // 100 * 50 ms = 5 s.
  for (int i = 0; i < 100 && !fs::exists(mark); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fs::exists(mark));
}

TEST_F(OneDProcessingFormTest, TheTraceClickedInThe2DWindowIsPreviewed) {
  Item("N1DFilter1")->trigger();
  Click(Dialog().StepButton("bandpassbutterworth"));
  // Stands in for a click on trace 7 in the 2D window. Activating the form again takes it over as
  // the reference trace and into the spin box without dropping the chosen step.
  DataAnalysisState.MoveTraceNumber = 7;
  Dialog().FormActivate(TDataAnalysisSender::N1DFilter1);
  EXPECT_EQ(FilterDialog.ReferenceTraceNumber, 7);
  EXPECT_EQ(Dialog().TraceNumberSpinEdit->value(), 7);
  EXPECT_EQ(StepGlobals.StepName, "bandpassbutterworth"); // a chosen step stays
}

// Exponents are typed key by key without the error box taking the keys
// ("1e" is on its way to "1.5e2"); Start with a field that holds no number
// yet gives the conversion error and writes nothing; a value the step
// cannot use (an upper cut-off beyond Nyquist) is refused.
TEST_F(OneDProcessingFormTest, AnExponentIsTypedWholeAndStartTakesOnlyWholeNumbers) {
  Item("N1DFilter1")->trigger();
  Click(Dialog().StepButton("bandpassbutterworth"));
  Dialogs::Reset();
  Type(Dialog().FilterEdits[0], "1.5e1");
  Type(Dialog().FilterEdits[1], "1.5e2");
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  EXPECT_EQ(+StepGlobals.StepFilterValue1, 15.0f);
  EXPECT_EQ(+StepGlobals.StepFilterValue2, 150.0f);
  EXPECT_EQ(Dialog().FilterEdits[1]->text(), "1.5e2");

  // An unfinished exponent stays silent while typing and is reported once, on Start. Compare "5x",
  // which cannot become a number and is reported at the key.
  Type(Dialog().FilterEdits[1], "2e");
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  Click(Dialog().Start);
  ASSERT_EQ(Dialogs::Shown().size(), 1u) << Dialogs::LastText();
  EXPECT_EQ(Dialogs::LastText(), "'2e' is not a valid floating point value");
  EXPECT_EQ(ProcFiles(), std::vector<std::string>{});

  Dialogs::Reset();
  // For the increment of 0.8 this is 500 / 0.8 = 625, so the typed 1250 is a valid number but out
  // of range for the step.
  const float nyquist = 500.0f / Header.TimeIncrement;
  Type(Dialog().FilterEdits[1], QString::number(static_cast<double>(nyquist) * 2));
  Click(Dialog().Start);
  ASSERT_EQ(Dialogs::Shown().size(), 1u) << Dialogs::LastText();
  EXPECT_NE(Dialogs::LastText().find("must not be greater than the Nyquist frequency"), std::string::npos)
      << Dialogs::LastText();
  EXPECT_EQ(ProcFiles(), std::vector<std::string>{});

  Dialogs::Reset();
  // Gives 20, just above the lower corner of 15 typed earlier, so the same dialog runs normally
  // after two refused starts.
  Type(Dialog().FilterEdits[1], "2e1");
  Click(Dialog().Start);
  EXPECT_EQ(ProcFiles(), (std::vector<std::string>{"LINE1.00R", "LINE1.00T"})) << Dialogs::LastText();
  EXPECT_EQ(+StepGlobals.StepFilterValue2, 20.0f);
}

TEST_F(OneDProcessingFormTest, AStepWithoutItsRoutineSaysItIsNotAvailable) {
  // The test applies only where the routine is not registered; otherwise the step would run and
  // the message would not come.
  if (FindTwoDRoutine("XyFilter2D") != nullptr) GTEST_SKIP() << "the xy-filters are built";
  Item("N2DFilter1")->trigger();
  Click(Dialog().StepButton("dilation xy-filter"));
  Dialogs::Reset();
  Click(Dialog().Start);
  // A missing routine must end the run cleanly: a message, no output file, and both windows
  // enabled again.
  EXPECT_EQ(Dialogs::LastText(), "processing step dilation xy-filter not available");
  EXPECT_EQ(ProcFiles(), std::vector<std::string>{});
  EXPECT_TRUE(Windows.DataAnalysis->isEnabled());
  EXPECT_TRUE(Dialog().isEnabled());
}

// Replaying a recorded step has to select its group, button and values without any clicks. It also
// ticks the sequence check, which a plain menu item is not shown to do.
TEST_F(OneDProcessingFormTest, ReplayedStepShowsItsButtonAndValues) {
  TProcessingStepRecord entry{};
  SetStepRecordName(entry, "bandpassbutterworth");
  entry.FilterValues[0] = 20;
  entry.FilterValues[1] = 250;
  ReplayStepIntoProcessingDialog(entry);
  ASSERT_TRUE(Dialog().isVisible());
  EXPECT_TRUE(Dialog().StepButton("bandpassbutterworth")->isChecked());
  EXPECT_TRUE(Dialog().findChild<QGroupBox*>("FilterSpecification")->isVisible());
  EXPECT_EQ(Dialog().FilterEdits[0]->text().toStdString(), "20");
  EXPECT_EQ(Dialog().FilterEdits[1]->text().toStdString(), "250");
  EXPECT_TRUE(Dialog().SequenceProcessingCheck->isChecked());
  // Start runs the replayed values.
  Click(Dialog().Start);
  EXPECT_EQ(ProcFiles().size(), 2u);
}

TEST_F(OneDProcessingFormTest, BatchStartAndReferenceSaveGoThroughTheirFileDialogs) {
  Item("N1DFilter1")->trigger();
  Click(Dialog().StepButton("meanfilter"));
  Type(Dialog().FilterEdits[0], "3");
  const std::string other =
      window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA"), "OTHER.02T");
  // Loads the header of the first slot again after another line was written, so the batch starts
  // with LINE1 as the open line.
  LoadFileHeaderOfSlot(1);
  // The modal answer is queued before the click because the dialog is asked for during it. The
  // handler fills in the chosen names and returns OK; it captures the path by value, so it does
  // not depend on the local variable.
  Dialogs::QueueModal("OpenFileDialog1", [other] {
    FilterDialog.OpenFileDialog1.FileNames = {other};
    FilterDialog.OpenFileDialog1.FileName = other;
    return static_cast<int>(platform::mrOk);
  });
  Click(Dialog().BatchStart);
  // The output keeps the input's base name and takes the current label, so OTHER.02T becomes
  // OTHER.00T. The line open in the first slot must be unchanged after the batch.
  EXPECT_TRUE(fs::exists(project.Processed("OTHER.00T")));
  EXPECT_EQ(Header.DataFileNames[1], input);

  Click(Dialog().StepButton("crosscorrelation"));
  ASSERT_TRUE(Dialog().SaveReferenceTrace->isVisible());
  const std::string reference = project.Processed("REF.00t");
  Dialogs::QueueModal("SaveDialog1", [reference] {
    FilterDialog.SaveDialog1.FileName = reference;
    return static_cast<int>(platform::mrOk);
  });
  Click(Dialog().SaveReferenceTrace);
  EXPECT_TRUE(fs::exists(reference));
  // Saving the reference trace writes a second file next to the chosen one, with R as the last
  // letter of the extension.
  EXPECT_TRUE(fs::exists(project.Processed("REF.00R")));
}

TEST_F(OneDProcessingFormTest, TheLabelListShowsWhileTheLabelHasTheFocus) {
  Item("N1DFilter1")->trigger();
  Click(Dialog().StepButton("meanfilter"));
  Type(Dialog().FilterEdits[0], "3");
  Click(Dialog().Start);
  Dialog().activateWindow();
  Dialog().ProcessingLabelSpinEdit->setFocus();
  QApplication::processEvents();
  // Some platforms give a test window no keyboard focus. The list depends on focus, so the test is
  // skipped there instead of failing.
  if (!Dialog().ProcessingLabelSpinEdit->hasFocus()) GTEST_SKIP() << "no keyboard focus on this platform";
  EXPECT_TRUE(Dialog().ProcLabelsMemo->isVisible());
  // One row for each label from 0 to 99, matching the limit of the label spin box. Only row 0 has
  // text, because the run above used label 0 and no other.
  ASSERT_EQ(Dialog().ProcLabelsMemo->count(), 100);
  EXPECT_EQ(Dialog().ProcLabelsMemo->item(0)->text().toStdString(), "0");
  EXPECT_EQ(Dialog().ProcLabelsMemo->item(1)->text().toStdString(), "");
  Dialog().FilterEdits[0]->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(Dialog().ProcLabelsMemo->isVisible());
}

// The whole-profile operators reached from the filter dialog: chosen by
// their button, fields typed, Start, the output shown as the second line.
TEST_F(OneDProcessingFormTest, WholeProfileOperatorsRunFromTheDialog) {
  // Typed pairs a field index, counted from 0, with its text. Fields not listed keep the step's
  // defaults, as field 0 does for the semblance.
  const struct {
    const char* Item;
    const char* Button;
    std::vector<std::pair<int, const char*>> Typed;
  } cases[] = {
      {"Migration1", "semblance", {{1, "0.5"}}},
      {"Migration1", "3D-semblance", {{1, "0.5"}}},
      {"Deconvolution1", "deconvolution/shap.", {{0, "0"}, {1, "20"}, {2, "8"}, {3, "1"}}},
      {"Deconvolution1", "extract wavelet", {{0, "0"}, {1, "20"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Button);
    // Emptied for each case, so that the name left by the previous run cannot pass for this one's
    // output.
    Header.DataFileNames[2].clear();
    Item(c.Item)->trigger();
    ASSERT_NE(Dialog().StepButton(c.Button), nullptr);
    Click(Dialog().StepButton(c.Button));
    for (const auto& [field, text] : c.Typed)
      Type(Dialog().FilterEdits[static_cast<std::size_t>(field)], text);
    Dialogs::Reset();
    Click(Dialog().Start);
    EXPECT_FALSE(Header.DataFileNames[2].empty()) << Dialogs::LastText();
    EXPECT_TRUE(fs::exists(Header.DataFileNames[2])) << Header.DataFileNames[2];
    EXPECT_TRUE(Dialog().isEnabled());
    Dialog().hide();
  }
}

} // namespace
