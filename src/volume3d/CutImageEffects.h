// The image effects of a cut picture: bump mapping and embossing (the relief
// of the picture), grey-value erosion, dilation, opening, closing and median
// of each colour channel over a square window, the Wallis filter (local
// mean and contrast brought to set values) and a Gaussian blur, the border
// continued by reflection, applied to the data rectangle of the image in a
// fixed order.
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
  bool Blur = false, WallisFilter = false, Bumpmapping = false, Embossing = false;
  // Window of the minimum and maximum filters (odd sizes are centred) and
  // the radius of the blur.
  std::int32_t ErosionDilationWindow = 3;
  // Percent of light over the picture in bump mapping (the picture keeps
  // 100 - strength percent of its own colour).
  std::int32_t BumpmappingStrength = 50;
  // The light of bump mapping, off the middle by these fractions of the
  // rectangle's width and height.
  float LightOffsetX = 0, LightOffsetY = 0;
};

// The choices of the "Image Effects" window, read by the cut renderer.
inline TImageEffects ImageEffectsSettings;

// One channel of width x height values, row after row.
struct TChannel {
  std::int32_t Width = 0, Height = 0;
  std::vector<std::uint8_t> Values;
};

enum class TRankKind { Minimum, Maximum, Median };
// The rank filter over a size x size window, reflected at the border.
TChannel RankFilter(const TChannel& in, std::int32_t size, TRankKind kind);

// The 3 x 3 relief filter of embossing: each value the sum of the weights
// (-1 0 1 / -1 1 1 / -1 0 1, row after row) times its neighbours, kept to
// 0..255.
TChannel EmbossFilter(const TChannel& in);
// Gaussian blur of the given radius: standard deviation radius / 2, the
// kernel cut at the radius, weights normalised, rounded to the nearest
// value. Radius 0 leaves the channel.
TChannel GaussianBlur(const TChannel& in, std::int32_t radius);
// The Wallis filter over a size x size window: with m and s the window's
// mean and standard deviation, v becomes
//   (v - m) * A * sd / (A * s + sd) + b * md + (1 - b) * m
// with the set mean md, the set deviation sd, the brightness share b and
// the contrast limit A; kept to 0..255 and rounded.
struct TWallisSettings {
  double Mean = 127.5, Deviation = 50, Brightness = 0.5, ContrastLimit = 10;
};
TChannel WallisFilter(const TChannel& in, std::int32_t size, const TWallisSettings& settings);
// Bump mapping of the three channels: the relief is the grey value (mean of
// the channels) over 32 levels per pixel of height; a white light at
// (lightX, lightY) at height lightHeight lights each pixel by the cosine
// between the relief's normal and the direction to the light, fading as
// 1 - d / (2 * range) with the distance d in the plane (none beyond). Each
// channel becomes keep * c + (1 - keep) * 255 * light, rounded.
void BumpMapChannels(TChannel& red, TChannel& green, TChannel& blue, double lightX, double lightY,
                     double lightHeight, double range, double keep);

// Applies the chosen effects to rect of the image in the order bump mapping
// (the light at the middle moved by the offsets, height and range a quarter
// of width plus height, keeping 100 - strength percent), embossing,
// erosion, dilation, opening, closing, median (5 x 5), Wallis (2 x 2), blur.
// An embossed picture is put back 3 pixels to the right inside rect (its
// first 3 columns keep the picture before). Only while the effects are
// switched on, and only for rectangles more than 5 and less than 100000
// pixels wide and high.
void ApplyImageFilterToCutImage(const TRect& rect, TImage& image, const TImageEffects& effects, bool effectsOn);
