/*
 * Turns the print settings into positions on the paper: first centimetre bands and totals, then
 * printer pixels, then pages. ComputePrintLayout has to run first, since it fills the layout that
 * PrintPageGeometry and PrintLineRect read. It also writes borders, axis length and block length
 * back to the shared PrintSettings, and PrintPageGeometry reads some of these again, so the
 * settings must stay unchanged between the two. PrintLineRect then shifts the data rectangle of a
 * page to the panel of a further line.
 */
#include "graphics/printing/PrintPageLayout.h"

#include "datafile/UnitFactors.h"
#include "model/DisplayWindows.h"
#include "graphics/printing/PrintSetupState.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/PrintSettings.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

int ToPixels(double cm, float perCm) { return PrinterPixels(cm * static_cast<double>(perCm), 1); }

// Ends the print job before the message is shown, and returns false so that a check can refuse and
// leave in one statement.
bool Refuse(const char* message) {
  platform::CurrentPrinter().Abort();
  platform::ShowError(message);
  return false;
}

// How the panels of the lines are arranged on the sheet.
enum class TPanels { One, Stacked, SideBySide, TwoByTwo };

// The order of the tests decides: a vertical split wins over a horizontal one, and two by two is
// reached only when neither split has a second line or layer to show.
TPanels PanelArrangement() {
  const auto& d = DisplayWindows;
  const int n = PrintLayoutOptions.LinesToPrint;
  const bool layerBoth =
      PlotWindowState.SpeedLayerShow && PrintSetupState.PrintLayerShow && PrintSetupState.PrintLine;
  if (d.VerticalSplit && (PlotSettings.ShowSecondLine || layerBoth)) return TPanels::Stacked;
  if (d.HorizontalSplit && PlotSettings.ShowSecondLine) return TPanels::SideBySide;
  if (n > 2) return TPanels::TwoByTwo;
  return TPanels::One;
}

// Bands, comment, colour bars and frame around the panels of the lines;
// only a printout too high for the sheet is refused here, a wide one is
// divided into pages.
bool Bands(TPrintPageLayout& l) {
  const TPrinterMetrics& p = PrinterMetrics;
  const auto& s = PrintSettings;
  const auto& o = PrintLayoutOptions;
  const auto& d = DisplayWindows;
  const float px = p.PrinterPixelsPerCmX, py = p.PrinterPixelsPerCmY;
  const float h = static_cast<float>(PrinterTextHeight()), n = static_cast<float>(PrinterNumberHeight());
  TPrintMargins& m = l.Margins;
  m = TPrintMargins{};
  if (PlotSettings.ShowAxis) {
    // Text and number heights are in pixels, so each is divided by the pixels per cm: heights of
    // 40 and 30 at 100 pixels per cm give (80 + 90) / 100 = 1.7 cm.
    m.Left = 2 * h / px + 3 * n / px;
    m.Top = 2 * h / py + 2 * n / py;
    // The right band copies the left one before the next line may clear it, so the depth axis
    // keeps its room when the left axis is off.
    if (PlotSettings.ShowDepthAxis) m.Right = m.Left;
    if (!o.LeftAxis) m.Left = 0;
  }
  m.Width = s.PrintXAxisLength + m.Left + m.Right;
  m.Height = s.PrintYAxisLength + m.Top;
  if (s.PrintComment) m.Comment = PrintCommentHeight(h, py);
  if (o.ShowColorBars) {
    if (d.HorizontalSplit && o.SeveralColorBars)
      l.ColorBarHeight = 2.0f;
    else
      l.ColorBarWidth = 3.0f;
  }
  // Added before the panels are multiplied, so every stacked panel gets its own comment band: a 10
  // cm axis, 1.5 cm top and 0.5 cm comment make 24 cm for two lines.
  m.Height += m.Comment;
  const int lines = std::max(1, o.LinesToPrint);
  switch (PanelArrangement()) {
  case TPanels::Stacked:
    m.Height *= static_cast<float>(lines);
    break;
  case TPanels::SideBySide:
    m.Width *= static_cast<float>(lines);
    break;
  case TPanels::TwoByTwo:
    m.Height *= 2, m.Width *= 2;
    break;
  case TPanels::One:
    break;
  }
  // The colour bar band comes after the multiplication because it is reserved once for the sheet,
  // not once a panel.
  m.Height += l.ColorBarHeight;
  m.Width += l.ColorBarWidth;
  if (s.PrintFrame) {
    // Width and height are already summed here, so the 0.4 and 0.2 cm must include the 0.1 cm that
    // the left, right and top bands grow by.
    m.Height += 0.2f, m.Left += 0.1f, m.Right += 0.1f, m.Width += 0.4f, m.Top += 0.1f;
    if (lines > 2 && d.VerticalSplit) m.Height += 0.2f;
    if (lines > 2 && d.HorizontalSplit) m.Width += 0.4f;
  }
  l.TotalWidth = m.Width, l.TotalHeight = m.Height;
  if (m.Height > p.PrinterPrintableHeightCm) return Refuse("print size in y-direction too big - abort");
  m.WidthPixels = ToPixels(m.Width, px);
  m.HeightPixels = ToPixels(m.Height, py);
  return true;
}

