/*
 * Moves layers between the shared model record, the text cells of two grids and ASCII files, and
 * builds circles, rectangles, triangles and lenses as pairs of layers. Typed points reach the
 * model through GetParametersFromStringGrid1, which writes them into Modelling.TableLayer;
 * ActualizeStringGrid1 fills the table from Modelling.ActualLayer and makes that the table's
 * layer. Code that changes points directly has to refill the table before it is taken back, or the
 * old cells overwrite the change. Values missing from the input come from the old point or from
 * Modelling.ParameterTemplate.
 */
#include "modelling/ModelTable.h"

#include "model/Settings.h"
#include "modelling/LayerGeometry.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

TModelTableGlobals& T() { return ModelTable; }

std::string Unit() { return Settings.DefaultDistanceUnitText; }

std::string Text(float v) { return platform::FormatGeneral(v, 7); }

bool Skipped(const std::string& s) { return s.empty() || s == "-"; }

// A cell into field; false with the conversion error text in bad.
bool ParseCell(const std::string& s, float& field, std::string& bad) {
  // An empty cell or a lone "-" is a success that leaves field as it was, so callers preset it
  // with the value to keep.
  if (Skipped(s)) return true;
  long double v = 0;
  if (!platform::ParseFloat(s, v, true)) {
    bad = "'" + s + "' is not a valid floating point value";
    return false;
  }
  field = static_cast<float>(v);
  return true;
}

bool ParseEdit(const std::string& s, float& field) {
  std::string bad;
  if (ParseCell(s, field, bad)) return true;
  platform::ShowError(bad);
  return false;
}

void Redraw(bool checkBounds) {
  if (ModellingHooks.RedrawModel) ModellingHooks.RedrawModel(checkBounds);
}

bool ValidLayer(std::int32_t l) { return l >= 1 && l <= kModelLayers; }

} // namespace

// Cells lie row by row, so a new column count moves them; the overlap is copied while the old
// counts still hold. Going from 9 to 6 columns puts the first cell of row 2 at index 12 instead of
// 18.
void TGridCells::Resize(int cols, int rows) {
  std::vector<std::string> cells(static_cast<std::size_t>(cols) * rows);
  for (int r = 0; r < std::min(rows, RowCount); ++r)
    for (int c = 0; c < std::min(cols, ColCount); ++c) cells[static_cast<std::size_t>(r) * cols + c] = At(c, r);
  Cells = std::move(cells);
  ColCount = cols;
  RowCount = rows;
}

std::string ParameterColumnTitle(int column, std::int32_t waveCode) {
  const std::string u = Unit();
  const std::string vp = "vp[" + u + "/s]", vs = "vs[" + u + "/s]";
  const char* den = "den.[g/cm\xB3]";
  std::string titles[6];
  switch (waveCode) {
  case 0: titles[0] = "epsilon", titles[1] = "mue", titles[2] = "sigma[S/m]", titles[3] = "de/dz",
          titles[4] = "d\xB5/dz", titles[5] = "ds/dz"; break;
  case 10: titles[0] = vp, titles[1] = vs, titles[2] = den, titles[3] = "dvp/dz", titles[4] = "dvs/dz",
           titles[5] = "dd/dz"; break;
  case 11: titles[0] = vp, titles[2] = den, titles[3] = "dvp/dz", titles[5] = "dd/dz"; break;
  case 12: titles[1] = vs, titles[2] = "density", titles[4] = "dvs/dz", titles[5] = "dd/dz"; break;
  case 50: titles[0] = "OhmMeter", titles[1] = "mrad", titles[3] = "dOhmMeter/dz", titles[4] = "mrad/dz"; break;
  default: break;
  }
  return column >= 3 && column <= 8 ? titles[column - 3] : std::string();
}

