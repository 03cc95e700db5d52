/*
 * Gives the layer-code table its start-up state.
 */
#include "model/LayerCodeTable.h"

void InitCodeColorTable() {
  TLayerCodeTable& t = LayerCodeTable;
  for (int code = 1; code <= kLayerCodeCount; ++code) {
    const auto i = static_cast<std::size_t>(code - 1);
    // Code 11 gives (11 - 1) % 10 = 0, the colour of code 1.
    t.LayerShowColors[i] = kDefaultLayerShowColors[static_cast<std::size_t>((code - 1) % 10)];
    t.LayerShowThickness[i] = 0;
    t.LayerShowDash[i] = 0;
    t.LayerVelocityModes[i] = 0;
    t.LayerVelocityValues[i] = 0;
  }
}
