// The whole-profile statistics and edit-value collectors on small synthetic
// profiles with known content.
#include "processing/TraceStatistics.h"

#include "TraceEditFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace traceedittest;

class TraceStatisticsTest : public TraceEditProject {
protected:
  // Pairs the trace number with the time slot, which the range collectors use for the last trace
  // of a range. Slots at or beyond EditValueCount are left out, as they may hold older entries.
  std::vector<std::pair<int, float>> Entries() const {
    std::vector<std::pair<int, float>> e;
    for (int k = 0; k < EditValueTable.EditValueCount; ++k)
      e.emplace_back(EditValueTable.EditValueTraceNumbers[k], EditValueTable.EditValueTimes[k]);
    return e;
  }
  using Ranges = std::vector<std::pair<int, float>>;
};

TEST_F(TraceStatisticsTest, MaximumAmplitudeAndSampleJump) {
  // A ramp of 1 to 4 with a single outlier, sample 3 of trace 2, so both statistics have one clear
  // source.
  const std::string data = MakeInput({.Samples = 4, .Traces = 3, .Sample = [](int t, int i) {
                                        return t == 2 && i == 3 ? -50.0f : static_cast<float>(i);
                                      }});
  float maximum = -1;
  GetMaxAbsAmplitudeOfFile(data, maximum);
  EXPECT_FLOAT_EQ(maximum, 50.0f);
  platform::TBinaryFile file(data);
  ASSERT_TRUE(file.OpenRead(TraceRecordLength()));
  // With 1 as last argument the result is the largest step between successive samples: 2 to -50
  // gives 52, -50 to 4 gives 54. The file is left at its start for the next reader.
  ScanFileMaxAmplitude(file, maximum, 1);
  EXPECT_FLOAT_EQ(maximum, 54.0f); // -50 to 4
  EXPECT_EQ(file.PositionBytes(), 0);
  // A file that cannot be opened yields 0 and does not leave the earlier 54 in place.
  GetMaxAbsAmplitudeOfFile(RawFolder() + "/MISSING.DAT", maximum);
  EXPECT_FLOAT_EQ(maximum, 0.0f);
}

TEST_F(TraceStatisticsTest, MeanAmplitudeInWindowAndPerEnsemble) {
  // Samples 1..6 at times 0..5; window times 2..1 give samples 1..2 (no +1 here).
  const std::string data =
      MakeInput({.Traces = 4,
                 .Sample = [](int t, int i) { return t <= 2 ? -1.0f * i : 10.0f * i; },
                 .Trace = [](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = t <= 2 ? 3 : 8; }});
  StepGlobals.StepFilterValue1 = 2;
  StepGlobals.StepFilterValue2 = 1;
  // A leftover count shows that the routine empties the edit value table.
  EditValueTable.EditValueCount = 5;
  float mean = -1;
  std::vector<float> perEnsemble;
  MeanAbsAmplitudePerEnsemble(data, mean, perEnsemble);
  EXPECT_EQ(EditValueTable.EditValueCount, 0);
  // Samples 1 and 2 sum to 3 in traces 1 and 2 and to 30 in traces 3 and 4, so the mean is 66 / 8
  // = 8.25.
  EXPECT_FLOAT_EQ(mean, (2 * 3.0f + 2 * 30.0f) / 8);
  // The vector is indexed directly by ensemble number, 0 to 65000, and numbers that do not occur,
  // such as 1, stay 0.
  ASSERT_EQ(perEnsemble.size(), 65001u);
  EXPECT_FLOAT_EQ(perEnsemble[3], 1.5f);
  EXPECT_FLOAT_EQ(perEnsemble[8], 15.0f);
  EXPECT_FLOAT_EQ(perEnsemble[1], 0.0f);
  float plain = -1;
  MeanAbsAmplitudeInTimeWindow(data, plain);
  EXPECT_FLOAT_EQ(plain, mean);
}