// A centred border snaps to the printable edge when it would fall into
// the unprintable strip.
void SnapCentredBorders(TPrintMargins& m) {
  const TPrinterMetrics& p = PrinterMetrics;
  auto& s = PrintSettings;
  m.LeftPixels = ToPixels(s.PrintLeftBorder, p.PrinterPixelsPerCmX) - p.PrinterOffsetX;
  m.TopPixels = ToPixels(s.PrintUpperBorder, p.PrinterPixelsPerCmY) - p.PrinterOffsetY;
  // A centred print leaves the same gap on both sides, so the gap is compared with the opposite
  // margin too. With offset 50, right margin 80 and a border of 60 pixels, 10 is less than 30 and
  // the print moves to 0.
  if (m.LeftPixels < p.PrinterRightMargin - p.PrinterOffsetX || m.LeftPixels < 0) m.LeftPixels = 0;
  if (m.TopPixels < p.PrinterBottomMargin - p.PrinterOffsetY || m.TopPixels < 0) m.TopPixels = 0;
  // The borders are written back from the snapped pixels so that the centimetre settings and the
  // pixel origin describe the same place.
  s.PrintLeftBorder = static_cast<float>(p.PrinterOffsetX + m.LeftPixels) / p.PrinterPixelsPerCmX;
  s.PrintUpperBorder = static_cast<float>(p.PrinterOffsetY + m.TopPixels) / p.PrinterPixelsPerCmY;
}

// Halves what the physical sheet leaves over, not the printable area. The width is a parameter
// because a divided print centres one page, not the whole profile.
void Centre(TPrintMargins& m, std::int32_t widthPx) {
  const TPrinterMetrics& p = PrinterMetrics;
  auto& s = PrintSettings;
  s.PrintLeftBorder = static_cast<float>(p.PrinterPhysicalWidth - widthPx) / p.PrinterPixelsPerCmX * 0.5f;
  s.PrintUpperBorder =
      static_cast<float>(p.PrinterPhysicalHeight - m.HeightPixels) / p.PrinterPixelsPerCmY * 0.5f;
  SnapCentredBorders(m);
}

// Counts the blocks that cover the total, at least one. A total of 1000 in blocks of 300 gives 3
// whole blocks covering 900, so 4 pages; a total of 900 stays at 3.
int PagesOf(float total, float block) {
  if (!(block > 0)) return 1;
  // A page block far below the range gives more pages than an int counts:
  // the count saturates instead of overflowing.
  const std::int64_t n = platform::Trunc32(total / block);
  const std::int64_t pages = static_cast<float>(n) * block >= total ? std::max<std::int64_t>(1, n) : n + 1;
  return static_cast<int>(std::min<std::int64_t>(pages, INT32_MAX));
}

