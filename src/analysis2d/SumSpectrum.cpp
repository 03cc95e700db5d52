/*
 * Analyses one line of the 2D window trace by trace: it sums the amplitude spectra over a range
 * and, for the primary line, also builds a histogram or a mean trace. ComputeSumSpectrum opens the
 * line, which fills the global Header, and then takes the range from it. The first pass gathers
 * spectra and amplitude extremes; LowerChartPass reads the file again because the histogram bins
 * need the final extremes. SumSpectrumMax outlives the call, so secondary lines can be scaled to
 * an earlier primary analysis. The two CSV functions work only on the finished result.
 */
#include "analysis2d/SumSpectrum.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/SpectraFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kProgressStep = 500;

std::string ProgressText(std::int32_t trace) {
  return "read data " + std::to_string(trace) + " of " + std::to_string(Header.TraceCount);
}

// Both parameter names must be set before the header is read, and the header must be read before
// the file is opened, because the record length is asked for after it. A failed header read leaves
// the data file unopened.
bool OpenLine(const std::string& data, platform::TBinaryFile& file) {
  const std::string parameters = ParameterFileNameOf(data);
  Header.ParameterFileName = parameters;
  Header.ThirdParameterFileName = parameters;
  ReadFileHeaderRecord(1, 1, 0);
  file.Assign(data);
  return !Header.HeaderReadFailed && file.OpenRead(TraceRecordLength());
}

void RangeOf(const TSumSpectrumOptions& o, TSumSpectrumResult& r) {
  const TDisplayWindows& d = DisplayWindows;
  if (o.UseActualZoom) {
    r.FirstTrace = d.WindowFirstTrace[1];
    r.LastTrace = d.WindowLastTrace[1];
    r.FirstSample = d.WindowFirstSample[1];
    r.LastSample = d.WindowLastSample[1];
  } else {
    r.FirstTrace = 1;
    r.LastTrace = Header.TraceCount;
    r.FirstSample = 1;
    r.LastSample = Header.SamplesPerTrace;
  }
  // Keeps at least one trace and one sample in the range: an unset zoom of 0 to 0 becomes 1 to 1.
  // The upper ends are not limited here; the reading loops stop at the trace count and the sample
  // count.
  r.FirstTrace = std::max(r.FirstTrace, 1);
  r.LastTrace = std::max(r.LastTrace, r.FirstTrace);
  r.FirstSample = std::max(r.FirstSample, 1);
  r.LastSample = std::max(r.LastSample, r.FirstSample);
}

// Zero has no logarithm, so it gets the scale's minimum. Otherwise 1 gives 0 dB and 0.1 gives -20
// dB. Small non-zero values are not limited and can lie below minDb.
float ToDb(float v, int minDb) { return v == 0 ? static_cast<float>(minDb) : 20 * Log10Safe(v); }

std::string Field(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%*.*f", Settings.PickPlaces, Settings.PickDecimalPlaces, v);
  std::string s = buffer;
  // A decimal comma would be read as a column separator in the CSV line, so it becomes a point.
  std::replace(s.begin(), s.end(), ',', '.');
  return s;
}

