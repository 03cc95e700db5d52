// Whole scan runs on SEG-Y surveys, checked against segyio and numpy.
#include "datafile/ProjectTree.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportOptions.h"
#include "fixedarray/Scan3DImport.h"
#include "fixedarray/Scan3DMerge.h"
#include "fixedarray/Scan3DRun.h"
#include "fixedarray/Scan3DSettings.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"
#include "volume3d/Read3DData.h"
#include "volume3d/Volume3DState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::Dialogs;

// Runs the scan tool from the start click to the merged result on SEG-Y files and compares the
// profiles it writes with values a Python script computes independently. The fixture resets the
// process-wide controls, settings and status, because the functions under test share them as
// globals. A run test then sets the controls, hands its files over through the ChooseFiles hook
// and queues the answer to the trace increment question before the start, as the run finds both
// only there. The script leaves its expected values as text tables in the test's directory, one
// trace per row, and a test skips when the script fails.
std::vector<std::vector<double>> ReadRows(const std::string& file) {
  std::vector<std::vector<double>> rows;
  // A file that cannot be opened gives no rows instead of an error, so the row count has to be
  // checked before indexing.
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    rows.emplace_back();
    // Stops at the first token that is no number. A blank line still adds an empty row, which
    // keeps row and line numbers in step.
    for (double v; s >> v;)
      rows.back().push_back(v);
  }
  return rows;
}

// Every message of the run, for a failure's report.
std::string Shown() {
  std::string text;
  for (const auto& m : Dialogs::Shown())
    text += "[" + m.Text + "] ";
  return text;
}

// True only if the script ends with status 0. Its error output is dropped, so a missing Python
// module shows up just as false, which the tests turn into a skip.
bool Python(const std::string& arguments) {
  const std::string script = std::string(KORVEX_SOURCE_DIR) + "/tests/fixedarray/scan3d_check.py";
  return std::system(("/usr/bin/python3 " + script + " " + arguments + " 2>/dev/null").c_str()) == 0;
}

class Scan3DRun : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    Kor3DScanControls = TKor3DScanControls{};
    Scan3D = TScan3DGlobals{};
    ProcessingStatus = TProcessingStatusChannel{};
    DataImportControls = TDataImportControls{};
    ImportSettings = TImportSettings{};
    Volume3DState = TVolume3DGlobals{};
    // Both folders point into the test's own directory, so results and the script's tables lie
    // side by side.
    Settings.ProjectDirectory = dir.str();
    Settings.ProgramDataDirectory = dir.str();
    // The import dialog's state the survey needs: big-endian SEG-Y, float output.
    ImportSettings.SwapHeaderBytes = ImportSettings.SwapDataBytes = true;
    Header.DataFormatCode = 3;
    Dialogs::EnableTestMode();
    Dialogs::Reset();
  }
  // SetUp does not touch the scan hooks, so a file choice left here would answer for the next
  // test.
  void TearDown() override { Scan3DHooks = TScan3DHooks{}; }
  // The list is captured by value because the hook is called later, inside the run, when a
  // temporary passed by the caller is gone. Both string arguments are ignored.
  void Choose(const std::vector<std::string>& files) {
    Scan3DHooks.ChooseFiles = [files](const std::string&, const std::string&) { return files; };
  }
  testsupport::TempDir dir;
};

