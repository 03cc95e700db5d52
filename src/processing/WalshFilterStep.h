// The 2D-Walsh pair of the 2D processing library, the Walsh-Hadamard
// counterpart of the fk pair: "2D-Walsh spectrum" writes the Walsh
// coefficients of a window as a profile ("X_Coeff." across, "Y_Coeff."
// down, unit increments) and keeps them in FkWorkArray; "2D-Walsh filter",
// run on that coefficient profile, multiplies them by the mask of the
// edit-value polygon, rewrites the coefficient profile, transforms back and
// writes the filtered window of the profile the coefficients came from.
#pragma once
#include "processing/RoutineTable.h"
#include "processing/WalshWorkArray.h"

#include <cstdint>

// Filter values 1..4 are the window (first and last trace, first and last
// sample); the applied step records them as options 1..4. With showProgress
// false no bar, status line or trace drawing, but messages still run and
// the stop flag is honoured.
void WalshSpectrum2D(TTwoDStepArgs& args, bool showProgress);

// The standard arguments (option 3 0 passes the inside of the polygon,
// option 4 the taper type, filter values 1 and 2 the taper half-widths in
// rows and traces), the slice mode of the time-slice filter (the
// coefficients of the whole slice are computed first), the window of the
// spectrum step, the coefficient profile's trace and sample counts and its
// start time and time increment. Refused with a message when FkWorkArray
// does not hold the coefficients of an nx x ny profile.
void WalshFilter2D(TTwoDStepArgs& args, bool SliceMode, std::int32_t LastSample, std::int32_t FirstSample,
                   std::int32_t LastTrace, std::int32_t FirstTrace, std::int32_t nx, std::int32_t ny,
                   double& StartTime, float& TimeIncrement);

// Multiplies the Walsh array by the mask of the edit-value polygon (column
// clamped to 1..nx, row round((time - origin) / increment) clamped to
// 1..ny, closed by a copy of vertex 1); the grids are given back afterwards.
void ApplyWalshPolygonMask(TFkArray& FkWorkArray, std::int32_t& ny, std::int32_t& nx, bool Build,
                           std::int32_t HalfWidthTraces, std::int32_t HalfWidthRows, std::int32_t TaperType,
                           bool RejectInside, float Increment, double Origin);

// The rows "WalshSpectrum2D" and "WalshFilter2D" of the 2D routine table.
void AddWalshFilterRoutines(TTwoDRoutineTable& table);
