// The web map window opened with View > "gps map" of the 2D window, on a
// folder of tiles written here: the refusal without a key (which never
// shows up anywhere), the lines sampled for the live map and its bitmap
// copy, the latitude in x or y, UTM positions, the pick colours, the file
// name markers, the pixel read-out of the bitmap copy, the zoom bar and
// the saved picture.
#include "../../analysis2d/WindowTestFixture.h"

#include "geometry/GeoConversions.h"
#include "geometry/WebMap.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/widgets/TileMapWidget.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/geometry/GPSMapForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <numbers>

namespace {

using platform::Dialogs;
using testsupport::ShellEnvironment;

constexpr const char* kKey = "SeCrEt-Map-Key-4711";
constexpr QRgb kTileColour = 0xFFFF00FF;

// A line pixel, blended with what is below at its edges.
bool Bluish(QRgb c) { return qRed(c) < 160 && qGreen(c) < 160 && qBlue(c) > 200; }

// The pixel a map point lies in.
QPoint PixelAt(const QPointF& p) {
  return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

// A check box takes a click on its box or caption, at its left.
void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

std::vector<std::string> CapturedLog;
void CaptureLog(QtMsgType, const QMessageLogContext&, const QString& text) {
  CapturedLog.push_back(text.toStdString());
}

class GPSMapFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    WebMap = TWebMapState{};
    PickSets = TPickSetGlobals{};
    env = std::make_unique<ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    Settings.LatLongStoreCode = 1;
    Settings.GpsMapApiKey = kKey;
    Settings.GpsMapTileSource = project.dir.file("tiles");
    Windows.DataAnalysis->show();
    CapturedLog.clear();
    previousHandler = qInstallMessageHandler(CaptureLog);
  }
  void TearDown() override {
    qInstallMessageHandler(previousHandler);
    env.reset();
    window2dtest::ResetWindowGlobals();
    WebMap = TWebMapState{};
    PickSets = TPickSetGlobals{};
  }
  TDataAnalysis& Window() { return *Windows.DataAnalysis; }

  // A line of n traces 0.5 apart whose receivers run north-east from
  // (x0, y0) in steps of d, the primary line of the 2D window.
  std::string Line(int traces, double x0 = 8.4, double y0 = 49.0, double d = 4e-6,
                   const std::string& name = "LINE1.DAT") {
    window2dtest::TLine line;
    line.Traces = traces;
    line.Samples = 2;
    line.TraceIncrement = 0.5f;
    line.Receiver = [=](int t, double& x, double& y) { x = x0 + t * d, y = y0 + t * d; };
    const std::string file = window2dtest::WriteLine(project.dir.str() + "/ROHDATA", name, line);
    Header.DataFileNames[1] = file;
    DisplayWindows.DisplayedLineCount = 1;
    DisplayWindows.WindowDistanceStart[1] = 0;
    DisplayWindows.WindowDistanceEnd[1] = (traces - 1) * 0.5;
    return file;
  }
  // Tiles of one colour around a position at zoom 15.
  void Tiles(double lat, double lon) {
    const double n = std::ldexp(1.0, 15);
    const int tx = static_cast<int>((lon + 180) / 360 * n);
    const double r = lat * std::numbers::pi / 180;
    const int ty = static_cast<int>((1 - std::log(std::tan(r) + 1 / std::cos(r)) / std::numbers::pi) / 2 * n);
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(kTileColour);
    for (int x = tx - 4; x <= tx + 4; ++x) {
      const QString folder = QString::fromStdString(project.dir.file("tiles")) + QString("/15/%1").arg(x);
      QDir().mkpath(folder);
      for (int y = ty - 4; y <= ty + 4; ++y)
        ASSERT_TRUE(tile.save(folder + QString("/%1.png").arg(y)));
    }
  }
  TGPSMapForm& Open() {
    Window().gpsmap1->trigger();
    EXPECT_TRUE(Windows.GPSMapForm);
    return *Windows.GPSMapForm;
  }
  static const platform::TMapPolyline& LastLine(TGPSMapForm& m) {
    return m.WebGMaps1->Scene.Polylines.back();
  }
  static void AddPick(double time, double x, double y) {
    TPickRecord p{};
    p.Time = time, p.RecX = x, p.RecY = y, p.Code = 1;
    AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, p);
  }
  void ExpectKeyNowhere() {
    for (const auto& m : Dialogs::Shown())
      EXPECT_EQ(m.Text.find(kKey), std::string::npos) << m.Text;
    for (const std::string& line : CapturedLog)
      EXPECT_EQ(line.find(kKey), std::string::npos) << line;
    if (Windows.GPSMapForm)
      for (const QLineEdit* e : Windows.GPSMapForm->findChildren<QLineEdit*>())
        EXPECT_FALSE(e->text().contains(kKey));
  }

  window2dtest::TProject project;
  std::unique_ptr<ShellEnvironment> env;
  QtMessageHandler previousHandler = nullptr;
};

