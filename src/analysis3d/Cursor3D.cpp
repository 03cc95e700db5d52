/*
 * Converts a mouse position over cut views of a 3D volume into coordinates, cut, sample and grid
 * numbers, read-out texts and an amplitude. CursorToCutCoordinates finds the window, scales pixels
 * to plot units, places the point in 3D and takes the amplitude from the volume in memory or from
 * a listed file. The result is returned and is also kept in the shared Cursor3D state.
 * SetPickTraceFromCursor builds on that state, so the cursor has to be converted before a pick is
 * set.
 */
#include "analysis3d/Cursor3D.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "graphics/PlotOptionsState.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "volume3d/CutViewSettings.h"
#include "volume3d/Volume3DState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

bool FDSnapshots() { return Header.DataTypeName.rfind("FD-Snapshots", 0) == 0; }

std::int32_t Nearest(double x) { return platform::Round32(x); }

std::size_t U(std::int32_t i) { return static_cast<std::size_t>(i); }

} // namespace

std::string Format3DCursorValue(double value) {
  const double a = std::fabs(value);
  // Larger values get fewer decimals: 1500 gets one, 250 gets three and 2 gets five. The limits
  // themselves belong to the finer side, so 10 gets five and 1000 gets three.
  const int decimals = a > 1000 ? 1 : a > 10 ? 3 : 5;
  std::string text = platform::FormatFixed(value, 8, decimals);
  if (text.size() > 20) text.resize(20);
  return text;
}

// Returns the number of the window hit, or 0 with x and y unchanged. A position within 20 pixels
// of the left or top edge also counts and is moved onto that edge, so with a left edge at 100 a
// mouse x of 85 becomes 100 and the caller gets pixel offset 0.
std::int32_t Find3DCursorWindow(const std::array<TRect, kMax3DWindows + 1>& rects, std::int32_t& x,
                                std::int32_t& y) {
  std::int32_t found = 0;
  const std::int32_t x0 = x, y0 = y;
  for (std::int32_t w = 1; w <= kMax3DWindows; ++w) {
    const TRect& r = rects[U(w)];
    // Rectangles without area stand for no window and must not match through the 20 pixel margin.
    if (r.Right <= r.Left || r.Bottom <= r.Top) continue;
    // Each window is tested with the position as the mouse gave it; the
    // last match wins and its snapping holds.
    if (PointInRect(r, x0, y0)) {
      x = x0, y = y0, found = w;
    } else if (std::abs(y0 - r.Top) <= 20 && PointInRect(r, x0, r.Top)) {
      x = x0, y = r.Top, found = w;
    } else if (std::abs(x0 - r.Left) <= 20 && PointInRect(r, r.Left, y0)) {
      x = r.Left, y = y0, found = w;
    } else if (std::abs(x0 - r.Left) <= 20 && std::abs(y0 - r.Top) <= 20) {
      x = r.Left, y = r.Top, found = w;
    }
  }
  return found;
}

std::int32_t Cursor3DGridIndex(double value, double origin, double increment) {
  // Written as a negated test so that NaN is refused along with zero and negative increments.
  // Valid results count from 1 at the origin: value 12, origin 10 and increment 0.5 give 5, while
  // a value before the origin can give 0 or less.
  if (!(increment > 0)) return 0;
  return platform::Round32Plus((value - origin) / increment, 1);
}

float AverageCutAmplitude(const T3DSmallIntArray& volume, T3DCutKind kind, std::int32_t index, std::int32_t column,
                          std::int32_t row) {
  const auto& v = View3D;
  if (volume.Empty() || column < 1 || row < 1 || column > v.CutWidthPoints || row > v.CutHeightPoints) return 0;
  // The half width is a whole number, so a smoothing of 5 and one of 4 both average index - 2 to
  // index + 2, and 0 or 1 takes the single cut.
  const std::int32_t b = v.CutSmoothing / 2;
  double sum = 0;
  std::int32_t n = 0;
  for (std::int32_t i = index - b; i <= index + b; ++i) {
    // Cuts beyond either end are left out and not counted, so the mean near the border is taken
    // over fewer cuts and is not pulled towards zero.
    if (i < 1 || i > v.CutCount) continue;
    std::int32_t a = i, c = column, r = row;
    // The volume is addressed as x, y, z. The running cut number takes the place of the axis
    // across the cuts, while column and row fill the other two.
    if (kind == T3DCutKind::YCuts) a = column, c = i;
    else if (kind == T3DCutKind::Slices) a = column, c = row, r = i;
    if (a >= volume.Length1() || c >= volume.Length2() || r >= volume.Length3()) continue;
    sum += volume.At(a, c, r);
    ++n;
  }
  // With no usable cut the sum is still 0 and is returned as it is, which avoids a division by
  // zero.
  return static_cast<float>(n > 1 ? sum / n : sum);
}

