/*
 * Checks how the output names of a processing step are formed from the input name and the
 * processing label, and how the original input is restored later. The functions under test take
 * their arguments from global structures and leave their results there, so the fixture resets
 * those globals and builds a project folder in a temporary directory before each test. A naming
 * test sets the input name and the label, calls MakeProcessedFileName and reads the names back.
 * The restore test first writes real parameter files, because the restored header values have to
 * come from disk.
 */
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "processing/OutputNaming.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using platform::Dialogs;
using testsupport::TempDir;

namespace {

class OutputNamingTest : public ::testing::Test {
protected:
  void SetUp() override {
    Header = THeaderGlobals{};
    StepGlobals = TStepGlobals{};
    ProjectTree = TProjectTreeGlobals{};
    ProjectNameInputs = TProjectNameInputs{};
    ResetTraceIoGlobals();
    Settings = TSettings{};
    Dialogs::Reset();
    // A folder in lower case: it must keep its spelling.
    project = tmp.str() + "/proj";
    std::filesystem::create_directories(project + "/PROCDATA");
    std::filesystem::create_directories(project + "/ROHDATA");
    // Must follow the reset of Settings above, which would wipe the directory again.
    Settings.ProjectDirectory = project;
  }
  void TearDown() override { Header = THeaderGlobals{}; }

  // Writes a parameter file that says samples per trace.
  void WriteParameterFile(const std::string& name, int samples) {
    // The record is written from the global Header, so the values go there first.
    Header.SamplesPerTrace = samples;
    Header.TimeIncrement = 0.1f;
    Header.OutputParameterFileName = name;
    ASSERT_TRUE(WriteFileHeaderRecord(false));
    // Cleared so that a matching count later can only come from reading the file, not from what
    // was left in memory.
    Header.SamplesPerTrace = 0;
  }

  TempDir tmp;
  std::string project;
};

TEST_F(OutputNamingTest, LabelTextIsTwoCharacters) {
  // Label 100 gives "10": the text keeps the first two characters, not the last two.
  const std::pair<int, const char*> cases[] = {{0, "00"}, {7, "07"}, {42, "42"}, {99, "99"}, {100, "10"}};
  for (const auto& [label, text] : cases)
    EXPECT_EQ(ProcessingLabelText(label), text) << label;
}

TEST_F(OutputNamingTest, OutputGoesToProcdataInUpperCaseWhileFoldersKeepTheirSpelling) {
  Header.DataFileNames[1] = project + "/ROHDATA/line1.dat";
  StepGlobals.ProcessingLabel = 3;
  MakeProcessedFileName();
  EXPECT_EQ(TraceIo.OutputDataFileName, project + "/PROCDATA/LINE1.03T");
  EXPECT_EQ(Header.OutputParameterFileName, project + "/PROCDATA/LINE1.03R");
  EXPECT_EQ(ProjectTree.DataFileBaseName, "LINE1");
  // The input name is rewritten in place as well: line1.dat becomes LINE1.DAT, while the folder
  // part stays as given.
  EXPECT_EQ(Header.DataFileNames[1], project + "/ROHDATA/LINE1.DAT");
}

TEST_F(OutputNamingTest, BaseNameEndsAtTheFirstPointAndOnlyAsciiLettersChange) {
  struct Case {
    std::string input;
    int label;
    std::string base, output, upperInput;
  };
  const Case cases[] = {
      {"/d/PROCDATA/Line1.05t", 7, "LINE1", "LINE1.07T", "/d/PROCDATA/LINE1.05T"},
      {"/d/a.b.dat", 0, "A", "A.00T", "/d/A.B.DAT"},
      // The byte 0xE4 (a-umlaut) is no letter a..z and stays as it is.
      {"/d/l\xE4ne.dat", 12, "L\xE4NE", "L\xE4NE.12T", "/d/L\xE4NE.DAT"},
      {"noslash.dat", 1, "NOSLASH", "NOSLASH.01T", "NOSLASH.DAT"},
  };
  for (const Case& c : cases) {
    Header.DataFileNames[1] = c.input;
    StepGlobals.ProcessingLabel = c.label;
    MakeProcessedFileName();
    EXPECT_EQ(ProjectTree.DataFileBaseName, c.base) << c.input;
    EXPECT_EQ(TraceIo.OutputDataFileName, project + "/PROCDATA/" + c.output) << c.input;
    EXPECT_EQ(Header.DataFileNames[1], c.upperInput) << c.input;
  }
}

TEST_F(OutputNamingTest, AnExistingOutputInAnotherCaseIsReusedAndAnInputOfTheSameNameIsDetected) {
  // Both files must exist before the call, since their spelling on disk decides the result.
  testsupport::WriteText(project + "/PROCDATA/line1.03t", "x");
  testsupport::WriteText(project + "/PROCDATA/line1.03r", "x");
  Header.DataFileNames[1] = project + "/PROCDATA/line1.03t";
  StepGlobals.ProcessingLabel = 3;
  MakeProcessedFileName();
  // No second file that differs only in case.
  EXPECT_EQ(TraceIo.OutputDataFileName, project + "/PROCDATA/line1.03t");
  EXPECT_EQ(Header.OutputParameterFileName, project + "/PROCDATA/line1.03r");
  EXPECT_TRUE(OutputNameEqualsInput(Header.DataFileNames[1], TraceIo.OutputDataFileName));
  // Label 4 gives the ending 04T, for which no file exists, so input and output differ again.
  StepGlobals.ProcessingLabel = 4;
  MakeProcessedFileName();
  EXPECT_FALSE(OutputNameEqualsInput(Header.DataFileNames[1], TraceIo.OutputDataFileName));
}

TEST_F(OutputNamingTest, RestoreOriginalInputReadsTheParameterFileDerivedFromTheSavedName) {
  // Nothing saved: nothing changes.
  Header.DataFileNames[1] = "/somewhere/DUMMYFK.00T";
  Header.ParameterFileName = "/somewhere/DUMMYFK.00R";
  RestoreOriginalInputFile();
  EXPECT_EQ(Header.DataFileNames[1], "/somewhere/DUMMYFK.00T");
  EXPECT_EQ(Header.ParameterFileName, "/somewhere/DUMMYFK.00R");

  // The ending decides the parameter name: DAT turns into PAR, and 04T into 04R with the label
  // kept.
  const std::pair<std::string, std::string> cases[] = {
      {project + "/ROHDATA/LINE1.DAT", project + "/ROHDATA/LINE1.PAR"},
      {project + "/PROCDATA/LINE1.04T", project + "/PROCDATA/LINE1.04R"},
  };
  // Each case gets its own count, 101 and then 102, so the second cannot pass on values left by
  // the first.
  int samples = 100;
  for (const auto& [data, parameter] : cases) {
    WriteParameterFile(parameter, ++samples);
    ProjectNameInputs.SavedInputDataFileName = data;
    RestoreOriginalInputFile();
    EXPECT_EQ(Header.DataFileNames[1], data);
    EXPECT_EQ(Header.ParameterFileName, parameter);
    EXPECT_EQ(Header.FourthParameterFileName, parameter);
    EXPECT_FALSE(Header.HeaderReadFailed);
    EXPECT_EQ(Header.SamplesPerTrace, samples);
    // The saved name is kept for a later call.
    EXPECT_EQ(ProjectNameInputs.SavedInputDataFileName, data);
  }
  EXPECT_TRUE(Dialogs::Shown().empty());
}

} // namespace