TEST_F(GPSMapFormTest, WithoutAKeyTheMapRefusesAndTheItemIsUnchecked) {
  Line(10);
  Settings.GpsMapApiKey.clear();
  Window().gpsmap1->trigger();
  EXPECT_EQ(Dialogs::LastText(), kWebMapNoKeyMessage);
  EXPECT_EQ(Dialogs::Shown().back().Type, platform::TMsgDlgType::Error);
  EXPECT_FALSE(Window().gpsmap1->isChecked());
  ASSERT_TRUE(Windows.GPSMapForm);
  EXPECT_FALSE(Windows.GPSMapForm->isVisible());
  EXPECT_TRUE(Windows.GPSMapForm->WebGMaps1->Scene.Polylines.empty());
}

TEST_F(GPSMapFormTest, TheLineIsDrawnOnTheTilesAndTheKeyIsShownNowhere) {
  Line(2500);
  Tiles(49.005, 8.405);
  TGPSMapForm& m = Open();
  ASSERT_TRUE(m.isVisible());
  EXPECT_TRUE(Window().gpsmap1->isChecked());
  EXPECT_EQ(m.windowTitle().toStdString(), "show line(s) position");
  ASSERT_EQ(m.InputListBox->count(), 1);
  // Every 3rd trace on the live map.
  EXPECT_EQ(LastLine(m).Path.size(), 833u);
  EXPECT_NEAR(LastLine(m).Path.front().Latitude, 49.000012, 1e-9);
  // Centred on the line; the tiles show around it, the line over them.
  const platform::TMapPoint centre = m.WebGMaps1->Scene.Center();
  EXPECT_NEAR(centre.Latitude, 49.005, 1e-4);
  EXPECT_NEAR(centre.Longitude, 8.405, 1e-4);
  const QImage shot = m.WebGMaps1->Screenshot();
  EXPECT_EQ(shot.pixel(2, 2), kTileColour);
  EXPECT_TRUE(Bluish(shot.pixel(PixelAt(m.WebGMaps1->Scene.PixelOf(LastLine(m).Path[400])))));
  EXPECT_EQ(WebMap.WebMapLineCount, 1);
  ExpectKeyNowhere();
}

TEST_F(GPSMapFormTest, WithoutTilesThePlainBackgroundCarriesTheLine) {
  Line(100);
  Settings.GpsMapTileSource = project.dir.file("no-tiles-here");
  TGPSMapForm& m = Open();
  const QImage shot = m.WebGMaps1->Screenshot();
  EXPECT_EQ(shot.pixel(2, 2), m.WebGMaps1->Scene.Background.rgb());
  const QPointF mid = m.WebGMaps1->Scene.PixelOf(LastLine(m).Path[50]);
  EXPECT_TRUE(Bluish(shot.pixel(PixelAt(mid))));
  ExpectKeyNowhere();
}

