// One FD wave simulation on a 3D raster ("3D-FD", dimension code 11): the
// wave type's scheme on the 3D staggered grid (electromagnetic Yee with all
// six components, acoustic, SH as the scalar shear wave, elastic
// velocity-stress), the absorbing strips of the boundary code on all six
// sides but a free top, and the sources of the 2D run (point source at
// (SourceX, CutY, SourceZ), plane wave across the raster at the source
// depth, exploding reflector). Units and read-outs as fdsim/FdSimulation.
#pragma once
#include "model/ModelParameters.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TStaggeredWave3D;
class TTraceLoopWorkers;
struct TFdRasterValues;

class TFdSimulation3D {
public:
  TFdSimulation3D();
  ~TFdSimulation3D();
  TFdSimulation3D(const TFdSimulation3D&) = delete;
  TFdSimulation3D& operator=(const TFdSimulation3D&) = delete;

  bool Setup(const TFDParameterRecord& rec, const TFdRasterValues& rasters, const std::vector<float>& wavelet,
             std::string& message);
  void Step(TTraceLoopWorkers* workers);
  // The value of an output component at raster node (column, row) of slice
  // `slice`; displacements (WZ, UX, SH) for watched nodes as in 2D.
  float Value(const std::string& component, std::int32_t column, std::int32_t row, std::int32_t slice) const;
  void Watch(std::int32_t column, std::int32_t row, std::int32_t slice);
  std::size_t BytesPerNode() const;
  std::int64_t GridNodes() const;

  // The bytes a 3D run of this record would take (fields, coefficients and
  // PML memories of the grid with its strips), before anything is set up.
  static double NeededBytes(const TFDParameterRecord& rec);

private:
  struct TWatch {
    std::int32_t Column, Row, Slice;
    float U[2];
  };
  std::size_t GridIndex(std::int32_t column, std::int32_t row, std::int32_t slice) const;

  TFDParameterRecord rec_{};
  std::int32_t columns_ = 0, rows_ = 0, slices_ = 0;
  std::int32_t pad_ = 1, padTop_ = 1;
  std::unique_ptr<TStaggeredWave3D> grid_;
  // Field numbers of the read-outs: EX EY EZ HX HY HZ, or p / vy, or vx vz.
  int field_[6] = {-1, -1, -1, -1, -1, -1};
  struct TSourceField {
    int Field;
    float Sign;
  };
  std::vector<TSourceField> sourceFields_;
  struct TSourcePoint {
    std::size_t Index;
    float Weight;
  };
  std::vector<TSourcePoint> sourcePoints_;
  std::vector<TWatch> watches_;
  std::vector<float> wavelet_;
  double dt_ = 0;
  std::int32_t step_ = 0;
  float hScale_ = 1;
};
