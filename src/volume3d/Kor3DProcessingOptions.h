// The options of the 3D display-processing dialog that have variables of
// their own (the reconstruction parameters of both volumes); the processing
// modes and changed flags are in Volume3DState, the filter check boxes
// reach the reader through Read3DOptions. Process-global, never stored.
#pragma once
#include <array>
#include <cstdint>

struct TKor3DProcessingOptions {
  // [1..4] nominal frequency, velocity, threshold factors 1 and 2 of the
  // primary; [5..8] the same of the secondary (index 0 unused).
  std::array<float, 9> Volume3DProcessingValues{};
  // Per volume 1, 2: the cell size first; the three others go to the
  // reconstruction unchanged (the second is set 0 when it is chosen).
  std::array<std::array<std::int32_t, 4>, 3> Volume3DCellParams{};
};
inline TKor3DProcessingOptions Kor3DProcessingOptions;
