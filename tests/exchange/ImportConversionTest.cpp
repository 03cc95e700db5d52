/*
 * Runs whole imports through the conversion engine in a temporary project and checks what they
 * leave behind: profiles, parameter files, the report, the header globals and the dialogs shown. A
 * test writes its input into ORIGINAL, names it with Choose, sets sequence and options in the
 * global settings, queues dialog answers and then calls Run. The output is read back from ROHDATA,
 * and the report from the project folder. ReadHeaderOf and ReadProfile load a parameter file into
 * the same Header globals that a run fills, so a Header check placed after them sees the stored
 * values.
 */
#include "ImportFixture.h"

#include "platform/FileFaults.h"

#include <cerrno>
#include <utility>

using namespace importtest;
using platform::Dialogs;

namespace {

class ImportConversionTest : public ImportTest {
protected:
  // A "FREE XXBIT" 32-bit file of traces x 4 samples.
  void FreeFile(const std::string& name, int traces, int firstTrace = 1) {
    // Four samples make a trace 16 bytes long. The values name their origin: with firstTrace 3 the
    // first trace holds 301 to 304, so a test can tell which trace ended up where.
    testsupport::WriteAllBytes(Original(name), FreeInt32Traces(traces, 4, firstTrace));
  }
};

} // namespace

TEST_F(ImportConversionTest, OneFileGivesProfileParameterFileReportAndDisplay) {
  FreeFile("LINE1.BIN", 3);
  Choose({"LINE1.BIN"});
  ASSERT_TRUE(Run(25));

  EXPECT_EQ(RawFiles(), (std::vector<std::string>{"LINE1___.DAT", "LINE1___.PAR", "MESSROH.PAR"}));
  EXPECT_EQ(ProjectTree.ImportDataFileName, Raw("LINE1___.DAT"));
  EXPECT_EQ(Header.DataFileNames[1], Raw("LINE1___.DAT"));
  // The hook from SetUp records each slot it is called with, so this checks both the slot and that
  // the profile was shown just once.
  EXPECT_EQ(shownSlots, std::vector<int>{1});

  const auto traces = ReadProfile(Raw("LINE1___.DAT"));
  ASSERT_EQ(traces.size(), 3u);
  // ReadProfile has just loaded the parameter file, so this is the count stored on disk, not
  // merely what the run left in memory.
  EXPECT_EQ(Header.TraceCount, 3);
  EXPECT_EQ(traces[2].Samples, (std::vector<float>{301, 302, 303, 304}));
  // A free binary file gives no increment: it follows from the coordinates.
  EXPECT_DOUBLE_EQ(Header.XEnd, 10.0);
  // Three traces leave two intervals, and 10.0 over two intervals gives 5.0.
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 5.0f);

  const Bytes report = testsupport::ReadAllBytes(dir.file("IMPORT.REP"));
  // The report consists of fixed records: 160 characters of text padded with blanks, then CR and
  // LF. A size that is no multiple of 162 means that a line was written too long or too short.
  ASSERT_EQ(report.size() % 162, 0u);
  const auto lines = ReportLines();
  EXPECT_EQ(lines[0], "Report for digital converion on file " + dir.file("IMPORT.REP"));
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "1.conversion:");
  EXPECT_EQ(lines[3], "  inputfile: " + Original("LINE1.BIN"));
  EXPECT_EQ(lines[4], "  outputfile: " + Raw("LINE1___.DAT"));
  EXPECT_TRUE(ReportHas("  traces: 3 -  traceincrement:     5.0000"));
  for (std::size_t i = 0; i < report.size(); i += 162)
    EXPECT_TRUE(report[i + 160] == '\r' && report[i + 161] == '\n');
}

TEST_F(ImportConversionTest, SeveralFilesOfSequenceNoGoIntoOneProfile) {
  FreeFile("A1.BIN", 2, 1);
  // Numbering continues at 3, so the two files together hold traces 1 to 5. The fifth stored trace
  // must then start with 501; a lost or repeated trace would shift that value.
  FreeFile("A2.BIN", 3, 3);
  Choose({"A1.BIN", "A2.BIN"});
  ASSERT_TRUE(Run(25));
  EXPECT_EQ(RawFiles(), (std::vector<std::string>{"A1______.DAT", "A1______.PAR", "MESSROH.PAR"}));
  const auto traces = ReadProfile(Raw("A1______.DAT"));
  ASSERT_EQ(traces.size(), 5u);
  EXPECT_EQ(Header.TraceCount, 5);
  EXPECT_EQ(traces[4].Samples[0], 501);
  EXPECT_EQ(shownSlots.size(), 1u);
}

