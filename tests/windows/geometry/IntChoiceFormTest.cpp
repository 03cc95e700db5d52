// The line map as the 2D window opens it: View > "interactive choice", the
// project's lines in the list and on the map, choosing them by a click or a
// check, the zoom rectangle, and the chosen lines loaded by the 2D window.
#include "WindowTestFixture.h"

#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "geometry/LineMap.h"
#include "interpretation/PickFiles.h"
#include "model/PickSets.h"
#include "model/LayerCodeTable.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "graphics/PickDrawing.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"
#include "model/PrintSettings.h"
#include "windows/graphics/PrintSetupForm.h"
#include "graphics/printing/PrintPreview.h"
#include "graphics/printing/ProfilePrint.h"
#include "windows/graphics/DataZoomForm.h"
#include "windows/graphics/PrintPreviewForm.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/geometry/IntChoiceForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QTimer>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QSpinBox>
#include <QToolButton>

#include <filesystem>
#include <tuple>

namespace {

using testsupport::ShellEnvironment;

// A line of 10 traces from (x0, y) to (x0 + 9, y) along X, or along Y from
// (x, y0) with along = 'Y'.
window2dtest::TLine LineAt(double x0, double y0, char along = 'X') {
  window2dtest::TLine line;
  line.Parameters = [=] {
    Header.XStart = x0, Header.YStart = y0;
    Header.XEnd = along == 'X' ? x0 + 9 : x0;
    Header.YEnd = along == 'X' ? y0 : y0 + 9;
    Header.ProfileDirection = std::string(1, along);
    Header.ProfileConstantDirection = along == 'X' ? "Y" : "X";
  };
  return line;
}

// A click on a radio button's or check box's indicator (its label may end
// before the middle of the widget).
void Tick(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

class IntChoiceFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    LineMap = TLineMapState{};
    env = std::make_unique<ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    // Wide enough for the 2D window's tool buttons in one row.
    Windows.DataAnalysis->resize(2400, 700);
    Windows.DataAnalysis->show();
  }
  void TearDown() override {
    env.reset();
    window2dtest::ResetWindowGlobals();
    LineMap = TLineMapState{};
  }
  // Lines at y = 0 and 10 and one current pick of code 1 at (4.5, 5).
  TPickRecord PickBetweenTwoLines() {
    Line("A.00T", LineAt(0, 0));
    Line("B.00T", LineAt(0, 10));
    TPickRecord p{};
    p.RecX = 4.5;
    p.RecY = 5;
    p.Code = 1;
    AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, p);
    return p;
  }
  std::string Line(const std::string& name, const window2dtest::TLine& line) {
    return window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA"), name, line);
  }
  TIntChoiceForm& Open() {
    Windows.DataAnalysis->interactivechoice1->trigger();
    TIntChoiceForm& f = *Windows.IntChoiceForm;
    return f;
  }
  // The screen pixel of a map position.
  static QPoint Pixel(TIntChoiceForm& f, double x, double y) {
    const auto& m = LineMap;
    const TPoint p = MapPixel(x, y, m.MapMarginTop, m.MapMarginLeft,
                              f.Image1.Height() - m.MapMarginTop - m.MapMarginBottom);
    return {p.x, p.y};
  }
  static void ClickAt(TIntChoiceForm& f, double x, double y) {
    QTest::mouseClick(f.Image1View, Qt::LeftButton, {}, Pixel(f, x, y));
  }
  static std::vector<std::string> Items(const QListWidget* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i)
      items.push_back(list->item(i)->text().toStdString());
    return items;
  }
  static std::string Procdata(const std::string& name) { return LineMap.LineDirectory + name; }

  window2dtest::TProject project;
  std::unique_ptr<ShellEnvironment> env;
};

TEST_F(IntChoiceFormTest, TheMenuListsTheLinesAndTheChosenOnesAreLoaded) {
  Line("A.00T", LineAt(0, 0));
  Line("B.00T", LineAt(0, 5));
  Line("C.00T", LineAt(0, 10));
  TIntChoiceForm& f = Open();
  ASSERT_TRUE(f.isVisible());
  EXPECT_EQ(f.windowTitle().toStdString(), "interactive 2D-line choice");
  EXPECT_EQ(Items(f.InputListBox), (std::vector<std::string>{"A.00T", "B.00T", "C.00T"}));
  ASSERT_GT(f.Image1.Width(), 100);

  ClickAt(f, 4.5, 5.2);
  EXPECT_EQ(Items(f.OutputListBox), std::vector<std::string>{Procdata("B.00T")});
  EXPECT_EQ(f.InputListBox->item(1)->checkState(), Qt::Checked);
  EXPECT_TRUE(f.ShowCoordinates->text().startsWith("xc: 4."));
  // Checking C in the list chooses it too.
  f.InputListBox->item(2)->setCheckState(Qt::Checked);
  EXPECT_EQ(Items(f.OutputListBox), (std::vector<std::string>{Procdata("B.00T"), Procdata("C.00T")}));
  EXPECT_EQ(LineMap.LineStates[2], 1);

  // The project directory can be changed from the map.
  platform::Dialogs::QueueModal("Projectdirectory", [] { return static_cast<int>(platform::mrCancel); });
  QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(platform::Dialogs::ModalsRun().back(), "Projectdirectory");

  QTest::mouseClick(f.PlotProfiles, Qt::LeftButton);
  EXPECT_EQ(Header.DataFileNames[1], Procdata("B.00T"));
  EXPECT_EQ(Header.DataFileNames[2], Procdata("C.00T"));
  EXPECT_TRUE(PlotSettings.ShowSecondLine);
  EXPECT_GT(window2dtest::NonWhitePixels(1), 0);

  // Close: the menu item goes off and the window size is kept.
  QTest::mouseClick(f.CloseButton, Qt::LeftButton);
  EXPECT_FALSE(f.isVisible());
  EXPECT_FALSE(Windows.DataAnalysis->interactivechoice1->isChecked());
  EXPECT_EQ(Settings.IntChoice.IntChoiceWindowWidth, f.width());
}

// In the lite layout the 2D window runs modally; the map it opens then
// takes the mouse like the window itself.
TEST_F(IntChoiceFormTest, TheMapTakesTheMouseBesideARunningModalWindow) {
  Line("A.00T", LineAt(0, 0));
  QDialog running;
  running.setObjectName("RunningModal");
  const QWidget* owner = nullptr;
  QTimer::singleShot(0, &running, [&] {
    TIntChoiceForm& f = Open();
    // A window outside the running modal one gets no input: the map joins
    // it (the offscreen test clicks would reach it either way).
    owner = f.parentWidget();
    f.close();
    // The map outlives this dialog.
    f.setParent(nullptr, f.windowFlags());
    running.done(0);
  });
  running.exec();
  EXPECT_EQ(owner, &running);
}

