// The first layer of a model from the direct waves (layer 1) of the working
// set: per shot a straight line (or a start velocity with a vertical
// gradient) fitted to its forward and its reverse branch, the velocities
// placed at the branches' middle receivers, optionally along the surface
// that the pick elevations give. The modelling window then shows the model.
#pragma once
#include "modelling/ModelRecord.h"

#include <cstdint>
#include <vector>

struct TFirstLayerOptions {
  bool Topography = false;       // "topography"
  bool Altitude = false;         // "altitude" (with topography only)
  float AltitudeReference = 0;
  bool MeanTopography = false;   // "average topography"
  std::int32_t MeanTopographyWidth = 0;
  bool SmoothInversion = false;  // "smooth inversion"
  bool OneVelocityPerShot = false; // "1 velocity/shot"
};

// Every how many shots a shot gives its points: a layer holds 250 points,
// a shot one (one velocity per shot) or two.
std::int32_t FirstLayerShotStep(std::int32_t shots, bool oneVelocityPerShot);

// The distances along the surface of a branch's positions (with its own
// elevations as the surface; the plain positions without topography).
std::vector<double> ConvertToSurfaceDistances(const std::vector<double>& positions,
                                              const std::vector<double>& elevations, const TFirstLayerOptions& o);

// Zero velocities of layer 1 filled from the neighbour before (the first
// point from the first later one that has one).
void FillMissingLayerVelocities(TModelRecord& model);
// Layer 1 replaced by the receiver positions and elevations of the set, their
// parameters interpolated from the velocity points the layer held.
void BuildSurfaceLayerFromPicks(TModelRecord& model, const TFirstLayerOptions& o);

// Layer 1 of model (cleared before, header set) from the working set; q is
// the time-unit factor, shotStep from FirstLayerShotStep.
void BuildFirstLayerModel(TModelRecord& model, const TFirstLayerOptions& o, float q, std::int32_t shotStep);
