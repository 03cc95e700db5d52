/*
 * Shrinks the printer's sheet to an image with one scale factor and converts mouse positions back
 * to centimetres. Positions on the paper pass through TPreviewMapping, which takes off the
 * unprintable strip, so the plot, the boxes and their texts share one origin. Hit testing uses the
 * same PreviewBoxRect as the drawing, so a box is found where it is seen. DrawPrintPreview paints
 * from back to front: background, printable area, plot, then the boxes by rising number.
 */
#include "graphics/printing/PrintPreview.h"

#include "graphics/Canvas.h"
#include "graphics/printing/PrinterMetrics.h"
#include "graphics/printing/ProfilePrint.h"
#include "model/PrintSettings.h"
#include "platform/FloatText.h"
#include "platform/QtValues.h"
#include "platform/Rounding.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Preview pixels of a box moved or sized far off the page (a large step
// on the arrows, a typed position) stay defined and can still be added up.
int RoundToInt(double v) { return platform::RoundPixel(v, 0); }

// Rounded to a whole preview pixel here, so that Column and PaperX subtract and add the same
// amount.
int OffsetX(const TPreviewMapping& m) { return RoundToInt(PrinterMetrics.PrinterOffsetX * m.Scale); }
int OffsetY(const TPreviewMapping& m) { return RoundToInt(PrinterMetrics.PrinterOffsetY * m.Scale); }

// Inclusive of both corners whatever the order of the corners.
bool Holds(const TRect& r, int x, int y) {
  return x >= std::min(r.Left, r.Right) && x <= std::max(r.Left, r.Right) && y >= std::min(r.Top, r.Bottom) &&
         y <= std::max(r.Top, r.Bottom);
}

TRect PlotRect(const TPreviewMapping& m) {
  const auto& s = PrintSettings;
  TRect r;
  r.Left = m.Column(s.PrintLeftBorder);
  r.Top = m.Row(s.PrintUpperBorder);
  // The size is added to the placed corner instead of being mapped by Column, which would take the
  // offset off a length.
  r.Right = PagePixel(std::int64_t{r.Left} + RoundToInt(PrintLayout.PrintTotalWidth * m.PixelsPerCmX()));
  r.Bottom = PagePixel(std::int64_t{r.Top} + RoundToInt(PrintLayout.PrintTotalHeight * m.PixelsPerCmY()));
  return r;
}

