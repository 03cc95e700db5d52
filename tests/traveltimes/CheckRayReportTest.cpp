// The check-rays report: distance and apparent velocity of every ray
// against the straight line between source and receiver.
#include "traveltimes/CheckRayReport.h"

#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using testsupport::ReadText;

TEST(CheckRayReport, DistanceAndVelocityOfEveryRay) {
  TCheckRayOptions o;
  const std::vector<std::string> data = {"10 1 0 5 2 40 5 2", "", "0 2 0 0 0 3 0 4", "bad line", "8 3 0 0 0 3 4"};
  for (const bool yAsDepth : {false, true}) {
    SCOPED_TRACE(yAsDepth ? "y-coord." : "z-coord.");
    o.YAsDepth = yAsDepth;
    const TCheckRayReport r = BuildCheckRayReport(data, "/p/MODEL/CHECKRAY.REP", o);
    // Title, header, two rays (the empty and the short lines give none), summary.
    ASSERT_EQ(r.Lines.size(), 5u);
    for (const std::string& l : r.Lines) EXPECT_EQ(l.size(), 120u);
    EXPECT_EQ(r.Lines[0].rfind("Report for actual rays on file /p/MODEL/CHECKRAY.REP", 0), 0u);
    EXPECT_EQ(r.Lines[1].rfind("   Time   SourceX  SourceZ    RecX     RecZ   Dist.    v[m/ns]", 0), 0u);
    // (0, 5, 2) to (40, 5, 2) in 10 ns: 40 m, 4.00 m/ns either way.
    EXPECT_EQ(r.Lines[2].substr(0, 84), "     10.0000      0.0000      " + std::string(yAsDepth ? "5" : "2") +
                                            ".0000     40.0000      " + (yAsDepth ? "5" : "2") +
                                            ".0000     40.0000        4.00");
    // Time 0: velocity 0 with six decimals, and it counts in the mean.
    EXPECT_EQ(r.Lines[3].substr(72, 12), "    0.000000");
    EXPECT_EQ(r.Rays, 2);
    EXPECT_DOUBLE_EQ(r.MeanVelocity, 2.0);
    EXPECT_EQ(r.Lines[4].rfind("number of rays: 2    mean velocity:      2.0[m/ns]", 0), 0u);
  }
}

TEST(CheckRayReport, ThreeDSeismicAndEmpty) {
  TCheckRayOptions o;
  o.ThreeD = true, o.WaveCode = 11;
  // 3, 4, 12: distance 13 in 6.5 ms, 2000 m/s.
  const TCheckRayReport r = BuildCheckRayReport({"6.5 1 0 0 0 3 4 12"}, "x", o);
  ASSERT_EQ(r.Lines.size(), 4u);
  EXPECT_EQ(r.Lines[0].size(), 140u);
  EXPECT_EQ(r.Lines[1].size(), 160u);
  EXPECT_NE(r.Lines[1].find("v[m/s]"), std::string::npos);
  EXPECT_EQ(r.Lines[2].substr(84, 24), "     13.0000     2000.00");
  const TCheckRayReport empty = BuildCheckRayReport({}, "x", TCheckRayOptions{});
  ASSERT_EQ(empty.Lines.size(), 3u);
  EXPECT_EQ(empty.Lines[2].rfind("number of rays: 0    mean velocity:   0.0000[m/ns]", 0), 0u);
}

TEST(CheckRayReport, FileWithCrLfLinesAndTheFaults) {
  testsupport::TempDir dir;
  platform::Dialogs::EnableTestMode();
  platform::Dialogs::Reset();
  std::ofstream(dir.file("tomo.dat"), std::ios::binary) << "10 1 0 5 2 40 5 2\r\n\r\n";
  TCheckRayReport r;
  ASSERT_TRUE(WriteCheckRayReport(dir.file("tomo.dat"), dir.file("CHECKRAY.REP"), {}, r));
  const std::string bytes = ReadText(dir.file("CHECKRAY.REP"));
  EXPECT_EQ(bytes.size(), 4u * 122);
  EXPECT_EQ(bytes.substr(120, 2), "\r\n");
  // No data file: no report, no message.
  EXPECT_FALSE(WriteCheckRayReport(dir.file("none.dat"), dir.file("R2.REP"), {}, r));
  EXPECT_FALSE(std::filesystem::exists(dir.file("R2.REP")));
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  // A report that cannot be written says so.
  std::filesystem::create_directories(dir.file("REPDIR"));
  EXPECT_FALSE(WriteCheckRayReport(dir.file("tomo.dat"), dir.file("REPDIR"), {}, r));
  EXPECT_EQ(platform::Dialogs::LastText(), "error during writing file " + dir.file("REPDIR"));
}

} // namespace
