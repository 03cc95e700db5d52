// "texture attribute": grey-level co-occurrence measures of a window.
#include "SectionFilterFixture.h"

#include "processing/TextureAttribute.h"

#include <array>
#include <cmath>
#include <numeric>

namespace {

using namespace sectiontest;

// Checks the co-occurrence counts directly on a random grey image, where two counting routines
// must fill the same table, and then through the "texture attribute" step on small generated
// sections. The step tests write an input, pass it through the fixture's Run and compare the
// section read back with values known in advance or recomputed by scikit-image. They share the
// global Header, which a run changes, so repeated runs load LINE1.DAT again first.
TGreyImage RandomGrey(int traces, int samples, int levels) {
  TGreyImage g;
  g.Traces = traces;
  g.Samples = samples;
  // Traces and samples count from 1, so row 0 and column 0 exist but keep level 0; 20 by 30 needs
  // 21 * 31 = 651 entries.
  g.Levels.assign(static_cast<std::size_t>(traces + 1) * static_cast<std::size_t>(samples + 1), 0);
  unsigned state = 12345;
  for (int t = 1; t <= traces; ++t)
    for (int s = 1; s <= samples; ++s) {
      state = state * 1103515245u + 12345u;
      // The modulus is levels + 1 because level 0 is drawn too: 9 gives 0..9. The shift drops the
      // low bits, which repeat quickly in a generator of this kind.
      g.At(t, s) = static_cast<std::uint8_t>((state >> 16) % static_cast<unsigned>(levels + 1));
    }
  return g;
}

TEST(TextureCounts, PairCountEqualsTheFullScan) {
  const TGreyImage g = RandomGrey(20, 30, 9);
  const TTextureWindow w{3, 15, 4, 22};
  const TPairDirections d{{1, 0}, {0, 1}, {1, 1}, {-1, -1}};
  // One cell per ordered pair of levels 0..9, hence 10 * 10.
  std::vector<std::int32_t> fast(100, 0), scan(100, 0);
  CountCooccurrences(g, w, d, 9, fast);
  CountCooccurrencesByScan(g, w, d, 9, scan);
  EXPECT_EQ(fast, scan);
  // Two tables left at zero would also be equal, so at least one pair must have been counted.
  EXPECT_GT(std::accumulate(fast.begin(), fast.end(), 0), 0);
}

class Texture : public SectionFilterProject {
protected:
  // Measure 0 is energy, 1 entropy, 2 homogeneity and 3 dissimilarity; the window is 5 traces by 5
  // samples.
  TSectionValues Run(int measure, float levels, std::array<int, 4> directions) {
    return ValuesOf(FilterAndRead({.Name = "texture attribute",
                                   .Fv1 = levels,
                                   .Fv2 = 5,
                                   .Fv3 = 5,
                                   .O1 = measure,
                                   .O5 = directions[0],
                                   .O6 = directions[1],
                                   .O7 = directions[2],
                                   .O8 = directions[3]}));
  }
};

TEST_F(Texture, ConstantSectionHasEnergyAndHomogeneityOne) {
  // With A = 40 each sample maps to (40 + 40) / 80 * 8 = 8, so a single cell holds the whole
  // probability: energy is 1 * 1 and homogeneity 1 / (0 + 1).
  MakeInput({.FormatCode = 0, .Samples = 12, .Traces = 10, .Sample = [](int, int) { return 40.0f; }});
  for (int measure : {0, 2}) {
    LoadInput(RawFolder() + "/LINE1.DAT");
    for (const auto& trace : Run(measure, 8, {1, 1, 0, 0}))
      for (float v : trace)
        ASSERT_NEAR(v, 1.0f, 1e-6) << "measure " << measure;
    // The input was written with format code 0, so the 3 comes from the step.
    EXPECT_EQ(Header.DataFormatCode, 3);
    EXPECT_EQ(Header.PlotMode, "Pointmode");
  }
  // Dissimilarity and entropy of one level: 0.
  LoadInput(RawFolder() + "/LINE1.DAT");
  for (const auto& trace : Run(3, 8, {1, 1, 1, 1}))
    for (float v : trace)
      ASSERT_EQ(v, 0.0f);
}

TEST_F(Texture, NoDirectionOrAnAllZeroProfileGivesZeros) {
  MakeInput({.Samples = 12, .Traces = 10, .Sample = [](int t, int i) {
               return static_cast<float>(std::sin(t * i));
             }});
  for (const auto& trace : Run(0, 8, {0, 0, 0, 0}))
    for (float v : trace)
      ASSERT_EQ(v, 0.0f);
  // Here A is 0 and the scaling by 2A has no value. Even homogeneity, 1 for the constant section
  // above, must come out as 0.
  MakeInput({.Samples = 12, .Traces = 10, .Sample = [](int, int) { return 0.0f; }});
  for (int measure = 0; measure < 4; ++measure) {
    LoadInput(RawFolder() + "/LINE1.DAT");
    for (const auto& trace : Run(measure, 8, {1, 1, 1, 1}))
      for (float v : trace)
        ASSERT_EQ(v, 0.0f) << "measure " << measure;
  }
}

// The grey image of the step: levels of (x + A) / 2A x G.
TEST_F(Texture, CountsAndMeasuresEqualSkimage) {
  SKIP_WITHOUT_PYTHON("skimage.feature");
  const auto sample = [](int t, int i) {
    return static_cast<float>(std::sin(0.9 * t) * std::cos(0.4 * i) + 0.2 * std::sin(3.1 * t * i));
  };
  MakeInput({.Samples = 16, .Traces = 14, .Sample = sample});
  TSectionValues x = ValuesOf(ReadProfile(Header.DataFileNames[1]));
  const int levels = 6;
  for (int measure = 0; measure < 4; ++measure) {
    LoadInput(RawFolder() + "/LINE1.DAT");
    // The reference divides by 2 * 2 * 5 * 5 = 100: two directions of 25 pairs, each counted both
    // ways. Pairs with level 0 are cleared but stay in that divisor, so P may sum to less than 1.
    const TSectionValues out = Run(measure, levels, {1, 1, 0, 0});
    // Trace 7, sample 8 (from 1): window traces 5..9, samples 6..10.
    const std::vector<double> want = RunPython(dir_.str(), x,
                                               R"(
from skimage.feature import graycomatrix
A = np.abs(x).max(); g = np.rint((x + A) / (2 * A) * )" +
                                                   std::to_string(levels) + R"().astype(np.uint8)
L = )" + std::to_string(levels) + R"( + 1
# Rows are traces: (1, 0) is the next trace, (0, 1) the next sample; each
# sub-image holds the window and the neighbours its pairs reach.
c = graycomatrix(g[4:10, 5:10], [1], [np.pi / 2], levels=L)[:, :, 0, 0].astype(float)
c += graycomatrix(g[4:9, 5:11], [1], [0], levels=L)[:, :, 0, 0]
c[0, :] = 0; c[:, 0] = 0
P = (c + c.T) / (2 * 2 * 5 * 5)
a, b = np.meshgrid(np.arange(L), np.arange(L), indexing='ij')
m = )" + std::to_string(measure) + R"(
y = [np.sum(P ** 2), -np.sum(P[P > 0] * np.log10(P[P > 0])), np.sum(P / ((a - b) ** 2 + 1)), np.sum(np.abs(a - b) * P)][m])");
    ASSERT_EQ(want.size(), 1u);
    // The vectors count from 0, so trace 7, sample 8 is [6][7].
    EXPECT_NEAR(out[6][7], want[0], 1e-5) << "measure " << measure;
  }
}

} // namespace
