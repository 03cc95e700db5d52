/*
 * Checks counting, clearing, appending and removing on a fixed list of 40 processing step records.
 * A record counts as used by its name alone, whatever its other fields hold. The helpers build
 * records with recognisable values, place them by position and read the names back, and whole
 * records are compared byte by byte to show that they were copied or left alone completely.
 * Appending also reads StepGlobals, which the fixture resets before each test.
 */
#include "datafile/FlowList.h"
#include "model/StepGlobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class FlowListTest : public ::testing::Test {
protected:
  void SetUp() override { StepGlobals = TStepGlobals{}; }
};

// The tag marks a record's values: tag 7 gives options 70 to 78 and filter values 7, 7.25, 7.5 and
// 7.75, so a field taken from the wrong record shows up. Tags must stay at or below 3275, or tag *
// 10 + 8 no longer fits in 16 bits.
TProcessingStepRecord MakeStep(const std::string& name, std::int16_t tag) {
  TProcessingStepRecord r{};
  SetStepRecordName(r, name);
  for (int k = 0; k < 9; ++k)
    r.Options[k] = static_cast<std::int16_t>(tag * 10 + k);
  r.DialogCode = 10;
  for (int k = 0; k < 4; ++k)
    r.FilterValues[k] = tag + 0.25f * k;
  // Only the second and fourth flags are set, so a shifted copy of the flags differs from the
  // source.
  r.FilterValueShown[1] = 1;
  r.FilterValueShown[3] = 1;
  return r;
}

// An empty name leaves a zeroed entry, which is how the tests make a gap. The tag is the position
// plus one, so "d" in {"a", "b", "", "d"} gets tag 4. Nothing checks the index, so there must be
// no more than 40 names.
TProcessingFlow FlowOf(const std::vector<std::string>& names) {
  TProcessingFlow flow{};
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!names[i].empty()) flow[i] = MakeStep(names[i], static_cast<std::int16_t>(i + 1));
  return flow;
}

// Skips unused entries and carries on, so unlike the step count it also finds steps behind a gap.
std::vector<std::string> NamesOf(const TProcessingFlow& flow) {
  std::vector<std::string> names;
  for (const auto& e : flow)
    if (StepRecordUsed(e)) names.push_back(StepRecordName(e));
  return names;
}

bool AllBytesZero(const void* p, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

} // namespace

TEST_F(FlowListTest, CountStopsAtTheFirstUnusedEntry) {
  EXPECT_EQ(CountProcessingFlowSteps(TProcessingFlow{}), 0);
  EXPECT_EQ(CountProcessingFlowSteps(FlowOf({"a", "b", "", "d"})), 2);

  // No unused entry ends this flow, so counting has to stop at the array's end.
  TProcessingFlow full{};
  for (auto& e : full)
    e = MakeStep("x", 1);
  std::int32_t count = -1;
  CountProcessingFlowSteps(full, count);
  EXPECT_EQ(count, 40);
}

TEST_F(FlowListTest, ClearingLeavesEveryByteZero) {
  TProcessingFlow flow;
  // Non-zero bytes everywhere make sure that the zeros found later were written by the clearing
  // calls.
  std::memset(flow.data(), 0xAB, sizeof flow);
  ClearProcessingFlowEntry(flow[5]);
  EXPECT_TRUE(AllBytesZero(&flow[5], sizeof flow[5]));
  EXPECT_FALSE(AllBytesZero(&flow[6], sizeof flow[6]));

  ClearProcessingFlow(flow);
  EXPECT_TRUE(AllBytesZero(flow.data(), sizeof flow));
}

TEST_F(FlowListTest, AppendCopiesTheStepWithTheCurrentDialogCode) {
  TProcessingFlow flow{};
  TProcessingStepRecord step = MakeStep("bandpassbutterworth", 7);
  // The two codes differ on purpose: the appended entry must take 0 from StepGlobals, not 10 from
  // the record.
  StepGlobals.StepDialogCode = 0; // the step record itself says 10

  AppendProcessingFlowStep(step, flow);

  const TProcessingStepRecord& e = flow[0];
  EXPECT_EQ(StepRecordName(e), "bandpassbutterworth");
  EXPECT_EQ(int{e.DialogCode}, 0);
  EXPECT_EQ(std::memcmp(e.Options, step.Options, sizeof e.Options), 0); // option 9 included
  EXPECT_EQ(std::memcmp(e.FilterValues, step.FilterValues, sizeof e.FilterValues), 0);
  EXPECT_EQ(std::memcmp(e.FilterValueShown, step.FilterValueShown, sizeof e.FilterValueShown), 0);
  EXPECT_FALSE(StepRecordUsed(flow[1]));

  StepGlobals.StepDialogCode = 10;
  AppendProcessingFlowStep(MakeStep("agc", 2), flow);
  EXPECT_EQ(StepRecordName(flow[1]), "agc");
  EXPECT_EQ(int{flow[1].DialogCode}, 10);
}

