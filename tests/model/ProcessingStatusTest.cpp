#include "model/ProcessingStatus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class ProcessingStatusTest : public ::testing::Test {
protected:
  void SetUp() override { ProcessingStatus = TProcessingStatusChannel{}; }
  void TearDown() override { ProcessingStatus = TProcessingStatusChannel{}; }
};

std::vector<std::string> Lines() { return ProcessingStatus.Memo1.Lines(); }

} // namespace

TEST_F(ProcessingStatusTest, MemoStartsWithItsDesignLinesAndDeletesOnlyExistingLines) {
  TStatusMemo& memo = ProcessingStatus.Memo1;
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Memo", "1"}));
  int changes = 0;
  memo.OnChange = [&] { ++changes; };
  memo.Clear();
  memo.Add("a");
  memo.Add("b");
  memo.Add("c");
  memo.Delete(1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a", "c"}));
  memo.Delete(2);
  memo.Delete(-1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(changes, 5); // clear, three adds, one delete; the ignored deletes change nothing
  memo.SetStrings(0, "A");
  memo.SetStrings(5, "x");
  memo.ReplaceLastLine("C");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(memo.Strings(7), "");
}

TEST_F(ProcessingStatusTest, CounterLineKeepsItsIndexAndMovesBelowANewFixedLine) {
  TProcessingStatusChannel& s = ProcessingStatus;
  s.Memo1.Clear();
  s.Memo1.Add("data-processing: fk filter");
  s.Memo1.Add("input file: a");
  s.StatusMemoLine = 2;
  // A fixed line added before the first report: the counter goes below it.
  s.Memo1.Add("output file: b");
  ++s.StatusMemoLine;
  for (int i = 50; i <= 200; i += 50)
    s.WriteCounterLine("process trace no: " + std::to_string(i) + " of 200");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"data-processing: fk filter", "input file: a",
                                               "output file: b", "process trace no: 200 of 200"}));
  // A line reserved after the first pass keeps that pass's last counter
  // where it is; the second pass counts on the reserved line.
  s.Memo1.Add("");
  ++s.StatusMemoLine;
  s.WriteCounterLine("process ensemble no: 1 of 3");
  s.WriteCounterLine("process ensemble no: 2 of 3");
  EXPECT_EQ(s.Memo1.Count(), 5);
  EXPECT_EQ(s.Memo1.Strings(3), "process trace no: 200 of 200");
  EXPECT_EQ(s.Memo1.Strings(4), "process ensemble no: 2 of 3");
}

TEST_F(ProcessingStatusTest, ProgressBarRangeClampsAndStepItStartsOverBeyondMax) {
  TStatusProgressBar& bar = ProcessingStatus.ProgressBar1;
  EXPECT_EQ(bar.Max(), 100);
  EXPECT_EQ(bar.Step(), 1);
  bar.SetMax(120);
  bar.SetPosition(0);
  bar.SetStep(50);
  bar.StepIt();
  bar.StepIt();
  EXPECT_EQ(bar.Position(), 100);
  bar.StepIt();
  EXPECT_EQ(bar.Position(), 30);
  bar.SetPosition(500);
  EXPECT_EQ(bar.Position(), 120);
  bar.SetMax(10);
  EXPECT_EQ(bar.Position(), 10);
  bar.SetMax(0);
  bar.StepIt(); // an empty range stays at its minimum
  EXPECT_EQ(bar.Position(), 0);
}

TEST_F(ProcessingStatusTest, CancelClickArrivesOnlyThroughTheMessagePump) {
  TProcessingStatusChannel& s = ProcessingStatus;
  bool clickPending = true; // the user pressed Cancel before the first report
  int pumps = 0;
  s.OnProcessMessages = [&] {
    ++pumps;
    if (clickPending) s.CancelButtonClick();
    clickPending = false;
  };
  std::vector<bool> visibility;
  s.OnVisibilityChange = [&](bool v) { visibility.push_back(v); };

  // The initiator clears the flag and shows the window; the loop reports
  // every 50th of 200 items.
  s.CancelRequested = false;
  s.Show();
  EXPECT_TRUE(s.Visible());
  s.ProgressBar1.SetMax(200);
  s.ProgressBar1.SetPosition(0);
  s.ProgressBar1.SetStep(50);
  int itemsDone = 0;
  for (int item = 1; item <= 200; ++item) {
    ++itemsDone;
    if (item % 50 == 0 && s.ReportProgress("process trace no: " + std::to_string(item) + " of 200")) break;
  }
  s.Close();
  EXPECT_EQ(itemsDone, 50);
  EXPECT_EQ(pumps, 1);
  EXPECT_EQ(s.ProgressBar1.Position(), 50);
  EXPECT_EQ(s.Memo1.Strings(s.Memo1.Count() - 1), "process trace no: 50 of 200");
  EXPECT_EQ(visibility, (std::vector<bool>{true, false}));
  // The request stays set until the next initiator clears it.
  EXPECT_TRUE(s.CancelRequested);
  EXPECT_TRUE(s.ReportProgress("x"));
}

