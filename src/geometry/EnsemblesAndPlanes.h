// Ensemble numbers for the lines of a 3D data set recorded as one file (or
// for shot gathers and three-component triplets), and the projection of
// shot and receiver into one coordinate plane keeping their true distance.
// Both rewrite the profile whole or not at all.
#pragma once
#include <cstdint>
#include <string>

enum class TEnsembleRule : std::int32_t {
  Equidistant = 0,
  DistanceMarkers = 1,
  CommentMarkers = 2,
  ConstructionChangeMarkers = 3,
  ThreeComponents = 4,
};

// nrTraces is the count of "equidistant" ensembles; below 1 it is refused
// with a message and nothing changes. false when the profile was kept.
bool NumberEnsembles(const std::string& fileName, TEnsembleRule rule, std::int32_t nrTraces);

// mode 1: z onto the xy-plane; mode 2: y onto the xz-plane.
void ProjectShotReceiverPair(double& shotX, double& shotY, double& shotZ, std::int32_t mode,
                             double& receiverZ, double& receiverY, double& receiverX);
// Asks first (OK/Cancel); false when cancelled or the profile was kept.
bool ProjectProfileOntoPlane(const std::string& fileName, std::int32_t mode);