// Works on x and y by reference: in the multi-window display they come back snapped to the window
// edge. The global header may be replaced by that of the window's file when the volume is not in
// memory.
T3DCursorResult CursorToCutCoordinates(std::int32_t& x, std::int32_t& y, const T3DCursorInput& in) {
  auto& v = View3D;
  auto& c = Cursor3D;
  const auto& g = Cursor3DGeometry;
  const auto& s = Volume3DState;
  auto& ps = PlotSettings;
  T3DCursorResult out;
  const T3DCutKind kind = Current3DCutKind();
  const bool slices = kind == T3DCutKind::Slices;
  const bool inRam = s.Volume3DInRam[0];
  const std::int32_t box = std::clamp(in.Box, 1, 3);

  // Depth factor: half the velocity in the header's unit, 1 on a depth axis.
  double q = 1;
  // A reflection's travel time covers the way down and back, hence the half. With a velocity of
  // 0.1 in matching units, a time of 50 gives a depth of 2.5. Display modes 1 and 2 also ask the
  // file header whether the axis is a time axis.
  if (v.ViewVerticalAxisIsTime && (v.ThreeDDisplayMode1 || v.ThreeDDisplayMode2 ? Header.TimeAxisIsTime : true)) {
    float factor = 1, perBase = 1;
    std::string unit;
    GetVelocityUnitFactor(factor, perBase, unit, true);
    q = factor * Settings.PlotVelocity * 0.5;
  }
  // The third box of this grouping is drawn rotated, so the shared flag is switched on for this
  // call only. Each return below must restore it, or later plots would be rotated too.
  const bool rotateSet = in.XYZ && box == 3 && in.XYZGrouping == 0 && !ps.Rotate90Degree;
  if (rotateSet) ps.Rotate90Degree = true;
  std::int32_t window = box;
  double h = 0, vv = 0, d = 0;
  // The vertical flip is left out for the x and y cuts of the XYZ view, even when it is set
  // globally.
  const bool flipped = (ps.FlipYAxis || (PlotOptionsGlobals.FlipYAxisOnlyTimeSlices && slices)) && !(in.XYZ && !slices);
  const bool format1 = s.Volume3DFileFormat[1] == 1;

  if (v.ThreeDCubeMode) {
    // The cube's pixel map belongs to the cube display; without it there
    // is nothing under the cursor.
    if (rotateSet) ps.Rotate90Degree = false;
    return out;
  }
  if (v.ThreeDDisplayMode2 || in.XYZ) {
    const std::int32_t px = x - g.BoxDataLeft[U(box)], py = y - g.BoxDataTop[U(box)];
    const double ux = g.WindowUnitsPerPixelX[U(box)], uy = g.WindowUnitsPerPixelY[U(box)];
    if (ps.Rotate90Degree) {
      // When rotated, screen x runs along the vertical data axis. It therefore takes the y scale
      // and the y start, and h and vv are exchanged.
      out.PixelXValue = px * uy + v.BoxYStart[U(box)];
      out.PixelYValue = py * ux + v.BoxXStart[U(box)];
      h = out.PixelYValue, vv = out.PixelXValue;
    } else {
      h = px * ux + v.BoxXStart[U(box)];
      // A flipped axis counts back from its end: with an end of 100, 0.5 units per pixel and a
      // pixel offset of 20, the value is 90.
      vv = flipped ? v.BoxYEnd[U(box)] - py * uy : py * uy + v.BoxYStart[U(box)];
      out.PixelXValue = h, out.PixelYValue = vv;
    }
    if (in.NthColumn && in.ShowAmplitudes) {
      std::int32_t col = Cursor3DGridIndex(h, v.BoxXOrigin[U(box)], v.CutHorizontalIncrement);
      const std::int32_t n = std::max(1, in.NthTrace);
      // Integer division goes down to a multiple of n, so with n = 5 column 13 becomes 10. The
      // position is then recomputed so that coordinates and amplitude refer to the same column.
      col = col / n * n;
      h = (col - 1) * v.CutHorizontalIncrement + v.BoxXOrigin[U(box)];
    }
    // Without a volume in memory each cut is a listed file, so the track position serves as the
    // file number from here on.
    if (!inRam) window = in.TrackPosition;
  } else {
    window = Find3DCursorWindow(v.WindowRects, x, y);
    if (window > 0) {
      // With the volume in memory all windows share the scale of entry 1; separate files each have
      // their own.
      const std::int32_t r = inRam ? 1 : window;
      const TRect& rect = v.WindowRects[U(window)];
      const std::int32_t px = x - rect.Left, py = y - rect.Top;
      const double ux = g.WindowUnitsPerPixelX[U(r)], uy = g.WindowUnitsPerPixelY[U(r)];
      h = px * ux + v.BoxXStart[U(r)];
      vv = flipped ? v.BoxYEnd[U(r)] - py * uy : py * uy + v.BoxYStart[U(r)];
      // The header is read again only when the cursor enters another window, not at each mouse
      // move.
      if (!inRam && window != c.Loaded2DFileHeaderIndex && in.ChosenFiles) {
        std::string input;
        ReadListed3DFileHeader(*in.ChosenFiles, window, 1, input);
        c.Loaded2DFileHeaderIndex = window;
      }
    }
    out.PixelXValue = h, out.PixelYValue = vv;
  }
  // A VaveDov3u grid counts its vertical axis downward from its top.
  double shownV = vv;
  if (format1 && !slices) {
    // With the rotated axes the mirrored value is h, and shownV keeps the plain value. With a
    // start of 100, a position of 30 reads as 70.
    if (ps.Rotate90Degree && !v.ThreeDDisplayMode1) h = s.Volume3DZStart[1] - h;
    else shownV = s.Volume3DZStart[1] - vv;
  }
  d = shownV * q;
  out.Window = window;

  // The 3D point under the cursor.
  const bool windowed = v.ThreeDDisplayMode1 || in.XYZ;
  // Track positions count steps of CutStep cuts, and cut 1 lies at the origin: position 3, step 2,
  // increment 0.5 and origin 10 give (6 - 1) * 0.5 + 10 = 12.5.
  const double scrollCut = (in.TrackPosition * v.CutStep - 1.0) * v.ScrollIncrement + v.ScrollOrigin;
  const double across = windowed ? (window >= 1 ? v.WindowCutCoordinate[U(std::min(window, kMax3DWindows))] : 0)
                                 : scrollCut;
  if (kind == T3DCutKind::XCuts) {
    c.Cursor3DY = h, c.Cursor3DTime = shownV;
    // Outside the windows there is no cut to take the third coordinate from, so its last value
    // stays.
    if (!windowed || window >= 1) c.Cursor3DX = across;
  } else if (kind == T3DCutKind::YCuts) {
    c.Cursor3DX = h, c.Cursor3DTime = shownV;
    if (!windowed || window >= 1) c.Cursor3DY = across;
  } else {
    c.Cursor3DX = h, c.Cursor3DY = shownV;
    if (!windowed || window >= 1) c.Cursor3DTime = across;
  }
  v.CurrentWindowIndex = std::max(1, window);

  out.Coordinates[0] = "x: " + Format3DCursorValue(h);
  out.Coordinates[1] = "y: " + Format3DCursorValue(shownV);
  // A window number may be 0, or a track position beyond the number of windows, so it is limited
  // before it indexes the origin arrays.
  const std::int32_t w = std::clamp(window, 1, kMax3DWindows);
  if (slices) {
    out.Cuts[0] = v.CutHorizontalIncrement != 0
                      ? "x-cut: " + std::to_string(platform::Round32Plus(
                                        (h - v.BoxXOrigin[U(w)]) / v.CutHorizontalIncrement, 1))
                      : "x-cut: ";
    out.Cuts[1] = v.CutVerticalIncrement != 0
                      ? "y-cut: " + std::to_string(platform::Round32Plus(
                                        (shownV - v.BoxYOrigin[U(w)]) / v.CutVerticalIncrement, 1))
                      : "y-cut: ";
  } else {
    out.Cuts[0].clear(), out.Cuts[1].clear();
  }

  // Sample, column and row.
  std::int32_t sample = 0;
  if (!FDSnapshots()) {
    sample = Header.TimeIncrement > 0
                 ? platform::Round32Plus((shownV - Header.StartTime) / Header.TimeIncrement, 1)
                 : 0;
  } else {
    const double l = Header.LineIncrement;
    // Snapshot files are sampled along the line increment and not in time, so the sample number
    // comes from a position relative to ProfileCrossStart; on x cuts that position is h.
    sample = l > 0 ? platform::Round32Plus(
                         ((kind == T3DCutKind::XCuts ? h : shownV) - ProfileRange.ProfileCrossStart) / l, 1)
                   : 0;
  }
  c.Current3DSampleNumber = std::max(0, sample);
  c.CursorColumnIndex = Cursor3DGridIndex(h, v.BoxXOrigin[U(w)], v.CutHorizontalIncrement);
  c.CursorRowIndex = Cursor3DGridIndex(shownV, v.BoxYOrigin[U(w)], v.CutVerticalIncrement);

  out.Coordinates[2] = " ";
  out.Coordinates[3] = ps.ShowDepthAxis ? "d: " + Format3DCursorValue(d) : " ";
  if (in.ShowAmplitudes) {
    float a = 0;
    // Positions outside the windows also take this way, because without a window number there is
    // no file to read from.
    if (inRam || window < 1) {
      const std::int32_t gb = windowed && !in.XYZ ? w : box;
      std::int32_t col = Cursor3DGridIndex(h, v.BoxXOrigin[U(gb)], v.CutHorizontalIncrement);
      const std::int32_t row = Cursor3DGridIndex(shownV, v.BoxYOrigin[U(gb)], v.CutVerticalIncrement);
      if (in.NthColumn) {
        const std::int32_t n = std::max(1, in.NthTrace);
        col = col / n * n;
      }
      out.Column = col;
      // The secondary volume belongs to box 2 outside the XYZ view; without one the primary volume
      // is used there too.
      const T3DSmallIntArray* volume = box == 2 && !in.XYZ && in.Secondary ? in.Secondary : in.Primary;
      if (in.XYZ) {
        // Starts from the three track positions and replaces the two axes shown in the box: x and
        // z in box 1, x and y in box 2, y and z in box 3. The third stays at its track.
        std::array<std::int32_t, 3> i = in.XYZTracks;
        const auto index = [&v](double value, int axis) {
          const double origin = axis == 0 ? v.XYZAxisStartX : axis == 1 ? v.XYZAxisStartY : v.XYZAxisStartZ;
          const double inc = axis == 0 ? v.XYZAxisIncrementX : axis == 1 ? v.XYZAxisIncrementY : v.XYZAxisIncrementZ;
          return inc != 0 ? platform::Round32Plus((value - origin) / inc, 1) : 0;
        };
        if (box == 1) i[0] = index(h, 0), i[2] = index(shownV, 2);
        else if (box == 2) i[0] = index(h, 0), i[1] = index(shownV, 1);
        else i[1] = index(h, 1), i[2] = index(shownV, 2);
        bool inside = in.Primary && !in.Primary->Empty();
        // The track limits are tested before the array lengths, and both before the access, since
        // the cursor may point beyond the volume.
        for (int k = 0; k < 3; ++k) inside = inside && i[U(k)] >= 1 && i[U(k)] <= in.XYZTrackMax[U(k)];
        if (inside && i[0] < in.Primary->Length1() && i[1] < in.Primary->Length2() && i[2] < in.Primary->Length3())
          a = in.Primary->At(i[0], i[1], i[2]);
      } else if (volume && v.ThreeDDisplayMode1 && window >= 1) {
        // Adds the scrolled distance in cuts: a start of 12, an origin of 10 and an increment of
        // 0.5 give 4, so window 2 with a step of 3 shows cut 2 * 3 + 4 = 10.
        const std::int32_t first = v.ScrollIncrement != 0 ? Nearest((v.ScrollStart - v.ScrollOrigin) / v.ScrollIncrement) : 0;
        a = AverageCutAmplitude(*volume, kind, window * v.CutStep + first, col, row);
      } else if (volume && !v.ThreeDDisplayMode1 && col > 0 && row > 0) {
        a = AverageCutAmplitude(*volume, kind, in.TrackPosition * v.CutStep, col, row);
      }
    } else if (in.ChosenFiles) {
      const bool shown = Header.ShowHeaderReadErrors;
      // The error display is off for this one read, as a missing file would otherwise report at
      // each cursor move; the old setting returns straight after it. On failure the amplitude
      // stays 0.
      Header.ShowHeaderReadErrors = false;
      std::string input;
      const bool read = ReadListed3DFileHeader(*in.ChosenFiles, window, 1, input);
      Header.ShowHeaderReadErrors = shown;
      c.Loaded2DFileHeaderIndex = window;
      if (read) {
        std::int32_t trace =
            Header.TraceIncrement > 0
                ? platform::Round32Plus((h - ProfileRange.ProfileStart) / Header.TraceIncrement, 1)
                : 0;
        trace = std::max(0, trace);
        c.Current3DTraceNumber = trace;
        // Beyond the line there is no trace: no sample of another one.
        double distance = 0;
        if (trace >= 1 && trace <= Header.TraceCount)
          ReadTraceSampleAndDistance(input, trace, c.Current3DSampleNumber, distance, a);
      }
    }
    out.Amplitude = a;
    out.Coordinates[2] = "A: " + platform::FormatFixed(a, 8, 1);
  }
  // Set only on this path, so the early return of the cube mode can be told apart from a finished
  // read-out.
  out.ReadoutsWritten = true;
  if (rotateSet) ps.Rotate90Degree = false;
  return out;
}

