// A real GSSI profile imported and gained from the trace-editing dialog:
// "manual gain (y)" and "AGC-Gain" started from the dialog write exactly
// what the trace-editing engine writes for the same step and table.
// Skipped when the instrument samples are not there.
#include "exchange/ImportFixture.h"

#include "model/EditValues.h"
#include "procdialogs/DialogVariants.h"
#include "procdialogs/TraceEditDialog.h"
#include "processing/TraceEditDispatcher.h"
#include "support/SyntheticProfile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using platform::Dialogs;

class TraceEditSampleTest : public importtest::ImportTest {
protected:
  std::vector<unsigned char> Bytes(const std::string& file) const { return testsupport::ReadAllBytes(file); }
  void Select(const std::string& input) {
    Header.DataFileNames[1] = input;
    TraceEditDialog = TTraceEditDialogState{};
    TraceEditGlobals = TTraceEditDialogGlobals{};
    TraceEditDialogHooks = TTraceEditDialogHooks{};
    TraceEditDialogVariant = {};
    TraceEditDialogVariant[kVariantGain] = true;
    TraceEditFormCreate();
    TraceEditFormShow();
    TraceEditFormActivate(TTraceEditSender::Dialog);
  }
  // Runs the step once from the dialog and once through the engine with
  // the dialog's step and table; both outputs byte for byte.
  void Compare(const std::string& input, const std::function<void()>& choose) {
    Select(input);
    choose();
    TraceEditStartClick();
    const std::string output = TraceIo.OutputDataFileName;
    ASSERT_TRUE(std::filesystem::exists(output)) << Dialogs::LastText();
    const auto data = Bytes(output), parameters = Bytes(ParameterFileNameOf(output));
    const TStepGlobals step = StepGlobals;
    const TEditValueTable table = EditValueTable;
    std::filesystem::remove(output);
    Header.DataFileNames[1] = input;
    Header.ParameterFileName = ParameterFileNameOf(input);
    Header.FourthParameterFileName = Header.ParameterFileName;
    ReadFileHeaderRecord(1, 0, 0);
    StepGlobals = step;
    EditValueTable = table;
    bool abort = false, found = false;
    RunTraceEditStep(abort, ProcessingStatus.CancelRequested, found, nullptr, nullptr, nullptr, nullptr, true,
                     true);
    ASSERT_TRUE(found);
    ASSERT_FALSE(abort);
    EXPECT_EQ(Bytes(output), data);
    EXPECT_EQ(Bytes(ParameterFileNameOf(output)), parameters);
  }
};

TEST_F(TraceEditSampleTest, GainsOfAnImportedGssiProfileAreTheEnginesOwn) {
  const std::string samples = testsupport::SamplesDirectory();
  const std::string folder = samples + "/dzt/NSGeophysics+GPRPy/GSSI";
  if (samples.empty() || !std::filesystem::exists(folder + "/FILE____032.DZT"))
    GTEST_SKIP() << "no sample FILE____032.DZT in ../shared/samples";
  std::filesystem::create_directories(dir.path() / "PROCDATA");
  Settings.ImportDirectory = folder;
  Settings.ImportFormatName = "RADAN";
  Choose({"FILE____032.DZT"});
  ASSERT_TRUE(Run(1)) << Dialogs::LastText();
  const std::vector<std::string> files = RawFiles();
  std::string input;
  for (const std::string& f : files)
    if (platform::ExtractFileExt(f) != ".PAR" && platform::ExtractFileExt(f) != ".par") input = Raw(f);
  ASSERT_FALSE(input.empty());

  Compare(input, [] {
    SelectTraceEditStep("YGainInput");
    TEditGrid& g = TraceEditDialog.StringGrid1;
    g.SetCell(1, 1, "0"), g.SetCell(2, 1, "0");
    g.SetCell(1, 2, "20"), g.SetCell(2, 2, "12");
    g.SetCell(1, 3, "60"), g.SetCell(2, 3, "30");
    StepGlobals.ProcessingLabel = 5;
  });
  Compare(input, [] {
    SelectTraceEditStep("AGCGain");
    Filter1EditChange(1, "10");
    StepGlobals.ProcessingLabel = 6;
  });
}

