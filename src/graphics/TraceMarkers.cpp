#include "graphics/TraceMarkers.h"

#include "base/TextRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/RectRoutines.h"
#include "datafile/TraceRecord.h"
#include "graphics/ImageCopy.h"
#include "model/DisplayWindows.h"
#include "model/EditValues.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <vector>

namespace {


int W(int window) { return IsDisplayWindowNumber(window) ? window : 1; }

bool IsCommentMarker(int code) { return code >= 101; }

TBrushStyle CommentBrushStyle() {
  return Settings.CommentMarkerTextbox == 1 ? TBrushStyle::Clear : TBrushStyle::Solid;
}

void ResetPenAndBrush(TCanvas& c) {
  c.Pen = TPen{};
  c.Brush = {clWhite, TBrushStyle::Solid};
}

// Comment text centred on x with its top at y; true when it begins with
// the construction-change marker.
bool WriteCommentText(TCanvas& c, int code, int x, int y) {
  std::string text;
  ReadCommentMarkerText(text, code);
  if (text.empty()) return false;
  c.Font = Settings.NumberFont;
  c.FontAngle = 0;
  c.Brush = {clWhite, CommentBrushStyle()};
  c.TextOut(x - c.TextWidth(text) / 2, y, text);
  return TextStartsWith(text, Settings.ConstructionChangeMarker);
}

void VerticalLine(TCanvas& c, int x, int y, int length) {
  c.MoveTo(x, y);
  c.LineTo(x, y + length);
}

struct TSymbolPen {
  int S = 0; // cross half-size
  int E = 1; // one pixel longer for a normal-weight font
};

TSymbolPen SelectSymbolPen(TCanvas& c) {
  const platform::TFontValue& font = Settings.SymbolFont;
  c.Font = font;
  c.FontAngle = 0;
  const bool bold = (font.Style & platform::fsBold) != 0;
  c.Pen = {font.Color, bold ? 2 : 1, TPenStyle::Solid, TPenMode::Copy};
  return {font.Size / 4, bold ? 0 : 1};
}

void DrawCross(TCanvas& c, const TSymbolPen& p, int x, int y) {
  c.MoveTo(x - p.S, y - p.S);
  c.LineTo(x + p.S + p.E, y + p.S + p.E);
  c.MoveTo(x - p.S, y + p.S);
  c.LineTo(x + p.S + p.E, y - p.S - p.E);
}

void HatchPolygon(TCanvas& c, const std::vector<TPoint>& points) {
  if (points.empty()) return;
  c.Brush = {Settings.SymbolFont.Color, TBrushStyle::DiagCross};
  c.Polygon(points);
}

// Position of edit value k (1-based) in the normal orientation, or the one
// of the display (flipped, rotated) when followDisplay is set.
TPoint EditValuePoint(int k, int window, bool followDisplay) {
  const auto& d = DisplayWindows;
  const auto& t = EditValueTable;
  const int n = t.EditValueTraceNumbers[static_cast<std::size_t>(k - 1)];
  double v = t.EditValueTimes[static_cast<std::size_t>(k - 1)];
  if (followDisplay && PlotWindowState.MoveTraces) v += Header.StartTime;
  const double ypp = d.WindowYPerPixel[window];
  int row = platform::RoundPixel((v - d.WindowTimeStart[window]) / ypp, d.AxisMarginTop);
  if (followDisplay && PlotSettings.FlipYAxis)
    row = platform::RoundPixel((d.WindowTimeEnd[window] - v) / ypp, d.AxisMarginTop);
  int x = TraceMarkerColumn(n, window);
  if (followDisplay && PlotSettings.Rotate90Degree) {
    const int along = x - d.AxisMarginLeft + d.AxisMarginTop;
    const int across = platform::RoundPixel((v - d.WindowTimeStart[window]) / ypp, d.AxisMarginLeft);
    return {std::min(across, 32000), along};
  }
  return {std::min(x, 32000), row};
}

// The left margin strip, kept aside while the edit values are drawn.
struct TMarginGuard {
  TImage& Image;
  TImage Strip;
  explicit TMarginGuard(TImage& image) : Image(image) {
    const int w = DisplayWindows.AxisMarginLeft;
    Strip.SetBounds(w, image.Height());
    CopyImageToBitmap(image, Strip.Picture(), SRCCOPY, w, image.Height());
  }
  ~TMarginGuard() {
    Image.Canvas().BitBlt(0, 0, Strip.Picture().Width(), Strip.Picture().Height(), Strip.Canvas(), 0, 0,
                          SRCCOPY);
  }
};

std::size_t MaxCurvePoints() {
  return static_cast<std::size_t>(std::clamp<std::int32_t>(PlotSettings.MaxWiggleSamples, 2, kMaxSamples));
}

} // namespace

