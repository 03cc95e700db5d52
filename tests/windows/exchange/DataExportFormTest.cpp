// The export dialog reached through the 2D window's "e&xport" item and
// driven through its own controls; its file dialogs and questions are
// answered through the dialog facade.
#include "windows/exchange/DataExportForm.h"

#include "WindowTestFixture.h"
#include "windows/graphics/TypedKeys.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "base/ShortString.h"
#include "interpretation/PickFiles.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace {

using platform::Dialogs;
using testsupport::ShellEnvironment;

// Converted to UTF-8 std::string, so entries compare directly with the std::string paths the tests
// build, names beyond ASCII included.
std::vector<std::string> Lines(const QListWidget* list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list->count(); ++i)
    lines.push_back(list->item(i)->text().toStdString());
  return lines;
}

// Matches a whole entry, not a part of one, so callers pass the complete line they expect.
bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// A test calls Start first, writes its inputs with Raw, may load one as the window's own profile
// with OpenPrimary, and then works the dialog inside WithDialog. The answers to file dialogs,
// questions and name queries are queued ahead of the click that raises them, because that click
// does not return until the export has run. Output files are checked on disk afterwards.
class DataExportFormTest : public ::testing::Test {
protected:
  // Called by the tests instead of a SetUp, because the title selects the layout: a title
  // beginning with "Korvex2DLite" gives the compact one with the project in the environment's
  // program folder, another title a project in the fixture's own folder. Raw and OpenPrimary
  // depend on the project directory and windows set here.
  void Start(const std::string& title) {
    window2dtest::ResetWindowGlobals();
    env = std::make_unique<ShellEnvironment>(title);
    CreateStartupWindows();
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    if (title.rfind("Korvex2DLite", 0) == 0) {
      Settings.CompactLayout = true;
      Settings.ProgramDataDirectory = env->Program();
      Settings.ProjectDirectory = env->Program();
      CreateProjectSubdirectories(Settings.ProjectDirectory);
    } else {
      Settings.ProjectDirectory = project.dir.str();
    }
    Window().show();
  }
  // The environment goes before the globals are reset; project is a member and is destroyed after
  // both.
  void TearDown() override {
    env.reset();
    window2dtest::ResetWindowGlobals();
  }
  TDataAnalysis& Window() { return *Windows.DataAnalysis; }
  // Writes the line into the project's ROHDATA and returns its path without loading it. Just the
  // trace count is set; the remaining values are the defaults of TLine, which the exports below
  // report as 20 samples a trace.
  std::string Raw(const std::string& name, int traces) {
    window2dtest::TLine line;
    line.Traces = traces;
    return window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), name, line);
  }
  // The file is queued before the menu item is triggered, since the trigger is what asks for it.
  void OpenPrimary(const std::string& file) {
    window2dtest::ChooseFiles({file});
    Window().rohdata1->trigger();
  }
  // Opens the dialog from the menu and runs use on it while it is shown.
  void WithDialog(const std::function<void(TDataExportForm&)>& use) {
    // Set from inside the modal handler. Without the check at the end, a menu item that opened no
    // dialog would skip the expectations in use and the test would still pass.
    bool ran = false;
    Dialogs::QueueModal("DataExportForm", [&] {
      // The handler is given no pointer to the dialog, so it is looked up by type among the
      // children of the 2D window.
      auto* dialog = Window().findChild<TDataExportForm*>();
      EXPECT_NE(dialog, nullptr);
      if (dialog) {
        dialog->show();
        // An ASSERT that fails inside use leaves just that callback: ran is still set and the test
        // carries on after WithDialog.
        use(*dialog);
        ran = true;
      }
      return static_cast<int>(platform::mrOk);
    });
    // The queued handler runs within this call, which is why it can capture use and ran by
    // reference.
    Window().export1->trigger();
    EXPECT_TRUE(ran);
  }
  // Queues one answer to the open dialog; an empty list stands for Cancel. The list is copied
  // because the handler runs later, during the click on start. Several queued answers are used up
  // in order, which the original-SEGY test needs for its two dialogs in one export.
  static void Choose(TDataExportForm& d, const std::vector<std::string>& files) {
    Dialogs::QueueModal("OpenFileDialog1", [&d, files] {
      d.ChosenFiles = files;
      return static_cast<int>(files.empty() ? platform::mrCancel : platform::mrOk);
    });
  }
  // Types into the edit line of the box instead of selecting an entry, so a name that has no
  // writer can be entered as well. The line is cleared first because typed keys are added to the
  // text already there.
  static void SetFormat(TDataExportForm& d, const char* name) {
    d.OutputFormatBox->lineEdit()->clear();
    QTest::keyClicks(d.OutputFormatBox->lineEdit(), name);
  }
  // Sends keystrokes instead of setting the text, so the field handles the input as it does for a
  // user.
  static void Type(QLineEdit* edit, const char* text) {
    edit->clear();
    QTest::keyClicks(edit, text);
  }

  window2dtest::TProject project;
  std::unique_ptr<ShellEnvironment> env;
};

