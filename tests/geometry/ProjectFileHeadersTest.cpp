// The project file-header table without its window: captions by the shared
// data type, the column interpolation, the .TAB table read back with blanks
// and missing files, the checks of the save, and the trace-header update
// that follows each saved file (source files found by the profile's name,
// the channel's offset entry).
#include "geometry/ProjectFileHeaders.h"
#include "geometry/ProjectTraceHeaderUpdate.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "geometry/TraceHeaderImport.h"
#include "geometry/TraceHeaderOptions.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using platform::Dialogs;

// Works the header table as its window would, on profiles in a temporary project, and checks
// cells, messages and the files themselves. Line writes a profile, Load fills the grid,
// SaveHeaderTable puts the rows into the parameter files, and ReadBack loads one of these into
// Header for comparison. ProjectUpdate extends the fixture: it runs TProjectTraceHeaderUpdate on
// one file and looks at the trace headers. Much of the data passes through globals such as Header
// and ProjectHeaderTable, so SetUp gives each test fresh ones.
class ProjectFileHeaders : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    ProjectHeaderTable = TProjectHeaderTableGlobals{};
    TraceHeaderOptions = TTraceHeaderOptions{};
    GeometryImportHooks = TGeometryImportHooks{};
    Settings.ProjectDirectory = dir.str();
    // Data files are looked up in ROHDATA; tables, GPS logs and the offsets file in ASCII. Both
    // must exist before the helpers write into them.
    for (const char* f : {"ROHDATA", "ASCII"})
      std::filesystem::create_directories(dir.path() / f);
  }
  // parameters changes the Header fields that go into the file, and trace edits each trace header,
  // with trace numbers from 1. Writing a name again replaces the file, which the loops over cases
  // rely on.
  std::string Line(const std::string& name, std::function<void()> parameters = {},
                   std::function<void(int, TTraceHeaderRecord&)> trace = {}, int traces = 4) {
    testsupport::TSyntheticProfile p;
    p.Folder = (dir.path() / "ROHDATA").string();
    p.Name = name;
    p.Traces = traces;
    p.Parameters = std::move(parameters);
    p.Trace = std::move(trace);
    return testsupport::WriteSyntheticProfile(p);
  }
  void Load(const std::vector<std::string>& files) {
    // Cleared first, so that Shown() holds only the messages of this choice.
    Dialogs::Reset();
    ChooseHeaderTableFiles(grid, files);
  }
  std::string Ascii(const std::string& name, const std::string& text) {
    const std::string file = (dir.path() / "ASCII" / name).string();
    testsupport::WriteText(file, text);
    return file;
  }
  static void ReadBack(const std::string& dataFile) {
    // Header is emptied first, so a value left from an earlier step cannot pass for one read from
    // the file.
    Header = THeaderGlobals{};
    Header.ParameterFileName = ParameterFileNameOf(dataFile);
    ReadFileHeaderRecord(1, 0, 0);
  }

  testsupport::TempDir dir;
  TProjectHeaderGrid grid;
};

