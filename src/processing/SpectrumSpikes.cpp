/*
 * Reads the whole profile twice. The first reading averages the amplitude spectra of all traces;
 * the second looks for a spike in each trace, notches it out and repeats on the result until no
 * spike is left or the number of passes is used up. TSpikeFilter does the work on one trace and
 * holds references to the search settings and the profile spectrum, so MeasureProfile must have
 * filled the latter before Pass is called. Each trace is padded with zeros to the transform
 * length.
 */
#include "processing/SpectrumSpikes.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "model/HeaderState.h"
#include "platform/Rounding.h"
#include "processing/SectionWork.h"
#include "processing/SpectraFilters.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <vector>

namespace {

// The profile's mean spectrum, its largest value and the mean amplitude of
// all spectra.
struct TProfileSpectrum {
  std::vector<double> Mean; // [1..N/2]
  double MeanMax = 0;
  double MeanAmplitude = 0;
};

struct TSpikeSearch {
  std::int32_t N = 0;        // transform length
  float Df = 0;              // frequency step
  std::int32_t HalfBand = 0; // b div 2: the local mean's half width in values
  float Width = 0;           // notch width w
  float Threshold = 0;       // filter value 2 in per cent
  bool Normalised = true;    // option 1 = 0
  float TimeIncrement = 0;
};

// Keeps references to both arguments, so they must outlive it. Spectrum needs only the settings
// and may run before the profile is measured; Pass needs the finished mean spectrum.
class TSpikeFilter {
public:
  TSpikeFilter(const TSpikeSearch& s, const TProfileSpectrum& p)
      : s_(s), p_(p), work_(static_cast<std::size_t>(s.N) + 2, 0.0f),
        spectrum_(static_cast<std::size_t>(s.N) + 2, 0.0f) {}

  // The amplitude spectrum of x[1..N] into spectrum_ [1..N/2].
  void Spectrum(const std::vector<float>& x) {
    float df = 0;
    // The transform routine gets a copy because it may write to its input, and Pass still needs x
    // as a time trace for the notch. The returned df is not used, as the settings already hold the
    // step.
    std::copy(x.begin(), x.end(), work_.begin());
    AmplitudeSpectrum(work_, spectrum_, s_.N, df, s_.TimeIncrement);
  }
  const std::vector<float>& Values() const { return spectrum_; }

  // One pass over trace x (samples 1..N, zeros past the trace): true when a
  // spike was found and notched out into out.
  bool Pass(std::vector<float>& x, std::vector<float>& out) {
    Spectrum(x);
    const std::int32_t half = s_.N / 2;
    std::vector<double> y(static_cast<std::size_t>(half) + 1, 0.0);
    for (std::int32_t j = 1; j <= half; ++j)
      y[static_cast<std::size_t>(j)] = spectrum_[static_cast<std::size_t>(j)];
    std::int32_t jp = Peak(y);
    double reference = p_.MeanAmplitude;
    if (s_.Normalised) {
      const double peak = y[static_cast<std::size_t>(jp)];
      // Scales the trace's largest amplitude to that of the mean spectrum, then divides value by
      // value by the mean. A trace shaped like the mean gives 1 everywhere, so larger values stand
      // out from the profile. With a peak of 4 and MeanMax 8, an amplitude of 3 where the mean is
      // 2 becomes 2 * 3 / 2 = 3.
      const double scale = peak > 0 ? p_.MeanMax / peak : 0;
      for (std::int32_t j = 1; j <= half; ++j) {
        const double m = p_.Mean[static_cast<std::size_t>(j)];
        y[static_cast<std::size_t>(j)] = m == 0 ? 0 : scale * y[static_cast<std::size_t>(j)] / m;
      }
      // The division can move the peak: a modest amplitude may be the largest relative to the
      // mean.
      jp = Peak(y);
      double sum = 0;
      for (std::int32_t j = 1; j <= half; ++j)
        sum += y[static_cast<std::size_t>(j)];
      reference = sum * 2 / s_.N;
    }
    // With a threshold of 300 and a reference of 1, the mean around the peak must exceed 3;
    // equality is no spike. A normalised trace of zeros compares 0 with 0 and is left alone.
    if (s_.Threshold * 0.01 * reference >= LocalMean(y, jp)) return false;
    // The band-pass takes a frequency f to value f / df of the spectrum, so
    // jp x df puts the notch on value jp.
    const float fc = static_cast<float>(jp) * s_.Df;
    const float w = s_.Width;
    // In notch mode the corners run plateau, cutoff, cutoff, plateau. For fc = 100 and w = 20 they
    // are 80, 90, 110, 120: removed between 90 and 110, untouched outside 80 to 120.
    return BandpassTraceSpectrum(x, out, s_.N, 1, kBandpassCosTaper, true, fc - w, fc - w / 2, fc + w / 2,
                                 fc + w, 1000.0f * s_.TimeIncrement);
  }

private:
  // The first of equal values wins, and a spectrum of zeros gives position 1, so the result is a
  // valid index.
  std::int32_t Peak(const std::vector<double>& y) const {
    std::int32_t best = 1;
    for (std::int32_t j = 2; j <= s_.N / 2; ++j)
      if (y[static_cast<std::size_t>(j)] > y[static_cast<std::size_t>(best)]) best = j;
    return best;
  }
  // The window is cut at the ends of the spectrum and the sum divided by the values really used:
  // jp = 2 with a half width of 3 averages positions 1 to 5. A half width of 0 gives the peak
  // value itself.
  double LocalMean(const std::vector<double>& y, std::int32_t jp) const {
    double sum = 0;
    std::int32_t count = 0;
    for (std::int32_t j = std::max(jp - s_.HalfBand, 1); j <= std::min(jp + s_.HalfBand, s_.N / 2);
         ++j, ++count)
      sum += y[static_cast<std::size_t>(j)];
    return count > 0 ? sum / count : 0;
  }

