// The marker table: markers loaded from a profile's trace headers, edited,
// sorted, shifted, saved as a text table and read back, and written into
// the profile (checked by reading the rewritten headers directly).
#include "analysis2d/MarkerTable.h"

#include "LayoutTestProfiles.h"
#include "WindowTestFixture.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// Marker codes of traces 1..10 of the test line: comments at 3 and 7,
// distance markers at 2 and 9.
std::int16_t CodeOf(int t) { return t == 3 ? 101 : t == 7 ? 102 : t == 2 ? 5 : t == 9 ? 1 : 0; }

// Reads the codes straight from the file bytes, so a test sees what was written and not what the
// marker table holds. The result is indexed from 0: trace t is at t - 1.
std::vector<std::int16_t> Codes(const std::string& file) {
  const auto bytes = testsupport::ReadAllBytes(file);
  const std::size_t length = static_cast<std::size_t>(TraceRecordLength());
  std::vector<std::int16_t> codes;
  // An incomplete record at the end of the file is left out.
  for (std::size_t at = 0; at + length <= bytes.size(); at += length) {
    TTraceHeaderRecord h{};
    // The header sits at the start of the record. Copying it out avoids reading a struct through a
    // byte pointer that may not be aligned for it.
    std::memcpy(&h, bytes.data() + at, sizeof h);
    codes.push_back(h.Marker);
  }
  return codes;
}

class MarkerTableTest : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    window2dtest::TLine line;
    line.Trace = [](int t, TTraceHeaderRecord& h) { h.Marker = CodeOf(t); };
    file = Raw("LINE1.DAT", line);
    Header.DataFileNames[1] = file;
    // Needs the file name in slot 1, so it follows the assignment above.
    LoadFileHeaderOfSlot(1);
    ProfileRange.ProfileStart = 0;
    ClearMarkerTable();
    MarkerTable = TMarkerTableGlobals{};
    // Stands in for the lookup of a comment's code: "gate" gives 101 and other texts 150, so a row
    // that went through the lookup can be told from one that did not.
    MarkerTableHooks.CommentCode = [](const std::string& c) { return c == "gate" ? 101 : 150; };
  }
  // The hooks and the table are global, so they are put back for the tests that run afterwards.
  void TearDown() override {
    ClearMarkerTable();
    MarkerTableHooks = TMarkerTableHooks{};
    window2dtest::ResetWindowGlobals();
  }
  // Folds trace and kind into one signed number per row: comment rows come out positive and
  // distance rows negative, so a single comparison checks order, trace and kind. Rows count from
  // 1.
  static std::vector<std::int32_t> Traces() {
    std::vector<std::int32_t> v;
    for (std::int32_t i = 1; i <= MarkerRowCount(); ++i)
      v.push_back(MarkerTrace(i) * MarkerKind(i));
    return v;
  }
  std::string file;
};

// The second load adds to the rows of the first. Traces 3 and 7 therefore stay ahead of 2 and 9.
TEST_F(MarkerTableTest, CommentsThenDistancesLoadInTraceOrderPerKind) {
  ASSERT_TRUE(LoadMarkers(file, TMarkerLoad::Comments));
  ASSERT_TRUE(LoadMarkers(file, TMarkerLoad::Distances));
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{3, 7, -2, -9}));
  // Row 2 is trace 7, six steps of 1 from the profile start at 0.
  EXPECT_FLOAT_EQ(MarkerDistance(2), 6);
  EXPECT_EQ(MarkerRowTexts(1)[0], "3 x");
  EXPECT_EQ(MarkerRowTexts(3)[0], "2");
  // The third column is the step from the row before: 7 - 3 = 4.
  EXPECT_EQ(MarkerRowTexts(2)[2], "4");
  // A file that cannot be opened says so and leaves the table.
  EXPECT_FALSE(LoadMarkers(file + ".gone", TMarkerLoad::Comments));
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening inputdatafile " + file + ".gone");
  EXPECT_EQ(MarkerRowCount(), 4);
}

TEST_F(MarkerTableTest, EditsSortsShiftsAndResets) {
  // Added out of order (6, 2, 4) so that the sort has something to do.
  EditMarkerAtMouse(true, 6, 5);
  EditMarkerAtMouse(true, 2, 1);
  EditMarkerAtMouse(true, 4, 3);
  EXPECT_TRUE(MarkerTable.CommentMarkersChanged);
  SortMarkers();
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{2, 4, 6}));
  EXPECT_EQ(MarkerRowTexts(3)[2], "2");
  // The distance 3.2 picks the row at distance 3, which is trace 4; the others lie at 1 and 5.
  EditMarkerAtMouse(false, 0, 3.2);
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{2, 6}));
  ShiftMarkers(0.4); // below half a trace: distances move, traces stay
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{2, 6}));
  EXPECT_FLOAT_EQ(MarkerDistance(1), 1.4f);
  // Shifts add up: the first row is now at 1 + 0.4 + 2 = 3.4, which rounds to trace 4, and the
  // second at 7.4, trace 8.
  ShiftMarkers(2);
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{4, 8}));
  ResetMarkers("");
  EXPECT_EQ(MarkerRowCount(), 0);
  EXPECT_FALSE(EditMarkerAtMouse(false, 0, 1));
}

