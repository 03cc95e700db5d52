/*
 * Fills the shared PrinterMetrics from the current printer and lays out one plot on the sheet from
 * the axis lengths, text heights and print settings. BeginWindowPrintJob turns the printer, begins
 * the document and then has the metrics read. ComputePrintMargins needs those metrics in place,
 * because it divides by the pixels per centimetre and measures text at the printer's resolution.
 * It works in centimetres first, rejects a plot that does not fit, and then changes to device
 * pixels. With automatic centring the borders in PrintSettings are overwritten as well.
 */
#include "graphics/printing/PrinterMetrics.h"

#include "graphics/Canvas.h"
#include "model/HeaderGlobals.h"
#include "model/PrintSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"
#include "platform/Rounding.h"

#include <QImage>

namespace {

// Measures on a one-pixel image that carries the printer's resolution, so no open print job is
// needed. Without a known resolution it uses 96 dpi.
int HeightOnPrinter(const platform::TFontValue& font, const std::string& text) {
  QImage scratch(1, 1, QImage::Format_RGB32);
  TCanvas canvas(scratch);
  canvas.IsPrinter = true;
  canvas.PixelsPerInch = PrinterMetrics.PrinterDpiY > 0 ? PrinterMetrics.PrinterDpiY : 96;
  canvas.Font = font;
  return canvas.TextHeight(text);
}

std::int32_t ToPixels(long double cm, float perCm) { return PrinterPixels(cm, perCm); }

} // namespace

float PrintCommentHeight(float h, float py) {
  float c = py > 0 ? 3.2f * h / py : 1.0f;
  if (!Header.HeaderComment2.empty())
    c = py > 0 ? static_cast<float>(platform::Round(1.5L * static_cast<long double>(c))) : 2 * c;
  return c;
}

namespace {

bool TooBig(const TPrintMargins& m) {
  const char* message = nullptr;
  if (m.Height > PrinterMetrics.PrinterPrintableHeightCm)
    message = "print size in y-direction too big - abort";
  else if (m.Width > PrinterMetrics.PrinterPrintableWidthCm)
    message = "print size in x-direction too big - abort";
  if (message == nullptr) return false;
  platform::CurrentPrinter().Abort();
  platform::ShowError(message);
  return true;
}

void CentreOnPage(TPrintMargins& m) {
  const TPrinterMetrics& p = PrinterMetrics;
  auto& s = PrintSettings;
  const float px = p.PrinterPixelsPerCmX, py = p.PrinterPixelsPerCmY;
  // Half of what the plot leaves free on the whole sheet: a sheet of 2480 pixels and a plot of
  // 2000 leave 240 on each side. With an offset of 50 the device position becomes 190.
  s.PrintLeftBorder = static_cast<float>(p.PrinterPhysicalWidth - m.WidthPixels) / px * 0.5f;
  s.PrintUpperBorder = static_cast<float>(p.PrinterPhysicalHeight - m.HeightPixels) / py * 0.5f;
  m.LeftPixels = ToPixels(s.PrintLeftBorder, px) - p.PrinterOffsetX;
  m.TopPixels = ToPixels(s.PrintUpperBorder, py) - p.PrinterOffsetY;
  // The space is the same on both sides, so a left space smaller than the right margin would push
  // the plot's right end into the unprintable strip. Such a plot starts at the edge of the
  // printable area instead, where TooBig has already found that it fits.
  if (m.LeftPixels < p.PrinterRightMargin - p.PrinterOffsetX || m.LeftPixels < 0) m.LeftPixels = 0;
  if (m.TopPixels < p.PrinterBottomMargin - p.PrinterOffsetY || m.TopPixels < 0) m.TopPixels = 0;
  // The borders are calculated back from the final pixels, so that the settings agree with the
  // position really used.
  if (px > 0) s.PrintLeftBorder = static_cast<float>(p.PrinterOffsetX + m.LeftPixels) / px;
  if (py > 0) s.PrintUpperBorder = static_cast<float>(p.PrinterOffsetY + m.TopPixels) / py;
}

} // namespace