TEST_F(ProjectFileHeaders, CaptionsFollowTheSharedDataType) {
  struct TCase {
    std::int32_t Type;
    std::array<const char*, 4> Coordinates; // columns 3 to 6
    // Column and caption of further columns that change with the type.
    std::vector<std::pair<int, const char*>> Other;
    // Columns that must show "0" for the type, whatever the file holds.
    std::vector<int> ZeroCells;
  } cases[] = {
      {0, {"x-start", "x-end", "y-start", "y-end"}, {{12, "S/R-distance"}}, {}},
      {1, {"rec-start", "rec-end", "rec-offs.", ""}, {{12, "shot offs."}}, {6}},
      {2, {"", "", "", ""}, {}, {3, 4, 5, 6}},
      {3, {"x-start", "", "y-start", ""}, {}, {}},
      {4, {"x-start", "x-end", "z-start", "z-end"}, {{9, "y-increment"}, {10, "y-start"}}, {}},
      {5, {"rec-offs.", "", "rec-start", "rec-end"}, {{11, "shot offs."}, {12, "shot pos."}}, {4}},
      {6, {"rec-offs.", "", "rec-start", "rec-end"}, {{11, "shot pos."}, {12, ""}}, {4, 12}},
      {7, {"x-start", "x-end", "y-start", "y-end"}, {{11, "shot pos."}}, {}},
  };
  for (const TCase& c : cases) {
    const std::string a = Line("A.DAT", [&c] { Header.DataType = c.Type; });
    const std::string b = Line("B.DAT", [&c] { Header.DataType = c.Type; });
    // Handed over in reverse order: A.DAT in row 1 shows that the table sorts by name.
    Load({b, a});
    EXPECT_TRUE(Dialogs::Shown().empty()) << c.Type;
    EXPECT_EQ(grid.Cell(1, 0), "A.DAT");
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(grid.Cell(0, 3 + i), c.Coordinates[static_cast<std::size_t>(i)])
          << c.Type << " column " << 3 + i;
    for (const auto& [column, caption] : c.Other)
      EXPECT_EQ(grid.Cell(0, column), caption) << c.Type;
    for (int column : c.ZeroCells)
      EXPECT_EQ(grid.Cell(2, column), "0") << c.Type << " column " << column;
    EXPECT_EQ(grid.TimeDimensionEnabled, c.Type != 4);
  }
  // Two const.offset files and a single shot: one warning, the default captions.
  const std::string one = Line("C.DAT", [] { Header.DataType = 1; });
  // A.DAT and B.DAT are written anew with the default type, replacing those of the last round.
  Load({Line("A.DAT"), Line("B.DAT"), one});
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::LastText(), "you have choosen profile with different data types");
  EXPECT_EQ(grid.Cell(0, 3), "x-start");
  EXPECT_EQ(grid.Cell(0, 6), "y-end");
  EXPECT_EQ(grid.Cell(3, 0), "C.DAT");
  // A cancelled choice leaves an empty table.
  Load({});
  EXPECT_EQ(ProjectHeaderTable.MultiFileCount, 0);
  EXPECT_EQ(grid.Cell(1, 0), " ");
}

TEST_F(ProjectFileHeaders, InterpolationDownOneColumn) {
  SetUpHeaderTableCaptions(grid, false);
  grid.Row(2)[3] = "10";
  grid.Row(6)[3] = "30";
  // The flag arms one pair of clicks: the first cell is kept as the start and returns false, the
  // second ends the run and returns true. It is set again before each new pair.
  ProjectHeaderTable.HeaderTableInterpolationArmed = true;
  EXPECT_FALSE(InterpolationCellChosen(grid, 2, 3));
  EXPECT_TRUE(InterpolationCellChosen(grid, 6, 3));
  // Four steps from row 2 to row 6: (30 - 10) / 4 = 5 per row.
  const char* expected[] = {"10", "15", "20", "25", "30"};
  for (int r = 2; r <= 6; ++r)
    EXPECT_EQ(grid.Cell(r, 3), expected[r - 2]) << r;
  // Upwards from row 6 to row 2 the start row is included, the end row not.
  grid.Row(2)[3] = "0";
  ProjectHeaderTable.HeaderTableInterpolationArmed = true;
  InterpolationCellChosen(grid, 6, 3);
  InterpolationCellChosen(grid, 2, 3);
  // From 30 up to 0 the step is -7.5, so the rows from 6 to 3 become 30, 22.5, 15 and 7.5.
  EXPECT_EQ(grid.Cell(3, 3), "7.5");
  EXPECT_EQ(grid.Cell(2, 3), "0");
  // Another column is refused; a cell that is no number raises the conversion error.
  Dialogs::Reset();
  ProjectHeaderTable.HeaderTableInterpolationArmed = true;
  InterpolationCellChosen(grid, 2, 3);
  // True although nothing was interpolated: the refused second click ends the run too.
  EXPECT_TRUE(InterpolationCellChosen(grid, 4, 4));
  EXPECT_EQ(Dialogs::LastText(), "interpolation only allowed within one column");
  grid.Row(5)[7] = "1,x";
  ProjectHeaderTable.HeaderTableInterpolationArmed = true;
  // The start value is converted at the first click, so the error comes before an end cell is
  // chosen.
  EXPECT_THROW(InterpolationCellChosen(grid, 5, 7), EConvertError);
}

