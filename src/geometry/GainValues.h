// The gain points of the parameter-file header as the rows of the gain
// window's grid: row r (1..8) holds the row number, time and gain in dB of
// point r; row 0 the captions.
#pragma once
#include <array>
#include <string>

using TGainValuesGrid = std::array<std::array<std::string, 3>, 9>; // [row][column]

// The captions "time(" + TimeDimension + ")" and "gain (db)" and the eight
// points of the header (7 significant digits).
TGainValuesGrid FillGainValuesGrid();

// Every row whose two cells hold text gives its time and gain (a cell that
// is no number leaves its value as it was); a row with a non-zero value
// raises GainPointCount to its number, which is never lowered here.
void ReadGainValuesGrid(const TGainValuesGrid& grid);