// Brings parameter 1..3 into range in place. Below wave code 5, parameter 3 is cut to 99.999 from
// 100 upwards. Values under 1e-8, negative ones included, become 0 with zeroSmall or wave code 50,
// and otherwise the default of the wave-code family: a first parameter of 0 becomes 1 for code 0
// and 1000 for code 10.
void CheckPointParameter(float& value, int parameter, bool zeroSmall, std::int32_t waveCode) {
  if (parameter == 3 && waveCode < 5 && value >= 100) value = 99.999f;
  if (!(value < 0.00000001f)) return;
  if (zeroSmall || waveCode == 50) {
    value = 0;
    return;
  }
  // One row per wave-code family, one column per parameter. -1 marks a parameter the family leaves
  // as it is, such as the second one for code 11. A code outside the families, 13 for example,
  // changes nothing here.
  static const float kDefaults[5][3] = {{1, 1, 0}, {0.1f, 0, 0}, {1000, 500, 1}, {1000, -1, 1}, {-1, 500, 1}};
  const int family = waveCode < 5 ? 0 : waveCode < 10 ? 1 : waveCode == 10 ? 2 : waveCode == 11 ? 3
                   : waveCode == 12 ? 4 : -1;
  if (family < 0) return;
  const float d = kDefaults[family][parameter - 1];
  if (d >= 0) value = d;
}

// Mode 1 reads a point row (x, z, parameters, gradients), any other mode a parameter row without
// coordinates. Empty cells keep the point's value, as do y and, with gradient editing off, the
// gradients. Cells before a bad one are already stored in point, so callers pass a copy.
bool ReadGridRowIntoPoint(const TGridCells& grid, int row, int mode, TModelPointRecord& point, std::string& bad) {
  const auto cell = [&](int c) -> std::string { return c < grid.ColCount ? grid.At(c, row) : std::string(); };
  const auto read = [&](int c, int k) {
    float v = PointValue(point, k);
    if (!ParseCell(cell(c), v, bad)) return false;
    SetPointValue(point, k, v);
    return true;
  };
  if (mode == 1) {
    if (!read(1, 0) || !read(2, 2)) return false;
    for (int k = 0; k < 3; ++k)
      if (!read(3 + k, 3 + k)) return false;
    if (T().EditGradients)
      for (int k = 0; k < 3; ++k)
        if (!read(6 + k, 6 + k)) return false;
    return true;
  }
  for (int k = 0; k < 3; ++k)
    if (!read(1 + k, 3 + k)) return false;
  if (T().EditGradients)
    for (int k = 0; k < 3; ++k)
      if (!read(4 + k, 6 + k)) return false;
  return true;
}

bool RowHasValue(const TGridCells& grid, int row) {
  for (int c = 1; c < grid.ColCount; ++c)
    if (!Skipped(grid.At(c, row))) return true;
  return false;
}

// Searches from layer 500 downwards; when no layer has points, ActualLayer stays as it was.
void FindLastUsedLayer(const TModelRecord& m) {
  for (int l = kModelLayers; l >= 1; --l)
    if (m.Layers[l].Count > 0) {
      Modelling.ActualLayer = l;
      return;
    }
}

