// The trace-editing dialog through its real widgets: opened in the gain
// variant as the processing menu opens it, a step chosen with a click on its
// radio button, points typed into the grid and taken from a click in the 2D
// window, saved and loaded through the buttons, and Start pressed.
#include "windows/procdialogs/TraceInterpolationForm.h"

#include "procdialogs/TraceEditDialogFixture.h"

#include "analysis2d/DataAnalysisState.h"
#include "interpretation/PickFiles.h"
#include "model/PickSets.h"
#include "datafile/FlowList.h"
#include "datafile/ProjectTree.h"
#include "geometry/TraceHeaderOperations.h"
#include "model/PlotSettings.h"
#include "signal/VelocityFile1D.h"
#include "platform/Dialogs.h"
#include "procdialogs/TraceEditDialogLink.h"
#include "windows/shell/ControlBinding.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "windows/processing/ProcessingStatusForm.h"

#include <cmath>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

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

// A window the gain control cannot use is refused at Start with the field's
// label, and the earlier result of the same label stays as it was.
TEST_F(TraceInterpolationFormTest, AnAgcWindowBelowZeroIsRefusedAndTheEarlierOutputStays) {
  MakeInput({.Samples = 40, .Traces = 8, .TimeIncrement = 0.5f});
  OpenVariant(kVariantGain, "Gain");
  Click(Find<QRadioButton>("AGCGain"));
  QLineEdit* field1 = Find<QLineEdit>("Filter1Edit");
  field1->selectAll();
  QTest::keyClicks(field1, "4");
  StepGlobals.ProcessingLabel = 2;
  Click(Find<QPushButton>("Start"));
  const std::string output = Header.DataFileNames[2];
  ASSERT_FALSE(output.empty()) << Dialogs::LastText();
  const std::string parameter = ParameterFileNameOf(output);
  const auto data = testsupport::ReadAllBytes(output);
  const auto header = testsupport::ReadAllBytes(parameter);
  ASSERT_FALSE(data.empty());

  Dialogs::Reset();
  field1->selectAll();
  QTest::keyClicks(field1, "-5");
  ASSERT_FLOAT_EQ(StepGlobals.StepFilterValue1, -5.0f);
  Click(Find<QPushButton>("Start"));
  ASSERT_EQ(Dialogs::Shown().size(), 1u) << Dialogs::LastText();
  EXPECT_EQ(Dialogs::LastText(), "AGC-Gain: window length (-5) must not be negative - the step is not run");
  EXPECT_EQ(testsupport::ReadAllBytes(output), data);
  EXPECT_EQ(testsupport::ReadAllBytes(parameter), header);
  EXPECT_TRUE(form->isEnabled());
}

// Numbers are typed key by key: a text on its way to a number ("1e", "-.")
// is passed over without the error box, whose modal grab would eat the next
// keys; text that cannot become one gets the box and keeps the value; the
// user's text is never rewritten; Start reads every field again and runs
// nothing while one of them is not the value it would use.
TEST_F(TraceInterpolationFormTest, NumbersAreTypedWholeAndStartRunsOnlyOnWhatTheFieldsShow) {
  MakeInput({.Samples = 40, .Traces = 8, .TimeIncrement = 0.5f});
  OpenVariant(kVariantGain, "Gain");
  Click(Find<QRadioButton>("AGCGain"));
  QLineEdit* field3 = Find<QLineEdit>("Filter3Edit");
  struct TCase {
    const char* typed;
    float value;
  };
  for (const TCase& c : {TCase{"1e30", 1e30f}, TCase{"1.5e3", 1500.0f}, TCase{"-.5e-2", -0.005f},
                         TCase{"+2E+1", 20.0f}}) {
    SCOPED_TRACE(c.typed);
    Dialogs::Reset();
    field3->selectAll();
    QTest::keyClicks(field3, c.typed);
    EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
    EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue3, c.value);
    EXPECT_EQ(field3->text().toStdString(), c.typed);
  }
  Dialogs::Reset();
  field3->selectAll();
  QTest::keyClicks(field3, "abc");
  ASSERT_FALSE(Dialogs::Shown().empty());
  EXPECT_EQ(Dialogs::Shown().front().Text, "'a' is not a valid floating point value");
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue3, 20.0f);
  EXPECT_EQ(field3->text(), "abc");

  // Start with "1e" in a field: the conversion error, and no file.
  field3->selectAll();
  QTest::keyClicks(field3, "1e");
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue3, 1.0f);
  Dialogs::Reset();
  StepGlobals.ProcessingLabel = 2;
  Header.DataFileNames[2].clear();
  Click(Find<QPushButton>("Start"));
  ASSERT_EQ(Dialogs::Shown().size(), 1u) << Dialogs::LastText();
  EXPECT_EQ(Dialogs::LastText(), "'1e' is not a valid floating point value");
  EXPECT_TRUE(Header.DataFileNames[2].empty());
  EXPECT_TRUE(std::filesystem::is_empty(ProcFolder()));
  // Completed, the same field runs with what it shows.
  QTest::keyClicks(field3, "3");
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue3, 1000.0f);
  Dialogs::Reset();
  Click(Find<QPushButton>("Start"));
  EXPECT_FALSE(Header.DataFileNames[2].empty()) << Dialogs::LastText();
  EXPECT_FLOAT_EQ(StepGlobals.AppliedProcessingStep.FilterValues[2], 1000.0f);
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

