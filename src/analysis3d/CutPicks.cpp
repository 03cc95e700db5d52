/*
 * Connects picks, stored in volume coordinates, with the cuts on which they are drawn and edited.
 * A mouse pixel runs through PixelToCutAxes and SetCursorFromPixel to a volume point, and
 * SetPickTraceFromCursor turns that point into trace, distance and sample. A pick takes the
 * opposite way: it is mapped to cut axes, tested against the cut's coordinate, and turned into a
 * pixel. The routines share the window mappings and cursor in CutPicks, the pick list in PickSets,
 * and the grid in Volume3DState. A window's mapping must be filled first, since an invalid one
 * holds no picks.
 */
#include "analysis3d/CutPicks.h"

#include "base/NumericRoutines.h"
#include "datafile/ProfileRange.h"
#include "interpretation/PhaseCorrection.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Rounding.h"
#include "volume3d/Volume3DState.h"

#include <algorithm>
#include <cmath>

namespace {

using platform::Round32;
using platform::Round32Plus;

const TCutWindowMapping& Mapping(std::int32_t w) {
  // An index outside the table is moved to its nearest end, so callers get an entry for whatever w
  // they pass and have to check Valid themselves.
  return CutPicks.Windows[static_cast<std::size_t>(std::clamp(w, 0, kMax3DWindows))];
}

bool VolumeInMemory() { return Volume3DState.Volume3DInRam[0] && !Volume3DState.Volume3D.Empty(); }

// The vertical coordinate as the cut shows it: a VaveDov3u volume counts
// its vertical axis downward from its start, except on slices.
double ShownVertical(double v, T3DCutKind kind) {
  const auto& s = Volume3DState;
  // The conversion is its own inverse: with a start of 50, 12 becomes 38 and 38 becomes 12 again.
  // It therefore serves both from pixel to volume and from volume to pixel.
  if (s.Volume3DFileFormat[1] == 1 && kind != T3DCutKind::Slices) return s.Volume3DZStart[1] - v;
  return v;
}

TCutAxesPoint CutAxesOf(const TPickRecord& p, const TCutWindowMapping& m) {
  return MapVolumeAxesToCutAxes(CutViewOfKind(m.Kind), p.ShotX, p.ShotY, p.Time, Volume3DPickGrid(),
                                std::max(1, m.CutSmoothing));
}

// Like PickLiesOnCut, but against a given coordinate, so that ComputeDipShift can ask about cuts
// other than the shown one.
bool OnCoordinate(const TPickRecord& p, const TCutWindowMapping& m, double coordinate) {
  const TCutAxesPoint a = CutAxesOf(p, m);
  return LiesInCut(a.Depth, coordinate, a.Thickness);
}

// Removes pick i, counted from 1; the picks behind it move down by one, so indices held by a
// caller beyond i are stale afterwards.
void ErasePick(std::int32_t i) {
  auto& ps = PickSets;
  ps.ActualPickCount = UsablePickCount(ps.ActualPicks, ps.ActualPickCount);
  if (i < 1 || i > ps.ActualPickCount) return;
  auto& values = ps.ActualPicks.LineGraphValues;
  values.erase(values.begin() + (i - 1));
  --ps.ActualPickCount;
  // Cuts off records behind the count, so the vector's size and ActualPickCount agree again.
  values.resize(static_cast<std::size_t>(ps.ActualPickCount));
}

// Without the restriction to the actual code, a pick with whatever code passes.
bool HasActualCode(const TPickRecord& p) { return !PickRestrictedToActualCode() || p.Code == PickSets.PickCode; }

// The phase routines read the sample layout from the header globals: for
// the time of a correction they describe the primary volume's traces.
class TVolumeTraceLayout {
public:
  // Saves the header's layout and puts the volume's in its place; the destructor restores it on
  // whichever way the scope is left. Copying is forbidden because a second object would write the
  // old values back a second time.
  TVolumeTraceLayout()
      : samples_(Header.SamplesPerTrace), start_(Header.StartTime), increment_(Header.TimeIncrement) {
    const auto& s = Volume3DState;
    Header.SamplesPerTrace = s.Volume3D.Ns();
    Header.StartTime = s.Volume3DAxisZStart;
    Header.TimeIncrement = s.Volume3DAxisIncrementZ;
  }
  ~TVolumeTraceLayout() {
    Header.SamplesPerTrace = samples_;
    Header.StartTime = start_;
    Header.TimeIncrement = increment_;
  }
  TVolumeTraceLayout(const TVolumeTraceLayout&) = delete;
  TVolumeTraceLayout& operator=(const TVolumeTraceLayout&) = delete;

private:
  std::int32_t samples_;
  double start_;
  float increment_;
};

// Trace (ix, iy) of the primary volume as Single samples [1..Ns], with one
// spare element each side.
void LoadVolumeTrace(std::int32_t ix, std::int32_t iy, std::vector<float>& samples) {
  const auto& v = Volume3DState.Volume3D;
  const std::int32_t ns = v.Ns();
  // One pass over the trace: the buffer keeps its size between calls.
  samples.resize(static_cast<std::size_t>(ns) + 2);
  float* out = samples.data();
  const std::int16_t* t = v.Trace(ix, iy);
  // The two spare elements are set to 0 so that a read one sample beyond either end finds a
  // defined value.
  out[0] = out[ns + 1] = 0.0f;
  for (std::int32_t k = 1; k <= ns; ++k) out[k] = t[k];
}

// The samples of trace (ix, iy) that a phase search of `window` samples
// around `centre` for `polarity` reads: when a sample of that polarity lies
// close enough on both sides (or at the centre), only the stretch around the
// centre is converted; otherwise the whole trace, as the search may then run
// to its ends. Samples outside the stretch keep what the buffer held.
void LoadSearchedSamples(std::int32_t ix, std::int32_t iy, std::int32_t centre, std::int32_t window,
                         std::int32_t polarity, std::vector<float>& samples) {
  const auto& v = Volume3DState.Volume3D;
  const std::int32_t ns = v.Ns();
  const std::int16_t* t = v.Trace(ix, iy);
  // The centre may come from an earlier search, so it is brought into the trace before it is used
  // as an index.
  const std::int32_t s0 = std::clamp(centre, 1, std::max(1, ns));
  // The walks read one sample past the window on each side.
  const std::int32_t reach = std::max(0, window) + 32;
  // With centre 100, window 10 and 500 samples, reach is 42 and the stretch runs from 58 to 142.
  const std::int32_t lo = std::max(1, s0 - reach), hi = std::min(ns, s0 + reach);
  // A centre that already has the wanted polarity needs no scan to the sides.
  bool inside = SignOf(t[s0]) == polarity;
  if (!inside) {
    // A scan that meets the trace's end stays inside the stretch too.
    bool before = lo == 1, after = hi == ns;
    for (std::int32_t k = s0 - 1; k > lo && !before; --k) before = SignOf(t[k]) == polarity;
    for (std::int32_t k = s0 + 1; k < hi && !after; ++k) after = SignOf(t[k]) == polarity;
    inside = before && after;
  }
  if (!inside) {
    LoadVolumeTrace(ix, iy, samples);
    return;
  }
  // The size is that of a full trace even though a part is filled, so the indices are the same as
  // after LoadVolumeTrace.
  samples.resize(static_cast<std::size_t>(ns) + 2);
  float* out = samples.data();
  out[0] = out[ns + 1] = 0.0f;
  for (std::int32_t k = lo; k <= hi; ++k) out[k] = t[k];
}

} // namespace