// The window holds a profile of 10 traces while a file of 4 is exported. The different counts show
// which of the two the global Header describes at a given moment.
TEST_F(DataExportFormTest, StartWritesNamedSegyAsksBeforeReplacingAndCloseBringsBackTheWindowsHeader) {
  Start("Korvexw");
  OpenPrimary(Raw("LINE1.DAT", 10));
  const std::string input = Raw("line01.dat", 4);
  // The expected name is the input's stem in capitals, the addition in the case it was typed, and
  // the format's extension: line01.dat with "_v2" becomes LINE01_v2.SGY.
  const std::string output = project.dir.str() + "/ASCII/LINE01_v2.SGY";
  std::filesystem::create_directories(project.dir.str() + "/ASCII");
  WithDialog([&](TDataExportForm& d) {
    SetFormat(d, "SEGY");
    EXPECT_TRUE(d.SegyGroupBox->isVisibleTo(&d));
    Type(d.FileAdditionEdit, "_v2");
    Type(d.ScalingFactorEdit, "25");
    Choose(d, {input});
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    const auto lines = Lines(d.ListBox1);
    // Stops here if the list is shorter, as the lines below index into it.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "1 data export to SEGY");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], input);
    EXPECT_EQ(lines[3], output);
    EXPECT_EQ(lines.back(), "conversion finished - traces: 4  samples: 20");
    // The 25 typed above does not survive the run: the field reads 10 afterwards.
    EXPECT_EQ(d.ScalingFactorEdit->text(), "10");
    ASSERT_TRUE(std::filesystem::exists(output));
    // SEG-Y puts 3600 bytes of file headers in front, then a 240-byte header and the samples for
    // each trace. With 20 samples of 2 bytes that is 3600 + 4 * 280 = 4720 bytes.
    EXPECT_EQ(std::filesystem::file_size(output), 3600u + 4 * (240 + 20 * 2));

    // Cancel on the question skips the file and leaves it alone.
    const auto before = std::filesystem::last_write_time(output);
    Choose(d, {input});
    // Answers the question whether the existing output may be replaced; it has to be waiting
    // before start is clicked.
    Dialogs::QueueAnswer(platform::mrCancel);
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    EXPECT_EQ(Dialogs::LastText(), "outputdatafile " + output + " already exists");
    // Just the heading is left: the lines of the previous run have been cleared, and the skipped
    // file adds neither its input nor its output name.
    EXPECT_EQ(Lines(d.ListBox1), std::vector<std::string>{"1 data export to SEGY"});
    EXPECT_EQ(std::filesystem::last_write_time(output), before);

    // A typed name without a writer says nothing was written.
    SetFormat(d, "NOSUCH");
    EXPECT_FALSE(d.SegyGroupBox->isVisibleTo(&d));
    Choose(d, {input});
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    const auto unknown = Lines(d.ListBox1);
    EXPECT_TRUE(Has(unknown, "no export writer for the format NOSUCH - nothing written"));
    // Looks through the whole list, because a success message anywhere in it would contradict the
    // refusal.
    for (const auto& l : unknown)
      EXPECT_EQ(l.find("conversion finished"), std::string::npos) << l;

    // The export has read its input through the global Header, which still describes the 4-trace
    // file while the dialog is open. Closing the dialog has to bring back the window's 10 traces,
    // or the 2D window would go on with the wrong header.
    EXPECT_EQ(Header.TraceCount, 4);
    QTest::mouseClick(d.CloseButton, Qt::LeftButton);
  });
  EXPECT_EQ(Header.TraceCount, 10);
}

// Sorting by Y is chosen before the export, and the size line and row count of the grid file show
// that the choice reached the writer.
TEST_F(DataExportFormTest, TheGridFormatShowsItsSortingAndWritesItsRowsThatWay) {
  Start("Korvexw");
  OpenPrimary(Raw("LINE1.DAT", 10));
  const std::string input = Raw("LINE02.DAT", 4);
  std::filesystem::create_directories(project.dir.str() + "/ASCII");
  WithDialog([&](TDataExportForm& d) {
    EXPECT_FALSE(d.ASCIIGrdSorting->isVisibleTo(&d));
    SetFormat(d, "ASCII-GRD");
    EXPECT_TRUE(d.ASCIIGrdSorting->isVisibleTo(&d));
    EXPECT_FALSE(d.SegyGroupBox->isVisibleTo(&d));
    // On the indicator: a wide button takes clicks only on its mark and text.
    QTest::mouseClick(d.ASCIIGrdSortingY, Qt::LeftButton, {}, QPoint(6, d.ASCIIGrdSortingY->height() / 2));
    EXPECT_TRUE(d.ASCIIGrdSortingY->isChecked());
    Choose(d, {input});
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    EXPECT_EQ(Lines(d.ListBox1).back(), "conversion finished - traces: 4  samples: 20");
    QTest::mouseClick(d.CloseButton, Qt::LeftButton);
  });
  const auto bytes = testsupport::ReadAllBytes(project.dir.str() + "/ASCII/LINE02.GRD");
  const std::string text(bytes.begin(), bytes.end());
  // The size line of a DSAA grid gives columns before rows, so "20 4" means 20 samples across and
  // 4 traces down. The 12 characters compared are the two lines of 6, line ends included.
  EXPECT_EQ(text.substr(0, 12), "DSAA\r\n20 4\r\n");
  // Five header lines (identifier, size and three value ranges) are followed by one line for each
  // of the 4 traces, 9 line ends in total.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5 + 4);
}

