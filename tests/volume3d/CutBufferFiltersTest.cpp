/*
 * Checks the filters on cuts small enough to work out by hand. A test loads an image into the
 * global CutBuffer, runs a filter that changes it in place, and reads the buffer back to compare
 * it with the expected points. The gradient is called directly for single points instead. As the
 * buffer is shared, a test has to load its own image first.
 */
#include "volume3d/CutBufferFilters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <vector>

namespace {

using TImage = std::vector<std::vector<int>>; // [row][column]

// The image needs at least one row, and rows of equal length, because the first row gives the
// column count.
void Load(const TImage& image) {
  CutBuffer.CutWidthPoints = static_cast<int>(image.size());
  CutBuffer.CutHeightPoints = static_cast<int>(image[0].size());
  for (std::size_t i = 0; i < image.size(); ++i)
    for (std::size_t j = 0; j < image[i].size(); ++j)
      CutBuffer.At(static_cast<int>(i) + 1, static_cast<int>(j) + 1) = image[i][j];
}

// Takes its shape from the buffer, so a filter that changed the sizes would fail the comparison
// too.
TImage Image() {
  TImage out(static_cast<std::size_t>(CutBuffer.CutWidthPoints),
             std::vector<int>(static_cast<std::size_t>(CutBuffer.CutHeightPoints)));
  for (int i = 1; i <= CutBuffer.CutWidthPoints; ++i)
    for (int j = 1; j <= CutBuffer.CutHeightPoints; ++j)
      out[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] = CutBuffer.At(i, j);
  return out;
}

} // namespace

// In the tie case the centre sees -6, 1, 2, 6, 0 in row order and keeps -6. In the last case 20000
// * 20000 / 5050 is about 79208 and gets clipped, while 100 * 100 / 5050 = 1.98 rounds to 2.
TEST(CutBufferFilters, EdgeCasesOfTheFilters) {
  struct TCase {
    const char* What;
    TImage In;
    std::function<void()> Filter;
    TImage Out;
  } cases[] = {
      {"median 3*3 square: the corner takes the third smallest of its 4 points",
       {{9, 1, 7}, {3, 5, 2}, {8, 6, 4}},
       [] { FilterCutBuffer(cfMedian, 2); },
       {{5, 5, 5}, {6, 5, 5}, {6, 5, 5}}},
      {"median 3*3 disk: 5 points, the middle one",
       {{1, 2, 3}, {4, 50, 6}, {7, 8, 9}},
       [] { FilterCutBuffer(cfMedian, 1); },
       {{2, 3, 3}, {7, 6, 9}, {7, 9, 8}}},
      {"dilation by the line rule fills a one-point gap, keeps the line ends",
       {{0, 0, 0}, {5, 0, 5}, {0, 0, 0}},
       [] { FilterCutBuffer(cfDilation, 0); },
       {{0, 0, 0}, {5, 5, 5}, {0, 0, 0}}},
      {"erosion by the line rule removes a one-point spike across a line",
       {{0, 0, 0}, {0, 7, 0}, {0, 0, 0}},
       [] { FilterCutBuffer(cfErosion, 0); },
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      {"dilation 3*3 disk takes the largest magnitude, the first on a tie",
       {{0, -6, 0}, {1, 2, 6}, {0, 0, 0}},
       [] { FilterCutBuffer(cfDilation, 1); },
       {{-6, -6, -6}, {2, -6, 6}, {1, 2, 6}}},
      {"erosion 5*5 disk: the smallest magnitude of the diamond",
       {{5, 5, 5}, {5, 5, 5}, {5, 5, 1}},
       [] { FilterCutBuffer(cfErosion, 3); },
       {{5, 5, 1}, {5, 1, 1}, {1, 1, 1}}},
      {"an unknown size leaves the buffer", {{1, 2}, {3, 4}}, [] { FilterCutBuffer(cfMedian, 4); }, {{1, 2}, {3, 4}}},
      {"sharpening a constant cut gives zeros", {{7, 7}, {7, 7}}, [] { SharpenCutBuffer(0); }, {{0, 0}, {0, 0}}},
      {"squaring by the largest keeps it and quarters the half",
       {{100, 50}, {-50, 0}},
       [] { SharpenCutBuffer(10); },
       {{100, 25}, {-25, 0}}},
      {"squaring by the mean magnitude (5050) clips at 32000",
       {{20000, 100}, {-100, 0}},
       [] { SharpenCutBuffer(11); },
       {{32000, 2}, {-2, 0}}},
  };
  for (const TCase& c : cases) {
    Load(c.In);
    c.Filter();
    EXPECT_EQ(Image(), c.Out) << c.What;
  }
}

// By the numpy script's rule the peak and its four neighbours have gradient 80, the rest 0. Scaled
// back to the total of 240, the peak becomes 166 and the neighbours 18, which sums to 238.
TEST(CutBufferFilters, SharpeningRaisesEdgesAndKeepsTheTotalMagnitude) {
  Load({{10, 10, 10, 10}, {10, 10, 10, 10}, {10, 10, 90, 10}, {10, 10, 10, 10}});
  SharpenCutBuffer(1);
  const TImage out = Image();
  long total = 0;
  for (const auto& row : out)
    for (int v : row) total += std::abs(v);
  EXPECT_NEAR(total, 15 * 10 + 90, 8); // rounding of 16 values
  EXPECT_GT(out[2][2], 90);            // the peak is an edge
  EXPECT_EQ(out[0][0], 0);             // flat corner far from the peak
}

TEST(CutBufferFilters, GradientOfOnePoint) {
  Load({{1, 4, 1}, {2, 0, 8}, {1, 1, 1}});
  CutBuffer.MakeCopy();
  // No mean or maximum of absolute differences is negative, so -1 would reveal a result that was
  // not written.
  float g = -1;
  // The centre is 0, so the differences are the neighbours themselves.
  CutBufferGradient(2, 2, g, 0);
  EXPECT_FLOAT_EQ(g, (4 + 2 + 8 + 1) / 4.0f);
  CutBufferGradient(2, 2, g, 1);
  EXPECT_FLOAT_EQ(g, 8);
  CutBufferGradient(1, 1, g, 1); // corner: two neighbours
  EXPECT_FLOAT_EQ(g, 3);
  // An unknown mode must overwrite the 3 left from the call before.
  CutBufferGradient(2, 2, g, 5);
  EXPECT_FLOAT_EQ(g, 0);
}
