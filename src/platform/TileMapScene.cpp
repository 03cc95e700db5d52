/*
 * Projects geographic positions onto a square Web Mercator world measured in pixels and paints
 * tiles and overlays relative to the view's centre. Centre, zoom and viewport size are the shared
 * state; the conversions go through WorldPixel and WorldPosition, and a shift by half the viewport
 * leads to picture coordinates. Nothing derived is stored, so the setters may come in any order
 * before drawing. Render asks its callback for the visible tiles and lays the objects over them,
 * while the tile source only builds paths and addresses.
 */
#include "platform/TileMapScene.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// At this latitude the projected world becomes a square: its y is 0 here and WorldSize at the
// negative value. Nearer the poles the logarithm in WorldPixel runs towards infinity.
constexpr double kMaxMercatorLatitude = 85.05112878;
constexpr double kEarthCircumference = 40075016.686;
// A circle smaller than this many pixels would vanish from the view.
constexpr double kSmallestCirclePixels = 3;

void ReplaceAll(std::string& text, const std::string& field, const std::string& value) {
  // The search resumes behind the inserted value, so a value that contains the field itself cannot
  // loop forever.
  for (std::size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + value.size()))
    text.replace(at, field.size(), value);
}

QColor WithOpacity(QColor c, int opacity) {
  c.setAlpha(std::clamp(opacity, 0, 255));
  return c;
}

// The pointers lead into items and hold only while that vector is unchanged. The stable sort keeps
// equal ZIndex values in list order, so the later one is painted on top.
template <typename T> std::vector<const T*> ByZIndex(const std::vector<T>& items) {
  std::vector<const T*> sorted;
  for (const T& item : items)
    sorted.push_back(&item);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const T* a, const T* b) { return a->ZIndex < b->ZIndex; });
  return sorted;
}

} // namespace

void TTileSource::Configure(const std::string& source, const std::string& key) {
  source_ = source;
  key_ = key;
}

bool TTileSource::Remote() const { return source_.find("://") != std::string::npos; }

std::string TTileSource::Expand(const TTileId& tile) const {
  std::string text = source_;
  ReplaceAll(text, "{z}", std::to_string(tile.Zoom));
  ReplaceAll(text, "{x}", std::to_string(tile.X));
  ReplaceAll(text, "{y}", std::to_string(tile.Y));
  return text;
}

std::string TTileSource::LocalPath(const TTileId& tile) const {
  // Only "{z}" marks a path template. Anything else is a folder: "/maps" with zoom 3, x 4, y 2
  // gives "/maps/3/4/2.png".
  if (source_.find("{z}") != std::string::npos) return Expand(tile);
  std::string folder = source_;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + std::to_string(tile.Zoom) + "/" + std::to_string(tile.X) + "/" + std::to_string(tile.Y) +
         ".png";
}

std::string TTileSource::RemoteAddress(const TTileId& tile) const {
  std::string text = Expand(tile);
  // The key goes in last, so text in it that looks like a tile field stays as it is.
  ReplaceAll(text, "{key}", key_);
  return text;
}

