// The interpretation the 2D window shows over a profile, on paper: the
// picks of a pick set at printer resolution. Only what the set holds is
// drawn, and only inside the panel (its border included).
#pragma once
#include "graphics/Canvas.h"
#include "graphics/printing/PrintedLine.h"
#include "model/PickSets.h"

#include <cstdint>

// Picks 1..count of set on the panel of a line.
void PrintPicks(TCanvas& printer, std::int32_t count, const TotalLineGraphRecord& set,
                const TPrintPanel& panel);