void ResetPickCodeTables() {
  CutPicks.PickCodeCorrectionTypes.fill(k3DCorrectNone);
  CutPicks.PickCodeDipShifts.fill(0.0f);
}

// Folds a code into the table slots 1..k3DPickCodeCount, so codes that differ by the count share a
// slot. C++ gives a negative remainder for a negative code, hence the correction: code 0 goes to
// slot 1, and code -1 to the last slot.
std::int32_t PickCodeSlot(std::int32_t code) {
  const std::int32_t r = code % k3DPickCodeCount;
  return (r < 0 ? r + k3DPickCodeCount : r) + 1;
}

std::uint32_t PickCodeColour(std::int32_t code) {
  // The colour table counts from 0, the slots from 1.
  return LayerCodeTable.LayerShowColors[static_cast<std::size_t>(PickCodeSlot(code) - 1)];
}

std::vector<std::string> PickCodeListLines() {
  std::vector<std::string> lines;
  for (std::int32_t c = 0; c < k3DPickCodeCount; ++c) {
    const std::int32_t type = CutPicks.PickCodeCorrectionTypes[static_cast<std::size_t>(PickCodeSlot(c))];
    // A type outside the item list gives a line with the code and no name, not a read beyond the
    // list.
    const char* text = type >= 0 && type < static_cast<std::int32_t>(k3DPickCorrectionItems.size())
                           ? k3DPickCorrectionItems[static_cast<std::size_t>(type)]
                           : "";
    lines.push_back(std::to_string(c) + " " + text);
  }
  return lines;
}

bool PickRestrictedToActualCode() { return CutPicks.OnlyActCode && CutPicks.UsePickCode; }

TVolumeGrid Volume3DPickGrid() {
  const auto& s = Volume3DState;
  TVolumeGrid g;
  g.OriginX = s.Volume3DAxisXStart, g.OriginY = s.Volume3DAxisYStart, g.OriginZ = s.Volume3DAxisZStart;
  g.IncrementX = s.Volume3DAxisIncrementX, g.IncrementY = s.Volume3DAxisIncrementY;
  g.IncrementZ = s.Volume3DAxisIncrementZ;
  return g;
}