TEST_F(ImportConversionTest, ScanOnlyWritesNothingButSetsTheHeader) {
  FreeFile("LINE1.BIN", 7);
  Choose({"LINE1.BIN"});
  Settings.CheckDiskSpace = true;
  // No free space at all would stop a writing run once the disk check is on. The scan has to
  // succeed regardless, because it stores nothing.
  platform::SetFreeSpaceOverride(0);
  ASSERT_TRUE(Run(25, false));
  EXPECT_TRUE(RawFiles().empty());
  // No profile exists to read back here, so these are the values the run itself left in Header.
  EXPECT_EQ(Header.TraceCount, 7);
  EXPECT_EQ(Header.SamplesPerTrace, 4);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.5f);
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(ImportConversionTest, SampleCountsAreLimited) {
  // A free binary file keeps room for its trace header: at most 64990.
  Header.SamplesPerTrace = 70000;
  // Two traces of 70000 four-byte samples, 560000 bytes, each trace longer than the limit allows.
  testsupport::WriteAllBytes(Original("BIG.BIN"), Bytes(70000 * 4 * 2, 0));
  Choose({"BIG.BIN"});
  ASSERT_TRUE(Run(25, false));
  // The trace buffer is used from index 1, hence one element more than the largest sample count.
  // It must keep this size even though the dialog asked for 70000 samples.
  EXPECT_EQ(TraceIo.TraceSamples.size(), static_cast<std::size_t>(kMaxSamples + 1));
  EXPECT_EQ(ImportEngine.DialogSamples, 70000);
  // The surplus samples of every trace are read and dropped.
  EXPECT_EQ(Header.TraceCount, 2);
  // The dialog's value comes back at the end of the run.
  EXPECT_EQ(Header.SamplesPerTrace, 70000);
}

TEST_F(ImportConversionTest, NoFileChosenFails) {
  // Two forms of "nothing chosen" are covered: an empty list, and a list whose single entry is an
  // empty name. Both must fail before anything appears in ROHDATA.
  Choose({});
  EXPECT_FALSE(Run(25));
  Choose({""});
  EXPECT_FALSE(Run(25));
  EXPECT_TRUE(RawFiles().empty());
}

TEST_F(ImportConversionTest, UnknownFormatCodeIsRefused) {
  // The message takes its format from this setting and not from the numeric code given to Run, so
  // the name is set to something recognisable.
  Settings.ImportFormatName = "XYZ";
  FreeFile("LINE1.BIN", 1);
  Choose({"LINE1.BIN"});
  EXPECT_FALSE(Run(44));
  EXPECT_EQ(Dialogs::LastText(), "sorry format XYZ is not implemented until now");
  EXPECT_TRUE(RawFiles().empty());
}

TEST_F(ImportConversionTest, MissingInputFileFailsAndWritesNothing) {
  Choose({"NONE.BIN"});
  EXPECT_FALSE(Run(25));
  EXPECT_EQ(Dialogs::LastText(), "error during assigning import file " + Original("NONE.BIN"));
  EXPECT_TRUE(RawFiles().empty());
  // The project's current data file is set only by a successful import; a failed one leaves it
  // empty as it was.
  EXPECT_TRUE(ProjectTree.ImportDataFileName.empty());
}

