// The two volumes of the 3D window, their per-volume description, the state
// that describes how the last file came into memory, and the axis
// description of the loaded volume. One instance, `Volume3DState`; a test
// resets it with `Volume3DState = TVolume3DGlobals{}` (ResetVolume3DState
// also releases the volumes).
#pragma once
#include "volume3d/Volume3DArray.h"

#include <array>
#include <cstdint>
#include <string>

struct TVolume3DGlobals {
  T3DSmallIntArray Volume3D;     // volume number 1, the primary
  T3DSmallIntArray Volume3DWork; // volume number 2, the secondary

  // Per volume, indexed by the volume number 1 and 2 (index 0 unused).
  std::array<std::string, 3> Volume3DFileName{};
  std::array<std::int32_t, 3> Volume3DFileFormat{};
  std::array<float, 3> Volume3DValueScale{1, 1, 1};
  std::array<float, 3> Volume3DZStart{};
  std::array<float, 3> Volume3DValueOffset{};
  // 0 none, 1 absolute values, 2 envelope, 3 envelope slices only (primary)
  // or overlay onto the primary (secondary), 4 projection and reconstruction.
  std::array<std::int32_t, 3> Volume3DProcessingMode{};
  std::array<bool, 3> Volume3DProcessingChanged{};
  // 1 or 2 when the volume in memory carries display processing.
  std::array<std::int32_t, 3> Volume3DProcessingState{};
  std::array<float, 3> Volume3DMeanValue{};

  // The last read, primary or secondary.
  std::int32_t Volume3DSizeX = 0;
  std::int32_t Volume3DSizeY = 0;
  // [0] a 3D volume is shown (not a set of 2D lines); [1] all lines of the
  // last profile file had the same trace count.
  std::array<bool, 2> Volume3DInRam{false, true};
  // Set by a scan-tool run that made an envelope file (DataFileNames[2]),
  // which the 3D window then loads as its secondary volume.
  bool ScanToolVolumeLoaded = false;
  float FileTraceIncrement = 0;
  float FileLineIncrement = 0;
  std::string Volume3DXAxisName, Volume3DYAxisName;
  std::int32_t DecimationX = 1, DecimationY = 1, DecimationZ = 1;
  std::int32_t SubdivisionCount = 1, SubdivisionPart = 1;
  bool Max3DSubdivideChosen = false, Max3DRescaleChosen = false;
  bool ShiftSecondFile = false;
  double SecondFileShift = 0;
  std::int32_t SecondFileShiftTraces = 0;
  double SavedProfileStart = 0, SavedProfileCrossStart = 0;
  bool OverlayLoadActive = false;
  bool SlicesFromWorkVolume = false;
  bool LoadReplacedByAdjust = false;
  bool Volume3DLoadError = false;
  // The second volume is shown beside the primary ("Second3DFile").
  bool Second3DFile = false;

  std::int32_t CubeSampleMinX = 1, CubeSampleMinY = 1, CubeSampleMinZ = 1;
  std::int32_t CubeSampleMaxX = 0, CubeSampleMaxY = 0, CubeSampleMaxZ = 0;
  double CubeOriginX = 0, CubeOriginY = 0, CubeOriginZ = 0;
  bool CubeControlsUpdating = false;

  // Axis description of the loaded volume (Actualize3DAxisRanges).
  double Volume3DAxisXStart = 0, Volume3DAxisXEnd = 0;
  double Volume3DAxisYStart = 0, Volume3DAxisYEnd = 0;
  double Volume3DAxisZStart = 0, Volume3DAxisZEnd = 0;
  std::int32_t Volume3DAxisCountX = 0, Volume3DAxisCountY = 0, Volume3DAxisCountZ = 0;
  float Volume3DAxisIncrementX = 0, Volume3DAxisIncrementY = 0, Volume3DAxisIncrementZ = 0;
};

inline TVolume3DGlobals Volume3DState;

// The initial values of the window's set-up, volumes released.
void ResetVolume3DState();

// True for the pair "X"/"Y" (first letters, any case): the first index of
// the volume runs along the traces of a line.
bool TracesRunAlongX(const std::string& profileDirection, const std::string& constantDirection);

// The axis description from the header globals and the sizes of the last read.
void Actualize3DAxisRanges();

// The horizontal range of the primary volume in memory (Volume3DXMin ..
// Volume3DXMax, Volume3DYMin .. Volume3DYMax): the positions of its first
// and last trace and line. False when no volume is in memory.
struct T3DHorizontalExtent {
  double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
};
bool Volume3DHorizontalExtent(T3DHorizontalExtent& extent);

// The cube view's picture of the primary volume, refreshed after every read.
void UpdateCubeVolumeState();
