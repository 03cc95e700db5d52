// The cut buffer: the integer image of one cut (x-cut, y-cut or slice)
// before it is drawn, and the three filters that work on it in place: the
// neighbourhood filter (median, dilation, erosion), the local gradient and
// the edge sharpening, which also squares the values. Neighbours are always
// taken from the copy made at the start of a filter.
#pragma once
#include <cstdint>
#include <vector>

inline constexpr std::int32_t kCutBufferSize = 2048;

struct TCutBufferGlobals {
  // Rows 1..CutWidthPoints, columns 1..CutHeightPoints (both at most 2048).
  std::int32_t CutWidthPoints = 0;
  std::int32_t CutHeightPoints = 0;
  std::int32_t CutCount = 0;

  // Element (row, column), each from 1. The two images are allocated once,
  // on first use, and then reused for every cut.
  std::int32_t& At(std::int32_t row, std::int32_t column) { return Buffer()[Index(row, column)]; }
  std::int32_t CopyAt(std::int32_t row, std::int32_t column) const { return copy_[Index(row, column)]; }
  void MakeCopy();

private:
  static std::size_t Index(std::int32_t row, std::int32_t column) {
    return static_cast<std::size_t>(row) * (kCutBufferSize + 1) + static_cast<std::size_t>(column);
  }
  std::vector<std::int32_t>& Buffer();
  std::vector<std::int32_t> buffer_, copy_;
};

inline TCutBufferGlobals CutBuffer;

enum TCutFilterKind : std::int32_t { cfMedian = 0, cfDilation = 1, cfErosion = 2 };

// kind 0 median, 1 dilation, 2 erosion; size the item of "FilterSize":
// 0 "3*3 disk/li." (dilation and erosion by the line rule), 1 "3*3 disk",
// 2 "3*3 square", 3 "5*5 disk". Other sizes leave the buffer unchanged.
void FilterCutBuffer(std::int32_t kind, std::int32_t size);
// Mean (mode 0) or largest (mode 1) absolute difference between a point of
// the copy and its direct neighbours inside the buffer; 0 without neighbours
// or for another mode.
void CutBufferGradient(std::int32_t column, std::int32_t row, float& result, std::int32_t mode);
// Modes 0 "soft" and 1 "strong": edges raised, flat areas lowered, the total
// magnitude kept. Modes 10 and 11: v -> sign(v)·v²/largest (10) or /mean
// magnitude (11), clipped to ±32000.
void SharpenCutBuffer(std::int32_t mode);
