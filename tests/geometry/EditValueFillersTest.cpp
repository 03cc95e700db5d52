// Edit values from the trace headers' time delays and muting points
// repeated along the line.
#include "geometry/EditValueFillers.h"

#include "datafile/ProfileRange.h"

#include "datafile/FileHeader.h"
#include "model/EditValues.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

using platform::Dialogs;

class EditValueFillers : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    EditValueTable = TEditValueTable{};
  }
  void TearDown() override { EditValueTable = TEditValueTable{}; }

  // A line whose delay is 2 up to trace 40 and 5 after it.
  std::string WriteStepLine(int traces) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Samples = 4;
    p.Traces = traces;
    p.Trace = [](int t, TTraceHeaderRecord& h) { h.TimeDelay = t <= 40 ? 2.0f : 5.0f; };
    return testsupport::WriteSyntheticProfile(p);
  }
  static std::vector<int> Traces() {
    return {EditValueTable.EditValueTraceNumbers.begin(),
            EditValueTable.EditValueTraceNumbers.begin() + EditValueTable.EditValueCount};
  }

  testsupport::TempDir dir;
};

// 100 traces keep every delay; 101 only the traces either side of the step
// and the two ends, with their positions and delays.
TEST_F(EditValueFillers, TraceHeaderDelaysGiveTheStepsOfLongLines) {
  CollectTraceHeaderShifts(WriteStepLine(100));
  EXPECT_EQ(EditValueTable.EditValueCount, 100);
  EXPECT_FLOAT_EQ(EditValueTable.EditValueTimes[99], 5.0f);

  CollectTraceHeaderShifts(WriteStepLine(101));
  EXPECT_EQ(Traces(), (std::vector<int>{1, 40, 41, 101}));
  EXPECT_FLOAT_EQ(EditValueTable.EditValueTimes[1], 2.0f);
  EXPECT_FLOAT_EQ(EditValueTable.EditValueTimes[2], 5.0f);
  EXPECT_FLOAT_EQ(EditValueTable.EditValuePositions[2], 20.0f);

  // A file that cannot be opened leaves the table alone.
  CollectTraceHeaderShifts(dir.file("missing.DAT"));
  EXPECT_EQ(Traces(), (std::vector<int>{1, 40, 41, 101}));
}

// Comment markers on traces 2, 4, 6, 8 (0.5 apart: at 0.5, 1.5, 2.5, 3.5) with the
// texts of lines 1..3 of the project's comment file; marker 104 has none.
TEST_F(EditValueFillers, CommentMarkersGiveThePositionsOfTheirTraces) {
  Settings.ProjectDirectory = dir.str();
  Settings.ConstructionChangeMarker = "construction change";
  std::ofstream(dir.file("COMMENT.FIL")) << "construction change\nconstruction change 2\ngate\n";
  testsupport::TSyntheticProfile p;
  p.Folder = dir.str();
  p.Samples = 4;
  p.Traces = 10;
  p.Trace = [](int t, TTraceHeaderRecord& h) {
    const int codes[] = {0, 0, 101, 0, 102, 0, 103, 0, 104, 0, 0};
    h.Marker = static_cast<std::int16_t>(codes[t]);
  };
  const std::string line = testsupport::WriteSyntheticProfile(p);
  const auto positions = [] {
    return std::vector<float>(EditValueTable.EditValueTimes.begin(),
                              EditValueTable.EditValueTimes.begin() + EditValueTable.EditValueCount);
  };
  struct Case {
    int collector; // 0 all comments, 1 exact construction changes, 2 beginning with it
    std::vector<float> expected;
  } cases[] = {{0, {0.5f, 1.5f, 2.5f}}, {1, {0.5f}}, {2, {0.5f, 1.5f}}};
  for (const Case& c : cases) {
    const bool read = c.collector == 2 ? CollectConstructionChangeMarkers(line)
                                       : CollectCommentMarkerPositions(line, c.collector == 1);
    EXPECT_TRUE(read);
    EXPECT_EQ(positions(), c.expected) << c.collector;
  }
  // A file that cannot be opened leaves the table alone.
  EXPECT_FALSE(CollectCommentMarkerPositions(dir.file("missing.DAT"), false));
  EXPECT_EQ(positions(), (std::vector<float>{0.5f, 1.5f}));
}