TEST_F(ImportConversionTest, ParallelLinesArePlacedBesideEachOtherAndMeander) {
  for (const char* n : {"P1.BIN", "P2.BIN", "P3.BIN"})
    FreeFile(n, 2);
  Choose({"P1.BIN", "P2.BIN", "P3.BIN"});
  StartupState.ConversionSequence = "parallel lines";
  // Each file is one line, placed 0.5 beside the one before: y is 0.0, 0.5 and 1.0 for the three
  // files.
  Header.LineIncrement = 0.5f;
  Header.XStart = 0;
  Header.XEnd = 1;
  Header.TraceIncrement = 1;
  ImportSettings.Meandering = true;
  ASSERT_TRUE(Run(25));
  struct Expect {
    const char* file;
    double y;
    bool flipped;
  } expect[] = {{"P1______.DAT", 0.0, false}, {"P2______.DAT", 0.5, true}, {"P3______.DAT", 1.0, false}};
  for (const Expect& e : expect) {
    // Replaces the Header globals with those of this file, so every check below is on what was
    // stored for that line.
    ReadHeaderOf(Raw(e.file));
    EXPECT_DOUBLE_EQ(Header.YStart, e.y) << e.file;
    EXPECT_DOUBLE_EQ(Header.YEnd, e.y) << e.file;
    // Every second line was recorded the other way and is stored flipped.
    EXPECT_EQ(StepRecordName(Header.ProcessingFlow[0]) == "XFlipProfile", e.flipped) << e.file;
    EXPECT_DOUBLE_EQ(Header.XStart, 0.0) << e.file;
    EXPECT_DOUBLE_EQ(Header.XEnd, 1.0) << e.file;
  }
  EXPECT_TRUE(ReportHas("  file has been flipped"));
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  // The second line's traces are in reverse order.
  const auto second = ReadProfile(Raw("P2______.DAT"));
  // P2 holds traces starting with 101 and 201. Stored in reverse, the one starting with 201 comes
  // first, while XStart and XEnd above stay 0 and 1.
  EXPECT_EQ(second[0].Samples[0], 201);
  // The dialog's values return at the end of the run.
  EXPECT_FLOAT_EQ(Header.LineIncrement, 0.5f);
}

TEST_F(ImportConversionTest, MeanderingWithoutDirectionAsksAndCancelStops) {
  FreeFile("P1.BIN", 2);
  Choose({"P1.BIN"});
  StartupState.ConversionSequence = "parallel lines";
  ImportSettings.Meandering = true;
  // Equal start and end give the line no direction, so there is nothing a meandering line could be
  // turned against. The engine then warns and waits for an answer, which has to be queued before
  // the run.
  Header.XStart = Header.XEnd = 3;
  Dialogs::QueueAnswer(platform::mrCancel);
  EXPECT_FALSE(Run(25));
  EXPECT_EQ(Dialogs::Shown().at(0).Type, platform::TMsgDlgType::Warning);
  EXPECT_TRUE(RawFiles().empty());
}

TEST_F(ImportConversionTest, CancelFinishesTheCurrentFileAndSkipsTheRest) {
  for (int i = 1; i <= 5; ++i)
    FreeFile("C" + std::to_string(i) + ".BIN", 30);
  Choose({"C1.BIN", "C2.BIN", "C3.BIN", "C4.BIN", "C5.BIN"});
  StartupState.ConversionSequence = "parallel lines";
  // The Cancel button is pressed while the 25th trace of the third file is read.
  ProcessingStatus.OnProcessMessages = [] {
    // The hook is called from inside the import and can watch the engine's counters. FileIndex
    // counts from 1, and Traces also reaches 25 in the first two files, so both conditions are
    // needed to hit the third.
    if (ImportEngine.FileIndex == 3 && ImportEngine.Traces == 25) ProcessingStatus.CancelRequested = true;
  };
  // Cancelling between traces is not a failure: the third file is closed with the 25 of its 30
  // traces read so far and gets its parameter file, while C4 and C5 are never converted.
  ASSERT_TRUE(Run(25));
  const auto files = RawFiles();
  EXPECT_EQ(files, (std::vector<std::string>{"C1______.DAT", "C1______.PAR", "C2______.DAT", "C2______.PAR",
                                             "C3______.DAT", "C3______.PAR", "MESSROH.PAR"}));
  EXPECT_EQ(ReadProfile(Raw("C3______.DAT")).size(), 25u);
  EXPECT_EQ(Header.TraceCount, 25);
  EXPECT_EQ(Header.DataFileNames[1], Raw("C3______.DAT"));
}

