/*
 * Runs the file name helpers on literal paths and, where a disk is needed, on a temporary folder,
 * then compares the strings, flags and files they leave behind. The table tests pass one path
 * through several helpers in turn, so a row shows which results belong together. Some helpers also
 * depend on global state: the disk space check on a free-space override and a record of shown
 * dialogs, the neighbour search on Settings. Tests that touch this state set it first and put it
 * back afterwards.
 */
#include "datafile/FileNameRoutines.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::TempDir;

TEST(FileNameRoutines, ExtensionsAreTakenFromTheNamePart) {
  // The limit counts the characters behind the last dot: "line" has 4 and is accepted, "abcde" has
  // 5, so the limited helpers report no extension and leave the name whole. Extensions come back
  // in upper case without the dot.
  struct Case {
    const char* name;
    const char* ext;        // 4-character rule
    const char* anyLength;  // no limit
    const char* removed;    // RemoveFileExtension
    const char* removedAny; // RemoveFileExtensionAnyLength
  };
  const Case cases[] = {
      {"a.b.line", "LINE", "LINE", "a.b", "a.b"},
      {"name.abcde", "", "ABCDE", "name.abcde", "name"},
      {"x.dat", "DAT", "DAT", "x", "x"},
      {"trailing.", "", "", "trailing.", "trailing."},
      {"noext", "", "", "noext", "noext"},
      {"", "", "", "", ""},
      {"/proj.v1/line", "", "", "/proj.v1/line", "/proj.v1/line"}, // a dot in a folder is no extension
      {"/p.q/LINE1.05t", "05T", "05T", "/p.q/LINE1", "/p.q/LINE1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with text so that a helper which leaves its output alone when there is no extension
    // fails the rows expecting an empty string.
    std::string ext = "old";
    ExtractUpperExtension(c.name, ext);
    EXPECT_EQ(ext, c.ext);
    ExtractUpperExtensionAnyLength(c.name, ext);
    EXPECT_EQ(ext, c.anyLength);
    std::string n = c.name;
    RemoveFileExtension(n);
    EXPECT_EQ(n, c.removed);
    // Removal works in place, so the name is loaded again; otherwise "a.b", left over from
    // "a.b.line", would be cut a second time to "a".
    n = c.name;
    RemoveFileExtensionAnyLength(n);
    EXPECT_EQ(n, c.removedAny);
  }
}

TEST(FileNameRoutines, DataFileKinds) {
  // A processed data extension is two digits and a T in either case. The rejected names each break
  // one part of that: one digit only, R at the end, a letter in the first digit's place.
  EXPECT_TRUE(IsProcessedDataExtension("LINE1.05t"));
  EXPECT_TRUE(IsProcessedDataExtension("/p/LINE1.99T"));
  EXPECT_FALSE(IsProcessedDataExtension("LINE1.5T"));
  EXPECT_FALSE(IsProcessedDataExtension("LINE1.05R"));
  EXPECT_FALSE(IsProcessedDataExtension("LINE1.A5T"));
  EXPECT_FALSE(IsProcessedDataExtension("LINE1.DAT"));

  // The raw data folder is recognised in either case, with either kind of slash or none. Inside it
  // x.dat belongs and x.05T does not; for /PROCDATA/ it is the other way round.
  for (const char* raw : {"\\rohdata\\", "/ROHDATA/", "/rohdata/", "ROHDATA"}) {
    SCOPED_TRACE(raw);
    EXPECT_TRUE(IsDataFileForDirectory("x.dat", raw));
    EXPECT_FALSE(IsDataFileForDirectory("x.05T", raw));
  }
  EXPECT_FALSE(IsDataFileForDirectory("x.dat", "/PROCDATA/"));
  EXPECT_TRUE(IsDataFileForDirectory("x.05T", "/PROCDATA/"));
  // The folder name has to match as a whole: a search for "rohdata" inside the text would accept
  // this one.
  EXPECT_FALSE(IsDataFileForDirectory("x.dat", "/rohdata2/"));
}

TEST(FileNameRoutines, NameAndFolderParts) {
  // The base keeps its spelling while the subfolder is put in upper case: /proj/rohdata/x.dat
  // gives /proj and ROHDATA. Without the closing slash, /x.dat and x.dat both give an empty
  // folder, so only the form with the slash tells the root from no folder at all.
  struct Case {
    const char* path;
    const char* upperName;
    const char* dirWith;
    const char* dirWithout;
    const char* base;
    const char* subdir;
  };
  const Case cases[] = {
      {"/proj/PROCDATA/line1.00T", "LINE1.00T", "/proj/PROCDATA/", "/proj/PROCDATA", "/proj", "PROCDATA"},
      {"/proj/rohdata/x.dat", "X.DAT", "/proj/rohdata/", "/proj/rohdata", "/proj", "ROHDATA"},
      {"ascii/x.txt", "X.TXT", "ascii/", "ascii", "", "ASCII"},
      {"/x.dat", "X.DAT", "/", "", "", ""},
      {"x.dat", "X.DAT", "", "", "", ""},
      {"", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string s = "old";
    ExtractFileNameUpper(c.path, s);
    EXPECT_EQ(s, c.upperName);
    ExtractDirectoryPart(c.path, true, s);
    EXPECT_EQ(s, c.dirWith);
    ExtractDirectoryPart(c.path, false, s);
    EXPECT_EQ(s, c.dirWithout);
    std::string base = "old", subdir = "old";
    SplitParentDirectory(c.path, base, subdir);
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(subdir, c.subdir);
  }
}

TEST(FileNameRoutines, FileExistsAndDelete) {
  TempDir dir;
  testsupport::WriteText(dir.file("x.DAT"), "d");
  testsupport::WriteText(dir.file("x.PAR"), "p");
  testsupport::WriteText(dir.file("x.03T"), "d");
  testsupport::WriteText(dir.file("x.03R"), "p");
  testsupport::WriteText(dir.file("x.04T"), "d"); // no parameter file
  std::filesystem::create_directory(dir.file("folder"));

  EXPECT_TRUE(FileExistsByReset(dir.file("x.DAT")));
  EXPECT_TRUE(FileExistsByReset(dir.file("X.dat"))); // case-blind
  EXPECT_FALSE(FileExistsByReset(dir.file("y.DAT")));
  EXPECT_FALSE(FileExistsByReset(dir.file("folder")));
  EXPECT_FALSE(FileExistsByReset(""));

  // One call with the data file's name removes its parameter file too: .DAT goes with .PAR, and
  // .03T with .03R.
  DeleteDataAndHeaderFile(dir.file("x.DAT"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.DAT")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.PAR")));
  DeleteDataAndHeaderFile(dir.file("x.03T"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.03T")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.03R")));
  DeleteDataAndHeaderFile(dir.file("x.04T"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.04T")));
  // Nothing is asserted here; the test passes as long as the call does not throw.
  DeleteDataAndHeaderFile(dir.file("gone.05T")); // nothing there: ignored
}

TEST(FileNameRoutines, DiskSpaceCheck) {
  platform::Dialogs::Reset();
  platform::SetFreeSpaceOverride(1000);
  // A file that needs exactly the free 1000 still fits, and 1001 below is the first size refused.
  // With false as the last argument the size is not held against the free space, so 5000 passes.
  EXPECT_TRUE(CheckDiskSpaceForFile("/p/x.DAT", 1000, true));
  EXPECT_TRUE(CheckDiskSpaceForFile("/p/x.DAT", 5000, false));
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  EXPECT_FALSE(CheckDiskSpaceForFile("/p/x.DAT", 1001, true));
  // ASSERT ends the test here if no dialog was recorded, because the lines below index the first
  // entry.
  ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
  EXPECT_EQ(platform::Dialogs::LastText(), "not enough space on disk for file /p/x.DAT");
  EXPECT_EQ(platform::Dialogs::Shown()[0].Type, platform::TMsgDlgType::Error);
  EXPECT_EQ(platform::Dialogs::Shown()[0].Buttons, platform::mbAbort);
  platform::SetFreeSpaceOverride(std::nullopt); // free space unknown: the check fails
  EXPECT_FALSE(CheckDiskSpaceForFile("/p/x.DAT", 1, true));
  // From here the real disk is asked again, which differs from an override without a value: that
  // one makes the check fail.
  platform::ClearFreeSpaceOverride();
  TempDir dir;
  EXPECT_TRUE(CheckDiskSpaceForFile(dir.file("new.DAT"), 1, true));
  platform::Dialogs::Reset();
}

class StepToNeighbourTest : public ::testing::Test {
protected:
  void SetUp() override {
    Settings = TSettings{};
    for (const char* n : {"b.01T", "a.00T", "C.02t", "a.00R", "b.DAT", "b.PCK", "line1.00T", "note.txt"})
      testsupport::WriteText(dir.file(n), "x");
    std::filesystem::create_directory(dir.file("z.99T")); // a folder is never a neighbour
  }
  void TearDown() override { Settings = TSettings{}; }
  // The helper rewrites a full path in place. The folder and its slash are cut off again so that
  // the tables can hold bare names.
  std::string Step(const std::string& name, const std::string& mode, bool forward) {
    std::string n = dir.str() + "/" + name;
    StepToNeighbourDataFile(n, mode, forward);
    return n.substr(dir.str().size() + 1);
  }
  // A fixture object is built for each test, so a file added by one test is not in the folder
  // another test searches.
  TempDir dir;
};

TEST_F(StepToNeighbourTest, StepsInCaseBlindNameOrder) {
  struct Case {
    const char* name;
    const char* mode;
    bool forward;
    const char* result;
  };
  const Case cases[] = {
      {"a.00T", "", true, "b.01T"},
      {"A.00T", "", true, "b.01T"}, // looked up case-blind
      {"b.01T", "", true, "C.02t"},
      {"C.02t", "", true, "line1.00T"},
      {"line1.00T", "", true, "line1.00T"}, // last: unchanged
      {"b.01T", "", false, "a.00T"},
      {"a.00T", "", false, "a.00T"}, // first: unchanged
      {"missing.05T", "", true, "missing.05T"},
      {"b.DAT", "procf", true, "b.DAT"}, // raw data names never step
      {"b.DAT", "", false, "b.DAT"},
      {"b.PCK", "*.pck", true, "b.PCK"}, // pick names do not end in T
  };
  for (const auto& c : cases)
    EXPECT_EQ(Step(c.name, c.mode, c.forward), c.result) << c.name << " " << c.mode << " " << c.forward;
}

TEST_F(StepToNeighbourTest, ModeTextChoosesTheNameFilter) {
  Settings.FileNameFilter = "line*.??t";
  Settings.SecondFileNameFilter = "?.0*";
  // Gives line1.00T a successor that also passes the first filter.
  testsupport::WriteText(dir.file("line2.00T"), "x");
  EXPECT_EQ(Step("line1.00T", "procf", true), "line2.00T");
  EXPECT_EQ(Step("line1.00T", "int.", true), "line2.00T");
  EXPECT_EQ(Step("a.00T", "procf", true), "a.00T"); // not in the filtered list
  EXPECT_EQ(Step("b.01T", "secondprocf", true), "C.02t");
  EXPECT_EQ(Step("b.01T", "secondprocf", false), "a.00T");
  Settings.FileNameFilter = ""; // an empty filter falls back to *.??T
  EXPECT_EQ(Step("a.00T", "procf", true), "b.01T");
  Settings.FileFilterCheck = 1; // the directory search has applied the filter already
  Settings.FileNameFilter = "line*.??t";
  EXPECT_EQ(Step("line1.00T", "procf", true), "line2.00T");
}

} // namespace
