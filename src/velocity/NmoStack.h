// The CMP panel's NMO processing of a whole line: for each chosen ensemble
// (by the sort numbers of the CMP geometry) a velocity function from the
// loaded model (a *.2DM list of 1D cuts, or a raster of interval or mean
// velocities), and one new profile PROCDATA/<name>.00t: the stacked
// section, the NMO-corrected or inverse-corrected traces, a slant stack, a
// stack at one velocity, a copy with synthetic static residuals, or a stack
// or correction aligned on a pilot trace first (residual statics).
#pragma once
#include "geometry/CmpGeometry.h"
#include "velocity/CmpSorting.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The modes: 0 NMO stack, 1 slant stack, 2 NMO correction, 3 synthetic
// static residuals, 4 stack and 5 correction with the residual correction,
// 6 stack at one constant velocity, 7 inverse NMO correction.
struct TNmoStackRequest {
  std::int32_t Mode = 0;
  // Slant and constant velocities and the slant step, in the shown unit.
  float MinVelocity = 0, MaxVelocity = 0, VelocityStep = 0;
  // "max.timerange for the static residuals correction".
  float ResidualRange = 0;
  std::int32_t MinOffsetNumber = 1, MaxOffsetNumber = 1000000;
  TEnsembleKind Kind = TEnsembleKind::Cmp;
  std::int32_t FirstEnsemble = 1, LastEnsemble = 0, EnsembleStep = 1;
  // With FromList only the ticked ensembles of the range (Checked[0] is
  // ensemble 1) are taken.
  bool FromList = false;
  std::vector<bool> Checked;
  // "lin.decr.": the highest offset number grows from Max div Factor at
  // the first sample to Max at MaxTime ("" for the last sample).
  bool LinearDecrease = false;
  std::int32_t DecreaseFactor = 1;
  std::string DecreaseMaxTime;
};

struct TNmoStackGlobals {
  // The model of "load 2D model": kind 1 a *.2DM list (read into
  // VelocityFunctions), 2 a raster of layer velocities, 3 a raster of mean
  // velocities; 0 none chosen yet.
  std::string NmoModelFileName;
  std::int32_t NmoModelKind = 0;
  // The synthetic residuals of mode 3 (samples, by shot and receiver
  // number, [1..65000]).
  std::vector<float> ShotResiduals, ReceiverResiduals;
  // The output written last.
  std::string OutputFileName;
};
inline TNmoStackGlobals NmoStack;

inline constexpr std::int32_t kMaxResidualNumbers = 65000;

// Runs one mode over the chosen ensembles of g (its data file the current
// line). The name is asked for ("stack"); the header globals describe the
// output afterwards. False unless the output was completed: refusals,
// Cancel of a question and failed files write nothing; a failed write
// stops at once and keeps the traces written (and that count) in the
// output.
bool NmoCorrectAndStack(const TNmoStackRequest& request, TCmpGeometry& g);

// The samples read into one batch of ensembles before the workers correct
// it (0: the default of a few million); tests make batches of single
// ensembles with 1.
void SetNmoStackBatchSamples(std::size_t samples);

// The trace of a line corrected by a velocity function (vel[1..ns], data
// units; 0 leaves a sample as it is) for the signed offset x: out[j] :=
// in[k] with k the sample of t = sqrt(t0^2 + x^2 / v^2). Inverse: every
// in[j] goes to out[k], the larger magnitude winning where several meet.
void NmoCorrectTrace(const float* in, float* out, const float* vel, std::int32_t ns, double dt, double x,
                     bool inverse);