TEST_F(ImportConversionTest, OverwriteCancelKeepsTheExistingFile) {
  FreeFile("LINE1.BIN", 3);
  Choose({"LINE1.BIN"});
  testsupport::WriteText(Raw("LINE1___.DAT"), "old data");
  ImportSettings.CheckExistingFiles = true;
  // Cancel must end the run before the old file is opened for writing. Its bytes stay as they
  // were, and no parameter file is put beside it.
  Dialogs::QueueAnswer(platform::mrCancel);
  EXPECT_FALSE(Run(25));
  EXPECT_EQ(Dialogs::Shown().at(0).Text, " outputfile already exists - overwrite");
  EXPECT_EQ(testsupport::ReadAllBytes(Raw("LINE1___.DAT")), Bytes({'o', 'l', 'd', ' ', 'd', 'a', 't', 'a'}));
  EXPECT_TRUE(ProjectTree.ImportDataFileName.empty());
  EXPECT_EQ(RawFiles(), std::vector<std::string>{"LINE1___.DAT"});

  // OK overwrites it.
  Dialogs::Reset();
  Dialogs::QueueAnswer(platform::mrOk);
  EXPECT_TRUE(Run(25));
  EXPECT_EQ(ReadProfile(Raw("LINE1___.DAT")).size(), 3u);
}

TEST_F(ImportConversionTest, TraceLimitFailsAndLeavesNoProfileBehind) {
  FreeFile("LINE1.BIN", 5);
  Choose({"LINE1.BIN"});
  testsupport::WriteText(Raw("LINE1___.DAT"), "old data");
  // Five traces against a limit of three: the run fails instead of storing a shortened profile.
  EXPECT_FALSE(Run(25, true, 3));
  EXPECT_EQ(Dialogs::LastText(), "max. number 3 of traces reached");
  // The earlier profile of that name is untouched, no parameter file appears.
  EXPECT_EQ(RawFiles(), std::vector<std::string>{"LINE1___.DAT"});
  // Still the 8 bytes of "old data", so nothing of the aborted import reached the file.
  EXPECT_EQ(testsupport::ReadAllBytes(Raw("LINE1___.DAT")).size(), 8u);
  EXPECT_TRUE(shownSlots.empty());
}

TEST_F(ImportConversionTest, FullDiskFailsAndLeavesNoProfileBehind) {
  FreeFile("LINE1.BIN", 5);
  Choose({"LINE1.BIN"});
  Settings.CheckDiskSpace = true;
  // Simulates a disk with 100 bytes left, too few for this profile. The override is global and is
  // cleared again in TearDown.
  platform::SetFreeSpaceOverride(100);
  EXPECT_FALSE(Run(25));
  EXPECT_EQ(Dialogs::LastText(), "not enough space on disk");
  EXPECT_TRUE(RawFiles().empty());
  EXPECT_TRUE(ProjectTree.ImportDataFileName.empty());
}

// A project the user may not write into (tests run as root, whom no
// permission stops: the open fails through the fault layer as it would):
// the message keeps its code and names the system's reason.
TEST_F(ImportConversionTest, AnUnwritableProjectNamesTheSystemsReason) {
  FreeFile("LINE1.BIN", 3);
  for (const auto& [error, reason] : {std::pair{EACCES, "Permission denied"}, std::pair{EROFS, "Read-only file system"}}) {
    SCOPED_TRACE(reason);
    Dialogs::Reset();
    Choose({"LINE1.BIN"});
    const std::string rohdata = Raw("");
    // Only opening for writing below ROHDATA fails, with the given errno; 0 lets every other open
    // through, so the input can still be read. The init capture copies error because a lambda
    // cannot capture a structured binding directly before C++20.
    platform::faults::SetOpenFaultHook([&, error = error](const std::string& path, bool writing) {
      return writing && path.rfind(rohdata, 0) == 0 ? error : 0;
    });
    EXPECT_FALSE(Run(25));
    // The hook refers to locals of this loop pass, so it is removed before they go out of scope.
    platform::faults::SetOpenFaultHook({});
    // Code 5 is the same for both causes; only the reason in brackets follows the errno.
    EXPECT_EQ(Dialogs::LastText(),
              "error 5 during opening outputdata file " + Raw("LINE1___.DAT") + " (" + reason + ")");
    EXPECT_TRUE(RawFiles().empty());
  }
}