TCutView CutViewOfKind(T3DCutKind kind) {
  switch (kind) {
  case T3DCutKind::XCuts: return TCutView::XCut;
  case T3DCutKind::YCuts: return TCutView::YCut;
  case T3DCutKind::Slices: return TCutView::Slice;
  }
  return TCutView::XCut;
}

// Writes the pick's cut axes to at when the mapping is valid, even if the pick then proves to lie
// off the cut. With an invalid mapping at stays untouched.
bool PickLiesOnCut(const TPickRecord& pick, std::int32_t w, TCutAxesPoint* at) {
  const TCutWindowMapping& m = Mapping(w);
  if (!m.Valid) return false;
  const TCutAxesPoint a = CutAxesOf(pick, m);
  if (at) *at = a;
  return LiesInCut(a.Depth, m.CutCoordinate, a.Thickness);
}

// With ViewXStart 0, 0.5 units per pixel and a data area starting at pixel 60, h = 20 lands on 20
// / 0.5 + 60 = 100. A rotated cut swaps the screen axes, and a flipped one counts its rows from
// ViewYEnd.
void CutAxesToPixel(std::int32_t w, double h, double v, std::int32_t& x, std::int32_t& y) {
  const TCutWindowMapping& m = Mapping(w);
  // Units of 0 or less are replaced by 1 to keep the division defined.
  const double ux = m.UnitsPerPixelX > 0 ? m.UnitsPerPixelX : 1, uy = m.UnitsPerPixelY > 0 ? m.UnitsPerPixelY : 1;
  const double rows = m.Flipped ? (m.ViewYEnd - v) / uy : (v - m.ViewYStart) / uy;
  if (m.Rotated) {
    x = Round32Plus(rows, m.DataRect.Left);
    y = Round32Plus((h - m.ViewXStart) / ux, m.DataRect.Top);
  } else {
    x = Round32Plus((h - m.ViewXStart) / ux, m.DataRect.Left);
    y = Round32Plus(rows, m.DataRect.Top);
  }
  x = std::min(x, 32000);
}

// The reverse of CutAxesToPixel: pixel 100 in an area starting at 60 with 0.5 units per pixel
// gives 40 * 0.5 = 20. Rotation is undone first, then the flip.
void PixelToCutAxes(std::int32_t w, std::int32_t x, std::int32_t y, double& h, double& v) {
  const TCutWindowMapping& m = Mapping(w);
  const double px = x - m.DataRect.Left, py = y - m.DataRect.Top;
  const double along = m.Rotated ? py : px, across = m.Rotated ? px : py;
  h = along * m.UnitsPerPixelX + m.ViewXStart;
  v = m.Flipped ? m.ViewYEnd - across * m.UnitsPerPixelY : across * m.UnitsPerPixelY + m.ViewYStart;
}

std::int32_t CutWindowAtPixel(std::int32_t image, std::int32_t x, std::int32_t y) {
  const auto& v = View3D;
  if (v.ThreeDDisplayMode1 && !v.ThreeDXYZCutsMode && image == 1) {
    std::int32_t found = 0;
    for (std::int32_t w = 1; w <= kMax3DWindows; ++w) {
      const TCutWindowMapping& m = Mapping(w);
      // The search goes on after a hit, so where data areas overlap the window with the highest
      // number wins.
      if (m.Valid && m.Image == 1 && PointInRect(m.DataRect, x, y)) found = w;
    }
    return found;
  }
  // Outside the windows mode a box has a single mapping, stored under its own image number.
  return image >= 1 && image <= 3 && Mapping(image).Valid ? image : 0;
}

