// Reflectors picked on a single-hole borehole radar profile placed in
// space: every pick's travel-time ellipse around its stretch of the hole is
// evaluated at every resampled point of the borehole, and the outermost
// ellipse in the class's migration direction gives the reflector point
// there. Picks are migrated in classes of pick codes (25 codes to an angle
// unless "all codes"); the points of all classes go into one *.VMZ file.
#pragma once
#include "interpretation/BoreholeTrajectory.h"
#include "model/PickSets.h"

#include <array>
#include <cstdint>
#include <string>

// The migration angle in degrees of the codes 25(g-1)..25g-1 at [g], g from
// 1 to 400 ([0] unused).
inline std::array<std::int32_t, 401> VMAngles{};
// The lowest code of the class migrated last.
inline std::int32_t CurrentVMCode = 0;

enum class TMigrationDirection { Up, Right, Down, Left };
// The sector of an angle: "OBEN" up to 45 and from 315, "RECHTS" 46..135,
// "UNTEN" 136..225, "LINKS" 226..314.
TMigrationDirection MigrationDirectionOf(std::int32_t degrees);
// The angle of code c's group.
std::int32_t MigrationAngleOfCode(std::int32_t code);

struct TMigrationRun {
  // Velocity in the profile's distance per time unit, > 0.
  float Velocity = 0;
  std::int32_t Resolution = 1;     // "resolution"
  double Extrapolation = 0;        // "extrapol.:"
  std::int32_t StopCriterion1 = 2; // "stop.crit.1": points an edge pick may keep
  std::int32_t MinCode = 0;        // "min.code"
  std::int32_t MaxCode = 9999;     // "max.code"
  bool AllCodes = false;           // one class per code
  std::int32_t StopCriterion2 = 3; // "stop.crit.2": factor of the spread filter
  std::int32_t EdgePicks = 1;      // picks marked at the start and end of a run
  bool SpreadFilter = false;
  bool Projection = false;   // points onto the plan line start-end
  bool SwitchAngles = false; // 360 - angle
  bool UseZRotation = true;  // every class migrated upwards in a turned frame
  std::string TrajectoryFile;
  std::string ResampledFile; // <project>/ASCII/emrbohr.txt
  std::string OutputFile;    // the *.VMZ file
  double ProfileStart = 0, TraceIncrement = 1;
  std::int32_t TraceCount = 0;
  // Antenna offsets: the S/R distance, or |receiver x - shot x| of the
  // pick's trace header.
  bool UseTraceHeaderDistances = false;
  double SRDistance = 0;
  bool CheckDiskSpace = false;
};

// The whole run over the picks 1..count (sorted by trace number on the
// way). error is set when the borehole cannot be resampled; every failure
// is shown. Cancel in the progress window ends it after the current class.
void MigrateBoreholePicks(std::int32_t count, TotalLineGraphRecord& picks, const std::string& dataFile,
                          const TMigrationRun& run, bool& error);

// One line of the *.VMZ file.
std::string MigratedReflectorLine(std::int32_t code, std::int32_t angle, float amplitude, double p,
                                  const TBoreholeXyz& at);

// Reads a *.VMZ file for drawing: position (columns 25-32), z (57-66) and
// code (1-4); the ranges are widened. False when it cannot be opened.
bool ReadMigratedReflectorFile(const std::string& file, TBoreholeCurve& curve, TCurveRanges& ranges);

// The bare ellipse evaluation of the run's step 9 for one point and one
// pick (offset a, two-way time t, velocity v, plan or cross distance s):
// the reflector's distance from the hole there, 0 when the ellipse does not
// reach the point.
double EllipseHeightAt(double s, double t, double a, double v);
