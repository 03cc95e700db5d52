// The drawing canvas of the profile images: a 32-bit RGB picture with the
// pen, brush, font and copy mode of the canvases the plot routines were
// written for, and their pixel rules:
// - LineTo and Polyline leave the end pixel of a line undrawn;
// - rectangles, fills and ellipses exclude the right and bottom edge;
// - pens are 1 pixel wide unless set otherwise, never antialiased;
// - TextOut puts the top left corner of the text cell at the given point,
//   on the brush colour unless the brush is clear.
// Block transfers and stretches combine source and destination with the
// raster operations of the copy mode, nearest neighbour, mirrored when a
// rectangle has a negative extent. Colours are 0x00BBGGRR.
// `TBitmap` owns a picture and its canvas; `TImage` is the image control of
// a window as the plot sees it (its size and its picture).
#pragma once
#include "datafile/RectRoutines.h"
#include "platform/FontValue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QImage;
class TDIBSurface;

using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clGray = 0x808080;
// The face colour of buttons and panels.
inline constexpr TColor clBtnFace = 0xF0F0F0;

// Raster operations of block transfers (the values the window system uses).
enum TCopyMode : std::uint32_t {
  SRCCOPY = 0x00CC0020,
  SRCPAINT = 0x00EE0086,
  SRCAND = 0x008800C6,
  SRCINVERT = 0x00660046,
  SRCERASE = 0x00440328,
  NOTSRCCOPY = 0x00330008,
  NOTSRCERASE = 0x001100A6,
  MERGEPAINT = 0x00BB0226,
  DSTINVERT = 0x00550009,
  BLACKNESS = 0x00000042,
  WHITENESS = 0x00FF0062,
};

enum class TPenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear };
enum class TPenMode { Copy, Not, Xor, NotXor, Merge, Mask };
enum class TBrushStyle { Solid, Clear, DiagCross, Cross, Horizontal, Vertical, FDiagonal, BDiagonal };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = TPenStyle::Solid;
  TPenMode Mode = TPenMode::Copy;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::Solid;
};

struct TPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const TPoint&) const = default;
};

// A font as selected into a canvas: the font value and its escapement in
// tenths of a degree (counter-clockwise; 900 runs the text upwards).
struct TCanvasFont {
  platform::TFontValue Value;
  int Angle = 0;
};

// Pixel size of a font of the given point size on the 96-dpi screen, or on
// a device of the given resolution (a printed page).
int FontPixelHeight(const platform::TFontValue& font, int pixelsPerInch = 96);

// One text of a batch: its cell's top left and the text.
struct TCanvasText {
  int X = 0, Y = 0;
  std::string Text;
  // Centred: X is the text's centre, and the text is moved so that it
  // ends at MaxRight at the latest and starts at MinLeft at the earliest.
  bool Centred = false;
  int MinLeft = 0, MaxRight = 0;
};

class TCanvas {
public:
  // The canvas draws into picture, which must outlive it.
  explicit TCanvas(QImage& picture);

  int Width() const;
  int Height() const;

  TPen Pen;
  TBrush Brush;
  platform::TFontValue Font;
  // Escapement of the selected font in tenths of a degree.
  int FontAngle = 0;
  TCopyMode CopyMode = SRCCOPY;
  // Set for the canvas of a printed page; some routines place things
  // differently there.
  bool IsPrinter = false;
  // Resolution the font sizes are turned into pixels with: the screen's,
  // or the printer's on a printed page.
  int PixelsPerInch = 96;
  // Where the texts of a printed page go instead of into the picture (a
  // PDF keeps them as text): cell top left, text; the canvas's font and
  // escapement are those of the text. The brush background is still
  // painted.
  std::function<void(int x, int y, const std::string& text)> TextSink;

  // The selected font (value and escapement), for saving and restoring.
  TCanvasFont SelectedFont() const { return {Font, FontAngle}; }
  void SelectFont(const TCanvasFont& font) { Font = font.Value, FontAngle = font.Angle; }

