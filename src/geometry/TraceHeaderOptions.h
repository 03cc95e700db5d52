// The options of the trace-header operations that are no arguments of
// theirs: how a geographic pair is stored and which UTM zone is used, how
// distances are measured, where antenna offsets come from. The trace-header
// window shows and edits them; the import sets them before its conversions.
#pragma once
#include <string>

inline constexpr const char* kZoneAutomatic = "automatic";
inline constexpr const char* kZoneDistinct = "distinct zone";
inline constexpr const char* kLatitudeInX = "x-coord";
inline constexpr const char* kLatitudeInY = "y-coord";
inline constexpr const char* kDegrees = "degree";
inline constexpr const char* kArcSeconds = "arcsec";

struct TTraceHeaderOptions {
  std::string UTMConversionZone = kZoneAutomatic; // "automatic" or "distinct zone"
  std::string UTMComboBox = "utm32n";             // chosen zone; receives the automatic one
  std::string UTMConversionDegree = kDegrees;     // "degree" or "arcsec"
  std::string UTMLatitudeCoordinate = kLatitudeInX;
  std::string UTMActZone; // the zone found in automatic mode ("32U")
  std::string TypeEdit;   // "UTM-DEGREE-conversion" marks the zone file as inverse
  bool CalculateDistanciesUseZCoordinate = false;
  bool IgnoreTimeCollect = false;
  bool CorrectOffsetReadFromFile = false;
  // The offsets file is read only while the trace-header window is the
  // active window (its own "offsets from file" choice).
  bool TraceHeaderWindowActive = false;
  // Start distance of recomputed distances; the last distance of the latest
  // "calculate distancies" (read by the CMP stack).
  float DistanceOffset = 0;
  double LastCalculatedDistance = 0;
};

inline TTraceHeaderOptions TraceHeaderOptions;
