// The FD record before a raster or an FD run: its raster taken from the
// shown model range, and the checks of the increments, the source and the
// receiver line against the model range and the absorbing boundaries. Each
// failing check shows its error box (Abort) and the checks go on; the
// caller stops its run when one failed.
#pragma once
#include "model/ModelParameters.h"

#include <cstdint>

// The shown range (the zoom) and the model's wave code into the record;
// with dx > 0 dz := dx and Nx, Nz (and Ny with threeD) from the range.
void SetFDRasterFromDisplayRange(TFDParameterRecord& rec, std::int32_t modelWaveCode, float xMin, float xMax,
                                 float zMin, float zMax, bool threeD);

struct TFDCheckContext {
  // The window's "topography" box: a model with topography has no
  // absorbing-boundary margin to keep.
  bool Topography = false;
  // The default distance dimension is "FOOT".
  bool DistanceInFeet = false;
};

// True when a check failed. dx not positive: "space increment <= 0" and
// nothing else. With full also the time increment, the source and the
// receiver line inside the model, the margin of dx from absorbing
// boundaries of seismic models, metres for electromagnetic ones; an
// electromagnetic exploding reflector with a Ricker or digitized signal is
// set to the Kuepper signal with a warning (not a failure), signalReset
// then true.
bool CheckFDParameters(TFDParameterRecord& rec, bool full, const TFDCheckContext& context, bool& signalReset);
