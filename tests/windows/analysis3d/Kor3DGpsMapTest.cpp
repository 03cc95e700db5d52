// The web map opened with View > "gps map" of the 3D window: its own
// caption, panels and help page, the outline of the volume and the centre
// on it, the time slice laid over the bitmap copy by the mode box (and
// through the background for 0 values), the question of "show slices",
// "view", "exact view" and "view in 3D-menu", and the item released when
// the map closes. The map has no tiles: its plain background shows.
#include "Kor3DWindowFixture.h"

#include "analysis3d/Cursor3D.h"
#include "geometry/WebMap.h"
#include "graphics/PlotOptionsState.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "platform/widgets/TileMapWidget.h"
#include "volume3d/Volume3DState.h"
#include "windows/geometry/GPSMapForm.h"
#include "windows/shell/HelpContext.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <filesystem>

using namespace volume3dtest;
using platform::Dialogs;

namespace {

constexpr const char* kAsk = "do you wish to activate the plotoption background for 0 values?";
constexpr const char* kLatitudeMessage = "for viewing the slices the latitude should be set to y-coordinate - "
                                         "otherwise the slices can only be viewed using the option exact view";

bool Bluish(QRgb c) { return qRed(c) < 160 && qGreen(c) < 160 && qBlue(c) > 200; }

QPoint PixelAt(const QPointF& p) {
  return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

void Tick(QAbstractButton* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

class Kor3DGpsMapTest : public Kor3DWindowTest {
protected:
  void SetUp() override {
    Kor3DWindowTest::SetUp();
    WebMap = TWebMapState{};
    Cursor3D = T3DCursorState{};
    PlotOptionsGlobals.FlipYAxisOnlyTimeSlices = true;
    Settings.PlotDelay = 2;
    Settings.LatLongStoreCode = 1;
    Settings.GpsMapApiKey = "test";
    Settings.GpsMapTileSource = env.File("no-tiles-here");
    map = Windows.GPSMapForm;
    ASSERT_TRUE(map);
  }
  void TearDown() override {
    PlotOptionsGlobals.FlipYAxisOnlyTimeSlices = false;
    WebMap = TWebMapState{};
    Kor3DWindowTest::TearDown();
  }
  // 4 lines of 5 traces: x from 8.4 to 8.404 (traces), y from 49.0 to
  // 49.006 (lines), in degrees; sample(l) gives each line's samples.
  // The increments and the corner may be given.
  void OpenDegrees(std::function<float(int l)> sample = [](int) { return 500.0f; }, float traceIncrement = 0.001f,
                   float lineIncrement = 0.002f, double x = 8.4, double y = 49.0) {
    T3DFile f;
    f.Lines = {5, 5, 5, 5};
    f.Samples = 4;
    f.TraceIncrement = traceIncrement;
    f.LineIncrement = lineIncrement;
    f.ProfileStart = x;
    f.CrossStart = y;
    f.Sample = [sample](int l, int, int) { return sample(l); };
    OpenVolume(f);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  }
  void OpenMap() {
    w->gpsmap3D->trigger();
    ASSERT_TRUE(w->gpsmap3D->isChecked()) << Dialogs::LastText();
    ASSERT_TRUE(map->isVisible());
  }
  // Slices in box 1, drawn with the map open.
  void Slices() { QTest::mouseClick(w->SpeedButton3, Qt::LeftButton); }
  // The colour of the slice in the middle of box 1's data area.
  QRgb SliceColour() {
    const QImage& picture = w->Images[1].Picture().Picture();
    const auto& g = Cursor3DGeometry;
    // The middle of the drawn volume: half its width and height in from the corner.
    const auto& v = View3D;
    const int x = g.BoxDataLeft[1] +
                  static_cast<int>((v.BoxXEnd[1] - v.BoxXStart[1]) / 2 / g.WindowUnitsPerPixelX[1]);
    const int y = g.BoxDataTop[1] +
                  static_cast<int>((v.BoxYEnd[1] - v.BoxYStart[1]) / 2 / g.WindowUnitsPerPixelY[1]);
    return picture.pixel(x, y) & 0xFFFFFF;
  }
  QRgb MapCentre() const {
    const QImage& p = map->Image1->Picture;
    return p.pixel(p.width() / 2, p.height() / 2) & 0xFFFFFF;
  }
  // A pixel of the bitmap copy at a map position, by the map's projection.
  QRgb MapAt(double latitude, double longitude) const {
    const QPoint p = PixelAt(map->WebGMaps1->Scene.PixelOf({latitude, longitude}));
    return map->Image1->Picture.pixel(p) & 0xFFFFFF;
  }
  QRgb Background() const { return map->WebGMaps1->Scene.Background.rgb() & 0xFFFFFF; }

  TGPSMapForm* map = nullptr;
};

TEST_F(Kor3DGpsMapTest, TheMapOpensInItsOwnModeWithTheOutlineOfTheVolumeInItsMiddle) {
  OpenDegrees();
  // A line of the 2D window stays off this map.
  Header.DataFileNames[1] = env.File("ROHDATA/OTHER.DAT");
  map->ExactView->setChecked(true);
  OpenMap();
  EXPECT_EQ(WebMap.WebMapMode, kWebMapMode3D);
  EXPECT_EQ(map->windowTitle().toStdString(), "show 3D-map");
  EXPECT_EQ(HelpContextOf(map), 80200);
  for (QWidget* shown : std::initializer_list<QWidget*>{map->Panel3D, map->ShowLinePosition, map->PicksGroup,
                                                        map->ShowSlices, map->CopyModeBox, map->ViewSlice3D,
                                                        map->ViewOn3D, map->ExactView})
    EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
  for (QWidget* hidden : std::initializer_list<QWidget*>{map->ShowSecondLine, map->NoPolygons, map->ShowOtherLines,
                                                         map->LineColorAdditional, map->FixedArrayPanel,
                                                         map->AddToClipboard})
    EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
  EXPECT_FALSE(map->ExactView->isChecked());
  EXPECT_FALSE(map->ViewOn3D->isEnabled());
  EXPECT_EQ(map->ViewOn3D->text().toStdString(), "view in 3D-menu");
  EXPECT_EQ(map->CopyModeBox->count(), 5);
  EXPECT_EQ(map->InputListBox->count(), 0);

  // The outline through the corners, latitude in y: nothing else is drawn.
  const auto& lines = map->WebGMaps1->Scene.Polylines;
  ASSERT_EQ(lines.size(), 3u); // the two default polylines and the outline
  const auto& outline = lines.back().Path;
  const double corners[5][2] = {{49.0, 8.4}, {49.0, 8.404}, {49.006, 8.404}, {49.006, 8.4}, {49.0, 8.4}};
  ASSERT_EQ(outline.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_NEAR(outline[k].Latitude, corners[k][0], 1e-6) << k;
    EXPECT_NEAR(outline[k].Longitude, corners[k][1], 1e-6) << k;
  }
  EXPECT_EQ(lines.back().Width, 2);
  // Centred on the middle of the volume, the outline drawn on the map.
  const platform::TMapPoint centre = map->WebGMaps1->Scene.Center();
  EXPECT_NEAR(centre.Latitude, 49.003, 1e-9);
  EXPECT_NEAR(centre.Longitude, 8.402, 1e-9);
  const QImage shot = map->WebGMaps1->Screenshot();
  EXPECT_TRUE(Bluish(shot.pixel(PixelAt(map->WebGMaps1->Scene.PixelOf({49.0, 8.402})))));
  EXPECT_TRUE(Bluish(shot.pixel(PixelAt(map->WebGMaps1->Scene.PixelOf({49.003, 8.404})))));
  EXPECT_EQ(shot.pixel(PixelAt(map->WebGMaps1->Scene.PixelOf({49.003, 8.402}))) & 0xFFFFFF, Background());

  // Moved away, "reset" centres on the volume again; a new width redraws the outline alone.
  map->WebGMaps1->PanTo({50, 9});
  QTest::mouseClick(map->ResetButton, Qt::LeftButton);
  EXPECT_NEAR(map->WebGMaps1->Scene.Center().Latitude, 49.003, 1e-9);
  EXPECT_NEAR(map->WebGMaps1->Scene.Center().Longitude, 8.402, 1e-9);
  map->LineWidth->setValue(5);
  ASSERT_EQ(map->WebGMaps1->Scene.Polylines.size(), 1u);
  EXPECT_EQ(map->WebGMaps1->Scene.Polylines.back().Width, 5);
  EXPECT_EQ(map->WebGMaps1->Scene.Polylines.back().Path.size(), 5u);

  // Closing the map releases the item.
  map->close();
  EXPECT_FALSE(w->gpsmap3D->isChecked());
}

TEST_F(Kor3DGpsMapTest, TheSliceLiesOverTheMapByTheModeBox) {
  OpenDegrees();
  OpenMap();
  Slices();
  // Not shown yet: the map is live.
  EXPECT_EQ(map->MapStack->currentWidget(), map->WebGMaps1);
  Dialogs::Reset();
  Dialogs::QueueAnswer(platform::mrYes);
  Tick(map->ShowSlices);
  ASSERT_TRUE(map->ShowSlices->isChecked());
  EXPECT_EQ(Dialogs::LastText(), kAsk);
  EXPECT_EQ(map->CopyModeBox->currentText().toStdString(), "transparent");
  EXPECT_TRUE(PlotSettings.UseBackgroundColorFor0Value);
  EXPECT_TRUE(map->ViewOn3D->isEnabled());

  // "view": the slice over the bitmap copy, the map around it.
  QTest::mouseClick(map->ViewSlice3D, Qt::LeftButton);
  EXPECT_TRUE(map->UseBitmapImage->isChecked());
  ASSERT_EQ(map->MapStack->currentWidget(), map->Image1);
  const QImage& picture = map->Image1->Picture;
  EXPECT_EQ(picture.pixel(5, 5) & 0xFFFFFF, Background());
  const QRgb transparentSlice = SliceColour();
  ASSERT_NE(transparentSlice, Background());
  EXPECT_EQ(MapCentre(), transparentSlice);

  // Each raster operation of the mode box, chosen with the keyboard; the
  // plot option goes with "transparent".
  struct TCase {
    const char* Mode;
    QRgb (*Combine)(QRgb slice, QRgb map);
  } cases[] = {{"and", [](QRgb s, QRgb m) { return s & m; }},
               {"copy", [](QRgb s, QRgb) { return s; }},
               {"xor", [](QRgb s, QRgb m) { return s ^ m; }},
               {"or", [](QRgb s, QRgb m) { return s | m; }}};
  map->CopyModeBox->setFocus();
  for (const TCase& c : cases) {
    QTest::keyClick(map->CopyModeBox, Qt::Key_Down);
    ASSERT_EQ(map->CopyModeBox->currentText().toStdString(), c.Mode);
    EXPECT_FALSE(PlotSettings.UseBackgroundColorFor0Value) << c.Mode;
    EXPECT_EQ(MapCentre(), c.Combine(SliceColour(), Background()) & 0xFFFFFF) << c.Mode;
    EXPECT_EQ(picture.pixel(5, 5) & 0xFFFFFF, Background()) << c.Mode;
  }
  // "transparent" without the option draws nothing.
  map->CopyModeBox->setCurrentIndex(0);
  PlotSettings.UseBackgroundColorFor0Value = false;
  QTest::mouseClick(map->ViewSlice3D, Qt::LeftButton);
  EXPECT_EQ(MapCentre(), Background());

  // The 3D cursor's position mark on the bitmap copy: a position far off
  // the map (its pixel at the int range's end) draws no circle, where its
  // rectangle would not fit the int range.
  Tick(map->ShowLinePosition);
  ASSERT_TRUE(map->ShowLinePosition->isChecked());
  map->ActualizeActPosition(true, 255, 1, 5, 1e30, 1e30);
  EXPECT_EQ(map->Image1->Picture, map->Image1Work);
}

// A volume of 4 x 6 degrees on the map zoomed in as far as it goes: the
// slice's corners lie millions of pixels off the picture. The copy takes
// only the part on the map, the slice's colour at the map's centre.
TEST_F(Kor3DGpsMapTest, ASliceManyTimesTheMapIsCopiedOnlyWhereItLiesOnTheMap) {
  OpenDegrees([](int) { return 500.0f; }, 1.0f, 2.0f, 8, 45);
  OpenMap();
  Slices();
  map->CopyModeBox->setCurrentIndex(2);
  ASSERT_EQ(map->CopyModeBox->currentText().toStdString(), "copy");
  Tick(map->ShowSlices);
  ASSERT_TRUE(map->ShowSlices->isChecked());
  map->TrbZoom->setFocus();
  QTest::keyClick(map->TrbZoom, Qt::Key_End);
  ASSERT_EQ(map->WebGMaps1->Scene.Zoom(), platform::kMapMaxZoom);
  QTest::mouseClick(map->ViewSlice3D, Qt::LeftButton);
  ASSERT_EQ(map->MapStack->currentWidget(), map->Image1);
  const QRgb slice = SliceColour();
  ASSERT_NE(slice, Background());
  EXPECT_EQ(MapCentre(), slice);
  const QImage& picture = map->Image1->Picture;
  EXPECT_EQ(picture.pixel(0, 0) & 0xFFFFFF, slice);
  EXPECT_EQ(picture.pixel(picture.width() - 1, picture.height() - 1) & 0xFFFFFF, slice);
}

TEST_F(Kor3DGpsMapTest, ZeroValuesLeaveTheMapVisibleWithTheBackgroundOption) {
  // The two southern lines hold no data.
  OpenDegrees([](int l) { return l <= 2 ? 0.0f : 500.0f; });
  OpenMap();
  Slices();
  Dialogs::QueueAnswer(platform::mrYes);
  Tick(map->ShowSlices);
  ASSERT_TRUE(PlotSettings.UseBackgroundColorFor0Value);
  QTest::mouseClick(map->ViewSlice3D, Qt::LeftButton);
  ASSERT_EQ(map->MapStack->currentWidget(), map->Image1);
  // In the cell of line 1 the map, in that of line 4 the slice.
  EXPECT_EQ(MapAt(49.0005, 8.402), Background());
  EXPECT_NE(MapAt(49.0055, 8.402), Background());
  // With "copy" the zero cells cover the map too.
  map->CopyModeBox->setFocus();
  QTest::keyClick(map->CopyModeBox, Qt::Key_Down);
  QTest::keyClick(map->CopyModeBox, Qt::Key_Down);
  ASSERT_EQ(map->CopyModeBox->currentText().toStdString(), "copy");
  EXPECT_NE(MapAt(49.0005, 8.402), Background());
}

TEST_F(Kor3DGpsMapTest, DecliningTheQuestionAsksNoMoreAndTheLatitudeInXResetsTheZoom) {
  OpenDegrees();
  Settings.LatLongStoreCode = 0;
  OpenMap();
  Slices();
  View3D.ZoomFractionXStart = 0.25, View3D.ZoomFractionXEnd = 0.5;
  Dialogs::Reset();
  Dialogs::QueueAnswer(platform::mrNo);
  Tick(map->ShowSlices);
  ASSERT_EQ(Dialogs::Shown().size(), 2u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, kAsk);
  EXPECT_EQ(Dialogs::Shown()[1].Text, kLatitudeMessage);
  EXPECT_EQ(map->CopyModeBox->currentText().toStdString(), "and");
  EXPECT_FALSE(PlotSettings.UseBackgroundColorFor0Value);
  EXPECT_FALSE(WebMap.AskBackgroundForZeroValues);
  EXPECT_EQ(View3D.ZoomFractionXStart, 0);
  EXPECT_EQ(View3D.ZoomFractionXEnd, 1);
  // Ticked again, the slice goes onto the map without a question.
  Tick(map->ShowSlices);
  EXPECT_FALSE(map->ViewOn3D->isEnabled());
  const std::int32_t replots = w->ReplotCount;
  Tick(map->ShowSlices);
  EXPECT_EQ(Dialogs::Shown().size(), 2u);
  EXPECT_GT(w->ReplotCount, replots);
  EXPECT_EQ(map->MapStack->currentWidget(), map->Image1);
}

TEST_F(Kor3DGpsMapTest, ExactViewPaintsThePointsAndViewIn3DMenuShowsTheMapInBoxTwo) {
  OpenDegrees();
  OpenMap();
  Slices();
  Dialogs::QueueAnswer(platform::mrYes);
  Tick(map->ShowSlices);
  // "exact view": the 20 points of the slice, each a square of the size.
  w->GpsSlicePointsPainted = 0;
  Tick(map->ExactView);
  EXPECT_EQ(w->GpsSlicePointsPainted, 20);
  EXPECT_EQ(map->MapStack->currentWidget(), map->Image1);
  // "view in 3D-menu": the map in the 3D window's second box.
  EXPECT_FALSE(w->ScrollBoxes[2]->isVisible());
  Tick(map->ViewOn3D);
  EXPECT_TRUE(w->Second3DFile->isChecked());
  EXPECT_TRUE(Volume3DState.Second3DFile);
  EXPECT_TRUE(w->ScrollBoxes[2]->isVisible());
  EXPECT_GT(w->ScrollBoxes[2]->width(), 100);
  EXPECT_GT(w->ScrollBoxes[2]->height(), 100);
  EXPECT_EQ(w->Images[2].Width(), map->Image1->Picture.width());
  EXPECT_EQ(w->Images[2].Height(), map->Image1->Picture.height());
  EXPECT_EQ(w->Images[2].Picture().Picture().pixel(5, 5) & 0xFFFFFF, Background());
  // The mouse over the map in box 2 and a click there touch no volume.
  QWidget* box2 = w->ImageViews[2];
  for (const QPoint p : {QPoint(5, 5), QPoint(box2->width() / 2, box2->height() / 2)}) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), box2->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(box2, &move);
    QTest::mouseClick(box2, Qt::LeftButton, {}, p);
  }
  EXPECT_EQ(w->Images[2].Width(), map->Image1->Picture.width());
  // Taken back, the box goes with it.
  Tick(map->ViewOn3D);
  EXPECT_FALSE(w->Second3DFile->isChecked());
  EXPECT_FALSE(Volume3DState.Second3DFile);
  EXPECT_FALSE(w->ScrollBoxes[2]->isVisible());
  // "gps map" again closes the map, and gives the box back.
  Tick(map->ViewOn3D);
  ASSERT_TRUE(Volume3DState.Second3DFile);
  w->gpsmap3D->trigger();
  EXPECT_FALSE(map->isVisible());
  EXPECT_FALSE(Volume3DState.Second3DFile);
  EXPECT_FALSE(w->ScrollBoxes[2]->isVisible());
}

// With picking on and the map's "show" down, each replot puts the picks
// over the slice on the bitmap copy.
TEST_F(Kor3DGpsMapTest, PicksLieOverTheSliceOnTheBitmapCopy) {
  OpenDegrees();
  OpenMap();
  Slices();
  Dialogs::QueueAnswer(platform::mrYes);
  Tick(map->ShowSlices);
  QTest::mouseClick(w->SpeedPick, Qt::LeftButton);
  ASSERT_TRUE(w->SpeedPick->isChecked()) << Dialogs::LastText();
  // One pick, at the middle of the pick times: green.
  PickSets = TPickSetGlobals{};
  TPickRecord p{};
  p.Time = 2, p.Code = 1;
  p.RecX = p.ShotX = 8.4015, p.RecY = p.ShotY = 49.0045;
  AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, p);
  QTest::mouseClick(map->ShowPicks, Qt::LeftButton);
  ASSERT_TRUE(map->ShowPicks->isChecked());
  EXPECT_EQ(MapAt(49.0045, 8.4015), 0x00FF00u);
  QTest::mouseClick(map->ViewSlice3D, Qt::LeftButton);
  EXPECT_EQ(MapAt(49.0045, 8.4015), 0x00FF00u);
  EXPECT_EQ(MapCentre(), SliceColour());
  PickSets = TPickSetGlobals{};
}