TEST_F(MarkerTableTest, ASavedTableReadsBackWithTheSameDistancesAndComments) {
  ASSERT_TRUE(LoadMarkers(file, TMarkerLoad::Comments));
  EditMarkerAtMouse(true, 5, 4);
  const std::string table = project.dir.file("ASCII/M.tab");
  std::filesystem::create_directories(project.dir.file("ASCII"));
  ASSERT_TRUE(SaveMarkerTable(table));
  // Reading the table back replaces the rows, so distances and comments are noted first.
  std::vector<std::pair<float, std::string>> before;
  for (std::int32_t i = 1; i <= MarkerRowCount(); ++i)
    before.emplace_back(MarkerDistance(i), MarkerRowTexts(i)[3]);
  ASSERT_TRUE(CreateMarkersFromAsciiFile(table));
  ASSERT_EQ(MarkerRowCount(), static_cast<std::int32_t>(before.size()));
  for (std::int32_t i = 1; i <= MarkerRowCount(); ++i) {
    EXPECT_FLOAT_EQ(MarkerDistance(i), before[static_cast<std::size_t>(i - 1)].first);
    // The row added by mouse has no comment; an empty one comes back as the construction change
    // marker instead of an empty text.
    EXPECT_EQ(MarkerRowTexts(i)[3], before[static_cast<std::size_t>(i - 1)].second.empty()
                                        ? Settings.ConstructionChangeMarker
                                        : before[static_cast<std::size_t>(i - 1)].second);
  }
  // A MAR file: the first at the profile start, then by the increments.
  const std::string mar = project.dir.file("ASCII/M.MAR");
  // The second column is the step to the next row: 0, then 0 + 2.5 = 2.5, then 2.5 + 1 = 3.5. The
  // first column does not enter the distances.
  testsupport::WriteText(mar, "1 2.5 a\n4 1 b\n6 0 c\n");
  ASSERT_TRUE(CreateMarkersFromAsciiFile(mar));
  ASSERT_EQ(MarkerRowCount(), 3);
  EXPECT_FLOAT_EQ(MarkerDistance(2), 2.5f);
  EXPECT_FLOAT_EQ(MarkerDistance(3), 3.5f);
  EXPECT_EQ(MarkerRowTexts(3)[3], "c");
  EXPECT_FALSE(CreateMarkersFromAsciiFile(project.dir.file("ASCII/none.txt")));
  EXPECT_EQ(platform::Dialogs::LastText(),
            "error during opening Ascii-file " + project.dir.file("ASCII/none.txt"));
}

TEST_F(MarkerTableTest, SavingRewritesTheTraceHeaderCodes) {
  EditMarkerAtMouse(true, 5, 4);
  // Names row 1, the marker at trace 5, before the second is added. The marker at trace 8 stays
  // without a comment and is written as code 1, not as the 150 of the lookup.
  MarkerTable.Comments[1] = "gate";
  EditMarkerAtMouse(true, 8, 7);
  ASSERT_TRUE(WriteMarkersIntoProfile(file));
  // Distance markers kept, comments without a row removed, rows coded.
  EXPECT_EQ(Codes(file), (std::vector<std::int16_t>{0, 5, 0, 0, 101, 0, 0, 1, 1, 0}));
  // Now the old distance codes at traces 2 and 9 go as well; the 1 at trace 8 stays because it
  // belongs to a row.
  MarkerTable.ReplaceAllExisting = true;
  ASSERT_TRUE(WriteMarkersIntoProfile(file));
  EXPECT_EQ(Codes(file), (std::vector<std::int16_t>{0, 0, 0, 0, 101, 0, 0, 1, 0, 0}));
  EXPECT_FALSE(MarkerTable.CommentMarkersChanged);
}

// A rewrite that fails midway must leave the original bytes alone and no file with ".~" in its
// name beside the profile.
TEST_F(MarkerTableTest, AFailedRewriteLeavesTheProfileWhole) {
  const auto before = testsupport::ReadAllBytes(file);
  EditMarkerAtMouse(true, 5, 4);
  Header.TraceCount = 11; // one trace more than the file holds: the copy fails
  EXPECT_FALSE(WriteMarkersIntoProfile(file));
  EXPECT_EQ(testsupport::ReadAllBytes(file), before);
  EXPECT_NE(platform::Dialogs::LastText().find("error during opening inputdatafile"), std::string::npos);
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
}

} // namespace