TEST_F(EditValueFillers, MutingPointsRepeatWithThePeriodOfTheLastPoint) {
  Header.TraceCount = 100;
  for (auto [trace, time] : {std::pair{1, 3.0f}, {20, 4.0f}, {30, 5.0f}})
    AppendEditValue(trace, time);
  RepeatMutingPointsPeriodically();
  EXPECT_EQ(Traces(), (std::vector<int>{1, 20, 30, 31, 50, 60, 61, 80, 90, 91, 110, 120}));
  EXPECT_FLOAT_EQ(EditValueTable.EditValueTimes[10], 4.0f);

  const struct {
    std::vector<std::pair<int, float>> Points;
    const char* Message;
  } refused[] = {{{{2, 1.0f}, {10, 1.0f}}, "first muting point must be set for trace number 1"},
                 {{{1, 1.0f}}, "at least 2 muting points must be entered"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Message);
    EditValueTable = TEditValueTable{};
    for (auto [trace, time] : c.Points)
      AppendEditValue(trace, time);
    RepeatMutingPointsPeriodically();
    EXPECT_EQ(EditValueTable.EditValueCount, static_cast<int>(c.Points.size()));
    EXPECT_EQ(Dialogs::LastText(), c.Message);
  }
}

// Along a line starting at 10 m with 0.5 m per trace: a point before the
// start is left out, a negative height is 0, an empty line repeats the
// previous point.
TEST_F(EditValueFillers, TopographyPointsBecomeTraceNumbersAndHeights) {
  Header.TraceIncrement = 0.5f;
  ProfileRange.ProfileStart = 10;
  const std::string file = dir.file("LINE.TOP");
  testsupport::WriteText(file, "9.0 3.0\r\n10.0 1.5\r\n11.2 -2\r\n\r\n12 4\r\n");
  bool error = true;
  ReadTopographyIntoEditValues(error, file);
  EXPECT_FALSE(error);
  EXPECT_EQ(Traces(), (std::vector<int>{1, 3, 3, 5}));
  EXPECT_FLOAT_EQ(EditValueTable.EditValueTimes[0], 1.5f);
  EXPECT_FLOAT_EQ(EditValueTable.EditValueTimes[1], 0.0f);
  EXPECT_FLOAT_EQ(EditValueTable.EditValueTimes[3], 4.0f);
  EXPECT_TRUE(Dialogs::Shown().empty());

  const struct {
    std::string Name, Text, Message;
  } refused[] = {
      {"missing.TOP", "", "error during opening topography file "},
      {"text.TOP", "10 1\r\nabc 2\r\n", "error during reading topography file "},
  };
  for (const auto& c : refused) {
    if (!c.Text.empty()) testsupport::WriteText(dir.file(c.Name), c.Text);
    ReadTopographyIntoEditValues(error, dir.file(c.Name));
    EXPECT_TRUE(error);
    EXPECT_EQ(Dialogs::LastText(), c.Message + dir.file(c.Name));
  }
  EXPECT_EQ(EditValueTable.EditValueCount, 0);
  // More points than the table holds: the table is emptied and the user told.
  std::string many;
  for (int i = 0; i <= kEditValueCapacity; ++i)
    many += "10 1\r\n";
  testsupport::WriteText(dir.file("many.TOP"), many);
  ReadTopographyIntoEditValues(error, dir.file("many.TOP"));
  EXPECT_TRUE(error);
  EXPECT_EQ(EditValueTable.EditValueCount, 0);
  EXPECT_EQ(Dialogs::LastText(), "max. number 32000 of edit traces reached");
}

} // namespace
