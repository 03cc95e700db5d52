// The cut of a window written as an ordinary 2D profile (data file and
// parameter file), so that print and export treat it like any profile.
#pragma once
#include "volume3d/CutViewHelpers.h"

#include <cstdint>
#include <string>

struct TCutFileSource {
  // Column u, row k at CutValues[(u - 1) * RowStride + k - 1].
  const std::int32_t* CutValues = nullptr;
  std::int32_t RowStride = 2048;
  std::int32_t ColumnCount = 0, RowCount = 0;
  // Interpolation factors of the drawing (CutInterpolationX, ...Y).
  std::int32_t InterpolationX = 1, InterpolationY = 1;
  double HorizontalStart = 0, HorizontalIncrement = 1;
  double VerticalStart = 0, VerticalIncrement = 1;
  // Coordinate across the cut.
  double ConstantCoordinate = 0;
  TCutView View = TCutView::Slice;
  // First line of the window's memo, kept in the second comment line.
  std::string MemoFirstLine;
};

// Writes TraceIo.OutputDataFileName and Header.OutputParameterFileName,
// both whole or not at all. Columns are interpolated by the factors
// (integer differences), the last row repeated. Afterwards the header is
// as before except for DataType, XEnd, YEnd, ZStart, ZEnd, TimeDimension,
// the second comment line and HeaderComment1. False when a file could not
// be written (reported).
bool WriteActualCutToDataFile(const TCutFileSource& cut);
