// The weight grid of a polygon drawn in a spectrum: the pass value on the
// pass side and on the outline, 0 on the reject side, and (with a taper) a
// band of falling weights on the reject side of every edge. Nested and
// self-intersecting outlines follow the even-odd rule: regions are
// alternately inside and outside as one crosses edges from the border.
// The fk and Walsh filters multiply every spectrum cell by weight / pass
// value.
//
// One instance of the grids, `PolygonMask`; a test resets it with
// `PolygonMask = TPolygonMaskGlobals{}`.
#pragma once
#include "processing/FkWorkArray.h"

#include <cstdint>

using TByteGrid = TArray2D<std::uint8_t>;

struct TPolygonMaskGlobals {
  // [0..NX+1, 0..NY+1]: first index across (1..NX the spectrum columns),
  // second down (1..NY the rows); the ring at 0 and NX+1, NY+1 is always
  // outside the polygon. Created by the caller.
  TByteGrid FkMaskGrid;
  // Scratch of the same bounds for the taper weights, created by the caller.
  TByteGrid FkTaperGrid;
};

inline TPolygonMaskGlobals PolygonMask;

enum TMaskTaperType : std::int32_t {
  kMaskTaperNone = 0,
  kMaskTaperLinear = 1,
  kMaskTaperHanning = 2,
  kMaskTaperHanningSquared = 3,
};

// Fills PolygonMask.FkMaskGrid from the VertexCount vertices held in the
// edit-value table's index rows: vertex i (from 1) is column
// EditCurveTraceIndex[0][i - 1], row EditCurveTraceIndex[1][i - 1]; the
// caller has clamped them into the grid and repeated the first vertex at
// the end. Vertices outside 1..NX, 1..NY are moved to the nearest cell of
// that range. HalfWidthX and HalfWidthY (taper band in cells along the first
// and second index) below 1 are taken as 1. PassInside passes the inside of
// the polygon, otherwise its outside. Both grids must have the bounds
// [0..NX+1, 0..NY+1]; otherwise nothing is done.
void FillPolygonMaskGrid(std::int32_t NX, std::int32_t NY, std::int32_t TaperType, std::int32_t HalfWidthY,
                         std::int32_t HalfWidthX, bool PassInside, std::int16_t PassValue,
                         std::int32_t& VertexCount);

// The taper weight of a normalised distance d from an edge (0 at d >= 1 for
// every type), times the pass value and rounded.
std::uint8_t MaskTaperWeight(std::int32_t taperType, double d, std::int16_t passValue);
