// Small commands of the 2D window's View and Plot menus and its tool bar:
// the stored zoom ("&save zoom-values", "&get zoom-values", "keep"), the
// zoom steps of 10 %, the point/wiggle switch, the trace-header axis
// positions, the x-distance button, adjusting single traces' gain, and the
// file of mean trace amplitudes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TViewCommandGlobals {
  // The stored zoom: factors, and the start of the view (distance and
  // time of the upper-left corner of box 1). 0 until the first save.
  float SavedZoomX = 0;
  float SavedZoomY = 0;
  float SavedZoomXStart = 0;
  float SavedZoomYStart = 0;
  // Caption of "keep" (`SpeedButton20`): "keep", or "kept" while down.
  std::string SpeedButton20Caption = "keep";
  // "TraceHeader axis" > "at the top" > "coordinates" (the other items'
  // checks are the plot's flags in PlotWindowState).
  bool TraceHeaderAxisCoordinates = false;
};

inline TViewCommandGlobals ViewCommands;

// "&save zoom-values" (`SpeedButton16`, F7).
void savezoomvalues1Click();
// "&get zoom-values" (`SpeedButton17`, F8), or "keep" (`SpeedButton20`)
// whose down state is DataAnalysisState.Controls.SpeedButton20.
void getzoomvalues1Click(bool fromKeepButton = false);

// "increase zoom" (`SpeedButton12`, step +1) and "decrease zoom"
// (`SpeedButton11`, step -1): the zoom by 10 %, never below 1.
void SpeedButton12Click(int step);

// The point/wiggle switch (`SpeedButton21`) in its new state.
void SpeedButton21Click(bool wiggle);

enum class TTraceHeaderAxisItem { Coordinates, TimeCollect, Bottom, MinDistance };
void traceheaderaxis1Click(TTraceHeaderAxisItem item);

// "second axis" of the CMP display: 0 "CMP", 1 "shot", 2 "rec.", 3
// "offset", 4 "f-rec.". The axis margins are measured again, with room for
// the second labels when the axis differs from the CMP sorting.
void ShowSecondAxisClick(std::int32_t choice);

// The x-distance button `SpeedDistance` in its new state.
void SpeedDistanceClick(bool down);

// Analysis > "adjust trace &gain": the mode on or off (off without a
// primary line). Returns the state the menu item shows.
bool SetAdjustTraceGain(bool on);

// File > "sum amplitudes for each trace": asks for a name and writes
// <project>/ASCII/<name>.txt; false when cancelled or not written (the
// message has been shown).
bool sum1Click();
// The mean absolute sample of every trace of dataFile (current header)
// as the lines of that file; false when the file cannot be read whole.
bool AmplitudeSumLines(const std::string& dataFile, std::vector<std::string>& lines);
