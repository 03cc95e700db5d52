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

// One column at x into columns (for the benchmark and for callers that need
// the values without files).
void RasterizeColumn(const TModelRecord& model, const TFDParameterRecord& rec, const TRasterizeOptions& options,
                     double x, TRasterColumns& columns, TRasterizeResult& result);

// The reflection coefficients of one column (rows 0..Nz; row Nz keeps 0):
// seismic impedance contrast, or the complex electromagnetic coefficient
// from permittivity, permeability and conductivity (conductivities above 5
// S/m taken as 100) at frequency MHz, with its phase.
void ExplodingReflectorColumn(std::int32_t waveCode, float frequency, const float* p1, const float* p2,
                              const float* p3, int n, float* strength, float* phase);
