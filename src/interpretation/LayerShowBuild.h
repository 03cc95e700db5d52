// Building a layer show from pick files, one reflector boundary per file:
// the profile is sampled at regular positions, each pick lands on the
// nearest one, every boundary gets a velocity and its two-way times become
// depths, with a mean velocity or layer by layer with interval velocities.
// Missing boundaries above a picked one may be bridged from their nearest
// picked neighbours on either side.
#pragma once
#include "interpretation/LayerShowFiles.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The velocity a boundary gets, by the index of the dialog's choice.
enum TLayerShowVelocitySource : std::int32_t {
  kLayerVelocityMeanSingle = 0,  // the set's velocity where it has picks, mean
  kLayerVelocityLayerSingle = 1, // the set's velocity everywhere, layer by layer
  kLayerVelocityFile = 2,        // from a layer velocity file
  kLayerVelocityMeanPicks = 3,   // each pick's own velocity, mean
};

// What the layer-show dialog fills in before a build.
struct TLayerShowBuildInputs {
  std::vector<std::string> PickFileNames; // full paths, at most 500
  float LayerShowStart = 0;
  float LayerShowEnd = 0;
  float LayerShowIncrement = 1;
  float LayerShowSRDistance = 0;
  std::int32_t VelocitySource = kLayerVelocityMeanSingle;
  bool InterpolateLayer = false;
  bool InterpolateLayerBetweenComments = false;
  // Name inside <project>/ASCII (velocity-file source only).
  std::string VelocityFileName;
  // The layer-show file to write; its code file goes beside it.
  std::string LayerShowOutputName;
};
inline TLayerShowBuildInputs LayerShowInputs;

inline constexpr std::int64_t kMaxLayerShowPositions = 1048576;
inline constexpr std::size_t kMaxLayerShowPickFiles = 500;

struct TLayerShowBuildHooks {
  // The comment-marker positions of the primary profile, in ascending or any
  // order; unset while the markers cannot be collected.
  std::function<std::vector<float>()> CommentMarkerPositions;
};
inline TLayerShowBuildHooks LayerShowBuildHooks;

// Builds LayerShowInputs.LayerShowOutputName and its code file from the
// inputs; every failure is shown, sets error and leaves any previous pair of
// that name as it was. The current pick set is emptied once reading began.
void BuildLayerShowFromPicks(bool& error);

// The depth pass over records built from picks (times, velocities filled).
// Exposed for the benchmark and the tests of the pass alone.
struct TLayerShowDepthPass {
  float Start = 0;
  float Increment = 1;
  float VelocityFactor = 1;
  bool Mean = false;
  bool Interpolate = false;
  // Ascending positions that bound the neighbour search; empty = none.
  std::vector<float> CommentMarkers;
};
void RunLayerShowDepthPass(std::vector<TLayerShowRecord>& records, const TLayerShowDepthPass& pass);
