// Where the migrations and the time-depth conversion take their velocities
// and the ground surface from: a constant, the 2D model list, the velocity
// adaptations, or a velocity raster (a profile whose samples are velocities
// or relative permittivities, time- or depth-sampled); and the topography
// table of the topography migration.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr std::int32_t kMaxTopographyPoints = 65000;

struct TModelCutBracket;

// What the raster's parameter file says.
struct TVelocityRaster {
  std::string DataFile;
  std::int32_t Traces = 0, Samples = 0;
  double ProfileStart = 0, StartValue = 0;
  float TraceIncrement = 0, VerticalIncrement = 0;
  std::int32_t FormatCode = 1, RecordLength = 0;
  std::string VerticalUnit;
  bool DepthSampled() const { return VerticalUnit == "METER" || VerticalUnit == "FOOT"; }
};

// Reads the raster's parameter file; the header globals are kept around the
// read. False (nothing shown) when it cannot be read or describes no usable
// raster (no traces, no samples, more than 65000 samples).
bool ReadVelocityRasterHeader(const std::string& dataFile, TVelocityRaster& raster);

// One trace of velocities per data sample, in distance per data time unit:
// source 0 the model cuts at x, 1 the adaptations, 2 a raster, 3 a raster of
// interval velocities, 4 a constant. Set up once per run with Prepare (false
// when the source cannot be used; the message has been shown), then
// BeginTrace(x) per output trace and At(i) per data sample i (1..n).
class TMigrationVelocity {
public:
  // samples and the time axis of the data (t_i = start + (i - 1) dt);
  // rasterFile names the raster of sources 2 and 3.
  bool Prepare(std::int32_t source, float constantVelocity, std::int32_t samples, double start, double dt,
               const std::string& rasterFile);
  void BeginTrace(double x);
  float At(std::int32_t i) const {
    return i >= 1 && i <= samples_ ? trace_[static_cast<std::size_t>(i)] : 0.0f;
  }
  bool Constant() const { return source_ == 4; }
  const TVelocityRaster& Raster() const { return raster_; }

private:
  void RasterTrace(double x);
  std::int32_t source_ = 4, samples_ = 0;
  double start_ = 0, dt_ = 0;
  float factor_ = 1, constant_ = 0;
  TVelocityRaster raster_;
  std::vector<float> trace_, rasterSamples_;
  // The cuts bracketing the last position, kept for one run's sweep.
  std::shared_ptr<TModelCutBracket> bracket_;
};

struct TTopographyTable {
  std::vector<float> X, Y, Z;
};

// Reads x y z lines (anything after the third number is skipped; a line of
// fewer numbers ends the table) of at most 65000 points, z negated for
// depths. False, with the message and stop set, when the file cannot be
// opened or holds no point; a full table gives the warning and goes on.
bool ReadTopographyTable(const std::string& fileName, bool depths, TTopographyTable& table, bool& stop);

// The elevation at (x, y) from the nearest point of each quadrant, weighted
// by inverse distance (squared distance with squaredDistance); a point at
// (x, y) gives its own elevation.
float InterpolateSurfaceElevation(const TTopographyTable& table, double x, double y, bool squaredDistance);