TEST_F(IntChoiceFormTest, TheLinesOfThe2DWindowArePreChosen) {
  const std::string a = Line("A.00T", LineAt(0, 0));
  Header.DataFileNames[1] = a;
  DisplayWindows.DisplayedLineCount = 2;
  TIntChoiceForm& f = Open();
  EXPECT_EQ(Items(f.OutputListBox), std::vector<std::string>{a});
  EXPECT_EQ(f.InputListBox->item(0)->checkState(), Qt::Checked);
}

TEST_F(IntChoiceFormTest, RemoveModeTheDeleteKeyAndShowProfile) {
  Line("A.00T", LineAt(0, 0));
  Line("B.00T", LineAt(0, 5));
  Line("C.00T", LineAt(0, 10));
  TIntChoiceForm& f = Open();
  ClickAt(f, 4.5, 0.2);
  ClickAt(f, 4.5, 5.2);
  ClickAt(f, 4.5, 10.2);
  ASSERT_EQ(f.OutputListBox->count(), 3);
  Tick(f.RemoveButton);
  ClickAt(f, 4.5, 5.2);
  EXPECT_EQ(Items(f.OutputListBox), (std::vector<std::string>{Procdata("A.00T"), Procdata("C.00T")}));
  EXPECT_EQ(f.InputListBox->item(1)->checkState(), Qt::Unchecked);

  f.OutputListBox->setFocus();
  f.OutputListBox->setCurrentRow(0);
  QTest::keyClick(f.OutputListBox, Qt::Key_Delete);
  EXPECT_EQ(Items(f.OutputListBox), std::vector<std::string>{Procdata("C.00T")});
  EXPECT_EQ(LineMap.LineStates[0], -1);

  // With "show profile" each click leaves one line chosen.
  Tick(f.SetButton);
  Tick(f.ShowOnlyProfile);
  ClickAt(f, 4.5, 0.2);
  EXPECT_EQ(Items(f.OutputListBox), std::vector<std::string>{Procdata("A.00T")});
  ClickAt(f, 4.5, 5.2);
  EXPECT_EQ(Items(f.OutputListBox), std::vector<std::string>{Procdata("B.00T")});
}

TEST_F(IntChoiceFormTest, CoincidentLinesAreChosenInTheirBox) {
  Line("A.00T", LineAt(0, 0));
  Line("B.00T", LineAt(0, 0));
  Line("C.00T", LineAt(0, 10));
  TIntChoiceForm& f = Open();
  ClickAt(f, 4.5, 0.2);
  ASSERT_TRUE(f.DoubleNameBox->isVisible());
  EXPECT_EQ(Items(f.DoubleNameBox), (std::vector<std::string>{"A.00T", "B.00T"}));
  EXPECT_EQ(f.OutputListBox->count(), 0);
  f.DoubleNameBox->item(1)->setCheckState(Qt::Checked);
  EXPECT_FALSE(f.DoubleNameBox->isVisible());
  EXPECT_EQ(Items(f.OutputListBox), std::vector<std::string>{Procdata("B.00T")});
  // Switching the mode closes a box opened for the other one.
  ClickAt(f, 4.5, 0.2);
  ASSERT_TRUE(f.DoubleNameBox->isVisible());
  Tick(f.RemoveButton);
  EXPECT_FALSE(f.DoubleNameBox->isVisible());
}

TEST_F(IntChoiceFormTest, PlanesAndDirections) {
  Line("A.00T", LineAt(0, 0));
  Line("Y.00T", LineAt(3, -2, 'Y'));
  TIntChoiceForm& f = Open();
  ASSERT_EQ(f.InputListBox->count(), 2);
  // A click nearest to the Y line in X-direction takes the X line.
  ClickAt(f, 3.2, 1);
  EXPECT_EQ(Items(f.OutputListBox), std::vector<std::string>{Procdata("A.00T")});
  Tick(f.Direction2);
  ClickAt(f, 3.2, 4);
  EXPECT_EQ(f.OutputListBox->count(), 2);
  // Neither line lies in the YZ-plane; the chosen list is kept.
  Tick(f.PlaneYZ);
  EXPECT_EQ(f.Direction1->text().toStdString(), "Y-direction");
  EXPECT_EQ(f.Direction2->text().toStdString(), "Z-direction");
  EXPECT_EQ(f.InputListBox->count(), 0);
  EXPECT_EQ(f.OutputListBox->count(), 2);
  Tick(f.PlaneXY);
  EXPECT_EQ(f.InputListBox->count(), 2);
  QTest::mouseClick(f.ResetChoice, Qt::LeftButton);
  EXPECT_EQ(f.OutputListBox->count(), 0);
}

TEST_F(IntChoiceFormTest, ZoomRectangle) {
  Line("A.00T", LineAt(0, 0));
  Line("B.00T", LineAt(0, 10));
  TIntChoiceForm& f = Open();
  const int width = f.Image1.Width(), height = f.Image1.Height();
  // A rectangle of no width only clears the zoom state.
  QTest::mouseClick(f.SpeedButton6, Qt::LeftButton);
  QTest::mousePress(f.Image1View, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseRelease(f.Image1View, Qt::LeftButton, {}, QPoint(100, 160));
  EXPECT_FALSE(f.ManualZoomArmed);
  EXPECT_EQ(f.Image1.Width(), width);
  // Without the zoom armed a drag chooses nothing and zooms nothing.
  QTest::mousePress(f.Image1View, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseRelease(f.Image1View, Qt::LeftButton, {}, QPoint(150, 150));
  EXPECT_EQ(f.Image1.Width(), width);
  // Half of the picture fills the view.
  const auto drag = [&](int w, int h) {
    QTest::mouseClick(f.SpeedButton6, Qt::LeftButton);
    QTest::mousePress(f.Image1View, Qt::LeftButton, {}, QPoint(60, 20));
    QTest::mouseMove(f.Image1View, QPoint(60 + w, 20 + h));
    QTest::mouseRelease(f.Image1View, Qt::LeftButton, {}, QPoint(60 + w, 20 + h));
  };
  drag(width / 2, height / 2);
  EXPECT_NEAR(f.Image1.Width(), 2 * width, 4);
  EXPECT_NEAR(f.Image1.Height(), 2 * height, 4);
  EXPECT_GT(f.ScrollBox1->horizontalScrollBar()->value(), 0);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  QTest::mouseClick(f.SpeedButton5, Qt::LeftButton);
  EXPECT_EQ(f.Image1.Width(), width);
  // A picture beyond the bitmap limit is made smaller, and the user told.
  Settings.MaxBitmapPixels = 4 * width * height;
  drag(width / 4, height / 4);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "choosen zoom range too small - range has been automatically enlarged");
  EXPECT_LE(static_cast<long long>(f.Image1.Width()) * f.Image1.Height(), 4LL * width * height);
}

TEST_F(IntChoiceFormTest, TheMapGoesToTheClipboard) {
  Line("A.00T", LineAt(0, 0));
  TIntChoiceForm& f = Open();
  QApplication::clipboard()->clear();
  QTest::mouseClick(f.CopyToClipboardButton, Qt::LeftButton);
  const QImage copied = QApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), QSize(f.Image1.Width(), f.Image1.Height()));
}

