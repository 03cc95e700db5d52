/*
 * Drives the import start routine through scripted dialogs and checks the messages, the file list
 * and the files left in ROHDATA. The fixture builds a temporary project, resets the shared globals
 * and opens the import dialog. A test then sets the dialog's fields, queues a file choice and
 * starts the run, which pops that choice when it opens its file dialog. Anything the run will ask
 * must therefore be queued before the start. Other tests call the list builder, the direct import
 * or the report copy on their own. Results come back through global state, so the fixture's reset
 * order matters.
 */
#include "exchange/ImportRun.h"

#include "ImportDialogFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportFormatTable.h"
#include "exchange/ImportOptions.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FileFaults.h"
#include "platform/TextFile.h"
#include "shell/StartupState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using platform::Dialogs;
namespace fs = std::filesystem;

namespace {

// "FREE XXBIT" 32-bit little-endian traces without headers: sample j of
// trace k is k * 100 + j (both from 1).
std::vector<unsigned char> FreeInt32File(int traces, int samples) {
  // The value tells trace and sample apart as long as samples stays below 100: trace 2, sample 3
  // is 203. With 100 samples or more, the end of one trace would repeat values of the next.
  std::vector<unsigned char> b;
  for (int k = 1; k <= traces; ++k)
    for (int j = 1; j <= samples; ++j) {
      // Shifting the value out byte by byte fixes the little-endian order whatever the host's own
      // order is. 203 becomes CB 00 00 00.
      const auto v = static_cast<std::uint32_t>(k * 100 + j);
      for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
  return b;
}

// Gives a test an opened import dialog over a fresh project folder, and records which file dialogs
// were opened and how the module windows were switched.
class ImportRunTest : public ::testing::Test {
protected:
  // The globals are cleared before the project is made and the dialog is created, because both
  // work on them. A test that sets a field directly does so after this, on top of the dialog's own
  // defaults.
  void SetUp() override {
    importdialogtest::ResetImportDialogGlobals();
    ProjectTree = TProjectTreeGlobals{};
    PlotSettings = TPlotSettings{};
    ProcessingStatus = TProcessingStatusChannel{};
    ConversionRun = TConversionRun{};
    ImportEngineHooks = TImportEngineHooks{};
    importdialogtest::MakeProject(dir, {"ROHDATA", "ORIGINAL", "ASCII"});
    // The file dialogs are expected to open in this folder, so it is set before the dialog exists.
    Settings.ImportDirectory = Original("");
    ImportRunHooks.LoadDialogFiles = nullptr;
    // The hook holds this fixture's address while the hook table is global. It has to be installed
    // anew for the fixture object of the running test, as is done here.
    ImportRunHooks.EnableModuleWindows = [this](bool enabled) { enableCalls.push_back(enabled); };
    ImportDialogCreate();
    ImportDialogShowInteractive();
    ImportDialogActivate();
    // Drops whatever was shown while the dialog was being built, so that a test's checks for
    // "nothing shown" or "last text" cover its own steps only.
    Dialogs::Reset();
  }
  void TearDown() override { Dialogs::Reset(); }

  // An empty name gives the folder itself without a trailing slash, which is the form the expected
  // directories are compared in.
  std::string Original(const std::string& name) const {
    return name.empty() ? dir.file("ORIGINAL") : dir.file("ORIGINAL/" + name);
  }
  static TDataImportControls& D() { return DataImportControls; }

  // The next open dialog: what it was set up with, and the files chosen.
  void Choose(const std::vector<std::string>& files) {
    // The lambda runs later, inside the conversion start, so it takes the file list by value. It
    // copies the dialog before filling in Files, which keeps the filter, folder and multi-select
    // flag as the run had set them. An empty list plays the user's cancel.
    Dialogs::QueueModal("OpenDialog1", [this, files] {
      dialogs.push_back(ImportRunState.OpenDialog1);
      ImportRunState.OpenDialog1.Files = files;
      return files.empty() ? int(platform::mrCancel) : int(platform::mrOk);
    });
  }

  // Directory iteration has no defined order, so the names are sorted. Two snapshots of the same
  // folder then compare equal.
  std::vector<std::string> RawFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path() / "ROHDATA"))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A "FREE XXBIT" 32-bit conversion of 4 samples per trace, named after
  // the file.
  void SetUpFreeBinary() {
    // Both header sizes are zero because FreeInt32File writes bare samples. Four samples of 4
    // bytes make 16 bytes a trace, so a file for 3 traces has 48 bytes and the import must find
    // exactly 3.
    InputFormatBoxChange("FREE XXBIT");
    D().FreeBitGroup.ItemIndex = 2;
    D().FileHeaderEdit.Text = "0";
    D().TraceHeaderEdit.Text = "0";
    D().SampleNumberEdit.Text = "4";
    D().TimeIncrementEdit.Text = "1";
    D().XStartEdit.Text = "0";
    D().XEndEdit.Text = "10";
    D().CheckExistingFilesButton.Checked = false;
    // The output name follows the input file here, which lets a second import of LINE1.BIN hit the
    // profile of the first.
    FileNameSpecBoxChange("original name");
  }