// Rows past the layer's last point are blanked. Without a valid actual layer the titles and row
// numbers are still renewed, but the other cells and TableLayer keep their state.
void ActualizeStringGrid1(const TModelRecord& m, bool resetTakeOver) {
  auto& t = T();
  const int cols = t.EditGradients ? 9 : 6;
  t.Grid1.Resize(cols, kLayerPoints + 1);
  t.Grid1.At(1, 0) = "x [" + Unit() + "]";
  t.Grid1.At(2, 0) = "z [" + Unit() + "]";
  for (int c = 3; c < cols; ++c) t.Grid1.At(c, 0) = ParameterColumnTitle(c, m.WaveCode);
  if (resetTakeOver) std::fill(std::begin(t.TakeOverMarks), std::end(t.TakeOverMarks), false);
  const std::int32_t a = Modelling.ActualLayer;
  for (int r = 1; r <= kLayerPoints; ++r) {
    t.Grid1.At(0, r) = std::to_string(r) + (t.TakeOverMarks[r] ? " x" : "");
    if (!ValidLayer(a)) continue;
    const TModelLayerRecord& layer = m.Layers[a];
    for (int c = 1; c < cols; ++c) t.Grid1.At(c, r).clear();
    if (r > layer.Count) continue;
    const TModelPointRecord& p = Pt(layer, r);
    t.Grid1.At(1, r) = Text(p.X);
    t.Grid1.At(2, r) = Text(p.Z);
    for (int k = 0; k < 3; ++k) t.Grid1.At(3 + k, r) = Text(p.Par[k]);
    if (t.EditGradients)
      for (int k = 0; k < 3; ++k) t.Grid1.At(6 + k, r) = Text(p.Grad[k]);
  }
  if (ValidLayer(a)) {
    // From here on the cells belong to this layer: GetParametersFromStringGrid1 writes back to
    // TableLayer even if ActualLayer has moved on meanwhile.
    Modelling.TableLayer = a;
    t.TableEventsEnabled = false;
    const TModelLayerRecord& layer = m.Layers[a];
    t.RandomType = layer.RandomType;
    t.RandomSpatial = layer.RandomSpatial;
    t.RandomVelocity = layer.RandomDistribution;
    t.RandomCorrX = Text(layer.CorrLengthX);
    t.RandomCorrZ = Text(layer.CorrLengthZ);
    t.RandomCorrY = Text(layer.CorrLengthY);
    t.RandomPar1 = Text(layer.Variance[0]);
    t.RandomPar2 = Text(layer.Variance[1]);
    t.RandomPar3 = Text(layer.Variance[2]);
    t.RandomDensity = Text(layer.RandomDensity);
    t.RandomAverage = Text(layer.RandomMean);
    t.TransitionZoneEdit = Text(layer.TransitionSize);
    t.RandomStart = layer.RandomStart != 0;
    t.RandomLayer = layer.RandomLayer == 1;
    t.TransitionZoneBoolean = layer.TransitionZone == 1;
  }
  t.TableEventsEnabled = true;
  t.ControlBoxCaption = "act.layer no.: " + std::to_string(a);
}

// Works on a copy of the table's layer and stores it at the end, so an unreadable cell leaves the
// model unchanged and returns false. Having no valid table layer counts as success.
bool GetParametersFromStringGrid1(TModelRecord& m, bool showModel) {
  auto& t = T();
  const std::int32_t l = Modelling.TableLayer;
  if (!ValidLayer(l)) return true;
  // Rows with values stand together from row 1 on: an empty row between
  // them is skipped, so points 1..count are exactly the rows with values.
  TModelLayerRecord layer = m.Layers[l];
  std::string bad;
  TModelPointRecord points[kLayerPoints] = {};
  int count = 0;
  for (int r = 1; r <= kLayerPoints && r < t.Grid1.RowCount; ++r) {
    if (!RowHasValue(t.Grid1, r)) continue;
    // Starting from the old point of the same row keeps what the table doesn't show, such as y.
    // With values in rows 1 and 3 alone, row 3 becomes point 2 but starts from old point 3.
    TModelPointRecord p = Pt(layer, r);
    if (!ReadGridRowIntoPoint(t.Grid1, r, 1, p, bad)) {
      platform::ShowError(bad);
      return false;
    }
    points[count++] = p;
  }
  float values[9] = {};
  const std::string* edits[9] = {&t.RandomCorrX, &t.RandomCorrZ, &t.RandomCorrY, &t.RandomPar1, &t.RandomPar2,
                                 &t.RandomPar3, &t.RandomDensity, &t.RandomAverage, &t.TransitionZoneEdit};
  const float old[9] = {layer.CorrLengthX, layer.CorrLengthZ, layer.CorrLengthY, layer.Variance[0],
                        layer.Variance[1], layer.Variance[2], layer.RandomDensity, layer.RandomMean,
                        layer.TransitionSize};
  for (int k = 0; k < 9; ++k) {
    values[k] = old[k];
    // The random settings are parsed just while the random layer box is on, so leftover text in
    // them can't block the table. The transition size (k = 8) is parsed whatever its box says.
    if ((t.RandomLayer || k == 8) && !ParseCell(*edits[k], values[k], bad)) {
      platform::ShowError(bad);
      return false;
    }
  }
  for (int i = 1; i <= kLayerPoints; ++i) Pt(layer, i) = i <= count ? points[i - 1] : TModelPointRecord{};
  layer.Count = static_cast<std::int16_t>(count);
  if (t.RandomLayer) {
    layer.RandomLayer = 1;
    layer.RandomType = static_cast<std::int16_t>(t.RandomType);
    layer.RandomSpatial = static_cast<std::int16_t>(t.RandomSpatial);
    layer.RandomDistribution = static_cast<std::int16_t>(t.RandomVelocity);
    layer.CorrLengthX = values[0], layer.CorrLengthZ = values[1], layer.CorrLengthY = values[2];
    layer.Variance[0] = values[3], layer.Variance[1] = values[4], layer.Variance[2] = values[5];
    // Densities outside the range above 0 up to 100 are stored as 100: 40 stays 40, while 0 and
    // 150 both give 100.
    layer.RandomDensity = values[6] > 0 && values[6] <= 100 ? values[6] : 100;
    layer.RandomMean = values[7];
    layer.RandomStart = t.RandomStart ? 1 : 0;
  } else {
    layer.RandomLayer = 0;
  }
  layer.TransitionZone = t.TransitionZoneBoolean ? 1 : 0;
  if (t.TransitionZoneBoolean) layer.TransitionSize = values[8];
  m.Layers[l] = layer;
  if (showModel) Redraw(false);
  return true;
}