void GetPrinterPageMetrics(bool& failed) {
  failed = false;
  const platform::TPrinterCaps c = platform::CurrentPrinter().Caps();
  auto& p = PrinterMetrics;
  p.PrinterPhysicalWidth = c.PhysicalWidth;
  p.PrinterPhysicalHeight = c.PhysicalHeight;
  p.PrinterPrintableWidth = c.HorzRes;
  p.PrinterPrintableHeight = c.VertRes;
  p.PrinterOffsetX = c.OffsetX;
  p.PrinterOffsetY = c.OffsetY;
  p.PrinterRightMargin = c.PhysicalWidth - c.HorzRes - c.OffsetX;
  p.PrinterBottomMargin = c.PhysicalHeight - c.VertRes - c.OffsetY;
  p.BannerDevice = (c.OffsetY == 0 || c.OffsetX == 0) && c.CurveCaps == 0;
  p.PrinterDpiX = c.DpiX;
  p.PrinterDpiY = c.DpiY;
  p.PrinterPixelsPerCmX = static_cast<float>(c.DpiX / 2.54);
  p.PrinterPixelsPerCmY = static_cast<float>(c.DpiY / 2.54);
  if (p.PrinterPixelsPerCmX > 0)
    p.PrinterPrintableWidthCm = static_cast<float>(c.HorzRes) / p.PrinterPixelsPerCmX;
  if (p.PrinterPixelsPerCmY > 0)
    p.PrinterPrintableHeightCm = static_cast<float>(c.VertRes) / p.PrinterPixelsPerCmY;
  // Pens keep about their 300 dpi thickness: 600 dpi gives 2, and 72 dpi would round to 0 and is
  // raised to 1.
  p.PrinterPenWidthFactor = static_cast<std::int32_t>(platform::Round(c.DpiX / 300.0L));
  if (p.PrinterPenWidthFactor <= 0) p.PrinterPenWidthFactor = 1;
  failed = p.PrinterPixelsPerCmX <= 0 || p.PrinterPixelsPerCmY <= 0 || c.HorzRes <= 0 || c.VertRes <= 0;
}

int PrinterTextHeight() { return HeightOnPrinter(Settings.TextFont, "H"); }
int PrinterNumberHeight() { return HeightOnPrinter(Settings.NumberFont, "1"); }

void ComputePrintMargins(TCanvas*, TPrintMargins& m, bool doubleHeight, bool rightAxis, bool& failed) {
  failed = false;
  const TPrinterMetrics& p = PrinterMetrics;
  auto& s = PrintSettings;
  const float px = p.PrinterPixelsPerCmX, py = p.PrinterPixelsPerCmY;
  const float h = static_cast<float>(PrinterTextHeight());
  const float n = static_cast<float>(PrinterNumberHeight());
  m = TPrintMargins{};
  m.Left = 2 * h / px + 3 * n / px;
  m.Top = 2 * h / py + 2 * n / py;
  m.Right = rightAxis ? m.Left : 0;
  m.Width = s.PrintXAxisLength + m.Left + m.Right;
  m.Height = s.PrintYAxisLength + m.Top;
  // Doubled before the comment band is added, so that two plots share one comment.
  if (doubleHeight) m.Height *= 2;
  if (s.PrintComment) m.Comment = PrintCommentHeight(h, py);
  m.Height += m.Comment;
  if (s.PrintFrame) {
    // The frame is added after Width and Height are summed. Of the 0.4 cm of extra width, 0.1 cm
    // goes into each side band and the rest stays outside them.
    m.Height += 0.2f, m.Left += 0.1f, m.Right += 0.1f, m.Width += 0.4f, m.Top += 0.1f;
  }
  // TooBig has already aborted the job and shown its message here; the pixel values of m stay 0.
  if (TooBig(m)) {
    failed = true;
    return;
  }
  m.WidthPixels = ToPixels(m.Width, px);
  m.HeightPixels = ToPixels(m.Height, py);
  if (s.PrintAutomaticCenter) {
    s.PrintLeftBorder = static_cast<float>(p.PrinterOffsetX) / px;
    s.PrintUpperBorder = static_cast<float>(p.PrinterOffsetY) / py;
  }
  // Borders count from the sheet edge, device positions from the printable area: 1 cm at 118.11
  // pixels per cm with an offset of 40 gives 118 - 40 = 78.
  m.LeftPixels = std::max(0, ToPixels(s.PrintLeftBorder, px) - p.PrinterOffsetX);
  m.TopPixels = ToPixels(s.PrintUpperBorder, py) - p.PrinterOffsetY;
  if (s.PrintAutomaticCenter) CentreOnPage(m);
}

bool BeginWindowPrintJob(const std::string& title, bool& landscapeBefore) {
  platform::TPrintDevice& printer = platform::CurrentPrinter();
  landscapeBefore = printer.Landscape();
  printer.SetLandscape(PrintSettings.PrintLandscape);
  bool failed = !printer.BeginDoc(title);
  if (!failed) GetPrinterPageMetrics(failed);
  if (!failed) return true;
  // BeginDoc may have failed before a job was open, so the job is aborted only when one is
  // running.
  if (printer.Printing()) printer.Abort();
  printer.SetLandscape(landscapeBefore);
  platform::ShowError("error in printer device");
  return false;
}