TEST_F(Scan3DRun, SmallSegyAsFiveScansEqualsSegyio) {
  const std::string samples = testsupport::SamplesDirectory();
  const std::string sgy = samples + "/segy/equinor+segyio/test-data/small.sgy";
  if (samples.empty() || !std::filesystem::exists(sgy)) GTEST_SKIP() << "sample small.sgy not present";
  if (!Python("small " + sgy + " " + dir.file("small.txt"))) GTEST_SKIP() << "/usr/bin/python3 with segyio needed";
  const auto expected = ReadRows(dir.file("small.txt"));
  ASSERT_EQ(expected.size(), 25u);
  TKor3DScanControls& c = Kor3DScanControls;
  c.DataFormatRadioGroup.ItemIndex = 6;
  c.DataAcquisitionType.ItemIndex = 0;
  ApplyScanEnablingRules();
  // Five scans of five traces, matching the 25 rows the script must deliver.
  ShowScanCounts({5, 5, 0, 0});
  c.FileNameEdit.Text = "small";
  Choose({sgy});
  // The SEG-Y file gives no trace increment: the analysis asks for it.
  Dialogs::QueueInput("0.5");
  ASSERT_TRUE(Start3DScanClick()) << Shown();
  EXPECT_EQ(Header.DataFileNames[1], Scan3DResultFileName());
  EXPECT_FALSE(Volume3DState.Volume3DInRam[0]);
  const auto traces = testsupport::ReadSyntheticProfile(Header.DataFileNames[1], true);
  ASSERT_EQ(traces.size(), 25u);
  for (std::size_t t = 0; t < 25; ++t) {
    // Ensemble numbers count the scans from 1: trace index 4 still belongs to scan 1, index 5
    // starts scan 2.
    EXPECT_EQ(traces[t].Header.EnsembleNumber, static_cast<int>(t / 5 + 1)) << t;
    // Samples are stored from index 1, hence one element more than the script's row and the shift
    // by one in the comparison.
    ASSERT_EQ(traces[t].Samples.size(), expected[t].size() + 1);
    for (std::size_t i = 0; i < expected[t].size(); ++i)
      ASSERT_NEAR(traces[t].Samples[i + 1], expected[t][i], 1e-5) << t << " " << i;
  }
  // The import names the raw file as it names every profile.
  EXPECT_EQ(platform::ExtractFileName(Header.DataFileNames[1]), "SMALL___.DAT");
}

TEST_F(Scan3DRun, CrossingSurveyMergesAsNumpyDoes) {
  if (!Python("crossing " + dir.str())) GTEST_SKIP() << "/usr/bin/python3 with numpy, scipy and segyio needed";
  const auto mean = ReadRows(dir.file("mean.txt")), maxabs = ReadRows(dir.file("maxabs.txt")),
             envelope = ReadRows(dir.file("envelope.txt"));
  ASSERT_EQ(mean.size(), 24u);
  // The unchecked box must give the mean of the crossing scans, the checked one the value of
  // larger magnitude.
  for (bool larger : {false, true}) {
    SCOPED_TRACE(larger);
    Kor3DScanControls = TKor3DScanControls{};
    TKor3DScanControls& c = Kor3DScanControls;
    c.DataFormatRadioGroup.ItemIndex = 6;
    ScanAcquisitionTypeClick(2);
    // Four times six traces in one direction and six times four in the other: both cover the same
    // 24 grid points, so the merged file has 24 traces.
    ShowScanCounts({4, 6, 6, 4});
    c.LineIncrementEdit.Text = "1";
    c.AddXYScansByXOR.Checked = larger;
    // The y-scan file is handed over first, against the alphabetical order, and the result still
    // has to match.
    Choose({dir.file("B_YSCANS.sgy"), dir.file("A_XSCANS.sgy")});
    Dialogs::QueueInput("1");
    ASSERT_TRUE(Start3DScanClick()) << Shown();
    ASSERT_TRUE(Volume3DState.ScanToolVolumeLoaded);
    EXPECT_EQ(Header.DataFileNames[2], Scan3DEnvelopeFileName());
    const auto result = testsupport::ReadSyntheticProfile(Header.DataFileNames[1], true);
    const auto second = testsupport::ReadSyntheticProfile(Header.DataFileNames[2], true);
    const auto& want = larger ? maxabs : mean;
    ASSERT_EQ(result.size(), 24u);
    ASSERT_EQ(second.size(), 24u);
    double envelopeError = 0;
    for (std::size_t j = 0; j < 24; ++j) {
      EXPECT_EQ(result[j].Header.EnsembleNumber, static_cast<int>(j / 6 + 1));
      ASSERT_EQ(result[j].Samples.size(), 301u);
      for (std::size_t i = 0; i < 300; ++i) {
        ASSERT_NEAR(result[j].Samples[i + 1], want[j][i], 1e-3) << j << " " << i;
        // The same envelope table serves both passes, so the second file must not depend on the
        // merge rule. Only the largest deviation is kept and checked once after the loop.
        envelopeError = std::max(envelopeError, std::fabs(second[j].Samples[i + 1] - envelope[j][i]));
      }
    }
    // The envelope through the program's FFT against scipy's: single
    // precision on amplitudes of about 60.
    EXPECT_LT(envelopeError, 1e-2);
    // The 3D window's reader takes the file as numpy's volume: four lines
    // of six traces, each value within the 16-bit conversion.
    std::string merged = Header.DataFileNames[1];
    // Reports 2^40 bytes as free, so loading into memory does not depend on the machine running
    // the test.
    Read3DHooks.AvailableMemory = [] { return std::uint64_t{1} << 40; };
    bool error = false;
    Read3DDataIntoRam(merged, error, 1, Volume3DState.Volume3D, 0, false);
    // Put back before an assertion can leave the test, since TearDown restores only the scan
    // hooks.
    Read3DHooks = T3DReaderHooks{};
    ASSERT_FALSE(error) << Shown();
    for (std::size_t j = 0; j < 24; ++j)
      for (std::size_t i = 0; i < 300; i += 7)
        ASSERT_NEAR(Volume3DState.Volume3D[static_cast<int>(j % 6) + 1][static_cast<int>(j / 6) + 1]
                                          [static_cast<int>(i) + 1],
                    want[j][i], 1.0)
            << j << " " << i;
  }
}