// The second pass: histogram counts or the sum trace over the range.
void LowerChartPass(platform::TBinaryFile& file, const TSumSpectrumOptions& o, TSumSpectrumResult& r,
                    std::vector<float>& samples, const std::function<void(const std::string&)>& progress) {
  const int ns = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  // The range may reach past the samples held in a trace, so its end is cut to what was really
  // read.
  const int lastSample = std::min(r.LastSample, ns);
  r.Histogram.assign(static_cast<std::size_t>(std::max(o.HistogramNumber, 1)), 0);
  r.SumTrace.assign(static_cast<std::size_t>(std::max(lastSample - r.FirstSample + 1, 0)), 0.0);
  bool firstSum = true;
  for (std::int32_t t = 1; t <= Header.TraceCount; ++t) {
    // Traces before the range are read as well, since each read moves the file on to the next
    // record.
    ReadTraceRecord(file, samples.data(), ns);
    if (TraceIo.TraceReadShort) break;
    if (t < r.FirstTrace || t > r.LastTrace) continue;
    if ((t - r.FirstTrace + 1) % kProgressStep == 0 && progress) progress(ProgressText(t));
    for (int s = r.FirstSample; s <= lastSample; ++s) {
      const double v = samples[static_cast<std::size_t>(s)];
      if (o.ShowHistogram) {
        // Bins count from 1: with Min 0 and BinWidth 2, a value of 5 gives Trunc(2.5) + 1 = 3.
        // Values outside the bins are not counted.
        const std::int64_t bin = platform::Trunc((v - r.Min) / r.BinWidth) + 1;
        if (bin >= 1 && bin <= o.HistogramNumber) {
          std::int64_t& c = r.Histogram[static_cast<std::size_t>(bin - 1)];
          r.LargestCount = std::max(r.LargestCount, ++c);
        }
      } else {
        double& sum = r.SumTrace[static_cast<std::size_t>(s - r.FirstSample)];
        sum += v;
        if (firstSum) r.SumTraceLow = r.SumTraceHigh = sum, firstSum = false;
        r.SumTraceLow = std::min(r.SumTraceLow, sum);
        r.SumTraceHigh = std::max(r.SumTraceHigh, sum);
      }
    }
  }
  if (!o.ShowHistogram) {
    // Both ends belong to the range, so traces 11 to 20 divide the sum by 10.
    const double traces = r.LastTrace - r.FirstTrace + 1;
    for (double& v : r.SumTrace)
      v /= traces;
    r.SumTraceLow /= traces;
    r.SumTraceHigh /= traces;
  }
}

} // namespace