TEST_F(ProjectFileHeaders, GeometryTableWithBlanksAndMissingFiles) {
  const std::string line = Line("LINE1.DAT");
  std::size_t at = 0;
  // at moves on with each call. Leading blanks are skipped, "12." is completed to "12.0", and the
  // two TABs in a row count as one separator, so the next field is "7" and not empty.
  EXPECT_EQ(NextGeometryTableField("  12.\t\t7", at, 7), "12.0");
  EXPECT_EQ(NextGeometryTableField("  12.\t\t7", at, 8), "7");
  at = 0;
  // Column 13 is a comment: blanks belong to the text, only a TAB ends it, and the final point is
  // not completed as in a number.
  EXPECT_EQ(NextGeometryTableField("\tthe first note.\tx", at, 13), "the first note.");
  // The first row mixes blanks and TABs. Counted from 0, column 4 is the x-end 6, column 7 the
  // increment "2.", column 8 the line number 3, and columns 13 and 14 the two comments.
  const std::string table = Ascii("T.TAB", "LINE1.DAT X  Y 0  6 0 0 2. 3 0.5 0 0 0\tfirst note\tsecond\t1\r\n"
                                           "MISSING.DAT\tX\tY\t0\t1\t0\t0\t1\t1\t1\t0\t0\t0\ta\tb\t1\r\n");
  Dialogs::Reset();
  LoadGeometryTable(grid, table, true);
  ASSERT_EQ(ProjectHeaderTable.MultiFileCount, 1);
  const std::string missing = (dir.path() / "ROHDATA" / "MISSING.DAT").string();
  // One message for the missing file, then one for the whole table.
  ASSERT_EQ(Dialogs::Shown().size(), 2u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, "error 2 for load file " + missing);
  EXPECT_EQ(Dialogs::LastText(), "some files not found - they are not taken within the table");
  EXPECT_EQ(grid.Cell(1, 7), "2.0");
  EXPECT_EQ(grid.Cell(1, 13), "first note");
  // The missing file leaves no gap or half-filled row behind; unused cells hold one blank, not an
  // empty text.
  EXPECT_EQ(grid.Cell(2, 0), " ");
  // Saving takes the table's texts into the parameter file.
  THeaderTableSaveOptions o;
  ASSERT_TRUE(SaveHeaderTable(grid, o, {}));
  ReadBack(line);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 2.0f);
  EXPECT_EQ(Header.LineNumber, 3);
  EXPECT_DOUBLE_EQ(Header.XEnd, 6.0);
  EXPECT_EQ(Header.HeaderComment1, "first note");
  EXPECT_EQ(Header.HeaderCommentLines[6], "second");
  // Written out again, the row is the same text with TABs.
  ASSERT_TRUE(SaveGeometryTable(grid, "OUT.XYZ"));
  std::vector<unsigned char> bytes = testsupport::ReadAllBytes((dir.path() / "ASCII" / "OUT.TAB").string());
  const std::string written(bytes.begin(), bytes.end());
  // The blanks that separated the fields in the source row are now TABs.
  EXPECT_EQ(written.substr(0, 15), "LINE1.DAT\tX\tY\t0");
  EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
}

