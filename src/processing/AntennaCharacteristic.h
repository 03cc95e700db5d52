// "fk-antenna char.": the radiation pattern of a radar antenna applied in
// the frequency-wavenumber domain. Each fk coefficient is a plane wave whose
// angle follows from its apparent velocity f / k and the medium velocity
// (filter value 1); the step multiplies it by the antenna's amplitude at
// that angle (option 1 = 1), divides by it (option 1 = 2, a correction of
// the pattern), or writes the pattern itself as an f-kx image for the
// profile's geometry (option 1 = 0, "show spect."). Option 2 = 1 chooses
// the angle by arctangent ("lin.interpol."), else by arcsine.
#pragma once
#include "processing/FkWorkArray.h"
#include "processing/RoutineTable.h"

#include <array>
#include <cstdint>
#include <utility>

// 37 rows (angle in radians, relative amplitude) from -90 to +90 degrees.
using TAntennaPatternTable = std::array<std::pair<float, float>, 37>;
const TAntennaPatternTable& AntennaPatternTable();
// The amplitude at angle theta: linear between rows, the straight line of
// the two end rows beyond them.
float AntennaAmplitude(const TAntennaPatternTable& table, double theta);

// Multiplies the fk array in place (column pairs nx/2 and nx/2 + 1 are left
// as they are). Dividing takes 1 / amplitude where |f/k| reaches the limit
// (v/2, or v/4 with linearAngle) and 0 for slower coefficients.
void ApplyAntennaPattern(std::int32_t nx, std::int32_t nt, bool divide, bool linearAngle, float dk, float df,
                         float v, TFkArray& a);

void FkAntennaCharacteristic(TTwoDStepArgs& args);

void AddAntennaCharacteristicRoutines(TTwoDRoutineTable& table);
