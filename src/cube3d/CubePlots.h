// The plots of point sets into the cube view: source and receiver positions
// of a profile's traces, a borehole path with its migrated picks, the
// segments of tomography rays, the particle motion of a 3-component trace
// and the picks of the line map. Each reads its input and gives the scene
// the view shows, or nothing when there is nothing to draw (no name, a file
// that cannot be opened, an empty range).
#pragma once
#include "cube3d/CubeMapping.h"
#include "cube3d/CubeScene.h"
#include "model/PickSets.h"

#include <cstdint>
#include <optional>
#include <string>

// Blue marks at the shots, red at the receivers, two per trace. Reads the
// profile's parameter file into the header globals and gives slot 1's
// header back afterwards.
std::optional<TCubeScene> PlotSourceAndReceiver(const std::string& dataFile, TCubeNoDistortion mode,
                                                double boxSize);

// The borehole path (the last three numbers of a line, the 4th to 6th of a
// whole line) in red and the migrated
// picks (5th to 7th numbers) in blue; the vertical axis points down.
std::optional<TCubeScene> PlotBoreholeAndMigration(const std::string& boreholeFile,
                                                   const std::string& migratedFile, TCubeNoDistortion mode,
                                                   double boxSize);

struct TRayColouring {
  bool ShowRayColors = false;
  // The velocity range of the model's colours.
  double ColorMin = 0, ColorMax = 0;
  // Velocities of the ray file in km per unit (wave codes 10 and above).
  bool VelocityTimesThousand = false;
  std::int32_t ColorIndexBase = 0;
};
// The colour of a ray colour class (index div 16).
std::uint32_t RayClassColor(std::int32_t classIndex);
// The colour index of a ray velocity, ColorIndexBase .. +127.
std::int32_t RayColorIndex(double velocity, const TRayColouring& c);
// Each segment: its two end points marked and a line between them.
std::optional<TCubeScene> PlotTomographyRays(const std::string& rayFile, const TRayColouring& colouring,
                                             TCubeNoDistortion mode, double boxSize);

struct THodogramRequest {
  std::string DataFile;
  // The cursor trace; becomes the first trace of its 3-component group.
  std::int32_t TraceNumber = 1;
  // The cursor trace's component, 1 to 3.
  std::int32_t Component = 1;
  double Time = 0;
  double Window = 0;
  // 0 the window starts at the cursor time, 1 it is centred on it, 2 it
  // ends there.
  std::int32_t AnalysisStart = 0;
  std::int32_t MaxPoints = 10000;
};
// The window's samples of the three component traces, 0 outside the trace.
// Reads the header as the source/receiver plot does and restores slot 1.
std::optional<TCubeScene> PlotHodogram(THodogramRequest& request, double boxSize);

struct TLinePickRange {
  double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
  double StartTime = 0, TimeRange = 0;
};
// Each pick at (time, receiver y, receiver x); with codeColors the colour of
// its code (mod 100).
std::optional<TCubeScene> PlotLinePicks(std::int32_t count, const TotalLineGraphRecord& picks,
                                        const TLinePickRange& range, bool codeColors, double boxSize);
