// A real GSSI file imported with the project's import flow: once with
// "manual gain (y)" (its curve in ygain.import) and "bandpassbutterworth".
// The flow runs whole: the imported profile carries its steps and differs
// from the plain import. Skipped without the samples folder.
#include "ImportFixture.h"

#include "model/EditValues.h"
#include "model/StepGlobals.h"
#include "processing/EditValueFiles.h"

#include <algorithm>
#include <cmath>

using namespace importtest;
using platform::Dialogs;

namespace {

class ImportFlowRealDataTest : public ImportTest {
protected:
  // Imports FILE____032.DZT; its profile's traces, or none without samples.
  std::vector<TWrittenTrace> Import(bool withFlow) {
    const std::string samples = testsupport::SamplesDirectory();
    Settings.ImportDirectory = samples + "/dzt/NSGeophysics+GPRPy/GSSI";
    if (samples.empty() || !std::filesystem::exists(Settings.ImportDirectory + "/FILE____032.DZT")) return {};
    for (const std::string& f : RawFiles())
      std::filesystem::remove(dir.path() / "ROHDATA" / f);
    Settings.ImportFormatName = "RADAN";
    ImportSettings.ApplyProcessingFlow = withFlow;
    Choose({"FILE____032.DZT"});
    EXPECT_TRUE(Run(1)) << Dialogs::LastText();
    for (const std::string& f : RawFiles())
      if (f.size() > 4 && f.substr(f.size() - 4) == ".DAT") return ReadProfile(Raw(f));
    return {};
  }
  void SaveFlow(const std::vector<std::string>& steps) {
    TProcessingFlow flow{};
    for (std::size_t k = 0; k < steps.size(); ++k) {
      SetStepRecordName(flow[k], steps[k]);
      flow[k].DialogCode = steps[k] == "bandpassbutterworth" ? 0 : 10;
    }
    flow[1].FilterValues[0] = 100;
    flow[1].FilterValues[1] = 800;
    ASSERT_TRUE(SaveProcessingFlowFile(dir.file(kImportFlowFileName), flow));
  }
  // The step's points written as <project>/<stem>.import.
  static void WriteStepFile(const std::string& step, const std::vector<std::pair<float, float>>& points) {
    StepGlobals.StepName = step;
    ClearEditValueTable();
    for (const auto& [x, y] : points)
      AppendEditValue(static_cast<std::int32_t>(x), y, x);
    ASSERT_TRUE(WriteEditValueFile(step, "import"));
    StepGlobals.StepName.clear();
  }
  std::vector<std::string> History() const {
    std::vector<std::string> names;
    for (const auto& e : Header.ProcessingFlow)
      if (StepRecordUsed(e)) names.push_back(StepRecordName(e));
    return names;
  }
};

} // namespace

TEST_F(ImportFlowRealDataTest, AGainAndBandpassFlowRunsOnTheImport) {
  const std::vector<TWrittenTrace> plain = Import(false);
  if (plain.empty()) GTEST_SKIP() << "samples folder not present (set KORVEX_SAMPLES)";
  ASSERT_EQ(plain.size(), 1040u);

  WriteStepFile("manual gain (y)", {{0, 1}, {20, 4}, {40, 8}});
  ASSERT_TRUE(std::filesystem::exists(dir.file("ygain.import")));
  SaveFlow({"manual gain (y)", "bandpassbutterworth"});
  Dialogs::Reset();
  const std::vector<TWrittenTrace> gained = Import(true);
  EXPECT_TRUE(ConversionRun.ImportFlowApplied) << Dialogs::LastText();
  ASSERT_EQ(gained.size(), plain.size());
  const std::vector<std::string> history = History();
  ASSERT_GE(history.size(), 2u);
  EXPECT_EQ(history[history.size() - 2], "manual gain (y)");
  EXPECT_EQ(history.back(), "bandpassbutterworth");
  EXPECT_NE(gained[500].Samples, plain[500].Samples);
}

// "static correction" in the import flow: its curve (trace 1 at 2 ns, the
// last trace at 10 ns) comes from correct.import; every trace moves up by
// its time on the curve and the traces lose the samples of the earliest.
TEST_F(ImportFlowRealDataTest, AStaticCorrectionFlowMovesTheTracesByItsCurve) {
  const std::vector<TWrittenTrace> plain = Import(false);
  if (plain.empty()) GTEST_SKIP() << "samples folder not present (set KORVEX_SAMPLES)";
  const float dt = Header.TimeIncrement;
  const int samples = Header.SamplesPerTrace;
  ASSERT_GT(dt, 0);
  const int last = static_cast<int>(plain.size());
  // The points at the two end traces' distances along the profile.
  StepGlobals.StepName = "static correction";
  ClearEditValueTable();
  const float increment = Header.TraceIncrement;
  AppendEditValue(1, 2, 0);
  AppendEditValue(last, 10, (last - 1) * increment);
  ASSERT_TRUE(WriteEditValueFile("static correction", "import"));
  StepGlobals.StepName.clear();
  TProcessingFlow flow{};
  SetStepRecordName(flow[0], "static correction");
  flow[0].DialogCode = 10;
  ASSERT_TRUE(SaveProcessingFlowFile(dir.file(kImportFlowFileName), flow));
  Dialogs::Reset();
  const std::vector<TWrittenTrace> corrected = Import(true);
  EXPECT_TRUE(ConversionRun.ImportFlowApplied) << Dialogs::LastText();
  ASSERT_EQ(corrected.size(), plain.size());
  ASSERT_FALSE(History().empty());
  EXPECT_EQ(History().back(), "static correction");
  const int first = static_cast<int>(std::lround(2.0 / dt)), end = static_cast<int>(std::lround(10.0 / dt));
  EXPECT_EQ(Header.SamplesPerTrace, samples - first);
  // The first sample (from 0) where a trace is not the input moved by shift,
  // -1 when it is.
  const auto moved = [&](std::size_t trace, std::size_t shift) {
    const auto& a = plain[trace].Samples;
    const auto& b = corrected[trace].Samples;
    for (std::size_t s = 0; s + shift < a.size() && s < b.size(); ++s)
      if (b[s] != a[s + shift]) return static_cast<int>(s);
    return -1;
  };
  EXPECT_EQ(moved(0, static_cast<std::size_t>(first)), -1);
  EXPECT_EQ(moved(plain.size() - 1, static_cast<std::size_t>(end)), -1);
  EXPECT_EQ(corrected.back().Samples.size(), static_cast<std::size_t>(samples - first));
}
