// The web map window `TGPSMapForm` (instance `Windows.GPSMapForm`, made at
// start-up): the lines of the 2D window and further chosen files, the
// current picks coloured by travel time and the centre of the shown part of
// the primary line on a slippy map (platform/widgets/TileMapWidget), or on
// a bitmap copy of the map on which lines and picks are painted in pixels.
// Its computations are geometry/WebMap. Without the key of the map service
// it refuses to work.
#pragma once
#include "geometry/WebMap.h"
#include "graphics/Canvas.h"
#include "windows/shell/WindowRegistry.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace platform {
class TTileMapWidget;
}

// The bitmap copy of the map with its mouse events (pixel positions).
class TGpsMapPicture : public QWidget {
public:
  explicit TGpsMapPicture(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }
  QImage Picture;
  std::function<void(int x, int y)> OnMouseMove;
  std::function<void()> OnClick;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

class TGPSMapForm : public TShellForm {
  Q_OBJECT
public:
  explicit TGPSMapForm(QWidget* parent = nullptr);

  // Opens the window in a caller's mode (3: the 2D window's lines, 5: the
  // 2D window's CMP geometry, 7: the trace-header table's rows as
  // shot/receiver geometry, 8: the 3D window's volume outline and slices,
  // 9: the fixed-array viewer's lines); false, after the
  // refusal, without the key of the map service.
  bool FormShow(std::int32_t mode);
  void FormClose() override;

  void ReplotAllLines();
  // Marks the current position of line 1 or 2 (polygon linenumber - 1, or a
  // circle on the bitmap copy); nothing unless "show line position" is on.
  void ActualizeActPosition(bool resetImage, TColor actColor, std::int32_t linenumber, std::int32_t isize,
                            double actYCoord, double actXCoord);
  void ViewProfileLine(const std::string& dataFile, std::int32_t profileNumber);
  void ViewPicks();
  // The CMP geometry of the 2D window's complete geometry view: the shots
  // joined by a line, or with an actual shot its position as a red circle
  // and its receivers as a red line.
  void ViewCMPGeometry(bool allShots, std::int32_t actualShot);
  void ResetPosition(bool showCenterPosition);
  // Bounds of the live map into the read-outs and the pixel scales; false
  // (with the message) when the map gives none.
  bool GenerateMinMaxLatitudeAndLongitude();
  void CopyGMapToImage();
  bool BitmapMode() const;
  // Back to the live map: "use bitmap" unchecked and "show" released.
  void LeaveBitmapMode();
  void SaveScreenClick();
  void ShowOtherLinesClick();
  void ChooseColor(QToolButton* button, TColor& color);

  platform::TTileMapWidget* WebGMaps1 = nullptr;
  TGpsMapPicture* Image1 = nullptr;
  QImage Image1Work;
  QStackedWidget* MapStack = nullptr;

