/*
 * Checks, against a temporary project directory, how the folders of a project are created, found
 * and verified, how used processing labels are read from file names, and how data file names are
 * built from a typed name, a coordinate and a line number. The functions under test take much of
 * their input from the globals Header, Settings, ProjectTree and ProjectNameInputs and write
 * results back into them. A test therefore fills those globals first, makes the call, then reads a
 * return value, a global or the disk. Because the state is global, each test depends on the
 * fixture's reset and not on what an earlier test left.
 */
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "model/Settings.h"
#include "platform/Paths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

class ProjectTreeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Assigning fresh values clears all four globals, so a naming mode, saved input name or folder
    // set by one test can't steer the next. A new global read by the code under test needs a reset
    // here too.
    Header = THeaderGlobals{};
    Settings = TSettings{};
    ProjectTree = TProjectTreeGlobals{};
    ProjectNameInputs = TProjectNameInputs{};
    // Calls that receive no directory argument, such as BuildProcdataFileNames, reach the
    // temporary project through this setting.
    Settings.ProjectDirectory = project.str();
  }

  // A line across Y at the given coordinate, with a line number.
  void SetLine(double constantCoordinate, int lineNumber) {
    // The coordinate in a name is the start value along the constant direction, so with Y constant
    // it has to go into YStart. XStart stays at its reset value.
    Header.ProfileDirection = "X";
    Header.ProfileConstantDirection = "Y";
    Header.YStart = constantCoordinate;
    Header.LineNumber = lineNumber;
  }

  TempDir project;
};

bool IsDir(const fs::path& p) { return fs::is_directory(p); }

} // namespace

TEST_F(ProjectTreeTest, CreatesAllSixFoldersOfANewProject) {
  CreateProjectSubdirectories(project.str());
  for (const char* folder : {"ROHDATA", "PROCDATA", "ASCII", "LINEDATA", "MODEL", "ORIGINAL"})
    EXPECT_TRUE(IsDir(project.path() / folder)) << folder;
  // The prefix ends in a slash, so a file name can be appended to it directly.
  EXPECT_EQ(ProjectTree.RawDataPathPrefix, project.str() + "/ROHDATA/");
}

TEST_F(ProjectTreeTest, ExistingFoldersAreKeptAndFoundCaseBlind) {
  fs::create_directory(project.path() / "rohdata");
  testsupport::WriteText(project.file("rohdata/MESSROH.PAR"), "x");
  fs::create_directory(project.path() / "Model");

  CreateProjectSubdirectories(project.str());

  // These two checks need a case-sensitive file system. On one that ignores case, ROHDATA would be
  // reported as existing because rohdata does.
  EXPECT_FALSE(fs::exists(project.path() / "ROHDATA")); // no twin differing in case
  EXPECT_FALSE(fs::exists(project.path() / "MODEL"));
  EXPECT_TRUE(fs::exists(project.file("rohdata/MESSROH.PAR")));
  EXPECT_TRUE(IsDir(project.path() / "PROCDATA"));
  EXPECT_EQ(ProjectTree.RawDataPathPrefix, project.str() + "/rohdata/");
}

TEST_F(ProjectTreeTest, AMissingProjectDirectoryIsNotCreated) {
  std::string absent = project.file("absent");
  CreateProjectSubdirectories(absent);
  EXPECT_FALSE(fs::exists(absent));
  bool missing = false;
  CheckProjectSubdirectories(absent, missing);
  EXPECT_TRUE(missing);
}

TEST_F(ProjectTreeTest, TheProgramDirectoryIsCurrentAfterwards) {
  TempDir program;
  Settings.ProgramDirectory = program.str();
  // Creating the folders changes the current directory of the whole process. It is saved here and
  // put back before the assertion, so later tests don't run inside the temporary program
  // directory.
  fs::path before = fs::current_path();
  CreateProjectSubdirectories(project.str());
  fs::path during = fs::current_path();
  fs::current_path(before);
  // Compares the directories themselves rather than their spelling, so a symbolic link in the
  // temporary path doesn't matter.
  EXPECT_TRUE(fs::equivalent(during, program.path()));
}