void SetCursorFromPixel(std::int32_t w, std::int32_t x, std::int32_t y, bool nthColumn) {
  auto& c = CutPicks;
  const TCutWindowMapping& m = Mapping(w);
  double h = 0, v = 0;
  PixelToCutAxes(w, x, y, h, v);
  // The column counts from 1; it is 0 when the cut has no column increment.
  c.CursorColumnIndex = m.ColumnIncrement > 0 ? Round32Plus((h - m.ColumnOrigin) / m.ColumnIncrement, 1) : 0;
  if (nthColumn && m.ColumnIncrement > 0) {
    const std::int32_t n = std::max(1, c.NthTrace);
    // Integer division goes down to a multiple of n: column 13 with n = 5 becomes 10. h is then
    // computed anew so that coordinate and column agree.
    c.CursorColumnIndex = c.CursorColumnIndex / n * n;
    h = (c.CursorColumnIndex - 1) * m.ColumnIncrement + m.ColumnOrigin;
  }
  // Brings the shown vertical value back to the volume's own axis before it becomes a time or, on
  // a slice, a y coordinate.
  v = ShownVertical(v, m.Kind);
  switch (m.Kind) {
  case T3DCutKind::XCuts:
    c.Cursor3DX = m.CutCoordinate, c.Cursor3DY = h, c.Cursor3DTime = v;
    break;
  case T3DCutKind::YCuts:
    c.Cursor3DX = h, c.Cursor3DY = m.CutCoordinate, c.Cursor3DTime = v;
    break;
  case T3DCutKind::Slices:
    c.Cursor3DX = h, c.Cursor3DY = v, c.Cursor3DTime = m.CutCoordinate;
    break;
  }
  // Reads the three cursor coordinates just set and fills the trace and sample numbers that the
  // amplitude below depends on.
  SetPickTraceFromCursor();
  c.CursorAmplitude = 0;
  const auto& s = Volume3DState;
  if (c.Current3DTraceNumber >= 1 && VolumeInMemory() && s.Volume3DAxisIncrementX > 0 && s.Volume3DAxisIncrementY > 0) {
    const std::int32_t ix = Round32Plus((c.Cursor3DX - s.Volume3DAxisXStart) / s.Volume3DAxisIncrementX, 1);
    const std::int32_t iy = Round32Plus((c.Cursor3DY - s.Volume3DAxisYStart) / s.Volume3DAxisIncrementY, 1);
    const std::int32_t k = c.Current3DSampleNumber;
    // The sample number has no upper limit yet, and the volume in memory may be smaller than the
    // axis counts, so the array's own sizes decide. Outside them the amplitude stays 0.
    if (ix >= 1 && ix <= s.Volume3D.N1() && iy >= 1 && iy <= s.Volume3D.N2() && k >= 1 && k <= s.Volume3D.Ns())
      c.CursorAmplitude = s.Volume3D.At(ix, iy, k);
  }
}

// Rounds the cursor to the nearest grid point and numbers its trace from 1; 0 stands for no trace.
// CopyPicksOfPrecedingCut and Correct3DPicks also call it, after placing the cursor themselves, so
// both leave the shared cursor moved.
void SetPickTraceFromCursor() {
  auto& c = CutPicks;
  const auto& s = Volume3DState;
  c.Current3DTraceNumber = 0;
  c.Current3DSampleNumber = 0;
  if (s.Volume3DAxisIncrementX > 0 && s.Volume3DAxisIncrementY > 0) {
    const std::int32_t ix = Round32((c.Cursor3DX - s.Volume3DAxisXStart) / s.Volume3DAxisIncrementX);
    const std::int32_t iy = Round32((c.Cursor3DY - s.Volume3DAxisYStart) / s.Volume3DAxisIncrementY);
    // A point beside the grid has no trace: its index would wrap into the
    // neighbouring line.
    if (ix >= 0 && ix < s.Volume3DAxisCountX && iy >= 0 && iy < s.Volume3DAxisCountY)
      c.Current3DTraceNumber = TracesRunAlongX(Header.ProfileDirection, Header.ProfileConstantDirection)
                                   ? ix + iy * s.Volume3DAxisCountX + 1
                                   : iy + ix * s.Volume3DAxisCountY + 1;
  }
  // Needs the trace number from above. Trace 0 gives a distance one increment before the profile
  // start, so the distance alone does not tell that the point has no trace.
  c.Cursor3DDistance = (c.Current3DTraceNumber - 1.0) * Header.TraceIncrement + ProfileRange.ProfileStart;
  // With start 0 and increment 0.5, time 10 is sample 21. Times before the start are held at 0,
  // but no upper end is applied.
  if (s.Volume3DAxisIncrementZ > 0)
    c.Current3DSampleNumber = std::max(0, Round32Plus((c.Cursor3DTime - s.Volume3DAxisZStart) / s.Volume3DAxisIncrementZ, 1));
}

// With n = 5, columns 5, 10 and 15 are due, and so is column 0; an n below 1 is taken as 1.
bool ContinuousPickColumnDue(std::int32_t column, std::int32_t n) { return column % std::max(1, n) == 0; }

