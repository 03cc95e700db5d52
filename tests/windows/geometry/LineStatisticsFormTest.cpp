// The project statistics window through the 2D window's item and its own
// controls: loading lines through the open dialog, the list numbering, the
// marks by right click and "reset choice", "start at 0", the zoom modes in
// step, the mouse read-out, and the CSV through the save dialog, read back by
// Python's csv module and compared with numpy's view of the same sines.
#include "WindowTestFixture.h"

#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/widgets/LineChart.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/geometry/LineStatisticsForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

// A click on a check box's or radio button's indicator.
void Tick(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

// Turns a chart x value into a point to click. Only the column comes from the data; the row is the
// middle of the plot area, so the point stays at mid-height whatever the y range. An x outside the
// shown range gives a column outside the plot, which the right-click test uses with 0.2.
QPoint PixelOf(platform::TLineChart* c, double x) {
  const QPointF p = c->ToPixel(x, c->YRange.Low);
  return QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(c->PlotArea().center().y()));
}

// 4 traces of 256 samples 0.5 ns apart: a sine of the given frequency in MHz
// and amplitude (trace t scaled by t / 4), a little off zero at time 0.
window2dtest::TLine Sine(double megahertz, double amplitude) {
  window2dtest::TLine line;
  line.FormatCode = 3;
  line.Samples = 256;
  line.Traces = 4;
  // The 256 samples run from 0 to 255 * 0.5 = 127.5 ns, the end time that
  // TimeRangeRecomputesOnReplot expects in the edit field.
  line.TimeIncrement = 0.5f;
  // Captures by copy, because the function is called after Sine has returned. Traces and samples
  // count from 1, hence i - 1 for time zero. Megahertz / 1000 is cycles per ns: 100 MHz gives 0.1,
  // a period of 10 ns or 20 samples.
  line.Sample = [=](int t, int i) {
    // The product with amplitude comes first and is a double. With t / 4 on its own, integer
    // division would make traces 1 to 3 zero.
    return static_cast<float>(amplitude * t / 4 *
                              std::sin(2 * M_PI * megahertz / 1000 * (i - 1) * 0.5 + 0.3));
  };
  return line;
}

// Opens the 2D window and, through its menu item, the statistics form, so that each test starts
// with an empty form on the screen.
class LineStatisticsFormTest : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    window = std::make_unique<TDataAnalysis>();
    window->show();
    // A failed assertion here skips the test body but not TearDown, which then finds form still
    // null; deleting a null pointer does nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->N2Dlinesstatistics1->trigger();
    form = ProjectStatisticsForm();
    ASSERT_TRUE(form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  }
  void TearDown() override {
    // The test deletes the form itself, before the 2D window it was opened from; the globals are
    // reset once both are gone.
    delete form;
    window.reset();
    window2dtest::ResetWindowGlobals();
  }
  // The answer has to be queued before the click, since the click runs the dialog before it
  // returns. The queued function fills in the names as the dialog would and reports OK, so callers
  // can check the list and charts straight after Load.
  void Load(const std::vector<std::string>& files) {
    platform::Dialogs::QueueModal("OpenDialog1", [this, files] {
      form->OpenDialog1Files = files;
      return int(platform::mrOk);
    });
    QTest::mouseClick(form->LoadDataButton, Qt::LeftButton);
  }
  // Returns the name as it was given to the dialog, which need not be the name on disk: "stats" is
  // written as stats.csv, while "marked.CSV" keeps its own extension.
  std::string SaveCsv(const std::string& name) {
    const std::string file = project.dir.file(name);
    platform::Dialogs::QueueModal("SaveDialog1", [this, file] {
      form->SaveDialog1FileName = file;
      return int(platform::mrOk);
    });
    QTest::mouseClick(form->AsciiOutput, Qt::LeftButton);
    return file;
  }
  // File numbers count from 1, as in the list and on the x axes, but Files counts from 0. There is
  // no range check, so the number must belong to a loaded file.
  bool Marked(int file) const { return form->Statistics.Files[static_cast<std::size_t>(file - 1)].Marked; }

  std::unique_ptr<TDataAnalysis> window;
  TProjectStatisticsForm* form = nullptr;
};