// The restructuring steps reached from the dialog: chosen by their button,
// fields typed, split points entered in the grid, the further lines chosen
// with "Load" (answered through the facade), Start, the output shown as the
// second line.
TEST_F(TraceInterpolationFormTest, RestructuringStepsRunFromTheDialog) {
  struct TCase {
    std::size_t Variant;
    const char* Button;
    std::vector<std::pair<const char*, const char*>> Typed;
    const char* Option;
    int Item;
    bool LoadSecond;
    int Traces, Samples;
  };
  const TCase cases[] = {
      {kVariantTraceInterpolation, "ResortFileHeader", {}, nullptr, 0, false, 10, 6},
      {kVariantTraceInterpolation,
       "ResortGroup",
       {{"Filter1Edit", "2"}, {"Filter2Edit", "1"}},
       nullptr,
       0,
       false,
       10,
       6},
      {kVariantTraceInterpolation, "XYExchange", {}, nullptr, 0, false, 6, 10},
      {kVariantTraceInterpolation,
       "MakeEquidistantTraces",
       {{"Filter1Edit", "0.25"}},
       nullptr,
       0,
       false,
       19,
       6},
      {kVariantEditTraces, "MergeFiles", {}, "MergeProfileGroupBox", 4, true, 10, 6},
      {kVariantEditTraces, "MergeFilesInTimeDirection", {}, "MergeTimeDirGroupBox", 1, true, 10, 12},
      {kVariantEditTraces, "CombineProfilesForCMP", {}, nullptr, 0, true, 20, 6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Button);
    MakeInput({.Samples = 6, .Traces = 10, .TraceIncrement = 0.5f});
    const std::string second = WriteProfile(RawFolder(), "LINE2.DAT", {.Samples = 6, .Traces = 10});
    Dialogs::Reset();
    Header.DataFileNames[2].clear();
    OpenVariant(c.Variant, "restructuring");
    if (c.Option) {
      auto* group = Find<TImportRadioGroup>(c.Option);
      ASSERT_NE(group, nullptr);
      auto buttons = group->findChildren<QRadioButton*>();
      ASSERT_GT(buttons.size(), c.Item);
    }
    Click(Find<QRadioButton>(c.Button));
    if (c.Option) {
      auto buttons = Find<TImportRadioGroup>(c.Option)->findChildren<QRadioButton*>();
      Click(buttons[c.Item]);
    }
    for (const auto& [edit, text] : c.Typed) {
      QLineEdit* e = Find<QLineEdit>(edit);
      e->selectAll();
      QTest::keyClicks(e, text);
    }
    if (c.LoadSecond) {
      Dialogs::QueueModal("OpenFileDialog1", [second] {
        TraceEditDialog.OpenFileDialog1.FileName = second;
        TraceEditDialog.OpenFileDialog1.Files = {second};
        return static_cast<int>(platform::mrOk);
      });
      Click(Find<QPushButton>("LoadSecondLine"));
    }
    Click(Find<QPushButton>("Start"));
    ASSERT_FALSE(Header.DataFileNames[2].empty()) << Dialogs::LastText();
    const auto traces = ReadProfile(Header.DataFileNames[2]);
    EXPECT_EQ(static_cast<int>(traces.size()), c.Traces);
    EXPECT_EQ(Header.SamplesPerTrace, c.Samples);
    EXPECT_TRUE(form->isEnabled());
    form->hide();
  }
}

// Cancel pressed on the status window while a restructuring step runs: the
// second line is shown only when the output was put in place with its
// parameter file, and never a half-written output.
TEST_F(TraceInterpolationFormTest, CancelDuringARestructuringStep) {
  TProcessingStatusForm status;
  for (const char* button : {"ResortFileHeader", "ResortGroup"}) {
    SCOPED_TRACE(button);
    MakeInput({.Samples = 6, .Traces = 400, .TraceIncrement = 0.5f});
    Dialogs::Reset();
    Header.DataFileNames[2].clear();
    OpenVariant(kVariantTraceInterpolation, "restructuring");
    Click(Find<QRadioButton>(button));
    // Pressed as soon as the run lets the window system in.
    bool pressed = false;
    QTimer::singleShot(0, &status, [&] {
      pressed = true;
      QTest::mouseClick(status.CancelButton, Qt::LeftButton);
    });
    Click(Find<QPushButton>("Start"));
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(ProcessingStatus.CancelRequested);
    const std::string output = TraceIo.OutputDataFileName;
    const bool complete =
        std::filesystem::exists(output) && std::filesystem::exists(ParameterFileNameOf(output));
    EXPECT_EQ(Header.DataFileNames[2], complete ? output : std::string());
    // What is shown holds exactly the traces its parameter file names.
    if (complete) EXPECT_FALSE(ReadProfile(output).empty());
    EXPECT_TRUE(form->isEnabled());
    form->hide();
  }
}