// A plain layer gets one value row, an object two: inside and below. The columns begin with
// parameter 1, hence the shift by 2 into the titles of the point table.
void ActualizeStringGrid2(const TModelRecord& m) {
  auto& t = T();
  const std::int32_t type = t.LayerType;
  const bool object = type != ltLayer;
  t.ObjectControlsEnabled = object;
  t.SlopeLabel = "slope\xB0";
  t.LengthLabel = type == ltCircle ? "radius[" + Unit() + "]" : "length[" + Unit() + "]";
  t.WidthEnabled = object && type != ltCircle;
  t.SlopeEnabled = type == ltCircle || type == ltRectangle || type == ltLens;
  if (type == ltCircle || type == ltLens) t.SlopeLabel = "nr.of points";
  const int cols = t.EditGradients ? 7 : 4;
  t.Grid2.Resize(cols, object ? 3 : 2);
  for (auto& s : t.Grid2.Cells) s.clear();
  for (int c = 1; c < cols; ++c)
    t.Grid2.At(c, 0) = ParameterColumnTitle(c + 2, m.WaveCode) + (c == Modelling.SelectedParameter + 1 ? " x" : "");
  t.Grid2.At(0, 1) = type == ltLayer ? "in layer" : type == ltCircle ? "in circle" : "in rectangle";
  if (object) t.Grid2.At(0, 2) = "out(below)";
  if (!ValidLayer(Modelling.ActualLayer)) return;
  for (int r = 1; r < t.Grid2.RowCount; ++r) {
    // The template serves as buffer for both object rows, so after the loop it holds the outside
    // parameters.
    if (object) Modelling.ParameterTemplate = r == 1 ? t.ObjectInsideParameters : t.ObjectOutsideParameters;
    const TModelPointRecord& p = Modelling.ParameterTemplate;
    for (int k = 0; k < 3; ++k) t.Grid2.At(1 + k, r) = Text(p.Par[k]);
    if (t.EditGradients)
      for (int k = 0; k < 3; ++k) t.Grid2.At(4 + k, r) = Text(p.Grad[k]);
  }
}

// Empty cells keep the template's value. A row the grid doesn't have also returns true and leaves
// the template alone; false means an unreadable cell, whose message has been shown.
bool ReadParameterRow(int row) {
  std::string bad;
  TModelPointRecord p = Modelling.ParameterTemplate;
  if (row >= T().Grid2.RowCount || !ReadGridRowIntoPoint(T().Grid2, row, 2, p, bad)) {
    if (!bad.empty()) platform::ShowError(bad);
    return bad.empty();
  }
  Modelling.ParameterTemplate = p;
  return true;
}

