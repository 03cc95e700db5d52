// The Velmor export of borehole radar picks: a fixed-column text file
// (<ProjectDirectory>/ASCII/<name>.VMP, 107 characters a line) with the
// pick's position along the hole, the antenna positions, the user's
// direction and position texts, the antenna offset, the travel time, the
// reflector's distance from the hole (the semi-minor axis of the pick's
// travel-time ellipse around the two antennas) and a class of its amplitude.
#pragma once
#include "model/PickSets.h"

#include <cstdint>
#include <string>

struct TVelmorOptions {
  std::string ObjectNumber;
  // "direction,position": the part before the first comma is the direction.
  std::string DirectionPosition;
  std::int32_t AmplitudeClassCount = 9;
  float ReferenceAmplitude = 2048;
  // "Lufttriggerung": the time the signal spends between the antennas in
  // air is taken off before the distance is computed.
  bool AirTrigger = false;
  // Antenna positions from the trace headers instead of the S/R distance.
  bool UseTraceHeaderDistances = false;
};

// Writes the file from picks 1..count, sorted by trace number first; the
// trace headers of dataFile give the antenna positions. velocity (in m/ns)
// becomes 0.13 when it is 0 and leaves converted into the data's units.
// Every failure is shown, sets error and leaves an old file as it was.
void ExportPicksVmp(std::int32_t count, TotalLineGraphRecord& picks, const std::string& name,
                    const std::string& dataFile, bool& error, float& velocity, const TVelmorOptions& options);

// The written amplitude class: 1 for the strongest amplitudes, classCount
// for the weakest and for every pick without a reference amplitude.
std::int32_t VelmorAmplitudeClass(float amplitude, std::int32_t classCount, float reference);

// The reflector's distance from the hole for travel time t, velocity v and
// antenna offset a (0 where the ellipse does not exist).
double VelmorReflectorDistance(double t, double v, double a, bool airTrigger);