// The corrections on the real line: a static correction from points clicked
// along the line, "time cut" and "move starttime". Each output is checked
// against the input's own samples sliced by hand.
TEST_F(TraceEditSampleTest, CorrectionsOfAnImportedGssiProfileSliceItsSamples) {
  const std::string samples = testsupport::SamplesDirectory();
  const std::string folder = samples + "/dzt/NSGeophysics+GPRPy/GSSI";
  if (samples.empty() || !std::filesystem::exists(folder + "/FILE____032.DZT"))
    GTEST_SKIP() << "no sample FILE____032.DZT in ../shared/samples";
  std::filesystem::create_directories(dir.path() / "PROCDATA");
  Settings.ImportDirectory = folder;
  Settings.ImportFormatName = "RADAN";
  Choose({"FILE____032.DZT"});
  ASSERT_TRUE(Run(1)) << Dialogs::LastText();
  std::string input;
  for (const std::string& f : RawFiles())
    if (platform::ExtractFileExt(f) != ".PAR" && platform::ExtractFileExt(f) != ".par") input = Raw(f);
  ASSERT_FALSE(input.empty());
  const auto original = testsupport::ReadSyntheticProfile(input);
  const std::int32_t n = Header.SamplesPerTrace, traces = Header.TraceCount;
  const float dt = Header.TimeIncrement;
  ASSERT_GT(n, 20);
  ASSERT_GT(traces, 4);
  const auto select = [&](std::size_t variant, const char* button) {
    Select(input);
    TraceEditDialogVariant = {};
    TraceEditDialogVariant[variant] = true;
    TraceEditFormActivate(TTraceEditSender::Dialog);
    SelectTraceEditStep(button);
  };
  const auto output = [&] {
    TraceEditStartClick();
    EXPECT_FALSE(Header.DataFileNames[2].empty()) << Dialogs::LastText();
    return testsupport::ReadSyntheticProfile(Header.DataFileNames[2]);
  };

  // Two points clicked on the line: trace 2 at T0, the last trace ten
  // samples later; "move to positive times" keeps the first traces whole.
  select(kVariantStaticCorrectionMuting, "StaticCorrection");
  TraceEditDialog.StepOptions["MoveToPositive"].Checked = true;
  TraceEditDialog.StepOptions["MoveToNegative"].Checked = false;
  const double t0 = Header.StartTime;
  SetTraceEditClick(2, static_cast<float>(Header.TraceIncrement), static_cast<float>(t0));
  TraceEditFormActivate(TTraceEditSender::DataAnalysis);
  SetTraceEditClick(traces, static_cast<float>((traces - 1) * Header.TraceIncrement),
                    static_cast<float>(t0 + 10 * dt));
  TraceEditFormActivate(TTraceEditSender::DataAnalysis);
  StepGlobals.ProcessingLabel = 7;
  const auto corrected = output();
  ASSERT_EQ(static_cast<std::int32_t>(corrected.size()), traces);
  EXPECT_EQ(Header.SamplesPerTrace, n + 10);
  for (std::int32_t s = 1; s <= n; ++s) {
    EXPECT_EQ(corrected[0].Samples[s], original[0].Samples[s]);
    EXPECT_EQ(corrected[traces - 1].Samples[s + 10], original[traces - 1].Samples[s]);
  }

  // "time cut" to half the time range: the first samples of every trace.
  select(kVariantStaticCorrectionMuting, "TimeCut");
  const std::int32_t half = n / 2;
  Filter1EditChange(1, std::to_string((half - 1) * dt));
  StepGlobals.ProcessingLabel = 8;
  const auto cut = output();
  ASSERT_EQ(Header.SamplesPerTrace, half);
  for (std::int32_t t = 0; t < traces; t += traces / 4)
    for (std::int32_t s = 1; s <= half; ++s)
      ASSERT_EQ(cut[static_cast<std::size_t>(t)].Samples[s],
                original[static_cast<std::size_t>(t)].Samples[s]);

  // "move starttime" by hand: five samples later, zeros in front.
  select(kVariantStaticCorrectionMuting, "MoveStartTime");
  TraceEditDialog.StepOptions["MoveStartTimeGroupBox"].ItemIndex = 1;
  TraceEditOptionClick("MoveStartTimeGroupBox");
  Filter1EditChange(1, std::to_string(5 * dt));
  StepGlobals.ProcessingLabel = 9;
  const auto moved = output();
  ASSERT_EQ(Header.SamplesPerTrace, n + 5);
  EXPECT_DOUBLE_EQ(Header.StartTime, 0);
  for (std::int32_t s = 1; s <= 5; ++s)
    EXPECT_EQ(moved[1].Samples[s], 0.0f);
  for (std::int32_t s = 1; s <= n; ++s)
    ASSERT_EQ(moved[1].Samples[s + 5], original[1].Samples[s]);
}

} // namespace
