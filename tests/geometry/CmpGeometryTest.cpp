// The CMP numbering of in-memory geometries: shots and receivers by equal
// positions, midpoints within the bin of the first midpoint, offsets within
// their bin, each growing along the axis of the larger spread.
#include "geometry/CmpGeometry.h"

#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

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

// The geometry read from a survey-sized line's trace headers shows its
// progress every 1000 traces and stops at Cancel; arrays beyond the memory
// are refused with "out of memory" before anything is allocated.
TEST(CmpGeometryTest, ReadingShowsItsProgressAndStopsAtCancel) {
  testsupport::ResetProfileGlobals();
  platform::Dialogs::Reset();
  testsupport::TempDir dir;
  testsupport::TSyntheticProfile p;
  p.Folder = dir.str();
  p.Traces = 2500;
  p.Samples = 2;
  // 50 shots of 50 receivers, 2 m apart, the shot 10 m before the first.
  p.Trace = [](int t, TTraceHeaderRecord& h) {
    h.ShotX = 10.0 * ((t - 1) / 50);
    h.ReceiverX = h.ShotX + 10 + 2.0 * ((t - 1) % 50);
    h.ShotY = h.ReceiverY = 0;
  };
  const std::string file = testsupport::WriteSyntheticProfile(p);
  auto& status = ProcessingStatus;
  int pumps = 0;
  bool shown = false;
  status.OnVisibilityChange = [&](bool visible) { shown = shown || visible; };
  status.OnProcessMessages = [&] { ++pumps; };
  TCmpGeometry g;
  ASSERT_TRUE(ReadGeometryFromTraceHeaders(file, g));
  EXPECT_TRUE(shown);
  EXPECT_FALSE(status.Visible());
  ASSERT_GE(status.Memo1.Count(), 5);
  EXPECT_EQ(status.Memo1.Strings(0), "geometry is read in from trace headers");
  EXPECT_EQ(status.Memo1.Strings(1), "from nr. 1 to 2500 - please wait");
  EXPECT_EQ(status.Memo1.Strings(4), "reading trace no: 2000 of 2500 ensembles");
  EXPECT_EQ(pumps, 2);
  ASSERT_EQ(g.Count(), 2500);
  EXPECT_DOUBLE_EQ(g.Offsets[2499], 10 + 2.0 * 49);
  EXPECT_DOUBLE_EQ(g.CmpX[51], (10.0 + 22) / 2); // shot 2 at 10, its second receiver at 22
  // Cancel at the first report: nothing is kept, and the caller is told the
  // user knows.
  status.OnProcessMessages = [&] { status.CancelButtonClick(); };
  bool handled = false;
  EXPECT_FALSE(ReadGeometryFromTraceHeaders(file, g, &handled));
  EXPECT_TRUE(handled);
  EXPECT_FALSE(g.Allocated());
  EXPECT_FALSE(status.CancelRequested);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  // A missing file is not handled here: the caller names it.
  EXPECT_FALSE(ReadGeometryFromTraceHeaders(dir.file("NONE.DAT"), g, &handled));
  EXPECT_FALSE(handled);
  status = TProcessingStatusChannel{};
  // More traces than the memory holds.
  EXPECT_FALSE(AllocGeometryArrays(g, INT32_MAX));
  EXPECT_EQ(platform::Dialogs::LastText(), "out of memory");
  EXPECT_FALSE(g.Allocated());
  EXPECT_TRUE(AllocGeometryArrays(g, 10));
  EXPECT_EQ(g.Count(), 10);
}

} // namespace
