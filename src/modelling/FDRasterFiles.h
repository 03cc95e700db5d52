// The FD raster text files of a model (MODEL/<name>.FDP, .FDS, .FDD, .FDQ,
// .FDI and the optional further rasters), the FD communication file
// FDEM.DAT that names them for the FD simulator, the check that the rasters
// on disk fit a raster, the model's velocity range and the critical raster
// and time increments, and the copies of ray or tomography ranges into an
// FD record.
//
// A raster file holds slice after slice (3D), column after column, each
// column top row first, ten values a line in right-aligned fields of W
// characters (12, or 8 for network velocity rasters), lines ended by CR LF;
// a new column starts on a new line.
#pragma once
#include "model/ModelParameters.h"
#include "model/TomographyParameters.h"
#include "modelling/ModelRecord.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline constexpr int kRasterValuesPerLine = 10;

// Field width the raster readers cut lines into; set from the file on disk
// by the raster check, and to 12 when a velocity raster is written.
inline std::int32_t RasterFieldWidth = 12;

// value right-aligned in exactly width characters with decimals digits;
// a value too wide for that goes out in exponent form within the field, so
// that a fixed-width reader never sees a shifted field.
std::string RasterField(double value, int width, int decimals);
// A layer number: the rounded value, right-aligned in width characters.
std::string RasterIntegerField(double value, int width);

// One column of n values, ceil(n / 10) lines.
void AppendRasterColumn(std::string& text, const float* values, int n, int width, int decimals);
void AppendRasterIntegerColumn(std::string& text, const float* values, int n, int width);

// Bytes a raster file of (nx + 1) columns of (nz + 1) values in fields of
// width holds, times slices (64-bit: 3D rasters pass 4 GB).
std::int64_t ExpectedRasterFileSize(std::int32_t nx, std::int32_t nz, std::int64_t slices, int width);

// A raster file written under a scratch name and put in place by Commit, so
// that a failed or cancelled run leaves the earlier file as it was.
class TRasterFileWriter {
public:
  TRasterFileWriter() = default;
  ~TRasterFileWriter();
  TRasterFileWriter(const TRasterFileWriter&) = delete;
  TRasterFileWriter& operator=(const TRasterFileWriter&) = delete;
  bool Create(const std::string& target);
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Target() const { return target_; }
  bool Write(const std::string& text);
  // Puts the file in place; false (and nothing changed) when a write failed.
  bool Commit();
  // Drops the scratch file.
  void Abandon();

private:
  std::FILE* file_ = nullptr;
  std::string target_, scratch_;
  bool failed_ = false;
};

// Reads raster columns back, fields of a fixed width cut out of each line.
class TRasterColumnReader {
public:
  bool Open(const std::string& path, int width);
  bool IsOpen() const { return open_; }
  // The next column of n values; false when the file ended first (the
  // values not read are 0).
  bool ReadColumn(float* values, int n);
  // The next `columns` columns of n values each into values (column after
  // column), as that many ReadColumn calls give them; where the file holds
  // them in the layout the writers make (ten fields a line, CR LF), the
  // columns are read side by side on `workers` threads.
  bool ReadColumns(float* values, int n, std::int64_t columns, std::int32_t workers);

private:
  // The whole file; next_ is where the next line starts.
  std::string text_;
  std::size_t next_ = 0;
  int width_ = 12;
  bool open_ = false;
};

// Width of a raster file from its first line: 12 when its length is a
// multiple of 12 (an empty line included), else 8; 12 for a missing file.
int RasterWidthOfFile(const std::string& path);

// <project>/MODEL/<name> + ext.
std::string ModelRasterBase(const std::string& name);

// The lines of FDEM.DAT for model name and output name out.
std::vector<std::string> FDCommunicationLines(const std::string& name, const std::string& out,
                                              const TFDParameterRecord& rec, bool furtherRasters);
// Writes <program>/FDEM.DAT; a file that cannot be made gives the warning
// "error during saving fd-communication file " + path and sets failed.
void WriteFDCommunicationFile(const std::string& name, const std::string& out, const TFDParameterRecord& rec,
                              bool furtherRasters, bool& failed);

// What the check needs of the modelling window.
struct TRasterCheckContext {
  bool Ray3D = false;           // "3D-ray": the slices of the ray record
  std::int32_t RayNy = 0;
  bool FD3D = false;            // "3D-FD": the slices of the FD record
  bool NetworkRayTracing = false; // the ray-tracing type is "network"
  std::string LayerIndexName;   // model name of the .FDI (final model while "Tomo" is down)
};

// Checks the rasters of MODEL/<name> against rec; the first fault is shown
// ("rasterfile ... not found" or "size of rasterfile ... not correct ...")
// and sets failed. The layer-index raster of a network travel-time raster
// is measured with its own width.
void CheckFDRasterFiles(const std::string& name, const TFDParameterRecord& rec, const TRasterCheckContext& ctx,
                        bool& failed);

struct TModelParameterRange {
  float VMin = 1e10f, VMax = -1e10f;
  float PMin[3] = {1e10f, 1e10f, 1e10f};
  float PMax[3] = {-1e10f, -1e10f, -1e10f};
};
// Velocity and parameter ranges over the first 20 point slots of layers
// 1..500; for electromagnetic models with topography vMax at least the
// velocity of light (air).
TModelParameterRange GetModelParameterRange(const TModelRecord& model, std::int32_t waveCode);

float ComputeDeltaTCrit(float dx, float vMax, const TFDParameterRecord& rec);
// dxCrit and dtCrit (0 for fMax <= 0) and the largest wavelength.
void ComputeDeltaXCrit(float& dxCrit, float& dtCrit, float vMin, float vMax, float fMax, float& waveLengthMax,
                       const TFDParameterRecord& rec);

void CopyRayParametersToFDRecord(const TRayParameterRecord& ray, TFDParameterRecord& rec, std::int32_t waveCode);
void CopyTomographyParametersToFDRecord(const TTomographyParameterRecord& tor, TFDParameterRecord& rec,
                                        std::int32_t waveCode);
