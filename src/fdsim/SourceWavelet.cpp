#include "fdsim/SourceWavelet.h"

#include <algorithm>
#include <cmath>

namespace {

// A Kuepper pulse of n extrema over a length of n half periods has its
// amplitude spectrum peak a little above 1 / period; the length is
// stretched by that factor so that the peak lies at the nominal frequency.
double Kuepper(double t, double period, int extrema) {
  const double stretch = extrema == 2 ? 1.0895 : extrema == 4 ? 1.138 : 1.1145;
  const double length = extrema * period / 2 * stretch;
  if (t < 0 || t > length) return 0;
  const double u = M_PI * t / length;
  return std::sin(extrema * u) - extrema / (extrema + 2.0) * std::sin((extrema + 2) * u);
}

double Ricker(double t, double period) {
  const double a = M_PI * (t - period) / period;
  return (1 - 2 * a * a) * std::exp(-a * a);
}

// The Klauder wavelet of a sweep f1..f2 of length 20 / (f2 - f1), cut to
// three lobes of the envelope on either side with a cosine taper.
double Klauder(double t, double f1, double f2) {
  const double band = f2 - f1;
  const double half = 3 / band;
  const double tau = t - half;
  if (std::fabs(tau) >= half) return 0;
  const double sweep = 20 / band, rate = band / sweep, centre = (f1 + f2) / 2;
  const double x = M_PI * rate * tau;
  const double envelope = std::fabs(x) < 1e-12 ? sweep - std::fabs(tau) : std::sin(x * (sweep - std::fabs(tau))) / x;
  const double taper = std::cos(M_PI / 2 * tau / half);
  return envelope / sweep * std::cos(2 * M_PI * centre * tau) * taper * taper;
}

} // namespace

double WaveletDominantFrequency(const TWaveletRequest& r) {
  if (r.SignalType == 7) return r.MaxFrequency > r.MinFrequency ? (r.MinFrequency + r.MaxFrequency) / 2000 : 0;
  return r.Period > 0 ? 1 / r.Period : 0;
}

std::vector<float> SourceWavelet(const TWaveletRequest& r, std::string& message) {
  message.clear();
  std::vector<float> w(static_cast<std::size_t>(std::max(r.Steps, 0)), 0.0f);
  if (r.SignalType == 3) {
    if (r.Digitized.empty()) {
      message = "no samples of the digitized signal in the FD-parameter file";
      return {};
    }
    std::copy_n(r.Digitized.begin(), std::min(r.Digitized.size(), w.size()), w.begin());
    return w;
  }
  if (r.SignalType == 7) {
    if (!(r.MinFrequency > 0) || !(r.MaxFrequency > r.MinFrequency)) {
      message = "Klauder signal needs a minimum frequency above 0 and below the maximum frequency";
      return {};
    }
  } else if (!(r.Period > 0)) {
    message = "no nominal frequency of the signal";
    return {};
  }
  if (r.SignalType < 0 || r.SignalType > 7) {
    message = "unknown signal type " + std::to_string(r.SignalType);
    return {};
  }
  for (std::size_t n = 0; n < w.size(); ++n) {
    const double t = static_cast<double>(n) * r.DeltaT;
    double v = 0;
    switch (r.SignalType) {
    case 0: v = Kuepper(t, r.Period, 2); break;
    case 1: v = t <= r.Period ? std::sin(2 * M_PI * t / r.Period) : 0; break;
    case 2: v = Ricker(t, r.Period); break;
    case 4: v = Kuepper(t, r.Period, 4); break;
    case 5: v = Kuepper(t, r.Period, 6); break;
    case 6: v = std::sin(2 * M_PI * t / r.Period); break;
    case 7: v = Klauder(t, r.MinFrequency / 1000, r.MaxFrequency / 1000); break;
    default: break;
    }
    w[n] = static_cast<float>(v);
  }
  return w;
}
