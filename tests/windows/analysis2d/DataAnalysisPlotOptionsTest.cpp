// The plot options reach the 2D window's boxes: each option is set in the
// real plot-options dialog opened with F2, "update" is pressed, and the
// boxes' pixels show what the option does; the window's own controls
// (the box scalings, View > "TraceHeader axis") act on the same drawing.
#include "WindowTestFixture.h"

#include "analysis2d/DataAnalysisState.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "graphics/PlotOptionsState.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/graphics/ComboBoxClicks.h"
#include "windows/graphics/PlotOptionsForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>

namespace {

using testsupport::ShellEnvironment;

class DataAnalysisPlotOptionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    env = std::make_unique<ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    Window().show();
    Window().FormShow();
  }
  void TearDown() override {
    if (Windows.PlotOptions) Windows.PlotOptions->hide();
    env.reset();
    window2dtest::ResetWindowGlobals();
  }
  TDataAnalysis& Window() { return *Windows.DataAnalysis; }
  std::string Raw(const std::string& name, const window2dtest::TLine& line = {}) {
    return window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), name, line);
  }
  // Two lines, one over the other.
  void OpenTwoLines(const window2dtest::TLine& second = {}) {
    window2dtest::ChooseFiles({Raw("LINE1.DAT")});
    Window().rohdata1->trigger();
    window2dtest::ChooseFiles({Raw("LINE2.DAT", second)});
    Window().rohdata2->trigger();
    QTest::mouseClick(Window().VerticalSplit, Qt::LeftButton);
    ASSERT_TRUE(DisplayWindows.VerticalSplit);
  }
  QImage Box(int n) { return DataAnalysisBox(n).Image->Picture().Picture().copy(); }

  // The dialog as F2 opens it.
  TPlotOptions& Options() {
    QTest::keyClick(&Window(), Qt::Key_F2);
    EXPECT_TRUE(Windows.PlotOptions->isVisible());
    return *Windows.PlotOptions;
  }
  template <typename T> T* Find(const char* name) {
    T* w = Windows.PlotOptions->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void Tick(const char* name) {
    auto* box = Find<QCheckBox>(name);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  }
  void Type(const char* name, const char* text) {
    auto* edit = Find<QLineEdit>(name);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  void PressUpdate() { QTest::mouseClick(Find<QPushButton>("Update"), Qt::LeftButton); }

  window2dtest::TProject project;
  std::unique_ptr<ShellEnvironment> env;
};

// "individual scale" shows the percentage over box 2; a changed percentage
// redraws box 2 alone, and without the option box 2 is drawn at the primary
// scale again.
TEST_F(DataAnalysisPlotOptionsTest, IndividualScaleAndTheBoxPercentageRedrawBoxTwo) {
  OpenTwoLines();
  const QImage first = Box(1), second = Box(2);
  QSpinBox* percent = Window().ManScalings[2];
  EXPECT_FALSE(percent->isVisible());
  Options();
  Tick("IndividualScale");
  PressUpdate();
  EXPECT_TRUE(PlotOptionsGlobals.IndividualScale);
  ASSERT_TRUE(percent->isVisible());
  EXPECT_TRUE(Window().ManScalingFast->isVisible());
  EXPECT_EQ(percent->value(), 100);
  EXPECT_EQ(Box(2), second) << "100 % is the primary scale";

  // "fast" steps by 10.
  QTest::mouseClick(Window().ManScalingFast, Qt::LeftButton, {}, QPoint(6, 6));
  EXPECT_EQ(percent->singleStep(), 10);
  percent->setFocus();
  QTest::keyClick(percent, Qt::Key_Down);
  EXPECT_EQ(percent->value(), 90);
  percent->selectAll();
  QTest::keyClicks(percent, "25");
  EXPECT_FLOAT_EQ(DataAnalysisState.Controls.ManScaling[2], 25);
  EXPECT_NE(Box(2), second);
  EXPECT_EQ(Box(1), first);
  EXPECT_FLOAT_EQ(Header.PlotScale, 32) << "the primary scale is kept";

  Options();
  Tick("IndividualScale");
  PressUpdate();
  EXPECT_FALSE(PlotOptionsGlobals.IndividualScale);
  EXPECT_FALSE(percent->isVisible());
  EXPECT_EQ(Box(2), second);
}

// "zoom sec.files" "no": from the next zoom on box 2 shows its whole line
// while box 1 zooms; "update" alone redraws the views as they stand.
TEST_F(DataAnalysisPlotOptionsTest, ZoomSecondaryFilesNoShowsBoxTwoUnzoomed) {
  window2dtest::TLine wide;
  wide.Traces = 40;
  OpenTwoLines(wide);
  const auto shown = [](int w) {
    return DisplayWindows.WindowDistanceEnd[w] - DisplayWindows.WindowDistanceStart[w];
  };
  const double whole2 = shown(2);
  const auto zoomIn = [this](int steps) {
    Window().SmoothZoom1->trigger();
    QSlider* bar = Window().TrackBar1;
    bar->setFocus();
    for (int i = 0; i < steps; ++i)
      QTest::keyClick(bar, Qt::Key_PageUp);
    QTest::mouseClick(Window().SpeedButton6, Qt::LeftButton);
  };
  zoomIn(5);
  ASSERT_NEAR(shown(2), whole2 / 2, 1.0) << "by default box 2 follows the zoom";
  const double zoomed1 = shown(1);

  Options();
  ASSERT_TRUE(widgettest::ChooseFromList(Find<QComboBox>("SecondaryZoomBox"), "no"));
  PressUpdate();
  EXPECT_EQ(PlotOptionsGlobals.SecondaryZoomBox, 1);
  EXPECT_NEAR(shown(1), zoomed1, 1e-6);
  const QImage before = Box(2);

  zoomIn(5);
  EXPECT_LT(shown(1), zoomed1 - 1.0) << "box 1 zooms further";
  EXPECT_NEAR(shown(2), whole2, 1.0);
  EXPECT_NE(Box(2), before);
}

// "load from fileheader" "always each file": box 2 takes the plot scale of
// its own file instead of the primary's.
TEST_F(DataAnalysisPlotOptionsTest, EachFileHeaderGivesBoxTwoItsOwnPlotScale) {
  window2dtest::TLine own;
  own.Parameters = [] { Header.PlotScale = 2; };
  OpenTwoLines(own);
  const QImage first = Box(1), second = Box(2);
  Options();
  auto* group = Find<QWidget>("LoadFromFileHeader");
  QRadioButton* each = nullptr;
  for (QRadioButton* b : group->findChildren<QRadioButton*>())
    if (b->text() == "always each file") each = b;
  ASSERT_NE(each, nullptr);
  QTest::mouseClick(each, Qt::LeftButton, {}, QPoint(6, each->height() / 2));
  PressUpdate();
  EXPECT_TRUE(PlotOptionsGlobals.PlotOptionsFromEachFileHeader);
  EXPECT_NE(Box(2), second);
  EXPECT_EQ(Box(1), first);
}

// Isolines of increment 20 from -100 to 100 over the amplitudes -100..99
// of the line change box 1 and go with the option.
TEST_F(DataAnalysisPlotOptionsTest, IsolinesAreDrawnOverBoxOne) {
  window2dtest::ChooseFiles({Raw("LINE1.DAT")});
  Window().rohdata1->trigger();
  const QImage plain = Box(1);
  Options();
  Type("IsolinesIncrementEdit", "20");
  Type("IsolinesStartEdit", "-100");
  Type("IsolinesEndEdit", "100");
  Tick("ShowIsolines");
  PressUpdate();
  ASSERT_TRUE(PlotSettings.ShowIsolines);
  const QImage lined = Box(1);
  int changed = 0;
  for (int y = 0; y < lined.height(); ++y)
    for (int x = 0; x < lined.width(); ++x)
      changed += lined.pixel(x, y) != plain.pixel(x, y);
  EXPECT_GT(changed, 50);
  // Only the data area is drawn on.
  const TDisplayWindows& d = DisplayWindows;
  for (int y = 0; y < lined.height(); ++y)
    for (int x = 0; x < d.AxisMarginLeft; ++x)
      ASSERT_EQ(lined.pixel(x, y), plain.pixel(x, y)) << x << "," << y;
  // The work copy the mouse restores from has them too.
  EXPECT_EQ(window2dtest::MarksOverWork(1), 0);

  Options();
  Tick("ShowIsolines");
  PressUpdate();
  EXPECT_EQ(Box(1), plain);
}

// View > "TraceHeader axis": "time collect" at the top, then "at the
// bottom", put the traces' collection times on box 1.
TEST_F(DataAnalysisPlotOptionsTest, TraceHeaderTimeLabelsAreDrawnOnScreen) {
  window2dtest::TLine timed;
  timed.Traces = 40;
  timed.Trace = [](int t, TTraceHeaderRecord& h) { h.TimeCollect = 36000.0 + 60.0 * t; };
  window2dtest::ChooseFiles({Raw("LINE1.DAT", timed)});
  Window().rohdata1->trigger();
  const QImage plain = Box(1);
  const auto differing = [](const QImage& a, const QImage& b, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < a.width(); ++x)
        n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  };
  Window().timecollect1->trigger();
  EXPECT_TRUE(PlotWindowState.TraceHeaderAxis);
  const QImage top = Box(1);
  const int h = top.height(), middle = h / 2;
  EXPECT_GT(differing(top, plain, 0, middle), 20);

  Window().atthebottom1->trigger();
  ASSERT_TRUE(PlotWindowState.TraceHeaderAxisAtTheBottom);
  ASSERT_TRUE(PlotWindowState.TraceHeaderAxisTimeCollect);
  const QImage bottom = Box(1);
  EXPECT_GT(differing(bottom, plain, middle, h), 20);
  EXPECT_EQ(differing(bottom, plain, 0, DisplayWindows.AxisMarginTop), 0);

  Window().atthebottom1->trigger();
  EXPECT_FALSE(PlotWindowState.TraceHeaderAxis);
  EXPECT_EQ(Box(1), plain);
}

} // namespace