void DrawPlot(TCanvas& canvas, const TPreviewMapping& m, const TBitmap* picture) {
  const TRect r = PlotRect(m);
  if (picture && picture->Width() > 0 && picture->Height() > 0 && r.Right > r.Left && r.Bottom > r.Top)
    canvas.CopyRect(r, picture->Canvas(), {0, 0, picture->Width(), picture->Height()});
  // The outline follows the picture with a clear brush, so it stays visible on top without
  // covering it.
  canvas.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
  canvas.Brush = {clWhite, TBrushStyle::Clear};
  canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

void DrawBoxFrame(TCanvas& canvas, const TPrintHeaderPage& p, std::size_t i, const TRect& r, int penWidth) {
  // A box with pen width 0 still gets a dashed outline, so that it can be seen in the preview.
  canvas.Pen = {static_cast<TColor>(p.BoxFrameColor[i]), penWidth,
                p.BoxPenWidth[i] > 0 ? TPenStyle::Solid : TPenStyle::Dash, TPenMode::Copy};
  canvas.Brush = {static_cast<TColor>(p.BoxFillColor[i]),
                  p.BoxTransparent[i] ? TBrushStyle::Clear : TBrushStyle::Solid};
  canvas.MoveTo(r.Left, r.Top);
  // A box without width or height is drawn as a line from corner to corner; otherwise the corners
  // are sorted, because extents may be negative.
  if (r.Right == r.Left || r.Bottom == r.Top)
    canvas.LineTo(r.Right, r.Bottom);
  else
    canvas.Rectangle(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                     std::max(r.Top, r.Bottom));
  canvas.Pen.Width = 1;
}

bool DrawBoxPicture(TCanvas& canvas, const std::string& file, const TRect& r, int inset) {
  QImage picture;
  if (!picture.load(platform::AnsiToQString(file))) return false;
  const int left = std::min(r.Left, r.Right) + inset, right = std::max(r.Left, r.Right) - inset;
  const int top = std::min(r.Top, r.Bottom) + inset, bottom = std::max(r.Top, r.Bottom) - inset;
  // A box too small to hold anything inside its frame counts as success, because false is kept for
  // a picture that could not be loaded.
  if (right <= left || bottom <= top) return true;
  QPainter painter(&canvas.Picture());
  painter.drawImage(QRect(left, top, right - left, bottom - top), picture);
  return true;
}

// The header fonts are printer fonts; the preview draws them at the size
// that makes a text as wide as the printed one shrunk by the scale.
void DrawBoxTexts(TCanvas& canvas, const TPreviewMapping& m, const TPrintHeaderPage& p, std::size_t i,
                  int printerDpi) {
  const TPrintHeaderBoxText& t = p.Texts[i];
  const bool picture = p.BoxBitmapFile[i] != 0;
  canvas.Brush.Style = TBrushStyle::Clear;
  for (std::size_t l = 0; l < kHeaderBoxLines; ++l) {
    // In a picture box the last line holds the picture's file name, so it is not drawn as text.
    if (t.Lines[l].empty() || (picture && l == kHeaderBoxLines - 1)) continue;
    platform::TFontValue font{t.FontName[l], t.FontSize[l], t.FontStyle[l],
                              static_cast<std::uint32_t>(t.FontColor[l])};
    canvas.Font = font;
    canvas.PixelsPerInch = printerDpi;
    const int printed = canvas.TextWidth(t.Lines[l]);
    canvas.PixelsPerInch = 96;
    const int screen = std::max(1, canvas.TextWidth(t.Lines[l]));
    // A text 400 pixels wide on the printer and 50 at 96 dpi, at scale 0.1, gives 0.1 * 400 / 50 =
    // 0.8, so a font of size 20 is drawn at 16.
    const double textScale = m.Scale * printed / screen;
    canvas.Font.Size = std::max(1, RoundToInt(font.Size * textScale));
    canvas.FontAngle = p.BoxDegree[i] > 0 ? PagePixel(std::int64_t{p.BoxDegree[i]} * 10) : 0;
    canvas.TextOut(m.Column(static_cast<double>(p.BoxX[i]) + t.LineX[l]),
                   m.Row(static_cast<double>(p.BoxY[i]) + t.LineY[l]), t.Lines[l]);
    canvas.FontAngle = 0;
  }
}

} // namespace

// At 100 printer pixels per cm, scale 0.1 and an offset of 50 pixels, 2 cm is 20 - 5 = column 15,
// and PaperX(15) gives (5 + 15) / 10 = 2 cm again.
int TPreviewMapping::Column(double xcm) const {
  return platform::RoundPixel(xcm * PrinterMetrics.PrinterPixelsPerCmX * Scale, -OffsetX(*this));
}
int TPreviewMapping::Row(double ycm) const {
  return platform::RoundPixel(ycm * PrinterMetrics.PrinterPixelsPerCmY * Scale, -OffsetY(*this));
}
double TPreviewMapping::PaperX(int column) const { return (OffsetX(*this) + column) / PixelsPerCmX(); }
double TPreviewMapping::PaperY(int row) const { return (OffsetY(*this) + row) / PixelsPerCmY(); }
// The lower limit keeps PaperX from dividing by zero while the scale is still 0.
double TPreviewMapping::PixelsPerCmX() const {
  return std::max(1e-9, static_cast<double>(PrinterMetrics.PrinterPixelsPerCmX) * Scale);
}
double TPreviewMapping::PixelsPerCmY() const {
  return std::max(1e-9, static_cast<double>(PrinterMetrics.PrinterPixelsPerCmY) * Scale);
}

TPreviewMapping PreviewMappingFor(int imageWidth, int imageHeight) {
  TPreviewMapping m;
  const auto& p = PrinterMetrics;
  if (p.PrinterPhysicalWidth <= 0 || p.PrinterPhysicalHeight <= 0) return m;
  // The smaller ratio lets the whole sheet fit: 5000 by 7000 printer pixels in an image of 500 by
  // 350 give min(0.1, 0.05) = 0.05.
  m.Scale = static_cast<float>(std::min(static_cast<double>(imageWidth) / p.PrinterPhysicalWidth,
                                        static_cast<double>(imageHeight) / p.PrinterPhysicalHeight));
  return m;
}