TEST_F(IntChoiceFormTest, TraceHeaderPathsAndFileNames) {
  window2dtest::TLine line = LineAt(0, 0);
  line.Receiver = [](int t, double& x, double& y) {
    x = 100 + t;
    y = 200 + 2 * t;
  };
  Line("A.00T", line);
  TIntChoiceForm& f = Open();
  Tick(f.UseTraceHeaderCoordinates);
  EXPECT_NEAR(LineMap.MapXMin, 101 - 0.45, 1e-9);
  EXPECT_NEAR(LineMap.MapYMax, 220 + 0.9, 1e-9);
  const QImage before = f.Image1.Picture().Picture();
  Tick(f.ShowFilenames);
  EXPECT_NE(f.Image1.Picture().Picture(), before);
}

} // namespace

namespace {

TEST_F(IntChoiceFormTest, KmlAndDxfExportOfTheListedLines) {
  window2dtest::TLine line = LineAt(0, 0);
  line.Receiver = [](int t, double& x, double& y) {
    x = 49 + t / 100.0;
    y = 8 + t / 100.0;
  };
  Line("A.00T", line);
  TIntChoiceForm& f = Open();
  std::filesystem::create_directories(project.dir.path() / "ASCII");
  const std::string kml = project.dir.file("ASCII/LINES.KML");
  const std::string dxf = project.dir.file("ASCII/LINES.DXF");
  const auto saveAs = [&f](const std::string& name) {
    platform::Dialogs::QueueModal("SaveDialog1", [&f, name] {
      f.SaveDialog1FileName = name;
      return static_cast<int>(platform::mrOk);
    });
  };
  // The DXF export needs the trace-header coordinates.
  QTest::mouseClick(f.ExportToDXF1, Qt::LeftButton);
  ASSERT_TRUE(f.DXFGroupBox->isVisible());
  QTest::mouseClick(f.DXFExport, Qt::LeftButton);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "dxf export only available with activated option use traceh.coord.");
  EXPECT_TRUE(platform::Dialogs::ModalsRun().empty());

  Tick(f.UseTraceHeaderCoordinates);
  QTest::mouseClick(f.ExportToKml, Qt::LeftButton);
  ASSERT_TRUE(f.KMLExportGroupBox->isVisible());
  f.KMLNThTraceEdit->setValue(3);
  saveAs(kml);
  QTest::mouseClick(f.KMLExport, Qt::LeftButton);
  const std::vector<unsigned char> bytes = testsupport::ReadAllBytes(kml);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("<name>LINES.KML</name>"), std::string::npos);
  std::size_t placemarks = 0;
  for (auto at = text.find("<Placemark>"); at != std::string::npos; at = text.find("<Placemark>", at + 1))
    ++placemarks;
  EXPECT_EQ(placemarks, 3u);

  Tick(f.DXFLine);
  Tick(f.DXFDifferentColors);
  saveAs(dxf);
  QTest::mouseClick(f.DXFExport, Qt::LeftButton);
  const std::vector<unsigned char> d = testsupport::ReadAllBytes(dxf);
  const std::string drawing(d.begin(), d.end());
  std::size_t entities = 0;
  for (auto at = drawing.find("  0\r\nLINE\r\n"); at != std::string::npos;
       at = drawing.find("  0\r\nLINE\r\n", at + 1))
    ++entities;
  EXPECT_EQ(entities, 9u);
  // A cancelled save dialog writes nothing.
  std::filesystem::remove(dxf);
  QTest::mouseClick(f.DXFExport, Qt::LeftButton);
  EXPECT_FALSE(std::filesystem::exists(dxf));
}

} // namespace

