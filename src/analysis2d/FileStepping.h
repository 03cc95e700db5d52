// "next" and "prev." of the 2D window: the primary line steps to the
// neighbouring profile of its folder (the kind the load button shows), with
// its picks and core data following as a new open would bring them. "1/2."
// (`SpeedButton22`) steps the second and further lines shown with it, "2."
// (`SpeedButton23`) only those (by the way the second line was opened last).
#pragma once
#include <functional>

// Returns true when a shown line changed. Without a primary line, or when
// the folder holds no further profile, or when the neighbour's header is
// refused, the window keeps the line it shows; with "1/2." down a line
// without a further profile keeps all lines where they are.
bool SpeedButton18Click(bool forward);
// "1/2." and "2." pressed or released; pressing one releases the other.
void SpeedButton22Click(bool down);
void SpeedButton23Click(bool down);

// What stepping needs of the window: the map windows that show the primary
// line follow it.
struct TFileSteppingHooks {
  std::function<void()> RefreshLineViews;
};

inline TFileSteppingHooks FileSteppingHooks;
