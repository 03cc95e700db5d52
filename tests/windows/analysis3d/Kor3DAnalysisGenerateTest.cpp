// The 3D window's generate-3D panel through its real controls: "&Generate
// 3D-file from 2D-lines", the construction types, "load 2D-files", the sort
// boxes, "min/max.xy coord.", "show lines", "2D-lines statistics", "Start"
// and "Cancel"; dialogs answered through the facade.
#include "windows/analysis3d/Kor3DAnalysisForm.h"

#include "geometry/LineMap.h"
#include "support/ShellTestSupport.h"
#include "volume3d/CutBufferFilters.h"
#include "volume3d/Generate3DLinesFixture.h"
#include "volume3d/TimeSliceFile.h"
#include "windows/analysis2d/ListBoxForm.h"
#include "windows/geometry/IntChoiceForm.h"
#include "windows/geometry/LineStatisticsForm.h"
#include "windows/shell/CloseDuringRun.h"
#include "windows/shell/MainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <filesystem>

using namespace volume3dtest;
using platform::Dialogs;

namespace {

class Kor3DGenerateTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetVolumeTestGlobals();
    ResetTimeSliceParameters();
    ProcessingStatus.CancelRequested = false;
    CreateStartupWindows();
    Settings.ProjectDirectory = env.Program();
    for (const char* f : {"ROHDATA", "PROCDATA", "LINES"}) std::filesystem::create_directories(env.dir.path() / f);
    QTest::mouseClick(Windows.KorvexWin->Button3Ddatainterpretation, Qt::LeftButton);
    ASSERT_TRUE(Windows.Kor3DAnalysis);
    window = Windows.Kor3DAnalysis;
  }
  void TearDown() override {
    DestroyStartupWindows();
    ResetVolumeTestGlobals();
  }
  template <typename T> T* Find(const char* name) {
    T* w = window->GenerateGroupBox->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void Type(const char* edit, const std::string& text) {
    auto* e = Find<QLineEdit>(edit);
    e->selectAll();
    QTest::keyClicks(e, QString::fromStdString(text));
  }
  // Three lines along x, 4 traces 2 m apart, at y = 0, 3, 6, written out of name order.
  std::vector<std::string> WriteLines() {
    std::vector<std::string> files;
    for (int j : {3, 1, 2}) {
      TLine l;
      l.Name = "L" + std::to_string(j) + ".DAT";
      l.Traces = 4;
      l.Samples = 6;
      l.TraceIncrement = 2;
      l.X0 = 10;
      l.Y0 = 20 + (j - 1) * 3.0;
      l.Sample = [j](int t, int k) { return static_cast<float>(100 * j + 10 * t + k); };
      files.push_back(WriteLine(Lines(), l));
    }
    return files;
  }
  void LoadLines() {
    const std::vector<std::string> files = WriteLines();
    Dialogs::QueueModal("OpenFileDialog1", [&, files] {
      window->GenerateDialogFiles = files;
      return int(platform::mrOk);
    });
    QTest::mouseClick(Find<QPushButton>("LoadDataButton"), Qt::LeftButton);
  }
  std::string Lines() const { return env.File("LINES"); }
  std::vector<std::string> Listed(const QListWidget* list) const {
    std::vector<std::string> names;
    for (int i = 0; i < list->count(); ++i) names.push_back(list->item(i)->text().toStdString());
    return names;
  }

  testsupport::ShellEnvironment env{"Korvexw"};
  TKor3DAnalysis* window = nullptr;
};

} // namespace

