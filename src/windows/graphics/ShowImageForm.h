// The image window: one further profile beside the main displays (shot
// gathers, 2D velocity files, 3D data files, fk sections, profiles picked in
// the map window), rendered off-screen as display window 6. It renders
// again when its size or its amplitude scale changes, and turns a map
// profile that runs along y by 90 degrees. Created once at start-up
// (instance ShowImageForm of the window table); the caller sets the caption,
// ShowImageKind and Header.DataFileNames[6] before it shows the window.
//
// Also the small bitmap routines of the printing, 3D and map code: inverted
// and mirrored copies, a stretched copy onto a device, the cross marker, the
// desktop capture and the reader of the world files that place background
// images on map coordinates.
#pragma once
#include "graphics/Canvas.h"
#include "windows/shell/WindowRegistry.h"

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class TDIBPaintBox;
class TImageControl;

inline constexpr int kShowImageWindow = 6;
inline constexpr const char* kFkSectionCaption = "filtered fk-section";

struct TShowImageGlobals {
  // What the window shows, passed to the renderer as its mode: 2 shot data,
  // 4 a 2D velocity file, 6 a 3D data file, 8 a profile picked in the map
  // window.
  std::int32_t ShowImageKind = 0;
  // Render on resize; off while the window resizes itself.
  bool ImageResizeEnabled = true;
  // Window size at the last render or activation.
  std::int32_t ImageWindowLastHeight = 0;
  std::int32_t ImageWindowLastWidth = 0;
  // Window size for a rotated picture, and the pixels moved from the
  // image's height to its width.
  std::int32_t RotatedWidth = 0;
  std::int32_t RotatedHeight = 0;
  std::int32_t RotatedSizeShift = 0;
};

inline TShowImageGlobals ShowImage;

class TShowImageForm : public TShellForm {
  Q_OBJECT
public:
  explicit TShowImageForm(QWidget* parent = nullptr);
  ~TShowImageForm() override;

  void FormShow();
  void FormActivate();
  // A 2D velocity file (caption "2D-velocity file"): show mode 0 modal while
  // the window is hidden, 2 modal after hiding it, any other non-modal.
  // The header's display settings stay as they were.
  void ShowVelocityFile(std::int32_t showMode, const std::string& fileName);
  void PlotscaleEditChange();
  void SpinButton1UpClick();
  void SpinButton1DownClick();
  // Sender is the control whose change asks for the render: PlotscaleEdit
  // always renders, anything else only after a change of size.
  void FormResize(QObject* Sender);
  // Turns the shown picture by 90 degrees and refits the window; a caller
  // other than the window itself (the map window) gets a new render.
  void RotateImage(QObject* Sender, int RotatedWidthValue, int Shift, int RotatedHeightValue);

  TDIBPaintBox* DIBPaintBox1 = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  TImageControl* Image1 = nullptr;
  // The work area of the rotation; 2 x 2 pixels between rotations.
  TBitmap ImageEnView1{2, 2};
  QWidget* Panel1 = nullptr;
  QLineEdit* PlotscaleEdit = nullptr;
  QWidget* SpinButton1 = nullptr;
  QToolButton* SpinButton1Up = nullptr;
  QToolButton* SpinButton1Down = nullptr;
  QLabel* Label1 = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
};

// The scale the window shows in its edit: in wiggle mode WiggleScaleNorm
// for normalised traces, else WiggleScale; in point mode PlotScaleNorm or
// PlotScale likewise.
std::string ShownPlotScaleText();
// The text into that scale; no number ("", "-", ".", ",") changes nothing,
// other bad text throws EConvertError.
void SetShownPlotScale(const std::string& text);

// The source with every pixel inverted into the target at (0, 0), the
// source's width and height.
void InvertBitmap(const TBitmap& Source, TBitmap& Target, bool PixelWise);
// The target takes the source's size and its picture upside down, or
// mirrored left to right.
void FlipBitmapVertically(const TBitmap& Source, TBitmap& Target);
void FlipBitmapHorizontally(const TBitmap& Source, TBitmap& Target);
// The bitmap stretched into (X, Y, Width, Height) of the device with the
// raster operation.
void StretchBitmapToDevice(TCanvas& Device, std::uint16_t X, std::uint16_t Y, std::uint16_t Width,
                           std::uint16_t Height, const TBitmap& Bitmap, TCopyMode RasterOperation);
// A diagonal cross centred on (X, Y) in the symbol font's colour, 2 pixels
// wide when that font is just bold.
void DrawCrossMarker(TCanvas& Canvas, int X, int Y);
// The arm of the cross for a text height of "x".
int CrossMarkerArm(int textHeight);
// The bitmap becomes a copy of the whole desktop; unchanged when the
// platform gives no picture.
void CaptureDesktopBitmap(TBitmap& Bitmap);
// Reads the six lines of a world file (pixel x size, two rotation terms,
// pixel y size, map x and y of the centre of the upper-left pixel): origin
// (C, F), end (ColumnCount x A + C, RowCount x E + F). Failed only when the
// file cannot be opened; a line that is no number counts as 0.
void ReadWorldFile(const std::string& FileName, double& OriginX, double& OriginY, double& EndX, double& EndY,
                   int ColumnCount, int RowCount, bool& Failed);