int TraceMarkerColumn(int trace, int window) {
  const auto& d = DisplayWindows;
  window = W(window);
  const double x = (ProfileRange.ProfileStart - d.WindowDistanceStart[window] +
                    (static_cast<double>(trace) - 1) * Header.TraceIncrement) /
                   d.WindowXPerPixel[window];
  return platform::RoundPixel(x, d.AxisMarginLeft);
}

void DrawTraceRangeMarkers(TImage& Image, int StartTrace, int EndTrace, int Window, bool Active) {
  TCanvas& c = Image.Canvas();
  const int top = DisplayWindows.AxisMarginTop;
  const int xs = TraceMarkerColumn(StartTrace, Window), xe = TraceMarkerColumn(EndTrace, Window);
  c.Pen = {Active ? PlotSettings.WiggleColor : clWhite, 1, TPenStyle::Solid, TPenMode::Copy};
  c.Brush = {Active ? clAqua : clWhite, TBrushStyle::Solid};
  c.Rectangle(xs - 5, top - 10, xs + 5, top);
  c.Brush.Color = Active ? clRed : clWhite;
  c.Rectangle(xe - 5, top - 10, xe + 5, top);
  ResetPenAndBrush(c);
}

void DrawEditValueCurve(TImage& Image, int Window, bool JoinLines, bool ExtendToBorders, bool CloseToTop,
                        bool CloseToBottom) {
  Window = W(Window);
  TMarginGuard guard(Image);
  TCanvas& c = Image.Canvas();
  const TSymbolPen pen = SelectSymbolPen(c);
  const auto& d = DisplayWindows;
  const int right = std::min(Image.Width(), 32000);
  std::vector<TPoint> curve;
  const std::size_t limit = MaxCurvePoints();
  const int count = std::clamp(EditValueTable.EditValueCount, 0, kEditValueCapacity);
  TPoint previous;
  for (int k = 1; k <= count; ++k) {
    const TPoint p = EditValuePoint(k, Window, true);
    DrawCross(c, pen, p.x, p.y);
    if (!JoinLines) continue;
    if (k == 1 && ExtendToBorders) {
      c.MoveTo(d.AxisMarginLeft, p.y);
      c.LineTo(p.x, p.y);
      curve.push_back({d.AxisMarginLeft, p.y});
    }
    if (k > 1) {
      c.MoveTo(previous.x, previous.y);
      c.LineTo(p.x, p.y);
    }
    if (curve.size() < limit) curve.push_back(p);
    if (k == count && ExtendToBorders) {
      c.MoveTo(p.x, p.y);
      c.LineTo(right, p.y);
      if (curve.size() < limit) curve.push_back({right, p.y});
    }
    previous = p;
  }
  if (CloseToTop || CloseToBottom) {
    const int edge = CloseToTop ? d.AxisMarginTop : Image.Height();
    std::vector<TPoint> polygon{{d.AxisMarginLeft, edge}};
    polygon.insert(polygon.end(), curve.begin(), curve.end());
    polygon.push_back({right, edge});
    HatchPolygon(c, polygon);
  }
  c.Pen = TPen{};
  c.Brush = {clWhite, TBrushStyle::Clear};
}

