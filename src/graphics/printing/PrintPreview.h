// The paper of the current printer drawn to scale for the print preview:
// the printable area, the rectangle the plot will occupy (with its picture
// when the print has one page) and the header boxes of the current page,
// and the mapping between preview pixels and paper centimetres that the
// mouse placement of boxes uses.
#pragma once
#include "datafile/RectRoutines.h"
#include "graphics/printing/HeaderBoxes.h"

#include <functional>
#include <map>
#include <string>

class TBitmap;
class TCanvas;

// Paper (cm from the top left corner of the sheet) to preview pixels, whose
// origin is the corner of the printable area.
struct TPreviewMapping {
  // Preview pixels per printer device pixel.
  float Scale = 0;
  int Column(double xcm) const;
  int Row(double ycm) const;
  double PaperX(int column) const;
  double PaperY(int row) const;
  // Printer pixels per cm times the scale: preview pixels per cm.
  double PixelsPerCmX() const;
  double PixelsPerCmY() const;
};

// The mapping for an image of that size, from PrinterMetrics; a scale of 0
// when there are no printer metrics yet.
TPreviewMapping PreviewMappingFor(int imageWidth, int imageHeight);

// The printable area in preview pixels.
TRect PreviewPageRect(const TPreviewMapping& m);

// Box n (1..BoxCount) of the page in preview pixels, its corners as the
// paper mapping gives them (a negative extent stays negative).
TRect PreviewBoxRect(const TPreviewMapping& m, const TPrintHeaderPage& page, int n);

// The box under the pixel: of those whose rectangle holds it (borders
// included) the one whose top left corner is nearest; the lower number on
// a tie; 0 when none.
int PreviewBoxAt(const TPreviewMapping& m, const TPrintHeaderPage& page, int x, int y);

struct TPreviewDrawing {
  // The picture of the plot (null: the plot's outline only).
  const TBitmap* PlotPicture = nullptr;
  // The box drawn with the selection frame (0 none).
  int SelectedBox = 0;
  // Printer resolution the header fonts are sized for.
  int PrinterDpi = 300;
  // Told of each picture box whose picture could not be read.
  std::function<void(int box)> PictureNotRead;
};

// A window other than the 2D window that starts a print with a picture of
// its own, by its print caller number, while its print setup runs: it puts
// its picture on the clipboard (the preview shows the clipboard's picture)
// and measures its print box in cm (false: no layout).
struct TPrintCallerPicture {
  std::function<void()> CopyToClipboard;
  std::function<bool(float& widthCm, float& heightCm)> MeasurePrint;
};
inline std::map<int, TPrintCallerPicture> PrintCallerPictures;

// Redraws the whole preview on the canvas; nothing when the printer has no
// size yet.
void DrawPrintPreview(TCanvas& canvas, const TPreviewMapping& m, const TPrintHeaderPage& page,
                      const TPreviewDrawing& drawing);

// The position text of the coordinate list: "x: " / "y: " and the value, 7
// significant digits with 1 decimal above 1000, 3 above 10, else 5.
std::string PreviewCoordinateText(const char* axis, double value);
