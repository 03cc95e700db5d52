// The velocity section behind a layer image: the profile of file slot 7
// (the velocity raster of the layer model) drawn in point mode into the
// layer image, in the depth frame of the layer show's target window, so
// that the boundaries drawn afterwards lie on the velocities they bound.
#pragma once

class TImage;

// Draws slot 7 into layers, with the distance and depth range of window
// target and the layer show's top margin; nothing when slot 7 holds no
// readable profile. Every plot setting, header global and window state the
// plot touches is as before afterwards; the section's window then counts
// its times in the unit of the model's wave type ("ms" or "ns").
void PlotVelocityBackground(TImage& layers, int target);
