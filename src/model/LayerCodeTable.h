// The layer-code colour table: colour, thick-line and dash flags of each
// layer-show code, and the velocity determination and typed-in velocity of
// each layer number. Codes 1..100 are held at [0..99]. Colours are
// 0x00BBGGRR values. One instance, `LayerCodeTable`; `InitCodeColorTable`
// gives the start-up state.
#pragma once
#include <array>
#include <cstdint>

inline constexpr int kLayerCodeCount = 100;

struct TLayerCodeTable {
  std::array<std::uint32_t, kLayerCodeCount> LayerShowColors{};
  std::array<std::uint8_t, kLayerCodeCount> LayerShowThickness{};
  std::array<std::uint8_t, kLayerCodeCount> LayerShowDash{};
  // 0 manual, 1 amplitude calibration, 2 multioffset picks, 3 core data/1D
  // models, 4 pick velocities.
  std::array<std::int32_t, kLayerCodeCount> LayerVelocityModes{};
  // In the velocity unit of the profile.
  std::array<float, kLayerCodeCount> LayerVelocityValues{};
};

inline TLayerCodeTable LayerCodeTable;

// The ten colours of codes 1..10 (green, blue, fuchsia, red, purple, olive,
// aqua, maroon, lime, navy), repeated by the higher codes.
inline constexpr std::array<std::uint32_t, 10> kDefaultLayerShowColors{
    0x008000, 0xFF0000, 0xFF00FF, 0x0000FF, 0x800080, 0x008080, 0xFFFF00, 0x000080, 0x00FF00, 0x800000};

// Code c (1..100) gets colour ((c - 1) mod 10) + 1; flags, velocity modes
// and velocity values of all codes become 0.
void InitCodeColorTable();