namespace {

void GiveTemplate(TModelLayerRecord& layer) {
  for (int i = 1; i <= layer.Count; ++i) {
    TModelPointRecord p = Modelling.ParameterTemplate;
    p.X = Pt(layer, i).X, p.Y = Pt(layer, i).Y, p.Z = Pt(layer, i).Z;
    Pt(layer, i) = p;
  }
}

// Clearing first drops the layer's random and transition settings along with its old points. The
// list may hold at most 250 points, a limit PlaceObject's shapes keep.
void SetPoints(TModelLayerRecord& layer, const std::vector<TXZ>& points) {
  ClearModelLayer(layer);
  for (std::size_t i = 0; i < points.size(); ++i) {
    Pt(layer, static_cast<int>(i) + 1).X = static_cast<float>(points[i].X);
    Pt(layer, static_cast<int>(i) + 1).Z = static_cast<float>(points[i].Z);
  }
  layer.Count = static_cast<std::int16_t>(points.size());
}

// Steps of a circle or lens: a boundary holds one point more than its
// steps, so at most 249 of them fit a layer.
int PointCount(float value) { return std::clamp<int>(platform::Round32(value), 10, kLayerPoints - 1); }

} // namespace

// Adds an object as two boundaries. A layer's values hold below its boundary, so the upper one
// carries the inside parameters and the lower one those of the medium beneath. On entry layer is
// the number before the object's first layer, on success that of its lower boundary. Type ltLayer
// just refills the table.
bool PlaceObject(TModelRecord& m, std::int32_t type, std::int32_t& layer, float cz, float cx) {
  auto& t = T();
  if (type == ltLayer) {
    ActualizeStringGrid1(m, false);
    return true;
  }
  // An object needs two layers: 498 is the last start that works, taking 499 and 500.
  if (layer >= 499) {
    platform::ShowError("max. number of layeres reached");
    return false;
  }
  float L = 0, W = 0, s = 0;
  // All three edits have to be readable, even one the chosen type ignores; an empty edit counts as
  // 0.
  if (!ParseEdit(t.LengthEdit, L) || !ParseEdit(t.WidthEdit, W) || !ParseEdit(t.SlopeEdit, s)) return false;
  std::vector<TXZ> upper, lower;
  if (type == ltCircle) {
    if (L <= 0) {
      platform::ShowError("radius <= 0 - please change");
      return false;
    }
    // The offset turns by pi / n a step, with z pointing down. From (L, 0) the first n steps pass
    // over the top to (-L, 0), the next n along the bottom back to the start. Each half gets n + 1
    // points, the upper one listed from right to left.
    const int n = PointCount(s);
    const double step = std::numbers::pi / n, c = std::cos(step), sn = std::sin(step);
    double dx = L, dz = 0;
    upper.push_back({cx + dx, cz + dz});
    for (int k = 0; k < n; ++k) {
      const double nx = dx * c + dz * sn, nz = dz * c - dx * sn;
      dx = nx, dz = nz;
      upper.push_back({cx + dx, cz + dz});
    }
    lower.push_back(upper.back());
    for (int k = 0; k < n; ++k) {
      const double nx = dx * c + dz * sn, nz = dz * c - dx * sn;
      dx = nx, dz = nz;
      lower.push_back({cx + dx, cz + dz});
    }
  } else if (type == ltRectangle || type == ltTriangle) {
    if (L <= 0 || W <= 0) {
      platform::ShowError("length and/or width <= 0 - please change");
      return false;
    }
    if (type == ltRectangle) {
      const double a = s * std::numbers::pi / 180, co = std::cos(a), si = std::sin(a);
      // The corners sit at 0.49 L, not 0.5 L, so the steep ends still advance in x. Centre (50,
      // 10), L 100, W 20 and slope 0 give the upper boundary (0, 10), (1, 0), (99, 0), (100, 10);
      // the lower one has z 20 at its corners. With a slope, W is still measured along z.
      for (int side : {-1, 1}) {
        auto& b = side < 0 ? upper : lower;
        b = {{cx - co * L / 2, cz - si * L / 2},
             {cx - co * 0.49 * L, cz + side * W / 2 - si * L / 2},
             {cx + co * 0.49 * L, cz + side * W / 2 + si * L / 2},
             {cx + co * L / 2, cz + si * L / 2}};
      }
    } else {
      // The apex is entered twice, so both boundaries have four points. Centre (50, 10), L 100 and
      // W 20 put the apex at (50, 0) and the base from (1, 20) to (99, 20), with the outer ends at
      // z 10.
      upper = {{cx - L / 2, cz}, {cx, cz - W / 2}, {cx, cz - W / 2}, {cx + L / 2, cz}};
      lower = {{cx - L / 2, cz}, {cx - 0.49 * L, cz + W / 2}, {cx + 0.49 * L, cz + W / 2}, {cx + L / 2, cz}};
    }
  } else {
    const double h = W / 2.0;
    if (L <= 0 || h <= 0) {
      platform::ShowError("length/width <= 0 - please change");
      return false;
    }
    const int n = PointCount(s);
    // L is half the lens's extent in x, W its full thickness. With L 10, W 4 and 10 steps a step
    // is 2: k = 2 gives u = -6, q = 0.64 and dz = 1.6, and the middle at k = 5 has dz = 2.
    const double step = 2.0 * L / n;
    upper.push_back({cx - L, cz});
    lower.push_back({cx - L, cz});
    for (int k = 1; k <= n; ++k) {
      const double u = k * step - L, q = 1 - u * u / (static_cast<double>(L) * L);
      // Rounding can push q slightly below 0 at the last point, where the square root would give
      // NaN.
      const double dz = q > 0 ? h * std::sqrt(q) : 0;
      upper.push_back({cx + k * step - L, cz - dz});
      lower.push_back({cx + k * step - L, cz + dz});
    }
  }
  for (int part = 0; part < 2; ++part) {
    ++layer;
    Modelling.ActualLayer = layer;
    SetPoints(m.Layers[layer], part == 0 ? upper : lower);
    // The read starts from the template, which in the second pass holds the inside values, so
    // empty cells of the lower row take those over.
    if (!ReadParameterRow(part + 1)) return false;
    GiveTemplate(m.Layers[layer]);
    (part == 0 ? t.ObjectInsideParameters : t.ObjectOutsideParameters) = Modelling.ParameterTemplate;
    // Makes the new layer the table's layer. Taking the table back, just below for the upper
    // boundary and in UpdateButtonClick for the lower, would otherwise write the previous layer's
    // cells.
    ActualizeStringGrid1(m, false);
    if (part == 0) GetParametersFromStringGrid1(m, false);
  }
  return true;
}