namespace {

TEST_F(IntChoiceFormTest, PicksOfPickFilesReadInNameOrder) {
  Line("A.00T", LineAt(0, 0));
  Line("B.00T", LineAt(0, 10));
  TIntChoiceForm& f = Open();
  std::filesystem::create_directories(project.dir.path() / "LINEDATA");
  for (auto [name, code, y] : {std::tuple{"B", 2, 10.0}, {"A", 1, 0.0}}) {
    TotalLineGraphRecord picks;
    std::int32_t count = 0;
    for (int t : {2, 5}) {
      TPickRecord p{};
      p.TraceNo = t;
      p.RecX = t;
      p.RecY = y;
      p.Code = code;
      AppendPick(picks, count, p);
    }
    bool error = true;
    WritePickFile(count, picks, error, name);
    ASSERT_FALSE(error);
  }
  const QImage before = f.Image1.Picture().Picture();
  platform::Dialogs::QueueModal("ShowPicksOpenDialog", [&f, this] {
    f.PickDialogFiles = {project.dir.file("LINEDATA/B.PCK"), project.dir.file("LINEDATA/A.PCK")};
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(f.ShowPicks, Qt::LeftButton);
  ASSERT_EQ(LineMap.MapPickCount, 4);
  EXPECT_EQ(PickAt(LineMap.MapPicks, 1).Code, 1);
  EXPECT_EQ(PickAt(LineMap.MapPicks, 3).Code, 2);
  EXPECT_TRUE(f.ShowPicks->isChecked());
  const QPoint at = Pixel(f, 5, 10);
  EXPECT_EQ(f.Image1.Picture().Picture().pixel(at.x() + 2, at.y() + 2) & 0xFFFFFF, 0xFF0000u);
  // Released: the picks go.
  QTest::mouseClick(f.ShowPicks, Qt::LeftButton);
  EXPECT_EQ(LineMap.MapPickCount, 0);
  EXPECT_EQ(f.Image1.Picture().Picture(), before);
  // Nothing chosen: the button does not stay down.
  QTest::mouseClick(f.ShowPicks, Qt::LeftButton);
  EXPECT_FALSE(f.ShowPicks->isChecked());
}

} // namespace

namespace {

TEST_F(IntChoiceFormTest, ABackgroundPlacedByItsWorldFile) {
  window2dtest::TLine line;
  line.TraceIncrement = 200.0f / 9;
  line.Parameters = [] {
    Header.XStart = 1000, Header.XEnd = 1200, Header.YStart = 1900, Header.YEnd = 2000;
  };
  Line("A.00T", line);
  TIntChoiceForm& f = Open();
  // 400 x 200 pixels, the upper half red, the lower blue.
  QImage picture(400, 200, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 400; ++x)
      picture.setPixel(x, y, qRgb(255, 0, 0));
  const std::string file = project.dir.file("PHOTO.png");
  ASSERT_TRUE(picture.save(QString::fromStdString(file)));
  testsupport::WriteText(project.dir.file("PHOTO.tfw"), "0.5\r\n0\r\n0\r\n-0.5\r\n1000\r\n2000\r\n");
  // The dialog chooses the picture (it names it through the form's member).
  platform::Dialogs::QueueModal("OpenImageEnDialog1", [&f, file] {
    f.OpenImageEnDialog1FileName = file;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(f.LoadBackgroundBitmap, Qt::LeftButton);
  ASSERT_TRUE(f.LoadBackgroundBitmapGroupBox->isVisible());
  EXPECT_EQ(f.XMinEdit->text().toStdString(), "1000");
  EXPECT_EQ(f.XMaxEdit->text().toStdString(), "1200");
  EXPECT_EQ(f.YMinEdit->text().toStdString(), "2000");
  EXPECT_EQ(f.YMaxEdit->text().toStdString(), "1900");
  const auto colourAt = [&f](double x, double y) {
    const QPoint p = Pixel(f, x, y);
    return f.Image1.Picture().Picture().pixel(p) & 0xFFFFFF;
  };
  // Upright: red above (y near 2000), blue below.
  EXPECT_EQ(colourAt(1100, 1990), 0xFF0000u);
  EXPECT_EQ(colourAt(1100, 1910), 0x0000FFu);
  Tick(f.FlipYAxis);
  EXPECT_EQ(colourAt(1100, 1990), 0x0000FFu);
  EXPECT_EQ(colourAt(1100, 1910), 0xFF0000u);
  // Released: no background.
  QTest::mouseClick(f.LoadBackgroundBitmap, Qt::LeftButton);
  EXPECT_FALSE(f.LoadBackgroundBitmapGroupBox->isVisible());
  EXPECT_EQ(colourAt(1100, 1990), 0xFFFFFFu);
}

} // namespace

namespace {

QRgb ColourAt(TIntChoiceForm& f, QPoint p) { return f.Image1.Picture().Picture().pixel(p) & 0xFFFFFF; }

TEST_F(IntChoiceFormTest, ManualScalingKeepsItsRangeAndTickSteps) {
  Line("A.00T", LineAt(3, 4));
  Line("B.00T", LineAt(3, 30));
  TIntChoiceForm& f = Open();
  QTest::mouseClick(f.ShowCoordinateScalings, Qt::LeftButton);
  ASSERT_TRUE(f.CoordScalingGroupBox->isVisible());
  // The edits show the range the lines gave (5 % margin).
  EXPECT_EQ(f.XCoordMinEdit->text().toStdString(), "2.55");
  EXPECT_EQ(f.YCoordMaxEdit->text().toStdString(), "31.3");
  for (auto [edit, text] : {std::pair{f.XCoordMinEdit, "0"},
                            {f.XCoordMaxEdit, "100"},
                            {f.YCoordMinEdit, "0"},
                            {f.YCoordMaxEdit, "50"},
                            {f.XCoordDXEdit, "10"},
                            {f.YCoordDYEdit, "10"}}) {
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  Tick(f.CoordManualScaling);
  for (const QSize size : {QSize(900, 600), QSize(700, 500)}) {
    SCOPED_TRACE(size.width());
    f.resize(size);
    QCoreApplication::processEvents();
    EXPECT_EQ(LineMap.MapXMin, 0);
    EXPECT_EQ(LineMap.MapXMax, 100);
    EXPECT_EQ(LineMap.MapYMax, 50);
    EXPECT_EQ(LineMap.MapAxisStepX, 10.0f);
    // A labelled tick every 10 units: the band of the tick labels has ink
    // under every multiple of 10 and none half-way between.
    const QImage& map = f.Image1.Picture().Picture();
    const auto labelBelow = [&](double u) {
      const QPoint at = Pixel(f, u, 0);
      for (int y = at.y() + 9; y < std::min(map.height(), at.y() + 25); ++y)
        for (int x = at.x() - 2; x <= at.x() + 2; ++x)
          if (x >= 0 && x < map.width() && (map.pixel(x, y) & 0xFFFFFF) != 0xFFFFFFu) return true;
      return false;
    };
    int labels = 0, between = 0;
    for (int u = 0; u < 100; u += 10)
      labels += labelBelow(u), between += labelBelow(u + 5);
    EXPECT_EQ(labels, 10);
    EXPECT_EQ(between, 0);
  }
  // Unchecked: the range comes from the lines again.
  Tick(f.CoordManualScaling);
  EXPECT_DOUBLE_EQ(LineMap.MapXMin, 2.55);
  QTest::mouseClick(f.CloseCoordScalingsButton, Qt::LeftButton);
  EXPECT_FALSE(f.CoordScalingGroupBox->isVisible());
  EXPECT_FALSE(f.ShowCoordinateScalings->isChecked());
}

TEST_F(IntChoiceFormTest, CtrlVLaysTheClipboardPictureUnderTheMap) {
  Line("A.00T", LineAt(0, 0));
  Line("B.00T", LineAt(0, 10));
  TIntChoiceForm& f = Open();
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(&f, Qt::Key_V, Qt::ControlModifier);
  EXPECT_FALSE(f.LoadBackgroundBitmap->isChecked()) << "no picture on the clipboard";
  QImage picture(40, 20, QImage::Format_RGB32);
  picture.fill(qRgb(0, 200, 0));
  QGuiApplication::clipboard()->setImage(picture);
  // V alone or with another modifier does not paste.
  QTest::keyClick(&f, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(f.LoadBackgroundBitmap->isChecked());
  QTest::keyClick(&f, Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(f.LoadBackgroundBitmap->isChecked());
  EXPECT_TRUE(f.LoadBackgroundBitmapGroupBox->isVisible());
  EXPECT_TRUE(std::filesystem::exists(project.dir.path() / "dummy_background.bmp"));
  EXPECT_EQ(f.XMinEdit->text().toDouble(), LineMap.MapXMin);
  EXPECT_EQ(f.YMaxEdit->text().toDouble(), LineMap.MapYMax);
  EXPECT_EQ(ColourAt(f, Pixel(f, 4.5, 3)), static_cast<QRgb>(qRgb(0, 200, 0)) & 0xFFFFFFu);
}

TEST_F(IntChoiceFormTest, InterpolationJoinsThePicksOfACode) {
  Line("A.00T", LineAt(0, 0));
  Line("B.00T", LineAt(0, 10));
  TIntChoiceForm& f = Open();
  std::filesystem::create_directories(project.dir.path() / "LINEDATA");
  TotalLineGraphRecord picks;
  std::int32_t count = 0;
  for (auto [x, code] : {std::pair{2, 1}, {4, 2}, {8, 1}}) {
    TPickRecord p{};
    p.TraceNo = x;
    p.RecX = x;
    p.RecY = 5;
    p.Code = code;
    AppendPick(picks, count, p);
  }
  bool error = true;
  WritePickFile(count, picks, error, "A");
  ASSERT_FALSE(error);
  platform::Dialogs::QueueModal("ShowPicksOpenDialog", [&f, this] {
    f.PickDialogFiles = {project.dir.file("LINEDATA/A.PCK")};
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(f.ShowPicks, Qt::LeftButton);
  ASSERT_EQ(LineMap.MapPickCount, 3);
  const auto red = [&f](double x) { return ColourAt(f, Pixel(f, x, 5)) == 0xFF0000u; };
  // Crosses: a cross arm passes 2 pixels off each pick, nothing between.
  EXPECT_TRUE(ColourAt(f, Pixel(f, 2, 5) + QPoint(2, 2)) == 0xFF0000u);
  EXPECT_FALSE(red(6));
  Tick(f.PickInterpolation);
  // Code 1 is joined from 2 to 8 across the code-2 pick; code 2 alone is
  // not drawn.
  EXPECT_TRUE(red(6));
  EXPECT_TRUE(red(3));
  EXPECT_FALSE(ColourAt(f, Pixel(f, 2, 5) + QPoint(2, 2)) == 0xFF0000u);
}

TEST_F(IntChoiceFormTest, CurrentPicksAreCircledInThePickColour) {
  const TPickRecord p = PickBetweenTwoLines();
  PickDrawing.PickColorPanel = 0x00FF00; // green
  TIntChoiceForm& f = Open();
  const QImage plain = f.Image1.Picture().Picture();
  Tick(f.ShowCurrentPicks);
  const QPoint c = Pixel(f, 4.5, 5);
  const auto greenAround = [&f, c] {
    int green = 0;
    for (int dy = -12; dy <= 12; ++dy)
      for (int dx = -12; dx <= 12; ++dx)
        green += ColourAt(f, c + QPoint(dx, dy)) == 0x00FF00u;
    return green;
  };
  EXPECT_GT(greenAround(), 8);
  // They stay through a replot and go when unchecked.
  QTest::mouseClick(f.SpeedButton5, Qt::LeftButton);
  EXPECT_GT(greenAround(), 8);
  Tick(f.ShowCurrentPicks);
  EXPECT_EQ(f.Image1.Picture().Picture(), plain);
  ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  PickDrawing = TPickDrawingGlobals{};
}

// A pick far beyond the int range of the map's pixels is held off the map:
// the near one is still circled, the far one draws nothing and wraps nothing.
TEST_F(IntChoiceFormTest, APickFarOffTheMapIsNotCircledOnIt) {
  const TPickRecord p = PickBetweenTwoLines();
  for (const auto& [x, y] : {std::pair{1e300, 5.0}, {-1e300, -1e300}, {4.5, 1e300}}) {
    TPickRecord far = p;
    far.RecX = x, far.RecY = y;
    AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, far);
  }
  PickDrawing.PickColorPanel = 0x00FF00;
  TIntChoiceForm& f = Open();
  Tick(f.ShowCurrentPicks);
  const QPoint c = Pixel(f, 4.5, 5);
  int near = 0, elsewhere = 0;
  const QImage& map = f.Image1.Picture().Picture();
  for (int y = 0; y < map.height(); ++y)
    for (int x = 0; x < map.width(); ++x)
      if ((map.pixel(x, y) & 0xFFFFFF) == 0x00FF00u)
        ++(std::abs(x - c.x()) <= 12 && std::abs(y - c.y()) <= 12 ? near : elsewhere);
  EXPECT_GT(near, 8);
  EXPECT_EQ(elsewhere, 0);
  Tick(f.ShowCurrentPicks);
  ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  PickDrawing = TPickDrawingGlobals{};
}

// A manual map range so narrow that its units per pixel underflow to 0 once
// zoomed: the zoom's scroll position saturates as the map's pixels do.
TEST_F(IntChoiceFormTest, AZoomOnAManualRangeOfNoWidthKeepsTheScrollPositionInRange) {
  Line("A.00T", LineAt(3, 4));
  Line("B.00T", LineAt(3, 30));
  TIntChoiceForm& f = Open();
  QTest::mouseClick(f.ShowCoordinateScalings, Qt::LeftButton);
  for (auto [edit, text] : {std::pair{f.XCoordMinEdit, "0"}, {f.XCoordMaxEdit, "1e-320"}, {f.YCoordMinEdit, "0"},
                            {f.YCoordMaxEdit, "1e-320"}}) {
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  Tick(f.CoordManualScaling);
  QTest::mouseClick(f.SpeedButton6, Qt::LeftButton);
  ASSERT_GT(LineMap.MapXUnitsPerPixel, 0);
  QTest::mousePress(f.Image1View, Qt::LeftButton, {}, QPoint(200, 20));
  QTest::mouseMove(f.Image1View, QPoint(202, 200));
  QTest::mouseRelease(f.Image1View, Qt::LeftButton, {}, QPoint(202, 200));
  EXPECT_EQ(LineMap.MapXUnitsPerPixel, 0);
  const QScrollBar* bar = f.ScrollBox1->horizontalScrollBar();
  EXPECT_GE(bar->value(), bar->minimum());
  EXPECT_LE(bar->value(), bar->maximum());
  EXPECT_FALSE(f.ManualZoomArmed);
}

} // namespace

namespace {

// A raw line whose receivers run from (11, 22) to (20, 40).
std::string RawTrack(const std::string& name, double x0, double y0, double dy) {
  window2dtest::TLine line;
  line.Receiver = [=](int t, double& x, double& y) { x = x0 + t, y = y0 + dy * t; };
  line.Parameters = [] { Header.ProfileConstantDirection = "Y"; };
  return window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), name, line);
}

TEST_F(IntChoiceFormTest, TheLoadedLineShownWhereItLies) {
  const std::string primary = RawTrack("TRACK.DAT", 10, 20, 2);
  const std::string other = RawTrack("OTHER.DAT", 30, 20, 0);
  window2dtest::ChooseFiles({primary});
  Windows.DataAnalysis->rohdata1->trigger();
  ASSERT_EQ(Header.DataFileNames[1], primary);
  Windows.DataAnalysis->profileline1->trigger();
  ASSERT_TRUE(Windows.IntChoiceForm && Windows.IntChoiceForm->isVisible());
  TIntChoiceForm& f = *Windows.IntChoiceForm;
  EXPECT_EQ(f.windowTitle().toStdString(), "show line(s) position");
  EXPECT_TRUE(f.ProfileLinePanel->isVisible());
  EXPECT_FALSE(f.Panel1->isVisible());
  EXPECT_FALSE(f.Panel5->isVisible());
  EXPECT_TRUE(f.UseTraceHeaderCoordinates->isChecked());
  EXPECT_EQ(Items(f.InputListBox), std::vector<std::string>{primary});
  // The receiver path: through trace 5 at (15, 30), red as the primary line.
  EXPECT_EQ(ColourAt(f, Pixel(f, 15, 30)), 0xFF0000u);
  EXPECT_EQ(ColourAt(f, Pixel(f, 15, 36)), 0xFFFFFFu);

  // Points of an xy-data file: a cross at each (the third item is a label).
  std::filesystem::create_directories(project.dir.path() / "ASCII");
  const std::string points = project.dir.file("ASCII/points.txt");
  testsupport::WriteText(points, "12 38 well-1\n19.5 23\n");
  platform::Dialogs::QueueModal("ShowXYDataOpenDialog", [&f, points] {
    f.XYDataFileName = points;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(f.ShowXYData, Qt::LeftButton);
  ASSERT_TRUE(f.ShowXYData->isChecked());
  EXPECT_EQ(ColourAt(f, Pixel(f, 12, 38)), 0u);
  EXPECT_EQ(ColourAt(f, Pixel(f, 19.5, 23)), 0u);
  QTest::mouseClick(f.ShowXYData, Qt::LeftButton);
  EXPECT_EQ(ColourAt(f, Pixel(f, 12, 38)), 0xFFFFFFu);
  // Cancelled, the button does not stay down.
  f.XYDataFileName.clear();
  platform::Dialogs::QueueModal("ShowXYDataOpenDialog", [] { return static_cast<int>(platform::mrCancel); });
  QTest::mouseClick(f.ShowXYData, Qt::LeftButton);
  EXPECT_FALSE(f.ShowXYData->isChecked());

  // "show other lines": the window's own line is not listed twice; the
  // other one is drawn black beside it.
  platform::Dialogs::QueueModal("ShowOtherLinesOpenDialog", [&f, primary, other] {
    f.OtherLinesDialogFiles = {other, primary};
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(f.profileLineShowOtherLines, Qt::LeftButton);
  EXPECT_EQ(Items(f.InputListBox), (std::vector<std::string>{primary, other}));
  EXPECT_EQ(ColourAt(f, Pixel(f, 35, 20)), 0u);
  EXPECT_EQ(ColourAt(f, Pixel(f, 15, 30)), 0xFF0000u);
  QTest::mouseClick(f.profileLineResetOtherLines, Qt::LeftButton);
  EXPECT_EQ(Items(f.InputListBox), std::vector<std::string>{primary});
  EXPECT_FALSE(f.profileLineShowOtherLines->isChecked());

  // Line parts need every coordinate.
  Tick(f.ProfileLineUseLineparts);
  EXPECT_TRUE(f.ProfileLineShowAllCoordinates->isChecked());
  Tick(f.ProfileLineViewAsPoints);
  EXPECT_TRUE(LineMap.Options.ViewAsPoints);

  // Closed, the menu item and the trace-header box go off; the choice
  // view shows its own panels again.
  f.close();
  EXPECT_FALSE(Windows.DataAnalysis->profileline1->isChecked());
  EXPECT_FALSE(f.UseTraceHeaderCoordinates->isChecked());
  Windows.DataAnalysis->interactivechoice1->trigger();
  EXPECT_TRUE(f.Panel1->isVisible());
  EXPECT_FALSE(f.ProfileLinePanel->isVisible());
}

// The line-position view's own "Btm", "DXF export" (with the current picks
// as circles) and "use layershow colors".
TEST_F(IntChoiceFormTest, ThePositionViewHasItsBackgroundDxfAndLayerColours) {
  const std::string primary = RawTrack("TRACK.DAT", 10, 20, 2);
  window2dtest::ChooseFiles({primary});
  Windows.DataAnalysis->rohdata1->trigger();
  Windows.DataAnalysis->profileline1->trigger();
  ASSERT_TRUE(Windows.IntChoiceForm && Windows.IntChoiceForm->isVisible());
  TIntChoiceForm& f = *Windows.IntChoiceForm;
  ASSERT_TRUE(f.LoadBackgroundBitmap1->isVisible());
  ASSERT_TRUE(f.ExportToDXF->isVisible());

  // A green picture without a world file covers the current range.
  QImage picture(40, 40, QImage::Format_RGB32);
  picture.fill(Qt::green);
  const std::string file = project.dir.file("GREEN.png");
  ASSERT_TRUE(picture.save(QString::fromStdString(file)));
  platform::Dialogs::QueueModal("OpenImageEnDialog1", [&f, file] {
    f.OpenImageEnDialog1FileName = file;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(f.LoadBackgroundBitmap1, Qt::LeftButton);
  ASSERT_TRUE(f.LoadBackgroundBitmap1->isChecked());
  EXPECT_FALSE(f.LoadBackgroundBitmap->isChecked());
  EXPECT_TRUE(f.LoadBackgroundBitmapGroupBox->isVisible());
  EXPECT_EQ(ColourAt(f, Pixel(f, 15, 36)), 0x00FF00u);
  EXPECT_EQ(ColourAt(f, Pixel(f, 15, 30)), 0xFF0000u) << "the line is drawn over the picture";
  QTest::mouseClick(f.LoadBackgroundBitmap1, Qt::LeftButton);
  EXPECT_FALSE(f.LoadBackgroundBitmapGroupBox->isVisible());
  EXPECT_EQ(ColourAt(f, Pixel(f, 15, 36)), 0xFFFFFFu);

  // The DXF export of the full name the view lists, with the 2D window's
  // current picks as circles when "show act. picks" is checked.
  TPickRecord pick{};
  pick.Code = 7, pick.RecX = 12, pick.RecY = 24;
  AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, pick);
  QTest::mouseClick(f.ExportToDXF, Qt::LeftButton);
  ASSERT_TRUE(f.DXFGroupBox->isVisible());
  Tick(f.ShowActualPicks);
  std::filesystem::create_directories(project.dir.path() / "ASCII");
  const std::string dxf = project.dir.file("ASCII/TRACK.DXF");
  platform::Dialogs::QueueModal("SaveDialog1", [&f, dxf] {
    f.SaveDialog1FileName = dxf;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(f.DXFExport, Qt::LeftButton);
  const std::vector<unsigned char> bytes = testsupport::ReadAllBytes(dxf);
  const std::string drawing(bytes.begin(), bytes.end());
  std::size_t points = 0;
  for (auto at = drawing.find("  0\r\nPOINT\r\n"); at != std::string::npos;
       at = drawing.find("  0\r\nPOINT\r\n", at + 1))
    ++points;
  EXPECT_EQ(points, 10u);
  EXPECT_NE(drawing.find("  0\r\nCIRCLE\r\n  8\r\n7\r\n"), std::string::npos);
  QTest::mouseClick(f.ExportToDXF, Qt::LeftButton);
  EXPECT_FALSE(f.DXFGroupBox->isVisible());
  Tick(f.ShowActualPicks);
  ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);

  // Layer-show colour 1 for the first line instead of red.
  const auto saved = LayerCodeTable.LayerShowColors[0];
  LayerCodeTable.LayerShowColors[0] = 0x804020; // blue 0x80, green 0x40, red 0x20
  Tick(f.UseLayerShowColors);
  EXPECT_EQ(ColourAt(f, Pixel(f, 15, 30)), 0x204080u);
  Tick(f.UseLayerShowColors);
  EXPECT_EQ(ColourAt(f, Pixel(f, 15, 30)), 0xFF0000u);
  LayerCodeTable.LayerShowColors[0] = saved;
}

// While the map shows where the lines lie, the trace under the 2D window's
// cursor is marked red and, with "show 2.line position", the second line's
// trace at the same place black.
TEST_F(IntChoiceFormTest, TheCursorsTracesAreMarkedOnTheMap) {
  const std::string primary = RawTrack("TRACK.DAT", 10, 20, 2);
  const std::string second = RawTrack("SECOND.DAT", 10, 60, 0);
  TDataAnalysis& w = *Windows.DataAnalysis;
  window2dtest::ChooseFiles({primary});
  w.rohdata1->trigger();
  window2dtest::ChooseFiles({second});
  w.rohdata2->trigger();
  ASSERT_TRUE(PlotSettings.ShowSecondLine);
  w.profileline1->trigger();
  ASSERT_TRUE(Windows.IntChoiceForm && Windows.IntChoiceForm->isVisible());
  TIntChoiceForm& f = *Windows.IntChoiceForm;
  ASSERT_EQ(Items(f.InputListBox), (std::vector<std::string>{primary, second}));
  Settings.PlotDelay = 1;
  const auto blackNear = [&f](double x, double y) {
    const QPoint c = Pixel(f, x, y);
    int black = 0;
    for (int dy = -5; dy <= 5; ++dy)
      for (int dx = -5; dx <= 5; ++dx)
        black += ColourAt(f, c + QPoint(dx, dy)) == 0u;
    return black;
  };
  const auto moveOverTrace = [&w] {
    const auto& d = DisplayWindows;
    std::int32_t x = 0, y = 0;
    DataToPixel(x, y, 1, (d.WindowDistanceStart[1] + d.WindowDistanceEnd[1]) / 2,
                (d.WindowTimeStart[1] + d.WindowTimeEnd[1]) / 2);
    // Sent to the box itself: the line map lies over the 2D window, where
    // the pointer would reach it.
    for (int dx : {0, 1}) {
      const QPointF at(x + dx, y);
      QMouseEvent move(QEvent::MouseMove, at, w.Images[1]->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
      QApplication::sendEvent(w.Images[1], &move);
    }
    return CursorCoordinates.CurrentTraceNumber;
  };
  int t = moveOverTrace();
  ASSERT_GE(t, 1);
  EXPECT_EQ(blackNear(10 + t, 60), 0) << "without the box only the cursor's own trace is marked";
  Tick(f.ShowSecondLinePosition);
  t = moveOverTrace();
  EXPECT_GT(blackNear(10 + t, 60), 5);
  // The red mark of the primary line's trace off its path.
  const QPoint c = Pixel(f, 10 + t, 20 + 2 * t);
  int red = 0;
  for (int d = -5; d <= 5; ++d)
    red += ColourAt(f, c + QPoint(d, -d)) == 0xFF0000u;
  EXPECT_GT(red, 5);
  // The cursor's box is read again: the header is the primary line's.
  EXPECT_EQ(Header.DataFileNames[1], primary);
  EXPECT_NE(Header.ParameterFileName.find("TRACK"), std::string::npos);
  Tick(f.ShowSecondLinePosition);
  EXPECT_EQ(blackNear(10 + t, 60), 0);
}

TEST_F(IntChoiceFormTest, WithoutALoadedLineThePositionViewStaysShut) {
  Windows.DataAnalysis->profileline1->trigger();
  EXPECT_FALSE(Windows.DataAnalysis->profileline1->isChecked());
  EXPECT_FALSE(Windows.IntChoiceForm && Windows.IntChoiceForm->isVisible());
}

} // namespace

namespace {

QString RunTool(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  p.waitForFinished(30000);
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

class IntChoicePrintTest : public IntChoiceFormTest {
protected:
  void SetUp() override {
    IntChoiceFormTest::SetUp();
    PrintSettings = TPrintSettings{};
    pdf = project.dir.file("map.pdf");
    platform::SetCurrentPrinter(std::make_shared<platform::TPdfPrinter>(pdf, 51));
  }
  void TearDown() override {
    platform::SetCurrentPrinter(nullptr);
    PrintSettings = TPrintSettings{};
    IntChoiceFormTest::TearDown();
  }
  // A line along X from 0 to 200 m at y 50, shown over exactly 0..200 and
  // 0..100 by "manual scaling".
  TIntChoiceForm& OpenScaledMap() {
    window2dtest::TLine line;
    line.TraceIncrement = 200.0f / 9;
    line.Parameters = [] {
      Header.XStart = 0, Header.XEnd = 200, Header.YStart = Header.YEnd = 50;
      Header.ProfileDirection = "X", Header.ProfileConstantDirection = "Y";
    };
    Line("A.00T", line);
    TIntChoiceForm& f = Open();
    QTest::mouseClick(f.ShowCoordinateScalings, Qt::LeftButton);
    for (auto [edit, text] : {std::pair{f.XCoordMinEdit, "0"},
                              {f.XCoordMaxEdit, "200"},
                              {f.YCoordMinEdit, "0"},
                              {f.YCoordMaxEdit, "100"},
                              {f.XCoordDXEdit, "50"},
                              {f.YCoordDYEdit, "50"}}) {
      edit->clear();
      QTest::keyClicks(edit, text);
    }
    Tick(f.CoordManualScaling);
    // Chosen, the line is drawn red.
    ClickAt(f, 100, 50);
    EXPECT_EQ(LineMap.ChosenLineCount, 1);
    return f;
  }
  // The setup shows the map's options, takes the comment and prints.
  void AnswerSetup(const std::string& comment, std::vector<bool>* enabled) {
    platform::Dialogs::QueueModal("KorvexPrint", [comment, enabled] {
      TKorvexPrint* s = Windows.KorvexPrint;
      for (QCheckBox* b :
           {s->FastPrint, s->PageBlocking, s->PrintSeveralFiles, s->PrintFileName, s->PrintComment})
        enabled->push_back(b->isEnabled());
      s->GeneralCommentEdit->setText(QString::fromStdString(comment));
      QTest::mouseClick(s->PrintButton, Qt::LeftButton);
      return 0;
    });
    platform::Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrOk); });
  }
  std::string pdf;
};

TEST_F(IntChoicePrintTest, AtOneToThousand200MetresPrint20Centimetres) {
  if (QStandardPaths::findExecutable("pdfinfo").isEmpty() ||
      QStandardPaths::findExecutable("pdftoppm").isEmpty() ||
      QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "poppler-utils are not installed";
  TIntChoiceForm& f = OpenScaledMap();
  const QImage screen = f.Image1.Picture().Picture();
  const auto screenMargin = LineMap.MapMarginLeft;
  const double screenScale = LineMap.MapXUnitsPerPixel;
  PrintSettings.PrintXScaleOutput = PrintSettings.PrintYScaleOutput = true;
  PrintSettings.PrintXScale = PrintSettings.PrintYScale = 1000;
  PrintSettings.PrintGeneralComment = true;
  PrintSettings.PrintLandscape = true;
  std::vector<bool> enabled;
  AnswerSetup("survey lines north field", &enabled);
  QTest::mouseClick(f.SpeedButton3, Qt::LeftButton);
  ASSERT_TRUE(std::filesystem::exists(pdf))
      << platform::Dialogs::LastText() << " " << PrintSettings.PrintAccepted << " " << enabled.size();
  EXPECT_EQ(enabled, std::vector<bool>(5, false)) << "the profile options are off while the map prints";
  EXPECT_TRUE(Windows.KorvexPrint->FastPrint->isEnabled());
  EXPECT_FLOAT_EQ(PrintSettings.PrintXAxisLength, 20);
  EXPECT_FLOAT_EQ(PrintSettings.PrintYAxisLength, 10);
  // The screen map is as it was.
  EXPECT_EQ(f.Image1.Picture().Picture(), screen);
  EXPECT_EQ(LineMap.MapMarginLeft, screenMargin);
  EXPECT_EQ(LineMap.MapXUnitsPerPixel, screenScale);

  const QString info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
  EXPECT_TRUE(RunTool("pdftotext", {QString::fromStdString(pdf), "-"}).contains("survey lines north field"));
  // The line, red across the whole x axis: 20 cm at 51 pixels per inch.
  const std::string base = project.dir.file("page");
  RunTool("pdftoppm",
          {"-r", "51", "-png", "-singlefile", QString::fromStdString(pdf), QString::fromStdString(base)});
  const QImage page(QString::fromStdString(base + ".png"));
  ASSERT_FALSE(page.isNull());
  // The row with the most red is the line's (the end marks add a few
  // pixels on the rows beside it).
  int most = 0, extent = 0;
  for (int y = 0; y < page.height(); ++y) {
    int lo = page.width(), hi = -1, count = 0;
    for (int x = 0; x < page.width(); ++x) {
      const QRgb c = page.pixel(x, y);
      // The page picture is compressed: red as a reddish tone.
      if (qRed(c) > 120 && qRed(c) > qGreen(c) + 60 && qRed(c) > qBlue(c) + 60)
        lo = std::min(lo, x), hi = std::max(hi, x), ++count;
    }
    if (count > most) most = count, extent = hi - lo + 1;
  }
  const int widest = extent;
  EXPECT_NEAR(widest, 20 / 2.54 * 51, 3);
}

// The preview of a map print shows the map as the clipboard got it from
// the window, in a box as wide as the 20 cm axis and its margins.
TEST_F(IntChoicePrintTest, ThePreviewShowsTheMapCopiedToTheClipboard) {
  TIntChoiceForm& f = OpenScaledMap();
  PrintSettings.PrintXScaleOutput = PrintSettings.PrintYScaleOutput = true;
  PrintSettings.PrintXScale = PrintSettings.PrintYScale = 1000;
  PrintSettings.PrintLandscape = true;
  QGuiApplication::clipboard()->clear();
  QImage copied;
  float width = 0;
  int red = 0;
  platform::Dialogs::QueueModal("KorvexPrint", [&] {
    platform::Dialogs::QueueModal("PrintPreviewForm", [&] {
      auto* preview = Windows.KorvexPrint->findChild<TPrintPreviewForm*>("PrintPreviewForm");
      copied = QGuiApplication::clipboard()->image();
      width = PrintLayout.PrintTotalWidth;
      if (preview) {
        const QImage shown = preview->Image1->Image().Picture().Picture();
        for (int y = 0; y < shown.height(); ++y)
          for (int x = 0; x < shown.width(); ++x)
            red += (shown.pixel(x, y) & 0xFFFFFF) == 0xFF0000u;
      }
      return 0;
    });
    QTest::mouseClick(Windows.KorvexPrint->PreviewButton, Qt::LeftButton);
    return 0;
  });
  QTest::mouseClick(f.SpeedButton3, Qt::LeftButton);
  ASSERT_FALSE(copied.isNull()) << "the map window put its picture on the clipboard";
  EXPECT_EQ(copied.size(), f.Image1.Picture().Picture().size());
  EXPECT_GT(width, 20.0f);
  EXPECT_LT(width, 25.0f);
  EXPECT_GT(red, 0) << "the chosen red line is in the preview's picture";
  EXPECT_FALSE(PrintSettings.PrintAccepted);
  EXPECT_EQ(PrintCallerPictures.count(6), 0u);
}

TEST_F(IntChoicePrintTest, AMapLargerThanThePageIsNotPrinted) {
  TIntChoiceForm& f = OpenScaledMap();
  for (auto [xScale, yScale, message] :
       {std::tuple{100.0f, 1000.0f, "print size in x-direction too big - abort"},
        {1000.0f, 100.0f, "print size in y-direction too big - abort"}}) {
    SCOPED_TRACE(message);
    platform::Dialogs::Reset();
    platform::Dialogs::EnableTestMode();
    PrintSettings.PrintXScaleOutput = PrintSettings.PrintYScaleOutput = true;
    PrintSettings.PrintXScale = xScale, PrintSettings.PrintYScale = yScale;
    std::vector<bool> enabled;
    AnswerSetup("", &enabled);
    QTest::mouseClick(f.SpeedButton3, Qt::LeftButton);
    EXPECT_EQ(platform::Dialogs::LastText(), message);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(LineMap.MapMarginLeft, PlotSettings.AxisLabelWidth);
  }
}

} // namespace

namespace {

// "traceheader geometry check" replots with the current zoom, "profile line
// within second window" with the standard replot at full extent.
TEST_F(IntChoiceFormTest, TheGeometryMarkItemsToggleAndReplot) {
  window2dtest::TLine line;
  line.Traces = 200;
  window2dtest::ChooseFiles({window2dtest::WriteLine(
      ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LINE1.DAT", line)});
  TDataAnalysis& w = *Windows.DataAnalysis;
  w.rohdata1->trigger();
  for (auto [item, zoomKept] :
       {std::pair{w.ViewGeometryCheck, true}, {w.profilelinewithinsecondwindow1, false}}) {
    SCOPED_TRACE(item->text().toStdString());
    PlotSettings.ZoomX = 4;
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(PlotSettings.ZoomX, zoomKept ? 4.0f : 1.0f);
    EXPECT_GT(window2dtest::NonWhitePixels(1), 0);
    item->trigger();
    EXPECT_FALSE(item->isChecked());
  }
}

} // namespace
