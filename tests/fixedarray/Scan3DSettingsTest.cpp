// The scan tool's settings file, enabling rules, small handlers, names and
// the ordering of the imported files.
#include "base/NumberText.h"
#include "fixedarray/Scan3DImport.h"
#include "fixedarray/Scan3DSettings.h"
#include "graphics/Palettes.h"
#include "graphics/PlotOptionsState.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::Dialogs;

// Checks the parts of the scan tool that work without a full run: the settings file, the rules
// that enable controls, the base name of the result, and the counting and ordering of input files.
// The fixture resets the shared globals and keeps the settings file in a temporary directory. The
// file tests save through SaveScanSettings, edit the text with Lines and WriteLines, and load it
// again to see which controls and globals change. Line positions matter throughout, as the file is
// read by position: index n in a test is line n + 1 of the file.
class Scan3DSettings : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    Kor3DScanControls = TKor3DScanControls{};
    Scan3D = TScan3DGlobals{};
    PlotOptionsGlobals = TPlotOptionsGlobals{};
    Settings.ProgramDataDirectory = dir.str();
    Settings.ProjectDirectory = dir.str();
    // Only palettes 1 to 10 get a name here. The palette tests rely on 9 being usable and 20 being
    // empty.
    for (int p = 1; p <= 10; ++p)
      Palettes.ColorPalettes[p].Name = "palette" + std::to_string(p);
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    std::ifstream in(ScanSettingsFileName());
    for (std::string l; std::getline(in, l);) {
      // The file ends its lines with CR LF and getline removes only the LF, so the CR is cut off
      // to compare plain text.
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
    return lines;
  }
  // Replaces the whole settings file, with the CR LF that Lines strips again, so a shortened list
  // gives a shortened file.
  void WriteLines(const std::vector<std::string>& lines) {
    std::ofstream out(ScanSettingsFileName());
    for (const std::string& l : lines)
      out << l << "\r\n";
  }
  testsupport::TempDir dir;
};

// The width is fixed: a sign or blank, one digit, the point, 14 decimals, the E, its sign and four
// exponent digits make 1+1+1+14+1+1+4 = 23 characters.
TEST_F(Scan3DSettings, RealsTakeTheTwentyThreeCharacterScientificField) {
  EXPECT_EQ(ScanSettingsReal(0.1), " 1.00000000000000E-0001");
  EXPECT_EQ(ScanSettingsReal(-2500), "-2.50000000000000E+0003");
  EXPECT_EQ(ScanSettingsReal(0), " 0.00000000000000E+0000");
  EXPECT_EQ(ScanSettingsReal(1e-5).size(), 23u);
}

