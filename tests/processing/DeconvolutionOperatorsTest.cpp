// The Wiener-filter routines against independent references (scipy's
// Toeplitz solver, numpy's least squares and correlation; the table and the
// script that writes it are in data/), and the correlation routines of the
// "crosscorrelation" step against each other.
#include "datafile/FileHeader.h"
#include "processing/DeconvolutionOperators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Values = std::vector<double>;

// The reference arrays by name, each from index 1 (element 0 unused).
const std::map<std::string, Values>& Reference() {
  // The lambda runs on the first call only, so the file is read once and references into the map
  // stay valid for later calls. A file that cannot be opened gives an empty table, which shows up
  // as a failed lookup in Ref.
  static const std::map<std::string, Values> table = [] {
    std::map<std::string, Values> rows;
    std::ifstream in(std::string(KORVEX_SOURCE_DIR) + "/tests/processing/data/deconvolution_reference.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string name;
      fields >> name;
      // The leading 0.0 puts the first number of the line at index 1, the base the routines under
      // test use.
      Values v{0.0};
      double x = 0;
      // Reading ends at the end of the line or at the first field that is not a number.
      while (fields >> x)
        v.push_back(x);
      rows[name] = v;
    }
    return rows;
  }();
  return table;
}

// An unknown name fails the running test without stopping it and returns a one-element array.
// Count is then 0, so a caller must check the length before it indexes from 1.
const Values& Ref(const std::string& name) {
  const auto it = Reference().find(name);
  EXPECT_NE(it, Reference().end()) << name;
  static const Values empty{0.0};
  return it == Reference().end() ? empty : it->second;
}

// The number of usable values: {0, 14, 23} gives 2.
int Count(const Values& v) { return static_cast<int>(v.size()) - 1; }

// Element 0 is converted too, so the indices stay the same.
std::vector<float> Singles(const Values& v) { return std::vector<float>(v.begin(), v.end()); }

} // namespace

TEST(DeconvolutionOperatorsTest, LevinsonRecursionSolvesTheToeplitzSystemAndGivesTheOperator) {
  const Values& r = Ref("levinson_r");
  const Values& g = Ref("levinson_g");
  const int n = Count(r);
  // The arrays below hold 6 values plus the unused element 0. A table row of another length has to
  // stop the test here, before the recursion runs on them.
  ASSERT_EQ(n, 6);
  Values a(7, 0.0), f(7, 0.0);
  LevinsonRecursion(n, r, g, a, f);
  for (int i = 1; i <= n; ++i) {
    EXPECT_NEAR(f[i], Ref("levinson_f")[i], 1e-10) << i;
    EXPECT_NEAR(a[i], Ref("levinson_a")[i], 1e-10) << i;
  }
}

TEST(DeconvolutionOperatorsTest, LevinsonRecursionWithoutZeroLagOnlySetsTheLeadingOne) {
  const Values r{0, 0, 0.5, 0.2};
  const Values g{0, 1, 2, 3};
  // The 7s and 9s are markers: with r[1] = 0 there is no system to solve, so a[1] becomes 1 and
  // every other element must keep its marker.
  Values a{0, 7, 7, 7}, f{0, 9, 9, 9};
  LevinsonRecursion(3, r, g, a, f);
  EXPECT_EQ(a, (Values{0, 1, 7, 7}));
  EXPECT_EQ(f, (Values{0, 9, 9, 9}));
}

TEST(DeconvolutionOperatorsTest, ShiftedRightHandSidesAreSolvedAsByAFreshRecursion) {
  const Values& r = Ref("levinson_r");
  const int n = Count(r);
  // A stream of right-hand sides, each the previous one moved down by one
  // lag with a new first value.
  const double incoming[] = {0.3, -1.2, 0.05, 2.0, 0.0, -0.7, 0.9};
  Values g = Ref("levinson_g"), a(7, 0.0), f(7, 0.0);
  LevinsonRecursion(n, r, g, a, f);
  for (double first : incoming) {
    // Running downwards reads each value before it is overwritten; upwards, g[1] would be copied
    // into every element.
    for (int k = n; k >= 2; --k)
      g[k] = g[k - 1];
    g[1] = first;
    // f goes in as the solution for the previous right-hand side and comes out as the one for the
    // new g. Rounding errors can therefore build up over the seven rounds, and the tolerance is
    // wider than for a single recursion.
    UpdateShiftedSolution(n, g, f, r, a);
    // The comparison run gets its own operator array, so that the a used by the updates is not
    // overwritten.
    Values fresh(7, 0.0), operatorCopy(7, 0.0);
    LevinsonRecursion(n, r, g, operatorCopy, fresh);
    for (int i = 1; i <= n; ++i)
      EXPECT_NEAR(f[i], fresh[i], 1e-9) << "new first value " << first << ", i " << i;
  }
}

