/*
 * Picks the settings and array of one volume and passes them to the processing library, which
 * reaches the traces through a callback.
 */
#include "volume3d/VolumeProjection.h"

#include "model/ProcessingStatus.h"
#include "processing/Projection3D.h"
#include "volume3d/Kor3DProcessingOptions.h"
#include "volume3d/Read3DData.h"
#include "volume3d/Volume3DState.h"

bool Project3DReconstructVolume(std::int32_t volume, bool flip) {
  T3DSmallIntArray& v = volume == 1 ? Volume3DState.Volume3D : Volume3DState.Volume3DWork;
  const std::size_t w = volume == 1 ? 1 : 2, first = volume == 1 ? 1 : 5;
  const auto& values = Kor3DProcessingOptions.Volume3DProcessingValues;
  const auto& cells = Kor3DProcessingOptions.Volume3DCellParams[w];
  const TProjectionSettings s{cells[0], cells[1], values[first], values[first + 1], values[first + 2], values[first + 3]};
  // The counts change places together with the flip: an array of 50 by 200 traces is passed as nx
  // 200, ny 50.
  const std::int32_t nx = flip ? v.N2() : v.N1(), ny = flip ? v.N1() : v.N2();
  bool& stop = ProcessingStatus.CancelRequested;
  return Project3DReconstructInMemory([&v](std::int32_t i, std::int32_t j) { return v[i][j]; }, nx, ny, v.Ns(), flip,
                                      s, Read3DMemo, stop);
}
