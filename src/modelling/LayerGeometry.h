// The geometry of the model's layer boundaries: sorting, repeated x,
// topography, nearest layers and points, point editing, averaging,
// smoothing, randomising, the polynomial fit, extrapolation to the model
// edges, the flat top layer, points outside the range and the order of the
// layers by depth. Each works on layers 1..500 of the model it is given;
// a layer is its first Count points, x grows to the right, z downwards.
#pragma once
#include "modelling/ModelRecord.h"

#include <cstdint>

void SortLayerPointsByX(TModelRecord& m, int firstLayer, int direction);
void SortAndDeduplicateLayerPoints(TModelRecord& m);
void InsertTopographyPoints(TModelRecord& m);
// sign +1 "add topog.", -1 "remove top."; only with the topography flag.
void ApplyTopography(TModelRecord& m, int sign);

struct TXZ {
  double X = 0, Z = 0;
};
// dist(P, A) + dist(P, B) - dist(A, B); 1e20 for a segment of zero length.
double PointSegmentDetour(TXZ p, TXZ a, TXZ b);
// The layer (from startLayer) whose boundary passes nearest to (x, z)
// becomes ActualLayer; unchanged when none qualifies.
void SelectLayerNearestToPoint(const TModelRecord& m, double x, double z, double xScale, int startLayer,
                               bool useScales, double zScale);
int FindNearestLayerPoint(const TModelRecord& m, int layer, double x, double z);
int FindLayerPointLeftOfX(const TModelRecord& m, double x, int layer);
int FindLayerPointRightOfX(const TModelRecord& m, double x, int layer);
// Depth of the boundary at x into z; z unchanged for an empty layer.
void LayerDepthAtX(const TModelRecord& m, double x, float& z, int layer);

enum class TLayerEditMode { SetPoint, ChangePoint, RemovePoint };
// Sets, moves or removes a point of ActualLayer.
void EditLayerPoint(TModelRecord& m, TLayerEditMode mode, float x, float z, bool takeTable, bool redraw,
                    bool refreshTable);

void AverageLayerPoints(TModelRecord& m, int layer, int n);
void RunningMeanLayerDepth(TModelRecord& m, int layer, int width);
// Seeded from the clock unless a seed is given.
void RandomizeLayer(TModelRecord& m, int layer, float step, float amount, std::uint32_t seed = 0);
// False (with the message) when the layer stays as it was.
bool PolynomialLayerFit(TModelRecord& m, int layer, int intervals, int order);

struct TExtrapolationScales {
  float XPerPixel = 0, ZPerPixel = 0, ModelXPerPixel = 0, ModelZPerPixel = 0;
  float XMin = 0, ZMin = 0, XMax = 0, ZMax = 0;
};
void ExtrapolateLayers(TModelRecord& m, bool extrapolate, bool horizontal, bool linear,
                       const TExtrapolationScales& s);

// Layer 1 becomes the flat model top at depth z from x1 to x2 (nothing
// while the model's topography flag is set).
void SetFlatTopLayer(TModelRecord& m, float x1, float x2, float z, bool refreshTable);
// True when a point went.
bool RemovePointsOutsideModel(TModelRecord& m, float xmin, float xmax, float zmax, float zmin);
void SortLayersByDepth(TModelRecord& m);

// Removes point i of a layer: the following points move down, the freed
// last slot is cleared.
void RemoveLayerPoint(TModelLayerRecord& layer, int i);