// "split file" takes its split traces from the grid as a user enters them.
TEST_F(TraceInterpolationFormTest, SplitFileAtATraceOfTheGrid) {
  MakeInput({.Samples = 6, .Traces = 10});
  OpenVariant(kVariantTraceInterpolation, "split");
  Click(Find<QRadioButton>("FileSplit"));
  EXPECT_TRUE(Find<QWidget>("GetFactorsFor3DFile")->isVisible());
  EXPECT_EQ(Find<QPushButton>("GetFactorsFor3DFile")->text(), "read ensembles");
  // The first and the last trace close the parts at the line's ends.
  Click(Find<QCheckBox>("FirstTraceMarker"));
  Click(Find<QCheckBox>("LastTraceMarker"));
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue3, 3);
  Type(Find<QTableWidget>("StringGrid1"), 1, 1, "5");
  // Without a base name nothing is written and no second line is shown.
  Dialogs::QueueInput(std::nullopt);
  Click(Find<QPushButton>("Start"));
  EXPECT_TRUE(Header.DataFileNames[2].empty()) << Header.DataFileNames[2];
  Dialogs::QueueInput(std::string("PART"));
  Click(Find<QPushButton>("Start"));
  ASSERT_FALSE(Header.DataFileNames[2].empty()) << Dialogs::LastText() << " " << TraceIo.OutputDataFileName;
  // Traces 1..4 and 5..10; the part written last is shown.
  EXPECT_EQ(ReadProfile(Header.DataFileNames[2]).size(), 6u);
  std::vector<std::size_t> parts;
  for (const auto& e : std::filesystem::directory_iterator(dir_.file("PROCDATA")))
    if (e.path().extension() == ".00T") parts.push_back(ReadProfile(e.path().string()).size());
  std::sort(parts.begin(), parts.end());
  EXPECT_EQ(parts, (std::vector<std::size_t>{4, 6}));
}

// The static-correction buttons and boxes feed the step's options when
// Start is pressed; a step whose routine is missing says so and shows no
// second line.
TEST_F(TraceInterpolationFormTest, StaticCorrectionOptionsComeFromItsControls) {
  MakeInput({.Samples = 6, .Traces = 10});
  OpenVariant(kVariantStaticCorrectionMuting, "static");
  Click(Find<QRadioButton>("StaticCorrection"));
  EXPECT_TRUE(Find<QWidget>("CorrectionGroupBox")->isVisible());
  const struct {
    const char* Button;
    bool UpdateDelays;
    int Opt1, Opt3;
  } cases[] = {
      {"MoveToNegative", true, 0, 0}, {"MovetoNegativeShift", false, 1, 1}, {"MoveToPositive", true, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Button);
    Click(Find<QRadioButton>(c.Button));
    EXPECT_TRUE(Find<QRadioButton>(c.Button)->isChecked());
    auto* update = Find<QCheckBox>("StaticCorrectionUpdateTraceDelay");
    if (update->isChecked() != c.UpdateDelays) Click(update);
    Dialogs::Reset();
    Header.DataFileNames[2].clear();
    Click(Find<QPushButton>("Start"));
    EXPECT_EQ(StepGlobals.StepOption1, c.Opt1);
    EXPECT_EQ(StepGlobals.StepOption3, c.Opt3);
  }
  for (const char* other : {"MoveToNegative", "MovetoNegativeShift"})
    EXPECT_FALSE(Find<QRadioButton>(other)->isChecked()) << other;
}