// Sets many controls, saves, wipes the globals and loads. A control that is not written or not
// read back would show its default instead of the value set here.
TEST_F(Scan3DSettings, TheSixtyOneLinesComeBackAsTheyWereWritten) {
  TKor3DScanControls& c = Kor3DScanControls;
  c.DataFormatRadioGroup.ItemIndex = 6;
  c.DataAcquisitionType.ItemIndex = 2;
  c.TracesXScanEdit.Text = "40";
  c.TracesYScanEdit.Text = "50";
  c.NumberXScanEdit.Text = "5";
  c.NumberYScanEdit.Text = "4";
  c.LineIncrementEdit.Text = "0.25";
  c.VelocityEdit.Text = "0.08";
  c.FrequencyEdit.Text = "400";
  c.GainDampingEdit.Text = "1.5";
  c.AddXYScansByXOR.Checked = true;
  c.Dewow.Checked = true;
  c.Gain.Checked = true;
  c.MigrationRadioGroup.ItemIndex = 2;
  c.StaticCorrectionGroup.ItemIndex = 1;
  c.TimeCut.Checked = true;
  c.TimeCutEdit.Text = "35.5";
  c.CompressInScanDirection.Checked = true;
  c.CompressInScanDirectionEdit.Text = "3";
  c.FlipEverySecondScan.Checked = true;
  c.FlipEverySecondScanEdit.Text = "2";
  c.IDSOldFormat.Checked = true;
  c.DistanceDimensionGroupBox.ItemIndex = 1;
  c.InputScalingEdit.Text = "2";
  PlotOptionsGlobals.Scan3DPaletteIndex = 9;
  // Moves the dewow panel above the static correction panel, so the file also has a changed panel
  // order to carry.
  SpeedCorrectionDownClick();
  ASSERT_TRUE(SaveScanSettings());
  const std::vector<std::string> written = Lines();
  ASSERT_EQ(written.size(), 61u);
  EXPECT_EQ(written[6], " 2.50000000000000E-0001");
  EXPECT_EQ(written[30], "9");
  EXPECT_EQ(written[42], written[40]) << "line 43 repeats line 41";

  // A copy rather than a reference, since the controls are wiped next and the panel position is
  // compared with it later.
  const TKor3DScanControls saved = Kor3DScanControls;
  Kor3DScanControls = TKor3DScanControls{};
  Scan3D = TScan3DGlobals{};
  // Differs from the saved 9, so the 9 expected below can only come from the file.
  PlotOptionsGlobals.Scan3DPaletteIndex = 3;
  ASSERT_TRUE(LoadScanSettings());
  const TKor3DScanControls& l = Kor3DScanControls;
  EXPECT_EQ(l.DataFormatRadioGroup.ItemIndex, 6);
  EXPECT_EQ(l.DataAcquisitionType.ItemIndex, 2);
  EXPECT_EQ(l.TracesYScanEdit.Text, "50");
  EXPECT_EQ(l.NumberYScanEdit.Text, "4");
  EXPECT_EQ(l.LineIncrementEdit.Text, "0.25");
  EXPECT_EQ(l.VelocityEdit.Text, "0.08");
  EXPECT_EQ(l.GainDampingEdit.Text, "1.5");
  EXPECT_TRUE(l.AddXYScansByXOR.Checked && l.Dewow.Checked && l.Gain.Checked && l.TimeCut.Checked);
  EXPECT_EQ(l.MigrationRadioGroup.ItemIndex, 2);
  EXPECT_EQ(l.StaticCorrectionGroup.ItemIndex, 1);
  EXPECT_EQ(l.TimeCutEdit.Text, "35.5");
  EXPECT_EQ(l.CompressInScanDirectionEdit.Text, "3");
  EXPECT_EQ(l.FlipEverySecondScanEdit.Text, "2");
  EXPECT_TRUE(l.IDSOldFormat.Checked && l.FlipEverySecondScan.Checked);
  EXPECT_EQ(l.DistanceDimensionGroupBox.ItemIndex, 1);
  EXPECT_EQ(PlotOptionsGlobals.Scan3DPaletteIndex, 9);
  EXPECT_LT(l.DewowTop, l.StaticCorrectionTop) << "the dewow panel comes back above";
  EXPECT_EQ(l.DewowTop, saved.DewowTop);
  // A successful load hides the working directory group; with no settings file it stays visible.
  EXPECT_FALSE(l.WorkingDirectory.Visible);
  ASSERT_TRUE(SaveScanSettings());
  // Saving what was loaded must give the same 61 lines, so repeated load and save cycles do not
  // drift.
  EXPECT_EQ(Lines(), written);
}