bool Divide(TPrintPageLayout& l, float maxXRange, float available) {
  const TPrinterMetrics& p = PrinterMetrics;
  auto& s = PrintSettings;
  const TPrintMargins& m = l.Margins;
  if (DisplayWindows.HorizontalSplit)
    return Refuse("print size in x-direction too big for hor.split mode - abort");
  l.Divided = true;
  if (!s.PageBlocking) {
    // Automatic division gives a page the share of the range that its free width holds: a 50 cm
    // axis with 25 cm available has ratio 2, so a range of 1000 gets blocks of 500. The lower
    // limit keeps the division defined when the bands use up the width.
    const float ratio = s.PrintXAxisLength / std::max(1e-6f, available);
    s.PageBlockLength = maxXRange / ratio;
  }
  if (s.PrintXScaleOutput && s.PrintXScale > 0) {
    // With a fixed scale the axis length follows from the block: 500 units at one unit per metre
    // and scale 1000 give 50 cm. From here on the setting holds the length of one page.
    s.PrintXAxisLength =
        s.PageBlockLength / s.PrintXScale * (100 / std::max(1e-6f, GetDistanceUnitsPerMeter()));
    l.PageXLength = s.PrintXAxisLength;
  } else if (s.PageBlocking) {
    l.PageXLength = s.PrintXAxisLength;
  } else {
    l.PageXLength = s.PrintXAxisLength * s.PageBlockLength / std::max(1e-6f, maxXRange);
  }
  l.PageBlockLength = s.PageBlockLength;
  const float pageWidth = l.PageXLength + m.Left + m.Right + l.ColorBarWidth + (s.PrintFrame ? 0.1f : 0);
  l.PageWidthPx = ToPixels(pageWidth, p.PrinterPixelsPerCmX);
  if (l.PageWidthPx > p.PrinterPrintableWidth)
    return Refuse("page blocking size in x-direction too big - abort");
  // A banner device counts printable widths of the total print, while other printers count profile
  // blocks.
  l.PageCount = p.BannerDevice ? platform::Trunc32Plus(l.TotalWidth * p.PrinterPixelsPerCmX /
                                                           static_cast<float>(p.PrinterPrintableWidth),
                                                       1)
                               : PagesOf(maxXRange, s.PageBlockLength);
  // A block far below the profile (or an axis far beyond the sheet) gives
  // pages by the million: refused before a page is begun.
  if (l.PageCount > kMaxPrintPages) return Refuse(kTooManyPrintPagesMessage);
  if (s.PrintAutomaticCenter) Centre(l.Margins, l.PageWidthPx);
  return true;
}

} // namespace

bool ComputePrintLayout(float maxXRange, TPrintPageLayout& l) {
  const TPrinterMetrics& p = PrinterMetrics;
  auto& s = PrintSettings;
  l = TPrintPageLayout{};
  // Lengths no printout can have (typed negative, zero or not a number).
  if (!(s.PrintXAxisLength > 0)) return Refuse(kPrintXLengthMessage);
  if (!(s.PrintYAxisLength > 0)) return Refuse(kPrintYLengthMessage);
  if (!Bands(l)) return false;
  TPrintMargins& m = l.Margins;
  l.PageWidthPx = m.WidthPixels;
  if (s.PrintAutomaticCenter) {
    // Before centring, the borders go to the corner of the printable area, so that an earlier
    // border does not reduce the width tested below.
    s.PrintLeftBorder = static_cast<float>(p.PrinterOffsetX) / p.PrinterPixelsPerCmX;
    s.PrintUpperBorder = static_cast<float>(p.PrinterOffsetY) / p.PrinterPixelsPerCmY;
  }
  m.LeftPixels = std::max(0, ToPixels(s.PrintLeftBorder, p.PrinterPixelsPerCmX) - p.PrinterOffsetX);
  m.TopPixels = ToPixels(s.PrintUpperBorder, p.PrinterPixelsPerCmY) - p.PrinterOffsetY;
  const float available = static_cast<float>(p.PrinterPrintableWidth - m.LeftPixels) / p.PrinterPixelsPerCmX -
                          m.Left - m.Right - l.ColorBarWidth;
  // A block shorter than the profile divides the print even when the sheet is wide enough for all
  // of it.
  const bool fits = available + m.Left + m.Right + l.ColorBarWidth >= l.TotalWidth &&
                    (!s.PageBlocking || s.PageBlockLength >= maxXRange);
  if (!fits) return Divide(l, maxXRange, available);
  if (s.PrintAutomaticCenter) Centre(m, m.WidthPixels);
  if (!s.PageBlocking) s.PageBlockLength = maxXRange;
  l.PageBlockLength = s.PageBlockLength;
  l.PageXLength = s.PrintXAxisLength;
  return true;
}