TEST_F(ProjectFileHeaders, SaveChecksStopAtTheFailingFile) {
  // One trace, direction Y, Y end equal to Y start: refused; direction X passes.
  const auto oneTrace = [](const char* direction) {
    return [direction] {
      Header.ProfileDirection = direction;
      Header.YStart = Header.YEnd = 4;
    };
  };
  const std::string x = Line("A.DAT", oneTrace("X"), {}, 1);
  const std::string y = Line("B.DAT", oneTrace("Y"), {}, 1);
  const std::string later = Line("C.DAT");
  Load({x, y, later});
  // Changed only in the grid. The save fails at row 2, so this text must not reach C.DAT's
  // parameter file.
  grid.Row(3)[14] = "changed";
  THeaderTableSaveOptions o;
  o.FixTraceIncrement = false;
  EXPECT_FALSE(SaveHeaderTable(grid, o, {}));
  EXPECT_EQ(Dialogs::LastText(),
            "endcoordinate in profile direction must not be smaller than startcoordinate");
  ReadBack(later);
  EXPECT_EQ(Header.HeaderComment2, "");
  // A zero trace increment is refused before anything of the file is written.
  o.FixTraceIncrement = true;
  Load({later});
  grid.Row(1)[7] = "0";
  EXPECT_FALSE(SaveHeaderTable(grid, o, {}));
  EXPECT_EQ(Dialogs::LastText(), "traceincrement must not be <= 0");
  // A cell that is no number: "wrong input", the row is taken up to it.
  Load({later});
  grid.Row(1)[14] = "kept";
  // Cells are taken from left to right: column 14 is already in the header when "ch1" fails in
  // column 15. The save still writes that header and returns true, with the message as the only
  // sign.
  grid.Row(1)[15] = "ch1";
  EXPECT_TRUE(SaveHeaderTable(grid, o, {}));
  EXPECT_EQ(Dialogs::LastText(), "wrong input");
  ReadBack(later);
  EXPECT_EQ(Header.HeaderComment2, "kept");
  // A data file that would be its own parameter file is left alone.
  const std::string own = (dir.path() / "ROHDATA" / "COPY.05R").string();
  // For this extension the derived parameter file name is the data file's own name, so writing a
  // header would overwrite the data.
  std::filesystem::copy_file(later, own);
  const auto bytes = testsupport::ReadAllBytes(own);
  Load({own});
  // The third argument is called after a file has been saved; a call here means the file was not
  // skipped.
  EXPECT_TRUE(SaveHeaderTable(grid, o, [](const std::string&, bool) {
    ADD_FAILURE() << "no update of a file that was not saved";
    return true;
  }));
  EXPECT_EQ(Dialogs::LastText(), "data file has no parameterfile of its own: " + own);
  EXPECT_EQ(testsupport::ReadAllBytes(own), bytes);
}

TEST_F(ProjectFileHeaders, BoreholeFilesKeepTheirXEndAndTimeSlicesTheirUnits) {
  const auto borehole = [] {
    Header.DataType = 5;
    Header.XStart = 2;
    Header.XEnd = 9;
    Header.YStart = 0;
    Header.YEnd = 1.5;
  };
  const std::string a = Line("A.DAT", borehole), b = Line("B.DAT", borehole);
  Load({a, b});
  // The table shows 0 for the x-end, though the file holds 9.
  EXPECT_EQ(grid.Cell(1, 4), "0");
  ASSERT_TRUE(SaveHeaderTable(grid, THeaderTableSaveOptions{}, {}));
  for (const std::string& f : {a, b}) {
    ReadBack(f);
    // The saved x-end is neither the 9 of the file nor the 0 of the cell but the x-start, 2. The
    // direction becomes Y, along which these files run from 0 to 1.5.
    EXPECT_DOUBLE_EQ(Header.XEnd, Header.XStart) << f;
    EXPECT_EQ(Header.ProfileDirection, "Y");
  }
  const auto slice = [] {
    Header.DataType = 4;
    Header.DistanceDimension = "CM";
    Header.TimeDimension = "ns";
  };
  const std::string s = Line("S.DAT", slice);
  Load({s});
  ASSERT_TRUE(SaveHeaderTable(grid, THeaderTableSaveOptions{}, {}));
  ReadBack(s);
  // For type 4 the time dimension takes over the distance dimension, so "ns" is replaced.
  EXPECT_EQ(Header.TimeDimension, "CM");
}

TEST_F(ProjectFileHeaders, LinesWithoutAMarkerAreListed) {
  // Markers kept in the trace headers.
  const auto line = [this](const char* name, int markerTrace) {
    return Line(
        name, [] { Header.MarkerFlag = 1; },
        [markerTrace](int t, TTraceHeaderRecord& h) { h.Marker = t == markerTrace ? 1 : 0; });
  };
  // Trace numbers start at 1, so marker trace 0 matches none and B.DAT has no marker.
  Load({line("A.DAT", 3), line("B.DAT", 0)});
  // The marked trace is to lie at 10. Trace 3 is two increments from the start, which puts the
  // x-start at 10 - 2 * 0.5 = 9.
  const auto missed = RelocateHeaderTableByMarker(grid, "10", "1", false, false);
  ASSERT_EQ(missed.size(), 1u);
  EXPECT_EQ(missed[0], "B.DAT");
  EXPECT_EQ(grid.Cell(1, 3), "9"); // trace 3 at 10 with increment 0.5
}