// Loads the same edited lines cut at 30, at 56 and in full, then with broken entries. The controls
// are not reset between the three cuts, so each load shows what its additional lines bring.
TEST_F(Scan3DSettings, ShorterOrBrokenFilesSetOnlyWhatTheyHold) {
  TKor3DScanControls& c = Kor3DScanControls;
  ASSERT_TRUE(SaveScanSettings());
  std::vector<std::string> full = Lines();
  full[1] = "3";
  full[3] = "77";
  full[10] = "0";   // ProcessXYScansIndependently
  full[45] = "1";   // TimeCut
  full[55] = "500"; // migration top
  full[56] = "100"; // gain top above it
  // An older file of 30 lines: line 46 and the panels stay.
  WriteLines({full.begin(), full.begin() + 30});
  ASSERT_TRUE(LoadScanSettings());
  EXPECT_EQ(c.DataAcquisitionType.ItemIndex, 3);
  EXPECT_EQ(c.TracesYScanEdit.Text, "77");
  EXPECT_FALSE(c.ProcessXYScansIndependently.Checked);
  EXPECT_FALSE(c.TimeCut.Checked);
  EXPECT_LT(c.MigrationTop, c.GainTop);
  // Ending right after line 56: the gain top counts as 32000, no move.
  WriteLines({full.begin(), full.begin() + 56});
  ASSERT_TRUE(LoadScanSettings());
  EXPECT_TRUE(c.TimeCut.Checked);
  EXPECT_LT(c.MigrationTop, c.GainTop);
  EXPECT_TRUE(c.SpeedPickDown.Visible);
  // The whole file moves the migration panel below the gain panel.
  WriteLines(full);
  ASSERT_TRUE(LoadScanSettings());
  // Now both tops are there, 500 for migration and 100 for gain, so migration belongs below.
  EXPECT_GT(c.MigrationTop, c.GainTop);
  EXPECT_TRUE(c.SpeedPickUp.Visible && !c.SpeedPickDown.Visible);

  // A line that is no number ends the reading there; an index outside its
  // group keeps the item; a count is clamped to the spin edit's range.
  Kor3DScanControls = TKor3DScanControls{};
  std::vector<std::string> broken = full;
  broken[0] = "17";
  broken[2] = "5000";
  broken[7] = "abc";
  WriteLines(broken);
  Settings.PlotVelocity = 0.1f;
  Header.NominalFrequency = 1000;
  ASSERT_TRUE(LoadScanSettings());
  // The 17 names no item of the format group, so the item stays at the default 0.
  EXPECT_EQ(c.DataFormatRadioGroup.ItemIndex, 0);
  EXPECT_EQ(c.TracesXScanEdit.Text, "2048");
  EXPECT_FLOAT_EQ(Settings.PlotVelocity, 0.1f);
  EXPECT_FLOAT_EQ(Header.NominalFrequency, 1000);
  EXPECT_TRUE(c.ProcessXYScansIndependently.Checked) << "lines after the broken one are not read";
}

TEST_F(Scan3DSettings, PaletteOutsideTheTableOrEmptyBecomesSix) {
  for (const char* palette : {"0", "51", "20"}) {
    SCOPED_TRACE(palette);
    // A usable palette other than 6, so the 6 expected after loading has to be the replacement.
    PlotOptionsGlobals.Scan3DPaletteIndex = 2;
    ASSERT_TRUE(SaveScanSettings());
    std::vector<std::string> lines = Lines();
    lines[30] = palette;
    WriteLines(lines);
    ASSERT_TRUE(LoadScanSettings());
    EXPECT_EQ(PlotOptionsGlobals.Scan3DPaletteIndex, 6);
  }
}

TEST_F(Scan3DSettings, MissingFileKeepsTheControlsAndTheWorkingDirectoryGroup) {
  Kor3DScanControls.TracesXScanEdit.Text = "12";
  EXPECT_FALSE(LoadScanSettings());
  EXPECT_EQ(Kor3DScanControls.TracesXScanEdit.Text, "12");
  EXPECT_TRUE(Kor3DScanControls.WorkingDirectory.Visible);
}