// The 3D window closed takes its map with it; the map shown again after
// the window went reaches nothing of it.
TEST_F(Kor3DGpsMapTest, TheMapOutlivesTheThreeDWindow) {
  OpenDegrees();
  OpenMap();
  Dialogs::QueueAnswer(platform::mrYes);
  Tick(map->ShowSlices);
  w->close();
  QApplication::processEvents();
  EXPECT_FALSE(Windows.Kor3DAnalysis);
  EXPECT_FALSE(map->isVisible());
  EXPECT_FALSE(map->OnSliceOptionsChanged || map->OnPaletteChanged || map->On3DZoomReset || map->OnViewOn3D ||
               map->On3DMapClosed);
  map->show();
  QTest::mouseClick(map->ViewSlice3D, Qt::LeftButton);
  Tick(map->ViewOn3D);
  map->CopyModeBox->setFocus();
  QTest::keyClick(map->CopyModeBox, Qt::Key_Down);
  EXPECT_EQ(map->CopyModeBox->currentText().toStdString(), "and");
  map->close();
  EXPECT_FALSE(map->isVisible());
}

// With the map in box 2, each scrolled slice is still exported
// automatically: box 1 is then the last box drawn.
TEST_F(Kor3DGpsMapTest, AutomaticExportGoesOnWhileTheMapHoldsBoxTwo) {
  OpenDegrees();
  if (!w->SpeedButton6->isChecked()) QTest::mouseClick(w->SpeedButton6, Qt::LeftButton);
  OpenMap();
  Slices();
  Dialogs::QueueAnswer(platform::mrYes);
  Tick(map->ShowSlices);
  Tick(map->ViewOn3D);
  ASSERT_TRUE(Volume3DState.Second3DFile);
  std::filesystem::create_directories(env.dir.path() / "ASCII");
  Tick(w->ExportAuto);
  Tick(w->ExportItemButtons[2]);
  ASSERT_EQ(w->ExportItemButtons[2]->text().toStdString(), "PNG");
  for (int i = 0; i < 2; ++i) w->TrackBar2->setValue(w->TrackBar2->value() + 1);
  int png = 0;
  for (const auto& e : std::filesystem::directory_iterator(env.dir.path() / "ASCII"))
    png += e.path().extension() == ".png";
  EXPECT_EQ(png, 2) << Dialogs::LastText();
  Tick(w->ExportAuto);
}

TEST_F(Kor3DGpsMapTest, WithoutAVolumeTheMapDrawsNoOutline) {
  OpenMap();
  EXPECT_EQ(map->windowTitle().toStdString(), "show 3D-map");
  EXPECT_EQ(map->WebGMaps1->Scene.Polylines.size(), 2u);
}

} // namespace