TSumSpectrumResult ComputeSumSpectrum(int inputCode, const TSumSpectrumOptions& o,
                                      const std::function<void(const std::string&)>& progress) {
  TSumSpectrumResult r;
  if (Header.DataFileNames[1].empty()) return r;
  // A code outside 2..4, or one whose slot is empty, falls back to the primary line.
  const bool primary =
      inputCode < 2 || inputCode > 4 || Header.DataFileNames[static_cast<std::size_t>(inputCode)].empty();
  const std::string data = Header.DataFileNames[primary ? 1 : static_cast<std::size_t>(inputCode)];
  platform::TBinaryFile file;
  const bool open = OpenLine(data, file);
  // Has to follow OpenLine, because the full range comes from the trace and sample counts just
  // read.
  RangeOf(o, r);
  if (!open) {
    file.Close();
    platform::ShowError("error during reading file " + data);
    return r;
  }
  r.Analysed = true;
  r.TimeIncrement = Header.TimeIncrement;
  const int ns = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  // 500 samples give an FFT length N of 512 and G = 256 frequencies; a zoom of 4 then shows M =
  // 64. The lower limits keep N at 2 or more and avoid a division by zero.
  r.N = std::max(NextPowerOfTwo(std::max(ns, 1)), 2);
  r.G = r.N / 2;
  r.M = r.G / std::max(o.FrequencyZoom, 1);
  // A secondary line without its own normalisation neither resets nor raises SumSpectrumMax, so it
  // is scaled by the maximum of an earlier analysis.
  const bool ownMax = primary || o.NormalizeSecSpectra;
  if (ownMax) SumSpectrumMax = 0;
  // Samples and spectrum values are used from index 1, hence the extra element.
  std::vector<float> samples(static_cast<std::size_t>(std::max(r.N, kMaxSamples) + 1), 0.0f);
  std::vector<float> input(static_cast<std::size_t>(r.N) + 1), spectrum(static_cast<std::size_t>(r.N) + 1);
  r.Sum.assign(static_cast<std::size_t>(r.G), 0.0);
  // Thins out the single spectra of long lines: 2000 traces keep every fourth one, while fewer
  // than 1000 keep them all.
  const int every = std::max(Header.TraceCount / 500, 1);
  bool extremesStarted = false;
  const int lastSample = std::min(r.LastSample, ns);
  for (std::int32_t t = 1; t <= Header.TraceCount; ++t) {
    ReadTraceRecord(file, samples.data(), ns);
    if (TraceIo.TraceReadShort) break;
    if (t % kProgressStep == 0 && progress) progress(ProgressText(t));
    if (t < r.FirstTrace || t > r.LastTrace) continue;
    if (!extremesStarted) {
      r.Min = r.Max = r.FirstTrace == 1 && ns > 0 ? samples[1] : 0.0;
      extremesStarted = true;
    }
    // The extremes cover all samples of the trace, not just the sample range that goes into the
    // spectrum.
    for (int s = 1; s <= ns; ++s) {
      r.Min = std::min<double>(r.Min, samples[static_cast<std::size_t>(s)]);
      r.Max = std::max<double>(r.Max, samples[static_cast<std::size_t>(s)]);
    }
    // Clearing removes the previous trace and pads the rest of the FFT length with zeros. The
    // range is then moved to the front, so with FirstSample 101 that sample lands in input[1].
    std::fill(input.begin(), input.end(), 0.0f);
    for (int s = r.FirstSample; s <= lastSample; ++s)
      input[static_cast<std::size_t>(s - r.FirstSample + 1)] = samples[static_cast<std::size_t>(s)];
    if (!AmplitudeSpectrum(input, spectrum, r.N, r.Df, Header.TimeIncrement)) continue;
    double single = 0;
    for (int i = 1; i <= r.G; ++i) {
      double& sum = r.Sum[static_cast<std::size_t>(i - 1)];
      sum += spectrum[static_cast<std::size_t>(i)];
      // Amplitudes are not negative, so the sums only grow and the running maximum ends as the
      // maximum of the final sums.
      if (ownMax) SumSpectrumMax = std::max(SumSpectrumMax, sum);
      single = std::max<double>(single, spectrum[static_cast<std::size_t>(i)]);
    }
    // The test for single above 0 skips silent traces, which could not be divided by their own
    // peak.
    if (o.ShowSingleSpectra && single > 0 && t % every == 0) {
      std::vector<float> shown(static_cast<std::size_t>(r.M));
      for (int i = 1; i <= r.M; ++i) {
        const float v = static_cast<float>(spectrum[static_cast<std::size_t>(i)] / single);
        shown[static_cast<std::size_t>(i - 1)] = o.DbScale ? ToDb(v, o.MinDbScale) : v;
      }
      r.SingleSpectra.push_back(std::move(shown));
    }
  }
  // With a maximum of 0 the sums stay as they are: no division and no dB conversion.
  if (SumSpectrumMax > 0) {
    for (double& v : r.Sum) {
      if (o.NormalizeFrequency) v /= SumSpectrumMax;
      if (o.DbScale) v = ToDb(static_cast<float>(v), o.MinDbScale);
    }
  }
  r.BinWidth = (r.Max - r.Min) / std::max(o.HistogramNumber, 1);
  // A constant profile has a bin width of 0 and gets no second pass. If both charts are asked for,
  // LowerChartPass builds the histogram.
  if (primary && r.BinWidth > 0 && (o.ShowHistogram || o.ShowSumTrace)) {
    // The first pass left the file at its end, so the second one must start again at the first
    // trace.
    file.SeekBytes(0);
    LowerChartPass(file, o, r, samples, progress);
  }
  file.Close();
  return r;
}

std::vector<std::string> SumSpectrumCsvLines(const TSumSpectrumResult& r) {
  std::vector<std::string> lines;
  // Entry i stands for the frequency (i - 1) * Df, so the first line is frequency 0.
  for (int i = 1; i <= static_cast<int>(r.Sum.size()); ++i)
    lines.push_back(Field((i - 1) * static_cast<double>(r.Df)) + "," +
                    Field(r.Sum[static_cast<std::size_t>(i - 1)]));
  return lines;
}

std::vector<std::string> LowerChartCsvLines(const TSumSpectrumResult& r, bool histogram) {
  std::vector<std::string> lines;
  if (histogram) {
    for (std::size_t i = 0; i < r.Histogram.size(); ++i)
      lines.push_back(Field(static_cast<double>(i) * r.BinWidth + r.Min) + "," +
                      Field(static_cast<double>(r.Histogram[i])));
  } else {
    // Times count from the start of the trace, not of the range: FirstSample 101 with an increment
    // of 0.5 starts at 50.5.
    for (std::size_t k = 0; k < r.SumTrace.size(); ++k)
      lines.push_back(Field((r.FirstSample + static_cast<double>(k)) * r.TimeIncrement) + "," +
                      Field(r.SumTrace[k]));
  }
  return lines;
}
