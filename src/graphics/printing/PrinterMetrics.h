// The metrics of the current printer as every print routine uses them, and
// the page layout of one plot: axis bands, comment and frame around the
// plot, centred on the sheet when automatic centring is on. Lengths are
// centimetres from the top left corner of the sheet; positions handed to
// the printer are device pixels relative to the printable area.
#pragma once
#include "platform/Rounding.h"

#include <cstdint>
#include <string>

class TCanvas;

struct TPrinterMetrics {
  std::int32_t PrinterPhysicalWidth = 0, PrinterPhysicalHeight = 0;
  std::int32_t PrinterPrintableWidth = 0, PrinterPrintableHeight = 0;
  std::int32_t PrinterOffsetX = 0, PrinterOffsetY = 0;
  std::int32_t PrinterRightMargin = 0, PrinterBottomMargin = 0;
  std::int32_t PrinterDpiX = 0, PrinterDpiY = 0;
  float PrinterPixelsPerCmX = 0, PrinterPixelsPerCmY = 0;
  float PrinterPrintableWidthCm = 0, PrinterPrintableHeightCm = 0;
  std::int32_t PrinterPenWidthFactor = 1;
  bool BannerDevice = false;
};

inline TPrinterMetrics PrinterMetrics;

// A length on the page (cm) in printer pixels, rounded halves to even. A
// typed axis length or border of any size gives a defined count, held to
// +-kFarPixel so that the few counts a plot rectangle adds up stay in the
// int range.
inline std::int32_t PrinterPixels(long double cm, long double perCm) { return platform::RoundPixel(cm * perCm, 0); }
// A sum or product of such counts, made in 64 bits and held as they are.
inline std::int32_t PagePixel(std::int64_t v) {
  return static_cast<std::int32_t>(v < -platform::kFarPixel ? -platform::kFarPixel
                                   : v > platform::kFarPixel ? platform::kFarPixel
                                                             : v);
}

// Reads the current printer's capabilities into PrinterMetrics; failed when
// a resolution or the printable area is not usable.
void GetPrinterPageMetrics(bool& failed);

// Opens the print job of a window's print on the current printer: the
// printer turned to the print settings' orientation, the document begun
// under title and the page metrics read. On a failure the job is aborted,
// the orientation given back, "error in printer device" shown and false
// returned. landscapeBefore: the orientation to give back after the job.
bool BeginWindowPrintJob(const std::string& title, bool& landscapeBefore);

// The layout of one plot on the page (out values in cm, then device
// pixels). doubleHeight: a second plot below the first; rightAxis: an axis
// band at the right as wide as the left one. A plot larger than the
// printable area ends the print job with the system's message, the y test
// first, and sets failed.
struct TPrintMargins {
  float Left = 0, Right = 0, Top = 0;
  float Width = 0, Height = 0, Comment = 0;
  std::int32_t WidthPixels = 0, HeightPixels = 0, LeftPixels = 0, TopPixels = 0;
};
void ComputePrintMargins(TCanvas* canvas, TPrintMargins& m, bool doubleHeight, bool rightAxis, bool& failed);

// The comment band: 3.2 text heights (1 cm without a resolution), with a
// second comment line in the header a whole number of centimetres.
float PrintCommentHeight(float textHeightPixels, float pixelsPerCmY);

// Text heights of "H" in the text font and "1" in the number font on the
// printer canvas (its resolution).
int PrinterTextHeight();
int PrinterNumberHeight();
