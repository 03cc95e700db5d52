// The image effects of a cut picture: grey-value erosion, dilation,
// opening, closing and median of each colour channel over a square window,
// the border continued by reflection, applied to the data rectangle of the
// image in a fixed order.
#pragma once
#include "datafile/RectRoutines.h"

#include <cstdint>
#include <vector>

class TImage;

struct TImageEffects {
  bool Erosion = false, Dilation = false;
  bool Erosion_Dilation = false; // opening
  bool Dilation_Erosion = false; // closing
  bool Median = false;
  // Window of the minimum and maximum filters (odd sizes are centred).
  std::int32_t ErosionDilationWindow = 3;
};

// One channel of width x height values, row after row.
struct TChannel {
  std::int32_t Width = 0, Height = 0;
  std::vector<std::uint8_t> Values;
};

enum class TRankKind { Minimum, Maximum, Median };
// The rank filter over a size x size window, reflected at the border.
TChannel RankFilter(const TChannel& in, std::int32_t size, TRankKind kind);

// Applies the chosen effects to rect of the image in the order erosion,
// dilation, opening, closing, median (5 x 5). Only while the effects are
// switched on, and only for rectangles more than 5 and less than 100000
// pixels wide and high.
void ApplyImageFilterToCutImage(const TRect& rect, TImage& image, const TImageEffects& effects, bool effectsOn);
