#pragma once
// The velocity of a straight line dragged between two points of the
// travel-time image: its slope dx/dt in the velocity unit of the model's
// time axis (m/ns for radar models with times in ns, m/s for seismic models
// with times in ms), with times taken back from a reduced display.

#include <cstdint>

// The line being dragged: its start in model units and in pixels, the end
// pixel last drawn (to erase the rubber line) and whether a drag is on.
struct TTwoPointLine {
  float StartX = 0, StartTime = 0;
  int StartPixelX = 0, StartPixelY = 0;
  int LastPixelX = 0, LastPixelY = 0;
  bool Dragging = false;
};

// A reading of the line: its length sqrt(dx^2 + dt^2) and its velocity.
struct TTwoPointReading {
  float Length = 0;
  float Velocity = 0;
};

// How the travel-time image shows times: the reduction velocity (distance
// per time unit of the image) when the reduced display is on (0 or off:
// plain times) and the velocity factor of the time unit.
struct TTwoPointTimeAxis {
  bool Reduced = false;
  float ReductionVelocity = 0;
  float VelocityFactor = 1;
};

// Times in ms (seismic models, wave code above 9) give m/s, in ns m/ns.
float TravelTimeVelocityFactor(std::int32_t waveCode);

// The travel-time image's scales: position to the right from the left
// margin, time downwards from the top margin.
struct TTravelTimeImageScale {
  int MarginLeft = 0, MarginTop = 0;
  float XStart = 0, XPerPixel = 0;
  float TimeStart = 0, TimePerPixel = 0;
};

// The position and time at a pixel of the travel-time image.
void TravelTimeImagePoint(const TTravelTimeImageScale& s, int px, int py, float& x, float& t);

// A press at (x, t) in model units, pixel (px, py): the line starts there
// and ends there.
void BeginTwoPointLine(TTwoPointLine& line, float x, float t, int px, int py);

// The line from its start to (x, t): a time shown reduced is first taken
// back by |(x0 - x) / vred| (later than the start: added, else subtracted),
// as the display took |d / vred| off.
// A vertical or horizontal line has velocity 0 and keeps the previous
// length.
void ReadTwoPointLine(const TTwoPointLine& line, float x, float t, const TTwoPointTimeAxis& axis,
                      TTwoPointReading& reading);