TEST_F(ProcessingStatusTest, ChannelWorksWithoutAWindowAttached) {
  TProcessingStatusChannel& s = ProcessingStatus;
  s.Show();
  s.ProcessMessages();
  EXPECT_FALSE(s.ReportProgress("process trace no: 50 of 100"));
  s.Close();
  EXPECT_FALSE(s.Visible());
}

// Between the reports a loop polls at every item: the window's pump runs at
// most once per poll interval however often it is asked, a report still
// pumps at once, and the poll returns the request the pump recorded.
TEST_F(ProcessingStatusTest, PollPumpsTheWindowAtMostOncePerIntervalAndReturnsTheRequest) {
  TProcessingStatusChannel& s = ProcessingStatus;
  EXPECT_FALSE(s.Poll()); // without a window: nothing, no request
  int polls = 0, reports = 0;
  s.OnPoll = [&] { ++polls; };
  s.OnProcessMessages = [&] { ++reports; };
  const auto start = std::chrono::steady_clock::now();
  int asked = 0;
  while (std::chrono::steady_clock::now() - start < 3 * TProcessingStatusChannel::kPollInterval) {
    s.Poll();
    ++asked;
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GT(asked, 100);
  EXPECT_GE(polls, 1);
  EXPECT_LE(polls, elapsed / TProcessingStatusChannel::kPollInterval + 1);
  EXPECT_EQ(reports, 0);
  // A report pumps through its own hook and restarts the interval.
  s.ReportProgress("process trace no: 50 of 100");
  EXPECT_EQ(reports, 1);
  const int before = polls;
  s.Poll();
  EXPECT_EQ(polls, before);
  // A Cancel click arriving through the pump is what the poll returns.
  s.OnPoll = [&] { s.CancelButtonClick(); };
  std::this_thread::sleep_for(TProcessingStatusChannel::kPollInterval);
  EXPECT_TRUE(s.Poll());
  EXPECT_TRUE(s.CancelRequested);
}

// A Cancel pressed while the window is shown survives a routine that clears
// the flag when it opens its files: its next poll, pump or report finds it
// set again. Closing the window, or showing it for the next run, ends it, so
// that the next run is not stopped by the Cancel of the one before.
TEST_F(ProcessingStatusTest, ACancelPressedInARunHoldsUntilTheWindowCloses) {
  TProcessingStatusChannel& s = ProcessingStatus;
  s.OnPoll = [] {};
  s.OnProcessMessages = [] {};
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    s.CancelRequested = false; // the run starts
    s.Show();
    s.CancelButtonClick(); // pressed before the routine opens its files
    s.CancelRequested = false; // the routine opens them
    EXPECT_TRUE(s.CancelPressed());
    const bool seen = way == 0 ? s.Poll() : way == 1 ? s.ReportProgress("trace 1") : (s.ProcessMessages(), s.CancelRequested);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(s.CancelRequested);
    s.Close();
    EXPECT_FALSE(s.CancelPressed());
    EXPECT_TRUE(s.CancelRequested); // the caller still sees the run was cancelled
    // The next run clears the flag at its start: nothing brings it back.
    s.CancelRequested = false;
    s.Show();
    EXPECT_FALSE(s.Poll());
    EXPECT_FALSE(s.ReportProgress("trace 1"));
    s.Close();
  }
  // Shown anew without a close: the press of the earlier showing is gone.
  s.Show();
  s.CancelButtonClick();
  s.CancelRequested = false;
  s.Show();
  EXPECT_FALSE(s.Poll());
}
