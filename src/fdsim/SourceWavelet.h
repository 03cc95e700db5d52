// The source signals of an FD run by signal code, sampled at the run's time
// increment. Times are in the record's unit (ns for electromagnetic models,
// ms for seismic ones) and frequencies in cycles per 1000 units (MHz or Hz),
// so a period is 1000 / frequency. Every pulse starts at t = 0 from 0:
//   0 "Kuepper"                 Kuepper pulse of 2 extrema
//   1 "sine"                    one period of the sine
//   2 "Ricker"                  Ricker wavelet centred at one period
//   3 "digitized signal"        the samples the .FDR carries (peak 1)
//   4 "Kuepper 4 Extr. damped"  Kuepper pulse of 4 extrema
//   5 "Kuepper 6 Extr. damped"  Kuepper pulse of 6 extrema
//   6 "sine continuous"         the sine for the whole run
//   7 "Klauder"                 the Klauder wavelet (autocorrelation of a
//                               linear sweep from the minimum to the maximum
//                               frequency), centred at 1.5 / bandwidth
// The pulses' amplitude spectra peak at the nominal frequency (the sines
// have the nominal period; the Klauder wavelet is centred in its band).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TWaveletRequest {
  std::int32_t SignalType = 0;
  double Period = 0;        // 1000 / nominal frequency
  double MinFrequency = 0;  // Klauder
  double MaxFrequency = 0;
  double DeltaT = 0;
  std::int32_t Steps = 0;   // samples wanted: t = 0, dt, ..., (Steps-1) dt
  std::vector<float> Digitized; // signal type 3
};

// The samples, or "" in message and an empty vector when the request cannot
// be met (no frequency, no digitized samples).
std::vector<float> SourceWavelet(const TWaveletRequest& request, std::string& message);

// Frequency of the main lobe (cycles per time unit) for the PML's shift and
// the stability read-outs; 0 when unknown.
double WaveletDominantFrequency(const TWaveletRequest& request);
