// The velocity section behind the printed layers of a layer show filled
// "with velocities": the profile of file slot 7 (the velocity raster of the
// layer model) drawn as line 2 into the interpretation panel, in the
// panel's distance and depth frame, so that the boundaries drawn afterwards
// lie on the velocities they bound, as the window shows it.
#pragma once
#include "graphics/Canvas.h"
#include "graphics/printing/PrintedLine.h"

#include <optional>

// Draws slot 7 over depth (YMin..YMax in depth units) and, when colourBar
// is given, the section's colour bar there. False, with nothing more said,
// when slot 7 holds no readable profile or it could not be drawn. Every
// plot setting, header global and window value the drawing touches is as
// before afterwards.
bool PrintLayerShowVelocityField(TCanvas& printer, TImage& image, const TPrintPanel& depth,
                                 const std::optional<TRect>& colourBar, bool fastPrint, float screenScale);
