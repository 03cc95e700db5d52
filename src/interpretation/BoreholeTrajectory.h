// The borehole trajectory of a borehole radar profile: a fixed-column text
// file of surveyed points (x in columns 49-60, y 61-72, z 73-82), their
// length along the hole for the borehole window, and the resampling of the
// path at the profile positions that the migration of picks works on. The
// resampling leaves the points in <project>/ASCII/emrbohr.txt for the 3D
// view.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The current trajectory file; empty until one is chosen.
inline std::string BoreholeFileName;

struct TBoreholeXyz {
  double X = 0, Y = 0, Z = 0;
};

// Points 1..N in P, X, Y, Z (index 0 unused); Start and End are the points
// with the smallest and the largest position.
struct TResampledBorehole {
  std::int32_t N = 0;
  std::vector<double> P, X, Y, Z;
  TBoreholeXyz Start, End;
};

struct TResampleRequest {
  std::string TrajectoryFile;
  std::int32_t Resolution = 1; // points per trace increment, 1..10
  double Extrapolation = 0;    // added at both ends, whole increments
  double ProfileStart = 0;
  double TraceIncrement = 1; // > 0
  std::int32_t TraceCount = 0;
  std::string ResampledFile; // written again on every resampling
};

// The trajectory resampled at the profile positions. False when the
// trajectory cannot be read or holds no point (nothing shown: the caller
// reports it), and after the messages "max. number 65000 of traces
// exceeded" and "profile start coordinate < 0". A resampled file that
// cannot be written is reported once and the resampling completes.
bool ResampleBoreholeTrajectory(const TResampleRequest& request, TResampledBorehole& out);

// The x, y and z of a trajectory line (columns 49, 61, 73; a field that is
// no number reads 0).
TBoreholeXyz TrajectoryLinePoint(const std::string& line);

// The resampled file's line: the template with 0.1 x p, p, x, y and z put
// into columns 9, 17, 49, 61 and 73.
std::string ResampledBoreholeLine(std::string line, double p, const TBoreholeXyz& at);

// Length along the hole (or position) and height of points read for
// drawing, with the ranges several files can share.
struct TBoreholeCurve {
  std::vector<float> Length, Z;
  std::vector<std::int16_t> Code; // reflector files only
};
struct TCurveRanges {
  double MinLength = 1.0e10, MaxLength = -1.0e11, MinZ = 1.0e10, MaxZ = -1.0e11;
  void Widen(double length, double z);
};

// Reads a trajectory for drawing (at most 65000 points); the ranges are
// widened, not reset. False when the file cannot be opened.
bool ReadBoreholeTrajectory(const std::string& file, TBoreholeCurve& curve, TCurveRanges& ranges);