// In this layout no input file is chosen: the profile open in the window is exported, hence its 3
// traces in the closing message, and the name comes from the save dialog.
TEST_F(DataExportFormTest, CompactLayoutExportsTheWindowsProfileUnderTheSavedName) {
  Start("Korvex2DLite");
  OpenPrimary(Raw("LINE1.DAT", 3));
  const std::string folder = Settings.ProjectDirectory + "/out";
  std::filesystem::create_directories(folder);
  WithDialog([&](TDataExportForm& d) {
    EXPECT_FALSE(d.Filepath->isVisibleTo(&d));
    SetFormat(d, "SEGY-DOS");
    // Stands in for the save dialog: the chosen name is put into SaveFileName before OK is
    // returned.
    Dialogs::QueueModal("SaveDialog1", [&d, folder] {
      d.SaveFileName = folder + "/result.sgy";
      return static_cast<int>(platform::mrOk);
    });
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    EXPECT_EQ(Lines(d.ListBox1).back(), "conversion finished - traces: 3  samples: 20");
    QTest::mouseClick(d.CloseButton, Qt::LeftButton);
  });
  // The file name is put in capitals while the folder "out" keeps its case, a difference that
  // shows on a case-sensitive file system.
  EXPECT_TRUE(std::filesystem::exists(folder + "/RESULT.SGY"));
}

// No profile is opened, yet the save dialog is given a valid name, so the refusal comes from the
// missing profile and not from a missing file name.
TEST_F(DataExportFormTest, CompactLayoutWithoutAProfileSaysNothingWasWritten) {
  Start("Korvex2DLite");
  const std::string folder = Settings.ProjectDirectory + "/out";
  std::filesystem::create_directories(folder);
  WithDialog([&](TDataExportForm& d) {
    Dialogs::QueueModal("SaveDialog1", [&d, folder] {
      d.SaveFileName = folder + "/result.sgy";
      return static_cast<int>(platform::mrOk);
    });
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    EXPECT_EQ(Lines(d.ListBox1).back(), "no profile loaded - nothing written");
  });
  // Checks the folder instead of one name, so an empty file left behind under another name would
  // be noticed too.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

} // namespace

