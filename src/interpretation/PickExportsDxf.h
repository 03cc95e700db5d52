// The DXF export of a pick set for CAD programs: one point, circle or line
// per exported pick at its receiver position (or its UTM position) with the
// pick's time, depth or elevation as z, on one layer per pick code.
#pragma once
#include "interpretation/PickExportsKml.h"
#include "model/PickSets.h"

#include <cstdint>
#include <string>
#include <vector>

struct TDxfOptions {
  // 0 "point", 1 "line", 2 "circle".
  std::int32_t OutputType = 0;
  bool UsePickCode = true;
  // The receiver positions are latitude/longitude to be converted to UTM.
  bool UtmConversion = false;
  std::int32_t LatitudeCoordinate = 0;
  double Radius = 1;
  // The depth output shared with the KML export (times, depths, elevations).
  TKmlOptions Values;
};

// Writes <ProjectDirectory>/ASCII/<name>.dxf from picks 1..count (every
// n-th). Layer names are the codes; an entity's colour is its code where
// DXF has that colour (0..256) and "by layer" (256) otherwise.
void ExportPicksDxf(std::int32_t count, const TotalLineGraphRecord& picks, bool& error,
                    const std::string& name, std::int32_t everyNth, const TDxfOptions& options);

// The merged export of several pick files of LINEDATA (names without
// folder): the picks of file r go on layer r. A file that cannot be read is
// reported by the reader and sets error; the others are still exported.
void ExportSeveralPickFilesDxf(const std::vector<std::string>& files, bool& error, const std::string& name,
                               std::int32_t everyNth, const TDxfOptions& options);

// The DXF colour number of a pick code.
std::int32_t DxfColourOfCode(std::int32_t code);
