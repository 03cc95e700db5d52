// The core table: drill-hole or probe logs of layered ground, each at a
// position along the profile with its layers from the top down. Slots are
// filled from 1 upward; a slot with no layers is empty. The file reader,
// writer and drawing of cores build on this table.
// One instance, `CoreTables`; a test resets it with `CoreTables = TCoreTableGlobals{}`.
#pragma once
#include <array>
#include <cstdint>
#include <string>

inline constexpr int kMaxCores = 500;
inline constexpr int kMaxCoreLayers = 100;

struct TCoreRecord {
  // The block-head line of the core file (starts with "CORE"), at most 20 characters.
  std::string CoreName;
  // Position along the profile, or the x coordinate when the cores are
  // placed by trace-header coordinates.
  double CorePosition = 0;
  double CoreY = 0;
  double CoreElevation = 0;
  std::int32_t CoreLayerCount = 0;
  // The trace whose receiver x/y lies nearest (CorePosition, CoreY); 0 when
  // not determined.
  std::int32_t CoreNearestTrace = 0;
  // Layers 1..100 at [0..99].
  std::array<std::int16_t, kMaxCoreLayers> LayerClass{};
  std::array<std::int16_t, kMaxCoreLayers> QualityClass{};
  std::array<float, kMaxCoreLayers> LayerThickness{};
  std::array<float, kMaxCoreLayers> LayerMeanVelocity{};
  std::array<float, kMaxCoreLayers> LayerVelocity{};
  std::array<float, kMaxCoreLayers> LayerBottomTime{};
};

struct TCoreTableGlobals {
  // Cores 1..500 at [0..499].
  std::array<TCoreRecord, kMaxCores> CoreTable{};
  // The core file of the current line.
  std::string CoreFileName;
};

inline TCoreTableGlobals CoreTables;

// Every slot empty: no name, all positions, counts and layer values 0.
void ClearCoreTable();
// True when at least one slot holds layers.
bool CoreTableLoaded();
// CoreNearestTrace of every slot from the receiver coordinates of the
// traces of dataFile (read with the current header): the first trace is
// taken, later ones only when strictly nearer. The positions stay. When the
// file cannot be opened nothing changes; a file cut short ends the search
// with the traces read so far. No message is shown.
void AssignCorePositionsFromTraceHeaders(const std::string& dataFile);