TEST_F(ProjectTreeTest, CheckNeedsTheFirstFiveFoldersOnly) {
  bool missing = false;
  CheckProjectSubdirectories(project.str(), missing);
  EXPECT_TRUE(missing);

  for (const char* folder : {"rohdata", "PROCDATA", "ASCII", "linedata", "MODEL"})
    fs::create_directory(project.path() / folder);
  // The variable still holds true from the first call, so the expected false proves that the check
  // writes its result in both cases and doesn't merely raise it.
  CheckProjectSubdirectories(project.str(), missing);
  EXPECT_FALSE(missing); // ORIGINAL absent, lower-case folders count

  fs::remove(project.path() / "MODEL");
  CheckProjectSubdirectories(project.str(), missing);
  EXPECT_TRUE(missing);
}

TEST_F(ProjectTreeTest, UsedLabelsOfTheCurrentProfile) {
  fs::create_directory(project.path() / "PROCDATA");
  // Only 00T, 03T and line1.07t count: the base must equal LINE1 without regard to case, followed
  // by two digits and T. The others each break one condition: ABT has no digits, 05R ends in R,
  // LINE10 and XLINE1 are other bases, and 1T has one digit.
  for (const char* f : {"LINE1.00T", "LINE1.03T", "LINE1.ABT", "line1.07t", "LINE1.05R", "LINE10.04T",
                        "XLINE1.06T", "LINE1.1T"})
    testsupport::WriteText(project.file(std::string("PROCDATA/") + f), "");
  // This file is named but never written, and label 2 is expected to stay unused. The labels come
  // from the files on disk, while the input name supplies just the base.
  Header.DataFileNames[1] = project.file("PROCDATA/line1.02T");

  TUsedLabelFlags flags;
  // Starting with every flag set shows that the scan clears the labels it doesn't find.
  flags.fill(true);
  ScanUsedProcdataExtensions(flags);

  EXPECT_EQ(ProjectTree.DataFileBaseName, "LINE1");
  for (int n = 0; n < kProcessingLabelCount; ++n)
    EXPECT_EQ(flags[n], n == 0 || n == 3 || n == 7) << n;
}

TEST_F(ProjectTreeTest, UsedLabelsOfAnFkSpectrumAreThoseOfItsInput) {
  fs::create_directory(project.path() / "procdata");
  testsupport::WriteText(project.file("procdata/PROF.12T"), "");
  testsupport::WriteText(project.file("procdata/DUMMYFK.01T"), "");
  // With DUMMYFK as the input, the base is taken from the saved input name instead: prof.dat gives
  // PROF, so PROF.12T sets flag 12 and DUMMYFK.01T leaves flag 1 clear.
  Header.DataFileNames[1] = project.file("DUMMYFK.DAT");
  ProjectNameInputs.SavedInputDataFileName = project.file("ROHDATA/prof.dat");

  TUsedLabelFlags flags;
  ScanUsedProcdataExtensions(flags);
  EXPECT_EQ(ProjectTree.DataFileBaseName, "PROF");
  EXPECT_TRUE(flags[12]);
  EXPECT_FALSE(flags[1]);
}

TEST_F(ProjectTreeTest, UsedLabelsNeedAnInputAndMatchTheBaseLiterally) {
  fs::create_directory(project.path() / "PROCDATA");
  testsupport::WriteText(project.file("PROCDATA/AB.04T"), "");
  TUsedLabelFlags flags;
  flags.fill(true);
  ScanUsedProcdataExtensions(flags);
  EXPECT_EQ(std::count(flags.begin(), flags.end(), true), 0);

  // Read as a wildcard, A? would match AB.04T and set flag 4.
  Header.DataFileNames[1] = project.file("ROHDATA/A?.DAT"); // not a pattern
  ScanUsedProcdataExtensions(flags);
  EXPECT_FALSE(flags[4]);
}

struct ComposeCase {
  // Borrowed pointer: the long names point into n80, n74 and n73, which must outlive the table.
  const char* name;
  bool withLine;
  bool withCoordinate;
  double coordinate;
  int line;
  std::string expected;
};

