// The trace-header table reached through the 2D window's
// "TraceHeaderTabella", the trace-header window's "tabella" source and the
// import's hook: the rows of a profile, typed cells saved into it whole,
// interpolation within a column, the single-column commands, DST files and
// the file header derived from the rows.
#include "windows/geometry/TraceHeaderTabellaForm.h"

#include "WindowTestFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportRun.h"
#include "geometry/TraceHeaderOptions.h"
#include "geometry/TraceHeaderUpdate.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/geometry/TraceHeaderForm.h"
#include "windows/graphics/ComboBoxClicks.h"
#include "windows/procdialogs/Korvexw2DLiteGeometryForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

using platform::Dialogs;
using testsupport::ShellEnvironment;

class TraceHeaderTabellaFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    TraceHeaderWindow = TTraceHeaderWindowGlobals{};
    TraceHeaderOptions = TTraceHeaderOptions{};
    TraceHeaderTableState = TTraceHeaderTableGlobals{};
    env = std::make_unique<ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    Settings.ProgramDataDirectory = project.dir.str();
    std::filesystem::create_directories(project.dir.path() / "ASCII");
    Windows.DataAnalysis->show();
  }
  void TearDown() override {
    env.reset();
    window2dtest::ResetWindowGlobals();
  }
  // A profile of `traces` traces with receivers at x = 10 + t (or as
  // given), opened in the 2D window.
  void Open(int traces, const std::function<void(window2dtest::TLine&)>& change = {}) {
    window2dtest::TLine line;
    line.Traces = traces;
    line.Receiver = [](int t, double& x, double& y) {
      x = 10 + t;
      y = 5;
    };
    if (change) change(line);
    window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LINE1.DAT", line);
    file = project.Raw("LINE1.DAT");
    window2dtest::ChooseFiles({file});
    Windows.DataAnalysis->rohdata1->trigger();
  }
  // Opens the table from the 2D window's item and runs use on it while it
  // is shown.
  void WithTable(const std::function<void(TTraceHeaderTabellaForm&)>& use,
                 const std::function<void()>& open = {}) {
    bool ran = false;
    Dialogs::QueueModal("TraceHeaderTabellaForm", [&] {
      for (QWidget* w : QApplication::allWidgets())
        if (auto* t = qobject_cast<TTraceHeaderTabellaForm*>(w)) {
          t->show();
          use(*t);
          ran = true;
          break;
        }
      return static_cast<int>(platform::mrOk);
    });
    if (open)
      open();
    else
      Windows.DataAnalysis->TraceHeaderTabella1->trigger();
    EXPECT_TRUE(ran);
  }
  static std::string Cell(TTraceHeaderTabellaForm& f, int row, int column) {
    const QTableWidgetItem* item = f.StringGrid1->item(row - 1, column);
    return item ? item->text().toStdString() : std::string();
  }
  static void Type(TTraceHeaderTabellaForm& f, int row, int column, const char* text) {
    f.StringGrid1->item(row - 1, column)->setText(text);
  }
  static void Select(TTraceHeaderTabellaForm& f, int row, int column) {
    f.StringGrid1->setCurrentCell(row - 1, column);
  }
  static void Press(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  std::vector<testsupport::TTraceCopy> Traces() { return testsupport::ReadSyntheticProfile(file); }

  window2dtest::TProject project;
  std::unique_ptr<ShellEnvironment> env;
  std::string file;
};

TEST_F(TraceHeaderTabellaFormTest, FiveTracesFillFiveOfNineRows) {
  Open(5);
  WithTable([&](TTraceHeaderTabellaForm& f) {
    EXPECT_EQ(f.StringGrid1->rowCount(), 9);
    EXPECT_EQ(f.StringGrid1->columnCount(), 11);
    EXPECT_EQ(f.StringGrid1->horizontalHeaderItem(10)->text().toStdString(), "time collect");
    EXPECT_EQ(Cell(f, 3, 0), "3");
    EXPECT_EQ(Cell(f, 3, 5), "13");
    EXPECT_EQ(Cell(f, 6, 5), " ");
    EXPECT_FALSE(f.ActualizeFileHeader->isHidden());
    EXPECT_TRUE(f.ActualizeFromFileheader->isHidden());
    EXPECT_EQ(f.windowTitle().toStdString(), "edit trace header coordinates for " + file);
    Press(f.CloseButton);
  });
}

TEST_F(TraceHeaderTabellaFormTest, TypedCellsAreSavedIntoTheProfileOnly) {
  Open(5);
  const auto before = Traces();
  WithTable([&](TTraceHeaderTabellaForm& f) {
    Type(f, 3, 5, "42.5");
    Type(f, 2, 8, "");
    Press(f.SaveButton);
    Press(f.CloseButton);
  });
  const auto after = Traces();
  ASSERT_EQ(after.size(), 5u);
  EXPECT_DOUBLE_EQ(after[2].Header.ReceiverX, 42.5);
  EXPECT_DOUBLE_EQ(after[2].Header.CmpX, 42.5 / 2);
  EXPECT_FLOAT_EQ(after[1].Header.TimeDelay, 0);
  EXPECT_EQ(after[2].Samples, before[2].Samples);
  EXPECT_EQ(after[3].Header.TraceNumber, before[3].Header.TraceNumber);
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
}

