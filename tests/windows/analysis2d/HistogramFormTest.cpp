// The sum spectrum and histogram window through the 2D window's item and
// its own controls: the spectrum curve, the frequency zoom, the CSV exports
// through the save dialog (and a file that cannot be written), the
// exclusive lower-chart choices, a typed range and a range dragged over the
// first box.
#include "WindowTestFixture.h"

#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/MouseGestures.h"
#include "datafile/FileHeader.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "platform/widgets/LineChart.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/analysis2d/HistogramForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {

using window2dtest::ChooseFiles;

// Checks the sum spectrum and histogram window on a synthetic line of 12 traces with 512 samples.
// The line has to be open in box 1 before ProfileInformation is triggered, because that item
// brings up the form which HistogramForm() then returns. The tests work the form's controls and
// compare the results in form->Primary, the line items in its charts and the exported files. The
// trace and sample range is shared with the first box through DisplayWindows, and the drag mode
// through MouseGestures.
class HistogramFormTest : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    window = std::make_unique<TDataAnalysis>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window2dtest::TLine line;
    line.FormatCode = 3;
    line.Samples = 512;
    line.Traces = 12;
    // A sine of about 31 samples per period (2 pi / 0.2) whose amplitude grows with the trace
    // number, so the traces differ in strength but not in frequency.
    line.Sample = [](int t, int i) { return static_cast<float>(std::sin(0.2 * i) * (t + 5)); };
    ChooseFiles({Raw("LINE1.DAT", line)});
    window->rohdata1->trigger();
    ASSERT_FALSE(Header.DataFileNames[1].empty());
    window->ProfileInformation->trigger();
    form = HistogramForm();
    ASSERT_TRUE(form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  }
  void TearDown() override {
    // The form goes before the window it was opened from. It is still null when SetUp stopped
    // early, and deleting null does nothing.
    delete form;
    window.reset();
    window2dtest::ResetWindowGlobals();
  }
  // Clicks near the left edge, because a check box reacts on its indicator and text but not on the
  // empty space to their right.
  static void Click(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
  }
  // Queues one answer, so each click on an export button needs its own call beforehand. The name
  // is captured by copy because the dialog runs after this function has returned.
  void SaveTo(const std::string& file) {
    platform::Dialogs::QueueModal("SaveDialog1", [this, file] {
      form->SaveDialog1FileName = file;
      return static_cast<int>(platform::mrOk);
    });
  }
  int Lines(platform::TLineChart* chart) {
    int n = 0;
    // Each comparison adds 1 for a line item and 0 for anything else, so texts or other items in
    // the chart do not count.
    for (const auto& it : chart->Items())
      n += it.What == platform::TLineChart::TItem::Line;
    return n;
  }
  std::unique_ptr<TDataAnalysis> window;
  THistogramForm* form = nullptr;
};

TEST_F(HistogramFormTest, TheItemShowsTheSpectrumAndTheTrackBarZoomsItsFrequencies) {
  EXPECT_TRUE(form->isVisible());
  // Half of the 512 samples: 256 frequencies, each drawn as one line item.
  EXPECT_EQ(form->Primary.G, 256);
  EXPECT_EQ(Lines(form->SpectrumChart), 256);
  form->TrackBar1->setValue(2);
  // Position 2 shows half of the frequencies: 256 / 2 = 128.
  EXPECT_EQ(Lines(form->SpectrumChart), 128);
  // The CSV still holds every frequency, under a name ending in ".csv".
  const std::string file = project.dir.file("spectrum");
  SaveTo(file);
  QTest::mouseClick(form->SpeedButton8, Qt::LeftButton);
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(file + ".csv", lines));
  EXPECT_EQ(lines.size(), 256u);
  // A file that cannot be written is reported.
  SaveTo(project.dir.file("no/such/folder/x.csv"));
  QTest::mouseClick(form->SpeedButton8, Qt::LeftButton);
  // The name already ends in ".csv", so the message repeats it without a second ending.
  EXPECT_EQ(platform::Dialogs::LastText(),
            "error during writing file " + project.dir.file("no/such/folder/x.csv"));
}

TEST_F(HistogramFormTest, NormalizeOffSwitchesDbAndSingleSpectraOff) {
  Click(form->DBScaleFrequency);
  Click(form->ShowSingleSpectra);
  EXPECT_DOUBLE_EQ(form->SpectrumChart->YRange.Low, -40);
  // The single spectra are drawn in addition to the sum's own 256 lines.
  EXPECT_GT(Lines(form->SpectrumChart), 256);
  // Normalizing starts switched on, so this one click turns it off and takes the two dependent
  // choices with it.
  Click(form->NormalizeFrequency);
  EXPECT_FALSE(form->DBScaleFrequency->isChecked());
  EXPECT_FALSE(form->ShowSingleSpectra->isChecked());
  EXPECT_DOUBLE_EQ(form->SpectrumChart->YRange.High, SumSpectrumMax);
}

