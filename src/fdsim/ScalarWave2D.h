// The 2D staggered-grid scheme shared by every wave type with one field on
// the raster nodes and two on the half-way points: electromagnetic TE (Ey
// with Hz, Hx) and TM (Hy with Ez, Ex), acoustic (pressure with the two
// particle velocities) and SH (vy with its two shear stresses). With S the
// node field, A half a cell to the right and B half a cell down, one time
// step is
//   A = va A + vc (S[i+1][k] - S[i][k])
//   B = va B + vc (S[i][k+1] - S[i][k])
//   S = sa S + sc ((A[i][k] - A[i-1][k]) + (B[i][k] - B[i][k-1]))
// (signs and increments folded into the coefficients, loss into va and sa),
// second order in time and space. Absorbing strips are a convolutional PML
// (kappa 1, frequency-shifted) of its own width on each side; the outermost
// ring holds S at 0 (a rigid or perfectly conducting wall behind the strip),
// or, for a free top, mirrors B so that it vanishes at the top row.
//
// Arrays are column-major (index i * nz + k, a column contiguous in depth).
// A step runs in column chunks on the worker pool: every cell is computed by
// the same code from the same inputs whatever the chunking, so the fields
// are identical byte for byte for any thread count.
#pragma once
#include <cstdint>
#include <vector>

class TTraceLoopWorkers;

struct TPmlWidths {
  std::int32_t Left = 0, Right = 0, Top = 0, Bottom = 0;
};

// Damping of a convolutional PML: the largest velocity of the model (raster
// increments per time unit are not needed: d0 follows from it and the strip
// thickness), the dominant frequency for the frequency shift, the aimed
// reflection and the grading order.
struct TPmlProfile {
  double Velocity = 0;   // distance unit per time unit
  double Spacing = 1;    // raster increment, distance unit
  double Frequency = 0;  // cycles per time unit
  double Reflection = 1e-5;
  double Order = 3;
};

// a and b of the recursion psi = b psi + a d of a convolutional PML at the
// depth r (0..1) into a strip of `width` nodes; 0 and 0 outside.
void PmlCoefficients(const TPmlProfile& p, std::int32_t width, double r, double dt, float& a, float& b);
// The depth (0..1) of position p (node units) into the low strip of wLow
// nodes or the high strip of wHigh nodes of n nodes; 0 between them.
double StripDepth(double p, std::int32_t n, std::int32_t wLow, std::int32_t wHigh);

// The PML coefficients along one grid axis of `count` nodes with strips of
// lo and hi nodes: a and b at the nodes and at the half points after them,
// and each node's index among the strip nodes (-1 between the strips; the
// node before the high strip counts, its half point lies inside).
struct TPmlAxis {
  std::vector<float> ANode, BNode, AHalf, BHalf;
  std::vector<std::int32_t> Strip;
  std::int32_t StripNodes = 0;
};
TPmlAxis BuildPmlAxis(std::int32_t count, std::int32_t lo, std::int32_t hi, const TPmlProfile& profile, double dt);

class TScalarWave2D {
public:
  // nx, nz: nodes of the whole grid (strips included).
  TScalarWave2D(std::int32_t nx, std::int32_t nz, const TPmlWidths& pml, const TPmlProfile& profile, double dt,
                bool freeTop);

  std::int32_t Nx() const { return nx_; }
  std::int32_t Nz() const { return nz_; }
  std::size_t Index(std::int32_t i, std::int32_t k) const {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(nz_) + static_cast<std::size_t>(k);
  }

  // Coefficients per node; an empty loss array means no loss (1).
  std::vector<float> SLoss, SCoef, VLoss, VCoef;
  std::vector<float> S, A, B;

  // One time step on the workers (null: on the calling thread).
  void Step(TTraceLoopWorkers* workers);
  // The fields' and coefficients' bytes per node (the PML memory aside).
  std::size_t BytesPerNode() const;

private:
  void UpdateA(std::int32_t i);
  void UpdateB(std::int32_t i);
  void UpdateS(std::int32_t i);
  void UpdateSStrips(std::int32_t i); // the z-strip part of UpdateS
  void StripS(std::int32_t i, std::int32_t k);
  void UpdateColumn(std::int32_t i);  // A, B and S of a column
  void RowsA(std::int32_t i, std::int32_t k0, std::int32_t k1);
  void RowsB(std::int32_t i, std::int32_t k0, std::int32_t k1);
  void RowsS(std::int32_t i, std::int32_t k0, std::int32_t k1);
  // The chunk of columns [first, last) of chunk c.
  void ChunkRange(std::int32_t c, std::int32_t& first, std::int32_t& last) const;

  std::int32_t nx_, nz_;
  TPmlWidths pml_;
  bool freeTop_;
  std::int32_t chunks_ = 1;
  // PML coefficients per column (x) and row (z), at the nodes and the half
  // points; psi memories of the strips.
  std::vector<float> axNode_, bxNode_, axHalf_, bxHalf_, azNode_, bzNode_, azHalf_, bzHalf_;
  std::vector<std::int32_t> stripColumn_; // column -> x-strip column, -1 inside
  std::vector<std::int32_t> stripRow_;    // row -> z-strip row, -1 inside
  std::vector<float> psiAx_, psiSx_, psiBz_, psiSz_;
  std::int32_t stripRows_ = 0;
};
