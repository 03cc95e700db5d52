// The zoom window, the magnifying glass of the data displays: it keeps the
// magnification in three globals (the zoom fields of StartupState, set at
// start-up), offers the two magnification choices and an image, and fits
// its height to the window it serves. The serving window draws into Image1
// on every mouse move while its magnifying-glass button is down; closing
// the zoom window releases that button in every window that has one.
// Created once at start-up (instance DataZoomForm of the window table).
//
// Also the control that shows a TImage picture in a window (here and in
// the image window).
#pragma once
#include "graphics/Canvas.h"
#include "windows/shell/WindowRegistry.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;

// Shows the picture of a TImage at its size; a Repaint of the image
// repaints the control.
class TImageControl : public QWidget {
public:
  explicit TImageControl(QWidget* parent = nullptr);
  ~TImageControl() override;
  TImage& Image() { return image_; }
  // Gives control and picture a new size (the picture white).
  void SetImageSize(int width, int height);
  // Takes the size of the picture after code changed it.
  void FitToPicture();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TImage image_;
};

// The geometry of the 2D window that the zoom window matches.
struct TZoomHostGeometry {
  // Top of the 2D window's image inside its window, the image's height
  // and the window's top on the screen.
  int ImageTop = 0;
  int ImageHeight = 0;
  int WindowTop = 0;
};

struct TDataZoomGlobals {
  // Window height minus image height minus top panel height, measured when
  // the window is shown.
  std::int32_t ZoomFormChromeHeight = 0;
  // The served window: 0 the 2D data-analysis window, 1 the 3D
  // data-interpretation window, 2 the fixed-array 3D viewer.
  std::int32_t ZoomFormHost = 0;
  // What the serving windows give the zoom window: their magnifying-glass
  // button released (host 0, 1 or 2) and the 2D window's geometry (false
  // when there is none to match).
  std::function<void(int host)> ReleaseMagnifyingGlass;
  std::function<bool(TZoomHostGeometry& geometry)> DataAnalysisGeometry;
};

inline TDataZoomGlobals DataZoom;

// The magnification of a choice: 1 for "full" or no choice (index <= 0),
// else 1 / n for the item text "* n".
float ZoomFactorOfItem(int itemIndex, const std::string& itemText);

class TDataZoomForm : public TShellForm {
  Q_OBJECT
public:
  explicit TDataZoomForm(QWidget* parent = nullptr);
  ~TDataZoomForm() override;

  void FormShow();
  void ComboBox1Change();
  void ComboBox2Change();
  void AutoSizeClick();
  void FormResize();
  void FormClose() override;

  QWidget* Panel1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QCheckBox* AutoSize = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  TImageControl* Image1 = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};