// "load pick data" takes a pick file chosen in the open dialog into the grid
// as distance and time; "load trace delays" fills it from the trace headers.
TEST_F(TraceInterpolationFormTest, StaticCorrectionPointsFromPicksAndTraceDelays) {
  MakeInput({.Samples = 6, .Traces = 10, .Trace = [](int t, TTraceHeaderRecord& h) {
               h.TimeDelay = t <= 4 ? 1.0f : 3.0f;
             }});
  OpenVariant(kVariantStaticCorrectionMuting, "static");
  Click(Find<QRadioButton>("StaticCorrection"));
  // The dialog is laid out again each time it becomes active; the step's
  // own buttons stay.
  QWidget other;
  other.show();
  other.activateWindow();
  QCoreApplication::processEvents();
  form->activateWindow();
  QCoreApplication::processEvents();
  ASSERT_TRUE(form->isActiveWindow());
  EXPECT_TRUE(Find<QPushButton>("LoadPickData")->isVisible());
  EXPECT_TRUE(Find<QPushButton>("ApplyOnAllShots")->isVisible());
  std::filesystem::create_directories(dir_.path() / "LINEDATA");
  TotalLineGraphRecord picks;
  std::int32_t count = 0;
  for (auto [trace, time] : {std::pair{1, 2.5}, {7, 4.0}}) {
    TPickRecord p{};
    p.TraceNo = trace;
    p.Distance = (trace - 1) * 0.5;
    p.Time = time;
    AppendPick(picks, count, p);
  }
  bool error = true;
  WritePickFile(count, picks, error, "LINE1");
  ASSERT_FALSE(error);
  Dialogs::QueueModal("OpenFileDialog1", [this] {
    DataAnalysisState.OpenFileDialog1.Files = {dir_.file("LINEDATA/LINE1.PCK")};
    return static_cast<int>(platform::mrOk);
  });
  Click(Find<QPushButton>("LoadPickData"));
  auto* grid = Find<QTableWidget>("StringGrid1");
  EXPECT_EQ(grid->item(2, 1)->text(), "3");
  EXPECT_EQ(grid->item(2, 2)->text(), "4");
  EXPECT_EQ(EditValueTable.EditValueCount, 2);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[1], 7);

  auto* delays = Find<QPushButton>("ApplyOnAllShots");
  EXPECT_EQ(delays->text(), "load trace delays");
  // The dialog fits the screen; its lowest button scrolls into view.
  const QRect screen = form->screen()->availableGeometry();
  EXPECT_LE(form->height(), screen.height());
  auto* scroll = Find<QScrollArea>("TraceEditScrollBox");
  scroll->ensureWidgetVisible(delays);
  const QPoint at = delays->mapTo(scroll->viewport(), QPoint(0, delays->height()));
  EXPECT_LE(at.y(), scroll->viewport()->height());
  Click(delays);
  // Ten traces: every trace's delay becomes a point.
  EXPECT_EQ(EditValueTable.EditValueCount, 10);
  EXPECT_EQ(grid->item(5, 1)->text(), "2");
  EXPECT_EQ(grid->item(5, 2)->text(), "3");
  EXPECT_EQ(grid->item(4, 2)->text(), "1");
}

// Muting points from a topography file of the raw data: "ReadMarker" with
// its *.TOP dialog; a point before the start is left out, a negative height
// is 0.
TEST_F(TraceInterpolationFormTest, MutingPointsFromATopographyFile) {
  MakeInput({.Samples = 6, .Traces = 100, .TraceIncrement = 0.5f});
  OpenVariant(kVariantStaticCorrectionMuting, "static");
  Click(Find<QRadioButton>("muting"));
  std::filesystem::create_directories(dir_.path() / "ROHDATA");
  const std::string top = dir_.file("ROHDATA/LINE1.TOP");
  testsupport::WriteText(top, "-1 4\r\n0 2\r\n1.0 -3\r\n");
  Dialogs::QueueModal("OpenFileDialog1", [top] {
    TraceEditDialog.OpenFileDialog1.FileName = top;
    return static_cast<int>(platform::mrOk);
  });
  Click(Find<QPushButton>("ReadMarker"));
  EXPECT_NE(TraceEditDialog.OpenFileDialog1.Filter.find("*.TOP"), std::string::npos);
  auto* grid = Find<QTableWidget>("StringGrid1");
  ASSERT_EQ(EditValueTable.EditValueCount, 2);
  EXPECT_EQ(grid->item(1, 1)->text(), "1");
  EXPECT_EQ(grid->item(1, 2)->text(), "2");
  EXPECT_EQ(grid->item(2, 1)->text(), "3");
  EXPECT_EQ(grid->item(2, 2)->text(), "0");
}

// "&FK-analysis/data-fusion" opens with "fk filter" chosen; its option
// controls act through their widgets.
TEST_F(TraceInterpolationFormTest, FkVariantOpensWithTheFkFilterAndItsControlsAct) {
  MakeInput({.Samples = 16, .Traces = 12});
  OpenVariant(kVariantFkAnalysisFusion, "&FK-analysis/data-fusion");
  ASSERT_TRUE(TraceEditDialogLink.ChooseFkFilter);
  TraceEditDialogLink.ChooseFkFilter();
  EXPECT_TRUE(Find<QRadioButton>("FKFilter")->isChecked());
  EXPECT_EQ(StepGlobals.StepName, "fk filter");
  EXPECT_EQ(Find<QLineEdit>("Filter2Edit")->text(), "12");
  EXPECT_TRUE(Find<QWidget>("FKFilterBox1")->isVisible());
  // Shown after the choice, the grid keeps the polygon's headings.
  form->hide();
  form->show();
  EXPECT_EQ(Find<QTableWidget>("StringGrid1")->item(0, 1)->text().toStdString(),
            "kx [" + Header.DistanceDimension + "]");
  Click(Find<QRadioButton>("DataFusion"));
  EXPECT_TRUE(Find<QWidget>("DataFusionGroupBox")->isVisible());
  Click(Find<QCheckBox>("DataFusionBandpass"));
  EXPECT_EQ(StepGlobals.StepOption7, 1);
  Click(Find<QRadioButton>("MixProfile"));
  auto buttons = Find<TImportRadioGroup>("MixProfileGroupBox")->findChildren<QRadioButton*>();
  ASSERT_EQ(buttons.size(), 5);
  Click(buttons[3]);
  EXPECT_EQ(StepGlobals.StepOption1, 3);
  EXPECT_TRUE(Find<QWidget>("SecondLineGroupBox")->isVisible());
}