  testsupport::TempDir dir;
  // Copies of the open dialog in the order they appeared, taken before the choice was entered.
  std::vector<TImportOpenDialog> dialogs;
  // Arguments of the window-enabling hook in call order. A run that disabled the windows and gave
  // them back leaves false, true.
  std::vector<bool> enableCalls;
};

// The format name is tested first: no file dialog opens, and the start button's down state is
// released again.
TEST_F(ImportRunTest, NoFormatNameStopsBeforeAnyDialog) {
  Settings.ImportFormatName.clear();
  StartConversionClick();
  EXPECT_EQ(Dialogs::LastText(), "no input format specified - please enter wanted input format");
  EXPECT_TRUE(Dialogs::ModalsRun().empty());
  EXPECT_FALSE(ImportRunState.StartConversionDown);
}

// Direction and constant both stand at X, which the header check rejects. It comes ahead of the
// file dialog, so no choice needs to be queued.
TEST_F(ImportRunTest, HeaderCheckFailureStopsBeforeTheFileChoice) {
  InputFormatBoxChange("SEGY");
  ProfConstBoxChange("X");
  StartConversionClick();
  EXPECT_EQ(Dialogs::LastText(), "profile direction = profile constant - please change");
  EXPECT_TRUE(Dialogs::ModalsRun().empty());
}

// A typed name that no reader answers to is noticed late: the one queued dialog has already run
// and the windows are already disabled. The test fixes that the run still enables them again and
// leaves ROHDATA empty.
TEST_F(ImportRunTest, TypedUnknownFormatIsAnsweredAfterTheFileChoice) {
  testsupport::WriteAllBytes(Original("a.dat"), FreeInt32File(2, 4));
  InputFormatBoxChange("SEGYX");
  Choose({Original("a.dat")});
  StartConversionClick();
  ASSERT_EQ(Dialogs::ModalsRun().size(), 1u);
  EXPECT_EQ(Dialogs::LastText(), "sorry format SEGYX is not implemented until now");
  EXPECT_EQ(Dialogs::Shown().back().Type, platform::TMsgDlgType::Warning);
  EXPECT_TRUE(ImportRunState.ImportFailed);
  EXPECT_TRUE(RawFiles().empty());
  // The module windows were disabled for the run and enabled again.
  EXPECT_EQ(enableCalls, (std::vector<bool>{false, true}));
}

