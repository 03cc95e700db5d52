// "semblance" and "3D-semblance": a coherence section of a zero-offset
// profile or a 3D file of parallel lines. Every output sample combines the
// amplitudes along the diffraction hyperbola of that sample, over an
// aperture of neighbouring traces (and lines), into their semblance or into
// the unnormalised sum of cross products, with the sign of the input sample.
#pragma once
#include "processing/RoutineTable.h"

#include <cstdint>
#include <vector>

struct TSemblanceGeometry {
  std::int32_t Samples = 0, Positions = 0, Lines = 1; // cube extents
  float Dt = 1, Dx = 1, Dy = 1;                       // time, trace and line increments
  float Velocity = 0;                                 // in distance units per time unit
  float DistanceUnitsPerBase = 1;
  std::int32_t S = 0, T = 0; // half apertures in traces and lines
};

// The data cube of the step and the hyperbola sums over it. Hyperbola
// indexes come from a table of 32-bit entries (so traces of more than 32767
// samples are summed in full) or, with useTable false, are computed per point.
class TSemblanceCube {
public:
  TSemblanceCube(const TSemblanceGeometry& g, bool useTable);
  float& At(std::int32_t sample, std::int32_t position, std::int32_t line); // all from 1
  float Sample(std::int32_t sample, std::int32_t position, std::int32_t line) const;
  // out[1..Samples] := mode 0 semblance, 1 unnormalised correlation, of the
  // hyperbolas centred at (position, line); no sign applied yet.
  void ComputeTrace(std::int32_t mode, std::int32_t position, std::int32_t line, float* out) const;
  // The sample index of the hyperbola at offset (k, l) and sample n; 0 when
  // it lies beyond any trace.
  std::int32_t DiffractionIndex(std::int32_t k, std::int32_t l, std::int32_t n) const;

private:
  TSemblanceGeometry g_;
  std::vector<float> cube_;
  std::vector<std::int32_t> table_; // by |k|, |l|, n
};

// The step routine: option 1 mode, option 2 envelope, option 3 3D file,
// option 4 "norm to 1"; filter values velocity, aperture width, envelope
// frequency. The output is in format 1.
void SemblanceSection(TTwoDStepArgs& args);

void AddSemblanceRoutines(TTwoDRoutineTable& table);
