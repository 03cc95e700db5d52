// The point table of the modelling window as plain state: the point grid
// of the actual layer (x, z, the three parameters, optionally their
// gradients), the parameter grid of new, taken-over and placed points, the
// random-medium and transition-zone settings of the layer, the geometric
// objects placed as pairs of layers, and one layer imported from or
// exported to ASCII columns. The window (windows/modelling/ModelTableForm)
// mirrors these controls and hands its buttons here.
#pragma once
#include "modelling/ModelRecord.h"

#include <cstdint>
#include <string>
#include <vector>

// The cells of a string grid, column c and row r from 0 (row 0 and
// column 0 are the titles).
struct TGridCells {
  int ColCount = 0, RowCount = 0;
  std::vector<std::string> Cells;
  void Resize(int cols, int rows);
  std::string& At(int c, int r) { return Cells[static_cast<std::size_t>(r) * ColCount + c]; }
  const std::string& At(int c, int r) const { return Cells[static_cast<std::size_t>(r) * ColCount + c]; }
};

enum TLayerType : std::int32_t { ltLayer = 0, ltCircle, ltRectangle, ltTriangle, ltLens };

struct TModelTableGlobals {
  bool TakeOverMarks[kLayerPoints + 1] = {};
  bool TableEventsEnabled = true;
  TModelPointRecord ObjectInsideParameters, ObjectOutsideParameters;

  // The controls' mirrors.
  TGridCells Grid1, Grid2;
  bool EditGradients = false;
  bool TakeOverAll = false;
  bool RandomLayer = false;
  bool TransitionZoneBoolean = false;
  bool RandomStart = false;
  std::int32_t RandomType = 0, RandomSpatial = 0, RandomVelocity = 0;
  std::string RandomCorrX, RandomCorrZ, RandomCorrY, RandomPar1, RandomPar2, RandomPar3, RandomDensity,
      RandomAverage, TransitionZoneEdit;
  std::string LengthEdit, WidthEdit, SlopeEdit, CenterXEdit = "0", CenterZEdit = "0";
  std::string ControlBoxCaption = "act.layer no.: 0";
  std::string LengthLabel = "length[m]", SlopeLabel = "slope°";
  bool ObjectControlsEnabled = false, WidthEnabled = false, SlopeEnabled = false;

  // What the modelling window tells: its layer type, whether network ray
  // tracing is chosen (small parameters then become 0), its "altitude" and
  // "topography" boxes.
  std::int32_t LayerType = ltLayer;
  bool ZeroSmall = false;
  bool AltitudeBox = false;
  bool TopographyBox = false;
};

inline TModelTableGlobals ModelTable;

// Title of column 3..8 of the point grid for the wave code ("" when none).
std::string ParameterColumnTitle(int column, std::int32_t waveCode);
// Default for a missing (tiny) parameter value of the wave family.
void CheckPointParameter(float& value, int parameter, bool zeroSmall, std::int32_t waveCode);
// A grid row into a point: mode 1 the point grid (x, z, parameters,
// gradients with EditGradients), mode 2 the parameter grid. Empty and "-"
// cells leave their field; false with the conversion error in `bad` when
// a cell is no number (the point is then partly read).
bool ReadGridRowIntoPoint(const TGridCells& grid, int row, int mode, TModelPointRecord& point, std::string& bad);
bool RowHasValue(const TGridCells& grid, int row);
void FindLastUsedLayer(const TModelRecord& m);

// The point grid and the layer controls from ActualLayer.
void ActualizeStringGrid1(const TModelRecord& m, bool resetTakeOver);
// The grid and controls back into TableLayer. The rows are read into a
// scratch layer first: on a cell that is no number the conversion error is
// shown, the layer stays as it was and the result is false.
bool GetParametersFromStringGrid1(TModelRecord& m, bool showModel);
// The parameter grid and object controls for LayerType.
void ActualizeStringGrid2(const TModelRecord& m);
// Row 1 (or 2) of the parameter grid into the template; false on a bad cell.
bool ReadParameterRow(int row);

// Builds an object as two new layers after layer (left at the lower one).
bool PlaceObject(TModelRecord& m, std::int32_t type, std::int32_t& layer, float cz, float cx);
void PlaceObjectClick(TModelRecord& m);
void TakeOverButtonClick(TModelRecord& m);
void UpdateButtonClick(TModelRecord& m);
// A click on row title r toggles its take-over mark.
void ToggleTakeOverMark(TModelRecord& m, int row);

// The points of ActualLayer from an ASCII file (filter 1 x z ..., filter 2
// x y z ...); the widened range in range[4] (xmin, xmax, zmin, zmax).
// False when nothing was read.
bool LoadLayerFromAscii(TModelRecord& m, const std::string& fileName, int filterIndex, float (&range)[4]);
bool StoreLayerToAscii(TModelRecord& m, const std::string& fileName, int filterIndex);
