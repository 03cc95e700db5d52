/*
 * Turns a line dragged in the travel-time image into a velocity: TravelTimeImagePoint maps pixels
 * to position and time, BeginTwoPointLine stores the start, and ReadTwoPointLine measures from
 * there, so it needs a begun line.
 */
#include "modelling/TwoPointVelocity.h"

#include <cmath>

float TravelTimeVelocityFactor(std::int32_t waveCode) { return waveCode > 9 ? 1000.0f : 1.0f; }

void TravelTimeImagePoint(const TTravelTimeImageScale& s, int px, int py, float& x, float& t) {
  x = static_cast<float>((px - s.MarginLeft) * static_cast<double>(s.XPerPixel) + s.XStart);
  t = static_cast<float>((py - s.MarginTop) * static_cast<double>(s.TimePerPixel) + s.TimeStart);
}

void BeginTwoPointLine(TTwoPointLine& line, float x, float t, int px, int py) {
  line.StartX = x, line.StartTime = t;
  line.StartPixelX = line.LastPixelX = px;
  line.StartPixelY = line.LastPixelY = py;
  line.Dragging = true;
}

void ReadTwoPointLine(const TTwoPointLine& line, float x, float t, const TTwoPointTimeAxis& axis,
                      TTwoPointReading& reading) {
  if (axis.Reduced && axis.ReductionVelocity != 0) {
    const float shift = std::fabs((line.StartX - x) / axis.ReductionVelocity);
    // From (0, 10) to a shown (20, 16) at reduction velocity 5 the shift is 4, so t becomes 20 and
    // the slope is 2.
    t = t > line.StartTime ? t + shift : t - shift;
  }
  reading.Velocity = 0;
  const float dX = line.StartX - x, dT = line.StartTime - t;
  if (dX == 0 || dT == 0) return;
  reading.Length = std::sqrt(dX * dX + dT * dT);
  reading.Velocity = dX / dT * axis.VelocityFactor;
}
