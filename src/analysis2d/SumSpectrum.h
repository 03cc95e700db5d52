// The sum spectrum, single spectra, amplitude histogram and sum trace of a
// line shown in the 2D window over a range of traces and samples (the
// whole profile or window 1's zoom), read trace by trace from its file, and
// their CSV exports. The window (windows/analysis2d/HistogramForm) mirrors
// its options here and draws the result.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TSumSpectrumOptions {
  bool UseActualZoom = false;
  bool NormalizeFrequency = true;
  bool DbScale = false;
  std::int32_t MinDbScale = -40;
  bool ShowSingleSpectra = false;
  bool NormalizeSecSpectra = true;
  // The track bar: the chart shows G div this many frequencies.
  std::int32_t FrequencyZoom = 1;
  bool ShowHistogram = false;
  bool ShowSumTrace = false;
  std::int32_t HistogramNumber = 50;
};

struct TSumSpectrumResult {
  // False when nothing was analysed (no primary line, or the file could not
  // be opened, which has been reported).
  bool Analysed = false;
  std::int32_t FirstTrace = 1, LastTrace = 0, FirstSample = 1, LastSample = 0;
  // FFT length, spectrum length and shown length; frequency step.
  std::int32_t N = 0, G = 0, M = 0;
  float Df = 0;
  // G values after normalisation and dB conversion.
  std::vector<double> Sum;
  // The single spectra drawn (M values each, normalised and in dB as asked).
  std::vector<std::vector<float>> SingleSpectra;
  // Amplitude extremes and the histogram's bin width (not above 0 for a
  // constant profile: no histogram and no sum trace then).
  double Min = 0, Max = 0, BinWidth = 0;
  std::vector<std::int64_t> Histogram;
  std::int64_t LargestCount = 0;
  // The mean trace over the range and its extremes.
  std::vector<double> SumTrace;
  double SumTraceLow = 0, SumTraceHigh = 0;
  float TimeIncrement = 0;
};

// The largest sum-spectrum value of the last primary analysis; the
// secondary lines are scaled by it unless each is normalised on its own.
inline double SumSpectrumMax = 0;

// inputCode 0, 1 or -1 the primary line, 2..4 the line of that slot. Reads
// the line's parameter file into the header globals. progress gets the
// "read data i of n" texts every 500 traces.
TSumSpectrumResult ComputeSumSpectrum(int inputCode, const TSumSpectrumOptions& options,
                                      const std::function<void(const std::string&)>& progress = {});

// The CSV lines: frequency and sum value for all G frequencies; lower bin
// edge and count; or time and mean value.
std::vector<std::string> SumSpectrumCsvLines(const TSumSpectrumResult& r);
std::vector<std::string> LowerChartCsvLines(const TSumSpectrumResult& r, bool histogram);
