/*
 * Measures label text with the fonts of the settings to size the bands around a plot image, and
 * passes a one-line input dialog's answer back through a reference. The measuring borrows the
 * image's canvas font and puts it back before returning.
 */
#include "graphics/WindowRoutines.h"

#include "datafile/FileHeader.h"
#include "graphics/Canvas.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FontMetrics.h"
#include "platform/Rounding.h"

#include <cmath>
#include <vector>

std::int32_t ComputeAxisMargins(TImage& image, std::int32_t& leftMargin, std::int32_t& bottomMargin) {
  TCanvas& canvas = image.Canvas();
  const platform::TFontValue saved = canvas.Font;
  canvas.Font = Settings.TextFont;
  const std::int32_t h = canvas.TextHeight("X");
  canvas.Font = Settings.NumberFont;
  const std::int32_t h0 = canvas.TextHeight("0");
  const std::int32_t w0 = canvas.TextWidth("0");
  canvas.Font = saved;
  // The sign is dropped before the width is chosen: a start time of -25000 reserves 8 digit
  // widths, as 25000 does.
  const double a = std::fabs(Header.StartTime);
  const std::int32_t digits = a >= 1000000 ? 10 : (a >= 10000 ? 8 : 6);
  const std::int32_t band = platform::Round32(1.25L * h);
  leftMargin = band + digits * w0;
  bottomMargin = band + platform::Round32(1.5L * h0);
  WindowRoutines.ColorBarWidth = 8 * w0 + 40;
  return WindowRoutines.ColorBarWidth;
}

bool InputQueryAnsi(const std::string& caption, const std::string& prompt, std::string& value) {
  std::optional<std::string> text = platform::Dialogs::InputQuery(caption, prompt, value);
  if (!text) return false;
  value = *text;
  return true;
}