// Compares distances in pixels, so the result depends on the zoom of the window. With remove set,
// the pick found is also erased, and Index then no longer refers to it.
TNearestPick FindNearestPickOnCut(std::int32_t w, std::int32_t x, std::int32_t y, std::int32_t trace,
                                  bool horizontalOnly, bool remove) {
  TNearestPick r;
  if (!VolumeInMemory()) return r;
  const TCutWindowMapping& m = Mapping(w);
  if (!m.Valid || !(m.UnitsPerPixelX > 0) || !(m.UnitsPerPixelY > 0)) return r;
  auto& ps = PickSets;
  ps.ActualPickCount = UsablePickCount(ps.ActualPicks, ps.ActualPickCount);
  const auto& c = CutPicks;
  double best = 1e20;
  for (std::int32_t i = 1; i <= ps.ActualPickCount; ++i) {
    const TPickRecord& p = PickAt(ps.ActualPicks, i);
    TCutAxesPoint a;
    if (!PickLiesOnCut(p, w, &a)) continue;
    // In automatic continuous picking, picks on other traces are passed over, however near they
    // are.
    if (c.AutoCorrect && c.ContinuousPick && p.TraceNo != trace) continue;
    std::int32_t px = 0, py = 0;
    CutAxesToPixel(w, a.Horizontal, ShownVertical(a.Vertical, m.Kind), px, py);
    const double d = horizontalOnly ? std::fabs(double(x - px)) : std::hypot(double(x - px), double(y - py));
    // The strict comparison keeps the earlier of two equally near picks. The code matters when
    // removing with pick codes in use; a plain search accepts other codes too.
    if (d < best && (p.Code == ps.PickCode || !remove || !c.UsePickCode)) {
      best = d;
      r.Index = i, r.Code = p.Code, r.X = px, r.Y = py;
    }
  }
  if (remove && r.Index > 0) {
    // Continuous removal spares a pick on another trace; the result still names it, with Removed
    // left false.
    if (c.ContinuousPick && PickAt(ps.ActualPicks, r.Index).TraceNo != trace) return r;
    // The code of the removed pick becomes the actual one, so a pick set next continues the same
    // layer.
    ps.PickCode = r.Code;
    ErasePick(r.Index);
    r.Removed = true;
  }
  return r;
}

// Moves pick n onto the nearest grid point, puts its receiver at its shot position, and returns
// its pixel in x and y. Both keep the caller's values when the pick is not on the window's cut.
void PickToCursorPosition(std::int32_t n, std::int32_t w, std::int32_t& x, std::int32_t& y) {
  auto& ps = PickSets;
  if (!VolumeInMemory() || n < 1 || n > UsablePickCount(ps.ActualPicks, ps.ActualPickCount)) return;
  TPickRecord& p = PickAt(ps.ActualPicks, n);
  // The record is packed: its fields are snapped through copies.
  double sx = p.ShotX, sy = p.ShotY, time = p.Time;
  SnapPointToVolumeGrid(sx, sy, time, Volume3DPickGrid());
  p.ShotX = sx, p.ShotY = sy, p.Time = time;
  p.RecX = p.ShotX, p.RecY = p.ShotY;
  TCutAxesPoint a;
  const TCutWindowMapping& m = Mapping(w);
  if (PickLiesOnCut(p, w, &a)) CutAxesToPixel(w, a.Horizontal, ShownVertical(a.Vertical, m.Kind), x, y);
  // A position left of or above the data area ends a running drag.
  if (CutPicks.PickDragActive && (x < m.DataRect.Left || y < m.DataRect.Top)) CutPicks.PickDragActive = false;
}

bool CutHasPicks(std::int32_t w) {
  // In ThreeDDisplayMode2 the picks are looked at even without a volume in memory.
  if (!VolumeInMemory() && !View3D.ThreeDDisplayMode2) return false;
  const auto& ps = PickSets;
  const std::int32_t n = UsablePickCount(ps.ActualPicks, ps.ActualPickCount);
  for (std::int32_t i = 1; i <= n; ++i) {
    const TPickRecord& p = PickAt(ps.ActualPicks, i);
    if (PickLiesOnCut(p, w) && HasActualCode(p)) return true;
  }
  return false;
}

// Copies the picks found step cuts back onto the shown cut and returns the index of the first
// copy, 0 when there is none. The copies stand together at the end of the list, so that index can
// serve as the start of a range for Correct3DPicks.
std::int32_t CopyPicksOfPrecedingCut(std::int32_t w, std::int32_t step) {
  const TCutWindowMapping& m = Mapping(w);
  if (!m.Valid) return 0;
  auto& ps = PickSets;
  auto& c = CutPicks;
  // The count is fixed before the loop, as the copies are appended to the same list and must not
  // be copied themselves.
  const std::int32_t before = UsablePickCount(ps.ActualPicks, ps.ActualPickCount);
  ps.ActualPickCount = before;
  std::int32_t first = 0;
  for (std::int32_t i = 1; i <= before; ++i) {
    // Taken by value, since appending may move the list in memory and leave a reference dangling.
    const TPickRecord original = PickAt(ps.ActualPicks, i);
    const TCutAxesPoint a = CutAxesOf(original, m);
    // The cut `step` cuts back, held as a Single as the scroll axis is.
    const double preceding = static_cast<float>(m.CutCoordinate - step * a.Thickness);
    if (!LiesInCut(a.Depth, preceding, a.Thickness) || !HasActualCode(original)) continue;
    TPickRecord copy = original;
    // The old amplitude belongs to the other cut and does not hold here.
    copy.Amplitude = 0;
    switch (m.Kind) {
    case T3DCutKind::Slices: copy.Time = m.CutCoordinate; break;
    case T3DCutKind::XCuts: copy.ShotX = copy.RecX = m.CutCoordinate; break;
    case T3DCutKind::YCuts: copy.ShotY = copy.RecY = m.CutCoordinate; break;
    }
    // The copy's new position goes through the cursor to get the trace number and distance that
    // match it.
    c.Cursor3DX = copy.ShotX, c.Cursor3DY = copy.ShotY, c.Cursor3DTime = copy.Time;
    SetPickTraceFromCursor();
    copy.TraceNo = c.Current3DTraceNumber;
    copy.Distance = c.Cursor3DDistance;
    // When the list takes no more, the copies made so far stay.
    if (!AppendPick(ps.ActualPicks, ps.ActualPickCount, copy)) break;
    if (first == 0) first = ps.ActualPickCount;
  }
  return first;
}