TEST_F(TraceStatisticsTest, EnsembleScaleFactorsGiveStartAndEndPositions) {
  const std::string data =
      MakeInput({.Traces = 5,
                 .Sample = [](int t, int) { return t <= 2 ? 1.0f : 4.0f; },
                 .Trace = [](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = t <= 2 ? 1 : 2; }});
  ProfileRange.ProfileStart = 10;
  StepGlobals.StepFilterValue1 = 0;
  StepGlobals.StepFilterValue2 = 5;
  ComputeEnsembleScaleFactors(data);
  // Two entries per ensemble, one at its first and one at its last trace, so the factor is
  // constant within it.
  ASSERT_EQ(EditValueTable.EditValueCount, 4);
  // The reference is the mean over all traces, 14 / 5 = 2.8, and a factor is the reference divided
  // by the ensemble's own mean: 2.8 and 0.7.
  const float rho = (2 * 1.0f + 3 * 4.0f) / 5;
  // Traces lie 0.5 apart from the profile start at 10, so traces 1, 2, 3 and 5 give these
  // positions.
  const float expectedPositions[4] = {10.0f, 10.5f, 11.0f, 12.0f};
  const float expectedFactors[4] = {rho, rho, rho / 4, rho / 4};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(EditValueTable.EditValuePositions[k], expectedPositions[k]) << k;
    EXPECT_FLOAT_EQ(EditValueTable.EditValueTimes[k], expectedFactors[k]) << k;
  }
  // One ensemble: its mean is the reference.
  const std::string one = WriteProfile(RawFolder(), "ONE.DAT", {.Traces = 3});
  // WriteProfile only creates the file; the header has to be loaded from it before the routine
  // reads the three traces.
  LoadInput(one);
  ComputeEnsembleScaleFactors(one);
  // The trace numbers are 0 here because these entries are located by position.
  EXPECT_EQ(Entries(), (Ranges{{0, 1.0f}, {0, 1.0f}}));
}

TEST_F(TraceStatisticsTest, ZeroAndRectangleRangesCloseAtTheLastTrace) {
  const std::string data =
      MakeInput({.Traces = 8,
                 .Sample = [](int t, int i) { return t == 2 || t == 3 || t >= 6 ? 0.0f : 1.0f * i; },
                 .Trace =
                     [](int t, TTraceHeaderRecord& h) {
                       h.ReceiverX = t;
                       h.ReceiverY = t == 5 ? 100 : 0;
                     }});
  CollectZeroTraceRanges(data);
  // No live trace follows 6 to 8, so the end of the file closes that range.
  EXPECT_EQ(Entries(), (Ranges{{2, 3.0f}, {6, 8.0f}}));
  // The x limits are 3 to 20, and the y limits come reversed as 1 and -1. Trace 5 has y = 100 and
  // splits the range in two.
  CollectTraceRangesInRectangle(data, 3, 20, 1, -1);
  EXPECT_EQ(Entries(), (Ranges{{3, 4.0f}, {6, 8.0f}}));
}

TEST_F(TraceStatisticsTest, IdleTracesStartAtTheTraceBeforeThem) {
  // Traces 3 and 4 repeat trace 2; trace 7 repeats trace 6.
  const std::string data = MakeInput({.Traces = 7, .Sample = [](int t, int i) {
                                        // Copied traces differ from their source by 0, well below
                                        // 10 percent of the mean difference.
                                        const int source = (t == 3 || t == 4) ? 2 : t == 7 ? 6 : t;
                                        return static_cast<float>(source * 10 + i);
                                      }});
  StepGlobals.StepFilterValue1 = 10;
  CollectIdleTraceRanges(data);
  EXPECT_EQ(Entries(), (Ranges{{2, 4.0f}, {6, 7.0f}}));
  const std::string single = WriteProfile(RawFolder(), "SINGLE.DAT", {.Traces = 1});
  LoadInput(single);
  CollectIdleTraceRanges(single);
  // One trace has no neighbour to compare with, and the entries of the previous call must be gone
  // as well.
  EXPECT_EQ(EditValueTable.EditValueCount, 0);
}

TEST_F(TraceStatisticsTest, EnsembleStartsEndWithTheLastTrace) {
  const std::string data = MakeInput({.Traces = 6, .Trace = [](int t, TTraceHeaderRecord& h) {
                                        h.EnsembleNumber = t <= 2 ? 4 : t <= 5 ? 9 : 4;
                                      }});
  CollectEnsembleStartTraces(data);
  // A start is found by comparing with the trace before, so ensemble 4 counts again at trace 6.
  // The last trace is then added as an end mark, which here repeats the 6.
  EXPECT_EQ(Entries(), (Ranges{{1, 0.0f}, {3, 0.0f}, {6, 0.0f}, {6, 0.0f}}));
  const std::string single = WriteProfile(RawFolder(), "SINGLE.DAT", {.Traces = 1});
  LoadInput(single);
  CollectEnsembleStartTraces(single);
  // The one trace is both start and end mark.
  EXPECT_EQ(Entries(), (Ranges{{1, 0.0f}, {1, 0.0f}}));
}

