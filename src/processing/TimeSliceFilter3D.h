// Two-dimensional filters ("speckle filter", "2D-Walsh filter") applied to
// every time slice of a 3D data file (parallel lines one after the other, a
// line being a run of traces with one ensemble number): each slice is
// written as the small profile DUMMYDAT.DAT, filtered into DUMMYDA1.DAT and
// read back; the volume is then written with the input's trace headers.
#pragma once
#include "processing/RoutineTable.h"

#include <cstdint>

// A volume of Nx positions, Ny lines and ns samples as [slice][x][y].
struct TTimeSliceVolume {
  std::int32_t Nx = 0, Ny = 0, Ns = 0;
  const float* Values = nullptr;
  float At(std::int32_t slice, std::int32_t x, std::int32_t y) const { // all from 1
    return Values[(static_cast<std::size_t>(slice - 1) * static_cast<std::size_t>(Nx) + static_cast<std::size_t>(x - 1)) *
                      static_cast<std::size_t>(Ny) +
                  static_cast<std::size_t>(y - 1)];
  }
};

// Writes time slice `slice` (from 1) of the volume as <project>/DUMMYDAT.DAT
// with DUMMYDAT.PAR: Nx traces of Ny samples, trace l at distance (l - 1) dx,
// the sample interval dy, start time y0, x start x0, in the current sample
// format. The header globals and the output names are as before afterwards;
// a failed write ends the loop (reported by the trace writer).
void Write3DCutToDummyDataFile(const TTimeSliceVolume& volume, std::int32_t slice, float dx, float dy, float x0,
                               float y0);

// The step: extract (with cutNumber) only loads the volume and writes that
// time slice with Write3DCutToDummyDataFile.
void FilterTimeSlices3D(TTwoDStepArgs& args, bool extract = false, std::int32_t cutNumber = 0);

// The spectrum of "2D-Walsh filter" on a 3D file ("use 3D-data"): the first
// time slice of the 3D file in DataFileNames[1] is written as DUMMYDAT.DAT
// and becomes the input, its header loaded and the step's window its whole
// extent (filter values 1, traces, 1, samples). False when the volume could
// not be read or the user stopped; the input is then as before.
bool UseFirstTimeSliceAsSpectrumInput(bool& cancel);

void AddTimeSliceFilter3DRoutines(TTwoDRoutineTable& table);
