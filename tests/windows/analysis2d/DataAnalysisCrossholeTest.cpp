// The crosshole panel of the 2D window on its real controls: instrument
// files chosen through the open dialog, depths generated, typed and sorted
// in the grid, and depth files generated from SEG-Y shot files, each read
// back by the profile reader; the trajectory questions, the panel size, the
// working directory and the geometry table.
#include "WindowTestFixture.h"

#include "analysis2d/BoxLayout.h"
#include "analysis2d/DataAnalysisState.h"
#include "datafile/ProjectTree.h"
#include "exchange/SegyBytes.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisCrosshole.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <filesystem>

namespace {

using platform::Dialogs;

// Queued dialog handlers return the modal result as a plain int, hence the casts here and in
// Cancel.
int Ok() { return static_cast<int>(platform::mrOk); }
int Cancel() { return static_cast<int>(platform::mrCancel); }

// Searches every recorded message for an exact match, so a message is still found when later ones
// have followed it; LastText would give only the last.
bool Shown(const std::string& text) {
  for (const auto& m : Dialogs::Shown())
    if (m.Text == text) return true;
  return false;
}

// The next run of the open dialog: these files with this filter.
void ChooseWithFilter(const std::vector<std::string>& files, int filter = 1) {
  // The handler runs when the dialog is opened, after this function has returned, so it captures
  // its arguments by value. An empty file list stands for a cancelled dialog.
  Dialogs::QueueModal("OpenFileDialog1", [files, filter] {
    DataAnalysisState.OpenFileDialog1.Files = files;
    DataAnalysisState.OpenFileDialog1.FilterIndex = filter;
    return files.empty() ? Cancel() : Ok();
  });
}

void Press(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
// QTest clicks the centre of a widget by default, which can miss the indicator and label of a wide
// check box. Six pixels from the left edge at half height hits the indicator.
void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
// Real key events are sent because setText does not emit textEdited, which handlers of user input
// may rely on. The old text is cleared first, since the keys would otherwise be added to it.
void Type(QLineEdit* e, const QString& text) {
  e->clear();
  QTest::keyClicks(e, text);
}
// QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal is
// emitted by hand. The item index counts from 0.
void Choose(QComboBox* c, int item) {
  c->setCurrentIndex(item);
  emit c->activated(item);
}

// A little-endian SEG-Y shot file: `channels` traces of 16-bit samples,
// sample i of trace c being 100 * shot + 10 * c + i.
void WriteShot(const std::string& file, int shot, int channels, int samples = 8) {
  segytest::SegyFile f(false);
  f.Text({"C 1 crosshole shot"}, false);
  f.Binary(1000, samples, 3);
  for (int c = 1; c <= channels; ++c) {
    // Two bytes per sample. Put16 takes positions counted from 1: sample 0 goes to position 1 and,
    // with 8 samples, sample 7 to position 15, which fills the 16 bytes exactly.
    segytest::Bytes s(static_cast<std::size_t>(2 * samples));
    for (int i = 0; i < samples; ++i)
      segytest::Put16(s.data(), 2 * i + 1, 100 * shot + 10 * c + i, false);
    // The sample count in the trace header has to agree with the one given to Binary above and
    // with the size of the data block.
    f.Trace({{115, samples}}, {}, s);
  }
  testsupport::WriteAllBytes(file, f.bytes);
}

// Each test starts with the startup windows created and the 2D window shown in the crosshole
// layout. Shot and borehole files live in their own temporary folder, apart from the project and
// the program folder, so a test can tell which of the three an output went to.
class DataAnalysisCrossholeTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    env = std::make_unique<testsupport::ShellEnvironment>("Tamridon Velspane");
    CreateStartupWindows();
    Settings.ProgramDataDirectory = env->Program();
    Settings.ProjectDirectory = project.dir.str();
    Settings.CrossholeLayout = true;
    // FormShow applies the layout settings, so CrossholeLayout and the directories must be set
    // before it. A test that changes a layout setting has to call FormShow again.
    Window().FormShow();
    Window().show();
    std::filesystem::create_directories(survey.path() / "shots");
  }
  void TearDown() override {
    env.reset();
    // The crosshole layout moves this global to 286. It goes back to 1, the value without the
    // panel, so that the shift does not reach the next test.
    BoxLayout.ImageBoxLeft = 1;
    window2dtest::ResetWindowGlobals();
  }
  TDataAnalysis& Window() { return *Windows.DataAnalysis; }
  TCrossholePanel& Panel() { return *Window().findChild<TCrossholePanel*>("Crosshole_filehandling"); }
  // Finds a control by its object name. ASSERT needs a void function, so a missing control is
  // reported with EXPECT and its name, and null is returned.
  template <class T> T* Control(const char* name) {
    T* c = Panel().findChild<T*>(name);
    EXPECT_TRUE(c) << name;
    return c;
  }
  // Rows count from 1 and columns from 0, so Cell(1, 0) reads item(0, 0). Column 0 holds the file
  // name and column 1 the depth. A cell without an item reads as empty.
  std::string Cell(int row, int column) {
    const QTableWidgetItem* item = Panel().Crosshole_StringGrid1->item(row - 1, column);
    return item ? item->text().toStdString() : "";
  }
  std::string Shots(const std::string& name) const { return (survey.path() / "shots" / name).string(); }
  // Three SEG-Y shots of `channels` traces loaded through the dialog, at
  // depths 2, 2.5 and 3.
  void LoadShots(int channels) {
    for (int s = 1; s <= 3; ++s)
      WriteShot(Shots("shot" + std::to_string(s) + ".sgy"), s, channels);
    // The files are handed over out of order on purpose: the panel lists them by name, so shot1
    // gets depth 2, shot2 gets 2.5 and shot3 gets 3. Filter 2 is the choice used for SEG-Y, filter
    // 1 for SEG2.
    ChooseWithFilter({Shots("shot3.sgy"), Shots("shot1.sgy"), Shots("shot2.sgy")}, 2);
    Press(Panel().Crosshole_LoadOriginalFiles);
    Type(Panel().Crosshole_ShotPos_edit, "2");
    Type(Panel().Crosshole_ShotIncrement_edit, "0.5");
    Press(Panel().CrossHole_GenerateDepths);
    // This is the stem of the output names; channel 1 becomes XH_plus_C01.DAT or XH_minus_C01.DAT,
    // depending on the excitation.
    Type(Panel().CrossHole_KorvexFilenanme_Edit, "XH");
  }
  // In the "data directory" mode the depth files are written beside the shots, so this gives the
  // same folder as Shots. The test mode writes elsewhere and must not use it.
  std::string DepthFile(const std::string& name) const { return (survey.path() / "shots" / name).string(); }
  // Lists only regular files directly in the folder, so a subfolder such as ROHDATA does not
  // change the counts. The names are sorted because directory_iterator promises no order.
  std::vector<std::string> Files(const std::filesystem::path& folder) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.is_regular_file()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  window2dtest::TProject project;
  testsupport::TempDir survey;
  std::unique_ptr<testsupport::ShellEnvironment> env;
};

