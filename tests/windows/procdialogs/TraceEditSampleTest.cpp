// A real GSSI profile imported and gained from the trace-editing dialog:
// "manual gain (y)" and "AGC-Gain" started from the dialog write exactly
// what the trace-editing engine writes for the same step and table.
// Skipped when the instrument samples are not there.
#include "exchange/ImportFixture.h"

#include "model/EditValues.h"
#include "procdialogs/DialogVariants.h"
#include "procdialogs/TraceEditDialog.h"
#include "processing/TraceEditDispatcher.h"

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

} // namespace
