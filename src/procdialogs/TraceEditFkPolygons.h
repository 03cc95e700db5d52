// The fk filter's preset polygons into the edit-value table and the grid.
#pragma once

// The corners (0, 0), (0, fmax), (±kmax, fmax), (±kmax, 0).
void GenerateHalfPlanePolygon(bool negative);
// Two fans from the four filter values as velocities (or one velocity,
// value 4, mirrored), each closed at the origin; only while a spectrum is shown.
void GenerateFanPolygon(bool singleVelocity);
