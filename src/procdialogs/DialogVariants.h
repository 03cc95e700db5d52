// Which variant each processing dialog lays itself out for. The "Processing"
// menu of the 2D window sets one flag before it shows a dialog; the dialog
// takes the first flag that is on.
#pragma once
#include <array>
#include <cstddef>

enum TFilterDialogVariantIndex : std::size_t {
  kVariant1DFilter = 0,
  kVariantDeclippingArithmetic = 1,
  kVariantComplexTraceSpectral = 2,
  kVariant2DFilter = 3,
  kVariantMigrationTimeDepth = 4,
  kVariantDeconvolutionShaping = 5,
};

enum TTraceEditDialogVariantIndex : std::size_t {
  kVariantTraceInterpolation = 0,
  kVariantEditTraces = 1,
  kVariantGain = 2,
  kVariantStaticCorrectionMuting = 3,
  kVariantFkAnalysisFusion = 4,
};

inline std::array<bool, 6> FilterDialogVariant{};
inline std::array<bool, 5> TraceEditDialogVariant{};

// Index of the first flag that is on, or the size when none is.
template <std::size_t N> std::size_t FirstVariant(const std::array<bool, N>& flags) {
  for (std::size_t i = 0; i < N; ++i)
    if (flags[i]) return i;
  return N;
}
