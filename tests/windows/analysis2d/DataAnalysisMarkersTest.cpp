// The marker table of the 2D window as a user works it: the Analysis menu
// item opens it with the comment markers of the primary line, the panel's
// buttons load, set, remove, toggle, sort and save, and "save" rewrites the
// trace headers (read back here byte by byte).
#include "WindowTestFixture.h"

#include "analysis2d/AdaptationMode.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/MarkerTable.h"
#include "datafile/TraceRecord.h"
#include "analysis2d/DataAnalysisState.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

using window2dtest::ChooseFiles;

std::int16_t CodeOf(int t) { return t == 3 ? 101 : t == 2 ? 5 : 0; }

std::vector<std::int16_t> Codes(const std::string& file) {
  const auto bytes = testsupport::ReadAllBytes(file);
  const std::size_t length = static_cast<std::size_t>(TraceRecordLength());
  std::vector<std::int16_t> codes;
  for (std::size_t at = 0; at + length <= bytes.size(); at += length) {
    TTraceHeaderRecord h{};
    std::memcpy(&h, bytes.data() + at, sizeof h);
    codes.push_back(h.Marker);
  }
  return codes;
}

class DataAnalysisMarkersTest : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    window = std::make_unique<TDataAnalysis>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window2dtest::TLine line;
    line.Trace = [](int t, TTraceHeaderRecord& h) { h.Marker = CodeOf(t); };
    file = Raw("LINE1.DAT", line);
    ChooseFiles({file});
    window->rohdata1->trigger();
    ASSERT_FALSE(Header.DataFileNames[1].empty());
    testsupport::WriteText(project.dir.file("COMMENT.FIL"), "gate\n");
  }
  void TearDown() override {
    window.reset();
    window2dtest::ResetWindowGlobals();
    MarkerTable = TMarkerTableGlobals{};
    MarkerTableHooks = TMarkerTableHooks{};
    AdaptationModeHooks = TAdaptationModeHooks{};
    ClearMarkerTable();
  }
  void Click(double distance) {
    int x = 0, y = 0;
    DataToPixel(x, y, 1, distance, 5);
    QTest::mouseClick(window->Images[1], Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
  }
  std::vector<std::string> Column(int c) {
    std::vector<std::string> v;
    for (int r = 0; r < window->EditStringGrid1->rowCount(); ++r)
      if (QTableWidgetItem* item = window->EditStringGrid1->item(r, c))
        v.push_back(item->text().toStdString());
    return v;
  }
  std::unique_ptr<TDataAnalysis> window;
  std::string file;
};