// Clicks through pairs of format and acquisition type, then checks three rules that tie single
// check boxes together.
TEST_F(Scan3DSettings, EnablingRulesFollowFormatAndType) {
  Dialogs::EnableTestMode();
  // One row gives the clicked format and type, the type left afterwards, the message, and which
  // groups of controls end up enabled. Format 7 turns types 3 and 4 into 2, and format 8 turns
  // type 2 into 0.
  struct Case {
    int format, type;
    int typeAfter;
    const char* message;
    bool xFields, yFields, bothParts, flipSorting, lineIncrement;
  } cases[] = {
      {0, 0, 0, "", true, false, false, false, true},
      {0, 1, 1, "", false, true, false, false, true},
      {0, 2, 2, "", true, true, true, false, false},
      {0, 3, 3, "", true, false, true, false, true},
      {7, 3, 2, "this acquisition type not allowed for Mala rd6 data", false, false, true, true, false},
      {7, 4, 2, "this acquisition type not allowed for Mala rd6 data", false, false, true, true, false},
      {8, 2, 0, "this acquisition type not allowed for IDS fixed array data", false, false, false, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.format) + "/" + std::to_string(k.type));
    // Clears the last message; rows without one expect an empty text and would otherwise see that
    // of an earlier row.
    Dialogs::Reset();
    Kor3DScanControls = TKor3DScanControls{};
    TKor3DScanControls& c = Kor3DScanControls;
    // Set before the format click, because the click judges the type it finds and may replace it.
    c.DataAcquisitionType.ItemIndex = k.type;
    ScanFormatClick(k.format);
    EXPECT_EQ(c.DataAcquisitionType.ItemIndex, k.typeAfter);
    EXPECT_EQ(Dialogs::LastText(), k.message);
    EXPECT_EQ(c.NumberXScanEdit.Enabled, k.xFields);
    EXPECT_EQ(c.TracesYScanEdit.Enabled, k.yFields);
    EXPECT_EQ(c.AddXYScansByXOR.Enabled, k.bothParts);
    EXPECT_EQ(c.FlipSortingXScans.Enabled, k.flipSorting);
    EXPECT_EQ(c.LineIncrementEdit.Enabled, k.lineIncrement);
    EXPECT_EQ(c.MalaReadBaseline.Enabled, k.format == 0);
  }
  // rd6 locks "interpolate scan to trace increment" on.
  Kor3DScanControls = TKor3DScanControls{};
  ScanFormatClick(7);
  EXPECT_TRUE(Kor3DScanControls.DifferentLineIncrement.Checked);
  EXPECT_FALSE(Kor3DScanControls.DifferentLineIncrement.Enabled);
  // Baseline with crossing scans is refused with its message.
  Kor3DScanControls = TKor3DScanControls{};
  Kor3DScanControls.MalaReadBaseline.Checked = true;
  Dialogs::Reset();
  // The box is checked first, so choosing type 2 meets the conflict, clears the box and says why.
  ScanAcquisitionTypeClick(2);
  EXPECT_FALSE(Kor3DScanControls.MalaReadBaseline.Checked);
  EXPECT_EQ(Dialogs::LastText(), "baseline correction not allowed for parallel x and y-scans");
  // Flipping every second scan processes the parts independently.
  Kor3DScanControls.ProcessXYScansIndependently.Checked = false;
  Kor3DScanControls.FlipEverySecondScan.Checked = true;
  FlipEverySecondScanClick();
  EXPECT_TRUE(Kor3DScanControls.ProcessXYScansIndependently.Checked);
}

TEST_F(Scan3DSettings, FileNameEditSaysWhenTheFileExists) {
  std::filesystem::create_directories(dir.file("ROHDATA"));
  testsupport::WriteText(dir.file("ROHDATA/survey.dat"), "x");
  // Blanks and tabs are taken out before the name is looked up, so "sur vey" with a tab finds
  // survey.dat in ROHDATA.
  ScanFileNameChange("sur vey\t");
  EXPECT_EQ(Kor3DScanControls.FileNameEdit.Text, "survey");
  EXPECT_EQ(Kor3DScanControls.FileNameExistLabel.Caption, "file already exists");
  ScanFileNameChange("other");
  EXPECT_EQ(Kor3DScanControls.FileNameExistLabel.Caption, "");
  DistanceDimensionClick(1);
  EXPECT_EQ(Kor3DScanControls.VelocityLabel.Caption, "velocity [ft/ns]:");
}

// A name is padded with underscores to 8 characters and cut at 20: "ab" gets six of them, and the
// 25 letters lose their last five.
TEST_F(Scan3DSettings, TheBaseNameIsSafeCutAndPadded) {
  EXPECT_EQ(ScanManualFileName(""), "Scan3DFile");
  EXPECT_EQ(ScanManualFileName("ab"), "ab______");
  EXPECT_EQ(ScanManualFileName("abcdefghijklmnopqrstuvwxy"), "abcdefghijklmnopqrst");
  // A typed path stays one name inside ROHDATA.
  EXPECT_EQ(ScanManualFileName("../../etc/passwd"), "passwd__");
  // Nothing usable is left of this name, so the default takes its place as it does for an empty
  // edit.
  EXPECT_EQ(ScanManualFileName(".."), "Scan3DFile");
}

