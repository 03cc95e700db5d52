#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "signal/RunningFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

class MovingAverageTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = Header.SamplesPerTrace;
    in_.assign(kMaxSamples + 1, 0.0f);
    out_.assign(kMaxSamples + 1, -1.0f);
  }
  void TearDown() override { Header.SamplesPerTrace = saved_; }

  std::int32_t saved_ = 0;
  std::vector<float> in_, out_;
};

} // namespace

TEST_F(MovingAverageTest, OffsetsFiveAndFiveGiveTheSampleFivePlacesOn) {
  Header.SamplesPerTrace = 20;
  for (int i = 1; i <= 30; ++i)
    in_[i] = static_cast<float>(i * i);
  MovingAverageTrace(in_, out_, 5, 5);
  for (int i = 1; i <= 20; ++i)
    EXPECT_EQ(out_[i], in_[i + 5]) << i;
  EXPECT_EQ(out_[21], -1.0f); // beyond SamplesPerTrace nothing is written
  EXPECT_EQ(out_[0], -1.0f);
}

TEST_F(MovingAverageTest, WindowCountsOnlyPositionsOneTo65000) {
  Header.SamplesPerTrace = kMaxSamples;
  for (int i = 1; i <= kMaxSamples; ++i)
    in_[i] = static_cast<float>(i);
  MovingAverageTrace(in_, out_, -2, 2);
  EXPECT_FLOAT_EQ(out_[1], 2.0f);               // mean of 1, 2, 3
  EXPECT_FLOAT_EQ(out_[2], 2.5f);               // mean of 1..4
  EXPECT_FLOAT_EQ(out_[100], 100.0f);           // full window
  EXPECT_FLOAT_EQ(out_[kMaxSamples], 64999.0f); // mean of 64998..65000
  // With both offsets 5 the last five samples have no valid position and
  // keep their own value.
  MovingAverageTrace(in_, out_, 5, 5);
  EXPECT_EQ(out_[kMaxSamples - 5], static_cast<float>(kMaxSamples));
  EXPECT_EQ(out_[kMaxSamples - 4], static_cast<float>(kMaxSamples - 4));
  EXPECT_EQ(out_[kMaxSamples], static_cast<float>(kMaxSamples));
}

TEST_F(MovingAverageTest, SamplesBeyondTheTraceButInsideTheBufferCount) {
  Header.SamplesPerTrace = 10;
  for (int i = 1; i <= 10; ++i)
    in_[i] = 1.0f;
  in_[11] = 7.0f; // whatever the buffer holds past the trace
  MovingAverageTrace(in_, out_, 0, 1);
  EXPECT_FLOAT_EQ(out_[9], 1.0f);
  EXPECT_FLOAT_EQ(out_[10], 4.0f);
}

TEST_F(MovingAverageTest, InPlaceAndShortBuffersStayInsideTheirBounds) {
  Header.SamplesPerTrace = 8;
  std::vector<float> trace{0, 1, 2, 3, 4, 5, 6, 7, 8};
  MovingAverageTrace(trace, trace, -1, 1); // the same buffer in and out
  std::vector<float> expected{0, 1.5f, 2, 3, 4, 5, 6, 7, 7.5f};
  for (int i = 1; i <= 8; ++i)
    EXPECT_FLOAT_EQ(trace[i], expected[i]) << i;

  // A header asking for more samples than the buffers hold.
  Header.SamplesPerTrace = 1000;
  std::vector<float> small{0, 2, 4, 6};
  std::vector<float> dest(4, -1.0f);
  MovingAverageTrace(small, dest, 0, 2);
  EXPECT_FLOAT_EQ(dest[1], 4.0f);
  EXPECT_FLOAT_EQ(dest[3], 6.0f);
}

namespace {

// The median of input[i + lo .. i + hi] with the positions outside the
// trace clamped to its ends, taken by sorting the whole window.
float SortedMedian(const std::vector<float>& in, int count, int i, int lo, int hi) {
  std::vector<float> w;
  for (int o = lo; o <= hi; ++o)
    w.push_back(in[static_cast<std::size_t>(std::clamp(i + o, 1, count))]);
  std::sort(w.begin(), w.end());
  return w[static_cast<std::size_t>(-lo)];
}

} // namespace

TEST(ThresholdMedianTest, EverySampleIsTheMedianOfItsSortedWindowAtTheEndsToo) {
  struct TCase {
    int Count, Lo, Hi;
  } cases[] = {{40, -5, 5}, {7, -5, 5}, {30, -2, 3}, {30, -3, 1}, {12, 0, 0}};
  std::uint32_t seed = 11;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Count * 100 + c.Hi);
    std::vector<float> in(static_cast<std::size_t>(c.Count) + 1, 0.0f);
    for (int i = 1; i <= c.Count; ++i) {
      seed = seed * 1103515245u + 12345u;
      // Repeated values among the window's values as well.
      in[static_cast<std::size_t>(i)] = static_cast<float>((seed >> 16) % 9) - 4.0f;
    }
    std::vector<float> out(in.size(), -99.0f);
    int count = c.Count;
    ThresholdMedianFilterTrace(in, out, count, 0.0f, c.Hi, c.Lo);
    for (int i = 1; i <= c.Count; ++i)
      EXPECT_EQ(out[static_cast<std::size_t>(i)], SortedMedian(in, c.Count, i, c.Lo, c.Hi)) << i;
  }
}
