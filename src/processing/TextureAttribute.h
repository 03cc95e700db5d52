// "texture attribute": the amplitudes quantised into grey levels, and for
// every sample one scalar (energy, entropy, homogeneity, dissimilarity) of
// the grey-level co-occurrence matrix of a window around it.
#pragma once
#include "processing/RoutineTable.h"

#include <cstdint>
#include <utility>
#include <vector>

// Grey levels of a section, [0..traces] x [0..samples] (row and column 0
// unused); level 0 is never counted.
struct TGreyImage {
  std::int32_t Traces = 0, Samples = 0;
  std::vector<std::uint8_t> Levels;
  std::uint8_t At(std::int32_t t, std::int32_t s) const {
    return Levels[static_cast<std::size_t>(t) * static_cast<std::size_t>(Samples + 1) +
                  static_cast<std::size_t>(s)];
  }
  std::uint8_t& At(std::int32_t t, std::int32_t s) {
    return Levels[static_cast<std::size_t>(t) * static_cast<std::size_t>(Samples + 1) +
                  static_cast<std::size_t>(s)];
  }
};

// The window of positions (t, s): traces T0..T1, samples S0..S1.
struct TTextureWindow {
  std::int32_t T0 = 0, T1 = -1, S0 = 0, S1 = -1;
};

// Pair offsets (trace, sample) of the enabled directions.
using TPairDirections = std::vector<std::pair<std::int32_t, std::int32_t>>;

// counts[b * (levels + 1) + a] := the window positions and directions with
// level a at the position and b at its neighbour, a, b in 1..levels; each
// pair is counted once. counts must hold (levels + 1)^2 zeros.
void CountCooccurrences(const TGreyImage& grey, const TTextureWindow& w, const TPairDirections& d,
                        std::int32_t levels, std::vector<std::int32_t>& counts);
// The same counts found as a full scan over every pair of levels and every
// position, the way the measure was first defined; kept as the reference.
void CountCooccurrencesByScan(const TGreyImage& grey, const TTextureWindow& w, const TPairDirections& d,
                              std::int32_t levels, std::vector<std::int32_t>& counts);

enum class TTextureMeasure : std::int32_t { Energy = 0, Entropy, Homogeneity, Dissimilarity };

// The measure of the normalised symmetric matrix (counts + transpose) /
// (2 x directions x window traces x window samples); 0 without directions.
double TextureMeasureOf(const std::vector<std::int32_t>& counts, std::int32_t levels, std::int32_t measure,
                        std::int32_t directions, const TTextureWindow& w);

void TextureAttribute(TTwoDStepArgs& args);

void AddTextureAttributeRoutines(TTwoDRoutineTable& table);