// Turns grid indexes that start at 0 into a trace number that starts at 1. For profiles along X
// with 100 columns, ix 4 and iy 2 give 4 + 200 + 1 = 205; otherwise, with countY 50, the same
// point is 2 + 200 + 1 = 203. Only the first letter of each direction counts, in either case, and
// an empty text takes the second form.
std::int32_t PickTraceNumber(std::int32_t ix, std::int32_t iy, const std::string& direction,
                             const std::string& constantDirection, std::int32_t countX, std::int32_t countY) {
  const auto first = [](const std::string& t) { return t.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(t[0]))); };
  if (first(direction) == 'X' && first(constantDirection) == 'Y') return ix + iy * countX + 1;
  return iy + ix * countY + 1;
}

bool SetPickTraceFromCursor(const std::string& volumeFileName) {
  auto& c = Cursor3D;
  auto& th = TraceIo.TraceHeader();
  // Shot and receiver get the same point, so the pick carries one surface position at height 0.
  // These fields are already changed when the header read below fails.
  th.ShotX = th.ReceiverX = c.Cursor3DX;
  th.ShotY = th.ReceiverY = c.Cursor3DY;
  th.ShotZ = th.ReceiverZ = 0;
  // The parameter file names must be set before the read, which finds its file through the global
  // header. Directions, trace increment and profile start below come from that record.
  Header.ParameterFileName = ParameterFileNameOf(volumeFileName);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 1, 3);
  if (Header.HeaderReadFailed) return false;
  const auto& s = Volume3DState;
  // Grid indexes count from 0 here, unlike those of Cursor3DGridIndex, because PickTraceNumber
  // adds the 1 itself. An axis without an increment yields index 0.
  const std::int32_t ix = s.Volume3DAxisIncrementX != 0 ? Nearest((c.Cursor3DX - s.Volume3DAxisXStart) / s.Volume3DAxisIncrementX) : 0;
  const std::int32_t iy = s.Volume3DAxisIncrementY != 0 ? Nearest((c.Cursor3DY - s.Volume3DAxisYStart) / s.Volume3DAxisIncrementY) : 0;
  c.Current3DTraceNumber = PickTraceNumber(ix, iy, Header.ProfileDirection, Header.ProfileConstantDirection,
                                           s.Volume3DAxisCountX, s.Volume3DAxisCountY);
  // Trace 1 lies at ProfileStart: trace 205 with an increment of 0.02 and a start of 0 is at 4.08.
  c.Cursor3DDistance = (c.Current3DTraceNumber - 1.0) * Header.TraceIncrement + ProfileRange.ProfileStart;
  th.Distance = c.Cursor3DDistance;
  // Replaces the sample number left by the cursor read-out with one counted along the volume's own
  // z axis, starting at 1.
  c.Current3DSampleNumber =
      s.Volume3DAxisIncrementZ != 0
          ? platform::Round32Plus((c.Cursor3DTime - s.Volume3DAxisZStart) / s.Volume3DAxisIncrementZ, 1)
          : 0;
  return true;
}
