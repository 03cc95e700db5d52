// The interpretation the 2D window shows over a profile, on paper, at
// printer resolution: the picks of a pick set, the layer bars of the cores,
// the shapes of the velocity adaptation list, and the trace markers. Only
// what the records hold is drawn, and only inside the panel (its border
// included); every position is clamped, so a tiny pixel scale or a value
// far off the printed range stays outside instead of overflowing.
#pragma once
#include "graphics/Canvas.h"
#include "graphics/printing/PrintedLine.h"
#include "model/PickSets.h"

#include <cstdint>
#include <functional>
#include <string>

// What the print takes of the 2D window's interpretation state.
struct TPrintedOverlayHooks {
  // The core layer the core adaptation has hit (1-based; 0: none).
  std::function<void(std::int32_t& core, std::int32_t& layer)> HitCoreLayer;
  // Items of the second box go onto line 2, as the window shows them.
  std::function<bool()> AdaptationOnSecondLine;
  // With "sec.files": the pick file line w brings; empty: "sec.files" is
  // off.
  std::function<std::string(int line)> LinePickFile;
};
inline TPrintedOverlayHooks PrintedOverlayHooks;

// Picks 1..count of set on the panel of a line.
void PrintPicks(TCanvas& printer, std::int32_t count, const TotalLineGraphRecord& set,
                const TPrintPanel& panel);

// With "sec.files", the pick file that line w brings with it, read into a
// set of its own (the window's sets stay as they are) and printed on its
// panel (nothing when the line has none). False: "sec.files" is off.
bool PrintLinePickFile(TCanvas& printer, int line, const TPrintPanel& panel);

// The layer bars of the core table on the panel: along a time axis
// (yFactor 1) or a depth axis (yFactor the depth per time unit, the panel's
// YPerPixel per depth). Nothing when rotated.
void PrintCores(TCanvas& printer, const TPrintPanel& panel, bool timeAxis, float yFactor);

// The items of the adaptation list that belong to line (1 or 2).
void PrintAdaptationItems(TCanvas& printer, int line, const TPrintPanel& panel);

// The trace markers of line w's profile along the top of its panel: boxes
// for distance markers, comment texts (with a line down the panel for a
// construction change). False, with "plot range <= 0", when the page range
// holds no trace or no sample.
bool PrintProfileMarkers(TCanvas& printer, int line, const TPrintPanel& panel);