void PlaceObjectClick(TModelRecord& m) {
  FindLastUsedLayer(m);
  float cx = 0, cz = 0;
  if (!ParseEdit(T().CenterXEdit, cx) || !ParseEdit(T().CenterZEdit, cz)) return;
  std::int32_t layer = Modelling.ActualLayer;
  if (!PlaceObject(m, T().LayerType, layer, cz, cx)) return;
  Modelling.ActualLayer = layer;
  UpdateButtonClick(m);
}

// The table is taken back first, so the sorting and the range check work on what was typed, and
// the refill then shows the corrected values. An unreadable cell stops it before that, leaving the
// cells as typed.
void UpdateButtonClick(TModelRecord& m) {
  if (!GetParametersFromStringGrid1(m, true)) return;
  SortLayerPointsByX(m, 1, 1);
  const std::int32_t a = Modelling.ActualLayer;
  if (ValidLayer(a)) {
    TModelLayerRecord& layer = m.Layers[a];
    for (int i = 1; i <= layer.Count; ++i)
      for (int k = 0; k < 3; ++k) {
        float v = Pt(layer, i).Par[k];
        CheckPointParameter(v, k + 1, T().ZeroSmall, m.WaveCode);
        Pt(layer, i).Par[k] = v;
      }
  }
  ActualizeStringGrid1(m, true);
  Redraw(false);
}

void TakeOverButtonClick(TModelRecord& m) {
  auto& t = T();
  if (!GetParametersFromStringGrid1(m, true) || !ReadParameterRow(1)) return;
  const std::int32_t a = Modelling.ActualLayer;
  if (ValidLayer(a)) {
    TModelLayerRecord& layer = m.Layers[a];
    for (int i = 1; i <= layer.Count; ++i) {
      if (!t.TakeOverAll && !t.TakeOverMarks[i]) continue;
      TModelPointRecord p = Modelling.ParameterTemplate;
      p.X = Pt(layer, i).X, p.Y = Pt(layer, i).Y, p.Z = Pt(layer, i).Z;
      for (int k = 0; k < 3; ++k) {
        float v = p.Par[k];
        CheckPointParameter(v, k + 1, t.ZeroSmall, m.WaveCode);
        p.Par[k] = v;
      }
      Pt(layer, i) = p;
    }
  }
  // The refill must come before UpdateButtonClick, which begins by taking the table back and would
  // overwrite the new parameters with the old cells. It also clears the marks.
  ActualizeStringGrid1(m, true);
  UpdateButtonClick(m);
}