TEST_F(GPSMapFormTest, TheBitmapCopyTakesEveryTraceAndMapsItsPixels) {
  Line(2500);
  TGPSMapForm& m = Open();
  EXPECT_FALSE(m.UseBitmapImage->isEnabled());
  Tick(m.ShowLinePosition);
  EXPECT_TRUE(m.UseBitmapImage->isEnabled());
  EXPECT_TRUE(m.UseBitmapImage->isChecked());
  EXPECT_EQ(m.MapStack->currentWidget(), m.Image1);
  EXPECT_EQ(LastLine(m).Path.size(), 2500u);
  // The bounds in the read-outs and the scales of the picture.
  const platform::TMapBounds b = m.WebGMaps1->Scene.Bounds();
  EXPECT_NEAR(WebMap.WebMapNorthLatitude, b.North, 1e-12);
  EXPECT_NEAR(WebMap.WebMapLongitudeScale, m.WebGMaps1->width() / (b.East - b.West), 1e-6);
  EXPECT_LT(WebMap.WebMapLatitudeScale, 0);
  EXPECT_FALSE(m.MinMaxLatitude->text().isEmpty());
  EXPECT_TRUE(m.MinMaxLatitude->text().contains('/'));
  // The line is painted at the pixel of its positions.
  const TLatLon last{49.01, 8.41};
  int x = 0, y = 0;
  WebMapPixelOf(last.Latitude, last.Longitude, x, y);
  EXPECT_TRUE(Bluish(m.Image1->Picture.pixel(x, y)));
  // The mouse over the picture reads the pixel's position.
  QTest::mouseMove(m.Image1, QPoint(40, 30));
  double lat = 0, lon = 0;
  WebMapPositionOfPixel(40, 30, lat, lon);
  EXPECT_EQ(m.ELatitude->text(), QString::number(lat, 'f', 6));
  EXPECT_EQ(m.ELongitude->text(), QString::number(lon, 'f', 6));
  // A click on the picture returns to the live map.
  QTest::mouseClick(m.Image1, Qt::LeftButton, {}, QPoint(40, 30));
  EXPECT_FALSE(m.UseBitmapImage->isChecked());
  EXPECT_EQ(m.MapStack->currentWidget(), m.WebGMaps1);
  EXPECT_EQ(LastLine(m).Path.size(), 833u);
}

TEST_F(GPSMapFormTest, LatitudeInYOrInXAndUtmPositions) {
  Line(10, 8.4, 49.0, 0);
  TGPSMapForm& m = Open();
  EXPECT_EQ(m.LatitudeBox->currentText(), "y-coord");
  EXPECT_DOUBLE_EQ(LastLine(m).Path.front().Latitude, 49.0);
  EXPECT_DOUBLE_EQ(LastLine(m).Path.front().Longitude, 8.4);
  m.LatitudeBox->setFocus();
  QTest::keyClick(m.LatitudeBox, Qt::Key_Up);
  EXPECT_EQ(m.LatitudeBox->currentText(), "x-coord");
  EXPECT_EQ(Settings.LatLongStoreCode, 0);
  EXPECT_DOUBLE_EQ(LastLine(m).Path.front().Latitude, 8.4);
  EXPECT_DOUBLE_EQ(LastLine(m).Path.front().Longitude, 49.0);

  Settings.LatLongStoreCode = 1;
  Line(10, 456000, 5428000, 10, "UTM.DAT");
  m.FormShow(kWebMapModeLines);
  Tick(m.UtmToDegree);
  double lat = 0, lon = 0;
  UtmToLatLon(WebMap.UtmZone, 456010, 5428010, lat, lon);
  EXPECT_EQ(WebMap.UtmZone, "utm32n");
  EXPECT_DOUBLE_EQ(LastLine(m).Path.front().Latitude, lat);
  EXPECT_DOUBLE_EQ(LastLine(m).Path.front().Longitude, lon);
  EXPECT_NEAR(lat, 49.0, 0.1);
}