TEST_F(DataAnalysisCrossholeTest, ThePanelStandsLeftOfTheBoxesInTheCrossholeLayoutOnly) {
  TCrossholePanel& p = Panel();
  EXPECT_TRUE(p.isVisible());
  EXPECT_EQ(p.width(), 280);
  // The boxes start 6 pixels right of the panel's width: 280 gives 286, and the shrunken 20 gives
  // 26.
  EXPECT_EQ(BoxLayout.ImageBoxLeft, 286);
  EXPECT_EQ(Control<QLineEdit>("StartTimeEdit")->text().toStdString(), "0");
  EXPECT_EQ(Control<QComboBox>("WorkingDirectory")->currentText().toStdString(), "data directory");
  EXPECT_EQ(p.Crosshole_StringGrid1->rowCount(), 9);
  // Unchecked, the panel shrinks to its check box and the boxes follow.
  Tick(p.Crosshole_smallSize);
  EXPECT_EQ(p.width(), 20);
  EXPECT_EQ(BoxLayout.ImageBoxLeft, 26);
  EXPECT_FALSE(p.Crosshole_LoadOriginalFiles->isVisible());
  EXPECT_FALSE(p.Caption->isVisible());
  Tick(p.Crosshole_smallSize);
  EXPECT_EQ(BoxLayout.ImageBoxLeft, 286);
  EXPECT_TRUE(p.Crosshole_LoadOriginalFiles->isVisible());
  // Another layout has no panel.
  Settings.CrossholeLayout = false;
  Window().FormShow();
  EXPECT_FALSE(p.isVisible());
  EXPECT_EQ(BoxLayout.ImageBoxLeft, 1);
}

