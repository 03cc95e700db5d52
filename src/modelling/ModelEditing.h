// Whole-layer edits of the model that the modelling window's mouse and
// layer buttons make: removing a layer (the higher ones move down), moving
// one or all layers, taking points of the same layer from additional
// models, and the layer number a user may type.
#pragma once
#include "modelling/ModelRecord.h"

#include <vector>

// The highest layer with at least one point; 0 when no layer is used.
int LastUsedLayer(const TModelRecord& m);
// True when a layer from startLayer on holds a segment (2 to 250 points),
// so that a click can choose it.
bool HasChoosableLayer(const TModelRecord& m, int startLayer);

// Layer `layer` disappears: every layer above it moves down by one and the
// last layer (500) is left empty. Nothing outside 1..500.
void RemoveModelLayer(TModelRecord& m, int layer);

// Every point of the layer moved by (dx, dz).
void MoveLayerPoints(TModelLayerRecord& layer, float dx, float dz);
// Every point of every used layer 1..500 moved by (dx, dz).
void MoveAllLayers(TModelRecord& m, float dx, float dz);

// Points of the same layer of additional models appended to target (at
// most 250 points in all): with a the number of points of all sources and
// f the free places of target, step = a div f, and point d (from 1) of each
// source is taken when d is divisible by step + 1, so the sources are
// thinned evenly into the free places. A full target takes nothing.
void AppendPointsFromAdditionalLayers(TModelLayerRecord& target, const std::vector<TModelLayerRecord>& sources);

// The actual layer for a typed layer number: at most one beyond the last
// used layer (or beyond `actual` when no layer is used), kept in 1..500.
struct TLayerNumberChoice {
  int Layer = 1;
  bool Corrected = false; // the edit must show Layer instead of the typed number
};
TLayerNumberChoice ChooseTypedLayer(const TModelRecord& m, int typed, int actual);

// Every group of f consecutive points becomes one point holding the mean
// of each value of the group; the count becomes count / f rounded up.
void ThinLayerPoints(TModelLayerRecord& layer, int f);
// The listed layers joined into the first one: together 250 points or more
// are thinned evenly first; the points of every further listed layer are
// appended to the first in their order (at most 250) and the layer is
// emptied; then empty places are closed from below, so the layers above
// move down and the last place stays empty. False, with nothing changed,
// when the first layer lies outside 1..500.
bool CombineLayers(TModelRecord& m, const std::vector<int>& layers);
// Every point of layers 1..500 mirrored in x inside [xMin, xMax].
void FlipModelInX(TModelRecord& m, float xMin, float xMax);