TEST(DeconvolutionOperatorsTest, OptimumLagShapingFilterMatchesTheLeastSquaresReference) {
  const Values& B = Ref("shaping_B");
  const Values& D = Ref("shaping_D");
  const int LA = 4, LB = Count(B), LD = Count(D);
  // The filter output has LA + LB - 1 samples, and sliding LD desired samples across it with at
  // least one sample of overlap gives (LA + LB - 1) + LD - 1 lags.
  const int lags = LA + LB + LD - 2;
  Values A(LA + 1, 0.0), space(3 * LA + 1, 0.0), errors(lags + 1, 0.0), actual(LA + LB, 0.0);
  std::int32_t lagCount = 0, bestLag = 0, LC = 0;
  LevinsonSolve(B, D, A, lagCount, bestLag, LC, LA, LD, LB, space, errors, actual);
  EXPECT_EQ(LC, 8);
  ASSERT_EQ(lagCount, Count(Ref("shaping_errors")));
  for (int l = 1; l <= lagCount; ++l)
    EXPECT_NEAR(errors[l], Ref("shaping_errors")[l], 1e-9) << "lag " << l;
  EXPECT_EQ(bestLag, static_cast<int>(Ref("shaping_best_lag")[1]));
  for (int i = 1; i <= LA; ++i)
    EXPECT_NEAR(A[i], Ref("shaping_A")[i], 1e-9) << i;
  // The actual output is the filter convolved with the input wavelet.
  Values expected(LA + LB, 0.0);
  // The lengths come in the opposite order to the arrays: LB belongs to the second array, LA to
  // the first.
  ConvolveDoubleArrays(A, B, expected, LB, LA);
  for (int i = 1; i < LA + LB; ++i)
    EXPECT_DOUBLE_EQ(actual[i], expected[i]);
}

TEST(DeconvolutionOperatorsTest, SameInputAndDesiredWaveletGiveOneCoefficientAtTheWaveletsOwnLag) {
  const Values w{0, 0.4, 1.0, -0.5, 0.2};
  const int LA = 1, LB = 4, LD = 4;
  Values A(2, 0.0), space(4, 0.0), errors(LA + LB + LD - 1, 0.0), actual(LA + LB, 0.0);
  std::int32_t lagCount = 0, bestLag = 0, LC = 0;
  LevinsonSolve(w, w, A, lagCount, bestLag, LC, LA, LD, LB, space, errors, actual);
  EXPECT_EQ(lagCount, 7);
  // Lag numbers start at 1 with only one sample of overlap, so the unshifted position is number LD
  // = 4 of the 1 + 4 + 4 - 2 = 7 lags. There a single coefficient of 1 reproduces the wavelet with
  // no error.
  EXPECT_EQ(bestLag, LD);
  EXPECT_NEAR(errors[LD], 0.0, 1e-12);
  EXPECT_NEAR(A[1], 1.0, 1e-12);
}