TEST_F(DataAnalysisCrossholeTest, LoadedFilesAreListedByNameGivenDepthsAndSortedByThem) {
  // These paths need not exist, because this test only lists the files. The lower-case a.dat shows
  // that names are put in upper case and sorted by that form.
  ChooseWithFilter({"/x/B.DAT", "/x/a.dat", "/x/C.DAT"}, 1);
  Press(Panel().Crosshole_LoadOriginalFiles);
  // Only the first 34 characters are compared: the label of the first filter and the start of its
  // pattern.
  EXPECT_EQ(DataAnalysisState.OpenFileDialog1.Filter.substr(0, 34), "original SEG2 data (*.SG2,*.DAT)|*");
  EXPECT_EQ(Cell(1, 0), "A.DAT");
  EXPECT_EQ(Cell(2, 0), "B.DAT");
  EXPECT_EQ(Cell(3, 0), "C.DAT");
  EXPECT_EQ(Cell(3, 1), "0");
  EXPECT_EQ(Settings.ImportFormatName, "SEG2");
  EXPECT_EQ(Settings.ImportDirectory, "/x");
  // "data directory": the project is the folder of the files.
  EXPECT_EQ(Settings.ProjectDirectory, "/x");
  Type(Panel().Crosshole_ShotPos_edit, "2");
  Type(Panel().Crosshole_ShotIncrement_edit, "0.5");
  Press(Panel().CrossHole_GenerateDepths);
  EXPECT_EQ(Cell(1, 1), "2");
  EXPECT_EQ(Cell(2, 1), "2.5");
  EXPECT_EQ(Cell(3, 1), "3");
  // Typed positions 3, 1, 2 sort to 1, 2, 3 with the names moved along.
  QTableWidget* grid = Panel().Crosshole_StringGrid1;
  grid->item(0, 1)->setText("3");
  grid->item(1, 1)->setText("1");
  grid->item(2, 1)->setText("2");
  Press(Panel().CrossHole_SortByDepths);
  EXPECT_EQ(Cell(1, 0), "B.DAT");
  EXPECT_EQ(Cell(2, 0), "C.DAT");
  EXPECT_EQ(Cell(3, 0), "A.DAT");
  EXPECT_EQ(Cell(3, 1), "3");
  // A position that is no number stops the sort with the standard message.
  grid->item(0, 1)->setText("x1");
  Press(Panel().CrossHole_SortByDepths);
  EXPECT_EQ(Dialogs::Shown().back().Type, platform::TMsgDlgType::Error);
  // The row with the unreadable position was first before the sort and must still be first.
  EXPECT_EQ(Cell(1, 0), "B.DAT");
}

TEST_F(DataAnalysisCrossholeTest, GeneratingWithoutFilesIsRefused) {
  Press(Panel().CrossHole_GenerateKorvexwFiles);
  EXPECT_EQ(Dialogs::LastText(), "no original datasets loaded");
}

