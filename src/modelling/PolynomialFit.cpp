/*
 * Fits a least-squares polynomial and evaluates it. FitPolynomial maps x to t between -1 and 1,
 * reduces the matrix column by column while applying the same reflections to the right-hand side,
 * and then solves the triangular system from the last coefficient back. The call operator repeats
 * the mapping with the stored centre and scale, so the three fields belong together.
 */
#include "modelling/PolynomialFit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

double TPolynomial::operator()(double x) const {
  const double t = (x - Centre) / Scale;
  double v = 0;
  // Horner's scheme from the highest power down: coefficients 1, 2, 3 at t = 2 give 3, then 8,
  // then 17.
  for (std::size_t k = Coefficients.size(); k-- > 0;) v = v * t + Coefficients[k];
  return v;
}

bool FitPolynomial(const std::vector<double>& x, const std::vector<double>& z, int order, TPolynomial& fit) {
  const std::size_t n = x.size();
  // A negative order must be caught before the cast to size_t. Passing these checks also
  // guarantees that x[0] exists.
  if (order < 0 || n != z.size() || n < static_cast<std::size_t>(order) + 1) return false;
  const std::size_t m = static_cast<std::size_t>(order) + 1;
  double lo = x[0], hi = x[0];
  for (double v : x) lo = std::min(lo, v), hi = std::max(hi, v);
  fit.Centre = (lo + hi) / 2;
  fit.Scale = (hi - lo) / 2 > 0 ? (hi - lo) / 2 : 1;
  // Column-major Vandermonde matrix in t, and the right-hand side.
  std::vector<double> a(n * m), b(z);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = (x[i] - fit.Centre) / fit.Scale;
    double p = 1;
    for (std::size_t k = 0; k < m; ++k, p *= t) a[k * n + i] = p;
  }
  double largest = 0;
  std::vector<double> diagonal(m);
  for (std::size_t k = 0; k < m; ++k) {
    double norm = 0;
    for (std::size_t i = k; i < n; ++i) norm += a[k * n + i] * a[k * n + i];
    norm = std::sqrt(norm);
    // The sign is opposite to the pivot's, so the subtraction below cannot cancel digits: pivot 3
    // with norm 5 gives alpha -5 and a head of 8.
    const double alpha = a[k * n + k] > 0 ? -norm : norm;
    diagonal[k] = alpha;
    largest = std::max(largest, std::fabs(alpha));
    if (norm == 0) continue;
    a[k * n + k] -= alpha;
    double vv = 0;
    for (std::size_t i = k; i < n; ++i) vv += a[k * n + i] * a[k * n + i];
    if (vv == 0) continue;
    // Apply the reflector to the remaining columns and to b.
    for (std::size_t j = k + 1; j < m; ++j) {
      double s = 0;
      for (std::size_t i = k; i < n; ++i) s += a[k * n + i] * a[j * n + i];
      s = 2 * s / vv;
      for (std::size_t i = k; i < n; ++i) a[j * n + i] -= s * a[k * n + i];
    }
    double s = 0;
    for (std::size_t i = k; i < n; ++i) s += a[k * n + i] * b[i];
    s = 2 * s / vv;
    for (std::size_t i = k; i < n; ++i) b[i] -= s * a[k * n + i];
  }
  // A diagonal element that vanishes against the largest one: the columns
  // are dependent (too few distinct positions for the order).
  const double tolerance = largest * static_cast<double>(n) * 1e3 * std::numeric_limits<double>::epsilon();
  for (std::size_t k = 0; k < m; ++k)
    if (!(std::fabs(diagonal[k]) > tolerance)) return false;
  fit.Coefficients.assign(m, 0);
  // The diagonal comes from its own array, since a[k * n + k] now holds part of the reflector.
  for (std::size_t k = m; k-- > 0;) {
    double s = b[k];
    for (std::size_t j = k + 1; j < m; ++j) s -= a[j * n + k] * fit.Coefficients[j];
    fit.Coefficients[k] = s / diagonal[k];
  }
  for (double c : fit.Coefficients)
    if (!std::isfinite(c)) return false;
  return true;
}