// Erases the picks of the cut, or of the whole volume with anyCut, and returns how many went. The
// restriction to the actual code applies in both cases. In cube mode nothing is removed unless
// anyCut is set.
std::int32_t RemovePicksOfCut(std::int32_t w, bool anyCut) {
  auto& ps = PickSets;
  if (View3D.ThreeDCubeMode && !anyCut) return 0;
  const std::int32_t n = UsablePickCount(ps.ActualPicks, ps.ActualPickCount);
  auto& values = ps.ActualPicks.LineGraphValues;
  // Drops records behind the usable count first, so that the vector's size after erasing is the
  // new count.
  values.resize(static_cast<std::size_t>(n));
  const auto gone = [&](const TPickRecord& p) { return (anyCut || PickLiesOnCut(p, w)) && HasActualCode(p); };
  values.erase(std::remove_if(values.begin(), values.end(), gone), values.end());
  ps.ActualPickCount = static_cast<std::int32_t>(values.size());
  values.shrink_to_fit();
  return n - ps.ActualPickCount;
}

std::int32_t RemoveDoublePicksOfCut(std::int32_t w, bool actCutOnly) {
  auto& ps = PickSets;
  ps.ActualPickCount = UsablePickCount(ps.ActualPicks, ps.ActualPickCount);
  const std::int32_t start = ps.ActualPickCount;
  const bool restricted = PickRestrictedToActualCode();
  // A tenth of a sample: with an increment of 0.5, picks up to 0.05 apart count as the same time.
  const double tolerance = 0.1 * Header.TimeIncrement;
  const auto onCut = [&](const TPickRecord& p) { return !actCutOnly || View3D.ThreeDCubeMode || PickLiesOnCut(p, w); };
  for (std::int32_t i = 1; i <= ps.ActualPickCount; ++i) {
    // A copy, because erasing shifts the elements of the list.
    const TPickRecord pi = PickAt(ps.ActualPicks, i);
    if (!onCut(pi) || !HasActualCode(pi)) continue;
    for (std::int32_t j = i + 1; j <= ps.ActualPickCount;) {
      const TPickRecord& pj = PickAt(ps.ActualPicks, j);
      // When restricted to one code, a second pick of that code on the trace is a double whatever
      // its time. Otherwise the time decides and the codes may differ. The earlier pick in the
      // list is kept.
      const bool same = pj.TraceNo == pi.TraceNo &&
                        (restricted ? pj.Code == pi.Code : std::fabs(pi.Time - pj.Time) <= tolerance);
      if (same)
        ErasePick(j);
      else
        ++j;
    }
  }
  ps.ActualPicks.LineGraphValues.shrink_to_fit();
  return start - ps.ActualPickCount;
}

