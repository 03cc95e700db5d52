// The ASCII writers of the export: column files with one line per sample,
// matrices with one line per trace or per sample, the Geosoft XYZ lines,
// the 3D point lines of parallel profiles and the normalised synthetic
// seismogram file. Each is written under a scratch name as it goes and put
// in place only when complete.
#pragma once
#include <string>

struct TAsciiExportOptions {
  // "AsciiColums": the trace headers' coordinates instead of the file header's.
  bool TraceHeaderCoordinates = false;
  // "depths": 0 "no", 1 "depths", 2 "altitudes" (below the reference level).
  int DepthOutput = 0;
  double AltitudeReference = 0;
  // "ASCII-GEOSOFT_XYZ": scales, threshold and the value factor.
  float XScale = 1, YScale = 1, Threshold = 0, CoordinateScaling = 1;
};

inline constexpr const char* kAsciiAllDistancesZeroMessage =
    "all distancies within the traceheader are 0 - please check";

// True for the names this unit writes ("ASCII-GRD" has its own unit).
bool IsAsciiExportFormat(const std::string& formatName);
// The extension of such a format (".PSV", ".XYZ" or ".ASC").
std::string AsciiExportExtension(const std::string& formatName);
// The Geosoft line label factor: 1, 10, 100 ... until neighbouring traces
// get different labels.
double GeosoftLabelFactor(double traceIncrement, double xScale);
// A value in the pick width and decimals of the settings.
std::string PickFormatted(double v);

// Writes input (its header in the header globals) to output. Errors are
// shown and give false; nothing new then stands under output's name.
bool ExportAsciiFormat(const std::string& formatName, const std::string& input, const std::string& output,
                       const TAsciiExportOptions& options);
