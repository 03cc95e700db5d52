// The 3D frequency-wavenumber work array: a box of a 3D data file (parallel
// lines stored one after the other, a line being a run of traces with the
// same ensemble number) read into one complex array, and its unitary 3D
// transform pair. The 3D Stolt migration remaps the spectrum between the
// two; the 3D random medium fills the array itself.
//
// Layout: [0..N1][0..N2][0..2·N3], index 0 of each axis unused; the third
// axis holds complex pairs (2k-1 real, 2k imaginary). For a volume N1 is
// the samples (after the transform the frequencies), N2 the trace positions
// of a line and N3 the lines (x and y wavenumbers). Signed indexes keep FFT
// order on every axis. The forward transform removes the Nyquist element
// along the third and the second axis and the zero frequency along the
// first; forward followed by inverse gives the rest back.
#pragma once
#include "model/ProcessingStatus.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class TFk3DArray {
public:
  // [0..n1][0..n2][0..2·n3], all 0. False (the array then one element) for
  // empty sizes or memory that cannot be had.
  bool Create(std::int32_t n1, std::int32_t n2, std::int32_t n3);
  void Release();
  std::int32_t N1() const { return n1_; }
  std::int32_t N2() const { return n2_; }
  std::int32_t N3() const { return n3_; }
  std::size_t Size() const { return values_.size(); }

  float& operator()(std::int32_t i1, std::int32_t i2, std::int32_t k) { return values_[Index(i1, i2, k)]; }
  float operator()(std::int32_t i1, std::int32_t i2, std::int32_t k) const {
    return values_[Index(i1, i2, k)];
  }

private:
  std::size_t Index(std::int32_t i1, std::int32_t i2, std::int32_t k) const {
    const std::size_t w3 = 2 * static_cast<std::size_t>(n3_) + 1;
    return (static_cast<std::size_t>(i1) * (static_cast<std::size_t>(n2_) + 1) +
            static_cast<std::size_t>(i2)) *
               w3 +
           static_cast<std::size_t>(k);
  }
  std::int32_t n1_ = 0, n2_ = 0, n3_ = 0;
  std::vector<float> values_ = std::vector<float>(1);
};

struct TFk3DGlobals {
  TFk3DArray FK3DArray;
  // Bounds of the last volume read, padding included.
  std::int32_t FkWindowFirstX = 0, FkWindowLastX = 0;
  std::int32_t FkWindowFirstY = 0, FkWindowLastY = 0;
  std::int32_t FkWindowFirstSample = 0, FkWindowLastSample = 0;
  // Edge-taper lengths (trace positions, lines, samples); lowered for small
  // volumes and never raised again.
  std::int32_t TaperX = 10, TaperY = 10, TaperSamples = 10;
};

inline TFk3DGlobals Fk3D;

// The physical memory the 80 % rule of the fk arrays is measured against;
// tests set a smaller machine. Empty: the machine's own.
struct TFkMemoryHooks {
  std::function<std::uint64_t()> PhysicalMemoryBytes;
};
inline TFkMemoryHooks FkMemoryHooks;

// True to go on: kilobytes fit in 80 % of the physical memory, or the user
// answered Yes to "needed memory of <k> kybte exceeds 80 % of physical
// memory - do you want to proceed nevertheless?".
bool ConfirmFkArrayMemory(std::uint64_t kilobytes);

// Reads samples FirstSample..LastSample, trace positions FirstX..LastX and
// lines FirstY..LastY of DataFileNames[1] (its header in the globals) into
// FK3DArray, padded to powers of two (positions and lines beyond the box
// take the file's data where it has some), and transforms it forward.
// ReadMode 1 gives increments in migration units and refuses a start time
// other than 0. Failed, with a message, for an invalid box, non-positive
// increments, padded sizes above 32768, an input that cannot be opened,
// memory the user declined or that cannot be had ("out of memory").
void ReadVolumeIntoFkArray3D(std::int32_t FirstSample, std::int32_t LastSample, std::int32_t FirstX,
                             std::int32_t LastX, std::int32_t FirstY, std::int32_t LastY, std::int32_t Spare,
                             float& MaxAmplitude, float& FrequencyIncrement, float& XWavenumberIncrement,
                             float& YWavenumberIncrement, float& TimeIncrementOut,
                             std::int32_t& PaddedSamples, std::int32_t& PaddedX, std::int32_t& PaddedY,
                             bool& Failed, TStatusMemo& Memo, bool Taper, std::int32_t ReadMode);

// The passes along the third, second and first axis, each scaled by
// 1/sqrt(n); they report every 50 outer steps, let messages run there and
// end at a set Stop (cleared on entry). ClearMemo makes each report the
// memo's only line; otherwise the running line StatusMemoLine is rewritten.
void TransformFkArray3DForward(float& MaxAmplitude, std::int32_t& N1, std::int32_t& N2, std::int32_t& N3,
                               TStatusMemo& Memo, bool& Stop, bool ClearMemo);
void TransformFkArray3DInverse(float& MaxAmplitude, std::int32_t& N1, std::int32_t& N2, std::int32_t& N3,
                               TStatusMemo& Memo, bool& Stop, bool ClearMemo);
// The forward transform without dropping anything (the filters' forward
// pass drops the Nyquist planes of the second and third axis and the zero
// frequency of the first): the inverse of TransformFkArray3DInverse, for the
// spectral interpolation of a volume.
void TransformFkArray3DForwardWhole(float& MaxAmplitude, std::int32_t& N1, std::int32_t& N2, std::int32_t& N3,
                                    TStatusMemo& Memo, bool& Stop, bool ClearMemo);
