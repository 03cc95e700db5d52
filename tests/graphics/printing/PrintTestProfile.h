// The profile the print tests print: 201 traces 0.5 apart (0 .. 100) of 51
// samples 1 apart (0 .. 50); the traces before 25 hold a large amplitude,
// the others 0. Written through the real writers into a fresh folder that
// is also the program data folder (the line bitmaps go there), plotted in
// point mode, and the display ranges set to the whole profile.
#pragma once
#include "graphics/Canvas.h"
#include "support/TempDir.h"

#include "datafile/TraceRecord.h"

#include <functional>
#include <string>

namespace printtest {

// A large negative amplitude: black in the standard palette.
inline constexpr float kHigh = -3000;

// Resets the plot globals and writes the profile into folder with the
// first comment line (and the changes of trace to each trace header);
// returns the data file, which line 1 shows.
std::string WritePrintProfile(const testsupport::TempDir& folder, const char* plotMode = "Pointmode",
                              const std::string& comment = "",
                              std::function<void(int t, TTraceHeaderRecord& h)> trace = {});

// The colour a sample of that value gets on paper in point mode.
TColor PrintedColourOf(float value);

} // namespace printtest