void ToggleTakeOverMark(TModelRecord& m, int row) {
  if (row < 1 || row > kLayerPoints) return;
  // Typed values are saved first because the refill below rewrites the cells from the model.
  if (!GetParametersFromStringGrid1(m, true)) return;
  T().TakeOverMarks[row] = !T().TakeOverMarks[row];
  ActualizeStringGrid1(m, false);
}

namespace {

std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  // Runs of separators give no empty token, so a column can't be left out: "1,,3" yields 1 and 3.
  // The comma separates too, which makes "1,5" two numbers.
  for (char ch : line) {
    if (ch == '\t' || ch == ' ' || ch == ',' || ch == ';' || ch == '\r') {
      if (!cur.empty()) out.push_back(cur), cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

bool Number(const std::vector<std::string>& tokens, std::size_t i, double& v) {
  long double x = 0;
  if (i >= tokens.size() || !platform::ParseFloat(tokens[i], x, true)) return false;
  v = static_cast<double>(x);
  return true;
}

// Pads on the left to PickPlaces characters. StoreLayerToAscii joins fields without a separator,
// so this padding is what keeps the columns apart.
std::string Field(double v) {
  std::string s = platform::FormatFixed(v, 18, Settings.PickDecimalPlaces);
  if (static_cast<std::int32_t>(s.size()) < Settings.PickPlaces)
    s.insert(0, static_cast<std::size_t>(Settings.PickPlaces) - s.size(), ' ');
  return s;
}

} // namespace

// Replaces the actual layer by the points of a text file, whose lines hold x and z, or x, y and z
// with filterIndex 2, then optional values. The layer is built in ModelWorkCopy, so m and range
// change only if at least one point was read.
bool LoadLayerFromAscii(TModelRecord& m, const std::string& fileName, int filterIndex, float (&range)[4]) {
  const std::int32_t a = Modelling.ActualLayer;
  if (!ValidLayer(a) || !ReadParameterRow(1)) return false;
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(fileName, lines)) {
    platform::ShowError("error during opening ascii-file " + fileName);
    return false;
  }
  TakeModelUndoCopy(m);
  Modelling.ModelWorkCopy = NewModelRecord();
  TModelRecord& work = *Modelling.ModelWorkCopy;
  std::memcpy(static_cast<void*>(&work), &m, sizeof m);
  const TModelLayerRecord old = m.Layers[a];
  const TModelLayerRecord oldTop = m.Layers[1];
  TModelLayerRecord& layer = work.Layers[a];
  ClearModelLayer(layer);
  const std::size_t n = lines.size();
  // Keeps one line in k so that the whole file fits into 250 points: 250 lines give k = 1, 251
  // give 2, and 600 give 3, which leaves 200.
  const std::size_t k = n == 0 ? 1 : (n - 1) / kLayerPoints + 1;
  double position = m.XMin, lastX = 0, lastY = 0;
  for (std::size_t i = 0; i < n && layer.Count < kLayerPoints; ++i) {
    const std::vector<std::string> tokens = Tokens(lines[i]);
    std::size_t next = 0;
    double x = 0, y = 0, z = 0;
    bool ok = Number(tokens, next++, x);
    if (filterIndex == 2) {
      ok = ok && Number(tokens, next++, y);
      // The position is the distance along the path, counted from XMin. It is summed before lines
      // are thinned out, so skipped ones still add their length: with XMin 0, the points (0, 0),
      // (3, 4), (3, 10) lie at 0, 5 and 11.
      if (ok && i > 0) position += std::hypot(x - lastX, y - lastY);
      if (ok) lastX = x, lastY = y;
    } else {
      position = x;
    }
    if (i % k != 0) continue;
    if (!ok || !Number(tokens, next++, z)) continue;
    if (ModelTable.AltitudeBox && a == 1) z = m.AltitudeReference - z;
    TModelPointRecord p = Modelling.ParameterTemplate;
    p.X = static_cast<float>(position);
    p.Z = static_cast<float>(z);
    double extra[6] = {};
    bool have[6] = {};
    for (int e = 0; e < 6; ++e) {
      if (!Number(tokens, next++, extra[e])) break;
      have[e] = true;
    }
    // Order in the file: parameter 1, gradient 1, parameter 2, ...
    for (int e = 0; e < 6; ++e)
      if (have[e] && extra[e] != 0) SetPointValue(p, e % 2 == 0 ? 3 + e / 2 : 6 + e / 2, static_cast<float>(extra[e]));
    // A missing or zero first parameter means the old layer supplies all parameters and gradients,
    // replacing any just read. With topography, layer 1 is interpolated: between old points at x 0
    // and 100, a new one at 25 takes 0.75 of the left and 0.25 of the right. Beyond an end the
    // single neighbour serves as both. If no old point is found, the values stay.
    if (!have[0] || extra[0] == 0) {
      if (a == 1 && ModelTable.TopographyBox) {
        const int l = FindLayerPointLeftOfX(m, p.X, 1), r = FindLayerPointRightOfX(m, p.X, 1);
        if (l > 0 || r > 0) {
          const TModelPointRecord& pl = Pt(oldTop, l > 0 ? l : r);
          const TModelPointRecord& pr = Pt(oldTop, r > 0 ? r : l);
          const double dl = std::fabs(p.X - pl.X), dr = std::fabs(pr.X - p.X);
          const double wl = dl + dr > 0 ? dr / (dl + dr) : 1;
          for (int v = 3; v <= 8; ++v)
            SetPointValue(p, v, static_cast<float>(wl * PointValue(pl, v) + (1 - wl) * PointValue(pr, v)));
        }
      } else if (const int near = FindNearestLayerPoint(m, a, p.X, p.Z); near > 0) {
        for (int v = 3; v <= 8; ++v) SetPointValue(p, v, PointValue(Pt(old, near), v));
      }
    }
    Pt(layer, ++layer.Count) = p;
    // The model range is widened to take in the new points, never narrowed.
    work.XMin = std::min(work.XMin, p.X), work.XMax = std::max(work.XMax, p.X);
    work.ZMin = std::min(work.ZMin, p.Z), work.ZMax = std::max(work.ZMax, p.Z);
  }
  // Noted now because layer lives in the work copy, which is freed before the return.
  const bool any = layer.Count > 0;
  if (any) {
    std::memcpy(static_cast<void*>(&m), &work, sizeof m);
    range[0] = m.XMin, range[1] = m.XMax, range[2] = m.ZMin, range[3] = m.ZMax;
    ActualizeStringGrid1(m, true);
    UpdateButtonClick(m);
  }
  Modelling.ModelWorkCopy.reset();
  return any;
}

// Writes each parameter followed by its gradient, the order LoadLayerFromAscii expects. With
// filterIndex 2 the lines hold x, the model's y and the altitude, whatever the altitude box says.
// Without a valid actual layer the file gets no lines.
bool StoreLayerToAscii(TModelRecord& m, const std::string& fileName, int filterIndex) {
  if (!GetParametersFromStringGrid1(m, true)) return false;
  const std::int32_t a = Modelling.ActualLayer;
  std::vector<std::string> lines;
  if (ValidLayer(a)) {
    const TModelLayerRecord& layer = m.Layers[a];
    const bool altitude = ModelTable.AltitudeBox && a == 1;
    for (int i = 1; i <= layer.Count; ++i) {
      const TModelPointRecord& p = Pt(layer, i);
      if (filterIndex == 2) {
        lines.push_back(Field(p.X) + Field(m.YCoord) + Field(m.AltitudeReference - p.Z));
        continue;
      }
      std::string line = Field(p.X) + Field(altitude ? m.AltitudeReference - p.Z : p.Z);
      for (int k = 0; k < 3; ++k) line += Field(p.Par[k]) + Field(p.Grad[k]);
      lines.push_back(line);
    }
  }
  if (!platform::WriteTextLines(fileName, lines)) {
    platform::ShowError("error during opening ascii-file " + fileName);
    return false;
  }
  return true;
}
