// Constant-velocity (Stolt) remapping of an fk spectrum: every wavenumber
// column moves from the recorded frequency axis to the vertical wavenumber
// of the migrated image, weighted by the obliquity factor kz / K. The 2D
// form works on FkWorkArray, the 3D form on FK3DArray; reading and the two
// transforms are the caller's. The velocity is the current step's filter
// value 2 in the velocity unit shown to the user.
#pragma once
#include "model/ProcessingStatus.h"
#include "processing/FkWorkArray.h"

#include <cstdint>
#include <complex>
#include <vector>

// The velocity in data units (distance per time unit of the profile); 0 or
// less when the step's velocity is not positive.
double StoltVelocity();

// One column of nt complex values (column[r - 1] is row r, FFT order)
// mapped for the lateral wavenumber k² = kx² (+ ky²): row r takes the
// value at frequency (v/2)·sqrt(k² + kz²), kz = 2·|j|·df / v, of the same
// sign, interpolated linearly between its two neighbouring source rows,
// times kz / K; rows whose source lies beyond the Nyquist row become 0.
void StoltMapColumn(std::vector<std::complex<float>>& column, double lateralSquared, double v, double df);

// False (array unchanged) when the velocity is not positive, the sample
// axis is empty or the sample interval is not positive.
bool StoltMapFkArray(std::int32_t& PaddedTraces, std::int32_t& PaddedSamples, float& TimeIncrementOut,
                     float& WavenumberIncrement, float& FrequencyIncrement);
// StoltMapFkArray's mapping of a block of columns, for the read that maps
// and transforms back in one sweep (ReadSectionIntoFkArray with a column
// map): the same values column by column. Nothing is mapped where
// StoltMapFkArray would refuse.
TFkColumnMap StoltColumnMap();
// The 3D remapping one y wavenumber after the other; reports every 10 and
// stops at Cancel (CancelRequested stays set, the y wavenumbers not reached
// keep their values).
bool MigrateStolt3DPerKy(std::int32_t& PaddedSamples, std::int32_t& PaddedX, std::int32_t& PaddedY,
                         float& TimeIncrementOut, float& XWavenumberIncrement, float& YWavenumberIncrement,
                         float& FrequencyIncrement, TStatusMemo& Memo);
