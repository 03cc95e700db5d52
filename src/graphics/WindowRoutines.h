// Routines that the plot windows and report windows share: the size of the
// axis label bands of a plot image and the one-line input dialog (a text
// file shown in a list is windows/shell/ReportList.h). One instance of their
// global, `WindowRoutines`.
#pragma once
#include <cstdint>
#include <string>

class TImage;

struct TWindowRoutineGlobals {
  // Width in pixels of the colour bar beside a plot, set by ComputeAxisMargins.
  std::int32_t ColorBarWidth = 0;
};

inline TWindowRoutineGlobals WindowRoutines;

// The axis label bands of a plot image measured with the fonts of the
// settings: h = height of "X" in the text font, h0 and w0 height and width of
// "0" in the number font; leftMargin := round(1.25 h) + 10, 8 or 6 times w0
// (for |StartTime| from 1000000, from 10000, below), bottomMargin :=
// round(1.25 h) + round(1.5 h0). ColorBarWidth := 8 w0 + 40, also returned.
// The canvas font of the image is left as it was.
std::int32_t ComputeAxisMargins(TImage& image, std::int32_t& leftMargin, std::int32_t& bottomMargin);

// The standard one-line input dialog with value preset; on OK the edited
// text goes to value and the result is true, on Cancel value stays.
bool InputQueryAnsi(const std::string& caption, const std::string& prompt, std::string& value);
