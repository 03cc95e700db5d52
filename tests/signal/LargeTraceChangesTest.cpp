/*
 * Writes a small synthetic profile to a temporary folder, runs ListTracesWithLargeChange on it and
 * reads the listed traces back from the global EditValueTable. That table and Header are shared
 * state, so the fixture resets them around the test.
 */
#include "signal/LargeTraceChanges.h"

#include "model/EditValues.h"
#include "model/HeaderGlobals.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class LargeTraceChangesTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    EditValueTable = TEditValueTable{};
  }
  void TearDown() override { testsupport::ResetProfileGlobals(); }

  testsupport::TempDir dir;
};

TEST_F(LargeTraceChangesTest, ListsTheTracesThatJump) {
  testsupport::TSyntheticProfile layout;
  layout.Folder = dir.str();
  layout.Name = "LINE1.00T";
  layout.Traces = 6;
  layout.Samples = 20;
  // A slow drift of 1 per trace, and trace 4 jumps away and back.
  layout.Sample = [](int t, int) { return t == 4 ? 50.0f : static_cast<float>(t); };
  const std::string file = testsupport::WriteSyntheticProfile(layout);
  // Stale entries: the call has to replace them, not append to them.
  EditValueTable.EditValueCount = 7;
  EditValueTable.EditValueTraceNumbers[10] = 99;

  bool failed = true;
  ListTracesWithLargeChange(file, failed, 2.0f);
  EXPECT_FALSE(failed);
  // The steps are 3 to 50 and 50 to 5, both larger than 2.0; the drift steps of 1 are not.
  ASSERT_EQ(EditValueTable.EditValueCount, 2);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[0], 4);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[1], 5);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[10], 0);

  Header.TraceCount = 1;
  ListTracesWithLargeChange(file, failed, 2.0f);
  EXPECT_TRUE(failed);
}

} // namespace