// "data fusion" from the dialog: LINE1 and its partner LINE2 fused into one
// output that becomes the second line.
TEST_F(TraceInterpolationFormTest, DataFusionStartsFromTheDialog) {
  const auto wave = [](double period) {
    return [period](int, int i) { return static_cast<float>(100 * std::sin(6.283185307 * i / period)); };
  };
  MakeInput({.Samples = 100, .Traces = 8, .TimeIncrement = 1, .Sample = wave(5)});
  WriteProfile(RawFolder(), "LINE2.DAT",
               {.Samples = 100, .Traces = 8, .TimeIncrement = 1, .Sample = wave(30)});
  Header.DataFileNames[2].clear();
  OpenVariant(kVariantFkAnalysisFusion, "&FK-analysis/data-fusion");
  Click(Find<QRadioButton>("DataFusion"));
  Click(Find<QCheckBox>("DataFusionHighFrequencyDamping"));
  Click(Find<QPushButton>("Start"));
  ASSERT_FALSE(Header.DataFileNames[2].empty()) << Dialogs::LastText();
  EXPECT_EQ(ReadProfile(Header.DataFileNames[2]).size(), 8u);
  EXPECT_TRUE(form->isEnabled());
}

// "manual gain (x)" needs the trace distances off: it says so, and the
// plot-options window's box is unticked with them.
TEST_F(TraceInterpolationFormTest, ManualGainXUnticksTheTraceHeaderDistances) {
  MakeInput({.Traces = 10});
  auto options = std::make_unique<TPlotOptions>();
  Windows.PlotOptions = options.get();
  options->TraceHeaderDist->setChecked(true);
  PlotSettings.UseTraceHeaderDistances = true;
  OpenVariant(kVariantGain, "Gain");
  Click(Find<QRadioButton>("XGainInput"));
  EXPECT_EQ(Dialogs::LastText(),
            "manual gain(x) only available with plotoption TraceHeaderDistancies deactivated");
  EXPECT_FALSE(PlotSettings.UseTraceHeaderDistances);
  EXPECT_FALSE(options->TraceHeaderDist->isChecked());
  Windows.PlotOptions = nullptr;
}

// "VSP corridor stack" asks for its 1D velocity function when Start is
// pressed; a cancelled choice runs nothing.
TEST_F(TraceInterpolationFormTest, CorridorStackStartsWithTheChosenVelocityFile) {
  MakeInput({.Samples = 20, .Traces = 3, .Trace = [](int, TTraceHeaderRecord& h) { h.ReceiverZ = 0.5; }});
  TVelocityNodes vel{}, dep{};
  vel[1] = vel[2] = 100;
  dep[2] = 100;
  std::int32_t count = 1;
  const std::string velocities = dir_.file("VSP.VEL");
  ASSERT_TRUE(WriteVelocityFile1D(velocities, "vsp", vel, dep, "", count, 0, 0, false));
  OpenVariant(kVariantTraceInterpolation, "Trace interpolation");
  Click(Find<QRadioButton>("CorridorStack"));
  EXPECT_EQ(StepGlobals.StepName, "VSP corridor stack");
  QLineEdit* copies = Find<QLineEdit>("CorridorStackDuplicatedTraces");
  ASSERT_NE(copies, nullptr);
  copies->selectAll();
  QTest::keyClicks(copies, "2");
  StepGlobals.ProcessingLabel = 2;
  Dialogs::QueueModal("OpenFileDialog1", [] { return static_cast<int>(platform::mrCancel); });
  Click(Find<QPushButton>("Start"));
  EXPECT_TRUE(ProcFiles().empty());
  Dialogs::QueueModal("OpenFileDialog1", [velocities] {
    TraceEditDialog.OpenFileDialog1.FileName = velocities;
    return static_cast<int>(platform::mrOk);
  });
  Click(Find<QPushButton>("Start"));
  ASSERT_FALSE(Header.DataFileNames[2].empty()) << Dialogs::LastText();
  // The stacked trace twice, as the dialog asked.
  EXPECT_EQ(ReadProfile(Header.DataFileNames[2]).size(), 2u);
  EXPECT_EQ(StepRecordName(Header.ProcessingFlow[static_cast<std::size_t>(
                CountProcessingFlowSteps(Header.ProcessingFlow) - 1)]),
            "VSP corridor stack");
}

