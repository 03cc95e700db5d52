// "next" and "prev." of the 2D window: the primary line steps to the
// neighbouring profile of its folder (the kind the load button shows), with
// its picks and core data following as a new open would bring them.
#pragma once

// Returns true when the primary line changed. Without a primary line, or
// when the folder holds no further profile, or when the neighbour's header
// is refused, the window keeps the line it shows.
bool SpeedButton18Click(bool forward);
