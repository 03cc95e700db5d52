// A real GSSI file imported with the project's import flow: once with
// "manual gain (y)" (its curve in ygain.import) and "bandpassbutterworth".
// The flow runs whole: the imported profile carries its steps and differs
// from the plain import. Skipped without the samples folder.
#include "ImportFixture.h"

#include "model/EditValues.h"
#include "model/StepGlobals.h"
#include "processing/EditValueFiles.h"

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