TPrintPageGeometry PrintPageGeometry(const TPrintPageLayout& l, int page, float xMin, float xMax) {
  const TPrinterMetrics& p = PrinterMetrics;
  const auto& s = PrintSettings;
  const TPrintMargins& m = l.Margins;
  TPrintPageGeometry g;
  const float block = l.Divided ? s.PageBlockLength : xMax - xMin;
  g.XStart = xMin + static_cast<float>(page - 1) * block;
  // The last page is cut at the end of the profile and its axis shrinks in proportion. From 100 to
  // 900 in blocks of 300, page 3 runs from 700 to 900, so a 24 cm page axis becomes 16 cm.
  const float end = std::min(xMax, g.XStart + block);
  const float fraction = block > 0 ? (end - g.XStart) / block : 1;
  // The half trace at a seam is printed on both pages.
  g.XEnd = l.PageCount > 1 ? end + Header.TraceIncrement * 0.5f : end;
  const float xLength = l.PageXLength * fraction;
  g.LayoutLeft = m.LeftPixels, g.LayoutTop = m.TopPixels;
  g.LayoutWidth = l.Divided
                      ? ToPixels(xLength + m.Left + m.Right + l.ColorBarWidth + (s.PrintFrame ? 0.4f : 0),
                                 p.PrinterPixelsPerCmX)
                      : m.WidthPixels;
  g.LayoutHeight = m.HeightPixels;
  // The sums are made in 64 bits, so that large positions cannot overflow before PagePixel brings
  // them back to pixel range.
  g.Left = PagePixel(std::int64_t{g.LayoutLeft} + ToPixels(m.Left, p.PrinterPixelsPerCmX));
  // With the time axis flipped the distance axis goes below the data.
  g.Top = PagePixel(std::int64_t{g.LayoutTop} + (PlotSettings.FlipYAxis ? 0 : ToPixels(m.Top, p.PrinterPixelsPerCmY)));
  g.Right = PagePixel(std::int64_t{g.Left} + ToPixels(xLength, p.PrinterPixelsPerCmX));
  g.Bottom = PagePixel(std::int64_t{g.Top} + ToPixels(s.PrintYAxisLength, p.PrinterPixelsPerCmY));
  return g;
}

TRect PrintLineRect(const TPrintPageLayout& l, const TPrintPageGeometry& first, int line) {
  const TPrinterMetrics& p = PrinterMetrics;
  const TPrintMargins& m = l.Margins;
  const std::int64_t width = std::int64_t{first.Right} - first.Left, height = std::int64_t{first.Bottom} - first.Top;
  // One step is the data rectangle plus the bands around it, which leaves room for the axes of the
  // neighbouring panel.
  const std::int64_t gapX = ToPixels(m.Left + m.Right, p.PrinterPixelsPerCmX) + width;
  const std::int64_t gapY = ToPixels(m.Top + m.Comment, p.PrinterPixelsPerCmY) + height;
  TRect r{first.Left, first.Top, first.Right, first.Bottom};
  if (line <= 1) return r;
  const auto& d = DisplayWindows;
  const int k = line - 1;
  std::int64_t left = r.Left, top = r.Top;
  if (PrintLayoutOptions.LinesToPrint > 2) {
    if (d.HorizontalSplit)
      left += gapX * k;
    else if (d.VerticalSplit)
      top += gapY * k;
    else
      left += gapX * (k % 2), top += gapY * (k / 2);
  } else if (d.HorizontalSplit) {
    left += gapX;
  } else if (d.VerticalSplit) {
    top += gapY;
  }
  r.Left = PagePixel(left), r.Top = PagePixel(top);
  r.Right = PagePixel(left + width), r.Bottom = PagePixel(top + height);
  return r;
}
