/*
 * Copies the eight gain points between the global Header and a text grid, row r holding array
 * element r - 1.
 */
#include "geometry/GainValues.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "platform/FloatText.h"

TGainValuesGrid FillGainValuesGrid() {
  TGainValuesGrid g;
  g[0] = {"", "time(" + Header.TimeDimension + ")", "gain (db)"};
  for (std::size_t r = 1; r <= 8; ++r)
    g[r] = {std::to_string(r), platform::FormatGeneral(Header.GainPointTimes[r - 1], 7),
            platform::FormatGeneral(Header.GainPointValues[r - 1], 7)};
  return g;
}

void ReadGainValuesGrid(const TGainValuesGrid& grid) {
  for (std::size_t r = 1; r <= 8; ++r) {
    if (grid[r][1].empty() || grid[r][2].empty()) continue;
    // A cell that is no number ends its row; what was taken stays.
    try {
      // The time is stored before the gain is parsed, so a bad gain cell still leaves the new time
      // in place.
      TextToSingle(grid[r][1], Header.GainPointTimes[r - 1]);
      TextToSingle(grid[r][2], Header.GainPointValues[r - 1]);
    } catch (const EConvertError&) {
      continue;
    }
    // With a count of 3, a non-zero row 5 raises it to 5 even when row 4 is zero.
    if ((Header.GainPointTimes[r - 1] != 0 || Header.GainPointValues[r - 1] != 0) &&
        Header.GainPointCount < static_cast<std::int32_t>(r))
      Header.GainPointCount = static_cast<std::int32_t>(r);
  }
}