TEST_F(Kor3DGenerateTest, PanelLayoutsAndParameters) {
  TimeSliceParameters.XEnd = 123.5;
  TimeSliceParameters.Sorting = 2;
  ASSERT_TRUE(WriteTimeSliceParameterFile("", true));
  ResetTimeSliceParameters();
  EXPECT_FALSE(window->GenerateGroupBox->isVisibleTo(window));
  window->Load2->trigger();
  EXPECT_TRUE(window->GenerateGroupBox->isVisibleTo(window));
  EXPECT_EQ(Find<QLineEdit>("GenerateXEndEdit")->text(), "123.5"); // from PARM.TSL
  EXPECT_EQ(Find<QComboBox>("SortingBox")->currentText(), "midpoint coordinates");

  auto* type = Find<QComboBox>("Construction3DType");
  auto* update = Find<QCheckBox>("UpdateTraceheaderCoordinates");
  EXPECT_EQ(type->currentIndex(), 1);
  EXPECT_FALSE(update->isEnabled());
  EXPECT_TRUE(update->isChecked());
  type->setCurrentIndex(0);
  EXPECT_TRUE(update->isEnabled());
  EXPECT_TRUE(update->isChecked());
  EXPECT_TRUE(Find<QGroupBox>("EquidistantGroupBox")->isVisibleTo(window));
  EXPECT_FALSE(Find<QGroupBox>("Generate3DCoordinates")->isVisibleTo(window));
  EXPECT_FALSE(Find<QPushButton>("CreateXYCoordinates")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>("AddXYScansByXOR")->isEnabled());
  type->setCurrentIndex(2);
  EXPECT_TRUE(Find<QCheckBox>("AddXYScansApplyMeanFilter")->isEnabled());
  type->setCurrentIndex(1);
  EXPECT_FALSE(Find<QCheckBox>("AddXYScansApplyMeanFilter")->isEnabled());

  // A sorting index below 0 shows the first item and is stored as 0.
  TimeSliceParameters.Sorting = -1;
  window->ShowGenerate3DParameters();
  EXPECT_EQ(Find<QComboBox>("SortingBox")->currentText(), "fileheader coordinates");
  EXPECT_EQ(TimeSliceParameters.Sorting, 0);

  // Start without a name, and with a number that is none.
  Type("FileName3DEdit", "");
  QTest::mouseClick(Find<QPushButton>("StartGenerate"), Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "no file name entered");
  Type("GenerateXStartEdit", "1x");
  QTest::mouseClick(Find<QPushButton>("StartGenerate"), Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "wrong 3D-input parameters - please check");

  QTest::mouseClick(Find<QPushButton>("CancelGenerate"), Qt::LeftButton);
  EXPECT_FALSE(window->GenerateGroupBox->isVisibleTo(window));
}