// The queued choice cancels, so the loop looks only at how the dialog was prepared. Multi-select
// and the extra list-file filter appear for SEGY with parallel lines but not for 3D-Radar with the
// same sequence. A geometry filelist starts in ASCII instead of the import folder.
TEST_F(ImportRunTest, TheOpenDialogFollowsTheSequenceAndFormat) {
  struct Case {
    const char* Format;
    const char* Sequence;
    bool Multiple;
    std::string Filter;
    std::string Folder;
  };
  const std::string segy = GetImportFileFilter("SEGY", false);
  const Case cases[] = {
      {"SEGY", "no", false, segy, Original("")},
      {"SEGY", "parallel lines", true, segy + "|file list|*.lst", Original("")},
      // The "3dr-format" box is checked as the dialog is built.
      {"3D-Radar", "parallel lines", false, "3D-Radar 3dr files|*.3dr|original data|*.*", Original("")},
      {"SEGY", "multi components", false, "multi components geometry files|multicomponents.*", Original("")},
      {"SEGY", "geometry filelist", false, "geometry files|geometry.*", dir.file("ASCII") + "/"},
  };
  for (const Case& c : cases) {
    // Copies from the previous case must go, or the size check and index 0 below would refer to
    // the wrong dialog.
    dialogs.clear();
    InputFormatBoxChange(c.Format);
    // Queued before the sequence changes, since changing it can raise the question at once.
    Dialogs::QueueAnswer(platform::mrNo); // the geometry-sequence question
    ConvSequBoxChange(c.Sequence);
    Choose({});
    StartConversionClick();
    ASSERT_EQ(dialogs.size(), 1u) << c.Format << " " << c.Sequence;
    EXPECT_EQ(dialogs[0].AllowMultiSelect, c.Multiple) << c.Sequence;
    EXPECT_EQ(dialogs[0].Filter, c.Filter) << c.Sequence;
    EXPECT_EQ(dialogs[0].InitialDir, c.Folder) << c.Sequence;
  }
}

// With a geometry file the first dialog asks for that file. Cancelling it must end the run without
// a second dialog, without a message and before the module windows are touched.
TEST_F(ImportRunTest, GeometryFileIsChosenFirstAndCancellingEndsQuietly) {
  InputFormatBoxChange("SEGY");
  Dialogs::QueueAnswer(platform::mrNo);
  ConvSequBoxChange("geometry file");
  // Clears the geometry question raised by the sequence change, so the later check for no messages
  // concerns the run itself.
  Dialogs::Reset();
  Choose({});
  StartConversionClick();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].Filter, "geometry files|geometry.*");
  EXPECT_TRUE(Dialogs::Shown().empty());
  EXPECT_TRUE(enableCalls.empty());
}

// Answering no keeps the plain text order, where a10.dat precedes a9.dat because '1' sorts before
// '9'. Answering yes orders by length first: b.dat has 5 characters, a9.dat 6 and a10.dat 7. Names
// of equal length raise no question. The folder is stripped from the stored names in all three
// calls.
TEST_F(ImportRunTest, NamesOfDifferentLengthsMayBeResorted) {
  const std::vector<std::string> chosen = {Original("b.dat"), Original("a9.dat"), Original("a10.dat")};
  StartupState.ConversionSequence = "parallel lines";
  Dialogs::QueueAnswer(platform::mrNo);
  ASSERT_TRUE(BuildImportFileList(chosen));
  EXPECT_EQ(Dialogs::LastText(),
            "filenames have different lengths - sorting may be incorrect - resort based on filenamelengths?");
  EXPECT_EQ(ImportSettings.MultiFileList, (std::vector<std::string>{"a10.dat", "a9.dat", "b.dat"}));
  EXPECT_EQ(ImportSettings.MultiFileCount, 3);

  Dialogs::QueueAnswer(platform::mrYes);
  ASSERT_TRUE(BuildImportFileList(chosen));
  EXPECT_EQ(ImportSettings.MultiFileList, (std::vector<std::string>{"b.dat", "a9.dat", "a10.dat"}));

  Dialogs::Reset();
  ASSERT_TRUE(BuildImportFileList({Original("b2.dat"), Original("a1.dat")}));
  EXPECT_TRUE(Dialogs::Shown().empty());
  EXPECT_EQ(ImportSettings.MultiFileList, (std::vector<std::string>{"a1.dat", "b2.dat"}));
}

