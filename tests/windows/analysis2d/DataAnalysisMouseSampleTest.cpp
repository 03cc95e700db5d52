// The mouse layer over a real instrument file: a GSSI line "load"ed in the
// compact edition, the read-outs under the cursor, a rectangle zoom and the
// amplitude sums of every trace. Skipped when the samples are not there.
#include "WindowTestFixture.h"

#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/MouseReadouts.h"
#include "analysis2d/PlotScaleZoom.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceRecord.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "support/ShellTestSupport.h"
#include "support/TempDir.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/exchange/DataImportForm.h"
#include "windows/procdialogs/Korvexw2DLiteGeometryForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>

namespace {

using platform::Dialogs;

// Runs one session of the 2D window on the sample line, from choosing the file to the written
// sums. Each dialog is answered by a callback queued under its name before the action that opens
// it; the outer callback holds nearly the whole test and waits until the main window is activated
// in the last statement. The steps build on each other: the import fills the header and box 1, the
// mouse move and the drag work on that picture, and the sums file is counted against the header's
// trace total.
constexpr const char* kSample = "dzt/dlilien+ImpDAR/input_data/test_gssi.DZT";

int Ok() { return static_cast<int>(platform::mrOk); }

TEST(DataAnalysisMouseSample, TheReadOutsZoomAndSumsFollowAGssiLine) {
  const std::string samples = testsupport::SamplesDirectory();
  const std::string file = samples.empty() ? "" : platform::JoinPath(samples, kSample);
  // An empty samples directory leaves the path empty, so it is tested before the file system is
  // asked.
  if (file.empty() || !std::filesystem::exists(file)) GTEST_SKIP() << "no sample " << kSample;
  window2dtest::ResetWindowGlobals();
  testsupport::ShellEnvironment env("Korvex2DLite");
  CreateStartupWindows();
  Dialogs::QueueModal("DataAnalysis", [&] {
    TDataAnalysis& w = *Windows.DataAnalysis;
    w.show();
    // These three answers must be queued before the click on SpeedButton8, because the dialogs are
    // run while that click is still being handled.
    Dialogs::QueueModal("OpenFileDialog1", [&] {
      DataAnalysisState.OpenFileDialog1.Files = {file};
      DataAnalysisState.OpenFileDialog1.FilterIndex = 4;
      return Ok();
    });
    Dialogs::QueueModal("DataImport", [] {
      Windows.DataImport->show();
      Windows.DataImport->close();
      return Ok();
    });
    Dialogs::QueueModal("Korvexw2DLiteGeometry_Processing", [] {
      Windows.Korvexw2DLiteGeometry_Processing->show();
      QTest::mouseClick(Windows.Korvexw2DLiteGeometry_Processing->findChild<QPushButton*>("CloseButton"),
                        Qt::LeftButton);
      return Ok();
    });
    QTest::mouseClick(w.SpeedButton8, Qt::LeftButton);
    EXPECT_FALSE(Header.DataFileNames[1].empty());
    // The totals below are read from the shared header, so it is first loaded with that of box 1's
    // slot.
    LoadFileHeaderOfSlot(1);
    const int traces = Header.TraceCount, samplesPerTrace = Header.SamplesPerTrace;
    EXPECT_EQ(traces, 345);

    // The read-outs: the amplitude shown is the sample of the trace under
    // the cursor, which stays in the trace buffer.
    w.ShowAmplitudes->trigger();
    int x = 0, y = 0;
    DataToPixel(x, y, 1, 100, 500);
    QTest::mouseMove(w.Images[1], QPoint(x, y));
    const int trace = CursorCoordinates.CurrentTraceNumber, sample = CursorCoordinates.CurrentSampleNumber;
    EXPECT_GE(trace, 1);
    EXPECT_LE(trace, traces);
    EXPECT_GE(sample, 1);
    EXPECT_LE(sample, samplesPerTrace);
    // Sample numbers count from 1 and index the trace buffer directly, with no shift by one.
    EXPECT_EQ(w.ShowDepthAmplitude->item(0)->text().toStdString(),
              "A: " + ReadoutNumberText(TraceIo.TraceSamples[static_cast<std::size_t>(sample)]));
    EXPECT_EQ(w.WorkingInfo->text().toStdString(),
              "sample: " + std::to_string(sample) + " trace: " + std::to_string(trace));

    // A rectangle over the left half of the data zooms by two along x.
    w.ManualZoom1->trigger();
    const TDisplayWindows& d = DisplayWindows;
    // The drag covers width / 2 of the data area, so the zoom is width / (width / 2), about 2; the
    // tolerance takes up the integer halving.
    const int width = DataAnalysisBox(1).Image->Width() - d.AxisMarginLeft - d.AxisMarginRight;
    const QPoint from(d.AxisMarginLeft, d.AxisMarginTop + 2);
    const QPoint to(d.AxisMarginLeft + width / 2, d.AxisMarginTop + 40);
    QTest::mousePress(w.Images[1], Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(w.Images[1], to);
    QTest::mouseRelease(w.Images[1], Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_NEAR(PlotSettings.ZoomX, 2, 0.05);

    // One line of amplitude sums per trace.
    Dialogs::QueueInput(std::string("gssisums"));
    // The name is queued before the menu item asks for it, and without an extension: the file read
    // back is gssisums.txt.
    w.sum1->trigger();
    std::vector<std::string> lines;
    EXPECT_TRUE(platform::ReadTextLines(
        platform::JoinPath(ProjectSubdirectory(Settings.ProjectDirectory, "ASCII"), "gssisums.txt"), lines));
    EXPECT_EQ(static_cast<int>(lines.size()), traces);
    return static_cast<int>(platform::mrCancel);
  });
  // Activating the main window opens the 2D window and so runs the queued callback; the locals it
  // captures by reference are still alive here.
  Windows.KorvexWin->FormActivate();
}

} // namespace