// "Yo-Yo section" takes its midpoint, bin, part length and velocity from the
// four fields and joins every selected trace into one of double length.
TEST_F(TraceInterpolationFormTest, YoYoSectionRunsFromItsFields) {
  MakeInput({.Samples = 12, .Traces = 4, .Trace = [](int t, TTraceHeaderRecord& h) {
               h.ShotY = t;
               h.ReceiverY = 6 - t;
             }});
  OpenVariant(kVariantTraceInterpolation, "Trace interpolation");
  Click(Find<QRadioButton>("YoYoSection"));
  EXPECT_EQ(StepGlobals.StepName, "Yo-Yo section");
  const char* values[] = {"3", "0.5", "4", "0"};
  for (int k = 0; k < 4; ++k) {
    QLineEdit* field = Find<QLineEdit>(("Filter" + std::to_string(k + 1) + "Edit").c_str());
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, values[k]);
  }
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue1, 3.0f);
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue3, 4.0f);
  StepGlobals.ProcessingLabel = 2;
  Click(Find<QPushButton>("Start"));
  ASSERT_FALSE(Header.DataFileNames[2].empty()) << Dialogs::LastText();
  EXPECT_EQ(ReadProfile(Header.DataFileNames[2]).size(), 4u);
  EXPECT_EQ(Header.SamplesPerTrace, 24);
}

} // namespace

