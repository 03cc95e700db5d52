// Drawing one slot of the 2D window into its box: the profile through the
// plot engine, then what belongs on top of it (crossings, the info label),
// the overlay of a second line onto box 1, and the window's application
// palette. PlotSlotProfile is the only routine that draws a box.
#pragma once
#include "analysis2d/DataAnalysisState.h"

#include <functional>
#include <memory>
#include <string>

class TDIBSurface;
class TPalette;

// Draws slot n (1..4) into box n from the data file named by dataFileName
// (normally Header.DataFileNames[n]).
// - takePlotOptionsFromHeader: the plot options stored in the file apply;
// - prepareView: the plot geometry, bitmap and scroll ranges are computed
//   anew, else reused;
// - keepScroll: the scroll position stays while the view is prepared, else
//   the scroll bars return to their minimum;
// - newFile: slot 1 was just opened (its header is read again and the
//   trace-gain state reset).
// Leaves the header globals describing slot 1 when n <= 2.
// `ManScaling2`..4: box n (2..4) takes percent of the primary plot scale
// under "individual scale" and is drawn again from its slot (also a box the
// layout does not show). The header globals describe slot 1 afterwards.
void ManScalingChange(int n, float percent);

// What a mode draws over a slot once it is drawn (the CMP mode's ensemble
// axes above box 1), and the open trace-editing dialog's edit values over
// box 1 before its picks; unset, nothing.
struct TSlotDrawingHooks {
  std::function<void(int n, const std::string& dataFile)> DrawOverSlot;
  std::function<void()> DrawEditValues;
};
inline TSlotDrawingHooks SlotDrawingHooks;

void PlotSlotProfile(int n, std::string& dataFileName, bool takePlotOptionsFromHeader, bool prepareView,
                     bool keepScroll, bool newFile);

// The info line of box n: n + ". " + name + " / traces: " + TraceCount +
// " / samples: " + SamplesPerTrace, the name being ActualLineName in the
// compact layout, else the slot's data file (shortened when too wide).
void ShowFileInfoLabel(int n);
// The name shown for box n before shortening.
std::string FileInfoName(int n);
// A long path shortened for a narrow box: the first character of its
// folder + ":\...\" + the upper-case file name.
std::string ShortenedInfoName(const std::string& path);

// The application palette of the window: entries 10..245 take the colours
// of elements 0..235 of the active colour tables; entries 0..9 and 246..255
// are white; every entry carries PC_RESERVED. The surface, when given, takes
// the palette.
void CreateDataAnalysisAppPalette(std::unique_ptr<TPalette>& palette, TDIBSurface* surface);
