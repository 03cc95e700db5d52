// A layer show as an ASCII model `<project>/ASCII/<name>.mod` for the
// modelling window: the surface and every boundary as a polyline of
// (position, depth) points thinned to at most 250 points, each with the
// velocity of the layer below it.
#pragma once
#include <string>

// modelName becomes the full path of the file written; nothing happens for
// an empty name. closingDepth: where a closing boundary below the deepest
// one lies (the end of the layer image's depth range), used unless
// defaultVelocityLastLayer. A layer show that cannot be read is shown and
// no model file is written.
void ExportLayersToModelFile(const std::string& layerShowFile, std::string& modelName, bool pinchingOut,
                             bool defaultVelocityLastLayer, double closingDepth);