void DrawEditValuePolygon(TImage& Image, int Window, bool JoinLines, bool, bool) {
  Window = W(Window);
  TMarginGuard guard(Image);
  TCanvas& c = Image.Canvas();
  const TSymbolPen pen = SelectSymbolPen(c);
  const int count = std::clamp(EditValueTable.EditValueCount, 0, kEditValueCapacity);
  const std::size_t limit = MaxCurvePoints();
  std::vector<TPoint> polygon;
  for (int k = 1; k <= count; ++k) {
    const TPoint p = EditValuePoint(k, Window, false);
    DrawCross(c, pen, p.x, p.y);
    if (k == 1 || k == count) {
      c.Brush.Style = TBrushStyle::Clear;
      c.Rectangle(p.x - pen.S - 2, p.y - pen.S - 2, p.x + pen.S + 2, p.y + pen.S + 2);
    }
    if (!JoinLines) continue;
    if (k > 1) {
      c.MoveTo(polygon.back().x, polygon.back().y);
      c.LineTo(p.x, p.y);
    }
    if (polygon.size() < limit) polygon.push_back(p);
  }
  if (JoinLines && !polygon.empty()) {
    polygon.push_back(polygon.front());
    HatchPolygon(c, polygon);
  }
  c.Pen = TPen{};
  c.Brush = {clWhite, TBrushStyle::Clear};
}

void DrawMarkerBoxAtTrace(TImage& Image, int TraceIndex, int Window, bool Highlight) {
  DrawMarkerShapeAtTrace(Image, TraceIndex, Window, Highlight ? clAqua : clWhite, 5, false);
}

void DrawMarkerShapeAtTrace(TImage& Image, int TraceIndex, int Window, TColor Color, int YOffset,
                            bool Ellipse) {
  if (TraceIndex < 1) return;
  const auto& d = DisplayWindows;
  const int x = TraceMarkerColumn(TraceIndex, Window);
  if (!PointInBox(d.AxisMarginLeft, 0, Image.Width() - d.AxisMarginRight, 0, x, 0)) return;
  TCanvas& c = Image.Canvas();
  c.Pen = {PlotSettings.WiggleColor, 1, TPenStyle::Solid, TPenMode::Copy};
  c.Brush = {Color, TBrushStyle::Solid};
  const int y = d.AxisMarginTop + YOffset;
  if (Ellipse)
    c.Ellipse(x - 5, y, x + 5, y + 10);
  else
    c.Rectangle(x - 5, y, x + 5, y + 10);
  ResetPenAndBrush(c);
}

void DrawSliceTraceMarker(TImage& Image, int TraceIndex, int X0, int Y, int LineLength, bool Highlight,
                          float ProfileStart, float ActXStart, float XPerPixel) {
  const auto& h = TraceIo.TraceHeader();
  const double distance = PlotSettings.UseTraceHeaderDistances
                              ? h.Distance
                              : ProfileStart + (static_cast<double>(TraceIndex) - 1) * Header.TraceIncrement;
  const int x = platform::RoundPixel((distance - ActXStart) / XPerPixel, X0);
  TCanvas& c = Image.Canvas();
  ResetPenAndBrush(c);
  if (IsCommentMarker(h.Marker)) {
    if (PlotSettings.ShowCommentMarker && WriteCommentText(c, h.Marker, x, Y))
      VerticalLine(c, x, Y, LineLength);
  } else if (PlotSettings.ShowHeadermarker) {
    c.Rectangle(x - 5, Y, x + 5, Y + 10);
  }
  ResetPenAndBrush(c);
}