// List files are read line by line into the file list. The cases cover blanks, the upper limit, a
// file that is missing and a sequence that does not read lists at all.
TEST_F(ImportRunTest, ListFiles) {
  StartupState.ConversionSequence = "parallel lines";
  // Blanks and tabs go even from inside a name, so " a 1.dat" becomes a1.dat. The empty line adds
  // no entry.
  testsupport::WriteText(Original("in.lst"), " a 1.dat\r\n\r\n\tb.dat\r\n");
  ASSERT_TRUE(BuildImportFileList({Original("in.lst")}));
  EXPECT_EQ(ImportSettings.MultiFileList, (std::vector<std::string>{"a1.dat", "b.dat"}));

  std::string many;
  // 5003 names run from f0 to f5002. The limit keeps the first 5000, so f4999.dat is the last, and
  // the message comes once rather than once per surplus line. The call still succeeds with the
  // shortened list. The upper-case ending LST shows that the list file is recognised whatever its
  // case.
  for (int i = 0; i < 5003; ++i)
    many += "f" + std::to_string(i) + ".dat\n";
  testsupport::WriteText(Original("many.LST"), many);
  Dialogs::Reset();
  ASSERT_TRUE(BuildImportFileList({Original("many.LST")}));
  EXPECT_EQ(ImportSettings.MultiFileCount, 5000);
  EXPECT_EQ(ImportSettings.MultiFileList.back(), "f4999.dat");
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, "max number of 5000 datasets reached");

  Dialogs::Reset();
  // A list that cannot be opened returns false, which is how the caller learns not to go on. The
  // message carries the full path and an abort button.
  EXPECT_FALSE(BuildImportFileList({Original("missing.lst")}));
  EXPECT_EQ(Dialogs::LastText(), "error during assigning list file " + Original("missing.lst"));
  EXPECT_EQ(Dialogs::Shown().back().Buttons, platform::mbAbort);

  // With the sequence "no" a list file is an ordinary input file.
  StartupState.ConversionSequence = "no";
  ASSERT_TRUE(BuildImportFileList({Original("in.lst")}));
  EXPECT_EQ(ImportSettings.MultiFileList, (std::vector<std::string>{"in.lst"}));
}

// 77 letters plus ".dat" make 81 characters, one above the limit. The name comes from a list file,
// so the check has to cover names the file dialog never saw.
TEST_F(ImportRunTest, OverLongListEntryStopsTheRun) {
  SetUpFreeBinary();
  ConvSequBoxChange("parallel lines");
  const std::string longName = std::string(77, 'x') + ".dat";
  ASSERT_EQ(longName.size(), 81u);
  testsupport::WriteText(Original("in.lst"), longName + "\r\n");
  Choose({Original("in.lst")});
  StartConversionClick();
  EXPECT_EQ(Dialogs::LastText(),
            "length of original filename (without path) must not exceed 80 characters - please check");
  EXPECT_TRUE(RawFiles().empty());
  // The run may stop before or after it disables the windows. Either is accepted, as long as the
  // last call, if there was one, enabled them.
  EXPECT_TRUE(enableCalls.empty() || enableCalls.back());
}

// The full path of a good import: file choice, conversion, data and parameter file in ROHDATA,
// then display. The 48 input bytes at 16 bytes a trace give the expected 3 traces.
TEST_F(ImportRunTest, FreeBinaryFileIsConvertedAndShown) {
  testsupport::WriteAllBytes(Original("LINE1.BIN"), FreeInt32File(3, 4));
  SetUpFreeBinary();
  std::vector<int> shown;
  // Records the slot passed for display. The single entry 1 below shows that the profile was
  // handed over once, in the first slot.
  ImportEngineHooks.ShowImportedProfile = [&shown](int slot) { shown.push_back(slot); };
  Choose({Original("LINE1.BIN")});
  StartConversionClick();
  ASSERT_FALSE(ImportRunState.ImportFailed) << Dialogs::LastText();
  EXPECT_EQ(ImportSettings.MultiFileList, std::vector<std::string>{"LINE1.BIN"});
  EXPECT_EQ(Settings.ImportDirectory, Original(""));
  const auto raw = RawFiles();
  ASSERT_FALSE(ProjectTree.ImportDataFileName.empty());
  const std::string data = fs::path(ProjectTree.ImportDataFileName).filename();
  EXPECT_NE(std::find(raw.begin(), raw.end(), data), raw.end());
  // Data and parameter file share their name up to the last three characters, so the second name
  // is derived by exchanging them for PAR.
  EXPECT_NE(std::find(raw.begin(), raw.end(), data.substr(0, data.size() - 3) + "PAR"), raw.end());
  EXPECT_EQ(Header.TraceCount, 3);
  EXPECT_EQ(Header.SamplesPerTrace, 4);
  EXPECT_EQ(shown, std::vector<int>{1});
  EXPECT_FALSE(ProcessingStatus.Visible());
  EXPECT_EQ(enableCalls, (std::vector<bool>{false, true}));
}

