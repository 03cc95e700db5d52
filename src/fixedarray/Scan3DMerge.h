// The merge of a scan run's x part and y part (or its two polarizations)
// into the one 3D data file RawDataDirectory/<name>.dat, line after line on
// the x-scan grid, combining the parts where both cover a grid point by
// their mean or the larger absolute value, and with the envelope wanted the
// second file <name>Sec.dat of the larger of the two envelopes. One pass
// trace by trace; both result pairs are put in place together when whole.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>

// 1-based trace of the y part that crosses output trace j (type 2).
std::int64_t CrossingYTrace(std::int64_t j, std::int32_t NY, std::int32_t TY);
// 1-based trace of the later polarization read for output trace j: the
// shift by round(offset / dx) traces within each scan of TY traces, held
// to the scan's first and last trace.
std::int64_t ShiftedPolarizationTrace(std::int64_t j, std::int32_t TY, double offset, double dx);
// Sample of two parts combined: the larger absolute value (y when equal)
// or the mean.
// Inline: the merge calls it for every sample of both files.
inline float CombineScanSamples(float x, float y, bool largerAbsolute) {
  if (largerAbsolute) return std::fabs(x) > std::fabs(y) ? x : y;
  return (x + y) * 0.5f;
}

// The result names.
std::string Scan3DResultFileName();
std::string Scan3DEnvelopeFileName();

// Reads the four counts and the options from the tool, the parts from
// Scan3D.ScanPartFileNames / ScanPartSamples, envelope when wanted.
void Generate3DScanFile(bool& error, bool envelope);
