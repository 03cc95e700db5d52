// The slippy map layer: Web Mercator positions and pixels, the bounds of
// the view, which tiles it covers, where a tile source finds its tiles
// (the key only in the remote address), and the drawing of tiles and
// objects, with the plain background where a tile is missing.
#include "platform/TileMapScene.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using platform::TMapPoint;
using platform::TTileId;
using platform::TTileMapScene;
using platform::TTileSource;

TTileMapScene Scene(double lat, double lon, int zoom, int w = 400, int h = 300) {
  TTileMapScene s;
  s.SetViewport(w, h);
  s.SetZoom(zoom);
  s.SetCenter({lat, lon});
  return s;
}

TEST(TileMapScene, PositionsAndPixelsAgreeAndTheBoundsHoldTheView) {
  const TTileMapScene s = Scene(49.0, 8.4, 15);
  const QPointF centre = s.PixelOf({49.0, 8.4});
  EXPECT_DOUBLE_EQ(centre.x(), 200);
  EXPECT_DOUBLE_EQ(centre.y(), 150);
  for (const TMapPoint p : {TMapPoint{49.001, 8.399}, TMapPoint{48.999, 8.402}}) {
    const QPointF px = s.PixelOf(p);
    const TMapPoint back = s.PositionAt(px.x(), px.y());
    EXPECT_NEAR(back.Latitude, p.Latitude, 1e-9);
    EXPECT_NEAR(back.Longitude, p.Longitude, 1e-9);
  }
  // North up, east right.
  EXPECT_LT(s.PixelOf({49.001, 8.4}).y(), 150);
  EXPECT_GT(s.PixelOf({49.0, 8.401}).x(), 200);
  const platform::TMapBounds b = s.Bounds();
  EXPECT_GT(b.North, 49.0);
  EXPECT_LT(b.South, 49.0);
  EXPECT_GT(b.East, 8.4);
  EXPECT_LT(b.West, 8.4);
  // 400 pixels at zoom 15 span 400 / (256 * 2^15) of 360 degrees.
  EXPECT_NEAR(b.East - b.West, 400.0 / (256 * 32768) * 360, 1e-9);
}

TEST(TileMapScene, ZoomIsLimitedAndPanningMovesTheCentre) {
  TTileMapScene s = Scene(49.0, 8.4, 15);
  s.SetZoom(0);
  EXPECT_EQ(s.Zoom(), 1);
  s.SetZoom(30);
  EXPECT_EQ(s.Zoom(), 22);
  s.SetZoom(15);
  s.PanByPixels(100, 0);
  EXPECT_NEAR(s.Center().Longitude, 8.4 + 100.0 / (256 * 32768) * 360, 1e-9);
  EXPECT_NEAR(s.Center().Latitude, 49.0, 1e-9);
}

TEST(TileMapScene, TheTilesOfTheView) {
  // Zoom 1 shows the whole world in four tiles.
  const TTileMapScene world = Scene(0, 0, 1, 512, 512);
  const std::vector<TTileId> tiles = world.VisibleTiles();
  ASSERT_EQ(tiles.size(), 4u);
  for (const TTileId& t : tiles) {
    EXPECT_EQ(t.Zoom, 1);
    EXPECT_TRUE(t.X >= 0 && t.X <= 1 && t.Y >= 0 && t.Y <= 1);
  }
  // Karlsruhe at zoom 15 lies in tile 17148/11253 (x = (8.4 + 180) / 360 * 2^15).
  const TTileMapScene city = Scene(49.0, 8.4, 15, 2, 2);
  ASSERT_FALSE(city.VisibleTiles().empty());
  EXPECT_EQ(city.VisibleTiles().front().X, 17148);
  EXPECT_EQ(city.VisibleTiles().front().Y, 11253);
}

TEST(TileSource, LocalFoldersPathTemplatesAndRemoteAddresses) {
  TTileSource source;
  EXPECT_TRUE(source.Empty());
  source.Configure("/maps/tiles", "k");
  EXPECT_FALSE(source.Remote());
  EXPECT_EQ(source.LocalPath({15, 17148, 11244}), "/maps/tiles/15/17148/11244.png");
  source.Configure("/maps/{z}-{x}-{y}.jpg", "k");
  EXPECT_EQ(source.LocalPath({3, 4, 5}), "/maps/3-4-5.jpg");
  source.Configure("https://tiles.example/{z}/{x}/{y}.png?apikey={key}", "s3cr3t");
  EXPECT_TRUE(source.Remote());
  EXPECT_EQ(source.RemoteAddress({2, 1, 3}), "https://tiles.example/2/1/3.png?apikey=s3cr3t");
}

TEST(TileMapScene, TilesUnderTheObjectsAndThePlainBackgroundWhereOneIsMissing) {
  TTileMapScene s = Scene(0, 0, 1, 512, 512);
  QImage red(256, 256, QImage::Format_RGB32);
  red.fill(Qt::red);
  // Only the north-west tile is there.
  const auto tileOf = [&](const TTileId& t) -> const QImage* {
    return t.X == 0 && t.Y == 0 ? &red : nullptr;
  };
  platform::TMapPolyline line;
  line.Path = {{-40, 10}, {-40, 100}};
  line.Color = Qt::blue;
  line.Width = 6;
  s.Polylines.push_back(line);
  platform::TMapCircle none;
  none.Center = {40, 90};
  none.RadiusMeters = 0;
  none.FillColor = none.BorderColor = Qt::green;
  s.Circles.push_back(none);
  const QImage picture = s.Render(tileOf);
  EXPECT_EQ(picture.pixel(100, 100) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(picture.pixel(400, 100), s.Background.rgb());
  const QPointF on = s.PixelOf({-40, 50});
  EXPECT_EQ(picture.pixel(on.toPoint()) & 0xFFFFFF, 0x0000FFu);
  // A circle of radius 0 is not drawn.
  EXPECT_EQ(picture.pixel(s.PixelOf({40, 90}).toPoint()), s.Background.rgb());
  // Without a tile source every tile is missing.
  EXPECT_EQ(s.Render(nullptr).pixel(100, 100), s.Background.rgb());
}

} // namespace