TEST_F(ImportConversionTest, TruncatedFileKeepsItsWholeTracesAndTheReportSaysSo) {
  Bytes b = FreeInt32Traces(3, 4);
  // Of 48 bytes 42 remain: two whole traces of 16 bytes and 10 bytes of the third, which are
  // dropped. The run still counts as successful.
  b.resize(b.size() - 6);
  testsupport::WriteAllBytes(Original("CUT.BIN"), b);
  Choose({"CUT.BIN"});
  ASSERT_TRUE(Run(25));
  EXPECT_EQ(ReadProfile(Raw("CUT_____.DAT")).size(), 2u);
  EXPECT_TRUE(ReportHas("  inputfile truncated - the incomplete last trace has not been imported"));
}

TEST_F(ImportConversionTest, AFileWithoutACompleteTraceFailsAndKeepsTheEarlierProfile) {
  // An earlier profile of the name, then a file whose first trace is cut.
  FreeFile("LINE1.BIN", 3);
  Choose({"LINE1.BIN"});
  ASSERT_TRUE(Run(25));
  const Bytes earlier = testsupport::ReadAllBytes(Raw("LINE1___.DAT"));
  const Bytes earlierHeader = testsupport::ReadAllBytes(Raw("LINE1___.PAR"));
  Bytes cut = FreeInt32Traces(1, 4);
  // Leaves 10 of the 16 bytes of the only trace, so no complete trace exists. Unlike a file cut in
  // a later trace, this must fail.
  cut.resize(cut.size() - 6);
  testsupport::WriteAllBytes(Original("LINE1.BIN"), cut);
  // The first, successful run has recorded a slot; without clearing it the last check could not
  // show that the failed run displays nothing.
  shownSlots.clear();
  EXPECT_FALSE(Run(25));
  EXPECT_EQ(Dialogs::LastText(), "no complete trace in " + Original("LINE1.BIN"));
  // Comparing all bytes of both files shows that neither the profile nor its parameter file was
  // touched by the failed run.
  EXPECT_EQ(testsupport::ReadAllBytes(Raw("LINE1___.DAT")), earlier);
  EXPECT_EQ(testsupport::ReadAllBytes(Raw("LINE1___.PAR")), earlierHeader);
  EXPECT_EQ(RawFiles(), (std::vector<std::string>{"LINE1___.DAT", "LINE1___.PAR", "MESSROH.PAR"}));
  EXPECT_TRUE(shownSlots.empty());
}

TEST_F(ImportConversionTest, CombinedFilesCarryTheirFileIndexAsEnsemble) {
  for (int i = 1; i <= 3; ++i)
    FreeFile("S" + std::to_string(i) + ".BIN", 2);
  Choose({"S1.BIN", "S2.BIN", "S3.BIN"});
  StartupState.ConversionSequence = "combine lines/shots";
  ASSERT_TRUE(Run(25));
  const auto traces = ReadProfile(Raw("S1______.DAT"));
  ASSERT_EQ(traces.size(), 6u);
  // Two traces per file: indexes 0 and 1 belong to file 1, 2 and 3 to file 2, 4 and 5 to file 3.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(traces[static_cast<std::size_t>(i)].Header.EnsembleNumber, i / 2 + 1);
  // Files combined into one profile share a single report heading that gives their range, and each
  // input is listed with its own number.
  EXPECT_TRUE(ReportHas("1.-3.conversion:"));
  EXPECT_TRUE(ReportHas("3. inputfile: " + Original("S3.BIN")));
}

TEST_F(ImportConversionTest, ThreeDFileNumbersItsLines) {
  FreeFile("V.BIN", 120);
  Choose({"V.BIN"});
  StartupState.ConversionSequence = "3D-file equidistant";
  // With 50 traces per line the 120 traces give lines of 50, 50 and 20. Indexes 49 and 50 check
  // both sides of the first change; index 119 lies in the incomplete third line.
  ImportSettings.TracesPer2DLine = 50;
  ASSERT_TRUE(Run(25));
  const auto traces = ReadProfile(Raw("V_______.DAT"));
  ASSERT_EQ(traces.size(), 120u);
  EXPECT_EQ(traces[0].Header.EnsembleNumber, 1);
  EXPECT_EQ(traces[49].Header.EnsembleNumber, 1);
  EXPECT_EQ(traces[50].Header.EnsembleNumber, 2);
  EXPECT_EQ(traces[119].Header.EnsembleNumber, 3);
}