  const TSpikeSearch& s_;
  const TProfileSpectrum& p_;
  std::vector<float> work_, spectrum_;
};

// A trace into x[1..ns], zeros after it up to N.
bool ReadPadded(TTwoDStepFiles& files, std::int32_t k, std::vector<float>& x, bool& stop) {
  if (!ReadStepInputTrace(files, k)) {
    TraceReadCutShort(Header.DataFileNames[1], k);
    stop = true;
    return false;
  }
  // The buffer is reused for every trace, so the previous one must be cleared, padding included.
  std::fill(x.begin(), x.end(), 0.0f);
  const std::size_t ns = std::min(static_cast<std::size_t>(files.InputSamples), x.size() - 1);
  std::copy(TraceIo.TraceSamples.begin() + 1,
            TraceIo.TraceSamples.begin() + 1 + static_cast<std::ptrdiff_t>(ns), x.begin() + 1);
  return true;
}

bool MeasureProfile(TTwoDStepFiles& files, TSpikeFilter& filter, const TSpikeSearch& s, TProfileSpectrum& p,
                    bool& stop) {
  const std::int32_t traces = Header.TraceCount, half = s.N / 2;
  p.Mean.assign(static_cast<std::size_t>(half) + 1, 0.0);
  std::vector<float> x(static_cast<std::size_t>(s.N) + 2, 0.0f);
  double total = 0;
  for (std::int32_t k = 1; k <= traces; ++k) {
    if (!ReadPadded(files, k, x, stop)) return false;
    filter.Spectrum(x);
    for (std::int32_t j = 1; j <= half; ++j) {
      p.Mean[static_cast<std::size_t>(j)] += filter.Values()[static_cast<std::size_t>(j)];
      total += filter.Values()[static_cast<std::size_t>(j)];
    }
  }
  // Without traces the means stay 0, and the divisions below are skipped.
  if (traces < 1) return true;
  for (double& m : p.Mean)
    m /= traces;
  p.MeanMax = *std::max_element(p.Mean.begin() + 1, p.Mean.end());
  p.MeanAmplitude = total / (static_cast<double>(traces) * half);
  return true;
}

} // namespace

void FilterSpectrumSpikes(TTwoDStepArgs& a) {
  bool& stop = a.Cancel;
  stop = false;
  if (RefuseOutputOverInput(stop)) return;
  TSpikeSearch s;
  // At least 2, so that the spectrum has one value or more.
  s.N = NextPowerOfTwo(std::max(Header.SamplesPerTrace, 2));
  s.TimeIncrement =
      HeaderState.SavedTimeIncrement > 0 ? HeaderState.SavedTimeIncrement : Header.TimeIncrement;
  s.Df = s.N * s.TimeIncrement > 0 ? 1000.0f / (static_cast<float>(s.N) * s.TimeIncrement) : 0.0f;
  s.Width = a.FilterValue3;
  // The width in spectrum values, halved by integer division. For N = 1024 and 0.5 ns, Df is about
  // 1.95 MHz, so a width of 20 MHz rounds to 10 values and HalfBand is 5, an average over 11
  // values.
  s.HalfBand = s.Df > 0 ? std::max(platform::Round32(s.Width / s.Df), 0) / 2 : 0;
  s.Threshold = a.FilterValue2;
  s.Normalised = a.Option1 == 0;
  const std::int32_t passes = platform::Round32(a.FilterValue1);
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  TProfileSpectrum profile;
  // Bound to the still empty profile, which MeasureProfile fills through the same object.
  TSpikeFilter filter(s, profile);
  if (!MeasureProfile(files, filter, s, profile, stop)) {
    DiscardStepOutput(files);
    return;
  }
  std::vector<float> x(static_cast<std::size_t>(s.N) + 2, 0.0f), out(x.size(), 0.0f);
  for (std::int32_t k = 1; k <= Header.TraceCount; ++k) {
    if (!ReadPadded(files, k, x, stop)) break;
    // No pass (filter value 1 below 1) and no spike leave the trace as it is.
    for (std::int32_t p = 1; p <= passes; ++p) {
      if (!filter.Pass(x, out)) break;
      // Only the trace's own samples go back, so the padding in x stays 0 and what the notch
      // spreads into it does not reach the next pass.
      std::copy(out.begin() + 1, out.begin() + 1 + files.InputSamples, x.begin() + 1);
    }
    WriteStepOutputTrace(files, x.data(), stop);
    ReportTraceProgress(files.Written, stop, a.Memo, a.InputImage, a.OutputImage, files.InputSamples,
                        Header.SamplesPerTrace, x.data());
    if (stop) break;
  }
  EditValueTable.EditValueCount = 0;
  RecordAppliedStep(a);
  CommitStepOutput(files);
}

void AddSpectrumSpikeRoutines(TTwoDRoutineTable& table) {
  table.Routines["FilterSpectrumSpikes"] = FilterSpectrumSpikes;
}
