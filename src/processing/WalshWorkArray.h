// The 2D Walsh form of the shared work array: FkWorkArray as a real array
// [0..nx-1, 0..nt-1] (trace position first, both from 0), filled from a
// window of the current profile like the fk reader does and transformed
// with the two-dimensional Walsh-Hadamard transform in sequency order on
// both axes. Forward scales by 1/n per axis, inverse not at all, so the pair
// gives the section back exactly up to rounding.
#pragma once
#include "processing/FkWorkArray.h"

#include <cstdint>
#include <vector>

struct TWalshWorkGlobals {
  // Edge-taper lengths of the Walsh reader (its own pair).
  std::int32_t WalshTaperSamples = 10;
  std::int32_t WalshTaperTraces = 10;
};

inline TWalshWorkGlobals WalshWork;

// As ReadSectionIntoFkArray, into the Walsh layout and ending with the
// forward TransformWalsh2D; Spare is left untouched. Padded counts above
// 32768 are refused with the fk reader's messages, since the transform holds
// no more. With ShowProgress false the memo is not touched.
void ReadSectionIntoWalshArray(std::int32_t FirstTrace, std::int32_t LastTrace, std::int32_t FirstSample,
                               std::int32_t LastSample, std::int32_t LimitToOption1, float& Spare,
                               float& FrequencyIncrement, float& WavenumberIncrement, float& TimeIncrementOut,
                               std::int32_t& PaddedTraces, std::int32_t& PaddedSamples, TFkArray& FkWorkArray,
                               bool& Failed, TStatusMemo& Memo, bool Taper, std::int32_t ReadMode,
                               bool ShowProgress);

// Walsh-Hadamard transform along the samples and then along the traces of
// the [0..nx-1, 0..nt-1] array, results in sequency order. Counts that are
// no powers of two up to 32768 or do not fit the array leave it unchanged.
void TransformWalsh2D(TFkArray& FkWorkArray, std::int32_t nx, std::int32_t nt, bool Inverse);

// The reordering table of a length 2^m: entry i is the m-bit reversal of
// the Gray code of i.
std::vector<std::int32_t> WalshSequencyTable(std::int32_t n);