TEST_F(ProjectFileHeaders, PrintPutsEveryRowOnTheFirstPage) {
  Load({Line("LINE1.DAT"), Line("LINE2.DAT")});
  const std::string pdf = dir.file("table.pdf");
  platform::TPdfPrinter printer(pdf, 150);
  ASSERT_TRUE(PrintHeaderTable(grid, printer));
  ASSERT_TRUE(std::filesystem::exists(pdf));
  // Skipped only here, so the printing itself is checked even where the text cannot be extracted.
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
  QProcess p;
  p.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
  p.waitForFinished(30000);
  const QString text = QString::fromLocal8Bit(p.readAllStandardOutput());
  EXPECT_TRUE(text.contains("filename")) << text.toStdString();
  EXPECT_TRUE(text.contains("LINE2.DAT"));
  // pdftotext ends each page with a form feed, so one form feed means one page.
  EXPECT_EQ(text.count(QChar('\f')), 1) << "one page";
}

// ---------------------------------------------------------------------------
// The trace-header update of the saved files.

class ProjectUpdate : public ProjectFileHeaders {
protected:
  // Runs the update as the save does after writing the file's header.
  bool Update(const std::string& dataFile, TProjectUpdateOptions& o,
              TProjectTraceHeaderUpdate** kept = nullptr) {
    // Kept in the fixture so that the pointer handed out through kept stays valid after the
    // return, until the next Update replaces the object.
    update = std::make_unique<TProjectTraceHeaderUpdate>(o);
    // Prepare runs once before any file; the file's header must then be in the globals before
    // UpdateFile.
    update->Prepare(false);
    Header.ParameterFileName = Header.FourthParameterFileName = ParameterFileNameOf(dataFile);
    ReadFileHeaderRecord(1, 1, 0);
    const bool go = update->UpdateFile(dataFile, true);
    if (kept) *kept = update.get();
    return go;
  }
  std::unique_ptr<TProjectTraceHeaderUpdate> update;
};

const char* kGga1 = "$GPGGA,120000.00,4800.0000,N,01130.0000,E,1,07,1.4,500.0,M,,M,,*00";
const char* kGga2 = "$GPGGA,120010.00,4800.6000,N,01130.6000,E,1,07,1.4,520.0,M,,M,,*00";

TEST_F(ProjectUpdate, IdsLogOfTheFirstChannelName) {
  const std::string data = Line(
      "AB_00005.DAT", {}, [](int t, TTraceHeaderRecord& h) { h.Marker = t == 2 || t == 4 ? 101 : 0; }, 5);
  testsupport::WriteText(dir.file("COMMENT.FIL"), "GPS\r\n");
  // The log has a 1 where the data file's name has a 0 after the underscore; the update must
  // derive this name itself.
  Ascii("AB_10005.gps", std::string(kGga1) + "\n" + kGga2 + "\n");
  TProjectUpdateOptions o;
  o.Source = "IDS-GPS";
  Dialogs::Reset();
  ASSERT_TRUE(Update(data, o));
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  const auto t = testsupport::ReadSyntheticProfile(data, true);
  // Index 1 is trace 2. The latitude is stored on x.
  EXPECT_NEAR(+t[1].Header.ShotX, 48.0, 1e-12);
  EXPECT_NEAR(+t[3].Header.ShotX, 48.01, 1e-12);
}

TEST_F(ProjectUpdate, GpsTimesReadTheGpxTrackOfTheName) {
  const std::string data = Line("TRACK.DAT", {}, {}, 3);
  Ascii("TRACK.gpx", "<trkpt lat=\"1\" lon=\"2\"><time>2020-01-01T00:01:40Z</time></trkpt>\n"
                     "<trkpt lat=\"3\" lon=\"2\"><time>2020-01-01T00:01:50Z</time></trkpt>\n");
  TProjectUpdateOptions o;
  o.Source = "GPS-times";
  // Keeps the positions in degrees, so the track's latitudes can be compared directly.
  o.NoDegreeConversion = true;
  Dialogs::Reset();
  ASSERT_TRUE(Update(data, o));
  const auto t = testsupport::ReadSyntheticProfile(data, true);
  // The track's points, not NMEA sentences: the first trace at the first point.
  EXPECT_NEAR(+t[0].Header.ShotX, 1, 1e-9) << Dialogs::LastText();
  // The latitude runs from 1 to 3, so the third trace must have moved on along the track.
  EXPECT_GT(+t[2].Header.ShotX, 1.5);
}

