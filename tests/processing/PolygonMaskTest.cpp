// The polygon mask grid: pass and reject sides by the even-odd rule, the
// outline always passing, and the taper band on the reject side.
#include "model/EditValues.h"
#include "processing/PolygonMask.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using TVertices = std::vector<std::pair<int, int>>;

class PolygonMaskTest : public ::testing::Test {
protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    EditValueTable = TEditValueTable{};
    PolygonMask = TPolygonMaskGlobals{};
  }

  // Fills the grid of nx x ny cells from the outline (the first vertex is
  // repeated at the end here, as the callers do).
  void Fill(int nx, int ny, TVertices outline, bool passInside, int taper = kMaskTaperNone, int halfX = 1,
            int halfY = 1) {
    nx_ = nx;
    ny_ = ny;
    if (!outline.empty()) outline.push_back(outline.front());
    for (std::size_t k = 0; k < outline.size(); ++k) {
      EditValueTable.EditCurveTraceIndex[0][k] = outline[k].first;
      EditValueTable.EditCurveTraceIndex[1][k] = outline[k].second;
    }
    ASSERT_TRUE(PolygonMask.FkMaskGrid.Create(0, nx + 1, 0, ny + 1));
    ASSERT_TRUE(PolygonMask.FkTaperGrid.Create(0, nx + 1, 0, ny + 1));
    std::int32_t count = static_cast<std::int32_t>(outline.size());
    FillPolygonMaskGrid(nx, ny, taper, halfY, halfX, passInside, 255, count);
  }

  int Cell(int x, int y) const { return PolygonMask.FkMaskGrid(x, y); }

  // The grid as rows of characters ('#' 255, '.' 0, '?' anything else), for
  // messages that show where a test went wrong.
  std::string Picture() const {
    std::string s;
    for (int y = 0; y <= ny_ + 1; ++y) {
      for (int x = 0; x <= nx_ + 1; ++x)
        s += Cell(x, y) == 255 ? '#' : Cell(x, y) == 0 ? '.' : '?';
      s += '\n';
    }
    return s;
  }

  int nx_ = 0, ny_ = 0;
};

TEST_F(PolygonMaskTest, RectanglePassesItsInsideAndOutline) {
  Fill(10, 8, {{2, 2}, {7, 2}, {7, 6}, {2, 6}}, true);
  for (int x = 0; x <= 11; ++x)
    for (int y = 0; y <= 9; ++y) {
      const bool inside = x >= 2 && x <= 7 && y >= 2 && y <= 6;
      EXPECT_EQ(Cell(x, y), inside ? 255 : 0) << x << "," << y << "\n" << Picture();
    }
}

TEST_F(PolygonMaskTest, RectangleRejectModePassesOutsideAndOutline) {
  Fill(10, 8, {{2, 2}, {7, 2}, {7, 6}, {2, 6}}, false);
  for (int x = 0; x <= 11; ++x)
    for (int y = 0; y <= 9; ++y) {
      const bool strictlyInside = x > 2 && x < 7 && y > 2 && y < 6;
      EXPECT_EQ(Cell(x, y), strictlyInside ? 0 : 255) << x << "," << y << "\n" << Picture();
    }
}

// Even-odd: the points of a pentagram are inside, its central pentagon is
// behind two edges and so outside.
TEST_F(PolygonMaskTest, PentagramLeavesItsCentreOut) {
  // Outer points of a star around (30, 30), joined every second point.
  Fill(60, 60, {{30, 2}, {46, 53}, {3, 21}, {57, 21}, {14, 53}}, true);
  EXPECT_EQ(Cell(30, 32), 0) << "centre pentagon\n" << Picture();
  EXPECT_EQ(Cell(30, 10), 255) << "upper point";
  EXPECT_EQ(Cell(10, 22), 255) << "left point";
  EXPECT_EQ(Cell(50, 22), 255) << "right point";
  EXPECT_EQ(Cell(18, 48), 255) << "lower left point";
  EXPECT_EQ(Cell(42, 48), 255) << "lower right point";
  EXPECT_EQ(Cell(2, 58), 0) << "outside";
  EXPECT_EQ(Cell(58, 2), 0) << "outside";
}

TEST_F(PolygonMaskTest, FigureEightHasBothLobesInside) {
  Fill(20, 12, {{2, 2}, {18, 10}, {18, 2}, {2, 10}}, true);
  EXPECT_EQ(Cell(4, 6), 255) << Picture();
  EXPECT_EQ(Cell(16, 6), 255);
  EXPECT_EQ(Cell(10, 2), 0) << "between the lobes, above the crossing";
  EXPECT_EQ(Cell(10, 10), 0) << "below the crossing";
  EXPECT_EQ(Cell(10, 6), 255) << "the crossing is on the outline";
}

