// "constrain borders": zero samples take a margin of their neighbours with them.
#include "SectionFilterFixture.h"

namespace {

using namespace sectiontest;

class Borders : public SectionFilterProject {};

// The samples equal to 0 as (trace, sample) pairs from 1.
std::vector<std::pair<int, int>> Zeros(const TSectionValues& v) {
  // Pairs are collected trace by trace, then by sample, the same order in which the test below
  // builds its expected list, so the two vectors compare directly.
  std::vector<std::pair<int, int>> z;
  for (std::size_t t = 0; t < v.size(); ++t)
    for (std::size_t i = 0; i < v[t].size(); ++i)
      if (v[t][i] == 0.0f) z.emplace_back(static_cast<int>(t) + 1, static_cast<int>(i) + 1);
  return z;
}

TEST_F(Borders, OneZeroBecomesABlockThatStopsAtTheEdges) {
  // One zero lies well inside the section and one near its corner, where the margin would reach
  // before the first trace and sample.
  const auto sample = [](int t, int i) { return (t == 6 && i == 8) || (t == 1 && i == 2) ? 0.0f : 1.0f; };
  MakeInput({.Samples = 16, .Traces = 12, .Sample = sample});
  const TSectionValues out = ValuesOf(FilterAndRead({.Name = "constrain borders", .Fv1 = 2, .Fv2 = 3}));
  std::vector<std::pair<int, int>> want;
  // With margins of 2 traces and 3 samples, the zero at (6, 8) clears traces 4 to 8, samples 5 to
  // 11. The one at (1, 2) clears traces 1 to 3, samples 1 to 5.
  for (int t = 1; t <= 12; ++t)
    for (int i = 1; i <= 16; ++i)
      if ((std::abs(t - 6) <= 2 && std::abs(i - 8) <= 3) || (t <= 3 && i <= 5)) want.emplace_back(t, i);
  EXPECT_EQ(Zeros(out), want);
  EXPECT_EQ(EditValueTable.EditValueCount, 0);
}

TEST_F(Borders, NoMarginOrNoZeroCopies) {
  const auto sample = [](int t, int i) { return t == 3 && i == 3 ? 0.0f : static_cast<float>(t + i); };
  MakeInput({.Samples = 6, .Traces = 5, .Sample = sample});
  const TSectionValues x = ValuesOf(ReadProfile(Header.DataFileNames[1]));
  LoadInput(RawFolder() + "/LINE1.DAT");
  EXPECT_EQ(ValuesOf(FilterAndRead({.Name = "constrain borders", .Fv1 = -1, .Fv2 = 0})), x);
  // Here t + i is at least 2, so there is no zero for the margins of 3 to spread from.
  MakeInput({.Samples = 6, .Traces = 5, .Sample = [](int t, int i) { return static_cast<float>(t + i); }});
  const TSectionValues y = ValuesOf(ReadProfile(Header.DataFileNames[1]));
  LoadInput(RawFolder() + "/LINE1.DAT");
  EXPECT_EQ(ValuesOf(FilterAndRead({.Name = "constrain borders", .Fv1 = 3, .Fv2 = 3})), y);
}

// Cancelling keeps a readable partial profile: 50 of the 120 traces, with the cancel flag still
// set after the run.
TEST_F(Borders, CancelWhileProcessingWritesTheTracesDone) {
  MakeInput({.Samples = 4, .Traces = 120});
  // Tick 1 and 2 are the reading pass, tick 3 the 50th trace processed.
  CancelAtTick(3);
  SetFilterStep({.Name = "constrain borders", .Fv1 = 1, .Fv2 = 1});
  RunFilter();
  // The hook is global state, so it is removed before the output is read back and before later
  // tests run.
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(ReadProfile(TraceIo.OutputDataFileName).size(), 50u);
}

} // namespace
