// The CMP numbering of in-memory geometries: shots and receivers by equal
// positions, midpoints within the bin of the first midpoint, offsets within
// their bin, each growing along the axis of the larger spread.
#include "geometry/CmpGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct TPosition {
  double ShotX, ShotY, ReceiverX, ReceiverY;
};

TCmpGeometry Geometry(const std::vector<TPosition>& traces) {
  TCmpGeometry g;
  for (const TPosition& p : traces) {
    g.ShotX.push_back(p.ShotX);
    g.ShotY.push_back(p.ShotY);
    g.ReceiverX.push_back(p.ReceiverX);
    g.ReceiverY.push_back(p.ReceiverY);
    g.CmpX.push_back((p.ShotX + p.ReceiverX) / 2);
    g.CmpY.push_back((p.ShotY + p.ReceiverY) / 2);
    g.Distances.push_back(0);
  }
  ComputeGeometryOffsets(g);
  return g;
}

struct TCase {
  const char* Name;
  std::vector<TPosition> Traces;
  double CmpBin;
  std::vector<int> Shots, Receivers, Cmps, Offsets;
};

TEST(CmpGeometryTest, NumbersFollowTheMainAxis) {
  const TCase cases[] = {
      // Two shots of three receivers each, written in descending shot order.
      {"two shots along x",
       {{10, 0, 11, 0}, {10, 0, 12, 0}, {10, 0, 13, 0}, {0, 0, 1, 0}, {0, 0, 2, 0}, {0, 0, 3, 0}},
       0.1,
       {2, 2, 2, 1, 1, 1},
       {4, 5, 6, 1, 2, 3},
       {4, 5, 6, 1, 2, 3},
       {1, 2, 3, 1, 2, 3}},
      // The same spread along y: y is the main axis; x only breaks ties.
      {"along y",
       {{0, 5, 0, 6}, {0, 0, 0, 1}, {0, 0, 0, 2}},
       0.1,
       {2, 1, 1},
       {3, 1, 2},
       {3, 1, 2},
       {1, 1, 2}},
      // A wide bin gathers neighbouring midpoints from the first of each bin.
      {"wide bin",
       {{0, 0, 1, 0}, {0, 0, 2, 0}, {0, 0, 3, 0}, {0, 0, 4, 0}, {0, 0, 5, 0}},
       1.0,
       {1, 1, 1, 1, 1},
       {1, 2, 3, 4, 5},
       {1, 1, 1, 2, 2},
       {1, 2, 3, 4, 5}},
      {"one trace", {{3, 4, 3, 4}}, 0, {1}, {1}, {1}, {1}},
  };
  for (const TCase& c : cases) {
    TCmpGeometry g = Geometry(c.Traces);
    CreateCmpSortNumbers(g, c.CmpBin, 0.0001);
    EXPECT_EQ(std::vector<int>(g.ShotNumbers.begin(), g.ShotNumbers.end()), c.Shots) << c.Name;
    EXPECT_EQ(std::vector<int>(g.ReceiverNumbers.begin(), g.ReceiverNumbers.end()), c.Receivers) << c.Name;
    EXPECT_EQ(std::vector<int>(g.CmpNumbers.begin(), g.CmpNumbers.end()), c.Cmps) << c.Name;
    EXPECT_EQ(std::vector<int>(g.OffsetNumbers.begin(), g.OffsetNumbers.end()), c.Offsets) << c.Name;
    EXPECT_EQ(g.ShotRange.Lowest, 1) << c.Name;
    EXPECT_EQ(g.ShotRange.Highest, *std::max_element(c.Shots.begin(), c.Shots.end())) << c.Name;
    EXPECT_EQ(g.CmpRange.Highest, *std::max_element(c.Cmps.begin(), c.Cmps.end())) << c.Name;
  }
}

TEST(CmpGeometryTest, AnEmptyGeometryGetsNoNumbers) {
  TCmpGeometry g;
  CreateCmpSortNumbers(g, 1, 0.0001);
  EXPECT_TRUE(g.ShotNumbers.empty());
  EXPECT_EQ(g.ShotRange.Highest, 0);
}

} // namespace
