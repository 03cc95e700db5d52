// What the ray runs of the modelling window read from a model raster
// (MODEL/<name>.FDP and .FDI): the per-column rows of the topography, the
// source and the receivers, and the points of a reflecting layer's top;
// and the shot lines of a several-shots file.
#pragma once
#include "model/TomographyParameters.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Per column c (0..Nx) at entry c + 1, 0 = none; rows are 0-based.
struct TRasterColumnRows {
  std::vector<std::int32_t> Topography, Source, Receiver;
};

// Depth types of source and receivers: 0 "value", 1 "topog.", 2..5 the
// first node of that layer.
// Tables sized from Nx (Nx + 2 entries). Unreadable files read as zeros;
// with skip set only cleared tables come back.
TRasterColumnRows ScanRasterColumns(const std::string& rasterName, const TRayParameterRecord& ray,
                                    std::int32_t sourceDepthType, std::int32_t receiverDepthType, bool skip);

// The first node of layer `layer` in every column of MODEL/<name>.FDI:
// points at entries 2..count (1-based column and row), entry 1 unused;
// count 1 means none. At most 50000 points.
struct TReflectorPoints {
  std::vector<std::int32_t> Columns, Rows;
  std::int32_t Count = 1;
};
TReflectorPoints ReadReflectorColumns(const std::string& rasterName, const TRayParameterRecord& ray,
                                      std::int32_t layer);

// One line of a several-shots file: SourceX SourceZ ReceiverXStart
// ReceiverXEnd ReceiverZStart ReceiverZEnd and the name (the rest of the
// line, blanks removed, made one safe name component). nullopt for a line
// without six numbers.
struct TShotLine {
  double SourceX = 0, SourceZ = 0, ReceiverXStart = 0, ReceiverXEnd = 0, ReceiverZStart = 0, ReceiverZEnd = 0;
  std::string Name;
};
std::optional<TShotLine> ParseShotLine(const std::string& line);

inline constexpr std::int32_t kMaxShotsPerRun = 5000;
// The shots of a several-shots file: its lines that hold a shot with a
// name, at most kMaxShotsPerRun; truncated tells that more followed.
std::vector<TShotLine> ShotsOfShotFile(const std::vector<std::string>& lines, bool& truncated);