TEST_F(Kor3DGenerateTest, LinesChosenSortedMeasuredShownAndBuilt) {
  window->Load2->trigger();
  Find<QComboBox>("Filepath")->setCurrentText("procdata");
  LoadLines();
  EXPECT_EQ(window->OpenDialogFilter, "procdata - filter |*.??t");
  auto* list = Find<QListWidget>("ListBox1");
  EXPECT_EQ(Listed(list), (std::vector<std::string>{"L1.DAT", "L2.DAT", "L3.DAT"}));
  EXPECT_EQ(window->Generate3DFileDirectory, Lines());

  QTest::mouseClick(Find<QPushButton>("CreateXYCoordinates"), Qt::LeftButton);
  EXPECT_EQ(Find<QLineEdit>("GenerateXStartEdit")->text(), "10");
  EXPECT_EQ(Find<QLineEdit>("GenerateXEndEdit")->text(), "16");
  EXPECT_EQ(Find<QLineEdit>("GenerateYStartEdit")->text(), "20");
  EXPECT_EQ(Find<QLineEdit>("GenerateYEndEdit")->text(), "26");

  // "show lines": the line map in its mode for the 3D generation.
  QTest::mouseClick(Find<QPushButton>("ShowLinesGenerate"), Qt::LeftButton);
  ASSERT_TRUE(Windows.IntChoiceForm);
  EXPECT_TRUE(Windows.IntChoiceForm->isVisible());
  EXPECT_EQ(Windows.IntChoiceForm->windowTitle(), "show lines for 3D-generation");
  EXPECT_EQ(LineMap.LineChoiceMode, kShowLinesFor3DGenerationMode);
  EXPECT_EQ(LineMap.MapLineCount, 3);
  EXPECT_FALSE(Windows.IntChoiceForm->UseTraceHeaderCoordinates->isChecked());
  EXPECT_FALSE(Windows.IntChoiceForm->PlaneXY->isVisibleTo(Windows.IntChoiceForm));
  Windows.IntChoiceForm->close();

  // "2D-lines statistics".
  QTest::mouseClick(Find<QPushButton>("ProjectStatistics"), Qt::LeftButton);
  TProjectStatisticsForm* statistics = ProjectStatisticsForm(window);
  EXPECT_TRUE(statistics->isVisible());
  ASSERT_EQ(statistics->ListBox1->count(), 3);
  EXPECT_EQ(statistics->ListBox1->item(0)->text(), "   1 L1.DAT");
  EXPECT_EQ(statistics->Filepath->currentText(), "procdata");
  statistics->close();

  // Type 1 on a raster of the lines' own nodes: the file is built and loaded.
  Type("XRasterEdit", "2");
  Type("YRasterEdit", "3");
  Type("XInterpolEdit", "2");
  Type("YInterpolEdit", "3");
  Type("TimeEndEdit", "2.5");
  Type("FileName3DEdit", "CUBE1");
  QTest::mouseClick(Find<QPushButton>("StartGenerate"), Qt::LeftButton);
  const std::string cube = env.File("ROHDATA/CUBE1.DAT");
  EXPECT_EQ(Volume3DState.Volume3DFileName[1], cube) << Dialogs::LastText();
  ASSERT_TRUE(std::filesystem::exists(cube));
  EXPECT_FALSE(window->GenerateGroupBox->isVisibleTo(window));
  EXPECT_TRUE(std::filesystem::exists(env.File("PARM.TSL")));
  EXPECT_TRUE(window->isEnabled());
  const auto& v = Volume3DState.Volume3D;
  ASSERT_EQ(v.N1(), 4);
  ASSERT_EQ(v.N2(), 3);
  EXPECT_EQ(v[2][3][4], 300 + 20 + 4); // line 3, trace 2, sample 4
  // "fileheader 3D" gave the traces their positions.
  const auto traces = testsupport::ReadSyntheticProfile(cube);
  EXPECT_DOUBLE_EQ(traces[5].Header.ReceiverX, 12);
  EXPECT_DOUBLE_EQ(traces[5].Header.ReceiverY, 23);

  // Type 0: stacked by coordinates, then the list window.
  window->Load2->trigger();
  Find<QComboBox>("Construction3DType")->setCurrentIndex(0);
  QTest::mouseClick(Find<QRadioButton>("CreateSortByCoordinates"), Qt::LeftButton);
  Type("LineIncrementEdit", "3");
  Type("FileName3DEdit", "STACK");
  std::vector<std::string> shown;
  Dialogs::QueueModal("ListBoxForm", [&] {
    auto* form = window->findChild<TListBoxForm*>();
    EXPECT_NE(form, nullptr);
    if (form) shown = Listed(form->ListBox1);
    return int(platform::mrOk);
  });
  QTest::mouseClick(Find<QPushButton>("StartGenerate"), Qt::LeftButton);
  ASSERT_EQ(shown.size(), 4u) << Dialogs::LastText();
  EXPECT_EQ(shown[0], "3D-files consists of the following files:");
  EXPECT_EQ(shown[3], "L3.DAT / profiledir.-start:10 / profile-const.:26");
  EXPECT_EQ(Volume3DState.Volume3DFileName[1], env.File("ROHDATA/STACK.DAT"));
  EXPECT_EQ(Volume3DState.Volume3D.N2(), 3);

  // A line increment of 0.
  window->Load2->trigger();
  Type("LineIncrementEdit", "0");
  QTest::mouseClick(Find<QPushButton>("StartGenerate"), Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "line increment = 0");
}

// A start refused by the builder ("x- or y-raster increment <= 0", Abort)
// or the panel's Cancel leaves the options panel laid out for the whole view
// again, its edits one under the other, without a resize of the window.
TEST_F(Kor3DGenerateTest, TheOptionsPanelIsLaidOutAgainOnEveryWayOutOfThePanel) {
  window->resize(1200, 900);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // A volume shown before, with the options panel beside it.
  T3DFile shown;
  shown.Folder = env.File("ROHDATA");
  shown.Lines = {6, 6, 6, 6};
  shown.Samples = 8;
  const std::string file = Write3DFile(shown);
  Dialogs::QueueModal("OpenFileDialog1", [this, file] {
    window->OpenDialogFiles = {file};
    return int(platform::mrOk);
  });
  window->rohdata1->trigger();
  ASSERT_TRUE(window->ScrollGroupBox->isVisible());
  QWidget* area = window->findChild<QWidget*>("ViewArea");
  ASSERT_NE(area, nullptr);
  const auto laidOut = [&] {
    QApplication::processEvents();
    EXPECT_FALSE(window->GenerateGroupBox->isVisibleTo(window));
    EXPECT_EQ(window->ScrollGroupBox->height(), std::max(100, area->height() - 10));
    QLineEdit* const edits[] = {window->XStartEdit, window->XEndEdit, window->YStartEdit,
                                window->YEndEdit, window->ScrollStartEdit, window->ScrollEndEdit};
    for (std::size_t i = 1; i < std::size(edits); ++i)
      EXPECT_LE(edits[i - 1]->geometry().bottom(), edits[i]->geometry().top()) << i;
  };
  for (bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused start" : "cancel");
    window->Load2->trigger();
    QApplication::processEvents();
    if (refused) {
      LoadLines();
      QTest::mouseClick(Find<QPushButton>("CreateXYCoordinates"), Qt::LeftButton);
      Type("XRasterEdit", "0");
      Type("FileName3DEdit", "NONE");
      Dialogs::Reset();
      QTest::mouseClick(Find<QPushButton>("StartGenerate"), Qt::LeftButton);
      EXPECT_EQ(Dialogs::LastText(), "x- or y-raster increment <= 0");
    } else {
      QTest::mouseClick(Find<QPushButton>("CancelGenerate"), Qt::LeftButton);
    }
    laidOut();
  }
}

