// "rotate 2 components" of trace triples.
#include "SectionFilterFixture.h"

#include <cmath>

namespace {

using namespace sectiontest;

// Samples keep the fixture's default value, trace * 100 + sample, so an output value tells which
// input trace it came from.
class Rotation : public SectionFilterProject {
protected:
  // Triples whose third trace carries `angle` in CmpX.
  std::vector<TTraceCopy> Rotate(double angle, int traces) {
    MakeInput({.Samples = 4, .Traces = traces, .Trace = [angle](int t, TTraceHeaderRecord& h) {
                 // The first two traces of a triple carry 7, so taking the angle from either of
                 // them would turn the data by the wrong amount and fail the checks on values.
                 h.CmpX = t % 3 == 0 ? angle : 7.0;
               }});
    return FilterAndRead({.Name = "rotate 2 components"});
  }
};

TEST_F(Rotation, NinetyDegreesTurnsTheHorizontalComponents) {
  const std::vector<TTraceCopy> out = Rotate(90, 6);
  ASSERT_EQ(out.size(), 6u);
  for (int g = 0; g < 2; ++g)
    for (int i = 1; i <= 4; ++i) {
      // For the second triple at sample 2, a, b and c are 402, 502 and 602; the output must be
      // 402, -602, 502. The first trace passes through exactly, while the turned pair gets a
      // tolerance for rounding.
      const float a = (3 * g + 1) * 100.0f + i, b = (3 * g + 2) * 100.0f + i, c = (3 * g + 3) * 100.0f + i;
      EXPECT_EQ(out[static_cast<std::size_t>(3 * g)].Samples[static_cast<std::size_t>(i)], a);
      EXPECT_NEAR(out[static_cast<std::size_t>(3 * g + 1)].Samples[static_cast<std::size_t>(i)], -c, 1e-3);
      EXPECT_NEAR(out[static_cast<std::size_t>(3 * g + 2)].Samples[static_cast<std::size_t>(i)], b, 1e-3);
    }
  // The angle is cleared in all three traces of a triple, the 7s included.
  for (const TTraceCopy& t : out)
    EXPECT_EQ(Val(t.Header.CmpX), 0.0);
}

// Eight traces make two triples and two left over; traces 7 and 8 are dropped, and the header's
// count must agree with the file.
TEST_F(Rotation, ZeroDegreesKeepsThemAndAnIncompleteTripleIsNotWritten) {
  const std::vector<TTraceCopy> out = Rotate(0, 8);
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(Header.TraceCount, 6);
  for (int t = 1; t <= 6; ++t)
    for (int i = 1; i <= 4; ++i)
      EXPECT_NEAR(out[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i)], t * 100.0f + i,
                  1e-3);
}

} // namespace
