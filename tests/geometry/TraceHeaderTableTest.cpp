// The trace-header table's rules on small profiles, and the headers that the
// marked traces of a second profile hand to the marked traces of a profile.
#include "geometry/TraceHeaderTable.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "geometry/TraceHeaderUpdate.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using testsupport::TSyntheticProfile;

class TraceHeaderTableTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    Settings.ProjectDirectory = dir.str();
  }
  std::string Write(const std::string& name, int traces,
                    std::function<void(int, TTraceHeaderRecord&)> change) {
    TSyntheticProfile p;
    p.Folder = dir.str();
    p.Name = name;
    p.Traces = traces;
    p.Trace = std::move(change);
    return testsupport::WriteSyntheticProfile(p);
  }
  testsupport::TempDir dir;
};

TEST_F(TraceHeaderTableTest, MarkedTracesTakeTheSecondProfilesMarkedHeadersInOrder) {
  const std::string second = Write("B.DAT", 4, [](int t, TTraceHeaderRecord& h) {
    h.Marker = (t == 2 || t == 4) ? 1 : 0;
    h.ReceiverX = 100 * t;
    h.TimeDelay = 9;
  });
  const std::string profile = Write("A.DAT", 6, [](int t, TTraceHeaderRecord& h) {
    h.Marker = (t == 1 || t == 3 || t == 5) ? 1 : 0;
    h.TimeDelay = static_cast<float>(t);
  });
  bool failed = true;
  ApplySecondProfileMarkerPositions(profile, second, failed);
  ASSERT_FALSE(failed) << platform::Dialogs::LastText();
  const auto t = testsupport::ReadSyntheticProfile(profile, true);
  EXPECT_DOUBLE_EQ(t[0].Header.ReceiverX, 200);
  EXPECT_EQ(t[0].Header.TraceNumber, 1);
  EXPECT_FLOAT_EQ(t[0].Header.TimeDelay, 1); // its own
  EXPECT_DOUBLE_EQ(t[2].Header.ReceiverX, 400);
  EXPECT_EQ(t[2].Header.TraceNumber, 3);
  // No partner left: its own header, the marker cleared.
  EXPECT_DOUBLE_EQ(t[4].Header.ReceiverX, 0);
  EXPECT_EQ(t[4].Header.Marker, 0);
  EXPECT_EQ(t[1].Header.Marker, 0);
}

TEST_F(TraceHeaderTableTest, RowsCellsAndTheFileHeaderOfAOneTraceLine) {
  const std::string profile = Write("C.DAT", 1, [](int, TTraceHeaderRecord& h) {
    h.ReceiverX = 3;
    h.ReceiverY = 4;
  });
  TTraceHeaderTable t;
  ASSERT_TRUE(LoadTraceHeaderTable(profile, t));
  EXPECT_EQ(t.RowCount(), 10);
  EXPECT_EQ(t.Cells[1][5], "3");
  EXPECT_EQ(t.Cells[2][5], " ");
  // An empty cell is 0; a lone "-" too; anything else must be a number.
  t.Cells[1][8] = "-";
  TTraceHeaderRecord h{};
  ReadTraceHeaderFromRow(t, 1, h);
  EXPECT_FLOAT_EQ(h.TimeDelay, 0);
  EXPECT_DOUBLE_EQ(h.CmpX, 1.5);
  // A one-trace constant-offset line: end = start.
  Header.DataType = 0;
  ASSERT_TRUE(UpdateFileHeaderFromTable(t, 3));
  EXPECT_DOUBLE_EQ(Header.XStart, Header.XEnd);
  EXPECT_DOUBLE_EQ(Header.YStart, 4);
  t.Cells[1][5] = "3a";
  EXPECT_THROW(ReadTraceHeaderFromRow(t, 1, h), EConvertError);
}

} // namespace
