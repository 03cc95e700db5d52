// The velocity spectrum of the analysed ensemble: a scan over constant
// velocities that measures, along the moveout curve of every velocity, the
// coherence of the ensemble's amplitudes (semblance or unnormalized
// crosscorrelation), or writes the moveout-corrected ensemble itself
// (constant-velocity panels) or its stacks over the neighbouring ensembles
// (constant-velocity stack). The result is an ordinary profile whose traces
// are the velocities, so the window plots it like data; its depth view
// shows the semblance behind the model image.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class TSpectrumMode : std::int32_t { Semblance = 1, Correlation = 2, CvPanel = 3, CvStack = 4 };

// The traces that take part in one scan, with the geometry of their
// moveout curves; sample i of a trace is Traces[k][i], i = 1..Samples.
struct TSpectrumGather {
  std::int32_t Samples = 0;
  double StartTime = 0, Dt = 0;
  std::vector<const float*> Traces;
  // Slant offset per trace, in data distance units.
  std::vector<double> Offsets;
};

// Velocity count of a scan: round((max - min) / step) + 1, 0 for a step <= 0.
std::int32_t SpectrumVelocityCount(double minVelocity, double maxVelocity, double step);

// The coherence of one velocity v (data units) over window n: out[1..Samples]
// the semblance (in [0, 1]) or the crosscorrelation (all cross products over
// the window, negatives 0). heterogeneity[1..Samples] switches on the
// long-offset curve when it is not empty.
void SemblanceAlongHyperbolae(const TSpectrumGather& gather, double v, std::int32_t window, bool correlation,
                              const std::vector<double>& heterogeneity, std::vector<double>& out);

// Vertical heterogeneity per sample from the current model (v_rms^2 /
// v_mean^2 - 1, times factor), shifted down by (round(window / dt) + 1) x 2
// samples; [1..samples].
std::vector<double> ComputeHeterogeneityFunction(std::int32_t samples, double dt, double factor, double window);

struct TVelocitySpectrumGlobals {
  // The output of the last semblance or correlation run (the depth view and
  // the pick marks refer to it).
  std::string SemblanceFileName;
  // The names typed into the raster-name boxes: empty writes the project's
  // scratch profile.
  std::string SemblanceRasterFileName, CVSRasterFileName;
  // Why the last run wrote nothing ("" after a run that wrote its file or
  // ended silently).
  std::string StopReason;
};
inline TVelocitySpectrumGlobals VelocitySpectrum;

struct TSpectrumResult {
  bool Written = false;
  std::string OutputFile;
  // Smallest and largest written value (modes 1 and 2).
  float MinValue = 1e20f, MaxValue = -1e20f;
};

// The run of the "start" button for mode (the tab index) over the ensemble
// of slot 8 with the window's analysis parameters: the whole output profile
// is written under a scratch name and put in place with its parameter file
// only when complete, so a Cancel or a write failure keeps the previous
// spectrum (StopReason says why). Afterwards the header is that of slot 8
// again, and DataFileNames[5] is the spectrum written.
TSpectrumResult ComputeVelocitySpectrum(TSpectrumMode mode);

// The semblance resampled onto depths with the current model's mean
// velocity, written as <project>/DUMMYDA2.DAT (time increment dz, time unit
// the distance unit); "" when there is no semblance file or it cannot be
// converted. The header is that of slot 8 again afterwards.
std::string ConvertSemblanceToDepth();
