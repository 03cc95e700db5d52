// A slippy map without a map service: the view (centre, zoom 1..22 and the
// pixel size of the viewport in Web Mercator), the objects laid over it
// (polylines, circles with a radius in metres, labelled markers) and the
// drawing of both onto a picture from 256-pixel z/x/y tiles. The tiles come
// from a tile source: a URL template ("https://host/{z}/{x}/{y}.png?key={key}")
// or a local folder of <z>/<x>/<y>.png files (or a path template with the
// same fields). A tile that is not there leaves the plain background; the
// objects are drawn all the same.
//
// The key is a secret: it is put into the tile addresses only, which no
// message, log or report ever shows.
#pragma once
#include <QColor>
#include <QImage>
#include <QPointF>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

inline constexpr int kMapTileSize = 256;
inline constexpr int kMapMinZoom = 1;
inline constexpr int kMapMaxZoom = 22;

struct TMapPoint {
  double Latitude = 0;
  double Longitude = 0;
};

// North-east and south-west corners of the view.
struct TMapBounds {
  double North = 0, East = 0, South = 0, West = 0;
};

struct TMapPolyline {
  std::vector<TMapPoint> Path;
  QColor Color = Qt::blue;
  int Opacity = 255; // 0..255
  int Width = 4;
  int ZIndex = 0;
  bool Visible = true;
};

struct TMapCircle {
  TMapPoint Center;
  double RadiusMeters = 1;
  QColor FillColor = Qt::blue;
  int FillOpacity = 50;
  QColor BorderColor = Qt::blue;
  int BorderOpacity = 255;
  int BorderWidth = 1;
  int ZIndex = 0;
  bool Visible = true;
};

struct TMapMarker {
  TMapPoint Position;
  std::string Title;
  std::string LabelText;
  QColor IconColor = Qt::red;
  int IconWidth = 10, IconHeight = 20;
  int LabelFontSize = 10;
  int LabelOffsetX = 0, LabelOffsetY = 20;
};

struct TTileId {
  int Zoom = 0, X = 0, Y = 0;
  bool operator<(const TTileId& o) const {
    return Zoom != o.Zoom ? Zoom < o.Zoom : X != o.X ? X < o.X : Y < o.Y;
  }
};

// Where the tiles come from.
class TTileSource {
public:
  // source: "" (no tiles), a URL template (it holds "://") or a folder or
  // path template; key replaces "{key}" in it.
  void Configure(const std::string& source, const std::string& key);
  bool Empty() const { return source_.empty(); }
  bool Remote() const;
  // The file of a tile of a local source.
  std::string LocalPath(const TTileId& tile) const;
  // The address of a tile of a remote source, key included: hand it to the
  // network only.
  std::string RemoteAddress(const TTileId& tile) const;

private:
  std::string Expand(const TTileId& tile) const;
  std::string source_;
  std::string key_;
};

class TTileMapScene {
public:
  void SetViewport(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetCenter(const TMapPoint& center);
  TMapPoint Center() const { return center_; }
  // Limited to 1..22.
  void SetZoom(int zoom);
  int Zoom() const { return zoom_; }
  void PanByPixels(double dx, double dy);

  TMapBounds Bounds() const;
  QPointF PixelOf(const TMapPoint& p) const;
  TMapPoint PositionAt(double x, double y) const;
  // Metres per pixel at a latitude for the current zoom.
  double MetersPerPixel(double latitude) const;
  // The tiles the view covers.
  std::vector<TTileId> VisibleTiles() const;

  std::vector<TMapPolyline> Polylines;
  std::vector<TMapCircle> Circles;
  std::vector<TMapMarker> Markers;
  QColor Background = QColor(0xE8, 0xE6, 0xE0);

  // The view as a picture: background, the tiles tileOf gives (null: none),
  // then polylines, circles and markers by z-index.
  QImage Render(const std::function<const QImage*(const TTileId&)>& tileOf) const;

private:
  QPointF WorldPixel(const TMapPoint& p) const;
  TMapPoint WorldPosition(const QPointF& world) const;
  double WorldSize() const;
  int width_ = 1, height_ = 1;
  int zoom_ = 15;
  TMapPoint center_;
};

} // namespace platform
