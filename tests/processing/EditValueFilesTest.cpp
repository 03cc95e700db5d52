// The edit-value files: exact lines per layout, reading back by the step
// name, the 32000 limit, the error boxes, and the periodic trace groups.
#include "processing/EditValueFiles.h"

#include "support/TempDir.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "model/EditValues.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using platform::Dialogs;

// Resets the shared globals that the file routines read and write, so a test starts from an empty
// table, no step name and zero increments. The project directory is the fixture's own temporary
// folder; a test that needs a trace increment or a step name has to set it itself.
class EditValueFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    EditValueTable = TEditValueTable{};
    StepGlobals = TStepGlobals{};
    Header = THeaderGlobals{};
    ProfileRange = TProfileRangeGlobals{};
    Settings.ProjectDirectory = dir.str();
    Dialogs::Reset();
  }
  // Binary mode keeps the carriage returns on platforms that translate line ends, so the
  // comparison with "\r\n" sees the real bytes. A file that can't be opened gives an empty string.
  std::string Text(const std::string& file) const {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  testsupport::TempDir dir;
};

TEST_F(EditValueFilesTest, RealsHaveTheFixedExponentForm) {
  EXPECT_EQ(FormatEditFileReal(1.5), " 1.50000000000000E+0000");
  EXPECT_EQ(FormatEditFileReal(-12.25), "-1.22500000000000E+0001");
  // The float is widened before it is printed, so the digits show the nearest single-precision
  // value to 0.1 and not 0.1 itself.
  EXPECT_EQ(FormatEditFileReal(0.1f), " 1.00000001490116E-0001");
  EXPECT_EQ(FormatEditFileReal(0), " 0.00000000000000E+0000");
}

struct TRoundTrip {
  const char* Step;
  const char* Stem;
  std::int32_t Trace;
  float Time;
  float Position;
  const char* Line;
};

// Written lines of each layout, read back into the same columns.
TEST_F(EditValueFilesTest, WritesAndReadsEveryLayout) {
  Header.TraceIncrement = 0.5f;
  Header.TimeIncrement = 0.5f;
  // In the layouts with a position, the trace follows from position / TraceIncrement + 1: muting
  // 1.5 / 0.5 + 1 = 4, x gain 2 / 0.5 + 1 = 5, y gain 10 / 0.5 + 1 = 21. The remove and split
  // lines carry the trace number itself, so their position stays 0.
  const TRoundTrip cases[] = {
      {"muting", "muting.001", 4, 12.25f, 1.5f, " 1.50000000000000E+0000  1.22500000000000E+0001"},
      {"remove", "remove.001", 12, 15, 0, "12  1.50000000000000E+0001"},
      {"manual gain (x)", "xgain.001", 5, 1.5f, 2.0f, " 2.00000000000000E+0000  1.50000000000000E+0000"},
      {"manual gain (y)", "ygain.001", 21, 6, 10, " 1.00000000000000E+0001  6.00000000000000E+0000"},
      {"split file", "split.001", 7, 9, 0, "7  9.00000000000000E+0000"},
  };
  for (const TRoundTrip& c : cases) {
    SCOPED_TRACE(c.Step);
    EditValueTable = TEditValueTable{};
    StepGlobals.StepName = c.Step;
    AppendEditValue(c.Trace, c.Time, c.Position);
    ASSERT_TRUE(WriteEditValueFile(c.Step, "001"));
    const std::string file = dir.file(c.Stem);
    EXPECT_EQ(Text(file), std::string(c.Line) + "\r\n");
    // A real takes 23 characters: sign, digit, point, 14 decimals and a six-character exponent.
    // Two of them and one separating blank make 47.
    if (std::string(c.Step) == "muting") {
      EXPECT_EQ(std::string(c.Line).size(), 47u);
    }
    // Emptied again so that the values compared below can come only from the file. The step name
    // must stay set, since reading picks the layout by it.
    EditValueTable = TEditValueTable{};
    ReadEditValueFile(file);
    ASSERT_EQ(EditValueTable.EditValueCount, 1);
    EXPECT_EQ(EditValueTable.EditValueTraceNumbers[0], c.Trace);
    EXPECT_FLOAT_EQ(EditValueTable.EditValueTimes[0], c.Time);
    if (EditValueFileLayout(c.Step) == TEditFileLayout::Position) {
      EXPECT_FLOAT_EQ(EditValueTable.EditValuePositions[0], c.Position);
    }
  }
  EXPECT_TRUE(Dialogs::Shown().empty());
  // The y gain records its file for the run.
  EXPECT_EQ(Header.ProcessingAuxFileName, "YGAIN.001");
}

