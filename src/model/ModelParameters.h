// What other windows read of the modelling tools' parameter block: the
// wave type of the model, which decides whether its times are counted in
// ms (the seismic codes, 10 and above) or in ns (the electromagnetic ones,
// below 10). Until a model sets it the code is 0, "electromagnetic", as in
// a freshly initialised parameter block.
#pragma once
#include <cstdint>
#include <string>

struct TModelParameterGlobals {
  std::int32_t WaveCode = 0;
};
inline TModelParameterGlobals ModelParameters;

inline std::string ModelTimeUnitText(std::int32_t waveCode) { return waveCode > 9 ? "ms" : "ns"; }
