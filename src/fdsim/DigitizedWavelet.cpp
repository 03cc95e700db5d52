/*
 * Reads a profile's first trace through the shared header and trace globals and turns it into a
 * wavelet. The order matters: resampling comes before scaling, so the peak is that of the samples
 * handed out.
 */
#include "fdsim/DigitizedWavelet.h"

#include "datafile/KeptHeaderGlobals.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/FDParameterFile.h"
#include "model/HeaderGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "processing/SpectraFilters.h"

#include <algorithm>
#include <cmath>
#include <span>

bool DigitizedWaveletFromProfile(const std::string& dataFile, std::int32_t sourceType, float deltaT,
                                 std::vector<float>& wavelet) {
  wavelet.clear();
  // The window's profile keeps its header: only the trace is wanted here.
  TKeptHeaderGlobals keep;
  if (!platform::FileExists(dataFile)) {
    platform::ShowError("error during reading file " + dataFile);
    return false;
  }
  if (!ReadHeaderAndFirstTrace(dataFile)) return false;
  const std::int32_t samples = std::min<std::int32_t>(Header.SamplesPerTrace, kMaxSamples);
  float dt = Header.TimeIncrement;
  // Written as a negation so that a NaN increment is refused as well.
  if (samples < 1 || !(dt > 0)) {
    platform::ShowError("no samples of the digitized signal in " + dataFile);
    return false;
  }
  if (sourceType == 2) dt /= 2;
  std::int32_t count = samples;
  if (deltaT != 0)
    count = static_cast<std::int32_t>(std::clamp<long double>(
        platform::Round(static_cast<long double>(samples) * dt / deltaT), 0, kMaxWaveletSamples));
  count = std::min<std::int32_t>(count, kMaxWaveletSamples);
  std::vector<float> out(static_cast<std::size_t>(count) + 1, 0.0f);
  // Slot 0 is unused in both buffers: samples run from 1, hence the extra element.
  const std::span<const float> in(TraceIo.TraceSamples.data(), static_cast<std::size_t>(samples) + 1);
  if (deltaT != 0)
    ResampleTraceLinear(in, out, count, deltaT, dt);
  else
    std::copy(in.begin() + 1, in.begin() + 1 + count, out.begin() + 1);
  float peak = 0;
  for (std::int32_t i = 1; i <= count; ++i) peak = std::max(peak, std::fabs(out[static_cast<std::size_t>(i)]));
  // A trace of zeros skips the division by 0.
  if (peak > 0)
    for (float& v : out) v /= peak;
  // Drops slot 0, so the caller's wavelet starts at index 0.
  wavelet.assign(out.begin() + 1, out.end());
  return true;
}
