// The array-geometry view: where each channel's antenna of a multichannel
// array sits relative to the GPS antenna, drawn from ASCII/CorrectOffset.txt
// so that the user can check the offsets before they are applied. Shown
// (not modal) after a 3D-Radar import with "correct for offset"; created
// once with the 2D window as owner, it then stays.
#pragma once
#include "exchange/ArrayGeometryView.h"

#include <QDialog>
#include <QWidget>

class QLineEdit;
class QPushButton;

// The chart: the x scale at the bottom, the y scale at the left, the GPS
// mark in red and each channel's mark in black with its number below.
class TArrayGeometryChart : public QWidget {
  Q_OBJECT
public:
  explicit TArrayGeometryChart(QWidget* parent = nullptr);
  void SetGeometry(const TArrayGeometry& geometry);
  const TArrayGeometry& Geometry() const { return geometry_; }
  // Chart units of a pixel position.
  QPointF ToChart(QPointF pixel) const;
  QPointF ToPixel(QPointF chart) const;

signals:
  void MouseMoveInChart(double x, double y);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  QRectF PlotArea() const;
  TArrayGeometry geometry_;
  bool shown_ = false;
};

class TViewArrayGeometry : public QDialog {
  Q_OBJECT
public:
  explicit TViewArrayGeometry(QWidget* parent = nullptr);

  // Reads CorrectOffset.txt and draws it; error: the file cannot be opened
  // (message shown, the chart keeps what it showed).
  void ViewCorrectOffsetGeometry(bool& error);

  TArrayGeometryChart* ViewGeometry = nullptr;
  QWidget* ControlPanel = nullptr;
  QPushButton* Button1 = nullptr;
  QLineEdit* MouseCoordinates = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
};

// The view, created on first use with the 2D window as owner, then shown.
TViewArrayGeometry* ShowArrayGeometryView();
// Connects the array view and the channel chooser to the imports.
void ConnectImportChannelWindows();