// With a linear taper of half-width 4 the reject cells beside a straight
// edge fall 191, 128, 64, 0 away from it.
TEST_F(PolygonMaskTest, LinearTaperFallsAcrossTheBand) {
  Fill(40, 40, {{5, 5}, {20, 5}, {20, 30}, {5, 30}}, true, kMaskTaperLinear, 4, 4);
  const std::vector<int> right = {Cell(20, 15), Cell(21, 15), Cell(22, 15), Cell(23, 15), Cell(24, 15)};
  EXPECT_EQ(right, (std::vector<int>{255, 191, 128, 64, 0})) << Picture();
  const std::vector<int> below = {Cell(12, 30), Cell(12, 31), Cell(12, 32), Cell(12, 33), Cell(12, 34)};
  EXPECT_EQ(below, (std::vector<int>{255, 191, 128, 64, 0}));
  EXPECT_EQ(Cell(12, 15), 255) << "inside";
  EXPECT_EQ(Cell(35, 15), 0) << "beyond the band";
  // Near a corner the vertex zone tapers diagonally too.
  EXPECT_GT(Cell(21, 31), 0);
  EXPECT_LT(Cell(21, 31), 255);
  EXPECT_EQ(Cell(24, 34), 0);
}

// Narrower bands along one index: half-width 2 across, 4 down.
TEST_F(PolygonMaskTest, HalfWidthsActPerIndexAndBelowOneCountAsOne) {
  Fill(40, 40, {{5, 5}, {20, 5}, {20, 30}, {5, 30}}, true, kMaskTaperLinear, 2, 4);
  EXPECT_EQ((std::vector<int>{Cell(21, 15), Cell(22, 15)}), (std::vector<int>{128, 0}));
  EXPECT_EQ(Cell(12, 33), 64);
  Fill(40, 40, {{5, 5}, {20, 5}, {20, 30}, {5, 30}}, true, kMaskTaperLinear, 0, -3);
  EXPECT_EQ(Cell(21, 15), 0) << "a band of one cell ends at the edge";
  EXPECT_EQ(Cell(20, 15), 255);
}

TEST_F(PolygonMaskTest, HanningAndSquaredHalfCosineGiveTheSameWeights) {
  const TVertices outline = {{6, 4}, {30, 9}, {24, 33}, {4, 20}};
  Fill(40, 40, outline, true, kMaskTaperHanning, 5, 3);
  const std::string hanning = Picture();
  std::vector<int> first;
  for (int x = 0; x <= 41; ++x)
    for (int y = 0; y <= 41; ++y)
      first.push_back(Cell(x, y));
  Fill(40, 40, outline, true, kMaskTaperHanningSquared, 5, 3);
  std::vector<int> second;
  for (int x = 0; x <= 41; ++x)
    for (int y = 0; y <= 41; ++y)
      second.push_back(Cell(x, y));
  EXPECT_EQ(first, second);
  int between = 0;
  for (int w : first)
    if (w > 0 && w < 255) ++between;
  EXPECT_GT(between, 20) << "a band of intermediate weights\n" << hanning;
  // Every weight beyond the band is 0: cells farther than the half-widths
  // from every outline cell.
  EXPECT_EQ(Cell(38, 38), 0);
  EXPECT_EQ(Cell(2, 38), 0);
}

TEST_F(PolygonMaskTest, NoEdgeMeansEverythingIsOutside) {
  Fill(6, 5, {{3, 3}}, true); // one vertex repeated: count 2, an edge of one cell
  EXPECT_EQ(Cell(3, 3), 255) << "the single cell is its own outline";
  EXPECT_EQ(Cell(1, 1), 0);
  Fill(6, 5, {}, true); // count 0
  for (int x = 0; x <= 7; ++x)
    for (int y = 0; y <= 6; ++y)
      EXPECT_EQ(Cell(x, y), 0);
  Fill(6, 5, {}, false);
  for (int x = 0; x <= 7; ++x)
    for (int y = 0; y <= 6; ++y)
      EXPECT_EQ(Cell(x, y), 255);
}

TEST_F(PolygonMaskTest, VerticesOutsideTheGridAndWrongBoundsAreHarmless) {
  Fill(10, 8, {{-5, 2}, {40, 2}, {40, 90}, {-5, 90}}, true);
  for (int x = 1; x <= 10; ++x)
    for (int y = 2; y <= 8; ++y)
      EXPECT_EQ(Cell(x, y), 255) << x << "," << y;
  EXPECT_EQ(Cell(0, 5), 0);
  // Grids not of the given size are left alone.
  PolygonMask.FkMaskGrid.Fill(7);
  std::int32_t count = 5;
  FillPolygonMaskGrid(20, 8, kMaskTaperNone, 1, 1, true, 255, count);
  EXPECT_EQ(Cell(3, 3), 7);
}

// Regions far from the start of the floods are reached on a grid wider
// than any fixed frontier list would hold.
TEST_F(PolygonMaskTest, WideGridsAreLabelledCompletely) {
  Fill(70000, 6, {{69980, 1}, {69998, 1}, {69998, 6}, {69980, 6}}, false);
  EXPECT_EQ(Cell(1, 3), 255);
  EXPECT_EQ(Cell(69000, 3), 255);
  EXPECT_EQ(Cell(69990, 3), 0) << "inside of the far rectangle";
  EXPECT_EQ(Cell(69999, 3), 255);
}

} // namespace
