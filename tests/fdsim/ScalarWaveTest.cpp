// The scheme's column sweep (fused loops, chunks on the workers) against the
// plain form of the same update: three whole-grid loops, A, B, then S.
#include "fdsim/ScalarWave2D.h"
#include "processing/TraceLoopWorkers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Reference form of the scalar update, stepped beside TScalarWave2D on the same coefficients and
// source, after which the test demands equal S, A and B. Step order matters: A and B are advanced
// from the old S, then S from the new A and B. Grids are stored column by column, nz values each,
// and an empty loss vector means no damping.
struct TPlain {
  std::int32_t nx, nz;
  bool freeTop;
  std::vector<float> S, A, B, SLoss, SCoef, VLoss, VCoef;
  float& at(std::vector<float>& v, std::int32_t i, std::int32_t k) { return v[static_cast<std::size_t>(i * nz + k)]; }
  void Step() {
    for (std::int32_t i = 0; i + 1 < nx; ++i)
      for (std::int32_t k = 0; k < nz; ++k)
        at(A, i, k) = (VLoss.empty() ? at(A, i, k) : at(VLoss, i, k) * at(A, i, k)) + at(VCoef, i, k) * (at(S, i + 1, k) - at(S, i, k));
    for (std::int32_t i = 0; i < nx; ++i)
      for (std::int32_t k = 0; k + 1 < nz; ++k)
        at(B, i, k) = (VLoss.empty() ? at(B, i, k) : at(VLoss, i, k) * at(B, i, k)) + at(VCoef, i, k) * (at(S, i, k + 1) - at(S, i, k));
    // The side columns and the bottom row are never updated, nor is the top row unless the top is
    // free.
    for (std::int32_t i = 1; i + 1 < nx; ++i)
      for (std::int32_t k = freeTop ? 0 : 1; k + 1 < nz; ++k) {
        // At a free top B is mirrored with opposite sign, so the vertical difference at k = 0
        // becomes 2 * B(i, 0).
        const float above = k == 0 ? -at(B, i, 0) : at(B, i, k - 1);
        at(S, i, k) = (SLoss.empty() ? at(S, i, k) : at(SLoss, i, k) * at(S, i, k)) +
                      at(SCoef, i, k) * ((at(A, i, k) - at(A, i - 1, k)) + (at(B, i, k) - above));
      }
  }
};

TEST(ScalarWave2D, ColumnSweepEqualsThePlainUpdateForAnyThreadCount) {
  for (int lossy = 0; lossy < 2; ++lossy)
    for (int freeTop = 0; freeTop < 2; ++freeTop)
      for (int threads : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "lossy " << lossy << " free top " << freeTop << " threads " << threads);
        const std::int32_t nx = 97, nz = 41;
        TScalarWave2D s(nx, nz, TPmlWidths{}, TPmlProfile{1, 1, 0.1, 1e-5, 2}, 0.1, freeTop != 0);
        // Filled by position: the two empty braces are SLoss and VLoss, which stay empty in the
        // lossless case.
        TPlain p{nx, nz, freeTop != 0, s.S, s.A, s.B, {}, s.SCoef, {}, s.VCoef};
        for (std::size_t g = 0; g < s.S.size(); ++g) {
          // Coefficients repeat every 11 and 5 nodes, so a value taken from a neighbouring node
          // would change the result.
          s.SCoef[g] = p.SCoef[g] = 0.2f + 0.1f * static_cast<float>(g % 11) / 11;
          s.VCoef[g] = p.VCoef[g] = 0.3f - 0.1f * static_cast<float>(g % 5) / 5;
        }
        if (lossy) {
          s.SLoss.assign(s.S.size(), 0.98f), s.VLoss.assign(s.S.size(), 0.995f);
          p.SLoss = s.SLoss, p.VLoss = s.VLoss;
        }
        TTraceLoopWorkers workers(threads);
        const std::size_t source = static_cast<std::size_t>(40 * nz + (freeTop ? 0 : 20));
        for (int n = 0; n < 120; ++n) {
          // Feeds -2, -1, 0, 1, 2 three times, then lets the wave run on freely for 105 steps.
          const float w = n < 15 ? static_cast<float>(n % 5) - 2.0f : 0.0f;
          s.S[source] += w, p.S[source] += w;
          s.Step(&workers);
          p.Step();
        }
        // Exact equality, no tolerance: splitting the sweep among threads may not change even
        // rounding.
        EXPECT_EQ(s.S, p.S);
        EXPECT_EQ(s.A, p.A);
        EXPECT_EQ(s.B, p.B);
        // Two grids of zeros would also be equal, so a wave must remain.
        float peak = 0;
        for (float v : s.S) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.01f);
      }
}

} // namespace