TEST_F(DataAnalysisMarkersTest, TheTableLoadsEditsAndWritesTheMarkersOfTheProfile) {
  window->editcommentmarker1->trigger();
  ASSERT_TRUE(window->CommentMarkerPanel->isVisible());
  EXPECT_TRUE(window->EditStringGrid1->isVisible());
  EXPECT_EQ(Column(0), (std::vector<std::string>{"3 x"}));
  QTest::mouseClick(window->LoadDistanceMarkers, Qt::LeftButton);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"3 x", "2"}));
  // A press in box 1 sets a comment marker there; "remove" takes the nearest.
  Click(6);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"3 x", "2", "7 x"}));
  QTest::mouseClick(window->MarkerRemoveButton, Qt::LeftButton, {}, QPoint(6, 6));
  Click(1.2);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"3 x", "7 x"}));
  QTest::mouseClick(window->MarkerSetButton, Qt::LeftButton, {}, QPoint(6, 6));
  Click(4);
  QTest::mouseClick(window->SortMarkersButton, Qt::LeftButton);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"3 x", "5 x", "7 x"}));
  // The marks lie where the mouse was: two apart within a pixel.
  EXPECT_EQ(Column(2)[0], "0");
  EXPECT_NEAR(std::stod(Column(2)[1]), 2, 0.05);
  // A press on the trace cell makes the comment marker a distance marker.
  const QRect cell = window->EditStringGrid1->visualItemRect(window->EditStringGrid1->item(2, 0));
  QTest::mousePress(window->EditStringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseRelease(window->EditStringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(Column(0)[2], "7");
  window->EditStringGrid1->item(1, 3)->setText("gate");

  platform::Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(window->SaveMarkers, Qt::LeftButton);
  // Traces 3 and 5 carry "gate" (line 1 of COMMENT.FIL), the distance
  // marker of 2 stays, 7 (a distance row now) is no comment marker.
  EXPECT_EQ(Codes(file), (std::vector<std::int16_t>{0, 5, 101, 0, 101, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(MarkerTable.CommentMarkersChanged);

  // The table as a text table, read back by "create" from "ASCII dist.".
  const std::string table = project.dir.file("ASCII/T.tab");
  std::filesystem::create_directories(project.dir.file("ASCII"));
  platform::Dialogs::QueueModal("SaveDialog1", [table] {
    AdaptationMode.SaveDialog1.FileName = table;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(window->SaveMarkerTableButton, Qt::LeftButton);
  ASSERT_TRUE(std::filesystem::exists(table));
  const auto distances = Column(1);
  window->CreateCommentMarkersRadioBox->setCurrentIndex(1);
  ChooseFiles({table});
  QTest::mouseClick(window->CreateCommentMarkers, Qt::LeftButton);
  EXPECT_EQ(Column(1), distances);
  EXPECT_EQ(Column(3)[1], "gate");
  // "start/end" and closing: the question comes because the table changed.
  window->CreateCommentMarkersRadioBox->setCurrentIndex(5);
  QTest::mouseClick(window->CreateCommentMarkers, Qt::LeftButton);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"1 x", "10 x"}));
  platform::Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(window->CloseMarkers, Qt::LeftButton);
  EXPECT_FALSE(window->CommentMarkerPanel->isVisible());
  EXPECT_EQ(platform::Dialogs::LastText(),
            "comment markers have been change but not saved - save comment markers?");
}

// "set CC comment": comment markers without a comment get the
// construction-change text; distance markers and written comments stay.
TEST_F(DataAnalysisMarkersTest, SetCCCommentNamesTheEmptyCommentMarkers) {
  window->editcommentmarker1->trigger();
  QTest::mouseClick(window->LoadDistanceMarkers, Qt::LeftButton);
  Click(6);
  ASSERT_EQ(Column(0), (std::vector<std::string>{"3 x", "2", "7 x"}));
  window->EditStringGrid1->item(0, 3)->setText("gate");
  QTest::mouseClick(window->SetCCComment, Qt::LeftButton);
  const std::string change = Settings.ConstructionChangeMarker;
  ASSERT_FALSE(change.empty());
  const auto comment = [this](int row) {
    QTableWidgetItem* item = window->EditStringGrid1->item(row, 3);
    return item ? item->text().toStdString() : std::string();
  };
  EXPECT_EQ(comment(0), "gate");
  EXPECT_EQ(comment(1), "") << "a distance marker takes no comment";
  EXPECT_EQ(comment(2), change);
  EXPECT_TRUE(MarkerTable.CommentMarkersChanged);

  // A replot while the panel is open keeps the marker boxes over the line.
  QTest::mouseClick(window->SpeedButton6, Qt::LeftButton);
  EXPECT_GT(window2dtest::MarksOverWork(1), 0);

  // The load of construction changes takes only the markers of that text.
  platform::Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(window->SaveMarkers, Qt::LeftButton);
  ClearMarkerTable();
  LoadMarkers(file, TMarkerLoad::ConstructionChanges);
  ASSERT_EQ(MarkerRowCount(), 1);
  EXPECT_EQ(MarkerTrace(1), 7);
  EXPECT_EQ(MarkerTable.Comments[1], change);
  platform::Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(window->CloseMarkers, Qt::LeftButton);
}

// The creation kinds that read the profile, the picks, a point file or
// file names, each chosen in the "create box" and run by "create".
TEST_F(DataAnalysisMarkersTest, TheCreationKindsBuildTheTableFromProfilePicksPointsAndFileNames) {
  window2dtest::TLine line;
  line.Trace = [](int t, TTraceHeaderRecord& h) {
    h.Marker = t == 2 ? 5 : t == 8 ? 7 : 0;
    h.ReceiverX = 10.0f * t;
    h.ReceiverY = 100.0f;
  };
  const std::string second = Raw("LINE2.DAT", line);
  ChooseFiles({second});
  window->rohdata1->trigger();
  window->editcommentmarker1->trigger();
  QComboBox* kinds = window->CreateCommentMarkersRadioBox;
  const auto create = [this] { QTest::mouseClick(window->CreateCommentMarkers, Qt::LeftButton); };

  // "equidistant": one at each distance marker and every 2 in between.
  kinds->setCurrentIndex(0);
  EXPECT_EQ(window->CreateCommentMarkersLabel->text(), "increm.:");
  QTest::keyClicks(window->CreateCommentMarkersEdit, "2");
  create();
  EXPECT_EQ(Column(0), (std::vector<std::string>{"2 x", "4 x", "6 x", "8 x"}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"1", "3", "5", "7"}));
  EXPECT_EQ(Column(3)[1], "construction change");
  // A non-positive increment creates nothing.
  window->CreateCommentMarkersEdit->setText("0");
  create();
  EXPECT_EQ(Column(0).size(), 4u);

  // "ASCII XY": the trace with the nearest receiver; the Hypack form reads
  // the coordinates as y, x in degrees and minutes.
  kinds->setCurrentIndex(2);
  EXPECT_FALSE(window->CreateCommentMarkersEdit->isEnabled());
  const std::string points = project.dir.file("ASCII/P.txt");
  std::filesystem::create_directories(project.dir.file("ASCII"));
  testsupport::WriteText(points, "71 99 pier\nno numbers\n29 101\n");
  ChooseFiles({points});
  create();
  EXPECT_EQ(Column(0), (std::vector<std::string>{"7 x", "3 x"}));
  EXPECT_EQ(Column(3), (std::vector<std::string>{"pier", "construction change"}));
  testsupport::WriteText(points, "1 0.4 buoy\n");
  platform::Dialogs::QueueModal("OpenFileDialog1", [points] {
    DataAnalysisState.OpenFileDialog1.Files = {points};
    DataAnalysisState.OpenFileDialog1.FilterIndex = 2;
    return static_cast<int>(platform::mrOk);
  });
  create();
  EXPECT_EQ(Column(0), (std::vector<std::string>{"4 x"}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"3"}));

  // "cur. picks": numbered from the start number; two at one trace warn.
  kinds->setCurrentIndex(3);
  EXPECT_EQ(window->CreateCommentMarkersLabel->text(), "start no.:");
  PickSets.ActualPicks.LineGraphValues.assign(2, TPickRecord{});
  PickSets.ActualPickCount = 2;
  for (int k = 1; k <= 2; ++k) {
    PickAt(PickSets.ActualPicks, k).TraceNo = 5;
    PickAt(PickSets.ActualPicks, k).Distance = 4;
  }
  QTest::keyClicks(window->CreateCommentMarkersEdit, "10");
  create();
  EXPECT_EQ(Column(3), (std::vector<std::string>{"10", "11"}));
  EXPECT_EQ(platform::Dialogs::LastText(),
            "double markers at the same position found - please check within the table");

  // "filenames": the trace from the eight digits before the extension; one
  // name without them names the file and creates nothing.
  kinds->setCurrentIndex(4);
  EXPECT_EQ(window->CreateCommentMarkersLabel->text(), "comment:");
  EXPECT_EQ(window->CreateCommentMarkersEdit->text(), "camera_");
  const std::string good = project.dir.file("img00000003.jpg"), bad = project.dir.file("img0003.jpg");
  ChooseFiles({good, bad});
  create();
  EXPECT_EQ(platform::Dialogs::LastText(),
            "no trace number of eight digits before the extension in the file name " + bad);
  EXPECT_EQ(Column(3), (std::vector<std::string>{"10", "11"}));
  ChooseFiles({good, project.dir.file("img00000006.jpg")});
  create();
  EXPECT_EQ(Column(0), (std::vector<std::string>{"3 x", "6 x"}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"2", "5"}));
  EXPECT_EQ(Column(3), (std::vector<std::string>{"IMG00000003.JPG", "IMG00000006.JPG"}));
}

