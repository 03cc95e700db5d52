// The 3D-pick mode of the 2D window (picks of parallel lines): whether the
// primary line has any receiver geometry to place such picks by.
#pragma once
#include <string>

// True when every trace of dataFile has receiver x = y = 0 (also for a file
// that cannot be read: there is no geometry to go by). Reads the parameter
// file of dataFile into the header globals.
bool ReceiverGeometryAllZeroOf(const std::string& dataFile);
