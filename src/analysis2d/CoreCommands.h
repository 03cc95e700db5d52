// The core display of the 2D window: View > "&Core data/1D models" and the
// "core" button ask for one or several core files (several are merged into
// a file of their own), read them into the core table and draw the cores
// over the shown boxes; the core adaptation draws and hit-tests them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct TCoreCommandHooks {
  // The core-adaptation button follows the display.
  std::function<void(bool enabled)> EnableCoreAdaptation;
  // The menu check and the button show PlotWindowState.CoreData.
  std::function<void()> SyncCoreControls;
};
inline TCoreCommandHooks CoreCommandHooks;

// The display switched on (files asked for, read and drawn) or off.
void CoreDataClick(bool on);
// A newly opened primary line with the automatic core load on: its own
// core file (ASCII/<NAME><suffix>.COR, the suffix of the picks' automatic
// load) is shown, or the display goes off when there is none.
void AutoLoadLineCores();
// The cores drawn into box n (its slot's header read first).
void DrawCoresIntoBox(int n);
// Into every shown box.
void DrawCoresIntoShownBoxes();
// After slot n was plotted: the cores back over it. The core file is read
// again for the slot's data file unless the velocity adaptation or the layer
// show is on (their edits of the table would be lost); with the layer show
// box 1 gets them once more on the depth axis.
void DrawCoresAfterSlot(int n, const std::string& dataFile);
// The core layer under pixel (x, y) of box n: hit core and layer (0: none),
// the cores drawn again with the hit layer marked.
void HitCoreAt(int n, int x, int y, std::int32_t& core, std::int32_t& layer);