// Estimates how far a layer moves vertically between earlier cuts, from pairs of picks with the
// given code at the same horizontal position. Correct3DPicks adds the stored shift to the picks in
// its dip correction.
bool ComputeDipShift(std::int32_t code, std::int32_t w) {
  const TCutWindowMapping& m = Mapping(w);
  auto& ps = PickSets;
  const std::int32_t n = UsablePickCount(ps.ActualPicks, ps.ActualPickCount);
  double sum = 0;
  std::int32_t pairs = 0;
  if (m.Valid) {
    const double thickness = std::max(1, m.CutSmoothing) * [&] {
      const TVolumeGrid g = Volume3DPickGrid();
      switch (m.Kind) {
      case T3DCutKind::XCuts: return g.IncrementX;
      case T3DCutKind::YCuts: return g.IncrementY;
      case T3DCutKind::Slices: return g.IncrementZ;
      }
      return g.IncrementX;
    }();
    const double previous = m.CutCoordinate - thickness;
    const double twoBack = m.CutCoordinate - 2.0 * std::max(1, View3D.CutStep) * thickness;
    for (std::int32_t i = 1; i <= n - 1; ++i) {
      const TPickRecord& p = PickAt(ps.ActualPicks, i);
      if (p.Code != code || !OnCoordinate(p, m, previous)) continue;
      const TCutAxesPoint ap = CutAxesOf(p, m);
      for (std::int32_t j = 1; j <= n; ++j) {
        const TPickRecord& q = PickAt(ps.ActualPicks, j);
        if (q.Code != code || !OnCoordinate(q, m, twoBack)) continue;
        const TCutAxesPoint aq = CutAxesOf(q, m);
        // Near equality is enough here because picks snapped to the grid share their horizontal
        // positions.
        if (std::fabs(ap.Horizontal - aq.Horizontal) > 1e-10) continue;
        // Differences of 0.5 and 0.3 from two pairs give a shift of 0.4.
        sum += ap.Vertical - aq.Vertical;
        ++pairs;
      }
    }
  }
  // The slot is written without pairs too, as 0, so a shift from an earlier call does not live on.
  CutPicks.PickCodeDipShifts[static_cast<std::size_t>(PickCodeSlot(code))] =
      pairs > 0 ? static_cast<float>(sum / pairs) : 0.0f;
  return pairs > 0;
}