TEST_F(LineStatisticsFormTest, TwelveFilesAreListedNumberedAndCounted) {
  std::vector<std::string> files;
  for (int k = 1; k <= 12; ++k)
    files.push_back(Processed("P" + std::to_string(k) + ".DAT"));
  Load(files);
  ASSERT_EQ(form->ListBox1->count(), 12);
  for (int k = 1; k <= 12; ++k) {
    // The number is right-aligned in four characters, "   7" or "  12", then comes one separator,
    // so the name starts at index 5. P10 must follow P9: the files keep the order they were given
    // in, where sorting by text would put P10 after P1.
    const QString text = form->ListBox1->item(k - 1)->text();
    EXPECT_EQ(text.left(4), QString("%1").arg(k, 4)) << text.toStdString();
    EXPECT_EQ(text.mid(5).toStdString(), "P" + std::to_string(k) + ".DAT");
  }
  EXPECT_EQ(form->FilesLoaded->text(), "files: 12");
  // File k is centred on x = k and takes half a unit to each side, so 12 files span 0.5 to 12.5.
  EXPECT_DOUBLE_EQ(form->MaxHistogram->XRange.Low, 0.5);
  EXPECT_DOUBLE_EQ(form->MaxHistogram->XRange.High, 12.5);
  // One bar per file.
  EXPECT_EQ(form->FrequencyHistogram->Items().size(), 24u);
}