namespace {

// Runs five formats one after the other in the same dialog, so the controls must follow each
// change of format and a setting of one format must not upset the next.
TEST_F(DataExportFormTest, RadarFormatsWriteTheirSideFilesAndTakeTheDataScaling) {
  Start("Korvexw");
  OpenPrimary(Raw("LINE1.DAT", 10));
  const std::string input = Raw("LINE03.DAT", 4);
  const std::string ascii = project.dir.str() + "/ASCII";
  std::filesystem::create_directories(ascii);
  WithDialog([&](TDataExportForm& d) {
    SetFormat(d, "SEG2");
    EXPECT_FALSE(d.InputScalingEdit->isVisibleTo(&d));
    // The scaling factor field is locked for SEG2, whereas the ASCII layouts leave it enabled.
    EXPECT_FALSE(d.ScalingFactorEdit->isEnabled());
    Choose(d, {input});
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    EXPECT_EQ(Lines(d.ListBox1).back(), "conversion finished - traces: 4  samples: 20");
    EXPECT_TRUE(std::filesystem::exists(ascii + "/LINE03.SG2"));

    SetFormat(d, "PULSEEKKO");
    EXPECT_TRUE(d.InputScalingEdit->isVisibleTo(&d));
    Type(d.InputScalingEdit, "0");
    Choose(d, {input});
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    // A factor of 0 would flatten the samples: it is taken as 1.
    EXPECT_EQ(d.InputScalingEdit->text(), "1");
    EXPECT_EQ(Lines(d.ListBox1).back(), "conversion finished - traces: 4  samples: 20");
    // This format spreads its output over two files of the same stem, the traces in .DT1 and the
    // header in .HD.
    EXPECT_TRUE(std::filesystem::exists(ascii + "/LINE03.DT1"));
    EXPECT_TRUE(std::filesystem::exists(ascii + "/LINE03.HD"));

    SetFormat(d, "FREE 32BIT");
    EXPECT_FALSE(d.InputScalingEdit->isVisibleTo(&d));
    Choose(d, {input});
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    // Bare 4-byte values without headers, 4 * 20 * 4 = 320 bytes, in a file that has no extension.
    EXPECT_EQ(std::filesystem::file_size(ascii + "/LINE03"), 4u * 20 * 4);

    // One file per trace, named in its companion block; no question up front.
    window2dtest::TLine records;
    records.Traces = 2;
    records.EnsembleNumber = 1;
    const std::string eight = window2dtest::WriteLine(
        ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LINE0004.DAT", records);
    // The companion block shares the stem of its data file. It is 1024 bytes long: the 8
    // characters of the name and 1016 blanks. The blanks inside the name become underscores in the
    // output, so "REC   01" gives REC___01.BIN.
    testsupport::WriteText(project.dir.str() + "/ROHDATA/LINE0004.BGE", "REC   01" + std::string(1016, ' '));
    SetFormat(d, "BGREMR");
    Choose(d, {eight});
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    EXPECT_TRUE(Has(Lines(d.ListBox1), ascii + "/REC___01.BIN"));
    EXPECT_EQ(Lines(d.ListBox1).back(), "conversion finished - traces: 2  samples: 20");

    SetFormat(d, "MALA RD3");
    // A factor of 2, unlike 1, leaves a mark in the words that are compared after the dialog has
    // closed.
    Type(d.InputScalingEdit, "2");
    Choose(d, {input});
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    QTest::mouseClick(d.CloseButton, Qt::LeftButton);
  });
  const auto traces = testsupport::ReadSyntheticProfile(input);
  const auto rd3 = testsupport::ReadAllBytes(ascii + "/LINE03.RD3");
  // Words of 2 bytes and no header: 4 * 20 * 2 = 160 bytes. The size must hold before single bytes
  // are picked out.
  ASSERT_EQ(rd3.size(), 4u * 20 * 2);
  // Puts word 5 of the first trace together from bytes 10 and 11, low byte first. Words count from
  // 0 and Samples from 1, so it is compared with Samples[6], doubled and rounded.
  const auto word = static_cast<std::int16_t>(rd3[2 * 5] | rd3[2 * 5 + 1] << 8);
  EXPECT_EQ(word, static_cast<std::int16_t>(std::lround(2 * traces[0].Samples[6])));
  EXPECT_TRUE(std::filesystem::exists(ascii + "/LINE03.RAD"));
}

} // namespace

namespace {

// A line whose traces hold no samples exported to the 16-bit radar formats
// from the export window: no words to write, the header files still written,
// the conversion finished.
TEST_F(DataExportFormTest, RadarFormatsOfTracesWithoutSamplesWriteNoWords) {
  Start("Korvexw");
  OpenPrimary(Raw("LINE1.DAT", 10));
  window2dtest::TLine empty;
  empty.Traces = 3;
  // The trace headers exist but carry no samples, so the sample loops of the writers have nothing
  // to do.
  empty.Samples = 0;
  const std::string input =
      window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LINE07.DAT", empty);
  const std::string ascii = project.dir.str() + "/ASCII";
  std::filesystem::create_directories(ascii);
  WithDialog([&](TDataExportForm& d) {
    for (const char* format : {"MALA RD3", "PULSEEKKO"}) {
      SCOPED_TRACE(format);
      SetFormat(d, format);
      Choose(d, {input});
      QTest::mouseClick(d.StartButton, Qt::LeftButton);
      EXPECT_EQ(Lines(d.ListBox1).back(), "conversion finished - traces: 3  samples: 0");
    }
    QTest::mouseClick(d.CloseButton, Qt::LeftButton);
  });
  // file_size throws for a missing file, so this also proves that the empty data file was created.
  EXPECT_EQ(std::filesystem::file_size(ascii + "/LINE07.RD3"), 0u);
  EXPECT_TRUE(std::filesystem::exists(ascii + "/LINE07.RAD"));
  EXPECT_TRUE(std::filesystem::exists(ascii + "/LINE07.HD"));
}

// Three ASCII layouts in one dialog. For the first two the option groups shown are checked as
// well, since a group left over from the previous layout would offer settings that do not belong
// to the current one.
TEST_F(DataExportFormTest, AsciiLayoutsShowTheirOptionsAndWriteWithThem) {
  Start("Korvexw");
  OpenPrimary(Raw("LINE1.DAT", 10));
  const std::string input = Raw("LINE05.DAT", 3);
  const std::string ascii = project.dir.str() + "/ASCII";
  std::filesystem::create_directories(ascii);
  WithDialog([&](TDataExportForm& d) {
    SetFormat(d, "ASCII-GEOSOFT_XYZ");
    EXPECT_TRUE(d.AsciiGeosoft->isVisibleTo(&d));
    EXPECT_TRUE(d.AsciiColums->isVisibleTo(&d));
    EXPECT_FALSE(d.AsciiOutput->isVisibleTo(&d));
    EXPECT_TRUE(d.ScalingFactorEdit->isEnabled());
    // Set above the values in the test line, so that the filter drops the lot and just the line
    // records remain.
    Type(d.ThresholdEdit, "1000");
    Choose(d, {input});
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    EXPECT_EQ(Lines(d.ListBox1).back(), "conversion finished - traces: 3  samples: 20");
    // Every sample is below the threshold: only the three line records.
    const auto xyz = testsupport::ReadAllBytes(ascii + "/LINE05.XYZ");
    EXPECT_EQ(std::count(xyz.begin(), xyz.end(), '\n'), 3);
    EXPECT_EQ(d.ThresholdEdit->text(), "1000");

    SetFormat(d, "ASCII-3D_DATA");
    EXPECT_TRUE(d.AsciiOutput->isVisibleTo(&d));
    EXPECT_FALSE(d.AsciiColums->isVisibleTo(&d));
    EXPECT_TRUE(d.VelocityLabel->text().startsWith("with v["));
    QTest::mouseClick(d.DepthOutputItems[2], Qt::LeftButton, {},
                      QPoint(6, d.DepthOutputItems[2]->height() / 2));
    EXPECT_TRUE(d.DepthOutputItems[2]->isChecked());
    // With altitude output chosen, the first sample lies at the reference itself, so 100 is
    // expected to come back unchanged in the first row.
    Type(d.AltitudeReferenceEdit, "100");
    Choose(d, {input});
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    const auto points = testsupport::ReadAllBytes(ascii + "/LINE05.ASC");
    // Cuts out the first row, whose line ends with CR LF. Its fields are 23 characters wide plus
    // one separator, so the fourth field, the altitude, begins at 3 * 24 = 72.
    const std::string first(points.begin(), std::find(points.begin(), points.end(), '\r'));
    // X, Y, time, altitude, value: the altitude of the first sample is the reference.
    EXPECT_EQ(first.substr(3 * 24, 23), " 1.00000000000000E+0002");

    SetFormat(d, "ASCII-3COLUMS");
    QTest::mouseClick(d.AsciiColumsTraceHeader, Qt::LeftButton, {},
                      QPoint(6, d.AsciiColumsTraceHeader->height() / 2));
    Choose(d, {input});
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    const auto columns = testsupport::ReadAllBytes(ascii + "/LINE05.ASC");
    // One line for each sample, 3 * 20 = 60, with no additional line for the trace header option.
    EXPECT_EQ(std::count(columns.begin(), columns.end(), '\n'), 3 * 20);
    QTest::mouseClick(d.CloseButton, Qt::LeftButton);
  });
}

} // namespace

namespace {

TEST_F(DataExportFormTest, BitmapWithWorldFileReportAndManualName) {
  Start("Korvexw");
  // Program data and project share one folder here, and that is where the report is looked for
  // below.
  Settings.ProgramDataDirectory = project.dir.str();
  OpenPrimary(Raw("LINE1.DAT", 10));
  const std::string input = Raw("LINE06.DAT", 12);
  const std::string ascii = project.dir.str() + "/ASCII";
  std::filesystem::create_directories(ascii);
  WithDialog([&](TDataExportForm& d) {
    EXPECT_FALSE(d.BitmapInput->isVisibleTo(&d));
    SetFormat(d, "BITMAP");
    EXPECT_TRUE(d.BitmapInput->isVisibleTo(&d));
    EXPECT_FALSE(d.XSizeEdit->isEnabled());
    // The first click switches the automatic size off, which unlocks the width field.
    QTest::mouseClick(d.AutoSize, Qt::LeftButton, {}, QPoint(6, d.AutoSize->height() / 2));
    EXPECT_TRUE(d.XSizeEdit->isEnabled());
    Type(d.XSizeEdit, "500");
    // 500 pixels / 96 per inch * 2.54 cm = 13.23 cm.
    EXPECT_EQ(d.XSizeInCm->text(), "size in cm (96 dpi): 13.23");
    // Switches the automatic size on again. The picture is therefore not 500 pixels wide but has
    // one pixel for each of the 12 traces and 20 samples.
    QTest::mouseClick(d.AutoSize, Qt::LeftButton, {}, QPoint(6, d.AutoSize->height() / 2));
    QTest::mouseClick(d.BitmapFormats[1], Qt::LeftButton, {}, QPoint(6, d.BitmapFormats[1]->height() / 2));
    QTest::mouseClick(d.TFWFile, Qt::LeftButton, {}, QPoint(6, d.TFWFile->height() / 2));
    QTest::mouseClick(d.GenerateExportReport, Qt::LeftButton, {},
                      QPoint(6, d.GenerateExportReport->height() / 2));
    QTest::mouseClick(d.ManualOutputName, Qt::LeftButton, {}, QPoint(6, d.ManualOutputName->height() / 2));
    // With a manual name there is nothing for the addition to be added to, so its field is locked.
    EXPECT_FALSE(d.FileAdditionEdit->isEnabled());
    // The two queries take their answers in this order: first the name of the report, which
    // becomes run1.export.txt, then the name of the picture. Swapped, the files would carry each
    // other's names.
    Dialogs::QueueInput(std::string("run1"));
    Dialogs::QueueInput(std::string("Picture"));
    Choose(d, {input});
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    EXPECT_EQ(Lines(d.ListBox1).back(), "finished - x-pixels:12  y-pixels:20");
    QTest::mouseClick(d.CloseButton, Qt::LeftButton);
  });
  EXPECT_TRUE(std::filesystem::exists(ascii + "/Picture.JPG"));
  // The world file's extension follows the picture format, .jgw for a JPG, and its stem is the
  // typed name with its case kept.
  EXPECT_TRUE(std::filesystem::exists(ascii + "/Picture.jgw"));
  const auto report = testsupport::ReadAllBytes(project.dir.str() + "/run1.export.txt");
  const std::string text(report.begin(), report.end());
  EXPECT_EQ(text.substr(0, text.find('\r')), ascii + "/Picture.JPG");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
  // The pixel width and height stand on consecutive lines of the report, 12 before 20.
  EXPECT_NE(text.find("                  12\r\n                  20\r\n"), std::string::npos);
}

} // namespace

namespace {

// Saves picks under the stem of the input file, exports with the pick option on and reads the
// values back from the trace headers.
TEST_F(DataExportFormTest, StoredPicksGoIntoTheSegyTraceHeaders) {
  Start("Korvexw");
  OpenPrimary(Raw("LINE1.DAT", 10));
  const std::string input = Raw("LINE07.DAT", 4);
  std::filesystem::create_directories(project.dir.str() + "/ASCII");
  std::filesystem::create_directories(project.dir.str() + "/LINEDATA");
  TotalLineGraphRecord picks;
  picks.LineGraphValues.resize(2);
  // The picks are stored with trace 3 before trace 2, so a writer that went by position instead of
  // TraceNo would fail the checks below.
  picks.LineGraphValues[0].TraceNo = 3;
  picks.LineGraphValues[0].Time = 1.5;
  picks.LineGraphValues[1].TraceNo = 2;
  picks.LineGraphValues[1].Time = 0.25;
  std::int32_t count = 2;
  bool error = false;
  // The pick file has the same stem as LINE07.DAT, and the test gives the dialog no other hint
  // about which picks to use.
  WritePickFile(count, picks, error, "LINE07");
  ASSERT_FALSE(error);
  WithDialog([&](TDataExportForm& d) {
    SetFormat(d, "SEGY-DOS");
    QTest::mouseClick(d.StorePickValues, Qt::LeftButton, {}, QPoint(6, d.StorePickValues->height() / 2));
    EXPECT_TRUE(d.StorePickValues->isChecked());
    Choose(d, {input});
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    EXPECT_EQ(Lines(d.ListBox1).back(), "conversion finished - traces: 4  samples: 20");
    QTest::mouseClick(d.CloseButton, Qt::LeftButton);
  });
  const auto b = testsupport::ReadAllBytes(project.dir.str() + "/ASCII/LINE07.SGY");
  const auto pick = [&](int t) {
    // The pick fills the last 4 bytes of the 240-byte trace header, with the low byte first. For
    // trace 2 the offset is 3600 + 280 + 236 = 4116.
    const std::size_t at = 3600 + static_cast<std::size_t>(t - 1) * (240 + 20 * 2) + 236;
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24;
  };
  // pick is first called below this line, so a file that is too short ends the test before a byte
  // beyond its end is read.
  ASSERT_GE(b.size(), 3600u + 4 * 280);
  EXPECT_EQ(pick(1), 0);
  // Times are stored multiplied by 1000: 0.25 becomes 250 and 1.5 becomes 1500. Trace 1 has no
  // pick and holds 0.
  EXPECT_EQ(pick(2), 250);
  EXPECT_EQ(pick(3), 1500);
}

} // namespace

namespace {

TEST_F(DataExportFormTest, AnOriginalSegyIsAskedForEachExportAndGivesItsHeaders) {
  Start("Korvexw");
  OpenPrimary(Raw("LINE1.DAT", 10));
  const std::string input = Raw("LINE08.DAT", 4);
  const std::string ascii = project.dir.str() + "/ASCII";
  std::filesystem::create_directories(ascii);
  WithDialog([&](TDataExportForm& d) {
    SetFormat(d, "SEGY");
    Choose(d, {input});
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    // The first export becomes the original for the second. Moving it also frees the name
    // LINE08.SGY, so the next run meets no existing output.
    std::filesystem::rename(ascii + "/LINE08.SGY", ascii + "/ORIGINAL.SGY");
    QTest::mouseClick(d.Segy_LoadOriginalHeader, Qt::LeftButton, {},
                      QPoint(6, d.Segy_LoadOriginalHeader->height() / 2));
    // Both answers go to the same dialog name: the first is the file to export, the second the
    // original whose headers are wanted. Their order must match the order in which the export
    // asks.
    Choose(d, {input});
    Choose(d, {ascii + "/ORIGINAL.SGY"});
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    EXPECT_EQ(Lines(d.ListBox1).back(), "conversion finished - traces: 4  samples: 20");
    // Without a chosen original nothing is written.
    std::filesystem::remove(ascii + "/LINE08.SGY");
    Choose(d, {input});
    // Cancels the question for the original. That it is asked again shows that the file chosen in
    // the previous run is not reused.
    Choose(d, {});
    // Answers the error message that follows the cancelled choice.
    Dialogs::QueueAnswer(platform::mrOk);
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    EXPECT_EQ(Dialogs::LastText(), "error during reading original SEGY-file");
    EXPECT_EQ(Lines(d.ListBox1).back(), "error during writing data");
    QTest::mouseClick(d.CloseButton, Qt::LeftButton);
  });
  // The old output was removed before this run, so a file found here would have been written in
  // spite of the error.
  EXPECT_FALSE(std::filesystem::exists(ascii + "/LINE08.SGY"));
}

} // namespace

namespace {

// A picture written by the export with the dialog in a given state: the
// trace-header axis of the 2D window and the pick files "ShowPicks" offers.
struct TPictureCase {
  // Appears in failure messages to tell the cases apart.
  const char* name;
  bool showPicks;
  // The profile the pick file was saved for ("" for no pick file).
  const char* pickedProfile;
  // Switches the time of collection on in the 2D window for the duration of the case.
  bool timeLabels;
  // Whether the picture must differ from the one exported with no picks and no time labels.
  bool differsFromPlain;
};

// Exports the same line once plainly and once for each case, then compares whole pictures. Drawing
// is detected by a change in the pixels, without relying on where a pick or label is placed.
TEST_F(DataExportFormTest, ThePictureCarriesThePicksOfItsProfileAndTheTraceHeaderLabels) {
  Start("Korvexw");
  OpenPrimary(Raw("LINE1.DAT", 10));
  const std::string input = Raw("LINE08.DAT", 12);
  const std::string ascii = project.dir.str() + "/ASCII";
  std::filesystem::create_directories(ascii);
  std::filesystem::create_directories(project.dir.str() + "/LINEDATA");
  // Writes three picks at traces 2, 6 and 10 with times 4, 8 and 12, which lie within the 12
  // traces of the exported line.
  const auto savePicks = [](const std::string& file, const std::string& profile) {
    TotalLineGraphRecord picks;
    picks.LineGraphValues.resize(3);
    for (int i = 0; i < 3; ++i) {
      picks.LineGraphValues[i].TraceNo = 2 + 4 * i;
      picks.LineGraphValues[i].Distance = 1 + 4 * i;
      picks.LineGraphValues[i].Time = 4 + 4 * i;
      picks.LineGraphValues[i].Code = 1;
    }
    picks.LineGraphHeader.PickColor = 0x0000FF;
    // The profile name in the header is what ties picks to a data file. OWN and OTHER hold the
    // same picks and differ in this name, so a difference in the picture can come from nothing
    // else.
    StoreShortString(picks.LineGraphHeader.CorrDataFileName, 20, profile);
    std::int32_t count = 3;
    bool error = false;
    WritePickFile(count, picks, error, file);
    ASSERT_FALSE(error);
  };
  savePicks("OWN", "LINE08.DAT");
  savePicks("OTHER", "LINE1.DAT");
  // Exports one picture in the state the case describes and loads it. A failed export yields a
  // null image, as the previous picture is deleted first.
  const auto picture = [&](const TPictureCase& c) {
    if (c.timeLabels) Window().timecollect1->trigger();
    std::filesystem::remove(ascii + "/LINE08.BMP");
    bool asked = false;
    WithDialog([&](TDataExportForm& d) {
      SetFormat(d, "BITMAP");
      if (c.showPicks)
        QTest::mouseClick(d.ShowPicksBox, Qt::LeftButton, {}, QPoint(6, d.ShowPicksBox->height() / 2));
      // Also shows that the box starts unchecked in a newly opened dialog; otherwise the click
      // would have cleared it.
      EXPECT_EQ(d.ShowPicksBox->isChecked(), c.showPicks);
      if (c.showPicks)
        Dialogs::QueueModal("OpenFileDialog2", [&] {
          asked = true;
          // pickedProfile serves as the stem of the pick file, so "OWN" selects LINEDATA/OWN.PCK,
          // and an empty string leads to Cancel.
          if (*c.pickedProfile)
            d.ChosenPickFiles = {project.dir.str() + "/LINEDATA/" + (std::string(c.pickedProfile) + ".PCK")};
          return static_cast<int>(*c.pickedProfile ? platform::mrOk : platform::mrCancel);
        });
      Choose(d, {input});
      QTest::mouseClick(d.StartButton, Qt::LeftButton);
      // Compares just the beginning, since the pixel counts follow in the same line.
      EXPECT_EQ(Lines(d.ListBox1).back().rfind("finished - x-pixels:", 0), 0u) << c.name;
      QTest::mouseClick(d.CloseButton, Qt::LeftButton);
    });
    // The menu item is a toggle: this second trigger takes the labels away again so that the next
    // case starts without them.
    if (c.timeLabels) Window().timecollect1->trigger();
    EXPECT_EQ(asked, c.showPicks) << c.name;
    return QImage(QString::fromStdString(ascii + "/LINE08.BMP"));
  };
  const QImage plain = picture({"plain", false, "", false, false});
  // Two null images compare equal, so without this check the cases that expect no difference could
  // pass with no picture at all.
  ASSERT_FALSE(plain.isNull());
  const TPictureCase cases[] = {
      {"picks of this profile", true, "OWN", false, true},
      {"picks of another profile", true, "OTHER", false, false},
      {"pick dialog cancelled", true, "", false, false},
      {"time of collection above the traces", false, "", true, true},
  };
  for (const auto& c : cases) {
    const QImage image = picture(c);
    // Images of different size are unequal as well. Requiring the same size first makes a
    // difference below one of pixels.
    ASSERT_EQ(image.size(), plain.size()) << c.name;
    EXPECT_EQ(image != plain, c.differsFromPlain) << c.name;
  }
}

} // namespace

namespace {

// Names beyond ASCII in a project named so: the typed addition, the name the
// manual-name query offers and the one typed into it become the outputs'
// file names as typed (UTF-8 on disk), and the list names them as they are.
TEST_F(DataExportFormTest, NamesBeyondAsciiWriteFilesOfThoseNames) {
  Start("Korvexw");
  Settings.ProjectDirectory = project.dir.str() + "/Mein Projekt \xC3\xA4\xC3\xB6\xC3\xBC \xC3\x9F";
  // Start has prepared another project directory, so the new one and its subfolders are created
  // here before a line is written into it.
  std::filesystem::create_directories(Settings.ProjectDirectory);
  CreateProjectSubdirectories(Settings.ProjectDirectory);
  const std::string ascii = Settings.ProjectDirectory + "/ASCII";
  std::filesystem::create_directories(ascii);
  OpenPrimary(Raw("LINE1.DAT", 10));
  const std::string input = Raw("LINE08.DAT", 4);
  WithDialog([&](TDataExportForm& d) {
    SetFormat(d, "SEGY");
    const QString addition = QString::fromUtf8("_Linie_\xC3\xA4\xC3\x9F");
    d.FileAdditionEdit->clear();
    widgettest::TypeKeys(d.FileAdditionEdit, addition);
    // Confirms that the keystrokes arrived in the field, so that a failure further down concerns
    // the file name and not the typing.
    ASSERT_EQ(d.FileAdditionEdit->text(), addition);
    Choose(d, {input});
    QTest::mouseClick(d.StartButton, Qt::LeftButton);
    const std::string added = ascii + "/LINE08_Linie_\xC3\xA4\xC3\x9F.SGY";
    EXPECT_TRUE(std::filesystem::exists(added)) << Dialogs::LastText();
    const auto lines = Lines(d.ListBox1);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2], input);
    EXPECT_EQ(lines[3], added);

    QTest::mouseClick(d.ManualOutputName, Qt::LeftButton, {}, QPoint(6, d.ManualOutputName->height() / 2));
    ASSERT_TRUE(d.ManualOutputName->isChecked());
    // The query's answers are the dialogs' Windows-1252 text.
    struct TCase {
      std::optional<std::string> answer; // nullopt: OK on the name offered
      std::string file;
    };
    // A typed path is taken as its last name component, inside ASCII.
    for (const TCase& c : {TCase{std::nullopt, added}, TCase{std::string("Linie_\xE4"), ascii + "/Linie_\xC3\xA4.SGY"},
                           TCase{std::string("../Linie"), ascii + "/Linie.SGY"}}) {
      // The first case expects the name already written by the export above. Removing it makes the
      // existence check prove that this run wrote the file.
      std::filesystem::remove(c.file);
      // The offered name includes the addition, so plain OK leads to the same file as before. A
      // typed "Linie_\xE4" is one byte in Windows-1252 and must become the two bytes C3 A4 on
      // disk.
      if (c.answer)
        Dialogs::QueueInput(c.answer);
      else
        Dialogs::QueueInputOk();
      Choose(d, {input});
      QTest::mouseClick(d.StartButton, Qt::LeftButton);
      EXPECT_TRUE(std::filesystem::exists(c.file)) << c.file << ": " << Dialogs::LastText();
      EXPECT_TRUE(Has(Lines(d.ListBox1), c.file)) << c.file;
    }
    QTest::mouseClick(d.CloseButton, Qt::LeftButton);
  });
  // The place "../Linie" would have reached if the typed path had been followed out of the ASCII
  // folder.
  EXPECT_FALSE(std::filesystem::exists(Settings.ProjectDirectory + "/Linie.SGY"));
  // Decoding bytes that are not UTF-8 gives replacement characters, so encoding them again yields
  // a different string. A lone \xE4 left in a file name would be found this way.
  for (const auto& e : std::filesystem::directory_iterator(ascii))
    EXPECT_TRUE(QString::fromUtf8(e.path().filename().string()).toUtf8().toStdString() ==
                e.path().filename().string())
        << "a file name that is no UTF-8: " << e.path();
}

} // namespace
