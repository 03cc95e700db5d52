// Pick files as surfaces inside the cube display: a volume of the loaded
// volume's size whose cells hold the code (or the file's layer number) of
// the picks that fall into them, each pick marking a small box of cells.
// The cube renderer draws the non-zero cells; while the surfaces are off
// the volume is 1 x 1 x 1.
#pragma once
#include "model/PickSets.h"
#include "volume3d/Volume3DArray.h"

#include <cstdint>
#include <string>
#include <vector>

inline T3DSmallIntArray PickSurfaceVolume;
// The picks of the last surface file read.
inline TotalLineGraphRecord AuxiliaryPicks;
inline std::int32_t AuxiliaryPickCount = 0;

struct TPickSurfaceRequest {
  // With codes only the listed codes are marked, each with its code;
  // without, every pick marks the layer number of its file's header.
  bool UseCode = false;
  std::vector<std::int32_t> Codes;
  // Cells per pick along x, y and z (one of 1, 2, 3, 4, 6, 8).
  std::int32_t FactorX = 2, FactorY = 2, FactorZ = 2;
  // The cube's grid: origin and node spacing, the count from the volume.
  double OriginX = 0, OriginY = 0, OriginZ = 0;
  double IncrementX = 1, IncrementY = 1, IncrementZ = 1;
  // A VaveDov3u volume counts its times downward from ZStart.
  bool DownwardTimes = false;
  double ZStart = 0;
};

// The codes of the user's answer ("1-4", "1,2,4"), at most 5000.
std::vector<std::int32_t> ParsePickSurfaceCodes(const std::string& answer);

// A zeroed volume nx x ny x nz; false (and the volume 1 x 1 x 1) when the
// memory cannot be had.
bool AllocatePickSurfaceVolume(T3DSmallIntArray& volume, std::int32_t nx, std::int32_t ny, std::int32_t nz);
// The surfaces off: the volume back to 1 x 1 x 1.
void DropPickSurfaceVolume(T3DSmallIntArray& volume);

// Marks the box of every pick of the set (later picks overwrite earlier
// ones); cells outside the volume are left alone.
void MarkPickSurfaceCells(const TotalLineGraphRecord& picks, std::int32_t count, const TPickSurfaceRequest& request,
                          T3DSmallIntArray& volume);

// The first cell of the box of a pick at cell i with `factor` cells: i - r div 2
// with r = factor - 1 (the box reaches r mod 2 further on the high side).
std::int32_t PickSurfaceBoxStart(std::int32_t i, std::int32_t factor);
