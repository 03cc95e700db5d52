// A whole run of the FD program korvexfd: the communication file FDEM.DAT
// names the FD parameter file, the rasters and the six output files; the
// run checks them all before the first step, simulates, and puts every
// output in place only when all are complete.
//
// Outputs by the record's output type, one file per output component:
//   3 "single line": a profile (ROHDATA/<out><c>.DAT and .PAR) of one trace
//     per receiver along the receiver line, every XZScaling raster increments;
//   2 "total wavefield": a profile of the whole field every TimeScaling steps,
//     one trace per raster column (every XZScaling), one snapshot after the
//     other ("FD-Snapshots", the snapshot interval as line increment);
//   1 snapshots: ASCII/<out>.P<c>, the field every TimeScaling steps as FD
//     raster text (the layout of the model rasters), snapshot after snapshot;
//   any other: ASCII/<out>.<c>, the snapshots in the "FD-total wavefield"
//     text form the import reads.
// A 3D record (dimension code 11) reads its rasters slice after slice and
// runs the 3D schemes when the grid fits in memory: the line, profile and
// text outputs are taken in the slice of the source's y (CutY), snapshot
// rasters hold every slice.
// Output names must lie in the project's ROHDATA, ASCII or MODEL folder
// (the project is the folder above the MODEL folder of the parameter file).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct TFdRunHooks {
  // After every step that completes a percent (and the last one).
  std::function<void(std::int32_t step, std::int32_t steps)> Progress;
  // Polled every step; true stops the run (nothing is put in place).
  std::function<bool()> Cancelled;
  // Worker threads; 0 one per core.
  std::int32_t Threads = 0;
};

// 0 when every output is complete and in place; otherwise a non-zero code
// with a one-line message and no output under a final name changed:
// 1 foreign or unreadable communication file, or output outside the project,
// 2 parameter file, 3 rasters, 4 the run refused (stability, memory,
// geometry), 5 write failure, 6 cancelled.
int RunFdSimulation(const std::string& communicationFile, const TFdRunHooks& hooks, std::string& message);
