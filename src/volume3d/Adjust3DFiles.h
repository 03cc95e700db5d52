// Two 3D files brought onto one raster: the same trace and line increment,
// the same x and y extent and the same trace sorting. Each file is resampled
// (and expanded across its lines) by a processing sequence, padded with zero
// traces to the common extent, re-sorted when its sorting differs from the
// first file's, and put in place whole; both are then read into memory.
// The panel's edits and memos are held here; the 3D window shows them.
#pragma once
#include "model/ProcessingStatus.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct T3DFileExtent {
  double XFrom = 0, XTo = 0, YFrom = 0, YTo = 0, ZFrom = 0, ZTo = 0;
  double XIncrement = 0, YIncrement = 0, ZIncrement = 0;
  std::int32_t Nx = 0, Ny = 0, Nz = 0;
  // 0 the traces run along x, 1 along y.
  std::int32_t Sorting = 0;
};

struct TAdjustPanel {
  bool Visible = false;
  std::vector<std::string> PrimaryFileInfo, SecondaryFileInfo;
  std::string XStart, XEnd, YStart, YEnd, RasterIncrement;
  std::int32_t ProcessingLabel = 0;
  bool UpdateTraceheaderCoordinates = true;
  TStatusMemo Status;
};
inline TAdjustPanel AdjustPanel;

// What the run asks of the 3D window; unset members do nothing.
struct TAdjustHooks {
  // The second view switched off at the start and on after the read.
  std::function<void(bool checked)> SecondFileChecked;
  // The 3D processing dialog after both files are in memory.
  std::function<void()> Apply3DProcessing;
  // The panel's controls show AdjustPanel again.
  std::function<void()> PanelChanged;
};
inline TAdjustHooks AdjustHooks;

// Header and line count of a 3D data file; false when its parameter file or
// data file cannot be read.
bool Read3DFileExtent(const std::string& dataFile, T3DFileExtent& extent);

// The common raster proposed for a file: line increment / n, n =
// round(line increment / trace increment), cut to tens above 10.
double ProposedRasterIncrement(double lineIncrement, double traceIncrement);

// Zero cells before and after n cells of a file from..to so that the axis
// start..end at inc holds target cells.
struct TZeroCells {
  std::int32_t Lead = 0, Trail = 0;
};
TZeroCells ZeroCells(std::int32_t n, std::int32_t target, double from, double to, double start, double end,
                     double inc);

// Both extents into the memos and the union of them with the proposed raster
// increment into the edits.
void ShowAdjustSelect3DFilesInformations();
// The run over Volume3DFileName[1] and [2].
void AdjustStartClick();

void ResampleAndExpand3DFile(std::string& dataFile, std::int32_t label, std::int32_t& sorting, bool& failed,
                             double increment);
void IncludeZeroTracesIn3DFile(std::string& dataFile, bool& failed, bool flip);

inline constexpr const char* kIncrementNotMultipleMessage =
    "profileincrement must be a multiple of the new traceincrement";