TEST_F(DataAnalysisCrossholeTest, ShotFilesBecomeOneDepthFilePerChannel) {
  // 24 channels go over the limit of 20, so the message must appear and no file for channel 21 may
  // exist.
  LoadShots(24);
  // Item 1 selects the "minus" excitation, which shows in the file names and as negative field
  // record numbers. Tests that leave the box alone get "plus" names and positive numbers.
  Choose(Panel().Crosshole_Excitation, 1);
  Type(Panel().Crosshole_HoleOffset_edit, "7");
  Type(Panel().StartTimeEdit, "5");
  Press(Panel().CrossHole_GenerateKorvexwFiles);
  EXPECT_TRUE(Shown("max. number of channels restricted to 20"));
  const std::string first = DepthFile("XH_minus_C01.DAT");
  ASSERT_TRUE(platform::FileExists(first)) << Dialogs::LastText();
  EXPECT_FALSE(std::filesystem::exists(DepthFile("XH_minus_C21.DAT")));
  const QStringList memo = Window().Memo1->toPlainText().split('\n');
  // One headline and one line for each of the 20 files.
  ASSERT_EQ(memo.size(), 21);
  EXPECT_EQ(memo[0].toStdString(), "20 depth files created");
  EXPECT_EQ(memo[20].toStdString(), "20: " + DepthFile("XH_minus_C20.DAT"));
  // The combined profile lies in the program's data folder, not beside the program.
  EXPECT_EQ(platform::ExtractFileDir(ProjectTree.ImportDataFileName), Settings.ProgramDataDirectory);
  for (int c : {1, 20}) {
    char name[32];
    std::snprintf(name, sizeof name, "XH_minus_C%02d.DAT", c);
    SCOPED_TRACE(name);
    // Reading the profile also fills the global Header, so the Header checks below belong to the
    // file just read and must follow this call.
    const auto t = testsupport::ReadSyntheticProfile(DepthFile(name), true);
    // A depth file gathers one channel across the shots, so three shots give three traces whatever
    // the channel count.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(Header.TraceCount, 3);
    EXPECT_EQ(Header.DataType, 7);
    EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.5f);
    EXPECT_DOUBLE_EQ(Header.StartTime, 5);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(t[k].Header.FieldRecordNumber, -c);
      EXPECT_DOUBLE_EQ(+t[k].Header.ShotZ, 2 + 0.5 * k);
      EXPECT_DOUBLE_EQ(+t[k].Header.ReceiverX, 7);
      // Samples[1] is the first sample written by WriteShot, the one with i = 0. For shot 3 and
      // channel 20 it is 300 + 200 = 500.
      EXPECT_FLOAT_EQ(t[k].Samples[1], static_cast<float>(100 * (k + 1) + 10 * c));
    }
  }
}

TEST_F(DataAnalysisCrossholeTest, AForeignShotFileIsSaidAndNoDepthFileIsWritten) {
  LoadShots(2);
  // The file is replaced after loading, so the error comes up during generation. Shot 1 is still
  // valid, which checks that no partial depth file stays behind from it.
  testsupport::WriteText(Shots("shot2.sgy"), "not a seismic file\n");
  // Clears the messages recorded so far, so that front() below is the first one from generating.
  Dialogs::Reset();
  Press(Panel().CrossHole_GenerateKorvexwFiles);
  ASSERT_FALSE(Dialogs::Shown().empty());
  EXPECT_EQ(Dialogs::Shown().front().Type, platform::TMsgDlgType::Error) << Dialogs::LastText();
  EXPECT_FALSE(platform::FileExists(DepthFile("XH_plus_C01.DAT")));
  EXPECT_FALSE(platform::FileExists(DepthFile("XH_plus_C01.PAR")));
  EXPECT_FALSE(Window().Memo1->toPlainText().contains("depth files created"));
}

