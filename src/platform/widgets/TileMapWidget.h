// The map layer of the web map window: a TTileMapScene on a widget, with
// its tiles read from a local folder or fetched from a tile server, panned
// by dragging and zoomed by the wheel, telling its owner the mouse
// position, the bounds, zoom changes and errors. Without tiles it shows the
// plain background with the objects drawn.
#pragma once
#include "platform/TileMapScene.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <map>
#include <set>
#include <string>

class QNetworkAccessManager;

namespace platform {

class TTileMapWidget : public QWidget {
public:
  explicit TTileMapWidget(QWidget* parent = nullptr);

  TTileMapScene Scene;

  // A new source forgets the tiles read so far. The key goes into the tile
  // addresses only.
  void SetTileSource(const std::string& source, const std::string& key);
  // Shows the scene as it is now, asking the source for missing tiles.
  void Launch();
  void SetZoom(int zoom);
  void PanTo(const TMapPoint& p);
  // Reports the bounds through OnBounds and returns them.
  TMapBounds RetrieveBounds();
  // The view with the tiles there are and the objects.
  QImage Screenshot();

  std::function<void(double latitude, double longitude)> OnMouseMove;
  std::function<void(const TMapBounds&)> OnBounds;
  std::function<void(int zoom)> OnZoomChanged;
  // A tile server that fails; the text never holds the address.
  std::function<void(const std::string&)> OnError;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  const QImage* TileOf(const TTileId& tile);
  void Fetch(const TTileId& tile);
  TTileSource source_;
  std::map<TTileId, QImage> tiles_;
  std::set<TTileId> pending_;
  QNetworkAccessManager* network_ = nullptr;
  bool errorReported_ = false;
  bool dragging_ = false;
  QPoint dragFrom_;
};

} // namespace platform