TRect PreviewPageRect(const TPreviewMapping& m) {
  return {0, 0, RoundToInt(PrinterMetrics.PrinterPrintableWidth * m.Scale),
          RoundToInt(PrinterMetrics.PrinterPrintableHeight * m.Scale)};
}

TRect PreviewBoxRect(const TPreviewMapping& m, const TPrintHeaderPage& p, int n) {
  // The number is clamped to the box array, so a number out of range gives the first or last box
  // instead of reading outside it.
  const auto i = static_cast<std::size_t>(std::clamp(n, 1, kHeaderBoxCount) - 1);
  return {m.Column(p.BoxX[i]), m.Row(p.BoxY[i]), m.Column(static_cast<double>(p.BoxX[i]) + p.BoxWidth[i]),
          m.Row(static_cast<double>(p.BoxY[i]) + p.BoxHeight[i])};
}

int PreviewBoxAt(const TPreviewMapping& m, const TPrintHeaderPage& p, int x, int y) {
  int best = 0;
  long nearest = 0;
  for (int n = 1; n <= std::clamp(p.BoxCount, 0, kHeaderBoxCount); ++n) {
    const TRect r = PreviewBoxRect(m, p, n);
    if (!Holds(r, x, y)) continue;
    // Distance is the sum of both axis distances, which lets a small box inside a large one be
    // picked: at (60, 60), corners at (0, 0) and (50, 50) are 120 and 20 away.
    const long d = std::labs(static_cast<long>(x) - r.Left) + std::labs(static_cast<long>(y) - r.Top);
    if (best == 0 || d < nearest) best = n, nearest = d;
  }
  return best;
}

void DrawPrintPreview(TCanvas& canvas, const TPreviewMapping& m, const TPrintHeaderPage& page,
                      const TPreviewDrawing& drawing) {
  if (PrinterMetrics.PrinterPhysicalWidth <= 0 || PrinterMetrics.PrinterPhysicalHeight <= 0 || m.Scale <= 0)
    return;
  canvas.Brush = {clGray, TBrushStyle::Solid};
  canvas.FillRect({0, 0, canvas.Width(), canvas.Height()});
  canvas.Brush.Color = clWhite;
  canvas.FillRect(PreviewPageRect(m));
  DrawPlot(canvas, m, drawing.PlotPicture);
  // Frames shrink with twice the scale, but never grow: a pen width of 6 at scale 0.1 gives 1.2,
  // cut to 1, and the frame is drawn 2 pixels wide.
  const double k = std::min(2.0 * m.Scale, 1.0);
  for (int n = 1; n <= std::clamp(page.BoxCount, 0, kHeaderBoxCount); ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    const TRect r = PreviewBoxRect(m, page, n);
    const int t = std::min(platform::Trunc32(page.BoxPenWidth[i] * k), platform::kFarPixel);
    DrawBoxFrame(canvas, page, i, r, n == drawing.SelectedBox ? 3 : t + 1);
    // The inset of t + 1 keeps the picture inside an unselected frame. The callback is optional,
    // so it is tested before the call.
    if (page.BoxBitmapFile[i] &&
        !DrawBoxPicture(canvas, page.Texts[i].Lines[kHeaderBoxLines - 1], r, t + 1) && drawing.PictureNotRead)
      drawing.PictureNotRead(n);
    DrawBoxTexts(canvas, m, page, i, drawing.PrinterDpi);
  }
  canvas.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
  canvas.Brush = {clWhite, TBrushStyle::Solid};
  canvas.PixelsPerInch = 96;
}

std::string PreviewCoordinateText(const char* axis, double value) {
  const double a = std::fabs(value);
  // The size without its sign picks the decimals, and the limits belong to the finer step: 1000
  // gets 3 decimals and 10 gets 5.
  const int decimals = a > 1000 ? 1 : a > 10 ? 3 : 5;
  return std::string(axis) + " " + platform::FormatFixed(value, 7, decimals);
}
