// The texts that name the shown cut: its coordinate ("x: ", "y: ", "t: ",
// "z: "), the depth of a slice, and the lines of the scroll memo.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct T3DCoordinateFormat {
  std::int32_t Width = 6, Decimals = 4;
};
// Width and decimals by magnitude; negative values go to the general format
// (0 decimals); reduce drops one decimal.
T3DCoordinateFormat Format3DCoordinate(double value, bool reduce);
// The coordinate as the read-outs write it: fixed with the decimals, or
// general with the width when there are none.
std::string Format3DCoordinateText(double value, bool reduce = false);

// Cut k of the current kind: CutPositionText, CutDepthText and the cut's
// coordinate for the current window; returns the coordinate text.
std::string Compose3DCutReadout(std::int32_t k);

// The scroll memo for cut k with its coordinate text; mean and max with
// minmax.
std::vector<std::string> Scroll3DMemoLines(const std::string& text, std::int32_t k, bool minmax);
