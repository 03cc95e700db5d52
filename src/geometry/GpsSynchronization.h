// Live GPS synchronisation: what the receiver sends at one fix (a burst of
// NMEA sentences) read into a position, and the trace of the primary line
// nearest to it. Fields are taken by position, so a sentence without a fix
// (empty fields, quality 0) or with a wrong checksum moves nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TGpsBurstState {
  double Latitude = 0, Longitude = 0;
  double PreviousLatitude = 0, PreviousLongitude = 0;
  // The move between the last two GGA fixes, for smooth scrolling.
  double StepLatitude = 0, StepLongitude = 0;
};

struct TGpsBurst {
  std::string Identifier; // of the sentence the position came from
  bool Moves = false;     // a GGA fix was taken
};

// Reads one burst ("$GPRMC,...$GPGGA,..." as received, line ends
// included). A burst that begins with RMC and holds no GGA moves nothing.
TGpsBurst ParseGpsBurst(const std::string& burst, TGpsBurstState& state);

// The trace (from 1) whose coordinates lie nearest to the position, the
// smaller number of equal distances; 1 for no traces. The arrays hold
// latitude (or x) and longitude (or y) per trace and keep their length.
std::int32_t FindNearestGpsTrace(const std::vector<double>& x, const std::vector<double>& y, double latitude,
                                 double longitude);

// The horizontal scroll offset that puts trace t at the "start", "middle"
// or "end" (placement 0, 1, 2) of a window showing range.
double GpsScrollOffset(std::int32_t trace, double traceIncrement, std::int32_t placement, double range);
