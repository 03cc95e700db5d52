/*
 * Each test starts by assigning a fresh TEditValueTable, because the table is one global that
 * would carry entries from test to test.
 */
#include "model/EditValues.h"

#include <gtest/gtest.h>

TEST(EditValueTable, ClearZeroesItsColumnsButNotTheSecondIntegerColumn) {
  EditValueTable = TEditValueTable{};
  TEditValueTable& t = EditValueTable;
  ASSERT_TRUE(AppendEditValue(12, 3.5f, 40.0f));
  t.EditValueTraceNumbers[31999] = 9; // a slot above the count
  t.EditValueTraceNumbers2[0] = 5;
  t.EditCurveTraceIndex[3][100] = 4;
  t.MarkerViewTraceNumbers[0] = 8;
  t.MarkerViewCount = 1;
  ClearEditValueTable();
  EXPECT_EQ(t.EditValueCount, 0);
  EXPECT_EQ(t.EditValueTraceNumbers[0], 0);
  EXPECT_EQ(t.EditValueTimes[0], 0.0f);
  EXPECT_EQ(t.EditValuePositions[0], 0.0f);
  // Slot 31999 held 9 while the count was 1, so the clear has to cover whole columns and not just
  // the counted entries.
  EXPECT_EQ(t.EditValueTraceNumbers[31999], 0);
  EXPECT_EQ(t.EditCurveTraceIndex[3][100], 0);
  EXPECT_EQ(t.EditValueTraceNumbers2[0], 5);
  EXPECT_EQ(t.MarkerViewTraceNumbers[0], 8);
  EXPECT_EQ(t.MarkerViewCount, 1);
}

TEST(EditValueTable, AppendStopsAt32000Entries) {
  EditValueTable = TEditValueTable{};
  TEditValueTable& t = EditValueTable;
  for (int i = 1; i <= kEditValueCapacity; ++i)
    ASSERT_TRUE(AppendEditValue(i, static_cast<float>(i) / 2));
  EXPECT_EQ(t.EditValueCount, 32000);
  EXPECT_FALSE(AppendEditValue(1, 1.0f, 1.0f));
  EXPECT_EQ(t.EditValueCount, 32000);
  // Entry i lands in slot i - 1, so i = 32000 is at index 31999 with time 32000 / 2 = 16000; the
  // omitted position gives 0.
  EXPECT_EQ(t.EditValueTraceNumbers[31999], 32000);
  EXPECT_EQ(t.EditValueTimes[31999], 16000.0f);
  EXPECT_EQ(t.EditValuePositions[31999], 0.0f);
  EditValueTable = TEditValueTable{};
}