void TTileMapScene::SetViewport(int width, int height) {
  // At least one pixel each way, since an empty QImage could not be painted on.
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

void TTileMapScene::SetCenter(const TMapPoint& center) {
  center_.Latitude = std::clamp(center.Latitude, -kMaxMercatorLatitude, kMaxMercatorLatitude);
  center_.Longitude = std::clamp(center.Longitude, -180.0, 180.0);
}

void TTileMapScene::SetZoom(int zoom) { zoom_ = std::clamp(zoom, kMapMinZoom, kMapMaxZoom); }

// The side doubles with each zoom step: 512 pixels at zoom 1, 1073741824 at zoom 22.
double TTileMapScene::WorldSize() const { return kMapTileSize * std::ldexp(1.0, zoom_); }

QPointF TTileMapScene::WorldPixel(const TMapPoint& p) const {
  const double lat =
      std::clamp(p.Latitude, -kMaxMercatorLatitude, kMaxMercatorLatitude) * std::numbers::pi / 180;
  const double x = (p.Longitude + 180) / 360;
  // y counts from the north edge downwards. At the equator the logarithm is 0, so y is 0.5, which
  // is pixel 256 at zoom 1.
  const double y = (1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / std::numbers::pi) / 2;
  return {x * WorldSize(), y * WorldSize()};
}

TMapPoint TTileMapScene::WorldPosition(const QPointF& world) const {
  const double x = world.x() / WorldSize(), y = world.y() / WorldSize();
  TMapPoint p;
  p.Longitude = x * 360 - 180;
  // Inverse of the formula in WorldPixel. Longitude is not wrapped, so a point beside the world
  // yields a value beyond 180 degrees.
  p.Latitude = std::atan(std::sinh(std::numbers::pi * (1 - 2 * y))) * 180 / std::numbers::pi;
  return p;
}

void TTileMapScene::PanByPixels(double dx, double dy) {
  const QPointF c = WorldPixel(center_);
  // Positive dx moves the centre east and positive dy south; SetCenter stops it at the edge of the
  // world.
  SetCenter(WorldPosition(c + QPointF(dx, dy)));
}

QPointF TTileMapScene::PixelOf(const TMapPoint& p) const {
  return WorldPixel(p) - WorldPixel(center_) + QPointF(width_ / 2.0, height_ / 2.0);
}

TMapPoint TTileMapScene::PositionAt(double x, double y) const {
  return WorldPosition(WorldPixel(center_) + QPointF(x - width_ / 2.0, y - height_ / 2.0));
}

TMapBounds TTileMapScene::Bounds() const {
  const TMapPoint ne = PositionAt(width_, 0), sw = PositionAt(0, height_);
  return {ne.Latitude, ne.Longitude, sw.Latitude, sw.Longitude};
}

double TTileMapScene::MetersPerPixel(double latitude) const {
  // Mercator stretches with latitude: at zoom 1 a pixel spans about 78272 m on the equator and
  // half of that at 60 degrees.
  return kEarthCircumference * std::cos(latitude * std::numbers::pi / 180) / WorldSize();
}

std::vector<TTileId> TTileMapScene::VisibleTiles() const {
  const QPointF origin = WorldPixel(center_) - QPointF(width_ / 2.0, height_ / 2.0);
  const int count = 1 << zoom_;
  const int x0 = static_cast<int>(std::floor(origin.x() / kMapTileSize));
  const int y0 = static_cast<int>(std::floor(origin.y() / kMapTileSize));
  const int x1 = static_cast<int>(std::floor((origin.x() + width_) / kMapTileSize));
  const int y1 = static_cast<int>(std::floor((origin.y() + height_) / kMapTileSize));
  std::vector<TTileId> tiles;
  // Indexes outside the world are cut off, not wrapped at the date line. A 256 by 256 view centred
  // on 0, 0 at zoom 1 starts at world pixel 128 and ends at 384, so it takes tiles 0 and 1 both
  // ways, four in all.
  for (int y = std::max(0, y0); y <= std::min(count - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(count - 1, x1); ++x)
      tiles.push_back({zoom_, x, y});
  return tiles;
}

QImage TTileMapScene::Render(const std::function<const QImage*(const TTileId&)>& tileOf) const {
  QImage picture(width_, height_, QImage::Format_RGB32);
  picture.fill(Background);
  QPainter painter(&picture);
  // Must be the same origin as in VisibleTiles, or tiles and objects would drift apart.
  const QPointF origin = WorldPixel(center_) - QPointF(width_ / 2.0, height_ / 2.0);
  if (tileOf)
    for (const TTileId& t : VisibleTiles())
      if (const QImage* tile = tileOf(t); tile && !tile->isNull())
        painter.drawImage(QRectF(t.X * kMapTileSize - origin.x(), t.Y * kMapTileSize - origin.y(),
                                 kMapTileSize, kMapTileSize),
                          *tile);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const TMapPolyline* line : ByZIndex(Polylines)) {
    if (!line->Visible || line->Path.size() < 2 || line->Width <= 0) continue;
    QPolygonF points;
    for (const TMapPoint& p : line->Path)
      points << PixelOf(p);
    painter.setPen(QPen(WithOpacity(line->Color, line->Opacity), line->Width, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(points);
  }
  for (const TMapCircle* c : ByZIndex(Circles)) {
    if (!c->Visible || c->RadiusMeters <= 0) continue;
    // The scale is taken at the circle's own centre. A radius of 1 m at zoom 15 on the equator is
    // about 0.2 pixels and is raised to 3.
    const double r = std::max(kSmallestCirclePixels, c->RadiusMeters / MetersPerPixel(c->Center.Latitude));
    painter.setPen(c->BorderWidth > 0 ? QPen(WithOpacity(c->BorderColor, c->BorderOpacity), c->BorderWidth)
                                      : QPen(Qt::NoPen));
    painter.setBrush(WithOpacity(c->FillColor, c->FillOpacity));
    painter.drawEllipse(PixelOf(c->Center), r, r);
  }
  // Markers have no z-index: list order decides which lies on top.
  for (const TMapMarker& m : Markers) {
    const QPointF at = PixelOf(m.Position);
    // A pin whose tip is the position.
    QPainterPath pin;
    const double w = m.IconWidth, h = m.IconHeight;
    pin.moveTo(at);
    pin.lineTo(at + QPointF(-w / 2, -h * 0.6));
    // Starts at the left of a circle of diameter w and sweeps clockwise over the top to its right
    // side; closing the path returns to the tip.
    pin.arcTo(QRectF(at.x() - w / 2, at.y() - h, w, w), 180, -180);
    pin.closeSubpath();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(m.IconColor);
    painter.drawPath(pin);
    if (!m.LabelText.empty()) {
      QFont font = painter.font();
      // QFont accepts only point sizes above zero.
      font.setPointSize(std::max(1, m.LabelFontSize));
      painter.setFont(font);
      // The point is the left end of the text's baseline; with the default sizes it lies 5 pixels
      // left of the tip and 20 below.
      painter.drawText(at + QPointF(m.LabelOffsetX - w / 2, m.LabelOffsetY),
                       QString::fromStdString(m.LabelText));
    }
  }
  return picture;
}

} // namespace platform