// A second generation under the same name replaces what the window shows:
// the volume in memory, the cut and its picture are those of the new file.
TEST_F(Kor3DGenerateTest, ASecondGenerationIsTheVolumeShown) {
  window->resize(1100, 760);
  QApplication::processEvents();
  const auto generate = [this](float sign) {
    for (int j : {1, 2, 3}) {
      TLine l;
      l.Name = "L" + std::to_string(j) + ".DAT";
      l.Traces = 4;
      l.Samples = 6;
      l.TraceIncrement = 2;
      l.X0 = 10;
      l.Y0 = 20 + (j - 1) * 3.0;
      l.Sample = [j, sign](int t, int k) { return sign * static_cast<float>(100 * j + 10 * t + k); };
      WriteLine(Lines(), l);
    }
    window->Load2->trigger();
    const std::vector<std::string> files = {Lines() + "/L1.DAT", Lines() + "/L2.DAT", Lines() + "/L3.DAT"};
    Dialogs::QueueModal("OpenFileDialog1", [this, files] {
      window->GenerateDialogFiles = files;
      return int(platform::mrOk);
    });
    QTest::mouseClick(Find<QPushButton>("LoadDataButton"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>("CreateXYCoordinates"), Qt::LeftButton);
    Type("XRasterEdit", "2");
    Type("YRasterEdit", "3");
    Type("XInterpolEdit", "2");
    Type("YInterpolEdit", "3");
    Type("TimeEndEdit", "2.5");
    Type("FileName3DEdit", "CUBE");
    QTest::mouseClick(Find<QPushButton>("StartGenerate"), Qt::LeftButton);
    // The hidden panel gives its room back to the cuts.
    QApplication::processEvents();
  };
  generate(1);
  ASSERT_EQ(Volume3DState.Volume3DFileName[1], env.File("ROHDATA/CUBE.DAT")) << Dialogs::LastText();
  ASSERT_EQ(Volume3DState.Volume3D.N1(), 4);
  EXPECT_EQ(Volume3DState.Volume3D[2][3][4], 300 + 20 + 4);
  // The x-cuts of the new volume.
  QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
  // A window resized by the user lays its boxes out anew.
  window->resize(1000, 700);
  QApplication::processEvents();
  const QImage first = window->Images[1].Picture().Picture().copy();
  ASSERT_GT(first.height(), 50);
  const auto cut = CutBuffer.At(1, 1);
  generate(-1);
  ASSERT_EQ(Volume3DState.Volume3D.N1(), 4) << Dialogs::LastText();
  EXPECT_EQ(Volume3DState.Volume3D[2][3][4], -(300 + 20 + 4));
  EXPECT_NE(CutBuffer.At(1, 1), cut);
  EXPECT_NE(window->Images[1].Picture().Picture(), first);
}

// The list of an equidistant generation runs modally ("3D-files consists of
// the following files:") and Escape, given as a display gives it (to the
// window that has the keyboard focus while the modal loop runs), closes it:
// the list goes once, the 3D window stays and shows the new volume.
TEST_F(Kor3DGenerateTest, TheModalListClosedWithEscapeGoesOnce) {
  window->Load2->trigger();
  LoadLines();
  Find<QComboBox>("Construction3DType")->setCurrentIndex(0);
  QTest::mouseClick(Find<QRadioButton>("CreateSortByCoordinates"), Qt::LeftButton);
  Type("LineIncrementEdit", "3");
  Type("FileName3DEdit", "STACK");
  QPointer<TListBoxForm> list;
  bool modal = false, escaped = false;
  int rows = 0;
  Dialogs::QueueModal("ListBoxForm", [&] {
    list = window->findChild<TListBoxForm*>();
    EXPECT_TRUE(list);
    if (!list) return int(platform::mrCancel);
    rows = list->ListBox1->count();
    // Both timers go with the list (they are its own).
    QTimer::singleShot(50, list.data(), [&] {
      modal = list && QApplication::activeModalWidget() == list.data();
      QWindow* focus = QGuiApplication::focusWindow();
      EXPECT_NE(focus, nullptr);
      if (!focus) return;
      QTest::keyClick(focus, Qt::Key_Escape);
      escaped = true;
    });
    // A list that is still open long after the Escape is closed by the test.
    QTimer::singleShot(5000, list.data(), [&list] {
      if (list && list->isVisible()) list->reject();
    });
    return list->exec();
  });
  QTest::mouseClick(Find<QPushButton>("StartGenerate"), Qt::LeftButton);
  windowtest::SettleEvents();
  EXPECT_TRUE(escaped);
  EXPECT_TRUE(modal);
  EXPECT_EQ(rows, 4);
  EXPECT_FALSE(list);
  ASSERT_TRUE(Windows.Kor3DAnalysis) << "the 3D window went with the list";
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(Volume3DState.Volume3DFileName[1], env.File("ROHDATA/STACK.DAT"));
  EXPECT_EQ(Volume3DState.Volume3D.N2(), 3);
}

// The 3D window closed while an interpolated generation runs its
// interpolation on the worker pool: the window stays until the run has
// returned (the close box stops it, a close() waits for it), no worker
// writes into a freed volume, and then the window goes.
class Kor3DGenerateCloseTest : public Kor3DGenerateTest, public ::testing::WithParamInterface<windowtest::TCloseWay> {};

TEST_P(Kor3DGenerateCloseTest, ClosingTheWindowDuringTheInterpolation) {
  const windowtest::TCloseWay way = GetParam();
  window->Load2->trigger();
  Find<QComboBox>("Filepath")->setCurrentText("procdata");
  LoadLines();
  QTest::mouseClick(Find<QPushButton>("CreateXYCoordinates"), Qt::LeftButton);
  Find<QComboBox>("Construction3DType")->setCurrentIndex(1);
  Type("XRasterEdit", "0.25");
  Type("YRasterEdit", "0.25");
  Type("XInterpolEdit", "2");
  Type("YInterpolEdit", "3");
  Type("TimeEndEdit", "2.5");
  Type("FileName3DEdit", "CUBE");
  const QPointer<TKor3DAnalysis> open(window);
  windowtest::TCloseDuringRun close(
      window, way, [] { return ProcessingStatus.Memo1.Strings(0) == "interpolate datavalues"; }, 0);
  QTest::mouseClick(Find<QPushButton>("StartGenerate"), Qt::LeftButton);
  ASSERT_TRUE(close.Stop()) << Dialogs::LastText();
  EXPECT_TRUE(close.StayedWhileRunning());
  ASSERT_TRUE(open);
  EXPECT_TRUE(window->isEnabled());
  const std::string cube = env.File("ROHDATA/CUBE.DAT");
  if (way == windowtest::TCloseWay::CloseCall) {
    EXPECT_EQ(Volume3DState.Volume3DFileName[1], cube) << Dialogs::LastText();
    EXPECT_TRUE(std::filesystem::exists(cube));
  } else {
    EXPECT_TRUE(Volume3DState.Volume3DFileName[1].empty());
  }
  windowtest::SettleEvents();
  EXPECT_FALSE(open);
  EXPECT_FALSE(Windows.Kor3DAnalysis);
  EXPECT_FALSE(ProcessingStatus.Visible());
}

INSTANTIATE_TEST_SUITE_P(Ways, Kor3DGenerateCloseTest,
                         ::testing::Values(windowtest::TCloseWay::CloseBox, windowtest::TCloseWay::CloseCall),
                         [](const auto& info) {
                           return info.param == windowtest::TCloseWay::CloseBox ? "CloseBox" : "CloseCall";
                         });
