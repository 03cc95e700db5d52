// A first-order wave system on a 3D staggered grid, second order in time
// and space: each field lies on the nodes or half a cell along some axes,
// and a time step updates every field of group 0 from the fields of group 1,
// then every field of group 1 from the new group 0:
//   F = loss F + sum over its terms of sign * coef * (G(+1/2) - G(-1/2))
// along the term's axis (a forward difference when F lies half a cell
// further along that axis than G, else a backward one). The electromagnetic
// Yee scheme (H, then E), the acoustic and SH schemes (velocities or
// stresses, then the node field) and the elastic velocity-stress scheme all
// take this form.
//
// Absorbing strips: a convolutional PML (the 2D schemes' profile) on every
// difference whose position lies in a strip. The outer ring of the grid is
// not updated (held at 0, a rigid or perfectly conducting wall). A free top:
// the fields marked free are updated on the top row as well, their vertical
// differences there read the field above the surface as the mirror (-1) of
// the one below it, and a term may use other coefficients on that row or
// none.
//
// Arrays are x-major, z contiguous: index (i * ny + j) * nz + k. A group's
// update runs in chunks of x planes on the worker pool; every value is
// computed by the same code from the same inputs whatever the chunking, so
// the fields are identical byte for byte for any thread count.
#pragma once
#include "fdsim/ScalarWave2D.h"

#include <cstdint>
#include <string>
#include <vector>

class TTraceLoopWorkers;

struct TPmlWidths3D {
  std::int32_t Low[3] = {0, 0, 0}, High[3] = {0, 0, 0}; // x, y, z (z low is the top)
};

class TStaggeredWave3D {
public:
  static constexpr int kSameCoefficient = -2, kNoTerm = -1;

  TStaggeredWave3D(std::int32_t nx, std::int32_t ny, std::int32_t nz, const TPmlWidths3D& pml,
                   const TPmlProfile& profile, double dt, bool freeTop);

  std::int32_t N(int axis) const { return n_[axis]; }
  std::size_t Index(std::int32_t i, std::int32_t j, std::int32_t k) const {
    return (static_cast<std::size_t>(i) * static_cast<std::size_t>(n_[1]) + static_cast<std::size_t>(j)) *
               static_cast<std::size_t>(n_[2]) +
           static_cast<std::size_t>(k);
  }
  std::size_t Nodes() const {
    return static_cast<std::size_t>(n_[0]) * static_cast<std::size_t>(n_[1]) * static_cast<std::size_t>(n_[2]);
  }

  // A field half a cell along the axes whose offset is 1, in group 0 or 1;
  // free: updated on the top row of a free top. Returns its number.
  int AddField(const std::string& name, int ox, int oy, int oz, int group, bool free = false);
  // A coefficient array of one value per node (zeros). Returns its number.
  int AddCoefficient();
  // A term of field f: sign * coefficient c * the difference of field g along
  // axis (0 x, 1 y, 2 z); on the top row of a free top with coefficient
  // topC instead (kSameCoefficient: c; kNoTerm: no term there).
  void AddTerm(int f, int g, int axis, int c, float sign, int topC = kSameCoefficient);
  // The field's values are multiplied by coefficient array c before its terms.
  void SetLoss(int f, int c);

  std::vector<float>& Field(int f) { return fields_[static_cast<std::size_t>(f)].V; }
  const std::vector<float>& Field(int f) const { return fields_[static_cast<std::size_t>(f)].V; }
  std::vector<float>& Coefficient(int c) { return coefs_[static_cast<std::size_t>(c)]; }

  void Step(TTraceLoopWorkers* workers);
  // Bytes of the fields and coefficients per node (the PML memories aside)
  // and of the PML memories in all.
  std::size_t BytesPerNode() const { return sizeof(float) * (fields_.size() + coefs_.size()); }
  std::size_t PmlBytes() const;

private:
  struct TTerm {
    int Source, Axis, Coef, TopCoef;
    float Sign;
    bool Forward;
    std::vector<float> Psi;
  };
  struct TField {
    std::string Name;
    int O[3];
    int Group;
    bool Free;
    int Loss = -1;
    std::vector<float> V;
    std::vector<TTerm> Terms;
  };
  void UpdateRow(TField& f, std::int32_t i, std::int32_t j);
  std::size_t PsiIndex(const TTerm& t, std::int32_t s, std::int32_t i, std::int32_t j, std::int32_t k) const;

  std::int32_t n_[3];
  bool freeTop_;
  std::int32_t chunks_;
  TPmlAxis axes_[3];
  std::vector<TField> fields_;
  std::vector<std::vector<float>> coefs_;
};