TEST_F(ProjectTreeTest, ComposedNames) {
  // The lengths sit around the limit of 76 characters. Two line digits leave 74 for the name, and
  // 73 still leaves room for the underscore (73 + 1 + 2). A six-character coordinate code leaves
  // 70.
  const std::string n80(80, 'a');
  const std::string n74(74, 'b');
  const std::string n73(73, 'c');
  const ComposeCase cases[] = {
      {"ab", false, false, 0, 0, "AB______"},
      {"line_1", false, false, 0, 0, "LINE_1__"},
      {n80.c_str(), false, false, 0, 0, std::string(76, 'A')},
      {"prof", true, true, -12.4, 3, "PROF-0001203"},
      {"prof", true, true, -12.5, 3, "PROF-0001203"}, // ties to even
      {"prof", true, true, 123.0, 3, "PROF00012303"},
      {"p", true, true, 0.0, 0, "P_00000000"},
      {"prof", true, true, -123456.0, 12, "PROF12345612"}, // six digits carry no sign
      {"prof", true, true, 5432100.0, 1, "PROF54321001"},  // scaled below 1000000
      {"prof", true, true, -0.05, 1, "PROF-0000501"},      // scaled up to 1 and more
      {"prof", true, false, 0, 3, "PROF__03"},
      {"abcdef", true, false, 0, 3, "ABCDEF_03"},
      {"abcdef", true, false, 0, 123, "ABCDEF_12"},
      {n73.c_str(), true, false, 0, 5, std::string(73, 'C') + "_05"},
      {n74.c_str(), true, false, 0, 5, std::string(74, 'B') + "05"},
      {n80.c_str(), true, false, 0, 5, std::string(74, 'A') + "05"},
      {"p", false, true, 123.0, 0, "P_000123"},
      {n80.c_str(), false, true, 1.0, 0, std::string(70, 'A') + "000001"},
  };
  for (const ComposeCase& c : cases) {
    SCOPED_TRACE(std::string(c.name).substr(0, 10) + " line " + std::to_string(c.withLine) + " coordinate " +
                 std::to_string(c.withCoordinate) + " " + std::to_string(c.coordinate));
    SetLine(c.coordinate, c.line);
    EXPECT_EQ(ComposeProfileName(c.name, c.withLine, c.withCoordinate, 1.0f), c.expected);
  }
}

TEST_F(ProjectTreeTest, CoordinateCodeUsesTheFactorAndTheConstantDirection) {
  Header.ProfileDirection = "Y";
  Header.ProfileConstantDirection = "X";
  Header.XStart = 12.34;
  // A decoy: had YStart been used, the code would be 099900. The expected 001234 is 12.34 times
  // the factor 100.
  Header.YStart = 999;
  EXPECT_EQ(ComposeProfileName("ab", false, true, 100.0f), "AB001234");
}

TEST_F(ProjectTreeTest, NonFiniteCoordinatesGiveZeroCodes) {
  for (double c :
       {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1e300}) {
    // Infinity, NaN and a value far too large for the digits all take the zero code, while the
    // line number 01 is still appended to the automatic name.
    SetLine(c, 1);
    EXPECT_EQ(ComposeProfileName("ab", false, true, 1.0f), "AB000000");
    EXPECT_EQ(BuildAutomaticName(), "YP000001");
    if (std::isfinite(c)) continue; // 1e300 is a finite double for the long name
    EXPECT_EQ(BuildAutomaticLongName(), "YP0000000_0001");
  }
}

TEST_F(ProjectTreeTest, ShotPositionFollowsTheLineStartExceptForShotData) {
  SetLine(5, 1);
  Header.XStart = 17.5;
  Header.ShotPosition = -1;
  // Called for its side effect: building a name also copies the line's start along the profile,
  // here XStart, into Header.ShotPosition. The -1 set before it makes a missing write visible.
  BuildAutomaticName();
  EXPECT_FLOAT_EQ(Header.ShotPosition, 17.5f);

  for (int shotType : {1, 2, 5, 6}) {
    Header.DataType = shotType;
    Header.ShotPosition = -1;
    ComposeProfileName("ab", true, true, 1.0f);
    BuildAutomaticLongName();
    EXPECT_FLOAT_EQ(Header.ShotPosition, -1.0f) << shotType;
  }
}