// Moves picks first..last along their traces by the chosen rule and updates amplitudes where the
// rule reads one. Slices are left out. The range is cut to the existing picks, and picks whose
// trace or sample lies outside the volume stay unchanged.
void Correct3DPicks(std::int32_t first, std::int32_t last, std::int32_t w, bool limitToCut, std::int32_t type,
                    std::int32_t halfWidth, bool enabled) {
  auto& ps = PickSets;
  auto& c = CutPicks;
  const auto& s = Volume3DState;
  const TCutWindowMapping& m = Mapping(w);
  const T3DCutKind kind = m.Valid ? m.Kind : Current3DCutKind();
  ps.ActualPickCount = UsablePickCount(ps.ActualPicks, ps.ActualPickCount);
  if (kind == T3DCutKind::Slices || ps.ActualPickCount <= 0 || !VolumeInMemory()) return;
  first = std::max(first, 1);
  last = std::min(last, ps.ActualPickCount);
  if (first > last || !enabled) return;
  // Must come before the loop, where the dip case reads the stored shift.
  if (type == k3DCorrectDip) ComputeDipShift(ps.PickCode, w);
  // Has to live to the end of the method, as the phase searches below read the header while it is
  // in place.
  const TVolumeTraceLayout layout;
  const std::int32_t nx = s.Volume3DAxisCountX, ny = s.Volume3DAxisCountY, ns = s.Volume3D.Ns();
  const double z0 = s.Volume3DAxisZStart, dz = s.Volume3DAxisIncrementZ;
  if (!(dz > 0) || nx < 1 || ny < 1) return;
  const bool alongX = TracesRunAlongX(Header.ProfileDirection, Header.ProfileConstantDirection);
  const std::int32_t neighbours = std::max(0, Settings.PickCorrectTraces);
  const bool restricted = PickRestrictedToActualCode();
  // Kept outside the loop so that the memory is reused from pick to pick.
  std::vector<float> samples, neighbour;
  for (std::int32_t i = first; i <= last; ++i) {
    TPickRecord& p = PickAt(ps.ActualPicks, i);
    if (c.UsePickCode && type < 10)
      type = c.PickCodeCorrectionTypes[static_cast<std::size_t>(PickCodeSlot(p.Code))];
    if (restricted && p.Code != ps.PickCode) continue;
    if (limitToCut && !View3D.ThreeDCubeMode && !PickLiesOnCut(p, w)) continue;
    if (p.TraceNo < 1) continue;
    // Reverses the numbering of SetPickTraceFromCursor, now counting from 1: trace 205 with 100
    // columns gives ix = 204 % 100 + 1 = 5 and iy = 204 / 100 + 1 = 3.
    const std::int32_t ix = alongX ? (p.TraceNo - 1) % nx + 1 : (p.TraceNo - 1) / ny + 1;
    const std::int32_t iy = alongX ? (p.TraceNo - 1) / nx + 1 : (p.TraceNo - 1) % ny + 1;
    const std::int32_t sample = Round32Plus((p.Time - z0) / dz, 1);
    // Checked against both the axis counts and the array, because the trace pointers used below
    // carry no bounds.
    if (ix < 1 || ix > nx || iy < 1 || iy > ny || ix > s.Volume3D.N1() || iy > s.Volume3D.N2() || sample < 1 ||
        sample > ns)
      continue;
    // The neighbour searches read only the pick's own sample of its trace.
    const bool neighbourSearch = type == k3DCorrectMaxMinTime || type == k3DCorrectMaxDistRange;
    if (!neighbourSearch) LoadVolumeTrace(ix, iy, samples);
    const float* t = samples.data();
    switch (type) {
    case k3DCorrectNone: p.Amplitude = t[sample]; break;
    case k3DCorrectToMax: {
      // The search works on local copies since the record is packed; time and amplitude are
      // written back afterwards.
      std::int32_t k = sample;
      float amplitude = t[sample];
      double time = p.Time;
      FindPhaseExtremum(false, amplitude, time, SignOf(t[sample]), k, halfWidth, t);
      p.Time = time, p.Amplitude = amplitude;
      break;
    }
    case k3DCorrectToZero: {
      std::int32_t k = sample;
      float amplitude = t[sample];
      double time = p.Time;
      // The sign of the pick's own sample tells the search which half wave it starts in.
      FindZeroCrossingTime(amplitude, time, SignOf(t[sample]), k, t);
      p.Time = time, p.Amplitude = amplitude;
      break;
    }
    case k3DCorrectMaxMinTime:
    case k3DCorrectMaxDistRange: {
      const float a0 = s.Volume3D.Trace(ix, iy)[sample];
      const std::int32_t polarity = SignOf(a0);
      // Fixed before the search, because an accepted neighbour changes p.TraceNo and with it the
      // computed distance.
      const double distance = PlotSettings.UseTraceHeaderDistances
                                  ? p.Distance
                                  : (p.TraceNo - 1.0) * Header.TraceIncrement + ProfileRange.ProfileStart;
      p.Amplitude = a0;
      double bestTime = p.Time;
      float bestAmplitude = a0;
      std::int32_t k = sample;
      for (std::int32_t j = -neighbours; j <= neighbours; ++j) {
        const bool xcut = kind == T3DCutKind::XCuts;
        // Neighbours lie along the cut's horizontal axis, y for x-cuts and x for y-cuts. At the
        // border the clamp makes the edge trace be searched repeatedly, which does no harm as a
        // candidate must be strictly better.
        const std::int32_t jx = std::clamp(xcut ? ix : ix + j, 1, std::min(nx, s.Volume3D.N1()));
        const std::int32_t jy = std::clamp(xcut ? iy + j : iy, 1, std::min(ny, s.Volume3D.N2()));
        // The search starts from the pick's own sample at the first neighbour and again at the
        // pick's trace; in between it goes on from the k left by the trace before.
        if (j == -neighbours || j == 0) k = sample;
        LoadSearchedSamples(jx, jy, k, halfWidth, polarity, neighbour);
        float amplitude = neighbour[static_cast<std::size_t>(std::clamp(k, 1, ns))];
        double time = bestTime;
        FindPhaseExtremum(false, amplitude, time, polarity, k, halfWidth, neighbour.data());
        // One rule takes the earliest time, the other the largest amplitude regardless of sign:
        // -900 replaces 700.
        const bool accept = type == k3DCorrectMaxMinTime ? time < bestTime
                                                         : std::fabs(amplitude) > std::fabs(bestAmplitude);
        if (!accept) continue;
        bestTime = time, bestAmplitude = amplitude;
        c.Cursor3DX = s.Volume3DAxisXStart + (jx - 1.0) * s.Volume3DAxisIncrementX;
        c.Cursor3DY = s.Volume3DAxisYStart + (jy - 1.0) * s.Volume3DAxisIncrementY;
        c.Cursor3DTime = bestTime;
        // Gives the trace number of the accepted neighbour from the grid point just set, so that
        // number and coordinates of the pick stay together.
        SetPickTraceFromCursor();
        p.Time = bestTime, p.Amplitude = bestAmplitude, p.Distance = distance;
        p.TraceNo = c.Current3DTraceNumber;
        p.ShotX = p.RecX = c.Cursor3DX;
        p.ShotY = p.RecY = c.Cursor3DY;
        p.ShotZ = 0;
      }
      break;
    }
    case k3DCorrectDip: {
      p.Time += c.PickCodeDipShifts[static_cast<std::size_t>(PickCodeSlot(p.Code))];
      // Held to the volume's axis, so that a large shift does not carry the pick off the trace;
      // the amplitude is then read at the new sample.
      p.Time = std::clamp(p.Time, s.Volume3DAxisZStart, s.Volume3DAxisZEnd);
      const std::int32_t k = std::clamp(Round32Plus((p.Time - z0) / dz, 1), 1, ns);
      p.Amplitude = t[k];
      break;
    }
    case k3DCorrectUp:
    case k3DCorrectDown:
      // Moves the pick by one sample interval, to smaller times for up; the amplitude is left as
      // it was.
      if (!restricted || p.Code == ps.PickCode) p.Time += (type == k3DCorrectUp ? -1.0 : 1.0) * dz;
      break;
    default: break;
    }
  }
}
