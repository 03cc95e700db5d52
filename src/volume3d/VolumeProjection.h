// "project/reconstruct" of the 3D window's processing: the reconstruction
// of the processing library run on a volume in memory, with the window's
// reconstruction settings of that volume.
#pragma once
#include <cstdint>

// volume 1: Volume3D, otherwise Volume3DWork; flip takes the first index of
// the array as the line. The settings are Volume3DProcessingValues [1..4]
// (volume 1) or [5..8] and the cell size and directions of
// Volume3DCellParams[volume]. False (the volume unchanged) when refused or
// cancelled.
bool Project3DReconstructVolume(std::int32_t volume, bool flip);