TEST_F(Scan3DSettings, NumberEditsThatAreNoNumberEndTheAction) {
  Kor3DScanControls.VelocityEdit.Text = "0.12";
  Kor3DScanControls.FrequencyEdit.Text = "";
  Header.NominalFrequency = 250;
  ReadScanParameters();
  EXPECT_FLOAT_EQ(Settings.PlotVelocity, 0.12f);
  EXPECT_FLOAT_EQ(Header.NominalFrequency, 250) << "an empty edit leaves the global";
  // Written with two letters O instead of zeros. Text that is no number throws, whereas an empty
  // edit is skipped.
  Kor3DScanControls.FrequencyEdit.Text = "4OO";
  EXPECT_THROW(ReadScanParameters(), EConvertError);
}

TEST_F(Scan3DSettings, FilesAreCombinedInTheirOrder) {
  // Format 7 combines the files in descending order of name, format 4 in ascending order. Names
  // come back in upper case and without the folder.
  EXPECT_EQ(SimpleScanFileOrder({"/d/b.rd6", "/d/c.rd6", "/d/a.rd6"}, 7),
            (std::vector<std::string>{"C.RD6", "B.RD6", "A.RD6"}));
  EXPECT_EQ(SimpleScanFileOrder({"/d/b.dt", "/d/a.dt"}, 4), (std::vector<std::string>{"A.DT", "B.DT"}));
  // Fixed-array files of both directions: counted apart, the longest file
  // of each direction, ordered by direction and cross position as a number.
  const std::vector<TScanFileInfo> files = {
      {"Y1.DT", "Y", 0, 3, 50}, {"X10.DT", "X", 0, 10, 40}, {"X5.DT", "X", 0, 5, 42},
      {"XM.DT", "X", 0, -2.5, 41}, {"Y2.DT", "Y", 0, 1, 55},
  };
  // The longest x file has 42 traces and the longest y file 55, and these become the trace counts.
  const TScanFileCount n = CountScanFiles(files, 2, 0.05);
  EXPECT_EQ(n.NX, 3);
  EXPECT_EQ(n.TX, 42);
  EXPECT_EQ(n.NY, 2);
  EXPECT_EQ(n.TY, 55);
  // By position the x files run -2.5, 5, 10; as names, X10 would come before X5. The y files
  // follow, position 1 before 3.
  EXPECT_EQ(n.Order, (std::vector<std::string>{"XM.DT", "X5.DT", "X10.DT", "Y2.DT", "Y1.DT"}));
  // The x positions span 10 + 2.5 = 12.5 over two gaps, which gives 6.25.
  EXPECT_DOUBLE_EQ(n.LineIncrement, 12.5 / 2);
  EXPECT_EQ(ScanSortKey(files[2], false), "X________5.000000_X5.DT");
  // Scans that start later lengthen the scan (types 0 and 1).
  const TScanFileCount later = CountScanFiles({{"A", "X", 0.0, 0, 20}, {"B", "X", 0.5, 1, 20}}, 0, 0.05);
  // Scan B starts 0.5 later, which is 10 traces at an increment of 0.05, so the 20 traces grow to
  // 30.
  EXPECT_EQ(later.TX, 30);
  EXPECT_DOUBLE_EQ(later.SmallestStart, 0.0);
  // Two polarizations: both halves counted, then halved.
  const TScanFileCount pol = CountScanFiles(
      {{"A", "X", 0, 0, 10, false}, {"B", "X", 0, 1, 10, false}, {"C", "X", 0, 0, 10, true}, {"D", "X", 0, 1, 10, true}},
      3, 0.05);
  // Four x files make two per polarization. The order still lists all four, first those flagged
  // false, then those flagged true.
  EXPECT_EQ(pol.NX, 2);
  EXPECT_EQ(pol.Order, (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(Scan3DSettings, ProposalOfTheAnalyseButtons) {
  // 4000 traces in 10 files give the average of 400 in the text.
  EXPECT_EQ(ScanCountProposalText(10, 4000),
            "nr.of 2D-files: 10- average nr.of traces per file: 400 - do you want to take over these values?");
}

} // namespace
