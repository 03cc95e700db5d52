// One FD wave simulation on a 2D raster, from the FD record and the raster
// values to the fields step by step: the wave type's scheme (electromagnetic
// TE and TM, acoustic, SH, elastic P-SV), the absorbing strips of the
// boundary code outside the raster, the free surface, the sources (point,
// plane wave, exploding reflector) and the read-out of each output component
// at raster nodes. The file side (which files, what goes into them) is
// fdsim/FdSimRun.
//
// Units as the record has them: electromagnetic models in m and ns with
// relative permittivity, relative permeability and conductivity (S/m);
// seismic models in the model unit and ms with velocities in units per
// second and densities. An exploding reflector runs at half the velocities,
// so that its one-way times are the two-way times of the model.
#pragma once
#include "fdsim/ScalarWave2D.h"
#include "model/ModelParameters.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TElasticWave2D;
class TFdSimulation3D;
class TTraceLoopWorkers;

// Raster values slice after slice, column after column, each column top row
// first (the file order): value (c, r) of slice s at (s * columns + c) *
// rows + r.
struct TFdRasterValues {
  std::int32_t Columns = 0, Rows = 0, Slices = 1;
  std::vector<float> P1, P2, P3; // empty when the wave type has no such raster
  std::vector<float> Strength, Phase; // exploding reflector
};

// Output component names of a record, in file order: EX EY EZ HX HY HZ as
// registered (electromagnetic), WZ and UX as chosen (elastic), PT
// (acoustic), SH (SH).
std::vector<std::string> FdOutputComponents(const TFDParameterRecord& rec);

// The largest and smallest velocity of the rasters (units per time unit of
// the record: m/ns, or model units per ms), zero velocities left out.
void FdVelocityRange(const TFDParameterRecord& rec, const TFdRasterValues& r, double& vMin, double& vMax);

// The exploding-reflector source strength of raster value u: the .FDQ
// value, its sign from the .FDI phase for electromagnetic models.
float FdExplodingStrength(const TFDParameterRecord& rec, const TFdRasterValues& r, std::size_t u);

// False with the message when the source type is none of point, plane
// wave and exploding reflector, or an exploding reflector found no source
// point.
bool FdSourcesAccepted(const TFDParameterRecord& rec, std::size_t sourcePoints, std::string& message);

// Width of the absorbing strips (raster increments, 0 none) and the grading
// order of the PML profile of the record's boundary code.
void FdStripOfBoundary(const TFDParameterRecord& rec, std::int32_t& width, double& order);

// A run of the record's dimension: a 3D record (dimension code 11) goes to
// fdsim/FdSimulation3D, whose read-outs take the slice of the source's y
// (CutY) unless a slice is named.
class TFdSimulation {
public:
  TFdSimulation();
  ~TFdSimulation();
  TFdSimulation(const TFdSimulation&) = delete;
  TFdSimulation& operator=(const TFdSimulation&) = delete;

  // Sets up fields and sources; false with message when the record cannot be
  // run (unknown wave code, no source component, a source outside the raster).
  bool Setup(const TFDParameterRecord& rec, const TFdRasterValues& rasters, const std::vector<float>& wavelet,
             std::string& message);

  // Advances one time step (the source at the new time included).
  void Step(TTraceLoopWorkers* workers);
  std::int32_t StepsDone() const { return step_; }

  // The value of an output component at raster node (column, row); the
  // displacement components of elastic and SH models are the time integral
  // of the particle velocity and are kept for nodes marked by Watch only.
  float Value(const std::string& component, std::int32_t column, std::int32_t row) const;
  float Value(const std::string& component, std::int32_t column, std::int32_t row, std::int32_t slice) const;
  // Marks a node whose displacement is integrated from the start.
  void Watch(std::int32_t column, std::int32_t row);
  // Bytes of the fields and coefficients per grid node, and the grid size.
  std::size_t BytesPerNode() const;
  std::int64_t GridNodes() const;

private:
  struct TMode;
  struct TWatch {
    std::int32_t Column, Row;
    float U[2];
  };
  float RawValue(const std::string& component, std::int32_t i, std::int32_t k) const;
  void Inject(double amount);

  TFDParameterRecord rec_{};
  std::int32_t columns_ = 0, rows_ = 0;
  std::int32_t padLeft_ = 0, padTop_ = 0;
  std::unique_ptr<TScalarWave2D> te_, tm_, scalar_;
  std::unique_ptr<TElasticWave2D> elastic_;
  std::unique_ptr<TFdSimulation3D> three_;
  std::int32_t cutSlice_ = 0;
  std::vector<float> wavelet_;
  struct TSourcePoint {
    std::size_t Index;
    float Weight;
  };
  // Which field of which scheme the source drives, with the sign of the
  // component in that field.
  struct TSourceField {
    std::vector<float>* Field;
    float Sign;
  };
  std::vector<TSourceField> sourceFields_;
  std::vector<TSourcePoint> sourcePoints_;
  std::vector<TWatch> watches_;
  double dt_ = 0;
  std::int32_t step_ = 0;
  float hScale_ = 1; // normalised H to A/m
};
