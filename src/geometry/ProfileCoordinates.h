// Small services around the coordinates of a profile: the coordinate pair of
// the profile direction set from a range, and a per-row value column
// completed from the rows that carry values.
#pragma once
#include <cstdint>
#include <vector>

// start and end into the coordinate pair of ProfileDirection ("X", "Y",
// anything else Z), then the range derived again with the end fitted.
void SetProfileDirectionRange(float start, float end);

// Lines (data types 0, 4 and 7) whose profile and constant directions are
// two different axes should span more along the profile than across it;
// otherwise the warning says so.
void CheckProfileCoordinateRanges();

// Rows with a nonzero flag are known; the others between two known rows are
// interpolated, those before the first and after the last extrapolated from
// the two nearest known rows, and all become known. With fewer than two
// known rows the column stays as it is.
void InterpolateColumnGaps(std::vector<std::int32_t>& known, std::vector<double>& values);