// A new import over an existing profile that fails on the way (its
// parameter file cannot be put in place, or the disk is full from the second
// trace on) leaves the earlier profile (data and parameter file) as it was.
TEST_F(ImportRunTest, AFailedImportKeepsTheEarlierProfileWhole) {
  using platform::faults::TFileOp;
  testsupport::WriteAllBytes(Original("LINE1.BIN"), FreeInt32File(3, 4));
  SetUpFreeBinary();
  Choose({Original("LINE1.BIN")});
  StartConversionClick();
  ASSERT_FALSE(ImportRunState.ImportFailed) << Dialogs::LastText();
  // The first import sets the reference state. Names and bytes are taken now because the later
  // runs write to the same globals and aim at the same files.
  const std::string data = ProjectTree.ImportDataFileName;
  const std::string parameter = ParameterFileNameOf(data);
  const auto earlierData = testsupport::ReadAllBytes(data);
  const auto earlierParameter = testsupport::ReadAllBytes(parameter);
  const auto earlierFiles = RawFiles();

  struct TCase {
    TFileOp Op;
    bool OnParameter; // only on the parameter file's name
    const char* Message;
  };
  // The first case breaks the step that puts the parameter file in place, the second one the
  // writing of data. Both compare with the same reference, so the second also needs the first to
  // have left everything intact.
  const TCase cases[] = {{TFileOp::Rename, true, "error during writing parameterfile "},
                         {TFileOp::DataWrite, false, "disk full"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    // Seven traces instead of three: had any part of the new import reached the old profile, its
    // bytes would differ.
    testsupport::WriteAllBytes(Original("LINE1.BIN"), FreeInt32File(7, 4));
    Dialogs::Reset();
    Choose({Original("LINE1.BIN")});
    int count = 0;
    // Returning true makes the operation fail. Operations that do not match leave count alone. For
    // the parameter file only the first matching rename fails, so a later rename to that name can
    // succeed. For data the first write passes and those from the second on fail.
    platform::faults::SetFaultHook([&](TFileOp op, const std::string& path) {
      if (op != c.Op || (c.OnParameter && path != parameter)) return false;
      return c.OnParameter ? ++count == 1 : ++count >= 2;
    });
    StartConversionClick();
    // The hook refers to count and c, which end with this pass of the loop, so it is removed right
    // after the run. Reading the files back then also happens without it.
    platform::faults::SetFaultHook({});
    // Shows that the run got as far as the operation to be broken, and did not fail for some
    // earlier reason.
    EXPECT_GE(count, 1);
    EXPECT_TRUE(ImportRunState.ImportFailed);
    EXPECT_NE(Dialogs::LastText().find(c.Message), std::string::npos) << Dialogs::LastText();
    EXPECT_EQ(testsupport::ReadAllBytes(data), earlierData);
    EXPECT_EQ(testsupport::ReadAllBytes(parameter), earlierParameter);
    // Equal file lists mean that no temporary or half-written file stays behind in ROHDATA.
    EXPECT_EQ(RawFiles(), earlierFiles);
  }
}

// The dialog values are stored in MESSROH.PAR before the format is refused. The unknown format
// NOSUCH is used to show that they survive a run that converts nothing.
TEST_F(ImportRunTest, ParallelLinesKeepTheDialogValuesAsNextDefaults) {
  InputFormatBoxChange("NOSUCH");
  Dialogs::Reset();
  ConvSequBoxChange("parallel lines");
  D().SampleNumberEdit.Text = "123";
  D().LineDistanceEdit.Text = "2.5";
  Choose({Original("a.dat")});
  StartConversionClick();
  EXPECT_EQ(Dialogs::LastText(), "sorry format NOSUCH is not implemented until now");
  ASSERT_TRUE(fs::exists(dir.path() / "ROHDATA" / "MESSROH.PAR"));
  // Emptying the header first makes sure that 123 and 2.5 come from the file and not from what the
  // dialog left in memory.
  Header = THeaderGlobals{};
  Header.ParameterFileName = dir.file("ROHDATA/MESSROH.PAR");
  ReadFileHeaderRecord(1, 0, 0);
  EXPECT_EQ(Header.SamplesPerTrace, 123);
  EXPECT_FLOAT_EQ(Header.LineIncrement, 2.5f);
}

// One good import opens the table once. The second names a file that was never written, so it
// fails and the count must stay at 1.
TEST_F(ImportRunTest, ShotDataOpensTheTraceHeaderTableOnlyAfterSuccess) {
  testsupport::WriteAllBytes(Original("SHOT.BIN"), FreeInt32File(2, 4));
  SetUpFreeBinary();
  DataTypeBoxChange("single shot");
  int tables = 0;
  ImportRunHooks.ShowTraceHeaderTable = [&tables] { ++tables; };
  Choose({Original("SHOT.BIN")});
  StartConversionClick();
  ASSERT_FALSE(ImportRunState.ImportFailed) << Dialogs::LastText();
  EXPECT_EQ(tables, 1);

  Choose({Original("NOFILE.BIN")});
  StartConversionClick();
  EXPECT_TRUE(ImportRunState.ImportFailed);
  EXPECT_EQ(tables, 1);
}

TEST_F(ImportRunTest, DirectImportConvertsTheCommandLineFile) {
  const std::string project = dir.file("survey");
  fs::create_directories(project + "/ASCII");
  testsupport::WriteAllBytes(project + "/ASCII/line2.bin", FreeInt32File(2, 4));
  SetUpFreeBinary();
  StartupState.CommandLineArguments = {project + "/ASCII/line2.bin"};
  // The direct-import codes name their own format; the free-binary reader
  // stands in for one here.
  ImportSettings.DirectImportFormatCode = 20;
  Settings.ImportFormatName = "FREE XXBIT";
  StartConversionClick();
  EXPECT_TRUE(Dialogs::ModalsRun().empty());
  EXPECT_EQ(Settings.ImportDirectory, project + "/ASCII");
  EXPECT_EQ(Settings.ProjectDirectory, project);
  EXPECT_TRUE(fs::is_directory(project + "/ROHDATA"));
  EXPECT_EQ(ImportSettings.MultiFileList, std::vector<std::string>{"LINE2.BIN"});
  EXPECT_EQ(Header.ParameterFileName, project + "/ROHDATA/MESSROH.PAR");
}

// Two direct imports in turn, first from the command line and then as the compact edition. No data
// files are written, so the checks concern the chosen format, names and folders, and the message
// for the absent header file.
TEST_F(ImportRunTest, DirectImportChoosesTheFormatByCode) {
  StartupState.CommandLineArguments = {dir.file("ORIGINAL/profile.rd7")};
  ImportSettings.DirectImportFormatCode = 8;
  StartDirectImport();
  EXPECT_EQ(Settings.ImportFormatName, "MALA RD7");
  EXPECT_EQ(Header.FileNameSpecification, "original name");
  // The line is named after the chosen file; without its .RAD header the
  // file is refused with the reader's message.
  EXPECT_EQ(ProjectNameInputs.ActualLineName, "PROFILE.RD7");
  EXPECT_TRUE(ImportRunState.ImportFailed);
  // rfind with position 0 tests for a prefix, since the path that follows differs from run to run.
  EXPECT_EQ(Dialogs::LastText().rfind("error during assigning import rad-file ", 0), 0u)
      << Dialogs::LastText();
  EXPECT_TRUE(Dialogs::ModalsRun().empty());

  // The compact edition takes the 2D window's chosen file and names the
  // output after the program.
  Settings.CompactLayout = true;
  Settings.ProjectDirectory = dir.str();
  // With the arguments empty, the file can only come from the hook below.
  StartupState.CommandLineArguments.clear();
  const std::string loaded = dir.file("ORIGINAL/profile.rd3");
  ImportRunHooks.LoadDialogFiles = [loaded] { return std::vector<std::string>{loaded}; };
  StartDirectImport();
  EXPECT_EQ(Settings.ImportFormatName, "MALA RD3");
  EXPECT_EQ(Header.FileNameSpecification, "manual input");
  EXPECT_EQ(Header.DataFormatCode, 3);
  EXPECT_EQ(ProjectNameInputs.OutputNameInput, StartupState.ApplicationTitle);
  EXPECT_EQ(Settings.ProjectDirectory, dir.str());
  EXPECT_EQ(Settings.ImportDirectory, dir.file("ORIGINAL"));
  EXPECT_EQ(ImportSettings.MultiFileList, std::vector<std::string>{"PROFILE.RD3"});
}

// The geometry file names its data files in the first column, and these must exist beside it
// before the list is accepted. The geometry file's own name is stored even when the call fails.
TEST_F(ImportRunTest, MultiComponentFileNeedsItsDataFiles) {
  InputFormatBoxChange("SEGY");
  StartupState.ConversionSequence = "multi components";
  testsupport::WriteText(Original("multicomponents.txt"), "c1.sgy 0 0 3 0 90 180\r\n");
  EXPECT_FALSE(BuildImportFileList({Original("multicomponents.txt")}));
  EXPECT_EQ(Dialogs::LastText(), "at least one datafile does not exist - please check");
  EXPECT_TRUE(ImportRunState.ImportFailed);
  EXPECT_EQ(ImportSettings.ImportGeometryFileName, Original("multicomponents.txt"));

  Dialogs::Reset();
  // Three bytes are no SEGY file, but building the list asks only whether the file exists.
  testsupport::WriteAllBytes(Original("c1.sgy"), {1, 2, 3});
  // The flag stays set from the first call, so it is cleared by hand before the good one.
  ImportRunState.ImportFailed = false;
  EXPECT_TRUE(BuildImportFileList({Original("multicomponents.txt")}));
  EXPECT_EQ(ImportSettings.MultiFileList, std::vector<std::string>{"c1.sgy"});

  EXPECT_FALSE(BuildImportFileList({Original("nothere.txt")}));
  EXPECT_EQ(Dialogs::LastText(), "error during assigning multicomponent file " + Original("nothere.txt"));
}

} // namespace