TEST_F(EditValueFilesTest, HandWrittenNumbersAndZeroIncrement) {
  // Short numbers, leading blanks and a tab must parse like the fixed form. With an increment of
  // 0.5 the positions 2.0 and 3 give traces 5 and 7.
  testsupport::WriteText(dir.file("xgain.A1"), "2.0 1.5\r\n  \t3 0.8\r\n");
  StepGlobals.StepName = "manual gain (x)";
  Header.TraceIncrement = 0.5f;
  ReadEditValueFile(dir.file("xgain.A1"));
  ASSERT_EQ(EditValueTable.EditValueCount, 2);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[0], 5);
  EXPECT_FLOAT_EQ(EditValueTable.EditValuePositions[0], 2.0f);
  EXPECT_FLOAT_EQ(EditValueTable.EditValueTimes[0], 1.5f);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[1], 7);
  // A zero increment can't be divided by; the trace number then becomes 0. As entry 0 held 5
  // before, this also shows that a second read replaces the table instead of appending to it.
  Header.TraceIncrement = 0;
  ReadEditValueFile(dir.file("xgain.A1"));
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[0], 0);
}

TEST_F(EditValueFilesTest, FullFileIsReadWholeAndWarns) {
  std::string text;
  for (int k = 1; k <= kEditValueCapacity; ++k)
    text += std::to_string(k) + " 1\r\n";
  // One line more than the table holds. Its trace number 99999 would show up in the last slot if
  // the surplus line overwrote an entry.
  testsupport::WriteText(dir.file("remove.big"), text + "99999 1\r\n");
  StepGlobals.StepName = "remove";
  ReadEditValueFile(dir.file("remove.big"));
  EXPECT_EQ(EditValueTable.EditValueCount, kEditValueCapacity);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[kEditValueCapacity - 1], kEditValueCapacity);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, "max. number 32000 of edit values reached");
  EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Warning);
}

TEST_F(EditValueFilesTest, StepsWithoutFileAndFileErrors) {
  AppendEditValue(3, 4, 5);
  StepGlobals.StepName = "AGC-Gain";
  EXPECT_FALSE(WriteEditValueFile("AGC-Gain", "001"));
  // Has to be checked before any.001 is written into the same folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // A step outside both layouts leaves a filled table untouched.
  testsupport::WriteText(dir.file("any.001"), "1 2\r\n");
  ReadEditValueFile(dir.file("any.001"));
  EXPECT_EQ(EditValueTable.EditValueCount, 1);
  EXPECT_TRUE(Dialogs::Shown().empty());

  StepGlobals.StepName = "remove";
  // The table still holds one value here, so the count of 0 below shows that a failed read empties
  // it.
  ReadEditValueFile(dir.file("missing.001"));
  EXPECT_EQ(Dialogs::LastText(), "error during reading file " + dir.file("missing.001"));
  EXPECT_EQ(Dialogs::Shown().back().Buttons, platform::mbAbort);
  EXPECT_EQ(EditValueTable.EditValueCount, 0);

  // An extension that leads out of the project folder writes nothing.
  AppendEditValue(3, 4, 5);
  EXPECT_FALSE(WriteEditValueFile("remove", "../x"));
  // rfind from position 0 tests for a prefix, which leaves the form of the reported path open.
  EXPECT_EQ(Dialogs::LastText().rfind("error during opening file ", 0), 0u);
  Settings.ProjectDirectory = dir.file("no-such-folder");
  EXPECT_FALSE(WriteEditValueFile("remove", "001"));
  EXPECT_EQ(Dialogs::LastText(), "error during opening file " + dir.file("no-such-folder") + "/remove.001");
}

TEST_F(EditValueFilesTest, PeriodicGroups) {
  Header.TraceIncrement = 1;
  // The range 0 to 10 in steps of 2 includes both ends, hence six groups at traces 1, 3, ... 11.
  // The expected times here and below equal trace number + 1 + last argument: 1 + 1 + 0 = 2, and 4
  // + 1 + 1 = 6.
  GeneratePeriodicEditGroups(true, 0, 10, 2, 0);
  ASSERT_EQ(EditValueTable.EditValueCount, 6);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(EditValueTable.EditValueTraceNumbers[k], 2 * k + 1);
    EXPECT_FLOAT_EQ(EditValueTable.EditValueTimes[k], static_cast<float>(2 * k + 2));
  }
  // An interval below half a trace still advances by one trace.
  GeneratePeriodicEditGroups(true, 0, 3, 0.2f, 1);
  ASSERT_EQ(EditValueTable.EditValueCount, 4);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[3], 4);
  EXPECT_FLOAT_EQ(EditValueTable.EditValueTimes[3], 6.0f);
  // Without reset the groups are appended.
  GeneratePeriodicEditGroups(false, 0, 0, 1, 0);
  // Equal start and end still give one group, added to the four already there.
  EXPECT_EQ(EditValueTable.EditValueCount, 5);
}

} // namespace