  TPoint PenPos() const { return FPenPos; }
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Polyline(const std::vector<TPoint>& points);
  // Lines from each pair's first to its second point, each as MoveTo and
  // LineTo draw it (marks in their thousands); the pen ends at the last.
  void LineSegments(const std::vector<std::pair<TPoint, TPoint>>& segments);
  // Filled with the brush and outlined with the pen; the last point joins
  // the first.
  void Polygon(const std::vector<TPoint>& points);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Ellipse(int x1, int y1, int x2, int y2);
  // Left..Right - 1 by Top..Bottom - 1 in the brush; nothing for an empty
  // rectangle.
  void FillRect(const TRect& rect);
  void TextOut(int x, int y, const std::string& text);
  // The texts in order, each as TextOut would draw it, with one painter
  // and one font for them all (many labels at once).
  void TextOutMany(const std::vector<TCanvasText>& texts);
  int TextWidth(const std::string& text) const;
  int TextHeight(const std::string& text) const;

  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);

  // Copies source rectangle src of another canvas (or of this one) onto
  // dest with CopyMode; the sizes may differ (stretch).
  void CopyRect(const TRect& dest, const TCanvas& source, const TRect& src);
  // A block transfer of w x h pixels with the given raster operation;
  // returns false when there was nothing to transfer.
  bool BitBlt(int x, int y, int w, int h, const TCanvas& source, int sx, int sy, TCopyMode rop);
  // The whole surface stretched onto (x, y, w, h), colours from its colour
  // table, nearest neighbour.
  void StretchDIBSurface(int x, int y, int w, int h, const TDIBSurface& surface, TCopyMode rop);

  QImage& Picture() { return *FPicture; }
  const QImage& Picture() const { return *FPicture; }

private:
  bool CopyUnstretched(const TRect& dest, const TCanvas& source, const TRect& src);
  void PlotPenPixel(int x, int y, TColor color);
  void DrawLinePixels(int x1, int y1, int x2, int y2, bool withEnd, std::vector<TPoint>* shape = nullptr);
  // The same on the rows already taken.
  void DrawLineOnRows(int x1, int y1, int x2, int y2, bool withEnd, std::vector<TPoint>* shape);
  bool PenToggles() const;
  void PenPixel(int x, int y, std::vector<TPoint>* collected);
  void PlotCollected(std::vector<TPoint>& points);
  void FillPolygonInterior(const std::vector<TPoint>& points);

  QImage* FPicture;
  TPoint FPenPos;
  // The picture's rows while a line is drawn: taken once a line, not once
  // a pixel.
  struct TPixelRows {
    std::uint32_t* Bits = nullptr;
    std::ptrdiff_t Stride = 0;
    int Width = 0, Height = 0;
  } FRows;
  void TakePixelRows();
  // Painter texts, or with glyphPixels plain ones set from cached glyphs.
  void DrawTexts(const std::vector<TCanvasText>& texts, bool glyphPixels);
};

class TBitmap {
public:
  TBitmap();
  TBitmap(int width, int height);
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const;
  int Height() const;
  // New size, the picture white again; the same size keeps the picture.
  void SetSize(int width, int height);
  void SetWidth(int width) { SetSize(width, Height()); }
  void SetHeight(int height) { SetSize(Width(), height); }
  TCanvas& Canvas() { return *FCanvas; }
  const TCanvas& Canvas() const { return *FCanvas; }
  const QImage& Picture() const;

  // Kept for the routines that make sure a bitmap is a colour one; a
  // bitmap here is always in colour.
  bool Monochrome = false;

private:
  std::unique_ptr<QImage> FPicture;
  std::unique_ptr<TCanvas> FCanvas;
};

// The image control of a window: its size on screen and its picture.
class TImage {
public:
  TImage() = default;
  TImage(int width, int height) { SetBounds(width, height); }

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // The control and its picture get the new size.
  void SetBounds(int width, int height);
  TBitmap& Picture() { return FPicture; }
  const TBitmap& Picture() const { return FPicture; }
  TCanvas& Canvas() { return FPicture.Canvas(); }
  const TCanvas& Canvas() const { return FPicture.Canvas(); }
  // Shows the picture again (the window binds OnRepaint).
  void Repaint() {
    if (OnRepaint) OnRepaint();
  }
  std::function<void()> OnRepaint;

private:
  int FWidth = 0;
  int FHeight = 0;
  TBitmap FPicture;
};
