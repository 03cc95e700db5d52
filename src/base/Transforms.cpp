#include "base/Transforms.h"

#include <array>
#include <cmath>
#include <utility>

namespace {

// One pair of the real-FFT unpacking: the values of complex bin i and its
// mirror, both real transforms use it with their own twiddles.
inline void UnpackPair(std::span<float> data, std::int64_t i, std::int64_t np3, float c1, float c2, float wr,
                       float wi) {
  const std::int64_t i1 = i + i - 1;
  const std::int64_t i2 = i1 + 1;
  const std::int64_t i3 = np3 - i2;
  const std::int64_t i4 = i3 + 1;
  const float h1r = c1 * (data[i1] + data[i3]);
  const float h1i = c1 * (data[i2] - data[i4]);
  const float h2r = -c2 * (data[i2] + data[i4]);
  const float h2i = c2 * (data[i1] - data[i3]);
  data[i1] = h1r + wr * h2r - wi * h2i;
  data[i2] = h1i + wr * h2i + wi * h2r;
  data[i3] = h1r - wr * h2r + wi * h2i;
  data[i4] = -h1i + wr * h2i + wi * h2r;
}

bool IsPowerOfTwo(std::int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

int Log2OfPowerOfTwo(std::int64_t n) {
  int k = 0;
  while ((std::int64_t{1} << k) < n)
    ++k;
  return k;
}

// Bit-reversal reordering of the n complex values of data[1..2n].
void BitReverseOrder(std::span<float> data, std::int64_t n) {
  const std::int64_t last = 2 * n;
  std::int64_t j = 1;
  for (std::int64_t i = 1; i < last; i += 2) {
    if (j > i) {
      std::swap(data[j], data[i]);
      std::swap(data[j + 1], data[i + 1]);
    }
    std::int64_t m = n;
    while (m >= 2 && j > m) {
      j -= m;
      m >>= 1;
    }
    j += m;
  }
}

// The steps of the twiddle recurrence of the butterfly stages and of the
// real-FFT unpacking, by direction and by the log2 of the size. Their
// long-double sines are the same for every transform of a size, so they are
// worked out once, all together (the trace-loop workers transform at once).
struct TTwiddleStep {
  float Wpr = 0, Wpi = 0;
};
constexpr int kTwiddleSizes = 48;
using TTwiddleSteps = std::array<std::array<TTwiddleStep, kTwiddleSizes>, 2>;

TTwiddleStep StepOfAngle(long double theta) {
  const float wtemp0 = static_cast<float>(std::sin(0.5L * theta));
  return {-2.0f * wtemp0 * wtemp0, static_cast<float>(std::sin(theta))};
}

struct TTwiddleTables {
  TTwiddleSteps Butterfly{}, Unpacking{};
  TTwiddleTables() {
    for (int sign = 0; sign <= 1; ++sign) {
      const long double isign = sign == 1 ? 1.0L : -1.0L;
      for (int k = 0; k < kTwiddleSizes; ++k) {
        const long double size = std::ldexp(1.0L, k);
        // A stage's angle is rounded to single precision first.
        const float theta = static_cast<float>(6.28318530717959L / (isign * size));
        Butterfly[static_cast<std::size_t>(sign)][static_cast<std::size_t>(k)] =
            StepOfAngle(static_cast<long double>(theta));
        Unpacking[static_cast<std::size_t>(sign)][static_cast<std::size_t>(k)] =
            StepOfAngle(isign * (3.141592653589793L / size));
      }
    }
  }
};

const TTwiddleTables& Twiddles() {
  static const TTwiddleTables tables;
  return tables;
}

const TTwiddleStep& ButterflyStep(std::int64_t mmax, std::int32_t isign) {
  return Twiddles().Butterfly[isign > 0 ? 1 : 0][static_cast<std::size_t>(Log2OfPowerOfTwo(mmax))];
}

const TTwiddleStep& UnpackingStep(std::int32_t half, bool forward) {
  return Twiddles().Unpacking[forward ? 1 : 0][static_cast<std::size_t>(Log2OfPowerOfTwo(half))];
}

// Danielson-Lanczos butterflies; the twiddle factors run through the
// trigonometric recurrence in single precision.
void Butterflies(std::span<float> data, std::int64_t n, std::int32_t isign) {
  const std::int64_t last = 2 * n;
  std::int64_t mmax = 2;
  while (last > mmax) {
    const std::int64_t istep = 2 * mmax;
    const TTwiddleStep& step = ButterflyStep(mmax, isign);
    const float wpr = step.Wpr;
    const float wpi = step.Wpi;
    float wr = 1.0f;
    float wi = 0.0f;
    for (std::int64_t m = 1; m < mmax; m += 2) {
      for (std::int64_t i = m; i <= last; i += istep) {
        const std::int64_t j = i + mmax;
        const float tempr = wr * data[j] - wi * data[j + 1];
        const float tempi = wr * data[j + 1] + wi * data[j];
        data[j] = data[i] - tempr;
        data[j + 1] = data[i + 1] - tempi;
        data[i] += tempr;
        data[i + 1] += tempi;
      }
      const float wtemp = wr;
      wr = wtemp * wpr - wi * wpi + wr;
      wi = wi * wpr + wtemp * wpi + wi;
    }
    mmax = istep;
  }
}

// Index in the natural (Hadamard) order of the Walsh function with s sign
// changes: the Gray code of s with its bits reversed over the stages.
std::int64_t HadamardIndexOfSequency(std::int64_t s, int stages) {
  std::int64_t gray = s ^ (s >> 1);
  std::int64_t reversed = 0;
  for (int bit = 0; bit < stages; ++bit)
    if (gray & (std::int64_t{1} << bit)) reversed |= std::int64_t{1} << (stages - 1 - bit);
  return reversed;
}

} // namespace

bool ComplexFFT(std::span<float> data, std::int32_t n, std::int32_t isign) {
  if (!IsPowerOfTwo(n) || (isign != 1 && isign != -1)) return false;
  if (static_cast<std::int64_t>(data.size()) < 2 * std::int64_t{n} + 1) return false;
  BitReverseOrder(data, n);
  Butterflies(data, n, isign);
  return true;
}

bool RealFFT(std::span<float> data, std::int32_t n, std::int32_t direction) {
  if (n < 2 || !IsPowerOfTwo(n)) return false;
  if (static_cast<std::int64_t>(data.size()) < std::int64_t{n} + 1) return false;
  const bool forward = direction == 1;
  const std::int32_t half = n / 2;
  const float c1 = 0.5f;
  float c2;
  if (forward) {
    c2 = -0.5f;
    ComplexFFT(data, half, 1);
  } else {
    c2 = 0.5f;
  }
  const TTwiddleStep& step = UnpackingStep(half, forward);
  const float wpr = step.Wpr;
  const float wpi = step.Wpi;
  float wr = 1.0f + wpr;
  float wi = wpi;
  const std::int64_t np3 = std::int64_t{n} + 3;
  // The last pass (i = n/4 + 1) meets the self-paired middle value.
  for (std::int64_t i = 2; i <= n / 4 + 1; ++i) {
    UnpackPair(data, i, np3, c1, c2, wr, wi);
    const float wtemp = wr;
    wr = wtemp * wpr - wi * wpi + wr;
    wi = wi * wpr + wtemp * wpi + wi;
  }
  const float h1r = data[1];
  if (forward) {
    data[1] = h1r + data[2];
    data[2] = h1r - data[2];
  } else {
    data[1] = c1 * (h1r + data[2]);
    data[2] = c1 * (h1r - data[2]);
    ComplexFFT(data, half, -1);
  }
  return true;
}

bool WalshTransform(std::span<float> data, std::int32_t n, std::int32_t inverse) {
  if (!IsPowerOfTwo(n) || static_cast<std::int64_t>(data.size()) < n) return false;
  const int stages = Log2OfPowerOfTwo(n);
  const float scale = inverse == 0 ? 1.0f / static_cast<float>(n) : 1.0f;
  std::vector<float>& w = TransformWork.WalshWork;
  if (static_cast<std::int64_t>(w.size()) < n) w.resize(static_cast<std::size_t>(n));
  for (std::int64_t j = 0; j < n; ++j)
    w[j] = data[j] * scale;
  for (std::int64_t h = 1; h < n; h *= 2) {
    for (std::int64_t c = 0; c < h; ++c) {
      for (std::int64_t r = 0; r <= n - 2 * h; r += 2 * h) {
        const float u = w[r + c];
        const float v = w[r + c + h];
        w[r + c] = u + v;
        w[r + c + h] = u - v;
      }
    }
  }
  for (std::int64_t s = 0; s < n; ++s)
    data[s] = w[HadamardIndexOfSequency(s, stages)];
  return true;
}