TEST_F(HistogramFormTest, HistogramAndSumTraceAreExclusiveAndExportTheirCurves) {
  Click(form->ShowHistogram);
  EXPECT_TRUE(form->HistogramChart->isVisible());
  EXPECT_EQ(form->HistogramChart->Caption, "amplitude histogram");
  EXPECT_EQ(form->Primary.Histogram.size(), 50u);
  const std::string file = project.dir.file("histogram.csv");
  SaveTo(file);
  QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(file, lines));
  // One line in the file for each of the 50 histogram classes.
  EXPECT_EQ(lines.size(), 50u);
  Click(form->ShowSumTrace);
  // Both choices share one chart: ticking the sum trace unticks the histogram and replaces the
  // curve and caption.
  EXPECT_FALSE(form->ShowHistogram->isChecked());
  EXPECT_EQ(form->HistogramChart->Caption, "sum trace");
  EXPECT_EQ(form->Primary.SumTrace.size(), 512u);
  // A second click leaves neither choice ticked, and the chart hides.
  Click(form->ShowSumTrace);
  EXPECT_FALSE(form->HistogramChart->isVisible());
}

TEST_F(HistogramFormTest, ATypedRangeSwitchesTheZoomOnAndAnArrowStepsIt) {
  // Row 0 holds the traces and row 1 the samples, with the first in column 0 and the last in
  // column 1.
  EXPECT_EQ(form->StringGrid1->item(0, 1)->text(), "12");
  form->StringGrid1->item(0, 0)->setText("3");
  form->StringGrid1->item(0, 1)->setText("5");
  form->StringGrid1->item(1, 0)->setText("10");
  form->StringGrid1->item(1, 1)->setText("200");
  // Nothing was clicked: changing the cells alone ticks both boxes.
  EXPECT_TRUE(form->UseActualZoom->isChecked());
  EXPECT_TRUE(form->SelectRange->isChecked());
  EXPECT_TRUE(MouseGestures.HistogramSelectRange);
  QTest::mouseClick(form->Replot, Qt::LeftButton);
  EXPECT_EQ(form->Primary.FirstTrace, 3);
  EXPECT_EQ(form->Primary.LastSample, 200);
  QTest::mouseClick(form->UpDownTracesUp, Qt::LeftButton);
  // The arrow moves both ends by one, 3..5 to 4..6, so the width stays the same.
  EXPECT_EQ(form->Primary.FirstTrace, 4);
  EXPECT_EQ(form->Primary.LastTrace, 6);
  // At the ends of the int range the arrows move the range no further.
  form->StringGrid1->item(0, 1)->setText("2147483647");
  form->StringGrid1->item(1, 0)->setText("-2147483648");
  QTest::mouseClick(form->UpDownTracesUp, Qt::LeftButton);
  QTest::mouseClick(form->UpDownSamplesDown, Qt::LeftButton);
  // The last trace cannot go above the int maximum, so the first stays at 4 as well; otherwise the
  // range would change its width.
  EXPECT_EQ(DisplayWindows.WindowFirstTrace[1], 4);
  EXPECT_EQ(DisplayWindows.WindowLastTrace[1], 2147483647);
  // Written as a difference because 2147483648 does not fit an int, so the minimum cannot be
  // written as one int literal.
  EXPECT_EQ(DisplayWindows.WindowFirstSample[1], -2147483647 - 1);
  EXPECT_EQ(DisplayWindows.WindowLastSample[1], 200);
  QTest::mouseClick(form->UpDownTracesDown, Qt::LeftButton);
  EXPECT_EQ(DisplayWindows.WindowFirstTrace[1], 3);
  // Away from the limit the arrow works again and moves both ends down by one.
  EXPECT_EQ(DisplayWindows.WindowLastTrace[1], 2147483646);
  Click(form->UseActualZoom);
  EXPECT_FALSE(form->SelectRange->isChecked());
  EXPECT_FALSE(MouseGestures.HistogramSelectRange);
  // Without the zoom the analysis starts at trace 1 again, whatever the cells held.
  EXPECT_EQ(form->Primary.FirstTrace, 1);
}

TEST_F(HistogramFormTest, ARangeDraggedOverTheFirstBoxRecomputesIt) {
  QTest::mouseClick(form->SelectRange, Qt::LeftButton);
  // The drag below selects a range only in this mode.
  ASSERT_TRUE(MouseGestures.HistogramSelectRange);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  DataToPixel(x0, y0, 1, 2, 50);
  DataToPixel(x1, y1, 1, 6, 300);
  QWidget* box = window->Images[1];
  QTest::mousePress(box, Qt::LeftButton, {}, QPoint(x0, y0));
  QTest::mouseMove(box, QPoint((x0 + x1) / 2, (y0 + y1) / 2));
  QTest::mouseMove(box, QPoint(x1, y1));
  QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(x1, y1));
  EXPECT_EQ(form->Primary.FirstTrace, DisplayWindows.WindowFirstTrace[1]);
  // The corners are rounded to whole pixels, so the traces are checked against bounds and not
  // exact numbers.
  EXPECT_GE(form->Primary.FirstTrace, 2);
  EXPECT_LE(form->Primary.LastTrace, 7);
  EXPECT_GT(form->Primary.FirstSample, 1);
  form->close();
  // Closing the window must end the mode, or later drags over the box would go on selecting a
  // range.
  EXPECT_FALSE(MouseGestures.HistogramSelectRange);
}

} // namespace