TEST_F(GPSMapFormTest, PicksAreColouredByTimeOnTheBitmapAndThinnedLive) {
  Line(200);
  // 1600 picks beside the line: times 10, 20, 30 in turn.
  for (int i = 0; i < 1600; ++i)
    AddPick(10.0 * (1 + i % 3), 8.4 + 0.002 + (i % 3) * 0.001, 49.0);
  TGPSMapForm& m = Open();
  // "#" in the 2D window draws them on the live map: every 3rd of 1600.
  QTest::keyClicks(&Window(), "#");
  EXPECT_EQ(WebMap.WebMapPolygonCount, 534);
  EXPECT_EQ(m.WebGMaps1->Scene.Circles.size(), 4u + 534u);
  EXPECT_EQ(m.WebGMaps1->Scene.Circles[4].FillColor, QColor(255, 0, 0));
  // "show" goes to the bitmap copy and paints every pick.
  QTest::mouseClick(m.ShowPicks, Qt::LeftButton);
  EXPECT_TRUE(m.UseBitmapImage->isChecked());
  const auto colourAt = [&](double lon) {
    int x = 0, y = 0;
    WebMapPixelOf(49.0, lon, x, y);
    return m.Image1->Picture.pixel(x, y) & 0xFFFFFF;
  };
  EXPECT_EQ(colourAt(8.402), 0xFF0000u); // early: red
  EXPECT_EQ(colourAt(8.403), 0x00FF00u); // middle: green
  EXPECT_EQ(colourAt(8.404), 0x0000FFu); // late: blue
  // The colour scale at the lower left: white above, blue for late times at the bottom.
  const QImage& picture = m.Image1->Picture;
  EXPECT_EQ(picture.pixel(0, picture.height() - 199) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(qRed(picture.pixel(5, picture.height() - 2)), 0);
  EXPECT_GT(qBlue(picture.pixel(5, picture.height() - 2)), 200);
  EXPECT_EQ(m.Image1Work, m.Image1->Picture);
}

TEST_F(GPSMapFormTest, FileNameMarkersGreenAtTheStartRedAtTheEnd) {
  Line(100);
  TGPSMapForm& m = Open();
  EXPECT_TRUE(m.WebGMaps1->Scene.Markers.empty());
  Tick(m.ShowFilenames);
  const auto& markers = m.WebGMaps1->Scene.Markers;
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers[0].IconColor, QColor(Qt::green));
  EXPECT_EQ(markers[1].IconColor, QColor(Qt::red));
  EXPECT_EQ(markers[0].Title, "LINE1.DAT");
  EXPECT_EQ(markers[0].LabelText, "LINE1.DAT");
  EXPECT_EQ(markers[0].LabelOffsetY, 20);
  EXPECT_DOUBLE_EQ(markers[0].Position.Latitude, LastLine(m).Path.front().Latitude);
  EXPECT_DOUBLE_EQ(markers[1].Position.Latitude, LastLine(m).Path.back().Latitude);
  Tick(m.ShowFilenames);
  EXPECT_TRUE(m.WebGMaps1->Scene.Markers.empty());
}

TEST_F(GPSMapFormTest, ZoomBarAndMapFollowEachOther) {
  Line(10);
  TGPSMapForm& m = Open();
  EXPECT_EQ(m.TrbZoom->value(), 15);
  m.TrbZoom->setFocus();
  QTest::keyClick(m.TrbZoom, Qt::Key_Right);
  EXPECT_EQ(m.WebGMaps1->Scene.Zoom(), 16);
  EXPECT_EQ(m.ZoomLabel->text(), "zoom: 16");
  m.WebGMaps1->SetZoom(12);
  EXPECT_EQ(m.TrbZoom->value(), 12);
}

TEST_F(GPSMapFormTest, TheMapIsSavedAsPngOrJpegAndTheWindowCloses) {
  Line(10);
  TGPSMapForm& m = Open();
  for (const auto& [index, name] : {std::pair{1, "map"}, std::pair{2, "map2"}}) {
    const std::string file = project.dir.file(name);
    Dialogs::QueueModal("SavePictureDialog", [&, index = index] {
      m.SavePictureFileName = file;
      m.SavePictureFilterIndex = index;
      return static_cast<int>(platform::mrOk);
    });
    QTest::mouseClick(m.SaveButton, Qt::LeftButton);
    const std::string saved = file + (index == 1 ? ".png" : ".jpg");
    QImage image(QString::fromStdString(saved));
    ASSERT_FALSE(image.isNull()) << saved;
    EXPECT_EQ(image.size(), m.WebGMaps1->size());
  }
  const auto& modals = Dialogs::ModalsRun();
  EXPECT_EQ(std::count(modals.begin(), modals.end(), "OpenSavedPicture"), 2);
  m.close();
  EXPECT_FALSE(Window().gpsmap1->isChecked());
}

} // namespace