TEST_F(TraceHeaderTabellaFormTest, ANonNumberStopsTheSaveAndTheProfileStays) {
  Open(5);
  const auto bytes = testsupport::ReadAllBytes(file);
  WithTable([&](TTraceHeaderTabellaForm& f) {
    Type(f, 2, 5, "abc");
    Press(f.SaveButton);
    EXPECT_NE(Dialogs::LastText().find("abc"), std::string::npos) << Dialogs::LastText();
    Type(f, 2, 5, "11");
    Dialogs::QueueAnswer(platform::mrCancel); // do not save on closing
    Press(f.CloseButton);
  });
  EXPECT_EQ(testsupport::ReadAllBytes(file), bytes);
  EXPECT_EQ(Dialogs::Shown().back().Text,
            "changes have not been saved yet - do you wish to save the changes?");
}

TEST_F(TraceHeaderTabellaFormTest, InterpolationRunsWithinOneColumnTowardsTheEndRow) {
  Open(12);
  WithTable([&](TTraceHeaderTabellaForm& f) {
    Type(f, 4, 5, "100");
    Type(f, 10, 5, "40");
    Press(f.Interpolate);
    Select(f, 10, 5);
    Select(f, 4, 5);
    EXPECT_FALSE(f.Interpolate->isChecked());
    EXPECT_EQ(Cell(f, 10, 5), "40");
    EXPECT_EQ(Cell(f, 9, 5), "50");
    EXPECT_EQ(Cell(f, 5, 5), "90");
    EXPECT_EQ(Cell(f, 4, 5), "100");
    EXPECT_EQ(Cell(f, 11, 5), "21");
    Press(f.Interpolate);
    Select(f, 2, 5);
    Select(f, 6, 6);
    EXPECT_EQ(Dialogs::LastText(), "interpolation only allowed within one column");
    Dialogs::QueueAnswer(platform::mrCancel);
    Press(f.CloseButton);
  });
}

TEST_F(TraceHeaderTabellaFormTest, SingleColumnCommandsFromTheRightClick) {
  Open(3);
  WithTable([&](TTraceHeaderTabellaForm& f) {
    const QRect cell = f.StringGrid1->visualItemRect(f.StringGrid1->item(1, 5));
    QTest::mouseClick(f.StringGrid1->viewport(), Qt::RightButton, {}, cell.center());
    ASSERT_TRUE(f.Edit2Colums->isVisible());
    EXPECT_EQ(f.Edit2Colums->title().toStdString(), "edit rec.-x");
    Dialogs::QueueInput("100");
    Press(f.AddConstantValue);
    EXPECT_EQ(Cell(f, 1, 5), "111");
    Dialogs::QueueInput("0.5");
    Press(f.MultiplyByValue);
    EXPECT_EQ(Cell(f, 3, 5), "56.5");
    Press(f.TakeOverForAll);
    EXPECT_EQ(Cell(f, 1, 5), "56");
    Dialogs::QueueInput("x");
    Press(f.AddConstantValue);
    EXPECT_NE(Dialogs::LastText().find("x"), std::string::npos);
    EXPECT_FALSE(f.ViewColumn->isEnabled());
    Press(f.Close2Colums);
    EXPECT_FALSE(f.Edit2Colums->isVisible());
    Dialogs::QueueAnswer(platform::mrCancel);
    Press(f.CloseButton);
  });
}

TEST_F(TraceHeaderTabellaFormTest, DstFilesSaveAndLoadTheRows) {
  Open(3);
  const std::string dst = Settings.ProjectDirectory + "/ASCII/GEO";
  WithTable([&](TTraceHeaderTabellaForm& f) {
    Dialogs::QueueModal("SaveDialog1", [&] {
      f.ChosenFiles = {dst + ".txt"};
      return static_cast<int>(platform::mrOk);
    });
    Press(f.SaveOnAsciiFile);
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(dst + ".dst", lines));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(0, 2), "2 ");
    // A file that moves trace 2; the rest interpolated.
    platform::WriteTextLines(dst + "2.dst", {"1 0 0 0 0 0", "3 2 0 0 30 0"});
    Dialogs::QueueAnswer(platform::mrYes);
    Dialogs::QueueModal("OpenDialog1", [&] {
      f.ChosenFiles = {dst + "2.dst"};
      return static_cast<int>(platform::mrOk);
    });
    Press(f.LoadFromAsciiFile);
    EXPECT_EQ(Cell(f, 2, 5), "15");
    Press(f.CloseButton);
  });
  EXPECT_DOUBLE_EQ(Traces()[1].Header.ReceiverX, 15);
}

