// The row operations of the trace-header table on small tables: the
// breakout check and its repairs, smoothing windows and tapers, the column
// exchanges, the lateral offset and the projective transformation.
#include "geometry/TraceHeaderTableOperations.h"

#include "base/NumberText.h"
#include "datafile/TraceRecord.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

enum { kShotX = 2, kShotY = 3, kShotZ = 4, kRecX = 5, kRecY = 6, kRecZ = 7 };

TTraceHeaderTable Table(int rows, const std::function<void(int, TTraceHeaderRecord&)>& fill) {
  TTraceHeaderTable t;
  ClearTraceHeaderTable(t, 11);
  for (int r = 1; r <= rows; ++r) {
    TTraceHeaderRecord h{};
    fill(r, h);
    SetRowFromTraceHeader(t, r, h);
  }
  return t;
}

double Cell(const TTraceHeaderTable& t, int row, int column) {
  return static_cast<double>(
      TextToExtended(t.Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]));
}

// 20 receivers on the diagonal x = y = row - 1, the given rows moved by 100.
TTraceHeaderTable Diagonal(std::initializer_list<int> displaced) {
  return Table(20, [&](int r, TTraceHeaderRecord& h) {
    double v = r - 1;
    for (int d : displaced)
      if (d == r) v += 100;
    h.ReceiverX = h.ReceiverY = h.ShotX = h.ShotY = v;
  });
}

TEST(TraceHeaderTableOperationsTest, BreakoutsStartContinueAndEndAtTheJumpBack) {
  TTraceHeaderTable two = Diagonal({8, 9});
  TBreakoutCheck c = CheckReceiverBreakouts(two, 2);
  EXPECT_EQ(c.Rows, (std::vector<int>{8, 9}));
  EXPECT_TRUE(c.SeveralRows);
  InterpolateListedRows(two, c.Rows);
  EXPECT_DOUBLE_EQ(Cell(two, 8, kRecX), 7);
  EXPECT_DOUBLE_EQ(Cell(two, 9, kShotY), 8);

  TTraceHeaderTable one = Diagonal({8});
  c = CheckReceiverBreakouts(one, 2);
  EXPECT_EQ(c.Rows, (std::vector<int>{8}));
  EXPECT_FALSE(c.SeveralRows);
  RepairSingleBreakouts(one, c.Rows);
  for (int col : {kShotX, kShotY, kRecX, kRecY})
    EXPECT_DOUBLE_EQ(Cell(one, 8, col), 7) << col;

  // With the default factor 10 the displaced steps count into the mean:
  // on 20 rows no single displacement is found, on 100 rows it is.
  EXPECT_TRUE(CheckReceiverBreakouts(Diagonal({8}), 10).Rows.empty());
  const TTraceHeaderTable long100 = Table(
      100, [](int r, TTraceHeaderRecord& h) { h.ReceiverX = h.ReceiverY = r - 1 + (r == 50 ? 100 : 0); });
  EXPECT_EQ(CheckReceiverBreakouts(long100, 10).Rows, (std::vector<int>{50}));

  // All receivers on one y: the mean y step is 0, so no breakout goes on.
  TTraceHeaderTable flat = Table(20, [](int r, TTraceHeaderRecord& h) {
    h.ReceiverX = r - 1 + ((r == 8 || r == 9) ? 100 : 0);
    h.ReceiverY = 3;
  });
  c = CheckReceiverBreakouts(flat, 2);
  EXPECT_FALSE(c.SeveralRows);
  EXPECT_EQ(c.Rows, (std::vector<int>{8, 10}));
  // A last row repaired takes the row above.
  TTraceHeaderTable end = Diagonal({20});
  RepairSingleBreakouts(end, {20});
  EXPECT_DOUBLE_EQ(Cell(end, 20, kRecX), 18);
}

