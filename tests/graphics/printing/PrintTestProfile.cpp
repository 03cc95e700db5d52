/*
 * Writes a small profile for the printing tests, high in its first quarter and zero elsewhere, and
 * works out the colour a sample value should get. The plotting globals are reset before the
 * profile is written, and the display range is set after it.
 */
#include "PrintTestProfile.h"

#include "graphics/PlotFixture.h"
#include "graphics/TraceDrawing.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"

namespace printtest {

std::string WritePrintProfile(const testsupport::TempDir& folder, const char* plotMode,
                              const std::string& comment,
                              std::function<void(int t, TTraceHeaderRecord& h)> trace) {
  plottest::ResetPlotGlobals();
  Settings.ProgramDataDirectory = folder.str();
  plottest::TProfileLayout layout;
  // 201 traces 0.5 apart span 0 to 100 and 51 samples span 0 to 50, matching the display range set
  // below.
  layout.Traces = 201, layout.Samples = 51, layout.TraceIncrement = 0.5f, layout.TimeIncrement = 1;
  layout.Sample = [](int t, int) { return t <= 50 ? kHigh : 0.0f; };
  layout.Trace = std::move(trace);
  const std::string mode = plotMode;
  layout.Parameters = [mode, comment] {
    Header.PlotMode = mode;
    Header.HeaderCommentLines[0] = comment;
  };
  const std::string file = plottest::WriteProfile(folder.str(), "LINE1.DAT", layout);
  auto& d = DisplayWindows;
  d.PlotXMin[1] = 0, d.PlotXMax[1] = 100, d.PlotYMin[1] = 0, d.PlotYMax[1] = 50;
  d.WindowActXStart[1] = 0, d.WindowActXEnd[1] = 100;
  // The ranges above are the display's own: reading the line's header again
  // keeps them.
  Header.ManualPlotRange = true;
  return file;
}

TColor PrintedColourOf(float value) {
  // The value goes through the drawing's own conversion, which overwrites a sample of the shared
  // trace.
  TraceDrawing.DisplayTraceSamples[1] = value;
  std::int32_t index = 1, colour = 0, first = 1;
  SampleToColorIndex(index, colour, first, 0, 0, false);
  return PaletteEntryColor(colour + 1);
}

} // namespace printtest
