/*
 * Paints a TTileMapScene and feeds it tiles on demand. Rendering drives the loading: TileOf
 * answers from the cache, reads a local file at once, or starts a fetch and returns null for now;
 * the reply fills the cache and asks for a repaint, which then finds the tile. The cache, the
 * pending set and the network manager belong to the current source and are reset together.
 */
#include "platform/widgets/TileMapWidget.h"

#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QWheelEvent>

namespace platform {

namespace {

// Tiles kept in memory before the cache starts over.
constexpr std::size_t kMaxCachedTiles = 1024;

} // namespace

// Mouse tracking delivers moves without a pressed button too, which OnMouseMove needs to report
// the position.
TTileMapWidget::TTileMapWidget(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setMinimumSize(100, 100);
}

void TTileMapWidget::SetTileSource(const std::string& source, const std::string& key) {
  source_.Configure(source, key);
  tiles_.clear();
  // A tile left in here would count as already requested, and Fetch would never ask the new source
  // for it.
  pending_.clear();
  errorReported_ = false;
  // Replies of the previous source must not land in the new cache.
  if (network_) {
    network_->deleteLater();
    network_ = nullptr;
  }
}

void TTileMapWidget::Launch() {
  Scene.SetViewport(width(), height());
  update();
}

void TTileMapWidget::SetZoom(int zoom) {
  const int before = Scene.Zoom();
  Scene.SetZoom(zoom);
  update();
  // Compares what the scene holds afterwards, not the value asked for, so a zoom that leaves the
  // scene unchanged brings no callback.
  if (Scene.Zoom() != before && OnZoomChanged) OnZoomChanged(Scene.Zoom());
}

void TTileMapWidget::PanTo(const TMapPoint& p) {
  Scene.SetCenter(p);
  update();
}

TMapBounds TTileMapWidget::RetrieveBounds() {
  Scene.SetViewport(width(), height());
  const TMapBounds b = Scene.Bounds();
  if (OnBounds) OnBounds(b);
  return b;
}

QImage TTileMapWidget::Screenshot() {
  Scene.SetViewport(width(), height());
  return Scene.Render([this](const TTileId& t) { return TileOf(t); });
}

// The result points into tiles_, so it is good only until the cache is next cleared, which a later
// call may do.
const QImage* TTileMapWidget::TileOf(const TTileId& tile) {
  if (source_.Empty()) return nullptr;
  if (auto it = tiles_.find(tile); it != tiles_.end()) return &it->second;
  if (tiles_.size() >= kMaxCachedTiles) tiles_.clear();
  if (source_.Remote()) {
    Fetch(tile);
    return nullptr;
  }
  // A missing or undecodable tile is kept as a null picture: the background shows.
  QImage image(QString::fromStdString(source_.LocalPath(tile)));
  return &tiles_.emplace(tile, std::move(image)).first->second;
}

void TTileMapWidget::Fetch(const TTileId& tile) {
  // Every repaint asks again for tiles still under way; a failed insert means the request is
  // already running.
  if (!pending_.insert(tile).second) return;
  if (!network_) network_ = new QNetworkAccessManager(this);
  QNetworkRequest request(QUrl(QString::fromStdString(source_.RemoteAddress(tile))));
  request.setHeader(QNetworkRequest::UserAgentHeader, "Korvex2DLite");
  QNetworkReply* reply = network_->get(request);
  QNetworkAccessManager* owner = network_;
  connect(reply, &QNetworkReply::finished, this, [this, reply, tile, owner] {
    reply->deleteLater();
    if (owner != network_) return;
    pending_.erase(tile);
    QImage image;
    if (reply->error() == QNetworkReply::NoError)
      image.loadFromData(reply->readAll());
    else if (!errorReported_ && OnError) {
      // Once per source: a server that is down would otherwise report every tile.
      errorReported_ = true;
      OnError("error occured");
    }
    // A failed fetch is stored as a null picture as well, so repaints don't request the tile again
    // while it stays cached.
    tiles_[tile] = image;
    update();
  });
}

void TTileMapWidget::paintEvent(QPaintEvent*) {
  Scene.SetViewport(width(), height());
  QPainter painter(this);
  painter.drawImage(0, 0, Scene.Render([this](const TTileId& t) { return TileOf(t); }));
}

void TTileMapWidget::resizeEvent(QResizeEvent*) { Scene.SetViewport(width(), height()); }

void TTileMapWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  dragFrom_ = event->position().toPoint();
}

void TTileMapWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (dragging_) {
    // Moving from x 200 to 180 pans by +20. dragFrom_ then follows the mouse, so each event adds
    // only its own step.
    Scene.PanByPixels(dragFrom_.x() - at.x(), dragFrom_.y() - at.y());
    dragFrom_ = at;
    update();
  }
  if (OnMouseMove) {
    const TMapPoint p = Scene.PositionAt(at.x(), at.y());
    OnMouseMove(p.Latitude, p.Longitude);
  }
}

void TTileMapWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

void TTileMapWidget::wheelEvent(QWheelEvent* event) {
  // One wheel notch is 120 units: 240 zooms in by two, -120 out by one, and 60 divides to 0 and
  // does nothing.
  const int steps = event->angleDelta().y() / 120;
  if (steps != 0) SetZoom(Scene.Zoom() + steps);
}

} // namespace platform