TEST(TraceHeaderTableOperationsTest, SmoothingWindowsAndTapers) {
  // Receiver x: squares, so every window changes the inner rows.
  const auto squares = [](int r, TTraceHeaderRecord& h) { h.ReceiverX = r * r; };
  struct TCase {
    int Factor;
    std::vector<double> Expected; // rows 1..7
  };
  const TCase cases[] = {
      {1, {1, 4, 9, 16, 25, 36, 49}},
      {3, {1, 14.0 / 3, (14.0 / 3 + 9 + 16) / 3, 0, 0, 0, 49}},
      {4, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    TTraceHeaderTable t = Table(7, squares);
    SmoothTableColumns(t, {kRecX}, c.Factor);
    if (c.Factor == 1)
      for (int r = 1; r <= 7; ++r)
        EXPECT_DOUBLE_EQ(Cell(t, r, kRecX), c.Expected[static_cast<std::size_t>(r - 1)]) << r;
    if (c.Factor == 3) {
      EXPECT_DOUBLE_EQ(Cell(t, 1, kRecX), 1);
      EXPECT_NEAR(Cell(t, 2, kRecX), c.Expected[1], 1e-9);
      EXPECT_NEAR(Cell(t, 3, kRecX), c.Expected[2], 1e-9);
      EXPECT_DOUBLE_EQ(Cell(t, 7, kRecX), 49);
    }
    if (c.Factor == 4) {
      // h = 2: rows 3..5 are 5-row means in place; the ends follow the
      // slope of the first and last two smoothed rows.
      const double r3 = (1 + 4 + 9 + 16 + 25) / 5.0;
      const double r4 = (4 + r3 + 16 + 25 + 36) / 5.0;
      const double r5 = (r3 + r4 + 25 + 36 + 49) / 5.0;
      EXPECT_NEAR(Cell(t, 3, kRecX), r3, 1e-9);
      EXPECT_NEAR(Cell(t, 5, kRecX), r5, 1e-9);
      EXPECT_NEAR(Cell(t, 2, kRecX), r3 + (r3 - r4), 1e-9);
      EXPECT_NEAR(Cell(t, 1, kRecX), r3 + 2 * (r3 - r4), 1e-9);
      EXPECT_NEAR(Cell(t, 6, kRecX), r5 + (r5 - r4), 1e-9);
      EXPECT_NEAR(Cell(t, 7, kRecX), r5 + 2 * (r5 - r4), 1e-9);
    }
  }
  // A window longer than the table changes nothing.
  TTraceHeaderTable short3 = Table(3, squares);
  SmoothTableColumns(short3, {kRecX}, 10);
  EXPECT_DOUBLE_EQ(Cell(short3, 2, kRecX), 4);
}

TEST(TraceHeaderTableOperationsTest, ExchangesCopiesAndTheLateralOffset) {
  const auto fill = [](int, TTraceHeaderRecord& h) {
    h.ShotX = 1;
    h.ShotY = 2;
    h.ShotZ = 3;
    h.ReceiverX = 4;
    h.ReceiverY = 6;
    h.ReceiverZ = 7;
  };
  struct TCase {
    const char* Name;
    void (*Run)(TTraceHeaderTable&);
    std::array<double, 6> Expected; // shot x, y, z, receiver x, y, z
  };
  const TCase cases[] = {
      {"source <-> rec.", ExchangeShotAndReceiver, {4, 6, 7, 1, 2, 3}},
      {"x <-> y", ExchangeXAndY, {2, 1, 3, 6, 4, 7}},
      {"y <-> z", ExchangeYAndZ, {1, 3, 2, 4, 7, 6}},
      {"rec. -> source ", CopyReceiverToShot, {4, 6, 7, 4, 6, 7}},
      // 3 east and 4 north of the shot: 5 along x.
      {"correct lat.offset", CorrectLateralOffset, {1, 0, 3, 6, 0, 7}},
  };
  for (const TCase& c : cases) {
    TTraceHeaderTable t = Table(2, fill);
    c.Run(t);
    for (int k = 0; k < 6; ++k)
      EXPECT_DOUBLE_EQ(Cell(t, 2, kShotX + k), c.Expected[static_cast<std::size_t>(k)]) << c.Name << " " << k;
    EXPECT_EQ(t.Cells[3][kShotX], " ") << c.Name; // the filler row stays blank
  }
  TTraceHeaderTable west = Table(1, [](int, TTraceHeaderRecord& h) {
    h.ShotX = 10;
    h.ReceiverX = 7;
    h.ReceiverY = 4;
  });
  CorrectLateralOffset(west);
  EXPECT_DOUBLE_EQ(Cell(west, 1, kRecX), 5);
}

TEST(TraceHeaderTableOperationsTest, ProjectiveTransformation) {
  const auto fill = [](int r, TTraceHeaderRecord& h) {
    h.ShotX = 0.25 * r;
    h.ShotY = 0.5;
    h.ReceiverX = 0.1;
    h.ReceiverY = 0.3 * r;
  };
  const TFourPointPairs unit = {{{0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}}};
  TTraceHeaderTable t = Table(3, fill);
  const TTraceHeaderTable before = t;
  ASSERT_TRUE(ProjectiveTransformTable(t, unit));
  for (int r = 1; r <= 3; ++r)
    for (int c : {kShotX, kShotY, kRecX, kRecY})
      EXPECT_NEAR(Cell(t, r, c), Cell(before, r, c), 1e-9);
  // Doubling and shifting by (10, 20).
  const TFourPointPairs scale = {{{0, 0, 10, 20}, {1, 0, 12, 20}, {1, 1, 12, 22}, {0, 1, 10, 22}}};
  ASSERT_TRUE(ProjectiveTransformTable(t, scale));
  EXPECT_NEAR(Cell(t, 2, kShotX), 11, 1e-9);
  EXPECT_NEAR(Cell(t, 2, kRecY), 21.2, 1e-9);
  // Two identical pairs fix no transform.
  platform::Dialogs::Reset();
  const TTraceHeaderTable kept = t;
  const TFourPointPairs twice = {{{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}}};
  EXPECT_FALSE(ProjectiveTransformTable(t, twice));
  EXPECT_EQ(platform::Dialogs::LastText(), kProjectiveTransformFailed);
  EXPECT_EQ(t.Cells, kept.Cells);
}

TEST(TraceHeaderTableOperationsTest, ProfilesRunningBackwardsAreFlippedFirst) {
  EXPECT_TRUE(TableRunsBackwards(Table(3, [](int r, TTraceHeaderRecord& h) { h.ReceiverX = 10 - r; })));
  EXPECT_FALSE(TableRunsBackwards(Table(3, [](int r, TTraceHeaderRecord& h) { h.ReceiverX = r; })));
}

TEST(TraceHeaderTableOperationsTest, ColumnFromFileAndReversedRows) {
  testsupport::TempDir dir;
  const std::string path = dir.file("Z.txt");
  platform::WriteTextLines(path, {"3 30", "5 50", "x y", "99 1", "0 7"});
  TTraceHeaderTable t = Table(7, [](int r, TTraceHeaderRecord& h) { h.ReceiverZ = r; });
  ASSERT_TRUE(ReadTableColumnFromFile(t, kRecZ, path));
  const double expected[] = {10, 20, 30, 40, 50, 60, 70};
  for (int r = 1; r <= 7; ++r)
    EXPECT_DOUBLE_EQ(Cell(t, r, kRecZ), expected[r - 1]) << r;
  EXPECT_EQ(t.Cells[8][kRecZ], " ");
  EXPECT_FALSE(ReadTableColumnFromFile(t, kRecZ, dir.file("none.txt")));

  struct TCase {
    const char* Text;
    bool Ok;
    std::vector<int> Rows;
  } cases[] = {
      {"1-4", true, {1, 2, 3, 4}},
      {"1,2, 3,4", true, {1, 2, 3, 4}},
      {"2-3,7", true, {2, 3, 7}},
      {"4-2", true, {4, 3, 2}},
      {"1;2", false, {}},
      {"a-3", false, {}},
      {"", false, {}},
  };
  for (const TCase& c : cases) {
    std::vector<int> rows;
    EXPECT_EQ(ParseRowList(c.Text, rows), c.Ok) << c.Text;
    if (c.Ok) EXPECT_EQ(rows, c.Rows) << c.Text;
  }
  std::vector<int> rows;
  ASSERT_TRUE(ParseRowList("1-4", rows));
  ReverseTableRows(t, kRecZ, rows);
  EXPECT_DOUBLE_EQ(Cell(t, 1, kRecZ), 40);
  EXPECT_DOUBLE_EQ(Cell(t, 4, kRecZ), 10);
  EXPECT_DOUBLE_EQ(Cell(t, 2, kRecZ), 30);
  // A pair reaching beyond the table stays.
  ASSERT_TRUE(ParseRowList("5,6,7,200", rows));
  ReverseTableRows(t, kRecZ, rows);
  EXPECT_DOUBLE_EQ(Cell(t, 5, kRecZ), 50);
  EXPECT_DOUBLE_EQ(Cell(t, 6, kRecZ), 70);
}

} // namespace