// "save 2.lines" writes the table into the chosen profiles and leaves the
// primary one as it was.
TEST_F(DataAnalysisMarkersTest, SaveToOtherLinesRewritesOnlyTheChosenProfiles) {
  // Writing a profile blanks the header globals: the primary line again.
  const std::string other = Raw("OTHER.DAT");
  ChooseFiles({file});
  window->rohdata1->trigger();
  const auto before = Codes(other);
  window->editcommentmarker1->trigger();
  window->CreateCommentMarkersRadioBox->setCurrentIndex(5);
  QTest::mouseClick(window->CreateCommentMarkers, Qt::LeftButton);
  window->EditStringGrid1->item(1, 3)->setText("gate");
  // "No" to the question writes nothing.
  ChooseFiles({other});
  platform::Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(window->SaveMarkersOn2Profile, Qt::LeftButton);
  EXPECT_EQ(platform::Dialogs::LastText(), "save comment markers for all selected files?");
  EXPECT_EQ(Codes(other), before);
  ChooseFiles({other});
  platform::Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(window->SaveMarkersOn2Profile, Qt::LeftButton);
  EXPECT_EQ(Codes(other), (std::vector<std::int16_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 101}));
  EXPECT_EQ(Codes(file), (std::vector<std::int16_t>{0, 5, 101, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Header.DataFileNames[1], file);
  EXPECT_TRUE(MarkerTable.CommentMarkersChanged);
}

TEST_F(DataAnalysisMarkersTest, BatchCreationWritesEachChosenProfileAndKeepsOnesWithoutAFile) {
  const std::string other = Raw("OTHER.DAT");
  ChooseFiles({file});
  window->rohdata1->trigger();
  window->editcommentmarker1->trigger();
  QTest::mouseClick(window->BatchCreateCommentMarkers, Qt::LeftButton, {}, QPoint(6, 6));
  ASSERT_TRUE(window->BatchCreateCommentMarkers->isChecked());
  window->CreateCommentMarkersRadioBox->setCurrentIndex(1);
  std::filesystem::create_directories(project.dir.file("ASCII"));
  testsupport::WriteText(project.dir.file("ASCII/OTHER.txt"), "3 gate2\n");
  ChooseFiles({file, other});
  platform::Dialogs::QueueAnswer(platform::mrOk);
  platform::Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(window->CreateCommentMarkers, Qt::LeftButton);
  // LINE1 has no marker file: its markers stay; OTHER's is read and written.
  const auto& shown = platform::Dialogs::Shown();
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const platform::TShownMessage& m) {
    return m.Text.rfind("error during opening Ascii-file", 0) == 0;
  }));
  EXPECT_EQ(Codes(file), (std::vector<std::int16_t>{0, 5, 101, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Codes(other), (std::vector<std::int16_t>{0, 0, 0, 102, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(platform::Dialogs::LastText(), "you want to reset all comment markers ?");
  EXPECT_EQ(Column(0), (std::vector<std::string>{"4 x"}));
  EXPECT_EQ(Header.DataFileNames[1], file);
  EXPECT_EQ(Header.TraceCount, 10);
  // Markers of the picks or of file names are made for the primary line only.
  window->CreateCommentMarkersRadioBox->setCurrentIndex(3);
  const auto before = Codes(other);
  QTest::mouseClick(window->CreateCommentMarkers, Qt::LeftButton);
  EXPECT_EQ(Codes(other), before);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"4 x"}));
}

TEST_F(DataAnalysisMarkersTest, BatchMoveShiftsEveryChosenProfilesOwnMarkers) {
  window2dtest::TLine line;
  line.Trace = [](int t, TTraceHeaderRecord& h) { h.Marker = t == 1 ? 101 : 0; };
  const std::string other = Raw("OTHER.DAT", line);
  ChooseFiles({file});
  window->rohdata1->trigger();
  window->editcommentmarker1->trigger();
  QTest::mouseClick(window->BatchCreateCommentMarkers, Qt::LeftButton, {}, QPoint(6, 6));
  // A reset filter does not carry one profile's rows into the next.
  window->ResetMarkersString->setText("xyz");
  window->CreateCommentMarkersEdit->setText("2");
  platform::Dialogs::Reset();
  ChooseFiles({file, other});
  QTest::mouseClick(window->MoveCommentMarkers, Qt::LeftButton);
  EXPECT_TRUE(window->UpdateAllMarkers->isChecked());
  // Both kinds moved by two traces and written as comment markers; the
  // distance marker's empty comment becomes marker 1.
  EXPECT_EQ(Codes(file), (std::vector<std::int16_t>{0, 0, 0, 1, 101, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Codes(other), (std::vector<std::int16_t>{0, 0, 101, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Header.DataFileNames[1], file);
  EXPECT_TRUE(platform::Dialogs::Shown().empty()) << platform::Dialogs::LastText();
  // Without "batch" the move shifts the table only.
  QTest::mouseClick(window->BatchCreateCommentMarkers, Qt::LeftButton, {}, QPoint(6, 6));
  window->LoadCommentMarkers->click();
  QTest::mouseClick(window->MoveCommentMarkers, Qt::LeftButton);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"7 x"}));
  EXPECT_EQ(Codes(other), (std::vector<std::int16_t>{0, 0, 101, 0, 0, 0, 0, 0, 0, 0}));
}

} // namespace
