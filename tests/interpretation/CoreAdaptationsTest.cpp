/*
 * Fills a core table by hand, turns its layers into items of the adaptation list and checks the
 * fields of one item, the time scale and the limit of 500 items.
 */
#include "interpretation/CoreAdaptations.h"

#include "interpretation/CoreTable.h"
#include "signal/VelocityFile1D.h"

#include <gtest/gtest.h>

TEST(CoreAdaptations, EveryLayerBecomesAnItemUpToFiveHundred) {
  CoreTables = TCoreTableGlobals{};
  VelocityFunctions = TVelocityFunctionGlobals{};
  TCoreRecord& c = CoreTables.CoreTable[0];
  c.CorePosition = 12.5;
  c.CoreLayerCount = 2;
  c.LayerThickness = {0.5f, 1.5f};
  c.LayerMeanVelocity = {0.1f, 0.12f};
  c.LayerBottomTime = {10, 30};
  // The 2 comes back as AdaptationTimeScale and the 7 as Mode1 of the item; the layer's thickness
  // lands in Mode2 and its bottom time in both T and T2.
  CoresToAdaptationItems(2, 7);
  ASSERT_EQ(VelocityFunctions.AdaptationItems.size(), 2u);
  const TAdaptationItemRecord second = VelocityFunctions.AdaptationItems[1];
  EXPECT_EQ(+second.ItemType, 4);
  EXPECT_EQ(+second.Field8, 50);
  EXPECT_FLOAT_EQ(+second.Velocity, 0.12f);
  EXPECT_FLOAT_EQ(+second.X, 12.5f);
  EXPECT_FLOAT_EQ(+second.T, 30);
  EXPECT_FLOAT_EQ(+second.T2, 30);
  EXPECT_FLOAT_EQ(+second.Mode1, 7);
  EXPECT_FLOAT_EQ(+second.Mode2, 1.5f);
  EXPECT_FLOAT_EQ(VelocityFunctions.AdaptationTimeScale, 2);
  // Six cores of 100 layers: the list stops at 500 items.
  for (int k = 0; k < 6; ++k)
    CoreTables.CoreTable[static_cast<std::size_t>(k)].CoreLayerCount = 100;
  // 600 layers are on offer, 100 more than the list takes.
  CoresToAdaptationItems(1, 0);
  EXPECT_EQ(VelocityFunctions.AdaptationItems.size(), 500u);
  CoreTables = TCoreTableGlobals{};
  VelocityFunctions = TVelocityFunctionGlobals{};
}
