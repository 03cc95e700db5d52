// The curved-ray travel-time tables of "prestack migration": first-arrival
// times from every source position of the migrated grid (the surface
// positions, or the depth rows of a borehole line) to every point of the
// square travel-time grid, computed once per run on the velocities of
// <project>/VELOC0001.DAT by the first-arrival scheme of traveltimes/, and
// looked up per input trace during the summation. "curved ray fast" runs one
// computation per source on the whole grid; "curved ray slow" one per source
// and row on the grid cut at that row, so that no arrival at a point travels
// through the ground below it.
#pragma once
#include "model/ProcessingStatus.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct TCurvedRayGrid {
  // Grid columns (the migrated traces) and rows (depth 0 down, spacing Dx).
  std::int32_t Nx = 0, Nz = 0;
  double X0 = 0, Dx = 0;
  bool Slow = false;
  bool ShotsAlongDepth = false, ReceiversAlongDepth = false;
  // Where the borehole lines stand.
  double FirstShotX = 0, FirstReceiverX = 0;
  // 5: radar (relative permittivities or velocities per ns), 10: seismic
  // (velocities per second, times in ms).
  std::int32_t UnitCode = 10;
  // Topography: the rows above the depth range, and the surface row of
  // every column (index 1..Nx); empty without topography.
  std::int32_t ExtraRows = 0;
  std::vector<std::int32_t> SurfaceRows;
};

// The tables, in memory or (fast mode without the memory for them) in
// <project>/DUMMYFILE.TIM, one record of Nz times per source and column.
class TCurvedRayTables {
public:
  TCurvedRayTables() = default;
  TCurvedRayTables(const TCurvedRayTables&) = delete;
  TCurvedRayTables& operator=(const TCurvedRayTables&) = delete;
  ~TCurvedRayTables();

  bool InFile() const { return file_ != nullptr; }
  // column[1..Nz] := the times from shot source s (receiver source when
  // receiver is true and receivers lie along depth) to grid column c;
  // zeros for a source or column off the tables.
  void Column(bool receiver, std::int32_t s, std::int32_t c, std::vector<float>& column);
  // Closes and erases the travel-time file, releases the tables.
  void Release();

private:
  friend bool BuildCurvedRayTables(const TCurvedRayGrid&, std::uint64_t, TCurvedRayTables&, TStatusMemo&,
                                   bool&);
  std::size_t Slot(std::int32_t s, std::int32_t c) const;
  TCurvedRayGrid g_;
  std::int32_t shotSources_ = 0, receiverSources_ = 0;
  std::vector<float> shot_, receiver_;
  std::FILE* file_ = nullptr;
  std::string fileName_;
};

// Builds the tables from the velocity file. availableBytes is the process's
// free virtual memory (0: not known). Beyond it, "curved ray fast" keeps the
// times in the travel-time file, "curved ray slow" asks the memory question.
// Cancel (stop set while a progress line is shown) or an error: false, stop
// set, nothing kept.
bool BuildCurvedRayTables(const TCurvedRayGrid& grid, std::uint64_t availableBytes, TCurvedRayTables& tables,
                          TStatusMemo& memo, bool& stop);

// The travel-time file of fast mode.
std::string CurvedRayTimeFileName();

// Moves every trace of the velocity file down by the surface row of its
// column (the air above the surface takes the surface velocity), through a
// scratch file of its own. False (with the system's message) when the file
// cannot be read or rewritten; it is then left as it was.
bool ShiftVelocityFileByTopography(const std::string& velocityFile,
                                   const std::vector<std::int32_t>& surfaceRows);