TEST_F(LineStatisticsFormTest, RightClicksMarkFilesAndResetClearsThem) {
  Load({Processed("A.DAT", Sine(100, 10)), Processed("B.DAT", Sine(200, 20)),
        Processed("C.DAT", Sine(50, 5))});
  platform::TLineChart* mean = form->MeanHistogram;
  // Left of the first bar (and of the plot): nothing is marked, the charts are drawn again.
  QTest::mouseClick(mean, Qt::RightButton, {}, PixelOf(mean, 0.2));
  for (int k = 1; k <= 3; ++k)
    EXPECT_FALSE(Marked(k));
  // x = 2 is the middle of the second file's bar; the list row for it is 1.
  QTest::mouseClick(mean, Qt::RightButton, {}, PixelOf(mean, 2));
  EXPECT_TRUE(Marked(2));
  EXPECT_EQ(form->ListBox1->item(1)->checkState(), Qt::Checked);
  // The marked bar is red on every chart.
  const auto& bars = form->MaxHistogram->Items();
  // Each file adds two chart items, and the one with the mark's colour is the second: file k is at
  // index 2k - 1, so bars[3] is file 2 and bars[1] is the unmarked file 1.
  ASSERT_EQ(bars.size(), 6u);
  EXPECT_EQ(bars[3].Color, QColor(Qt::red));
  EXPECT_EQ(bars[1].Color, QColor(Qt::black));
  // A second right click unmarks; the list's check box marks too.
  QTest::mouseClick(mean, Qt::RightButton, {}, PixelOf(mean, 2));
  EXPECT_FALSE(Marked(2));
  form->ListBox1->item(2)->setCheckState(Qt::Checked);
  EXPECT_TRUE(Marked(3));
  QTest::mouseClick(form->reset, Qt::LeftButton);
  EXPECT_FALSE(Marked(3));
  EXPECT_EQ(form->ListBox1->item(2)->checkState(), Qt::Unchecked);
  // The mouse read-out names the file and this chart's value.
  QMouseEvent move(QEvent::MouseMove, PixelOf(mean, 3), mean->mapToGlobal(PixelOf(mean, 3)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  // The move is delivered at once and without a button held, so the read-out is already up to date
  // in the next check.
  QApplication::sendEvent(mean, &move);
  EXPECT_TRUE(form->MouseCoordinates->text().startsWith("file: 3   value: "))
      << form->MouseCoordinates->text().toStdString();
}

TEST_F(LineStatisticsFormTest, StartAtZeroAndEqualFiles) {
  Load({Processed("A.DAT", Sine(100, 10)), Processed("B.DAT", Sine(100, 10))});
  EXPECT_EQ(form->MaxHistogram->YRange.Low, 0);
  // The box is ticked when the form opens, which is why the range began at 0; this click takes the
  // tick away.
  Tick(form->StartAtZero);
  ASSERT_FALSE(form->StartAtZero->isChecked());
  // All files equal: the range is the one value.
  EXPECT_DOUBLE_EQ(form->MaxHistogram->YRange.Low, form->MaxHistogram->YRange.High);
  // Equal ends alone would also hold for a range collapsed at 0, so the low end must lie above it.
  EXPECT_GT(form->MaxHistogram->YRange.Low, 0);
  Tick(form->LogScaleHistogram);
  EXPECT_TRUE(form->MaxHistogram->YCaption.startsWith("log10"));
}

TEST_F(LineStatisticsFormTest, TimeRangeRecomputesOnReplot) {
  Load({Processed("A.DAT", Sine(100, 10))});
  EXPECT_EQ(form->TimeStartEdit->text(), "0");
  EXPECT_EQ(form->TimeEndEdit->text(), "127.5");
  EXPECT_FALSE(form->TimeStartEdit->isEnabled());
  Tick(form->restrictTimeRange);
  EXPECT_TRUE(form->TimeEndEdit->isEnabled());
  // Selecting everything first makes the typed 10 replace 127.5 instead of being added to it.
  form->TimeEndEdit->selectAll();
  QTest::keyClicks(form->TimeEndEdit, "10");
  EXPECT_TRUE(form->Statistics.Stale);
  // Typing only marks the statistics as stale, and the old values stay until the replot. The value
  // for the whole trace therefore has to be read before the click: it covers 12.75 periods of the
  // 100 MHz sine, the new one a single period.
  const float whole = form->Statistics.Files[0].Values[0];
  QTest::mouseClick(form->Replot, Qt::LeftButton);
  EXPECT_FALSE(form->Statistics.Stale);
  EXPECT_NE(form->Statistics.Files[0].Values[0], whole);
  EXPECT_FLOAT_EQ(form->Statistics.TimeEnd, 10);
  // A time that is no number is said so and computes nothing.
  form->TimeEndEdit->setText("abc");
  // setText leaves the cursor at the end, so this key makes the text "abcx". It also counts as an
  // edit by the user, which setText alone does not.
  QTest::keyClicks(form->TimeEndEdit, "x");
  QTest::mouseClick(form->Replot, Qt::LeftButton);
  EXPECT_NE(platform::Dialogs::LastText().find("abcx"), std::string::npos);
}

TEST_F(LineStatisticsFormTest, ZoomModesActInStep) {
  Load({Processed("A.DAT", Sine(100, 10)), Processed("B.DAT", Sine(200, 20)), Processed("C.DAT", Sine(50, 5)),
        Processed("D.DAT", Sine(60, 5))});
  Tick(form->ZoomModes[1]);
  for (auto* c : {form->MaxHistogram, form->MeanHistogram, form->FrequencyHistogram})
    EXPECT_EQ(c->MouseAction, platform::TChartMouseAction::ZoomDrag);
  Tick(form->SynchronizeScroll);
  platform::TLineChart* freq = form->FrequencyHistogram;
  // The drag runs from 1.5 to 3.5 in x, and the 20 pixels above and below the middle give the
  // rectangle some height.
  QTest::mousePress(freq, Qt::LeftButton, {}, PixelOf(freq, 1.5) + QPoint(0, -20));
  QTest::mouseMove(freq, PixelOf(freq, 3.5) + QPoint(0, 20));
  QTest::mouseRelease(freq, Qt::LeftButton, {}, PixelOf(freq, 3.5) + QPoint(0, 20));
  // Pixel positions are whole numbers, so the new limits only come close to the values aimed at.
  // The other two charts must follow the one that was dragged.
  EXPECT_NEAR(freq->XRange.Low, 1.5, 0.05);
  EXPECT_NEAR(form->MaxHistogram->XRange.High, 3.5, 0.05);
  EXPECT_NEAR(form->MeanHistogram->XRange.Low, 1.5, 0.05);
  // "synchronize zoom" from the chosen chart; "no" draws the whole range.
  form->MeanHistogram->XRange = {2, 3};
  // Choice 1 is the mean chart, so its range of 2 to 3 is the one copied to the others.
  Tick(form->WindowChoices[1]);
  QTest::mouseClick(form->SynchronizeScrolling, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(form->FrequencyHistogram->XRange.Low, 2);
  EXPECT_DOUBLE_EQ(form->MaxHistogram->XRange.High, 3);
  Tick(form->ZoomModes[0]);
  EXPECT_EQ(form->MaxHistogram->MouseAction, platform::TChartMouseAction::None);
  // Four files give a full range up to 4.5, so the zoom to 3 is undone.
  EXPECT_DOUBLE_EQ(form->MaxHistogram->XRange.High, 4.5);
  Tick(form->ShowGrid);
  EXPECT_EQ(form->MeanHistogram->Grid, platform::TChartGrid::DotLines);
  // Emptied first, so that an image left from before cannot satisfy the check.
  QApplication::clipboard()->clear();
  QTest::mouseClick(form->CopyToClipboard, Qt::LeftButton);
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());
}

TEST_F(LineStatisticsFormTest, CsvReadsBackAndMatchesNumpy) {
  Load({Processed("A.DAT", Sine(125, 10)), Processed("B.DAT", Sine(250, 20)),
        Processed("C.DAT", Sine(62.5, 4))});
  QTest::mouseClick(form->MaxHistogram, Qt::RightButton, {}, PixelOf(form->MaxHistogram, 2));
  const std::string all = SaveCsv("stats");
  Tick(form->AsciiOutOnlyMarked);
  const std::string marked = SaveCsv("marked.CSV");
  std::ifstream in(marked);
  ASSERT_TRUE(in) << marked;
  std::string header, line, rest;
  std::getline(in, header);
  std::getline(in, line);
  // getline removes only the line feed; a carriage return left behind would make the length below
  // one too large.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  EXPECT_FALSE(std::getline(in, rest));
  // Five characters for the number, a comma, five for the name and a comma make 12; three values
  // of 14 characters with two commas between them follow, 56 in all.
  EXPECT_EQ(line.substr(0, 12), "    2,B.DAT,");
  EXPECT_EQ(line.size(), 12u + 3 * 14 + 2);

  std::string python;
  for (const char* candidate : {"python3", "/usr/bin/python3"})
    if (python.empty() &&
        std::system((std::string(candidate) + " -c 'import csv, numpy' >/dev/null 2>&1").c_str()) == 0)
      python = candidate;
  // The checks above have run by now, so without numpy only the comparison is left out.
  if (python.empty())
    GTEST_SKIP() << "python3 with numpy is not installed: the CSV is not checked against numpy";
  const std::string script = project.dir.file("check.py");
  // The stream is a temporary that closes at the end of this statement, so the script is complete
  // on disk before it is run. It rebuilds the sines, takes each trace's mean off and compares with
  // all three rows; a failed assert gives a non-zero exit code.
  std::ofstream(script) << R"PY(
import csv, sys
import numpy as np
rows = list(csv.reader(open(sys.argv[1])))
assert rows[0] == ['number  filename  max. value  mean value  dom.frequency '], rows[0]
expected = {'A.DAT': (125, 10), 'B.DAT': (250, 20), 'C.DAT': (62.5, 4)}
assert [r[1] for r in rows[1:]] == ['A.DAT', 'B.DAT', 'C.DAT'], rows
dt = 0.5e-9
for number, name, mx, mean, freq in rows[1:]:
    f, a = expected[name]
    t = np.arange(256) * dt
    traces = np.array([np.float32(a * k / 4 * np.sin(2 * np.pi * f * 1e6 * t + 0.3)) for k in range(1, 5)])
    traces = traces - traces.mean(axis=1, keepdims=True)
    spectrum = np.abs(np.fft.rfft(traces, axis=1)).sum(axis=0)
    peak = np.fft.rfftfreq(256, dt)[np.argmax(spectrum)] / 1e6
    assert abs(float(freq) - peak) <= 0.05 * peak, (name, freq, peak)
    assert abs(float(mx) - np.abs(traces).max()) <= 1e-3 * a, (name, mx)
    assert abs(float(mean) - np.abs(traces).mean()) <= 1e-3 * a, (name, mean)
print('ok')
)PY";
  EXPECT_EQ(std::system((python + " " + script + " " + all + ".csv").c_str()), 0);
}

} // namespace