TEST_F(ProjectTreeTest, AutomaticNames) {
  struct Case {
    double coordinate;
    float factor;
    int line;
    const char* shortName;
    const char* longName;
  };
  const Case cases[] = {
      {123.4, 1, 5, "YP012305", "YP0000123_4005"},       {123.45, 1, 5, "YP012305", "YP0000123_4505"},
      {-55.0, 1, 12, "YN005512", "YN0000055_0012"},      {0.5, 1, 1, "YP000501", "YP0000000_5001"},
      {0.0, 1, 1, "YP000001", "YP0000000_0001"},         {123456.0, 1, 1, "YP123501", "YP0123456_0001"},
      {99999.0, 1, 1, "YP999901", "YP0099999_0001"}, // 9999.9 is held at 9999
      {123456789.0, 1, 1, "YP123501", "YP1234567_8901"}, {123.4, 10, 5, "YP123405", "YP0001234_0005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coordinate);
    SetLine(c.coordinate, c.line);
    Header.FileNameFactor = c.factor;
    EXPECT_EQ(BuildAutomaticName(), c.shortName);
    EXPECT_EQ(BuildAutomaticLongName(), c.longName);
  }
}

TEST_F(ProjectTreeTest, ImportNamesByNamingMode) {
  ProjectTree.RawDataDirectory = project.file("ROHDATA");
  SetLine(-12.4, 3);
  struct Case {
    const char* mode;
    const char* typed;
    const char* lineName;
    bool withLine;
    const char* expected;
  };
  // The flag adds the line number for manual input, manual/automatic1 and original name;
  // manual/automatic2 has it regardless. Original name drops folders, with either slash, and
  // everything from the dot of the file name, then puts the typed text in front with its case
  // unchanged. An unknown mode falls back to the automatic name.
  const Case cases[] = {
      {"manual input", "ab", "", false, "AB______"},
      {"manual input", "ab", "", true, "AB____03"},
      {"manual/automatic1", "prof", "", false, "PROF-00012"},
      {"manual/automatic1", "prof", "", true, "PROF-0001203"},
      {"manual/automatic2", "prof", "", false, "PROF-0001203"},
      {"original name", "", "line1.dzt", false, "LINE1___"},
      {"original name", "", "line1.dzt_ch2", true, "LINE1_03"},
      {"original name", "pre", "/data/survey.v2/line1.dzt", false, "preLINE1___"},
      {"original name", "", "C:\\radar\\line7.rd3", false, "LINE7___"},
      {"automatic name", "ignored", "", true, "YN001203"},
      {"anything else", "", "", false, "YN001203"},
      {"automatic long name", "", "", false, "YN0000012_4003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " / " + c.typed + " / " + c.lineName);
    Header.FileNameSpecification = c.mode;
    ProjectNameInputs.OutputNameInput = c.typed;
    ProjectNameInputs.ActualLineName = c.lineName;
    BuildImportFileNames(c.withLine, 1.0f);
    EXPECT_EQ(Header.SecondParameterFileName, project.file("ROHDATA/") + c.expected + ".PAR");
    EXPECT_EQ(ProjectTree.ImportDataFileName, project.file("ROHDATA/") + c.expected + ".DAT");
  }
}

TEST_F(ProjectTreeTest, TypedAndInstrumentNamesStayInsideTheirFolder) {
  ProjectTree.RawDataDirectory = project.file("ROHDATA");
  const char* unsafe[] = {"../x", "/", "\\", "..", ".", "a/../../b", "../../etc/passwd", "C:\\..\\..\\y"};
  for (const char* mode : {"manual input", "manual/automatic2", "original name"}) {
    Header.FileNameSpecification = mode;
    for (const char* name : unsafe) {
      SCOPED_TRACE(std::string(mode) + " " + name);
      // Both sources get the same text, so whichever field a mode reads, it meets the awkward
      // name.
      ProjectNameInputs.OutputNameInput = name;
      ProjectNameInputs.ActualLineName = name;
      BuildImportFileNames(true, 1.0f);
      EXPECT_EQ(platform::ExtractFileDir(Header.SecondParameterFileName), ProjectTree.RawDataDirectory);
      std::string file = platform::ExtractFileName(ProjectTree.ImportDataFileName);
      EXPECT_EQ(file.find(".."), std::string::npos) << file;
      EXPECT_GE(file.size(), 12u) << file; // a name of at least 8 characters, never empty
    }
  }
  // A name that reduces to nothing falls back to the padded empty name.
  Header.FileNameSpecification = "manual input";
  ProjectNameInputs.OutputNameInput = "../";
  BuildImportFileNames(false, 1.0f);
  EXPECT_EQ(ProjectTree.ImportDataFileName, project.file("ROHDATA/________.DAT"));
}

TEST_F(ProjectTreeTest, ForeignDirectionTextCannotSplitTheName) {
  ProjectTree.RawDataDirectory = project.file("ROHDATA");
  Header.FileNameSpecification = "automatic name";
  // The direction text becomes the first character of the name. The slash is replaced by an
  // underscore, so the result stays one file name in ROHDATA.
  Header.ProfileConstantDirection = "/";
  Header.LineNumber = 5;
  BuildImportFileNames(false, 1.0f);
  EXPECT_EQ(ProjectTree.ImportDataFileName, project.file("ROHDATA/_P000005.DAT"));
}

TEST_F(ProjectTreeTest, ImportWithoutARawDataFolderUsesTheProjects) {
  fs::create_directory(project.path() / "rohdata");
  Header.FileNameSpecification = "manual input";
  // Exactly eight characters, so no padding is added and the check is about the folder alone,
  // found under its lower-case name.
  ProjectNameInputs.OutputNameInput = "abcdefgh";
  BuildImportFileNames(false, 1.0f);
  EXPECT_EQ(ProjectTree.ImportDataFileName, project.file("rohdata/ABCDEFGH.DAT"));
}

TEST_F(ProjectTreeTest, GeneratedNamesByNamingMode) {
  SetLine(123.4, 5);
  struct Case {
    const char* mode;
    bool withLine;
    const char* expected;
  };
  // Automatic names start with T here instead of the direction letter, and original name gives the
  // same result because generated data has no instrument file name to follow. SLICE has five
  // characters, so with a coordinate the code follows it without padding.
  const Case cases[] = {
      {"manual input", false, "SLICE___"},           {"manual input", true, "SLICE_05"},
      {"manual/automatic1", true, "SLICE000123"}, // no line number here, only the coordinate
      {"manual/automatic2", false, "SLICE00012305"}, {"automatic name", false, "TP012305"},
      {"original name", false, "TP012305"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Header.FileNameSpecification = c.mode;
    ProjectNameInputs.OutputNameInput = "slice";
    BuildProcdataFileNames(c.withLine, 1.0f);
    // The test creates no PROCDATA folder, so the upper-case spelling is the default when none is
    // found.
    EXPECT_EQ(ProjectTree.GeneratedParameterFileName, project.file("PROCDATA/") + c.expected + ".00R");
    EXPECT_EQ(ProjectTree.GeneratedDataFileName, project.file("PROCDATA/") + c.expected + ".00T");
  }
}

TEST_F(ProjectTreeTest, GeneratedNamesGoToAnExistingProcdataFolderOfAnyCase) {
  fs::create_directory(project.path() / "procdata");
  Header.FileNameSpecification = "manual input";
  // The leading folder parts are dropped before composing, leaving slice, which is padded to
  // SLICE___.
  ProjectNameInputs.OutputNameInput = "../../slice";
  BuildProcdataFileNames(false, 1.0f);
  EXPECT_EQ(ProjectTree.GeneratedDataFileName, project.file("procdata/SLICE___.00T"));
}
