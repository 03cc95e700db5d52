// The trace window's drawing: the trace under the cursor as a wiggle with
// the cursor time, the amplitude or phase spectrum of its visible part, all
// traces of a second line or of the channel files side by side; the mouse
// read-out over that drawing; and where the window goes when it fits its
// height to the 2D window and docks beside it. The window
// (windows/analysis2d/WiggleWindowForm) mirrors its controls here.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class TCanvas;

enum class TWiggleChoice : int {
  CurrentTrace = 0,
  AmplitudeSpectrum = 1,
  PhaseSpectrum = 2,
  SecondLine = 3,
  OtherChannels = 4
};

struct TWiggleWindowGlobals {
  // The range, first value, interval and count of the last drawing (time, or
  // frequency for spectra), kept so that the scale buttons can redraw.
  float WiggleYStart = 0;
  float WiggleYEnd = 0;
  float WiggleFirstTime = 0;
  float WiggleSampleInterval = 0;
  std::int32_t WiggleSampleCount = 0;
  // Pixels per amplitude unit and per sample of the last drawing.
  float WiggleXScale = 0;
  float WiggleYScale = 0;
  std::int32_t WiggleTraceCount = 0;
  std::int32_t WiggleColumnWidth = 0;
  std::int32_t WiggleFrameHeight = 0;
  // The amplitude scale while "normalize" is off.
  float WiggleManualScale = 0;
  bool WiggleForFixedArray = false;

  // The window's controls: the display choice, "normalize", "view
  // sec.trace", "frequ.scale", and the file of the open dialog.
  TWiggleChoice Choice = TWiggleChoice::CurrentTrace;
  bool TraceNormalize = true;
  bool ViewSecTrace = false;
  std::int32_t SpectrumScale = 1;
  std::string OpenFileName;
};

inline TWiggleWindowGlobals WiggleWindow;

// One call of the drawing routine. Samples are 1-based (element 0 unused).
struct TWiggleDrawing {
  std::span<float> Samples;
  float FirstTime = 0;
  float YStart = 0;
  float YEnd = 0;
  float Interval = 0;
  std::int32_t Count = 0;
  bool Spectrum = false;
  std::string Title;
  float CursorTime = 0;
  int Window = 1;
  bool Primary = true;
};

// Draws into canvas as the current choice says; for choices 3 and 4 the
// traces come from WiggleWindow.OpenFileName (the range, interval and count
// then come from its header, and slot 1's header is read again after). A
// column narrower than a pixel for those choices reports "window too small
// for secondary file" and falls back to the current trace. Returns the
// trace maximum of the last trace drawn.
float PlotWiggleTrace(TCanvas& canvas, TWiggleDrawing& d);

// The spectrum of the visible part [yStart, yEnd] of the samples (1-based,
// Header.SamplesPerTrace of them, interval Header.TimeIncrement, first at
// Header.StartTime): tapered (amplitude) or shifted to the window start
// (phase), padded to a power of two. The values are 1-based in the result;
// df the frequency increment. Empty without a positive time increment.
struct TTraceSpectrum {
  std::vector<float> Values;
  float Df = 0;
  std::int32_t Points = 0;
};
TTraceSpectrum VisibleTraceSpectrum(std::span<float> samples, float yStart, float yEnd, bool amplitude);

// The two read-out lines at pixel (x, y) of the drawing; empty while a
// scale is 0.
std::vector<std::string> WiggleReadout(int x, int y);

// What ActualizeImage needs of the window and the 2D window to draw the
// second trace: the other window's file and the trace under the cursor.
struct TWiggleCursor {
  float YStart = 0;
  float YEnd = 0;
  float CursorTime = 0;
  int Window = 1;
};
// The mouse over the 2D window: draws the current choice for the trace in
// TraceIo.TraceSamples (whose header is in the header globals).
void ActualizeWiggleImage(TCanvas& canvas, const TWiggleCursor& cursor);
// The unit state's last drawing again as a primary trace (normalize and
// scale buttons).
void RedrawWiggleTrace(TCanvas& canvas);

// Fitting the window to the 2D window's first box and docking it.
struct TWiggleDockInput {
  bool AutoSize = false;
  bool AutoDock = false;
  // This window.
  int Width = 0;
  int Height = 0;
  int ImageHeight = 0;
  // The 2D window, its Image1 and the right-most shown box.
  int AnalysisLeft = 0;
  int AnalysisTop = 0;
  int AnalysisWidth = 0;
  int AnalysisImageTop = 0;
  int AnalysisImageHeight = 0;
  int BoxLeft = 0;
  int BoxWidth = 0;
  int ScrollBarWidth = 0;
  int ChromeHeight = 0;
  int ScreenWidth = 0;
};
struct TWiggleDockResult {
  int PanelHeight = 100;
  bool Resize = false;
  int Height = 0;
  int Top = 0;
  bool Move = false;
  int Left = 0;
  // Docked over the 2D window ("dock" turns aqua; the boxes make room).
  bool Over = false;
};
TWiggleDockResult WiggleDockPlacement(const TWiggleDockInput& in);

// The box whose right edge a window docked over the 2D window stands
// beside: Image2 when two lines stand side by side, Image1 otherwise for up
// to two lines, Image3 or Image4 for three or four.
int DockBox(int displayedLines, bool image2RightOfImage1);
