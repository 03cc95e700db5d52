// The table of the intercept and VSP adaptations: the straight lines of the
// direct wave and the refractors (intercept mode) or of the direct wave
// down a borehole (VSP), with the layer velocities, intercept times or
// thicknesses and the depths they give.
#pragma once
#include <string>
#include <vector>

// Recomputes the items: velocities made positive; intercept mode stores the
// intercept time in X2 and the depth of the layer's bottom in T2 (classic
// intercept-time method, depth 0 until a deeper refractor follows); VSP
// mode the thickness in X2 and the cumulative depth in T2.
void UpdateInterceptTimes(bool vsp);

// The grid: titles, then one row per item (number, then the columns of the
// mode), numbers in the general format with 7 digits.
std::vector<std::vector<std::string>> InterceptTableRows(bool vsp);
