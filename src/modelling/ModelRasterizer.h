// The rasteriser of the layered model: every FD raster, travel-time raster,
// filled model profile and point query of the modelling window goes through
// RasterizeActualModel. A raster point belongs to the layer whose boundary
// lies at or above it; its parameters are the layer's values at the
// boundary plus the layer's gradients times the depth below the boundary.
// The exploding-reflector source strengths (reflection coefficients between
// each point and the point below it) are computed from the written rasters.
#pragma once
#include "model/ModelParameters.h"
#include "modelling/FDRasterFiles.h"
#include "modelling/ModelRecord.h"
#include "platform/BinaryFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TRasterizeOptions {
  float Frequency = 0;          // nominal frequency (MHz for electromagnetic models)
  bool FurtherRasters = false;  // also the six optional rasters (left empty)
  bool WriteCommunicationFile = true; // FDEM.DAT for FD rasters (the window: while "FD" is down)
  bool Paint = false;           // paint every rastered cell (not in profiles and queries)
  bool TravelTimeRaster = false; // velocity .FDP and layer .FDI, no defaults, zero air
  bool ZeroAbove = false;       // zero parameters above the model
  bool FirstCall = true, LastCall = true;
  bool ProfileMode = false;     // a profile data file instead of FD rasters
  bool QueryMode = false;       // only the value at one depth
  bool CellSizeFromScale = false;
  std::int32_t SliceIndex = 0;
  std::int32_t RasterParameterIndex = 0; // 0 p1, 1 p2, 2 p3: profile and query
  std::string LayerIndexName;   // model name of a travel-time .FDI ("" = the raster's)
  std::string ModelDistanceUnit = "m";
  // Fills a cell of w x h pixels at (x, y) in layer-show colour `colour` (1..10).
  std::function<void(int x, int y, int w, int h, int colour)> PaintCell;
  // Called every tenth column with (column, Nx); true cancels the run.
  std::function<bool(int column, int count)> Progress;
  // Statistical fluctuations of the layers that ask for them: makes the
  // fluctuation file of the layer (fileNumber counts those layers from 1)
  // for the raster sizes rounded up to powers of two (ny 0 for a 2D raster);
  // false, its message shown, when that failed. FluctuationFile names the
  // file: one record of nz values a raster column. Without a generator such
  // layers are rastered without fluctuations.
  std::function<bool(const TModelLayerRecord& layer, int fileNumber, int nx, int nz, int ny, float dz, float dx)>
      GenerateFluctuations;
  std::function<std::string(int fileNumber)> FluctuationFile;
};

// Image scales and origin: model units per pixel, model x and z of the data
// origin and its pixel position. In a query ZOrigin is the depth asked for.
struct TRasterizeView {
  float XScale = 0, ZScale = 0;
  double XOrigin = 0, ZOrigin = 0;
  std::int32_t XPixelOffset = 0, ZPixelOffset = 0;
};

struct TRasterizeResult {
  bool Failed = false;
  bool UndefinedParameters = false; // defaults were assumed somewhere
  bool SigmaLimited = false;        // a conductivity of 100 or more was cut
  float QueryValue = 0, QueryLayer = 0;
  float MinValue = 0, MaxValue = 0; // profile mode: smallest non-zero and largest value
};

// The raster files of one run, open across the slice calls of a 3D raster.
struct TRasterizeSession {
  std::unique_ptr<TRasterFileWriter> Files[6]; // FDP FDS FDD FDQ FDI, layer index of a travel-time raster
  std::vector<std::unique_ptr<TRasterFileWriter>> Further;
  std::unique_ptr<platform::TBinaryFile> Data; // profile mode, under DataScratch
  // The fluctuation files of the fluctuation layers, open across the slices.
  std::vector<std::unique_ptr<platform::TBinaryFile>> Fluctuations;
  std::string DataScratch, DataTarget;
  bool Started = false;
  float MinValue = 0, MaxValue = 0;
  bool HaveValue = false;
  bool UndefinedParameters = false, SigmaLimited = false; // over the slices
};

// The parameter columns of one raster column at x (rows 0..Nz), as the
// rasteriser computes them; `columns` carries the previous column in (rows
// without a layer keep it) and the new one out: p1, p2, p3, layer number.
struct TRasterColumns {
  std::vector<float> P[3];
  std::vector<float> Layer;
};

// fileName: model name for FD and travel-time rasters, the data file in
// profile mode. rec.DeltaZ is set to rec.DeltaX unless profile or query.
TRasterizeResult RasterizeActualModel(const TModelRecord& model, const std::string& fileName,
                                      TFDParameterRecord& rec, const TRasterizeOptions& options,
                                      const TRasterizeView& view, TRasterizeSession& session);

// The model's parameter (0 p1, 1 p2, 2 p3) at (x, z) as a raster column at
// x from zFrom to zTo of rows + 1 steps gives it (the mouse read-out of the
// model image: one step a pixel row); 0 for an empty depth range.
float ModelParameterAt(const TModelRecord& model, double x, double z, double zFrom, double zTo, int rows,
                       int parameter);

// One column at x into columns (for the benchmark and for callers that need
// the values without files).
void RasterizeColumn(const TModelRecord& model, const TFDParameterRecord& rec, const TRasterizeOptions& options,
                     double x, TRasterColumns& columns, TRasterizeResult& result);

// The fluctuation layers of a model in layer order: layer number and the
// ratios of the fluctuation sizes of p2 and p3 to that of p1 (0 when p1's
// size is not above 0).
struct TFluctuationLayer {
  int Layer = 0;
  float Ratio2 = 0, Ratio3 = 0;
};
std::vector<TFluctuationLayer> FluctuationLayers(const TModelRecord& model);

// Adds the fluctuation column f of fluctuation layer l to the rows of that
// layer: p1 only where it is positive (LimitFluctuatedColumn then keeps it
// in range), p2 and p3 by their ratios, negative values becoming 0.
void AddFluctuations(TRasterColumns& c, const TFluctuationLayer& l, const float* f, int n);
// With fluctuations in the model every p1 of the column that is not 0 is
// kept to 1..81 for the electromagnetic codes below 5, to at least 1 from
// code 10 on, and to at least 0 otherwise.
void LimitFluctuatedColumn(TRasterColumns& c, int n, std::int32_t waveCode);

// The reflection coefficients of one column (rows 0..Nz; row Nz keeps 0):
// seismic impedance contrast, or the complex electromagnetic coefficient
// from permittivity, permeability and conductivity (conductivities above 5
// S/m taken as 100) at frequency MHz, with its phase.
void ExplodingReflectorColumn(std::int32_t waveCode, float frequency, const float* p1, const float* p2,
                              const float* p3, int n, float* strength, float* phase);