TEST(DeconvolutionOperatorsTest, CorrelationAndConvolutionHelpers) {
  const Values a{0, 1, 2, 3};
  const Values b{0, 4, 5};
  Values c(5, 0.0);
  // Here the lengths follow the order of the arrays, and the last argument is the number of lags.
  // Lag 0 goes to c[1]; c[4] is beyond the three lags and stays 0.
  CrossCorrelateLags(a, b, c, 3, 2, 3);
  // Lag 0: 1*4 + 2*5; lag 1: 2*4 + 3*5; lag 2: 3*4 (the overlap ends).
  EXPECT_EQ(c, (Values{0, 14, 23, 12, 0}));
  // The -1 fill shows the range written: 3 + 2 - 1 = 4 samples, namely 4, 5 + 8, 10 + 12 and 15,
  // with elements 0 and 5 left alone.
  Values conv(6, -1.0);
  ConvolveDoubleArrays(a, b, conv, 2, 3);
  EXPECT_EQ(conv, (Values{-1, 4, 13, 22, 15, -1}));
  Values moved(6, 0.0);
  MoveDoubleArray(2, a, moved, 3, 1); // a[2..3] to moved[4..5]
  EXPECT_EQ(moved, (Values{0, 0, 0, 0, 2, 3}));
  ZeroDoubleArray(conv, 3);
  EXPECT_EQ(conv, (Values{-1, 0, 0, 0, 15, -1}));
  double minimum = 0;
  std::int32_t index = 0;
  // The minimum -1 stands at 2 and at 4; the first one counts.
  FindMinimumIndex(4, Values{0, 3, -1, 5, -1}, minimum, index);
  EXPECT_EQ(minimum, -1);
  EXPECT_EQ(index, 2);
}

TEST(DeconvolutionOperatorsTest, NormalizedAutocorrelationByFftAndDirectSum) {
  const std::vector<float> w = Singles(Ref("autocorr_window"));
  const int S = Count(Ref("autocorr_window"));
  std::vector<float> fft(S + 1, 0.0f), direct(S + 1, 0.0f);
  // The flag works both ways: false asks for the FFT and true for direct sums, and on return it
  // tells which was used.
  bool flag = false;
  NormalizedAutocorrelation(w, fft, flag, S);
  EXPECT_FALSE(flag);
  flag = true;
  NormalizedAutocorrelation(w, direct, flag, S);
  for (int i = 1; i <= S; ++i) {
    // Each method is held to its own reference row, with a wider tolerance for the FFT.
    EXPECT_NEAR(fft[i], Ref("autocorr_fft")[i], 2e-5) << i;
    EXPECT_NEAR(direct[i], Ref("autocorr_direct")[i], 2e-6) << i;
  }
  // Windows above 512 samples are summed directly and say so.
  std::vector<float> longWindow(601, 0.0f), result(601, 0.0f);
  for (int i = 1; i <= 600; ++i)
    longWindow[i] = static_cast<float>(std::sin(i * 0.3));
  flag = false;
  NormalizedAutocorrelation(longWindow, result, flag, 600);
  EXPECT_TRUE(flag);
  EXPECT_EQ(result[1], 1.0f);
}

TEST(DeconvolutionOperatorsTest, PredictionErrorOperatorOfAnAutoregressiveProcess) {
  // rho_k = 0.6^k belongs to x[t] = 0.6 x[t-1] + noise: the operator is
  // (1, -0.6) followed by zeros.
  std::vector<float> rho(6, 0.0f), op(6, 5.0f);
  // Index 1 is lag 0, so rho runs from 1 and 0.6 to 0.6^4 = 0.1296. The 5s in op make sure the
  // trailing zeros are really written.
  for (int k = 1; k <= 5; ++k)
    rho[k] = static_cast<float>(std::pow(0.6, k - 1));
  PredictionErrorOperator(rho, op, 5);
  EXPECT_EQ(op[1], 1.0f);
  EXPECT_NEAR(op[2], -0.6f, 1e-6);
  for (int k = 3; k <= 5; ++k)
    EXPECT_NEAR(op[k], 0.0f, 1e-6) << k;
  // The operator of the reference system, normalised to its zero lag.
  const Values& r = Ref("levinson_r");
  std::vector<float> normalised(7, 0.0f), reference(7, 0.0f);
  for (int k = 1; k <= 6; ++k)
    normalised[k] = static_cast<float>(r[k] / r[1]);
  // Dividing all lags by r[1] does not change the operator, so the double-precision reference
  // still applies, within single-precision tolerance.
  PredictionErrorOperator(normalised, reference, 6);
  for (int k = 1; k <= 6; ++k)
    EXPECT_NEAR(reference[k], Ref("levinson_a")[k], 1e-5) << k;
}

TEST(DeconvolutionOperatorsTest, PredictionErrorOperatorStopsWhenTheTraceIsFullyPredictable) {
  // With equal lags the first coefficient is -1 and the remaining prediction error is 1 - 1 * 1 =
  // 0. Another step would divide by that zero, hence the check for finite values.
  std::vector<float> rho{0, 1, 1, 1, 1}, op(5, 0.0f);
  PredictionErrorOperator(rho, op, 4);
  for (float v : op)
    EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(op[1], 1.0f);
  EXPECT_EQ(op[2], -1.0f);
}

