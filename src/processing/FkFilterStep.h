// The fk pair of the 2D processing library: "fk spectrum" transforms a
// window of the current profile into the frequency-wavenumber domain and
// writes its amplitude spectrum as a profile (traces are wavenumbers,
// samples frequencies), keeping the complex transform in FkWorkArray; "fk
// filter", run on that spectrum profile, multiplies the transform by the
// mask of the polygon the user picked on it (the edit-value table), rewrites
// the spectrum with the filtered amplitudes, transforms back and writes the
// filtered window of the profile the spectrum came from.
//
// Spectrum trace h (1..nx) shows the wavenumber of column pair FkKxColumn(h)
// (trace nx/2 + 1 is zero wavenumber, negative wavenumbers to its left);
// sample l (1..nt/2) is the modulus at row nt - l + 1.
#pragma once
#include "processing/FkWorkArray.h"
#include "processing/RoutineTable.h"

#include <cstdint>
#include <functional>
#include <string>

struct TFkFilterGlobals {
  // Edge taper of the section reader; no dialog sets it.
  bool FkSectionTaper = false;
  // How the filter reaches the windows: the replot of the 2D window after
  // the spectrum was rewritten, and the image window showing the filtered
  // spectrum (DataFileNames[6] names it; caption kFkSectionCaption). Left
  // empty where no window is shown.
  std::function<void()> ReplotDataAnalysis;
  std::function<void(const std::string& spectrumFile)> ShowFilteredFkSection;
};

inline TFkFilterGlobals FkFilterStep;

// The column pair of spectrum trace h: h - nx/2 above nx/2, h + nx/2 else.
std::int32_t FkKxColumn(std::int32_t h, std::int32_t nx);
// The modulus at row nt - l + 1 of column pair FkKxColumn(h), in single
// precision.
float FkSpectrumAmplitude(const TFkArray& a, std::int32_t h, std::int32_t l, std::int32_t nx,
                          std::int32_t nt);

// "fk spectrum" with the standard arguments: filter values 1..4 are the
// first and last trace and sample of the window; options 1..4 become the
// rounded window.
void FkSpectrum(TTwoDStepArgs& args);

// "fk filter" (also recorded so for "fk filter-sequence"): the standard
// arguments and the spectrum profile's frequency increment and origin, twice
// its sample count (nt), its trace count (nx) and the window of the fk
// spectrum step. Option 3 0 passes the inside of the polygon, any other
// value rejects it; option 4 the taper type; option 5 = 5 the random noise
// suppression (moduli to the power of filter value 4, no mask); options 7
// and 8 the taper half-widths in rows and traces. Refused with a message
// when FkWorkArray does not hold the transform of an nt x nx spectrum.
void FkFilter(TTwoDStepArgs& args, float& FrequencyIncrement, double& FrequencyOrigin, std::int32_t& nt,
              std::int32_t& nx, std::int16_t FirstTrace, std::int16_t LastTrace, std::int16_t FirstSample,
              std::int16_t LastSample);

// Multiplies the fk array by the mask of the edit-value polygon (weight /
// 255 per cell; the conjugate half takes the weight of the mirrored kx).
// With build the polygon is converted into grid indexes (column 1..nx, row
// from the frequency 1..nt/2) and closed by a copy of vertex 1
// (EditValueCount grows by one); without it the indexes and the closing
// vertex of the previous call are used again.
void ApplyFkPolygonMask(TFkArray& FkWorkArray, std::int32_t& nt, std::int32_t& nx, double FrequencyOrigin,
                        float FrequencyIncrement, bool RejectInside, std::int32_t TaperType,
                        std::int32_t HalfWidthRows, std::int32_t HalfWidthTraces, bool Build);

// --- shared with the 2D-Walsh filter and the other fk steps ---

// The header globals of a spectrum profile of nx traces (wavenumbers from
// -dk·nx/2) and nt/2 samples (frequencies from 0 by df) made from the
// profile they describe.
void SetSpectrumHeader(std::int32_t nx, std::int32_t nt, float df, float dk);

// The synthetic header of spectrum trace h in TraceHeader: trace,
// ensemble and sort numbers from h, distance ProfileStart + (h - 1) x
// TraceIncrement, coordinates, gain and times 0 (the spare bytes kept).
void FillSyntheticTraceHeader(std::int32_t h);

// Rewrites the first `traces` traces of the spectrum profile
// DataFileNames[1] (its header in the globals): fill(h, out) puts the new
// samples 1..SamplesPerTrace of trace h into out, and every trace keeps its
// own header. The file is replaced only when the pass is complete; false
// (stop set for a write failure) otherwise.
using TSpectrumTraceFill = std::function<void(std::int32_t h, float* out)>;
bool RewriteSpectrumTraces(std::int32_t traces, float* out, const TSpectrumTraceFill& fill, bool& stop);

// The header globals of a filter's output: the window firstTrace..lastTrace,
// firstSample..lastSample of the input they describe (samples 1..65000,
// traces 1..1048576, start time and start coordinate moved to the window).
void SetFilteredWindowHeader(std::int32_t firstTrace, std::int32_t lastTrace, std::int32_t firstSample,
                             std::int32_t lastSample);

struct TFilterOutput {
  std::string Target;
  // The complete output under its scratch name beside Target, until
  // CommitFilteredOutput puts it in place with its parameter file.
  std::string Scratch;
  // Sums of |input| and |output| for the rescaled copy.
  bool Rescale = false;
  double SumInput = 0;
  double SumOutput = 0;
  std::int32_t Written = 0;
  // Without it the loop writes no status line and draws nothing, but
  // still lets messages run every 50 traces and honours the stop flag.
  bool ShowProgress = true;
};

// Writes the TraceCount output traces (sample(k, r) for r = 1..
// SamplesPerTrace) for o.Target with the headers of input traces firstTrace,
// firstTrace + 1, ... (read in inputFormat with inputSamples samples), with
// the frame's progress tick, into o.Scratch. False (with the message) when
// nothing whole was made; then no scratch file is left.
using TFilteredSample = std::function<float(std::int32_t k, std::int32_t r)>;
bool WriteFilteredTraces(TTwoDStepArgs& args, TFilterOutput& o, std::int32_t firstTrace,
                         std::int32_t inputFormat, std::int32_t inputSamples, const TFilteredSample& sample);
// Puts o.Scratch in place as o.Target together with the parameter file of
// the header globals; a failure leaves the earlier pair as it was. False
// (with the message) when it failed.
bool CommitFilteredOutput(TFilterOutput& o);

// The rows "FkSpectrum" and "FkFilter" of the 2D routine table.
void AddFkFilterRoutines(TTwoDRoutineTable& table);
