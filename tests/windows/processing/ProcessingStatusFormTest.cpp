/*
 * Checks how the status window mirrors the global ProcessingStatus channel. Calls on the channel
 * have to show up in the form's memo, progress bar and visibility, while the form's button writes
 * a cancel request back into the channel. The tests share that global and the step, header and
 * trace globals, so the fixture returns them to defaults around each test.
 */
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/ProcessingStatus.h"
#include "model/StepGlobals.h"
#include "processing/OutputTraceHeader.h"
#include "windows/processing/ProcessingStatusForm.h"

#include <QApplication>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

class ProcessingStatusFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The channel is replaced before the form is built, because the form starts following it on
    // construction; no other call links the two.
    ProcessingStatus = TProcessingStatusChannel{};
    form = std::make_unique<TProcessingStatusForm>();
  }
  void TearDown() override {
    // The form goes before the channel is replaced. Resetting an already empty pointer is
    // harmless, so a test may destroy the form itself.
    form.reset();
    ProcessingStatus = TProcessingStatusChannel{};
    StepGlobals = TStepGlobals{};
    Header = THeaderGlobals{};
    ResetTraceIoGlobals();
  }
  QString MemoText() const { return form->Memo1->toPlainText(); }

  std::unique_ptr<TProcessingStatusForm> form;
};

TEST_F(ProcessingStatusFormTest, WindowStartsWithItsDesignAndFitsAroundItsControls) {
  EXPECT_EQ(form->windowTitle(), "ProcessingStatus");
  EXPECT_EQ(form->CancelButton->text(), "Cancel");
  EXPECT_EQ(MemoText(), "Memo\n1");
  EXPECT_EQ(form->ProgressBar1->minimum(), 0);
  EXPECT_EQ(form->ProgressBar1->maximum(), 100);
  EXPECT_TRUE(form->windowFlags() & Qt::Tool);
  // QRect::right() is the last pixel inside the rectangle, so adding 1 gives the first one outside
  // and 2 is the margin. A memo ending at pixel 301 needs a width of 304.
  EXPECT_EQ(form->width(), form->Memo1->geometry().right() + 1 + 2);
  EXPECT_EQ(form->height(), form->CancelButton->geometry().bottom() + 1 + 2);
  // The button sits below the memo at the left, the bar to its right.
  EXPECT_GT(form->CancelButton->y(), form->Memo1->geometry().bottom());
  EXPECT_GT(form->ProgressBar1->x(), form->CancelButton->geometry().right());
  EXPECT_FALSE(form->isVisible());
}

TEST_F(ProcessingStatusFormTest, ShowsTheChannelsLinesAndProgressAndFollowsShowAndClose) {
  StepGlobals.StepName = "addition";
  Header.DataFileNames[1] = "/p/ROHDATA/LINE1.DAT";
  TraceIo.OutputDataFileName = "/p/PROCDATA/LINE1.01T";
  ProcessingStatus.Show();
  EXPECT_TRUE(form->isVisible());
  WriteStatusHeaderLines(true);
  EXPECT_EQ(ProcessingStatus.StatusMemoLine, 3);
  ProcessingStatus.WriteCounterLine("process trace no: 50 of 200");
  ProcessingStatus.WriteCounterLine("process trace no: 100 of 200");
  EXPECT_EQ(MemoText(), "data-processing: addition\ninput file: /p/ROHDATA/LINE1.DAT\n"
                        "output file: /p/PROCDATA/LINE1.01T\nprocess trace no: 100 of 200");
  // 8-bit text of the system shows as its characters.
  ProcessingStatus.Memo1.Add("time unit \xB5s");
  EXPECT_TRUE(MemoText().endsWith(QString::fromUtf8("time unit \xC2\xB5s")));

  TStatusProgressBar& bar = ProcessingStatus.ProgressBar1;
  bar.SetMax(200);
  bar.SetPosition(0);
  bar.SetStep(50);
  bar.StepIt();
  bar.StepIt();
  EXPECT_EQ(form->ProgressBar1->maximum(), 200);
  EXPECT_EQ(form->ProgressBar1->value(), 100);

  ProcessingStatus.Close();
  EXPECT_FALSE(form->isVisible());
}

TEST_F(ProcessingStatusFormTest, CancelOnlyRecordsTheRequestAndArrivesThroughThePump) {
  ProcessingStatus.Show();
  ProcessingStatus.CancelRequested = false;
  // A click waiting in the window system runs when the long routine lets
  // pending messages through.
  QMetaObject::invokeMethod(form->CancelButton, "click", Qt::QueuedConnection);
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
  // The queued click is still pending here; ReportProgress delivers it and returns the updated
  // flag within the same call.
  const bool cancelled = ProcessingStatus.ReportProgress("process trace no: 50 of 100");
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  // The window stays open; closing is the initiator's business.
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->CancelButton->isEnabled());
}

TEST_F(ProcessingStatusFormTest, ClosedWindowLeavesTheChannelWorkingAlone) {
  // With the form gone, the channel must keep its own lines and visible state.
  form.reset();
  ProcessingStatus.Memo1.Add("x");
  ProcessingStatus.ProcessMessages();
  ProcessingStatus.Show();
  EXPECT_TRUE(ProcessingStatus.Visible());
  EXPECT_EQ(ProcessingStatus.Memo1.Lines().back(), "x");
}

} // namespace
