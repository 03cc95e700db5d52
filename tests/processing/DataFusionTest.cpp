// "data fusion" on a line recorded twice: LINE1 with a high-frequency
// wavelet in both halves, LINE2 with a low-frequency one. The fused profile
// follows the high frequencies near the top and the low ones at depth, and
// its history holds the one step.
#include "TraceEditFixture.h"

#include "datafile/FlowList.h"
#include "processing/DataFusion.h"

#include <cmath>
#include <numbers>

namespace {

using namespace traceedittest;
using platform::Dialogs;

class DataFusionTest : public TraceEditProject {
protected:
  void SetUp() override {
    TraceEditProject::SetUp();
    Dialogs::EnableTestMode();
  }
  static float Wave(int i, double period) {
    return static_cast<float>(std::sin(2 * std::numbers::pi * i / period));
  }
  std::string WriteLine(const char* name, double period, int traces) {
    return WriteProfile(
        RawFolder(), name,
        {.Samples = 200, .Traces = traces, .TimeIncrement = 1, .Sample = [period](int, int i) {
           return 100.0f * Wave(i, period);
         }});
  }
  // Correlation of the output window [from, to] with a sine of the period
  // (best over its phases).
  static double Fit(const std::vector<float>& s, int from, int to, double period) {
    double best = 0;
    for (int phase = 0; phase < 8; ++phase) {
      double xy = 0, xx = 0, yy = 0;
      for (int i = from; i <= to; ++i) {
        const double y = std::sin(2 * std::numbers::pi * (i + phase * period / 8) / period);
        xy += s[static_cast<std::size_t>(i)] * y,
            xx += s[static_cast<std::size_t>(i)] * s[static_cast<std::size_t>(i)];
        yy += y * y;
      }
      if (xx > 0) best = std::max(best, xy / std::sqrt(xx * yy));
    }
    return best;
  }
};

TEST_F(DataFusionTest, TheFusedLineIsHighFrequencyAboveAndLowFrequencyBelow) {
  WriteLine("LINE2.DAT", 40, 12);
  LoadInput(WriteLine("LINE1.DAT", 6, 12));
  SetStep("data fusion");
  StepGlobals.StepFilterValue1 = 40; // dB
  StepGlobals.StepFilterValue2 = 50; // percent
  StepGlobals.StepOption6 = 1;
  const auto traces = RunAndRead();
  ASSERT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  ASSERT_EQ(traces.size(), 12u);
  const auto& t = traces[5].Samples;
  ASSERT_GE(t.size(), 200u);
  EXPECT_GT(Fit(t, 5, 35, 6), 0.9);
  EXPECT_GT(Fit(t, 160, 195, 40), 0.9);
  EXPECT_LT(Fit(t, 5, 35, 40), 0.5);
  EXPECT_LT(Fit(t, 160, 195, 6), 0.5);
  // One history entry for the whole fusion, whatever its flows ran.
  std::vector<std::string> names;
  for (const auto& e : Header.ProcessingFlow)
    if (StepRecordUsed(e)) names.push_back(StepRecordName(e));
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "data fusion");
  EXPECT_EQ(std::count(names.begin(), names.end(), "data fusion"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "mix profile"), 0);
  // No scratch profile is left in the project.
  for (const char* f : {"DUMMYDA1.DAT", "DUMMYDA2.DAT", "DUMMYDAMIX.DAT", "ygain.099"})
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / f)) << f;
}

TEST_F(DataFusionTest, PartnerByNameAndRefusals) {
  WriteLine("LINE0.DAT", 40, 12);
  const std::string one = WriteLine("LINE1.DAT", 6, 12);
  // Without LINE2 the line below is the partner.
  EXPECT_EQ(FusionPartnerFile(one, 0), RawFolder() + "/LINE0.DAT");
  EXPECT_EQ(FusionPartnerFile(RawFolder() + "/LINE5.DAT", 0), "");
  // Format 19 swaps the fourth character.
  const std::string a = WriteLine("AB_1X.DAT", 6, 2);
  WriteLine("AB_2X.DAT", 6, 2);
  EXPECT_EQ(FusionPartnerFile(a, 19), RawFolder() + "/AB_2X.DAT");

  struct {
    const char* Name;
    int PartnerTraces;
    const char* Message;
  } cases[] = {{"no partner", 0, kFusionPartnerMissingMessage},
               {"45 against 30 traces", 30, kFusionTraceCountMessage}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Dialogs::Reset();
    std::filesystem::remove(dir_.path() / "ROHDATA" / "LINE3.DAT");
    std::filesystem::remove(dir_.path() / "ROHDATA" / "LINE3.PAR");
    if (c.PartnerTraces) WriteLine("LINE3.DAT", 40, c.PartnerTraces);
    LoadInput(WriteLine("LINE4.DAT", 6, 45));
    SetStep("data fusion");
    Run();
    EXPECT_TRUE(ProcessingStatus.CancelRequested);
    EXPECT_EQ(Dialogs::LastText(), c.Message);
    EXPECT_TRUE(ProcFiles().empty());
    ProcessingStatus.CancelRequested = false;
  }
}

} // namespace