void DrawProfileTraceMarker(TImage& Image, int TraceIndex, int Window, int LineLength, bool Highlight,
                            float ActXStart, float ActXEnd, float XPerPixel) {
  const auto& h = TraceIo.TraceHeader();
  const auto& d = DisplayWindows;
  const double distance =
      PlotSettings.UseTraceHeaderDistances
          ? h.Distance
          : ProfileRange.ProfileStart + (static_cast<double>(TraceIndex) - 1) * Header.TraceIncrement;
  const int x = PlotSettings.FlipXAxis ? platform::RoundPixel((ActXEnd - distance) / XPerPixel, d.AxisMarginLeft)
                                       : platform::RoundPixel((distance - ActXStart) / XPerPixel, d.AxisMarginLeft);
  TCanvas& c = Image.Canvas();
  ResetPenAndBrush(c);
  const int top = d.AxisMarginTop;
  if (IsCommentMarker(h.Marker)) {
    if (PlotSettings.ShowCommentMarker) {
      c.Brush.Color = clYellow;
      c.Rectangle(x - 5, top, x + 5, top + 10);
      const int row = std::max(0, top + 10);
      if (WriteCommentText(c, h.Marker, x, row)) {
        c.Pen = TPen{};
        VerticalLine(c, x, row, LineLength);
      }
    }
  } else if (PlotSettings.ShowHeadermarker) {
    if (Settings.Dialog.MarkerType == 1) {
      c.Pen.Style = TPenStyle::DashDot;
      VerticalLine(c, x, top, LineLength);
    } else {
      c.Rectangle(x - 5, top, x + 5, top + 10);
    }
  }
  ResetPenAndBrush(c);
}

void DrawTraceMarkerAtColumn(TCanvas& Canvas, int X, int Y, int R, int LineLength) {
  const int code = TraceIo.TraceHeader().Marker;
  TCanvas& c = Canvas;
  ResetPenAndBrush(c);
  const std::uint32_t wiggle = PlotSettings.WiggleColor == 0xFFFFFF ? 0 : PlotSettings.WiggleColor;
  c.Pen.Color = wiggle;
  bool boxed = PlotSettings.ShowHeadermarker;
  if (IsCommentMarker(code) && PlotSettings.ShowCommentMarker) {
    std::string text;
    ReadCommentMarkerText(text, code);
    if (!text.empty()) {
      boxed = false;
      if (WriteCommentText(c, code, X, Y)) VerticalLine(c, X, Y, LineLength);
    }
  }
  if (boxed) {
    c.Pen.Color = wiggle;
    c.Brush = {clWhite, TBrushStyle::Solid};
    c.Rectangle(X - R, Y, X + R, Y + 2 * R);
  }
  ResetPenAndBrush(c);
}

void DrawTraceMarkerOnCanvas(TCanvas& Canvas, int, int, int Window, int TraceIndex, int TraceOffset,
                             bool WithX) {
  const auto& h = TraceIo.TraceHeader();
  const auto& d = DisplayWindows;
  const int w = W(Window);
  const double distance =
      PlotSettings.UseTraceHeaderDistances
          ? h.Distance - d.WindowActXStart[w]
          : ProfileRange.ProfileStart - d.WindowActXStart[w] +
                (static_cast<double>(TraceOffset) + TraceIndex - 1) * Header.TraceIncrement;
  const int x = platform::RoundPixel(distance / d.WindowXPerPixel[w], d.AxisMarginLeft);
  const int y = platform::RoundPixel((Header.StartTime - d.PlotYMin[w]) / d.WindowYPerPixel[w], d.AxisMarginTop);
  TCanvas& c = Canvas;
  c.Pen = {PlotSettings.WiggleColor, 1, TPenStyle::Solid, TPenMode::Copy};
  if (IsCommentMarker(h.Marker)) {
    if (WriteCommentText(c, h.Marker, x, y)) VerticalLine(c, x, y, d.DataAreaHeight);
  } else {
    c.Brush = {clWhite, TBrushStyle::Solid};
    c.Rectangle(x - 3, y, x + 3, y + 6);
    if (WithX) {
      c.Font = Settings.NumberFont;
      c.FontAngle = 0;
      c.TextOut(x, y + 3, "X");
    }
  }
  ResetPenAndBrush(c);
}