// "speckle filter" with "use 3D-data" on a 3D file of two lines: the slices
// are filtered, the output has the input's traces and becomes the second
// line; the names of the step are the 3D file's again.
TEST_F(TraceInterpolationFormTest, SpeckleFilterOfTimeSlicesRunsFromTheDialog) {
  const std::string cube =
      MakeInput({.Samples = 8,
                 .Traces = 12,
                 .TraceIncrement = 0.5f,
                 .Sample = [](int t, int i) { return static_cast<float>((t * 7 + i * 3) % 11 * 10 + (t == 4 ? 500 : 0)); },
                 .Trace = [](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = t <= 6 ? 1 : 2; }});
  Header.LineIncrement = 0.5f;
  Header.OutputParameterFileName = Header.ParameterFileName;
  ASSERT_TRUE(WriteFileHeaderRecord(false));
  const std::vector<TTraceCopy> in = ReadProfile(cube);
  LoadInput(cube);
  Header.DataFileNames[2].clear();
  OpenVariant(kVariantFkAnalysisFusion, "&FK-analysis/data-fusion");
  Click(Find<QRadioButton>("SpeckleFilter"));
  ASSERT_EQ(StepGlobals.StepName, "speckle filter");
  Click(Find<QCheckBox>("TimeSliceCheckBox"));
  for (const auto& [edit, text] : {std::pair{"Filter1Edit", "3"}, std::pair{"Filter2Edit", "2"}}) {
    QLineEdit* e = Find<QLineEdit>(edit);
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  Click(Find<QPushButton>("Start"));
  ASSERT_FALSE(Header.DataFileNames[2].empty()) << Dialogs::LastText();
  const std::vector<TTraceCopy> out = ReadProfile(Header.DataFileNames[2]);
  ASSERT_EQ(out.size(), in.size());
  bool changed = false;
  for (std::size_t k = 0; k < in.size(); ++k) {
    EXPECT_EQ(static_cast<int>(out[k].Header.EnsembleNumber), static_cast<int>(in[k].Header.EnsembleNumber));
    changed = changed || out[k].Samples != in[k].Samples;
  }
  EXPECT_TRUE(changed) << "the speckle around trace 4 is filtered";
  EXPECT_EQ(Header.DataFileNames[1], cube);
}

// "correct 3Dtopography" from the static-correction variant with the
// elevations of the trace headers ("z-tracecoord."): altitudes 100 and 90 at
// 0.1 m a time unit (velocity 100 in the dialog's unit) and 0.5 a sample put
// the pulse of the lower trace 400 samples later, every trace 400 longer.
TEST_F(TraceInterpolationFormTest, TopographyCorrectionRunsFromTheDialog) {
  MakeInput({.Samples = 20, .Traces = 2, .TimeIncrement = 0.5f,
             .Sample = [](int, int i) { return i == 5 ? 1000.0f : 0.0f; },
             .Trace = [](int t, TTraceHeaderRecord& h) { h.ShotZ = h.ReceiverZ = t == 1 ? 100 : 90; }});
  Dialogs::Reset();
  Header.DataFileNames[2].clear();
  OpenVariant(kVariantStaticCorrectionMuting, "static");
  Click(Find<QRadioButton>("CorrectFor3DFile"));
  ASSERT_EQ(StepGlobals.StepName, "correct 3Dtopography");
  auto buttons = Find<TImportRadioGroup>("RadioGroup3")->findChildren<QRadioButton*>();
  ASSERT_EQ(buttons.size(), 2);
  Click(buttons[1]);
  EXPECT_EQ(StepGlobals.StepOption2, 1);
  QLineEdit* velocity = Find<QLineEdit>("Filter4Edit");
  velocity->selectAll();
  QTest::keyClicks(velocity, "100");
  Click(Find<QPushButton>("Start"));
  ASSERT_FALSE(Header.DataFileNames[2].empty()) << Dialogs::LastText();
  const auto out = ReadProfile(Header.DataFileNames[2]);
  ASSERT_EQ(out.size(), 2u);
  const auto pulse = [](const auto& t) {
    for (std::size_t i = 1; i < t.Samples.size(); ++i)
      if (t.Samples[i] == 1000.0f) return static_cast<int>(i);
    return 0;
  };
  EXPECT_EQ(out[0].Samples.size(), 421u);
  EXPECT_EQ(pulse(out[0]), 5);
  EXPECT_EQ(pulse(out[1]), 405);
}

// "3D-project/reconstr." from the fk-analysis variant on a 3D file of 20
// lines of 20 traces: a short strong wavelet on positions and lines 1..10
// over weak noise comes back as 0.8 of the largest amplitude in its cells
// and 0 everywhere else.
TEST_F(TraceInterpolationFormTest, ProjectionOfA3DFileRunsFromTheDialog) {
  constexpr int n = 20, ns = 40;
  const auto patch = [](int x, int y, int t) {
    const float noise = (x + y + t) % 2 ? 0.01f : -0.01f;
    const bool inside = x <= 10 && y <= 10;
    return noise + (inside && t == 15 ? 1000.0f : inside && (t == 14 || t == 16) ? 500.0f : 0.0f);
  };
  const std::string cube =
      MakeInput({.Samples = ns,
                 .Traces = n * n,
                 .TraceIncrement = 0.1f,
                 .TimeIncrement = 0.5f,
                 .Sample = [&](int k, int t) { return patch((k - 1) % n + 1, (k - 1) / n + 1, t); },
                 .Trace = [](int k, TTraceHeaderRecord& h) { h.EnsembleNumber = (k - 1) / n + 1; }});
  Header.LineIncrement = 0.1f;
  Header.OutputParameterFileName = Header.ParameterFileName;
  ASSERT_TRUE(WriteFileHeaderRecord(false));
  LoadInput(cube);
  Header.DataFileNames[2].clear();
  Dialogs::Reset();
  OpenVariant(kVariantFkAnalysisFusion, "&FK-analysis/data-fusion");
  Click(Find<QRadioButton>("ProjectionFilter3D"));
  ASSERT_EQ(StepGlobals.StepName, "3D-project/reconstr.");
  for (const auto& [edit, text] : {std::pair{"Filter1Edit", "100"}, std::pair{"Filter2Edit", "0.1"},
                                   std::pair{"Filter3Edit", "1.5"}, std::pair{"Filter4Edit", "1.5"}}) {
    QLineEdit* e = Find<QLineEdit>(edit);
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  Click(Find<QPushButton>("Start"));
  ASSERT_FALSE(Header.DataFileNames[2].empty()) << Dialogs::LastText();
  const auto out = ReadProfile(Header.DataFileNames[2]);
  ASSERT_EQ(out.size(), static_cast<std::size_t>(n * n));
  std::set<float> values;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const int x = static_cast<int>(k) % n + 1, y = static_cast<int>(k) / n + 1;
    for (int t = 1; t <= ns; ++t) {
      values.insert(out[k].Samples[t]);
      // The cells in time follow the dialog's velocity unit: the wavelet's
      // samples are set, and nothing beside its positions.
      if (out[k].Samples[t] != 0) ASSERT_TRUE(x <= 10 && y <= 10) << x << "/" << y << "/" << t;
      if (x <= 10 && y <= 10 && t >= 14 && t <= 16) ASSERT_NE(out[k].Samples[t], 0.0f) << x << "/" << y << "/" << t;
    }
  }
  EXPECT_EQ(values, (std::set<float>{0.0f, 0.8f * 1000.01f}));
}

// "generate fk-spectrum" of "2D-Walsh filter" with "use 3D-data" on a 3D
// file of two lines of four positions: the first time slice (sample 1 of
// every trace, 10 x + l) is written as the profile DUMMYDAT.DAT, a trace per
// position and a sample per line, and its Walsh spectrum is shown, whose
// first coefficient is the slice's mean 26.5. Start then filters the 3D
// file again, not the spectrum.
TEST_F(TraceInterpolationFormTest, WalshSpectrumOfA3DFileIsThatOfItsFirstTimeSlice) {
  const std::string cube =
      MakeInput({.Samples = 3,
                 .Traces = 8,
                 .TraceIncrement = 0.5f,
                 .Sample = [](int t, int i) { return static_cast<float>(i == 1 ? 10 * ((t - 1) % 4 + 1) + (t <= 4 ? 1 : 2) : 99); },
                 .Trace = [](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = t <= 4 ? 1 : 2; }});
  Header.LineIncrement = 0.25f;
  Header.OutputParameterFileName = Header.ParameterFileName;
  ASSERT_TRUE(WriteFileHeaderRecord(false));
  LoadInput(cube);
  OpenVariant(kVariantFkAnalysisFusion, "&FK-analysis/data-fusion");
  Click(Find<QRadioButton>("Walsh2DFilter"));
  ASSERT_EQ(StepGlobals.StepName, "2D-Walsh filter");
  Click(Find<QCheckBox>("TimeSliceCheckBox"));
  Click(Find<QPushButton>("GenerateSpectrum"));
  ASSERT_FALSE(ProcessingStatus.CancelRequested) << Dialogs::LastText();
  const std::vector<TTraceCopy> slice = ReadProfile(platform::JoinPath(Settings.ProjectDirectory, "DUMMYDAT.DAT"));
  ASSERT_EQ(slice.size(), 4u);
  for (int x = 1; x <= 4; ++x) {
    ASSERT_GE(slice[x - 1].Samples.size(), 3u);
    for (int l = 1; l <= 2; ++l) EXPECT_EQ(slice[x - 1].Samples[l], 10 * x + l) << x << "/" << l;
  }
  EXPECT_EQ(Header.DataFileNames[1], platform::JoinPath(Settings.ProjectDirectory, "DUMMYFK.DAT"));
  const std::vector<TTraceCopy> spectrum = ReadProfile(Header.DataFileNames[1]);
  ASSERT_EQ(spectrum.size(), 4u);
  EXPECT_FLOAT_EQ(spectrum[0].Samples[1], 26.5f);
  // Over the slice's whole extent: 4 positions by 2 lines.
  EXPECT_EQ(Header.TraceCount, 4);
  EXPECT_EQ(Header.SamplesPerTrace, 2);
  EXPECT_EQ(StepGlobals.StepName, "2D-Walsh filter");

  // Start reads the options and makes the 3D file the primary file again.
  Click(Find<QPushButton>("Start"));
  EXPECT_EQ(ProjectNameInputs.SavedInputDataFileName, cube);
  EXPECT_EQ(Header.DataFileNames[1].find("DUMMYFK"), std::string::npos);
}

// "correct 3Dtopography" with "project on x- or y-axis" and "make
// equidistant" ticked in the dialog: a line of 8 traces from 2 along x over
// a plane falling 0.05 a trace keeps its 8 traces, each delayed by
// 2 (z_max - z) / v, at the distances along its path; the positions and
// elevations along the axis are in ASCII/dummy_topography.txt.
TEST_F(TraceInterpolationFormTest, TopographyCorrectionProjectsTheLineOntoItsAxisFromTheDialog) {
  ConnectTraceHeaderOperationHooks();
  std::filesystem::create_directories(std::filesystem::path(Settings.ProjectDirectory) / "ASCII");
  MakeInput({.Samples = 16, .Traces = 8, .TraceIncrement = 0.5f, .TimeIncrement = 0.5f,
             .Sample = [](int, int i) { return i == 5 ? 1000.0f : 0.0f; }});
  SetProfileCoordinateRange(2, 5.5);
  SetConstantCoordinateRange(3, 3);
  Header.OutputParameterFileName = Header.ParameterFileName;
  ASSERT_TRUE(WriteFileHeaderRecord(false));
  LoadInput(Header.DataFileNames[1]);
  std::string points;
  for (int k = 1; k <= 8; ++k)
    points += std::to_string(2 + 0.5 * (k - 1)) + " 3 " + std::to_string(100 - 0.05 * (k - 1)) + "\n";
  const std::string topography = Settings.ProjectDirectory + "/ROHDATA/TOPO.TXT";
  testsupport::WriteText(topography, points);
  ProjectNameInputs.TopographyFileName = topography;
  Dialogs::Reset();
  Header.DataFileNames[2].clear();
  OpenVariant(kVariantStaticCorrectionMuting, "static");
  Click(Find<QRadioButton>("CorrectFor3DFile"));
  ASSERT_EQ(StepGlobals.StepName, "correct 3Dtopography");
  QLineEdit* velocity = Find<QLineEdit>("Filter4Edit");
  velocity->selectAll();
  QTest::keyClicks(velocity, "100");
  Click(Find<QCheckBox>("Correct3DFileProjectXAxis"));
  Click(Find<QCheckBox>("Correct3DFileMakeEquidistant"));
  EXPECT_EQ(StepGlobals.StepOption5, 1);
  EXPECT_EQ(StepGlobals.StepOption6, 1);
  Click(Find<QPushButton>("Start"));
  ASSERT_FALSE(Header.DataFileNames[2].empty()) << Dialogs::LastText();
  const auto out = ReadProfile(Header.DataFileNames[2]);
  ASSERT_EQ(out.size(), 8u);
  for (int k = 1; k <= 8; ++k) {
    int pulse = 0;
    for (std::size_t i = 1; i < out[k - 1].Samples.size() && pulse == 0; ++i)
      if (out[k - 1].Samples[i] == 1000.0f) pulse = static_cast<int>(i);
    EXPECT_EQ(pulse, 5 + 2 * (k - 1)) << k;
    EXPECT_NEAR(static_cast<double>(out[k - 1].Header.Distance), 2 + 0.5 * (k - 1), 1e-6) << k;
  }
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(Settings.ProjectDirectory) / "ASCII" /
                                      "dummy_topography.txt"));
}