class TraceCorrelationTest : public ::testing::Test {
protected:
  void SetUp() override {
    Header = THeaderGlobals{};
    // The correlation routines take the trace length from this global, not from the vectors, so it
    // must be set before each call.
    Header.SamplesPerTrace = kSamples;
    x.assign(kSamples + 1, 0.0f);
    for (int i = 1; i <= kSamples; ++i)
      x[i] = static_cast<float>(std::sin(i * 0.37) + 0.5 * std::cos(i * 0.11));
    // The reference: samples 21..36 of the trace.
    r.assign(kSamples + 1, 0.0f);
    for (int k = 1; k <= kLength; ++k)
      r[k] = x[20 + k];
  }
  void TearDown() override { Header = THeaderGlobals{}; }

  static constexpr int kSamples = 100;
  static constexpr int kLength = 16;
  std::vector<float> x, r;
};

TEST_F(TraceCorrelationTest, TimeAndFrequencyDomainAgree) {
  const float norms[] = {0.7f, 2.5f};
  for (float norm : norms) {
    std::vector<float> time(kSamples + 1, 0.0f), frequency(kSamples + 1, 0.0f);
    // The length is passed by reference and can be shortened by the call, so each routine gets its
    // own variable.
    std::int32_t L1 = kLength, L2 = kLength;
    ConvolveTraceWithOperator(r, x, time, true, norm, L1);
    CorrelateTraceInFrequencyDomain(r, x, frequency, norm, L2);
    for (int i = 1; i <= kSamples; ++i)
      EXPECT_NEAR(frequency[i], time[i], 2e-5) << "norm " << norm << ", sample " << i;
  }
}

TEST_F(TraceCorrelationTest, OutputSampleIHoldsLagI) {
  // Causal: y[i] = sum r[k] x[i + k], so a pulse at samples 61..63 matches
  // the reference at i = 60.
  std::fill(x.begin(), x.end(), 0.0f);
  const float pulse[] = {0.3f, 1.0f, 0.3f};
  for (int k = 0; k < 3; ++k)
    x[61 + k] = pulse[k];
  std::fill(r.begin(), r.end(), 0.0f);
  std::copy(std::begin(pulse), std::end(pulse), r.begin() + 1);
  std::vector<float> y(kSamples + 1, 0.0f);
  std::int32_t L = 3;
  ConvolveTraceWithOperator(r, x, y, true, 1.0f, L);
  // At i = 60 the sum is 0.3 * 0.3 + 1 * 1 + 0.3 * 0.3 = 1.18. Subtracting begin() gives the
  // sample number directly, because element 0 is skipped in the search but counted in the
  // distance.
  EXPECT_EQ(std::max_element(y.begin() + 1, y.end()) - y.begin(), 60);
  // Centred, the lags move up by L div 2 = 1.
  ConvolveTraceWithOperator(r, x, y, false, 1.0f, L);
  EXPECT_EQ(std::max_element(y.begin() + 1, y.end()) - y.begin(), 61);
}

TEST_F(TraceCorrelationTest, ZeroReferenceNormGivesAZeroTrace) {
  // The 3s make sure that the zeros are written by the routines and not left over from the setup.
  std::vector<float> time(kSamples + 1, 3.0f), frequency(kSamples + 1, 3.0f);
  std::int32_t L1 = kLength, L2 = kLength;
  ConvolveTraceWithOperator(r, x, time, true, 0.0f, L1);
  CorrelateTraceInFrequencyDomain(r, x, frequency, 0.0f, L2);
  for (int i = 1; i <= kSamples; ++i) {
    EXPECT_EQ(time[i], 0.0f);
    EXPECT_EQ(frequency[i], 0.0f);
  }
}

TEST_F(TraceCorrelationTest, ReferenceLongerThanTheTraceIsCut) {
  Header.SamplesPerTrace = 10;
  std::vector<float> y(kSamples + 1, 0.0f);
  std::int32_t L = 40;
  ConvolveTraceWithOperator(r, x, y, true, 1.0f, L);
  // The shortened length is handed back to the caller: 40 becomes the 10 samples of the trace.
  EXPECT_EQ(L, 10);
}
