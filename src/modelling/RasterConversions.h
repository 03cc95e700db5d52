// Conversions between the FD raster files of a model, profile data files
// (one trace per raster column, one sample per row, both increments the
// raster increment) and the ASCII raster exchange file ASCII/<NAME>.ras.
#pragma once
#include "model/ModelParameters.h"
#include "model/TomographyParameters.h"

#include <cstdint>
#include <string>
#include <vector>

// What the conversions need to name the value unit of a parameter raster.
struct TRasterValueNaming {
  std::int32_t RasterParameterIndex = 0; // 0 p1, 1 p2, 2 p3
  std::int32_t WaveCode = 0;
  std::string ModelDistanceUnit = "m";
};

// Writes the raster file (its .FDR beside it gives the geometry) as the data
// file dataFile with its .PAR; kind 1 is a parameter raster (named by
// naming), others "values". Refused with a message (nothing written) when
// the raster or its .FDR is missing or the .FDR's counts are impossible.
bool ConvertRasterFileToDataFile(const std::string& rasterFile, const std::string& dataFile, std::int32_t kind,
                                 bool threeD, const TRasterValueNaming& naming);

// Every point of the layer that reaches the bottom of its column (by the
// index raster) takes the model value of B, all others the raster value of
// A; written as output with A's header.
bool MixRasterFileWithLayerBoundaries(const std::string& rasterData, const std::string& modelData,
                                      const std::string& indexRaster, const std::string& output);

// <project>/ASCII/<NAME>.ras from <path>/<model>.FDP and its companions
// (a missing companion gives zeros). False when nothing was written.
bool ExportFDRasterToAscii(const std::string& rasterName);

// The five rasters of rasterName's model from an ASCII raster file whose
// counts and increment match model. The rasters are written under scratch
// names and put in place only when the file was read whole ("error during
// reading file " + name otherwise).
bool ImportFDRasterFromAscii(const std::string& asciiFile, const std::string& rasterName,
                             const TFDParameterRecord& model);

// A profile data file (velocities, one trace per raster column) as the
// travel-time raster MODEL/dummy.fdp with its index raster dummy.fdi (1
// everywhere) and dummy.FDR (range from the profile, depth step the trace
// increment, source type -1). rasterName gets the .fdp name. The header
// globals are kept. False, with the message, when the profile cannot be
// read or a raster not written (nothing then replaces the earlier files).
bool ConvertDataFileToDummyRaster(const std::string& dataFile, std::string& rasterName);

// The cells of a tomography result that its rays do not cover are set to 0:
// the covered cells of the coverage profile, the first cell below the
// topography (columnTop[t - 1], 0 without topography) within the rays' x
// range, a top cell bridged between covered top cells, and cells enclosed
// by covered cells above, below, left and right. Both profiles have the
// same traces and samples; the result is rewritten in place when whole.
bool RestrictTomographyModelToCoveredArea(const std::string& coverageFile, const std::string& resultFile,
                                          const std::vector<std::int32_t>& columnTop,
                                          const TTomographyParameterRecord& tor);

// The covering mask of RestrictTomographyModelToCoveredArea: m[t][s]
// (traces t, samples s, 0-based) from the coverage values, the column tops
// and the columns' x inside the rays' range.
std::vector<std::vector<std::uint8_t>> TomographyCoverageMask(const std::vector<std::vector<float>>& coverage,
                                                              const std::vector<std::int32_t>& columnTop,
                                                              const std::vector<bool>& insideRays);