TEST_F(TraceHeaderTabellaFormTest, UpdateFileheaderTakesTheSmallestAndLargestReceivers) {
  // A single shot with receivers from x = 10 down to 0.
  Open(11, [](window2dtest::TLine& l) {
    l.Receiver = [](int t, double& x, double& y) {
      x = 11 - t;
      y = 2;
    };
    l.Parameters = [] { Header.DataType = 1; };
  });
  WithTable([&](TTraceHeaderTabellaForm& f) { Press(f.ActualizeFileHeader); });
  ReadParameterFileOfDataFile(file);
  EXPECT_DOUBLE_EQ(Header.XStart, 0);
  EXPECT_DOUBLE_EQ(Header.XEnd, 10);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 1);
  EXPECT_DOUBLE_EQ(Header.YStart, 2);
}

TEST_F(TraceHeaderTabellaFormTest, ConstantOffsetAgainstItsDirectionAsksForAFlip) {
  Open(4, [](window2dtest::TLine& l) {
    l.Receiver = [](int t, double& x, double& y) {
      x = 10 - t;
      y = 0;
    };
  });
  const std::string parameters = ParameterFileNameOf(file);
  const auto before = testsupport::ReadAllBytes(parameters);
  WithTable([&](TTraceHeaderTabellaForm& f) {
    Press(f.ActualizeFileHeader);
    EXPECT_EQ(Dialogs::LastText(), kFlipBeforeUpdateMessage);
    EXPECT_TRUE(f.isVisible());
    Press(f.CloseButton);
  });
  EXPECT_EQ(testsupport::ReadAllBytes(parameters), before);
}

TEST_F(TraceHeaderTabellaFormTest, TheCompactModeUpdatesTheHeaderInMemoryOnly) {
  Open(3);
  const std::string parameters = ParameterFileNameOf(file);
  const auto before = testsupport::ReadAllBytes(parameters);
  WithTable(
      [&](TTraceHeaderTabellaForm& f) {
        EXPECT_FALSE(f.ActualizeFromFileheader->isHidden());
        Press(f.ActualizeFileHeader);
      },
      [] {
        Windows.Korvexw2DLiteGeometry_Processing->show();
        Press(Windows.Korvexw2DLiteGeometry_Processing->ShowTraceHeaderTabella);
      });
  EXPECT_EQ(TraceHeaderTableState.TraceHeaderTableMode, 3);
  EXPECT_DOUBLE_EQ(Header.XEnd, 13);
  EXPECT_EQ(testsupport::ReadAllBytes(parameters), before);
}

TEST_F(TraceHeaderTabellaFormTest, UpdateFromFileheaderKeepsTypedReceiversWhenOnlyShotsAreAsked) {
  Open(3, [](window2dtest::TLine& l) { l.Parameters = [] { Header.ShotPosition = 4; }; });
  WithTable(
      [&](TTraceHeaderTabellaForm& f) {
        Type(f, 2, 5, "77");
        QTest::mouseClick(f.UpdateOnlyShotCoordinates, Qt::LeftButton, {},
                          QPoint(6, f.UpdateOnlyShotCoordinates->height() / 2));
        Press(f.ActualizeFromFileheader);
        EXPECT_EQ(Cell(f, 2, 5), "77");
        EXPECT_EQ(Cell(f, 2, 2), "4");
        EXPECT_EQ(Cell(f, 3, 1), "2");
        QTest::mouseClick(f.UpdateOnlyShotCoordinates, Qt::LeftButton, {},
                          QPoint(6, f.UpdateOnlyShotCoordinates->height() / 2));
        Press(f.ActualizeFromFileheader);
        EXPECT_EQ(Cell(f, 2, 5), "1");
        Dialogs::QueueAnswer(platform::mrCancel);
        Press(f.CloseButton);
      },
      [] { ImportRunHooks.ShowTraceHeaderTable(); });
}

TEST_F(TraceHeaderTabellaFormTest, TheTraceHeaderWindowAndTheImportOpenTheTable) {
  Open(3);
  Windows.DataAnalysis->TraceHeaderMenu1->trigger();
  ASSERT_TRUE(widgettest::ChooseFromList(Windows.TraceHeaderForm->TypeEdit, "tabella"));
  WithTable(
      [&](TTraceHeaderTabellaForm& f) {
        EXPECT_TRUE(f.ActualizeFileHeader->isHidden());
        EXPECT_TRUE(f.ActualizeFromFileheader->isHidden());
        Press(f.CloseButton);
      },
      [] { Press(Windows.TraceHeaderForm->ActualizeButton); });
  EXPECT_EQ(TraceHeaderTableState.TraceHeaderTableMode, 2);
  // After an import of shots: both update buttons.
  WithTable(
      [&](TTraceHeaderTabellaForm& f) {
        EXPECT_FALSE(f.ActualizeFileHeader->isHidden());
        EXPECT_FALSE(f.ActualizeFromFileheader->isHidden());
        Press(f.CloseButton);
      },
      [] { ImportRunHooks.ShowTraceHeaderTable(); });
  EXPECT_EQ(TraceHeaderTableState.TraceHeaderTableMode, 0);
}

} // namespace
