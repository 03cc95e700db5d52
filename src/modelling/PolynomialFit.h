// Least-squares polynomial z(x) of a given order, by Householder QR of the
// Vandermonde matrix of centred and scaled x in double precision, so that
// positions of the size of map coordinates (500,000 m) keep their digits.
#pragma once
#include <vector>

struct TPolynomial {
  double Centre = 0, Scale = 1;
  // Coefficients of t^k, t = (x - Centre) / Scale.
  std::vector<double> Coefficients;
  double operator()(double x) const;
};

// False when the system has no unique solution (fewer distinct positions
// than coefficients, or numerically so).
bool FitPolynomial(const std::vector<double>& x, const std::vector<double>& z, int order, TPolynomial& fit);