TEST_F(ImportConversionTest, InlineLinesMoveReceiversAndCountLines) {
  FreeFile("I1.BIN", 2);
  FreeFile("I2.BIN", 2);
  Choose({"I1.BIN", "I2.BIN"});
  StartupState.ConversionSequence = "inline lines";
  Header.FileNameSpecification = "manual/automatic2";
  ProjectNameInputs.OutputNameInput = "INL";
  Header.LineIncrement = 5;
  Header.LineNumber = 3;
  Header.XStart = 0;
  Header.XEnd = 1;
  ImportSettings.MoveReceivers = true;
  ASSERT_TRUE(Run(25));
  const auto files = RawFiles();
  // Two profiles with a parameter file each, and MESSROH.PAR. In sorted order the profiles stand
  // at 0 and 2, so the test need not know the names generated from INL.
  ASSERT_EQ(files.size(), 5u);
  ReadHeaderOf(Raw(files[0]));
  EXPECT_DOUBLE_EQ(Header.XStart, 0.0);
  EXPECT_EQ(Header.LineNumber, 3);
  ReadHeaderOf(Raw(files[2]));
  // The second line starts one LineIncrement further along, 0 + 5, and its line number goes from 3
  // to 4.
  EXPECT_DOUBLE_EQ(Header.XStart, 5.0);
  EXPECT_EQ(Header.LineNumber, 4);
}

TEST_F(ImportConversionTest, GeometryFilePlacesEveryLine) {
  FreeFile("G1.BIN", 3);
  FreeFile("G2.BIN", 3);
  // The first entry uses lower-case directions, a number ending in a point, an output name and a
  // comment; the second has only the required columns. Both must be understood.
  testsupport::WriteText(dir.file("geometry.txt"),
                         "G1.BIN x y 0 100. 5 5 out1 first line\nG2.BIN Y X 10 20 7 7\n");
  Choose({"G1.BIN", "G2.BIN"});
  StartupState.ConversionSequence = "geometry file";
  ImportSettings.ImportGeometryFileName = dir.file("geometry.txt");
  ASSERT_TRUE(Run(25));
  ReadHeaderOf(Raw("G1______.DAT"));
  EXPECT_EQ(Header.ProfileDirection, "X");
  EXPECT_DOUBLE_EQ(Header.XStart, 0.0);
  EXPECT_DOUBLE_EQ(Header.YStart, 5.0);
  EXPECT_EQ(Header.HeaderCommentLines[0], "first line");
  ReadHeaderOf(Raw("G2______.DAT"));
  EXPECT_EQ(Header.ProfileDirection, "Y");
  // The second line runs along Y, so its first pair, 10 and 20, belongs to Y and the 7 to X.
  EXPECT_DOUBLE_EQ(Header.YStart, 10.0);
  EXPECT_DOUBLE_EQ(Header.XStart, 7.0);
}

TEST_F(ImportConversionTest, MissingGeometryFileStopsTheRun) {
  FreeFile("G1.BIN", 3);
  Choose({"G1.BIN"});
  StartupState.ConversionSequence = "geometry file";
  ImportSettings.ImportGeometryFileName = dir.file("geometry.none");
  EXPECT_FALSE(Run(25));
  EXPECT_EQ(Dialogs::LastText(), "error during opening geometry file" + dir.file("geometry.none"));
  EXPECT_TRUE(RawFiles().empty());
}

TEST_F(ImportConversionTest, FreeBinarySkipsFileAndTraceHeaders) {
  Settings.FreeFileHeaderSize = 16;
  Settings.FreeTraceHeaderSize = 8;
  // The headers are filled with 0xEE, so a wrong skip shows up as wrong samples. The file has 16
  // bytes, then twice 8 + 16, which makes 64.
  Bytes b(16, 0xEE);
  const Bytes traces = FreeInt32Traces(2, 4);
  for (int k = 0; k < 2; ++k) {
    Append(b, Bytes(8, 0xEE));
    b.insert(b.end(), traces.begin() + k * 16, traces.begin() + (k + 1) * 16);
  }
  testsupport::WriteAllBytes(Original("H.BIN"), b);
  Choose({"H.BIN"});
  ASSERT_TRUE(Run(25));
  const auto written = ReadProfile(Raw("H_______.DAT"));
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[1].Samples, (std::vector<float>{201, 202, 203, 204}));
}

