// The per-trace step of the grid and national conversions of trace
// headers: the receiver pair first, then the shot pair, each read from the
// header as the options say (which coordinate holds the latitude, degrees
// or arcseconds) and written back the same way round (the north value to
// the coordinate that held the latitude).
#pragma once
#include <cstdint>
#include <string>

// True for the six names this step converts.
bool IsGridConversion(const std::string& operation);

struct TCoordinatePair {
  double X = 0, Y = 0;
};

class TGridConversionRun {
public:
  explicit TGridConversionRun(std::string operation) : operation_(std::move(operation)) {}
  // Converts both pairs in place for trace i (1-based); false (message
  // shown) ends the run with the profile unchanged.
  bool Convert(std::int32_t i, TCoordinatePair& receiver, TCoordinatePair& shot);
  // The UTM conversions store the zone with the profile.
  bool WritesParameterFile() const;

private:
  bool ConvertPair(std::int32_t i, bool receiverPair, TCoordinatePair& pair);
  bool ToUtm(std::int32_t i, bool receiverPair, double lat, double lon, double& north, double& east);
  bool FromUtm(std::int32_t i, bool receiverPair, double north, double east, double& lat, double& lon);
  bool PrepareUtmZoneFile(double lat, double lon);

  std::string operation_;
  std::string id_;
};
