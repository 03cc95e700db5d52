// The check-rays report MODEL/CHECKRAY.REP of a tomography data file: the
// straight source-receiver distance and the apparent velocity of every ray,
// and their mean. The data file holds one ray a line: time, ray number,
// source x, y, z, receiver x, y, z.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TCheckRayOptions {
  bool ThreeD = false;        // "3D-tomography": y and z as read
  bool YAsDepth = false;      // 2D with "y-coord.": y takes the place of z
  std::int32_t WaveCode = 0;  // below 10 electromagnetic ("/ns]"), else seismic (ms, "/s]")
  std::string DistanceUnit = "m";
};

struct TCheckRayReport {
  std::vector<std::string> Lines; // each padded to its width, without CR LF
  std::int32_t LineWidth = 120;   // of the rows after the title (the list's record is LineWidth + 2)
  std::int32_t Rays = 0;
  double MeanVelocity = 0;
};

// The report's lines from the data file's lines. An empty line is passed
// over; a line without eight numbers is skipped.
TCheckRayReport BuildCheckRayReport(const std::vector<std::string>& dataLines, const std::string& reportName,
                                    const TCheckRayOptions& options);
// Reads dataFile and writes reportFile; false without a report when the data
// file cannot be read, and with "error during writing file " + name when the
// report cannot be written.
bool WriteCheckRayReport(const std::string& dataFile, const std::string& reportFile, const TCheckRayOptions& options,
                         TCheckRayReport& report);
