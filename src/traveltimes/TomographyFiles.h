// The files of a travel-time tomography: the measured travel times (*.tom),
// the start-model and model-class rasters, the class tables F1.MCL and
// F1.DCL, and the results (final raster, coverage raster, report and the
// final model as a velocity profile in ROHDATA).
//
// Rasters are held column after column (x outer, z inner), cell (ix, iz)
// 1-based at index (ix - 1) * Nz + (iz - 1); 3D rasters add y outermost.
#pragma once
#include "model/TomographyParameters.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Coordinates and times are multiplied by it when read (large or small
// raster increments are brought near 1).
inline float TomographyCoordinateScale = 1.0f;

// The names of one run.
struct TTomographyFileNames {
  std::string StartRaster, ClassRaster, FinalRaster, Coverage, Report;
  std::string ModelClassTable, DataClassTable;
};
// A name keeps an extension of three letters ("abc.xyz"), else gets ".FDP";
// the others take the final name without its last four characters. Names
// are reduced to one safe component each.
TTomographyFileNames TomographyFileNames(const std::string& startName, const std::string& finalName);

// Class tables: entry i (1-based) of class i; a missing file gives 100
// entries of the default.
struct TTomographyClassTables {
  std::vector<float> ModelChange;    // percent
  std::vector<float> DataDeviation;  // time unit of the data
};
TTomographyClassTables ReadTomographyClassTables(const TTomographyFileNames& names, float defaultModelChange,
                                                 float defaultDataDeviation);

// Slowness of a start-raster value: wave codes below 5 a permittivity
// (0.3 / sqrt(eps) m/ns), 5 a velocity in m/ns, 10 and above m/s (times
// 0.001, m/ms). And back for the result rasters and profiles.
double TomographySlownessOfValue(double value, std::int32_t waveCode);
double TomographyValueOfSlowness(double s, std::int32_t waveCode);

// Reads columns of fixed 12-character fields; blanks, tabs and zero bytes
// are removed from a field, which must then be a whole number text.
class TTomographyRasterReader {
public:
  bool Open(const std::string& path);
  // Next column of n values; ok false for a field that is no number. False
  // when the file ended first.
  bool ReadColumn(std::vector<double>& values, std::int32_t n, std::vector<bool>& ok);

private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

// The start slowness and change limits of nColumns x nz cells (nColumns =
// Nx, or Nx * Ny for 3D layouts, whose columns run x inner, y outer).
// "wrong velocity value found in rasterfile - please check model" for a
// field that is no number or zero.
struct TTomographyStartModel {
  std::vector<float> Slowness, ChangeLimit;
};
bool ReadTomographyStartModel(const TTomographyFileNames& names, std::int32_t nColumns, std::int32_t nz,
                              std::int32_t waveCode, bool fixFirstLayer, const TTomographyClassTables& tables,
                              TTomographyStartModel& model);

// One measured travel time in real raster coordinates (1-based).
struct TTomographyDataLine {
  double Time = 0, Variance = 0;
  double SourceX = 0, SourceY = 0, SourceZ = 0;
  double ReceiverX = 0, ReceiverY = 0, ReceiverZ = 0;
};

// The raster and choices the data reader needs.
struct TTomographyGeometry {
  double XMin = 0, YMin = 0, ZMin = 0, Dx = 1; // scaled
  std::int32_t Nx = 1, Ny = 1, Nz = 1;
  double ModelXOrigin = 0;
  bool DepthFromY = false; // "y-coord.": columns 4 and 7 are the depth
  bool Topography = false;
  const std::vector<std::int32_t>* SurfaceRows = nullptr; // 1-based column
  bool ThreeD = false;
};

// Reads the data file line by line.
class TTomographyDataReader {
public:
  bool Open(const std::string& path);
  void Rewind() { next_ = 0; }
  std::size_t LineCount() const { return lines_.size(); }
  // The next line; bad with its error text ("End of File", "blank line
  // found", "source outside model", "receiver outside model", in 3D also
  // "traveltime <= 0").
  bool Read(const TTomographyGeometry& g, const TTomographyClassTables& tables, TTomographyDataLine& line,
            std::string& error);
  const std::vector<std::string>& Lines() const { return lines_; }

private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

// The curved-ray order: lines sorted by source x, source depth, receiver x
// keys (round((x * scale - min) / dx) + 1), rewritten into the data file
// through a scratch file, and the shot table (1-based first line of every
// shot). False with the system's message when the file cannot be read or
// rewritten (it then stays as it was).
struct TTomographyShotTable {
  std::vector<std::int32_t> FirstLine; // shots 1..n at [0..n-1]
  std::int32_t LargestShot = 0;
};
// beforeRewrite sees the shot table before the file is touched; false from
// it stops with nothing rewritten.
bool SortTomographyDataFile(const std::string& path, const TTomographyGeometry& g, std::int32_t lineCount,
                            TTomographyShotTable& shots,
                            const std::function<bool(const TTomographyShotTable&)>& beforeRewrite = {});

// The run's results for the report.
struct TTomographyReport {
  bool Stopped = false;
  std::int32_t Iterations = 0;
  double Seconds = 0;
  std::int32_t Rays = 0;
  std::int32_t BestIteration = 0;
  double Minimum = 0, Maximum = 0;
  // Per iteration 1..Iterations at [0..]: chi-square, sums and ray count.
  std::vector<double> ChiSquare, SumR, SumAbsR, SumR2;
  std::vector<std::int32_t> Count;
};
std::string TomographyReportText(const TTomographyReport& r);

// Raster texts: model values (real, width 12, 4 decimals) and coverage
// (integers right-aligned in 12), columns of nz values, 10 to a line.
std::string TomographyModelRasterText(const std::vector<float>& slowness, std::int32_t nColumns, std::int32_t nz,
                                      std::int32_t waveCode);
std::string TomographyCoverageRasterText(const std::vector<float>& values, std::int32_t nColumns, std::int32_t nz);

// What the velocity profile needs beyond the record.
struct TTomographyProfileContext {
  std::string DataFile;           // <project>/rohdata/<final-model field>.DAT
  double XMin = 0, ZMin = 0, Dx = 1; // unscaled
  double ModelXOrigin = 0;
  std::string DistanceUnit = "METER"; // DistanceDimension / TimeDimension
  std::string ModelDistanceUnit = "m";
  const std::vector<std::int32_t>* SurfaceRows = nullptr;
  bool ThreeD = false;
  std::int32_t Ny = 1;
  double YMin = 0;
};
// Writes the profile of the model (slowness of nx * ny columns of nz) as a
// profile data file with its parameter file (through scratch names). False
// when it could not be written.
bool WriteTomographyVelocityProfile(const TTomographyProfileContext& c, const TTomographyParameterRecord& p,
                                    const std::vector<float>& slowness, std::int32_t nx, std::int32_t nz);

// Writes text as the whole file (scratch file and rename); false when it
// could not be written.
bool WriteTomographyTextFile(const std::string& path, const std::string& text);