TEST_F(TraceStatisticsTest, HeaderMarkersRespectGapAndComments) {
  const std::string data = MakeInput({.Traces = 8, .Trace = [](int t, TTraceHeaderRecord& h) {
                                        h.Marker = t == 2 ? 5 : t == 3 ? 6 : t == 5 ? 120 : t == 8 ? 7 : 0;
                                      }});
  Header.MarkerFlag = 1;
  CollectMarkerTraces(data, 1, 0, false, 0, 0, 0);
  ASSERT_EQ(EditValueTable.EditValueCount, 2); // 3 is too close to 2, 5 is a comment
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[0], 2);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[1], 8);
  // The position is the trace index from 0, 8 - 1 = 7, and not the distance 3.5.
  EXPECT_FLOAT_EQ(EditValueTable.EditValuePositions[1], 7.0f);
  // The fourth argument lets comment markers in, so trace 5 now sits between 2 and 8.
  CollectMarkerTraces(data, 1, 0, true, 0, 0, 0);
  EXPECT_EQ(EditValueTable.EditValueCount, 3);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[1], 5);
}

TEST_F(TraceStatisticsTest, MinimumOffsetTraceOfAnEnsemble) {
  const std::string data = MakeInput({.Traces = 6, .Trace = [](int t, TTraceHeaderRecord& h) {
                                        h.EnsembleNumber = t <= 4 ? 1 : 2;
                                        h.ShotX = 0;
                                        // With the shot at 0, trace 3 has the smallest offset, 0.5
                                        // against 3.
                                        h.ReceiverX = t == 3 ? 0.5 : 3;
                                      }});
  platform::TBinaryFile file(data);
  ASSERT_TRUE(file.OpenRead(TraceRecordLength()));
  // The search starts inside the ensemble, at trace 2, and runs to its last trace, 4. The other
  // variables start with values that differ from the expected results, so an output left unset
  // would fail.
  std::int32_t first = 2, last = 0, ensemble = 0, minTrace = -1, firstOut = 0;
  FindMinOffsetTraceInEnsemble(first, last, ensemble, file, minTrace, firstOut);
  EXPECT_EQ(last, 4);
  EXPECT_EQ(ensemble, 1);
  EXPECT_EQ(minTrace, 3);
  EXPECT_EQ(firstOut, 2);
}

TEST_F(TraceStatisticsTest, MaxPhaseTimesByPolarity) {
  // Positive peak at sample 4 (time 3), no positive sample in trace 2.
  const std::string data = MakeInput({.Samples = 6, .Traces = 2, .Sample = [](int t, int i) {
                                        if (t == 2) return -1.0f;
                                        // Index 0 is unused; samples 1 to 6 are -1, 1, 2, 5, -3,
                                        // 1.
                                        const float v[7] = {0, -1, 1, 2, 5, -3, 1};
                                        return v[i];
                                      }});
  float meanTime = -7;
  // Trace 2 has no positive sample and is left out of the mean; counting it as 0 would give 1.5.
  FindMaxPhaseTimes(data, 0, 5, false, false, meanTime, 0, 1);
  EXPECT_FLOAT_EQ(meanTime, 3.0f);
  FindMaxPhaseTimes(data, 0, 5, false, false, meanTime, 1, 1);
  EXPECT_FLOAT_EQ(meanTime, 1.0f); // back to sample 2, start of the positive run
  // With negative polarity trace 2 counts too. Its samples are all equal, so the first one wins,
  // at time 0.
  FindMaxPhaseTimes(data, 0, 5, true, false, meanTime, 0, -1);
  EXPECT_FLOAT_EQ(meanTime, (4.0f + 0.0f) / 2 / 4); // trace 1 at sample 5, trace 2 at sample 1
}

} // namespace
