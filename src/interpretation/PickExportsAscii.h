// The fixed-column ASCII exports of a pick set, one line per exported pick:
// "ASCII-colums" (position, cross position, time, depth and amplitude,
// optionally led by the data file's name and the trace number, with the
// receiver or shot and receiver coordinates of the pick's trace and its
// code), the 2D and 3D tomography inputs and the GeoTomCG input.
#pragma once
#include "model/PickSets.h"

#include <cstdint>
#include <string>
#include <vector>

struct TAsciiColumnOptions {
  bool CheckDepths = false;
  bool CheckAmplitudes = false;
  bool CheckXYZReccoordinates = false;
  bool CheckXYZShotReccoordinates = false;
  bool CheckPickCodes = false;
  bool CheckDataFileName = false;
  bool CheckTraceNumber = false;
  // "acquisition times": the time of collection of the pick's trace;
  // "angles": the polarisation angle of the pick's 3-component ensemble.
  bool CheckTimes = false;
  bool CheckAngles = false;
  // "profileconst. - > 1.column": position and cross position exchanged.
  bool ExchangeDirAndConst = false;
  // Depths from the picks' own velocities.
  bool UsePickVelocities = false;
  // "add meridian stripe": the stripe number before the northing (or, with
  // the latitude on x, the easting) texts.
  bool AddMeridianStripes = false;
  std::int32_t MeridianStripe = 3;
  // The velocity for depths in the display unit (the velocity box).
  float Velocity = 0;
  // Every n-th pick (n <= 0 counts as 1; "ASCII-colums" only).
  std::int32_t EveryNth = 1;
  // Tomography lines: 0 travel times, 1 amplitudes; GeoTomCG "store y on
  // z-coord".
  std::int32_t TomographyValue = 0;
  bool TomoUseYAsZ = false;
  // Set by the merged export: coordinates from the picks, the file-name
  // column per pick file.
  bool SeveralFiles = false;
  // "ASCII-pick difference": the folder it writes into (with its "/").
  std::string OutputPath;
};

// The formats by the pick-save dialog's index; the free format's lines
// follow the layout of PickFreeFormat.h.
inline constexpr std::int32_t kFreeAsciiFormatExport = 1;
inline constexpr std::int32_t kAsciiColumnsFormat = 3;
inline constexpr std::int32_t kTomography2DFormat = 4;
inline constexpr std::int32_t kTomography3DFormat = 5;
inline constexpr std::int32_t kGeoTomFormat = 6;
inline constexpr std::int32_t kPickDifferenceFormat = 7;

// Writes <ProjectDirectory>/ASCII/<name>.PCK, .TOM (tomography) or .3DD
// (GeoTomCG) (the extension of name is removed) from picks 1..count, sorted
// by trace number first; the 2D tomography and the coordinate columns take
// the coordinates of the pick's trace from the trace headers of dataFile,
// the 3D formats those of the picks. Every failure is shown and sets error;
// an old file is replaced only by a whole new one.
void ExportPicksAscii(std::int32_t count, TotalLineGraphRecord& picks, bool& error, const std::string& name,
                      const std::string& dataFile, const TAsciiColumnOptions& options, std::int32_t format);

// The merged export of several pick files of LINEDATA (names without
// folder) into one file: each file's picks in file order, every line of the
// data-file name stored in its pick file. A file that cannot be read is
// reported by the reader and sets error; the others are still exported.
void ExportSeveralPickFilesAscii(const std::vector<std::string>& files, bool& error, const std::string& name,
                                 const TAsciiColumnOptions& options, std::int32_t format);

// A number in 23 characters: blank or "-", one digit, ".", 14 digits, "E",
// the exponent's sign and 4 digits.
std::string ExponentField(double value);

// A number right-aligned in width characters with decimals digits and "."
// (a wider number widens its field).
std::string FixedField(double value, int width, int decimals);