TEST_F(Scan3DRun, CancelDuringProcessingStopsTheRun) {
  if (!Python("crossing " + dir.str())) GTEST_SKIP() << "/usr/bin/python3 with numpy, scipy and segyio needed";
  TKor3DScanControls& c = Kor3DScanControls;
  c.DataFormatRadioGroup.ItemIndex = 6;
  ScanAcquisitionTypeClick(2);
  ShowScanCounts({4, 6, 6, 4});
  c.Dewow.Checked = true;
  c.SubtractDCShift.Checked = true;
  Choose({dir.file("A_XSCANS.sgy"), dir.file("B_YSCANS.sgy")});
  Dialogs::QueueInput("1");
  // Set beforehand so that the two outcomes differ: a cancelled run leaves the flag alone, a
  // finished one clears it.
  Volume3DState.Volume3DInRam[0] = true;
  // The Cancel button pressed while the flow runs.
  ProcessingStatus.OnProcessMessages = [] {
    // Waits for the first memo line, so the cancel arrives when work has begun and not before the
    // start.
    if (ProcessingStatus.Memo1.Count() > 0) ProcessingStatus.CancelRequested = true;
  };
  EXPECT_FALSE(Start3DScanClick());
  // Without this the second run would be cancelled too. CancelRequested is not reset here, so the
  // run itself has to get rid of the old request.
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(Volume3DState.Volume3DInRam[0]) << "nothing is handed to the 3D window";
  // The envelope file serves as the sign of a completed merge: absent after the cancel, present
  // after the full run.
  EXPECT_FALSE(std::filesystem::exists(Scan3DEnvelopeFileName()));
  EXPECT_FALSE(ProcessingStatus.Visible());
  // The same run without the Cancel is whole.
  Dialogs::QueueInput("1");
  EXPECT_TRUE(Start3DScanClick()) << Shown();
  EXPECT_FALSE(Volume3DState.Volume3DInRam[0]);
  EXPECT_TRUE(std::filesystem::exists(Scan3DEnvelopeFileName()));
  // These files carry no nominal frequency: the dewow, whose window comes
  // from it, is left out with a word instead of zeroing the traces.
  EXPECT_NE(Shown().find("subtract-mean(dewow) needs the nominal frequency of the data - the step is left out"),
            std::string::npos);
}

TEST_F(Scan3DRun, TooManyFilesForTheFileTableAreRefusedBeforeConverting) {
  std::vector<std::string> files;
  // The inclusive bound makes one name more than the table holds, 3001 against 3000. The files are
  // never created, since the refusal must come before one is opened.
  for (int n = 0; n <= kMaxScanTableFiles; ++n)
    files.push_back(dir.file("F" + std::to_string(n) + ".DT"));
  Kor3DScanControls.DataFormatRadioGroup.ItemIndex = 8;
  Choose(files);
  bool error = false;
  ImportScanFiles(error);
  EXPECT_TRUE(error);
  EXPECT_EQ(Dialogs::LastText(), "too many files for this survey: 3001 (at most 3000)");
  EXPECT_FALSE(std::filesystem::exists(dir.file("ROHDATA/Scan3DFile.DAT")));
  // A missing project folder is said before any file choice.
  Settings.ProjectDirectory = dir.file("gone");
  // The hook still offers the 3001 names, so getting the folder message shows that the folder is
  // checked first.
  ImportScanFiles(error);
  EXPECT_TRUE(error);
  EXPECT_EQ(Dialogs::LastText(),
            "actual working directory does not exist - please change it within the working directory box");
}

} // namespace