namespace {

// Only the first line of the report is rewritten in the copy: its start changes, while its length
// is kept by padding. The second line must come through unchanged, trailing blanks included.
TEST_F(ImportRunTest, ReportCopyNamesItsDateAndKeepsTheLines) {
  // 13 characters plus 147 blanks make 160, the same width as the first line with its 38
  // characters and 122 blanks.
  const std::string line2 = "1.conversion:" + std::string(147, ' ');
  testsupport::WriteText(dir.file("IMPORT.REP"), "Report for digital converion on file x" +
                                                     std::string(122, ' ') + "\r\n" + line2 + "\r\n");
  const std::string target = dir.file("ASCII/copy.txt");
  // Capturing target by reference is enough because the queued dialog runs inside
  // SaveImportReportAs, while target still exists.
  Dialogs::QueueModal("SaveDialog1", [&target] {
    ImportRunState.SaveDialog1.Files = {target};
    return int(platform::mrOk);
  });
  SaveImportReportAs();
  EXPECT_EQ(ImportRunState.SaveDialog1.Filter, "text file(*.txt)|*.txt");
  EXPECT_EQ(ImportRunState.SaveDialog1.InitialDir, dir.file("ASCII") + "/");
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(target, lines));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Report for digital converion from ", 0), 0u);
  EXPECT_EQ(lines[0].size(), 160u);
  EXPECT_EQ(lines[1], line2);

  // The compact edition offers no copy.
  Settings.CompactLayout = true;
  // Clears the record of the first save dialog, so that an empty record below means no second one
  // opened.
  Dialogs::Reset();
  SaveImportReportAs();
  EXPECT_TRUE(Dialogs::ModalsRun().empty());
}

} // namespace