TEST_F(DataAnalysisCrossholeTest, BothTrajectoriesAreAskedForBeforeAnythingIsWritten) {
  LoadShots(2);
  Tick(Panel().CrossHole_ApplyBoreholeDeviations);
  const std::string source = (survey.path() / "source.txt").string();
  testsupport::WriteText(source, "3 0 0\n3 0 -50\n");
  // The receiver's question cancelled.
  std::vector<std::string> titles;
  // Queued answers are used in order, source first and receiver second. Capturing by reference
  // works here because Press runs both handlers while titles and source are still in scope.
  Dialogs::QueueModal("OpenFileDialog1", [&] {
    titles.push_back(DataAnalysisState.OpenFileDialog1.Title);
    DataAnalysisState.OpenFileDialog1.Files = {source};
    return Ok();
  });
  Dialogs::QueueModal("OpenFileDialog1", [&] {
    titles.push_back(DataAnalysisState.OpenFileDialog1.Title);
    // The second question opens in the folder of the source file just chosen.
    EXPECT_EQ(DataAnalysisState.OpenFileDialog1.InitialDir, survey.str());
    return Cancel();
  });
  Press(Panel().CrossHole_GenerateKorvexwFiles);
  EXPECT_EQ(titles,
            (std::vector<std::string>{"choose source borehole file", "choose receiver borehole file"}));
  // The dialog object is shared with other commands, so its title must be empty again afterwards.
  EXPECT_EQ(DataAnalysisState.OpenFileDialog1.Title, "");
  EXPECT_EQ(Dialogs::LastText(), "2 borehole deviation files must be loaded");
  // Just the three shot files remain; a depth file would raise the count.
  EXPECT_EQ(Files(survey.path() / "shots").size(), 3u);
  EXPECT_TRUE(Files(Settings.ProgramDataDirectory).empty() ||
              !std::filesystem::exists(platform::JoinPath(Settings.ProgramDataDirectory, "XH.DAT")));
  // A receiver file that is not there: its message, and again nothing.
  const std::string missing = (survey.path() / "none.txt").string();
  ChooseWithFilter({source});
  ChooseWithFilter({missing});
  Press(Panel().CrossHole_GenerateKorvexwFiles);
  EXPECT_EQ(Dialogs::LastText(), "error during opening borehole file " + missing);
  EXPECT_EQ(Files(survey.path() / "shots").size(), 3u);
}

TEST_F(DataAnalysisCrossholeTest, DeviationsPlaceSourceAndReceiverOnTheirHoles) {
  LoadShots(2);
  Tick(Panel().CrossHole_ApplyBoreholeDeviations);
  const std::string source = (survey.path() / "source.txt").string();
  const std::string receiver = (survey.path() / "receiver.txt").string();
  // Both points of a hole share their first two numbers, so the position is the same at every shot
  // depth: X 3 for the source, X 10 and Y 1 for the receiver.
  testsupport::WriteText(source, "3 0 0\n3 0 -50\n");
  testsupport::WriteText(receiver, "10 1 0\n10 1 -50\n");
  ChooseWithFilter({source});
  ChooseWithFilter({receiver});
  Press(Panel().CrossHole_GenerateKorvexwFiles);
  const auto t = testsupport::ReadSyntheticProfile(DepthFile("XH_plus_C02.DAT"), true);
  ASSERT_EQ(t.size(), 3u) << Dialogs::LastText();
  for (const auto& trace : t) {
    EXPECT_DOUBLE_EQ(+trace.Header.ShotX, 3);
    EXPECT_DOUBLE_EQ(+trace.Header.ReceiverX, 10);
    EXPECT_DOUBLE_EQ(+trace.Header.ReceiverY, 1);
    EXPECT_EQ(trace.Header.FieldRecordNumber, 2);
  }
}