  QToolButton* LineColor = nullptr;
  QSpinBox* LineWidth = nullptr;
  QCheckBox* ShowLinePosition = nullptr;
  QCheckBox* ShowSecondLine = nullptr;
  QCheckBox* UseBitmapImage = nullptr;
  QCheckBox* AddToClipboard = nullptr;
  QCheckBox* NoPolygons = nullptr;
  QToolButton* ShowOtherLines = nullptr;
  QToolButton* LineColorAdditional = nullptr;
  QCheckBox* ShowShotPositions = nullptr;
  QCheckBox* UseLayershowColors = nullptr;
  QCheckBox* ShowFilenames = nullptr;
  // The 3D panel (mode 8): the 3D window's time slices on the map, laid
  // over it by the mode box ("transparent", "and", "copy", "xor", "or") or
  // painted point by point ("exact view", squares of ExactViewSliceSize);
  // "view" draws the slice again, "view in 3D-menu" shows the map in the 3D
  // window's second box.
  QWidget* Panel3D = nullptr;
  QCheckBox* ShowSlices = nullptr;
  QComboBox* CopyModeBox = nullptr;
  QToolButton* ViewSlice3D = nullptr;
  QCheckBox* ViewOn3D = nullptr;
  QCheckBox* ExactView = nullptr;
  QSpinBox* ExactViewSliceSize = nullptr;
  // The pixels the exact view's squares are moved back by (half of them):
  // the size of the fixed-array panel.
  std::int32_t ViewSliceSize() const;
  // Set by the 3D window: its replot, its palette made anew (after the plot
  // option "background for 0 values" changed), its zoom reset, and the map
  // shown in (true) or taken from (false) its second box.
  std::function<void()> OnSliceOptionsChanged;
  std::function<void()> OnPaletteChanged;
  std::function<void()> On3DZoomReset;
  std::function<void(bool shown)> OnViewOn3D;
  // Run when the window closes in mode 8: the 3D window releases "gps map".
  std::function<void()> On3DMapClosed;
  // The outline of the 3D volume in memory, on the live map and the bitmap copy.
  void View3DSurface();
  // Lays the data area of input (inside the plot's axis margins) over the
  // bitmap copy between the map positions of the corners (xLeft, yTop) and
  // (xRight, yBottom), taken with the latitude in y: pixels in the plot's
  // background colour leave the map visible while the plot option
  // "background for 0 values" is set, otherwise the mode box's raster
  // operation combines them. False, with the message, without map bounds.
  bool CopyImageToGMapImage(const QImage& input, const QRect& dataArea, double xLeft, double yTop, double xRight,
                            double yBottom);
  // The fixed-array viewer's panel (mode 9): "view" lays the viewer's time
  // slice on the bitmap copy (over the whole time with "total time"), in
  // squares of FixedArraySliceSize; with "show slices" every new slice of
  // the viewer goes onto the map.
  QWidget* FixedArrayPanel = nullptr;
  QToolButton* ViewSliceFixedArray3D = nullptr;
  QCheckBox* FixedArrayTotalTime = nullptr;
  QSpinBox* FixedArraySliceSize = nullptr;
  QCheckBox* ShowSlicesFixedArray3D = nullptr;
  // Set by the viewer before it opens the map in mode 9: its line files
  // (listed, drawn only on a replot), the centre of its shown receivers,
  // and the slice drawing of "view".
  std::vector<std::string> FixedArrayLines;
  std::function<bool(double& x, double& y)> FixedArrayCentre;
  std::function<void()> OnViewFixedArraySlice;
  QListWidget* InputListBox = nullptr;
  QComboBox* LatitudeBox = nullptr;
  QCheckBox* UtmToDegree = nullptr;
  QComboBox* UtmZoneBox = nullptr;
  QGroupBox* PicksGroup = nullptr;
  QSpinBox* MaxPicks = nullptr;
  QSpinBox* PickWidth = nullptr;
  QToolButton* ShowPicks = nullptr;
  QSlider* TrbZoom = nullptr;
  QLabel* ZoomLabel = nullptr;
  QLineEdit* ELatitude = nullptr;
  QLineEdit* ELongitude = nullptr;
  QLineEdit* MinMaxLatitude = nullptr;
  QLineEdit* MinMaxLongitude = nullptr;
  QPushButton* ResetButton = nullptr;
  QPushButton* SaveButton = nullptr;

  TColor LineColorValue = 0xFF0000;           // clBlue
  TColor LineColorAdditionalValue = 0x0000FF; // clRed
  // The files chosen in the "show other lines" dialog and in the picture dialog.
  std::vector<std::string> OtherLinesFiles;
  std::string SavePictureFileName;
  // The file type of the picture dialog: 1 PNG, 2 JPEG, 3 bitmap.
  std::int32_t SavePictureFilterIndex = 1;
  // Run after the window has closed (the 2D window unchecks its item).
  std::function<void()> OnClosed;
  // Run when the window closes in a geometry mode (5, 7): the caller
  // releases its view button. Opening in another mode drops it.
  std::function<void()> OnGeometryViewClosed;

  // Shown while the 2D window runs modally, the map becomes its child
  // window so that it takes the mouse and keys.
  void setVisible(bool visible) override;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void BuildControls();
  void ConnectControls();
  void ResetMapObjects();
  void ListAndDrawLines();
  void DrawBitmapPath(const std::vector<TLatLon>& path, TColor color);
  TColor ColorOfProfile(std::int32_t profileNumber) const;
  void UseBitmapImageClick();
  void ShowPicksClick();
  void NoPolygonsClick();
  void ShowSlicesClick();
  void CopyModeBoxChange(int index);
  void Replot3DWindow();
  void SetBackgroundForZeroValues(bool on);
  void ShowPixelPosition(int x, int y);
  void DrawPickColorScale(double minimum, double maximum);
  std::vector<std::string> DataAnalysisLines() const;
  bool switching_ = false;
};
