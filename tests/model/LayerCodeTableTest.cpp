/*
 * Dirties a few entries of the global LayerCodeTable, runs InitCodeColorTable and checks that the
 * colours repeat with a period of ten and that flags, modes and velocities are zero for every
 * code. Codes count from 1 and the arrays from 0, so code n sits at index n - 1.
 */
#include "model/LayerCodeTable.h"

#include <gtest/gtest.h>

TEST(LayerCodeTable, StartupColoursRepeatEveryTenCodesAndFlagsAreCleared) {
  LayerCodeTable = TLayerCodeTable{};
  LayerCodeTable.LayerShowThickness[41] = 1;
  LayerCodeTable.LayerShowDash[99] = 1;
  LayerCodeTable.LayerVelocityModes[5] = 3;
  LayerCodeTable.LayerVelocityValues[5] = 0.1f;
  InitCodeColorTable();
  const auto& c = LayerCodeTable.LayerShowColors;
  // Codes 1..10 as 0x00BBGGRR: green, blue, fuchsia, red, purple, olive,
  // aqua, maroon, lime, navy.
  const std::uint32_t first[10] = {0x008000, 0xFF0000, 0xFF00FF, 0x0000FF, 0x800080,
                                   0x008080, 0xFFFF00, 0x000080, 0x00FF00, 0x800000};
  for (int code = 1; code <= 10; ++code)
    EXPECT_EQ(c[code - 1], first[code - 1]) << code;
  EXPECT_EQ(c[23 - 1], 0xFF00FFu); // code 23 takes the colour of code 3
  EXPECT_EQ(c[100 - 1], 0x800000u);
  // Code 91 is 9 * 10 + 1 and opens the tenth cycle with green; code 100 closes it with navy.
  EXPECT_EQ(c[91 - 1], 0x008000u);
  for (int i = 0; i < kLayerCodeCount; ++i) {
    EXPECT_EQ(LayerCodeTable.LayerShowThickness[i], 0);
    EXPECT_EQ(LayerCodeTable.LayerShowDash[i], 0);
    EXPECT_EQ(LayerCodeTable.LayerVelocityModes[i], 0);
    EXPECT_EQ(LayerCodeTable.LayerVelocityValues[i], 0.0f);
  }
}