TEST_F(DataAnalysisCrossholeTest, TheDewowFlowFiltersTheDepthFiles) {
  LoadShots(2);
  Tick(Panel().Crosshole_dewow);
  // Ticking the box enables the edit. This has to come before typing, as a disabled edit ignores
  // keys.
  EXPECT_TRUE(Panel().crosshole_dewow_edit1->isEnabled());
  Type(Panel().crosshole_dewow_edit1, "100");
  Press(Panel().CrossHole_GenerateKorvexwFiles);
  const auto t = testsupport::ReadSyntheticProfile(DepthFile("XH_plus_C01.DAT"), true);
  ASSERT_EQ(t.size(), 3u) << Dialogs::LastText();
  // A window over the whole trace takes the mean out: the ramp 110..117
  // of shot 1 is left centred on zero.
  double sum = 0;
  for (float v : t[0].Samples)
    sum += v;
  // The mean of 110..117 is 113.5, so the ramp should run from about -3.5 to 3.5 and add up to
  // zero within rounding.
  EXPECT_NEAR(sum, 0, 1e-2);
  EXPECT_NE(t[0].Samples[1], 110.0f);
  // The flow's own output was taken over and removed.
  for (const std::string& n : Files(Settings.ProgramDataDirectory))
    EXPECT_EQ(n.find(".~"), std::string::npos) << n;
}

TEST_F(DataAnalysisCrossholeTest, TheWorkingDirectoryAndTheOtherCommands) {
  // This shot file is never written; only its folder matters, since choosing it sets the data
  // directory.
  ChooseWithFilter({Shots("shot1.sgy")}, 2);
  Press(Panel().Crosshole_LoadOriginalFiles);
  // Item 0 makes the program's data folder the project, item 1 the folder of the loaded files. The
  // switch back also has to leave a ROHDATA folder there.
  Choose(Panel().WorkingDirectory, 0);
  EXPECT_EQ(Settings.ProjectDirectory, Settings.ProgramDataDirectory);
  EXPECT_EQ(Settings.WorkingDirectoryMode, 0);
  Choose(Panel().WorkingDirectory, 1);
  EXPECT_EQ(Settings.ProjectDirectory, (survey.path() / "shots").string());
  EXPECT_TRUE(std::filesystem::is_directory(survey.path() / "shots" / "ROHDATA"));
  // "load depth files" opens lines through the window's open dialog.
  const std::string a = window2dtest::WriteLine((survey.path() / "shots").string(), "XH_PLUS_C01.DAT");
  window2dtest::ChooseFiles({a});
  Press(Panel().CrossHole_LoadKorvexwFiles);
  EXPECT_EQ(Header.DataFileNames[1], a);
  // "edit geometry": the trace-header table of the primary line, modally.
  Dialogs::QueueModal("TraceHeaderTabellaForm", [] { return Cancel(); });
  Press(Panel().CrossHole_ViewTraceHeader);
  EXPECT_EQ(Dialogs::ModalsRun().back(), "TraceHeaderTabellaForm");
}

TEST_F(DataAnalysisCrossholeTest, TheTestModeWorksInTheProjectsRawDataFolder) {
  // FormShow reads this flag, so it is called again after SetUp's first call.
  Settings.CrossholeFromModuleMenu = true;
  Window().FormShow();
  EXPECT_FALSE(Panel().WorkingDirectory->isVisible());
  LoadShots(2);
  EXPECT_EQ(DataAnalysisState.OpenFileDialog1.InitialDir, project.dir.file("ASCII") + "/");
  // The shots come from the survey folder, yet the project stays where it was, unlike in the "data
  // directory" mode.
  EXPECT_EQ(Settings.ProjectDirectory, project.dir.str());
  Press(Panel().CrossHole_GenerateKorvexwFiles);
  EXPECT_TRUE(platform::FileExists(project.dir.file("ROHDATA/XH_plus_C02.PAR"))) << Dialogs::LastText();
  // The combined profile goes to the project's ROHDATA as well, not to the program's data folder
  // as in the ordinary mode.
  EXPECT_EQ(platform::ExtractFileDir(ProjectTree.ImportDataFileName), project.dir.file("ROHDATA"));
  EXPECT_TRUE(platform::FileExists(ProjectTree.ImportDataFileName));
}

} // namespace
