// Real PulseEkko lines (LINE01 and CMP of one survey, and XLINE00 of
// another) imported and then run together through a several-lines run of
// the sequence window: every line gets its output with all its traces, the
// flow in its history, and the report lists the three profiles. Skipped
// without the samples folder.
#include "exchange/ImportFixture.h"

#include "datafile/FlowList.h"
#include "procdialogs/SequenceWindow.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/ProcessingFlowFiles.h"
#include "processing/SequenceExecutor.h"
#include "processing/SequenceStepPreparation.h"

#include <fstream>

using namespace importtest;
using platform::Dialogs;

namespace {

// Imports three real lines into the raw data folder and sends them together through a flow of one
// band-pass step. The names found by the import become the answer to the sequence window's file
// dialog, and the outputs are then looked up under the same names with the label in the extension.
// The sequence state is global, so it is reset after the test, before the import fixture takes
// down its own part.
class SequenceRealDataTest : public ImportTest {
protected:
  void TearDown() override {
    SequenceWindow = TSequenceWindowState{};
    SequenceRunFiles = TSequenceRunFiles{};
    ProcessingFlowFiles = TProcessingFlowFileGlobals{};
    ImportTest::TearDown();
  }
  // Imports one sample file into ROHDATA; the name of its profile.
  std::string Import(const std::string& folder, const std::string& file) {
    // The import chooses the profile's name, so the new file is found by comparing the folder
    // before and after. If no new .DAT appeared, the result is an empty name.
    const std::vector<std::string> before = RawFiles();
    Settings.ImportDirectory = folder;
    Settings.ImportFormatName = "PULSEEKKO";
    ConversionRun.Dialog.ReadTraceHeader = true;
    Header.DataFormatCode = 2;
    Choose({file});
    EXPECT_TRUE(Run(5)) << Dialogs::LastText();
    for (const std::string& f : RawFiles())
      if (f.size() > 4 && f.substr(f.size() - 4) == ".DAT" &&
          std::find(before.begin(), before.end(), f) == before.end())
        return f;
    return "";
  }
};

} // namespace

TEST_F(SequenceRealDataTest, ThreeImportedLinesRunThroughOneFlow) {
  const std::string samples = testsupport::SamplesDirectory();
  const std::string survey = samples + "/dt1/emanuelhuber+RGPR/2014_04_25_frenke/rawGPR";
  const std::string other = samples + "/dt1/NSGeophysics+GPRPy/ComOffs";
  if (samples.empty() || !std::filesystem::exists(survey + "/LINE01.DT1") ||
      !std::filesystem::exists(other + "/XLINE00.DT1"))
    GTEST_SKIP() << "samples folder not present (set KORVEX_SAMPLES)";
  // The elements of a braced list are evaluated from left to right, so the imports run in this
  // order and match the trace counts below.
  std::vector<std::string> lines = {Import(survey, "LINE01.DT1"), Import(survey, "CMP.DT1"),
                                    Import(other, "XLINE00.DT1")};
  const std::vector<std::size_t> traces = {46, 40, 531};
  std::filesystem::create_directories(dir.path() / "PROCDATA");

  TProcessingStepRecord bandpass{};
  SetStepRecordName(bandpass, "bandpassbutterworth");
  bandpass.FilterValues[0] = 50;
  bandpass.FilterValues[1] = 250;
  bandpass.FilterValueShown[0] = bandpass.FilterValueShown[1] = 1;
  StepGlobals.SequenceProcessingFlow = TProcessingFlow{};
  StepGlobals.SequenceProcessingFlow[0] = bandpass;
  // The flow was written straight into the global, so the window's list has to be rebuilt from it.
  FormatSequenceStepList(1);
  Header.DataFileNames[1].clear();
  SequenceWindow.FilepathText = "rawdata";
  SequenceWindow.LabelText = "3";
  Dialogs::Reset();
  // Confirms the label message; the queued modal after it then answers the file dialog.
  Dialogs::QueueAnswer(platform::mrOk);
  Dialogs::QueueModal("OpenFileDialog1", [&] {
    for (const std::string& l : lines)
      ProcessingFlowFiles.OpenFileDialog1.FileNames.push_back(Raw(l));
    return static_cast<int>(platform::mrOk);
  });
  StartSeveralLinesClick(false);
  ASSERT_FALSE(SequenceWindow.RunFailed) << Dialogs::LastText();
  for (std::size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(lines[k]);
    // The four characters of ".DAT" are replaced by label 3 in two digits, so LINE01.DAT gives
    // LINE01.03T.
    std::string output = lines[k].substr(0, lines[k].size() - 4) + ".03T";
    const std::vector<TWrittenTrace> input = ReadProfile(Raw(lines[k]));
    const std::vector<TWrittenTrace> result = ReadProfile((dir.path() / "PROCDATA" / output).string());
    EXPECT_EQ(result.size(), traces[k]);
    ASSERT_EQ(result.size(), input.size());
    EXPECT_EQ(StepRecordName(Header.ProcessingFlow[CountProcessingFlowSteps(Header.ProcessingFlow) - 1]),
              "bandpassbutterworth");
    // A trace from the middle of the line, for example element 23 of 46, must have changed; equal
    // counts alone would also fit a plain copy.
    EXPECT_NE(result[traces[k] / 2].Samples, input[traces[k] / 2].Samples);
  }
  std::ifstream report(dir.file("SEQUENCE.OUT"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
  for (const std::string& l : lines)
    EXPECT_NE(text.find(l), std::string::npos) << l;
}
