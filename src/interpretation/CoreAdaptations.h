// The cores of the core table as velocity adaptation items, so that the
// velocity fields built from adaptations honour the drilled layers: one
// item per layer at the core's position and the layer's bottom time with
// the layer's mean velocity.
#pragma once

// Rebuilds VelocityFunctions.AdaptationItems (at most 500) from CoreTables;
// timeScale becomes the list's time scale factor, targetRadius each item's
// target radius. Layers beyond the 500th item are dropped.
void CoresToAdaptationItems(float timeScale, float targetRadius);
