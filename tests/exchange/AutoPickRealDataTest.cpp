// "first arrivals" on a real PulseEkko line imported by the import road: at
// most one pick per trace, every pick inside the search window, and the set
// written as a pick file reads back the same. Skipped without the samples.
#include "ImportFixture.h"

#include "analysis2d/AutoPicking.h"
#include "datafile/ProfileUtilities.h"
#include "interpretation/PickFiles.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"

#include <set>

using namespace importtest;
using platform::Dialogs;

namespace {

class AutoPickRealDataTest : public ImportTest {
protected:
  void TearDown() override {
    PickSets = TPickSetGlobals{};
    ImportTest::TearDown();
  }
};

TEST_F(AutoPickRealDataTest, FirstArrivalsOfAnImportedLine) {
  const std::string samples = testsupport::SamplesDirectory();
  const std::string survey = samples + "/dt1/emanuelhuber+RGPR/2014_04_25_frenke/rawGPR";
  if (samples.empty() || !std::filesystem::exists(survey + "/LINE01.DT1"))
    GTEST_SKIP() << "samples folder not present (set KORVEX_SAMPLES)";
  Settings.ImportDirectory = survey;
  Settings.ImportFormatName = "PULSEEKKO";
  ConversionRun.Dialog.ReadTraceHeader = true;
  Header.DataFormatCode = 2;
  Choose({"LINE01.DT1"});
  ASSERT_TRUE(Run(5)) << Dialogs::LastText();
  std::string line;
  for (const std::string& f : RawFiles())
    if (f.size() > 4 && f.substr(f.size() - 4) == ".DAT") line = Raw(f);
  ASSERT_FALSE(line.empty());
  ASSERT_TRUE(ReadParameterFileOf(line));
  const std::int32_t traces = Header.TraceCount;
  ASSERT_GT(traces, 10);

  TAutoPickParameterRecord p{};
  InitAutoPickParameters(p);
  p.AutoPickType = kAutoPickFirstArrivals;
  p.TotalDistanceRange = 1;
  p.AmpScale = 0.2f;
  p.AmpDiffScale = 1;
  p.SearchStartTime = static_cast<float>(Header.StartTime + 0.1 * Header.TimeRange);
  p.SearchEndTime = static_cast<float>(Header.StartTime + 0.6 * Header.TimeRange);
  Dialogs::Reset();
  AutoPickTraces(0, line, p, nullptr, nullptr, 1, PickSets.ActualPickCount, PickSets.ActualPicks);
  ASSERT_GT(PickSets.ActualPickCount, 0) << Dialogs::LastText();
  EXPECT_LE(PickSets.ActualPickCount, traces);

  std::set<std::int32_t> seen;
  const double dt = Header.TimeIncrement;
  for (std::int32_t i = 1; i <= PickSets.ActualPickCount; ++i) {
    const TPickRecord& pick = PickAt(PickSets.ActualPicks, i);
    EXPECT_TRUE(seen.insert(pick.TraceNo).second) << "two picks on trace " << pick.TraceNo;
    EXPECT_GE(pick.Time, p.SearchStartTime - dt) << "pick " << i;
    EXPECT_LE(pick.Time, p.SearchEndTime + dt) << "pick " << i;
  }

  std::filesystem::create_directories(dir.path() / "LINEDATA");
  bool error = false;
  std::int32_t count = PickSets.ActualPickCount;
  WritePickFile(count, PickSets.ActualPicks, error, "LINE01");
  ASSERT_FALSE(error) << Dialogs::LastText();
  TotalLineGraphRecord back;
  std::int32_t backCount = 0;
  ReadBinaryPickFile(backCount, back, error, PickFilePath("LINE01", false), true, false);
  ASSERT_FALSE(error);
  ASSERT_EQ(backCount, PickSets.ActualPickCount);
  for (std::int32_t i = 1; i <= backCount; ++i)
    EXPECT_EQ(std::memcmp(&PickAt(back, i), &PickAt(PickSets.ActualPicks, i), sizeof(TPickRecord)), 0) << i;
}

} // namespace
