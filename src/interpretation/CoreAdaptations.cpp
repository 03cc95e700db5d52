/*
 * Flattens the core table into the list of adaptation items, cores in slot order and the layers of
 * a core from the top down. The previous list is discarded first. Once the list is full the
 * function returns outright, so the cores after that point are left out entirely.
 */
#include "interpretation/CoreAdaptations.h"

#include "interpretation/CoreTable.h"
#include "signal/VelocityFile1D.h"

void CoresToAdaptationItems(float timeScale, float targetRadius) {
  auto& items = VelocityFunctions.AdaptationItems;
  items.clear();
  VelocityFunctions.AdaptationTimeScale = timeScale;
  for (const TCoreRecord& core : CoreTables.CoreTable) {
    for (std::int32_t j = 0; j < core.CoreLayerCount && j < kMaxCoreLayers; ++j) {
      if (static_cast<std::int32_t>(items.size()) >= kMaxAdaptationItems) return;
      const auto J = static_cast<std::size_t>(j);
      TAdaptationItemRecord item{};
      item.ItemType = 4;
      item.WindowNumber = 1;
      item.Field8 = 50;
      item.Velocity = core.LayerMeanVelocity[J];
      item.X = static_cast<float>(core.CorePosition);
      item.T = core.LayerBottomTime[J];
      item.X2 = item.X;
      item.T2 = item.T;
      item.Mode1 = targetRadius;
      item.Mode2 = core.LayerThickness[J];
      items.push_back(item);
    }
  }
}