TEST_F(ProjectUpdate, OffsetsFromFileTakeTheChannelsEntry) {
  // Each line starts with an entry number and its offset. The three offsets differ, so the
  // measured shift tells which entry was applied.
  Ascii("CorrectOffset.txt", "1 2.0 0.0\n7 0.5 0.0\n70 5.0 0.0\n");
  struct TCase {
    const char* Source;
    bool CheckBox;
    float Channel;
    int Entry;
  } cases[] = {{"no", true, 70, 1},
               {"no", true, 7, 7},
               {"correct for offset in profile direction", false, 9, 1},
               {"correct for offset in profile direction", false, 7, 7},
               {"correct for offset in profile direction", true, 7, 7}};
  for (const TCase& c : cases) {
    const std::string data = Line(
        "OFF.DAT", [&c] { Header.ChannelNumber = c.Channel; },
        [](int t, TTraceHeaderRecord& h) {
          // Traces lie on the x axis one unit apart, trace 1 at 0, so a shift along the profile
          // appears in x alone.
          h.ReceiverX = h.ShotX = t - 1;
          h.ReceiverY = h.ShotY = 0;
        },
        12);
    TProjectUpdateOptions o;
    o.Source = c.Source;
    o.CorrectForOffset = c.CheckBox;
    o.OffsetsFromFile = true;
    TProjectTraceHeaderUpdate* u = nullptr;
    ASSERT_TRUE(Update(data, o, &u));
    EXPECT_EQ(u->OffsetIndex, c.Entry) << c.Source << " channel " << c.Channel;
    const auto t = testsupport::ReadSyntheticProfile(data, true);
    // Index 6 is trace 7, written at x = 6. Only the size of the shift is compared, not its sign.
    const double shift = std::fabs(t[6].Header.ReceiverX - 6.0);
    EXPECT_NEAR(shift, c.Entry == 1 ? 2.0 : 0.5, 1e-4) << c.Source << " channel " << c.Channel;
  }
  // Without the offsets file the run goes on with the entries at 0.
  std::filesystem::remove(dir.path() / "ASCII" / "CorrectOffset.txt");
  const std::string data = Line("OFF.DAT");
  TProjectUpdateOptions o;
  o.CorrectForOffset = true;
  o.OffsetsFromFile = true;
  Dialogs::Reset();
  ASSERT_TRUE(Update(data, o));
  EXPECT_EQ(Dialogs::Shown().front().Text, "error during reading Correct offset file CorrectOffset.txt");
  // The options are held by reference: the failed read switches the option off in the caller's own
  // o.
  EXPECT_FALSE(o.OffsetsFromFile);
}

TEST_F(ProjectUpdate, OptionPanelsFollowTheSource) {
  auto p = ProjectUpdatePanelsFor("subtract constant value", false, false);
  EXPECT_TRUE(p.OffsetEdits);
  EXPECT_FALSE(p.Smoothing);
  EXPECT_EQ(p.OffsetLabel, "x-value:");
  // The second argument turns the same edit field from an x-value into an offset and brings up
  // smoothing and the offsets file.
  p = ProjectUpdatePanelsFor("subtract constant value", true, false);
  EXPECT_EQ(p.OffsetLabel, "offset:");
  EXPECT_TRUE(p.Smoothing && p.OffsetsFromFile);
  // With the third argument set, the offset edits disappear for this source.
  p = ProjectUpdatePanelsFor("correct for offset in profile direction", false, true);
  EXPECT_FALSE(p.OffsetEdits);
  p = ProjectUpdatePanelsFor("GPS-times", false, false);
  EXPECT_TRUE(p.OneFile && p.GpsLatitude && p.NoDegree && p.ConsiderBlank);
  // For GPS times the box carries another caption and stands for a limit on the time difference.
  EXPECT_EQ(p.ConsiderBlankCaption, "max.dev.time 1s");
  p = ProjectUpdatePanelsFor("fileheader", false, true);
  EXPECT_TRUE(p.OffsetOnXPosition);
  EXPECT_FALSE(p.UtmLatitude || p.ConversionEnabled || p.GpsLatitude);
  EXPECT_TRUE(ProjectUpdatePanelsFor("ASCII-file/int.", false, false).AsciiInterpol);
}

} // namespace