TEST_F(ImportConversionTest, NamesFromFilesAndUsersStayInRawData) {
  std::filesystem::create_directories(dir.path() / "ORIGINAL" / "sub");
  testsupport::WriteAllBytes(Original("sub/LINE1.BIN"), FreeInt32Traces(2, 4));
  struct Case {
    const char* mode;
    const char* entry;
    // Both cases carry folder parts, one in the chosen file's name and one in the typed output
    // name. Either way the profile must be placed directly in ROHDATA.
    const char* typed;
  } cases[] = {{"original name", "sub/../sub/LINE1.BIN", ""},
               {"manual input", "sub/LINE1.BIN", "../../evil"}};
  for (const Case& c : cases) {
    // Removes the files of the previous case, so that the count of three below is that of this run
    // alone.
    for (const std::string& f : RawFiles())
      std::filesystem::remove(Raw(f));
    Header.FileNameSpecification = c.mode;
    ProjectNameInputs.OutputNameInput = c.typed;
    Choose({c.entry});
    ASSERT_TRUE(Run(25)) << c.mode;
    // Raw("") ends with a separator, which ExtractFileDir does not return, so the last character
    // is cut off before comparing.
    EXPECT_EQ(platform::ExtractFileDir(ProjectTree.ImportDataFileName), Raw("").substr(0, Raw("").size() - 1))
        << c.mode;
    EXPECT_EQ(RawFiles().size(), 3u) << c.mode;
    // Seen from ROHDATA, "../../evil" would lead to the folder above the project.
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "evil.DAT"));
  }
}

TEST_F(ImportConversionTest, TextFormatsRunThroughTheirReaders) {
  testsupport::WriteText(Original("M.TXT"), "1 2 3\r\n4 5 6\r\n7 8 9\r\n");
  Choose({"M.TXT"});
  Settings.ImportFormatName = "ASCII-MATRIX";
  Header.TimeIncrement = 0.25f;
  ASSERT_TRUE(Run(30)) << Dialogs::LastText();
  const auto traces = ReadProfile(Raw("M_______.DAT"));
  ASSERT_EQ(traces.size(), 3u);
  EXPECT_EQ(Header.SamplesPerTrace, 3);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.25f);
  // Each row is one trace. In a 3 x 3 matrix the counts cannot show this, but the values can:
  // taken by columns the third trace would be 3, 6, 9.
  EXPECT_EQ(traces[2].Samples, (std::vector<float>{7, 8, 9}));
}

TEST_F(ImportConversionTest, AppendedFileWithOtherSampleCountIsRefused) {
  FreeFile("A1.BIN", 2);
  FreeFile("A2.BIN", 2);
  Choose({"A1.BIN", "A2.BIN"});
  StartupState.ConversionSequence = "combine lines/shots";
  // The second file's header phase gives another sample count.
  TImportFormatReader reader = *FindImportFormatReader(25);
  // The original function is copied out first, because the wrapper takes its place in reader and
  // still has to call it.
  const auto readHeader = reader.ReadHeader;
  reader.ReadHeader = [readHeader](const std::string& name, bool& failed) {
    readHeader(name, failed);
    // Both files really have 4 samples; only the second is made to report 3, so the mismatch
    // appears when it is to be appended.
    if (ImportEngine.FileIndex == 2) Header.SamplesPerTrace = 3;
  };
  RegisterImportFormatReader(25, reader);
  EXPECT_FALSE(Run(25));
  // The reader table is global. Replacing it as a whole drops the wrapper, which later tests would
  // otherwise find under code 25.
  ImportReaderTable = TImportReaderTable{};
  EXPECT_EQ(Dialogs::LastText(), "number of samples must be equal for all original files");
  // The first file was valid, yet nothing of it may remain when the combined profile fails.
  EXPECT_TRUE(RawFiles().empty());
}
