/*
 * Splits synthetic profiles of numbered traces by running the "split file" step, then reads the
 * written parts back and compares their trace numbers. Split feeds the step through shared globals
 * and a queued dialog answer, so both must be in place before Run. Reading a part also refreshes
 * Header and ProfileRange, which is why the header checks follow PartTraces and describe the part
 * read last.
 */
#include "processing/ProfileSplit.h"

#include "TraceEditFixture.h"

using namespace traceedittest;
using platform::Dialogs;

namespace {

class ProfileSplitTest : public TraceEditProject {
protected:
  // The user picks the split points in the 2D window, chooses "split file"
  // and answers the name question.
  TRunResult Split(const std::vector<int>& points, float ends, const std::string& name = "PART") {
    std::vector<std::pair<int, float>> entries;
    for (int p : points)
      entries.emplace_back(p, 0.0f);
    SetEditValues(entries);
    SetStep("split file");
    // Chooses the outer parts: 0 keeps only what lies between two points, 1 adds the traces from
    // the last point on, 2 those before the first point, 3 both.
    StepGlobals.StepFilterValue3 = ends;
    Dialogs::QueueInput(name);
    return Run();
  }
  std::vector<int> PartTraces(const std::string& name, int part) {
    return InputTraces(ReadProfile(SplitPartFileName(name, part)));
  }
  static std::vector<int> Range(int first, int last) {
    std::vector<int> r;
    for (int t = first; t <= last; ++t)
      r.push_back(t);
    return r;
  }
};

} // namespace

TEST_F(ProfileSplitTest, PartsRunFromSplitPointToSplitPoint) {
  struct Case {
    std::vector<int> points;
    float ends;
    std::vector<std::vector<int>> parts;
  };
  // A split point opens the next part: points 30 and 60 give 30..59 between them, and trace 60
  // belongs to the following part.
  const Case cases[] = {
      {{30, 60}, 3, {Range(1, 29), Range(30, 59), Range(60, 100)}},
      {{30, 60}, 0, {Range(30, 59)}},
      {{1, 50, 80}, 0, {Range(1, 49), Range(50, 79)}},
      {{60, 30}, 2, {Range(1, 29), Range(30, 59)}}, // sorted; only the first trace added
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parts.size());
    // Parts of the previous case would otherwise be counted by the ProcFiles check, which expects
    // two files a part.
    std::filesystem::remove_all(ProcFolder());
    std::filesystem::create_directories(ProcFolder());
    MakeInput({.Traces = 100});
    const TRunResult r = Split(c.points, c.ends);
    EXPECT_TRUE(r.Found);
    EXPECT_FALSE(ProcessingStatus.CancelRequested);
    EXPECT_EQ(ProcFiles().size(), 2 * c.parts.size());
    for (std::size_t n = 0; n < c.parts.size(); ++n) {
      // Must come before the position check: a part starting at trace 30 has to report (30 - 1) *
      // 0.5 = 14.5.
      EXPECT_EQ(PartTraces("PART", static_cast<int>(n + 1)), c.parts[n]) << n + 1;
      // The part keeps its place along the line and the input's history
      // with the step once.
      EXPECT_DOUBLE_EQ(ProfileRange.ProfileStart, (c.parts[n].front() - 1) * 0.5);
      EXPECT_EQ(CountProcessingFlowSteps(Header.ProcessingFlow), 1);
      EXPECT_EQ(StepRecordName(Header.ProcessingFlow[0]), "split file");
    }
  }
}

TEST_F(ProfileSplitTest, ALongNameIsShortenedAndAPathBecomesOneName) {
  MakeInput({.Traces = 20});
  // 83 characters typed; 72 N remain, so the "../" does not count towards the limit.
  const std::string typed = "../" + std::string(80, 'N');
  Split({5, 10}, 0, typed);
  const std::string shortened(72, 'N');
  ASSERT_FALSE(Dialogs::Shown().empty());
  EXPECT_EQ(Dialogs::Shown()[0].Text,
            "entered filename too long - filename has been shortened to " + shortened);
  EXPECT_EQ(PartTraces(shortened, 1), Range(5, 9));
  EXPECT_FALSE(std::filesystem::exists(dir_.file(std::string(80, 'N') + "0001.00T")));
}

TEST_F(ProfileSplitTest, ACancelledQuestionOrTooFewPointsDoNothing) {
  MakeInput({.Traces = 20});
  SetEditValues({{5, 0}, {10, 0}});
  SetStep("split file");
  // An empty optional stands for Cancel, which Split cannot pass because it takes a string.
  Dialogs::QueueInput(std::nullopt);
  Run();
  // One point with no outer parts asked for encloses nothing.
  Split({5}, 0);
  EXPECT_TRUE(ProcFiles().empty());
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(ProfileSplitTest, AMultiShotFileGivesSingleShotsWithTheirReceiverSpread) {
  // Three shots of four channels: shot s at x = 10 s, receivers 1..4 m after it.
  TProfileLayout layout;
  layout.Traces = 12;
  layout.Trace = [](int t, TTraceHeaderRecord& h) {
    // Trace 6 gives shot 2, channel 2: shot at x = 20, receiver at x = 22.
    const int shot = (t - 1) / 4 + 1, channel = (t - 1) % 4 + 1;
    h.ShotX = 10.0 * shot;
    h.ShotY = 2;
    h.ReceiverX = 10.0 * shot + channel;
    h.ReceiverY = 3;
  };
  const std::string data = MakeInput(layout);
  Header.DataType = 2;
  // The value 1 is needed for the third shot, traces 9..12, as no split point follows it.
  Split({1, 5, 9}, 1);
  for (int shot = 1; shot <= 3; ++shot) {
    SCOPED_TRACE(shot);
    EXPECT_EQ(PartTraces("PART", shot), Range(4 * shot - 3, 4 * shot));
    EXPECT_EQ(Header.DataType, 1);
    // XStart and YStart come from the shot's first receiver, ZStart and ShotPosition from the
    // shot's x: 21, 3, 20 and 20 for shot 2.
    EXPECT_EQ(Header.XStart, 10.0 * shot + 1);
    EXPECT_EQ(Header.YStart, 3.0);
    EXPECT_EQ(Header.ZStart, 10.0 * shot);
    EXPECT_EQ(Header.ShotPosition, 10.0f * shot);
    EXPECT_EQ(Header.ShotLateralOffset, 2.0f);
  }
}