TEST_F(FlowListTest, AppendToAFullFlowReplacesTheLastEntryOnly) {
  TProcessingFlow flow{};
  for (int i = 0; i < 40; ++i)
    flow[i] = MakeStep("step" + std::to_string(i + 1), static_cast<std::int16_t>(i));
  TProcessingFlow before = flow;

  AppendProcessingFlowStep(MakeStep("new", 99), flow);

  // Covers entries 0 to 38; only the last one may change, and its first option becomes 99 * 10 =
  // 990.
  EXPECT_EQ(std::memcmp(flow.data(), before.data(), 39 * sizeof(TProcessingStepRecord)), 0);
  EXPECT_EQ(StepRecordName(flow[39]), "new");
  EXPECT_EQ(int{flow[39].Options[0]}, 990);
}

TEST_F(FlowListTest, AppendWithAnEmptyNameChangesNothing) {
  TProcessingFlow flow = FlowOf({"a"});
  TProcessingFlow before = flow;
  // The record has non-zero options although it has no name, so a copy of any of them would show
  // in the comparison.
  TProcessingStepRecord unnamed = MakeStep("", 5);
  AppendProcessingFlowStep(unnamed, flow);
  EXPECT_EQ(std::memcmp(flow.data(), before.data(), sizeof flow), 0);
}

TEST_F(FlowListTest, AppendToAFlowWithAGapKeepsEveryStep) {
  // Entries 1, 2 and 4 used: the step goes behind entry 4 instead of over it.
  TProcessingFlow flow = FlowOf({"a", "b", "", "d"});
  // The step count of this flow is 2, yet the step lands at index 4: the place follows the last
  // used entry, not the first free one.
  AppendProcessingFlowStep(MakeStep("e", 5), flow);
  EXPECT_EQ(StepRecordName(flow[3]), "d");
  EXPECT_EQ(StepRecordName(flow[4]), "e");
  EXPECT_FALSE(StepRecordUsed(flow[2]));
}

TEST_F(FlowListTest, RemovesConsecutiveOffsetCorrections) {
  TProcessingFlow flow = FlowOf({"bandpass", "correct for offset", "correct for offset", "agc"});
  TProcessingStepRecord agc = flow[3];
  // Once the first match is removed, the second moves up into index 1. That index has to be looked
  // at again, or the second match would survive.
  RemoveOffsetCorrectionSteps(flow);
  EXPECT_EQ(NamesOf(flow), (std::vector<std::string>{"bandpass", "agc"}));
  EXPECT_EQ(std::memcmp(&flow[1], &agc, sizeof agc), 0); // moved up whole
  EXPECT_EQ(CountProcessingFlowSteps(flow), 2);
}

TEST_F(FlowListTest, RemovalMatchesTheNameExactlyAndReachesTheLastEntry) {
  TProcessingFlow flow{};
  for (int i = 0; i < 40; ++i)
    flow[i] = MakeStep("s" + std::to_string(i), static_cast<std::int16_t>(i));
  // A capital C or an extra s makes a different name, so these two steps stay.
  SetStepRecordName(flow[10], "Correct for offset");
  SetStepRecordName(flow[20], "correct for offsets");
  // Matches in the last two places test the end of the array, where nothing follows that could
  // move up. 40 - 2 leaves 38 steps.
  SetStepRecordName(flow[38], "correct for offset");
  SetStepRecordName(flow[39], "correct for offset");
  TProcessingStepRecord last = flow[39];

  RemoveOffsetCorrectionSteps(flow);

  EXPECT_EQ(CountProcessingFlowSteps(flow), 38);
  EXPECT_EQ(StepRecordName(flow[10]), "Correct for offset");
  EXPECT_EQ(StepRecordName(flow[20]), "correct for offsets");
  EXPECT_EQ(StepRecordName(flow[37]), "s37");
  // The emptied last entry keeps its other fields.
  EXPECT_FALSE(StepRecordUsed(flow[39]));
  // Options 390 to 398 are still there, so code that reads a flow must go by the name to see that
  // an entry is free.
  EXPECT_EQ(std::memcmp(flow[39].Options, last.Options, sizeof last.Options), 0);
}
