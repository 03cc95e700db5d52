/*
 * Reads the ends of the listed lines, fits a coordinate range around them, draws the map and lets
 * lines be chosen by position or check box. UpdateLineMapLines puts ends, states and range into
 * the shared LineMap; PaintLineMap derives the units per pixel from that range, and the
 * conversions between pixels and coordinates rely on this scale, so the order is update, paint,
 * convert. Line numbers count from 1. A state is positive for a chosen line, negative for one not
 * chosen and 0 outside the plane; its size is the direction code. Line headers are read into the
 * global Header, which updating and drawing save and restore.
 */
#include "geometry/LineMap.h"

#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/TraceRecord.h"
#include "geometry/TracePositions.h"
#include "graphics/PlotAxes.h"
#include "model/DisplayWindows.h"
#include "model/LayerCodeTable.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// Line numbers start at 1; a 0 would wrap to a huge index.
std::size_t Index(std::int32_t n) { return static_cast<std::size_t>(n - 1); }

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

// An empty text gives '\0', by which ReadMapLine recognises a line without a direction.
char FirstUpper(const std::string& s) {
  return s.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
}

// Direction code 1, 2, 3 of an axis letter, 0 for any other.
std::int32_t DirectionCode(char d) { return d == 'X' ? 1 : d == 'Y' ? 2 : d == 'Z' ? 3 : 0; }

// The header's start and end of the coordinate named by axis.
void CoordinateEnds(char axis, double& start, double& end) {
  // Another letter leaves start and end as they were; ReadMapLine has zeroed them before.
  if (axis == 'X') start = Header.XStart, end = Header.XEnd;
  if (axis == 'Y') start = Header.YStart, end = Header.YEnd;
  if (axis == 'Z') start = Header.ZStart, end = Header.ZEnd;
}

// The second coordinate of a trace position: receiver (or shot) z with
// "z-coord. as sec.coor." in the line-position panel, else y.
bool SecondIsZ() {
  const auto& o = LineMap.Options;
  return o.UseZCoordinates && o.ProfileLinePanelVisible;
}

// Header extent replaced by the bounding box of the receivers (and shots).
void WidenByTraces(const std::string& dataFile) {
  platform::TBinaryFile file(dataFile);
  if (!file.OpenRead(TraceRecordLength())) {
    platform::ShowError("error during assigning datafile " + dataFile);
    return;
  }
  const auto& o = LineMap.Options;
  // Where shots are drawn or matter to the mode, they count towards the extent too, or they could
  // lie outside the map.
  const bool withShots =
      o.CrossholeMode || LineMap.LineChoiceMode == 5 || LineMap.LineChoiceMode == 7 || o.ShowShotPositions;
  // The count comes from the header, so it is bounded before it steers a read into the sample
  // buffer.
  const int samples = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  // The first position replaces the header's extent and later ones widen it: a header range of 0
  // to 100 with receivers at 20 to 60 ends as 20 to 60. If no trace can be read, the header's
  // range stays.
  bool first = true;
  const auto widen = [&](double x, double y) {
    if (first) {
      Header.XStart = Header.XEnd = x;
      Header.YStart = Header.YEnd = y;
      first = false;
      return;
    }
    Header.XStart = std::min(Header.XStart, x), Header.XEnd = std::max(Header.XEnd, x);
    Header.YStart = std::min(Header.YStart, y), Header.YEnd = std::max(Header.YEnd, y);
  };
  for (std::int32_t k = 1; k <= Header.TraceCount; ++k) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), samples);
    // A short read ends the scan; the box then covers the traces read so far.
    if (TraceIo.TraceReadShort) break;
    const auto& h = TraceIo.TraceHeader();
    // With z as second coordinate its range still goes into YStart and YEnd, so it reaches the map
    // through an axis named Y.
    widen(h.ReceiverX, SecondIsZ() ? h.ReceiverZ : h.ReceiverY);
    if (withShots) widen(h.ShotX, SecondIsZ() ? h.ShotZ : h.ShotY);
  }
  file.Close();
}

// Reads the header of a listed name into the header globals; false when
// the parameter file cannot be read (the line then has no direction).
bool ReadLineHeaderQuietly(const std::string& entry, std::string& dataFile) {
  // A full name brings its own folder (the line-position view lists only
  // such names and keeps the folder of the last one read); a bare name is
  // one of the list's folder.
  std::string name = entry, folder = LineMap.LineDirectory;
  const auto slash = entry.find_last_of('/');
  // Outside mode 3 a relative path with a slash is not full: it is appended to the list's folder
  // like a bare name.
  const bool full = slash != std::string::npos && (entry.front() == '/' || LineMap.LineChoiceMode == 3);
  if (full) {
    folder = entry.substr(0, slash + 1);
    name = entry.substr(slash + 1);
    if (LineMap.LineChoiceMode == 3) LineMap.LineDirectory = folder;
  }
  std::string parameterFile;
  MapLineFileNames(name, parameterFile, dataFile);
  parameterFile = folder + parameterFile;
  dataFile = folder + dataFile;
  // One unreadable line of a long list must not raise a message; the messages are switched on
  // again right after the read.
  Header.ShowHeaderReadErrors = false;
  // Cleared first, so that the previous line's direction cannot pass for this one's when the read
  // sets none.
  Header.ProfileDirection.clear();
  Header.ParameterFileName = parameterFile;
  ReadFileHeaderRecord(0, 0, 0);
  Header.ShowHeaderReadErrors = true;
  return !Header.HeaderReadFailed;
}

// Line n takes the name at input entry i: its ends, state and the range.
// False when it does not lie in the plane.
bool ReadMapLine(std::int32_t n, const std::string& name) {
  auto& m = LineMap;
  std::string dataFile;
  // The result is not tested here, as a header without a direction fails the plane test below.
  ReadLineHeaderQuietly(name, dataFile);
  if (m.Options.UseTraceHeaderCoordinates && !Header.ProfileDirection.empty()) WidenByTraces(dataFile);
  // Reset before the plane test, because in modes 3, 7 and 8 a line outside the plane keeps its
  // number and would otherwise show the ends of an earlier line.
  LineHStart(n) = LineHEnd(n) = LineVStart(n) = LineVEnd(n) = 0;
  m.LineStates[Index(n)] = 0;
  const char h = FirstUpper(m.MapHorizontalAxis), v = FirstUpper(m.MapVerticalAxis);
  const char main = FirstUpper(Header.ProfileDirection),
             constant = FirstUpper(Header.ProfileConstantDirection);
  // Both map axes must be among the line's own two directions. On an X-Y map a line along Y with
  // constant X fits, while one along Y with constant Z does not.
  const bool inPlane = (h == main || h == constant) && (v == main || v == constant) && main != '\0';
  if (!inPlane) return false;
  CoordinateEnds(h, LineHStart(n), LineHEnd(n));
  CoordinateEnds(v, LineVStart(n), LineVEnd(n));
  // Start and end both go into minimum and maximum, since a line may run towards smaller
  // coordinates.
  for (double value : {LineHStart(n), LineHEnd(n)})
    m.MapXMin = std::min(m.MapXMin, value), m.MapXMax = std::max(m.MapXMax, value);
  for (double value : {LineVStart(n), LineVEnd(n)})
    m.MapYMin = std::min(m.MapYMin, value), m.MapYMax = std::max(m.MapYMax, value);
  // Negative means not chosen, so a line along Y starts as -2. MarkChosenLines turns the sign
  // later.
  m.LineStates[Index(n)] = -DirectionCode(main);
  m.DistanceDimension = Header.DistanceDimension;
  return true;
}

// An axis still unset becomes 0, one without extent gets 1 on either side.
void SettleAxisRange(double& lo, double& hi) {
  if (lo >= 9.9e19) lo = 0;
  if (hi <= -9.9e19) hi = 0;
  if (lo == hi) lo -= 1, hi += 1;
}

// Adds 5 percent of the extent on either side: 0 to 100 becomes -5 to 105. Without lines the
// settled range of -1 to 1 becomes -1.1 to 1.1.
void FinishRange() {
  auto& m = LineMap;
  const auto fix = [](double& lo, double& hi) {
    SettleAxisRange(lo, hi);
    const double extent = std::fabs(hi - lo);
    lo -= 0.05 * extent;
    hi += 0.05 * extent;
  };
  fix(m.MapXMin, m.MapXMax);
  fix(m.MapYMin, m.MapYMax);
  // The full range is kept before any distortion-free stretching, so it holds the plain extent
  // with its margin.
  m.FullMapXMin = m.MapXMin, m.FullMapXMax = m.MapXMax;
  m.FullMapYMin = m.MapYMin, m.FullMapYMax = m.MapYMax;
}

// Gives both axes the same units per pixel by raising the upper end of the axis that is too short.
// For a plot of 800 by 400 pixels (u = 2) and a range of 100 by 100 (t = 1), the x extent grows to
// 200. An empty plot or range gives 0 and changes nothing.
void ApplyDistortionFree(int plotWidth, int plotHeight) {
  auto& m = LineMap;
  const double dy = m.MapYMax - m.MapYMin;
  const double t = dy > 0 ? (m.MapXMax - m.MapXMin) / dy : 0;
  const double u = plotHeight > 0 ? static_cast<double>(plotWidth) / plotHeight : 0;
  if (t > 0 && t < u)
    m.MapXMax = m.MapXMin + (u / t) * (m.MapXMax - m.MapXMin);
  else if (t > u && u > 0)
    m.MapYMax = m.MapYMin + (t / u) * (m.MapYMax - m.MapYMin);
}

bool IsChosenName(const std::string& full) {
  return std::any_of(LineMap.ChosenLines.begin(), LineMap.ChosenLines.end(),
                     [&](const std::string& c) { return SameTextIgnoringCase(c, full); });
}

// Carries the choice over to freshly read lines, whose states start negative. A state of 0 stays
// 0. InputChecked must already be as long as InputLines.
void MarkChosenLines() {
  auto& m = LineMap;
  for (std::int32_t n = 1; n <= m.MapLineCount; ++n) {
    if (!IsChosenName(m.LineDirectory + m.InputLines[Index(n)])) continue;
    m.LineStates[Index(n)] = std::abs(m.LineStates[Index(n)]);
    m.InputChecked[Index(n)] = true;
  }
}

// Removes duplicates of the name as well, and takes the count from the list so that the two agree.
void EraseChosenName(const std::string& full) {
  auto& c = LineMap.ChosenLines;
  c.erase(
      std::remove_if(c.begin(), c.end(), [&](const std::string& e) { return SameTextIgnoringCase(e, full); }),
      c.end());
  LineMap.ChosenLineCount = static_cast<std::int32_t>(c.size());
}

bool SymbolFontBold() { return Settings.SymbolFont.Style == platform::fsBold; }

struct TMarkPen {
  int I = 1; // half-size of a mark
  int K = 1; // end correction
};

// The font is set first because the mark size is measured from it: a text height of 18 pixels
// gives a half-size of 3.
TMarkPen PrepareMarkPen(TCanvas& c) {
  c.Font = Settings.SymbolFont;
  TMarkPen p;
  p.I = c.TextHeight("x") / 6;
  p.K = SymbolFontBold() ? 0 : 1;
  c.Pen.Width = SymbolFontBold() ? 2 : 1;
  c.Brush.Style = TBrushStyle::Clear;
  return p;
}

// A mark reaching `reach` pixels around p touches the picture; one wholly
// off it (a position saturated at the int range) is not drawn, as its ends
// would pass the range.
bool MarkSeen(const TCanvas& c, TPoint p, int reach) {
  // The sums are made in 64 bits, as a saturated position plus the reach would overflow an int.
  const std::int64_t r = reach;
  return p.x + r >= 0 && p.x - r <= c.Width() && p.y + r >= 0 && p.y - r <= c.Height();
}

// The test uses i + k, the longest arm, so the sums below stay within the int range for a cross
// that is drawn.
void DiagonalCross(TCanvas& c, TPoint p, int i, int k) {
  if (!MarkSeen(c, p, i + k)) return;
  c.MoveTo(p.x - i, p.y - i);
  c.LineTo(p.x + i + k, p.y + i + k);
  c.MoveTo(p.x - i, p.y + i);
  c.LineTo(p.x + i + k, p.y - i - k);
}

// The colours repeat after kLayerCodeCount lines, and numbers below 1 take the first colour.
TColor LayerShowColourOf(std::int32_t n) {
  return LayerCodeTable.LayerShowColors[static_cast<std::size_t>((std::max(n, 1) - 1) % kLayerCodeCount)];
}

TColor LineColour(std::int32_t n) {
  const auto& m = LineMap;
  if (m.Options.ProfileLinePanelVisible && m.Options.UseLayerShowColors) return LayerShowColourOf(n);
  // Red sets the first ProfileLineCount lines apart from others listed after them; with no others
  // there is nothing to set apart and the lines are black.
  if (m.Options.ProfileLinePanelVisible)
    return static_cast<std::int32_t>(m.InputLines.size()) > m.ProfileLineCount && n <= m.ProfileLineCount
               ? clRed
               : clBlack;
  const std::int32_t state = m.LineStates[Index(n)];
  if (state >= 0) return clRed;
  // Lines are drawn in number order, so an unchosen line with the same ends as an earlier chosen
  // one would paint black over its red. It is therefore drawn red too.
  for (std::int32_t e = 1; e < n; ++e)
    if (m.LineStates[Index(e)] > 0 && LineHStart(e) == LineHStart(n) && LineHEnd(e) == LineHEnd(n) &&
        LineVStart(e) == LineVStart(n) && LineVEnd(e) == LineVEnd(n))
      return clRed;
  return clBlack;
}

// In the line-position view the primary line is red, the other lines of
// the 2D window red beside other lines of the folder and blue otherwise,
// any further line black.
TColor PositionPathColour(const std::string& dataFile) {
  const auto& names = Header.DataFileNames;
  if (SameTextIgnoringCase(dataFile, names[1])) return clRed;
  // Slots 2 to 4 hold the further displayed lines; the limit keeps a larger count from running
  // past them.
  const std::int32_t shown = std::min<std::int32_t>(DisplayWindows.DisplayedLineCount, 4);
  for (std::int32_t s = 2; s <= shown; ++s)
    if (SameTextIgnoringCase(dataFile, names[static_cast<std::size_t>(s)]))
      return LineMap.Options.ShowOtherLines ? clRed : TColor{0xFF0000};
  return clBlack;
}

struct TRect4 {
  int Top, Left, Height, Width;
};

// The width is not needed, as x is counted from the left edge with the scale in LineMap.
TPoint Pixel(const TRect4& r, double x, double y) { return MapPixel(x, y, r.Top, r.Left, r.Height); }

// Marker ticks, the trace-header path and the name label of line n; false
// when its data file cannot be opened (the drawing then stops).
bool DrawLineTraces(TCanvas& c, const TRect4& r, std::int32_t n, const TMarkPen& mp) {
  auto& m = LineMap;
  const auto& o = m.Options;
  // Reading the line's header overwrites the globals of the data on display, so both ways out put
  // this copy back.
  const THeaderGlobals saved = Header;
  std::string dataFile;
  ReadLineHeaderQuietly(m.InputLines[Index(n)], dataFile);
  platform::TBinaryFile file(dataFile);
  if (!file.OpenRead(TraceRecordLength())) {
    Header = saved;
    platform::ShowError("error during assigning datafile " + dataFile);
    return false;
  }
  std::int32_t step = MapTraceSampleStep(Header.TraceCount, o.ShowAllCoordinates);
  // When contour lines are named, a line not among them gets a step of its whole trace count,
  // which leaves just the first and last trace as path points.
  if (!o.ContourLines.empty() &&
      std::none_of(o.ContourLines.begin(), o.ContourLines.end(),
                   [&dataFile](const std::string& c) { return SameTextIgnoringCase(dataFile, c); }))
    step = std::max(1, Header.TraceCount);
  const int samples = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  const std::int64_t length = TraceRecordLength();
  TPoint previous{}, previousShot{};
  std::int32_t previousEnsemble = 0;
  const char main = FirstUpper(Header.ProfileDirection);
  if (m.LineChoiceMode == 3)
    c.Pen.Color = o.UseLayerShowColors ? LayerShowColourOf(n) : PositionPathColour(dataFile);
  for (std::int32_t k = 1; k <= Header.TraceCount; ++k) {
    // With 3500 traces and a step of 3 the path takes traces 1, 3, 6 and so on up to 3498.
    const bool pathPoint = o.UseTraceHeaderCoordinates && (k == 1 || k % step == 0);
    const bool labelHere = o.ShowFilenames && k == Header.TraceCount / 2;
    // Traces that contribute nothing are not read. This is why the seek below is needed: the next
    // record wanted is often not the next in the file.
    if (!o.ShowMarkers && !pathPoint && !labelHere) continue;
    file.SeekBytes(static_cast<std::int64_t>(k - 1) * length);
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), samples);
    if (TraceIo.TraceReadShort) break;
    const auto& h = TraceIo.TraceHeader();
    const double second = SecondIsZ() ? h.ReceiverZ : h.ReceiverY;
    const TPoint point = Pixel(r, h.ReceiverX, second);
    const TPoint shot = Pixel(r, h.ShotX, SecondIsZ() ? h.ShotZ : h.ShotY);
    // The header's flag decides how a marker is coded: with flag 1 a nonzero value counts,
    // otherwise a value above 100.
    const bool marked = Header.MarkerFlag == 1 ? h.Marker != 0 : h.Marker > 100;
    if (o.ShowMarkers && marked) {
      TPoint at = point;
      // Without trace coordinates the path is the straight line, so the marker's place is computed
      // from the line header and the trace number.
      if (!o.UseTraceHeaderCoordinates) {
        const TTracePosition pos = ComputeTracePositionFromHeader(k, 1, Header.ProfileDirection,
                                                                  Header.ProfileConstantDirection, false);
        at = Pixel(r, pos.X, pos.Y);
      }
      // The empty branch skips a mark off the picture. Otherwise the tick stands across the line:
      // vertical for a line along X, horizontal for the others.
      if (!MarkSeen(c, at, mp.I + mp.K)) {
      } else if (main == 'X') {
        c.MoveTo(at.x, at.y - mp.I);
        c.LineTo(at.x, at.y + mp.I + mp.K);
      } else {
        c.MoveTo(at.x - mp.I, at.y);
        c.LineTo(at.x + mp.I + mp.K, at.y);
      }
    }
    if (pathPoint) {
      // A position of zero in both coordinates is noted for the whole map; PaintLineMap clears the
      // flag before the first line.
      if (h.ReceiverX == 0 && second == 0) m.ZeroTraceCoordinatesFound = true;
      // The first trace has no predecessor to join. With line parts, a change of the ensemble
      // number breaks the path there.
      const bool continues =
          k > 1 && !o.ViewAsPoints && (!o.UseLineparts || h.EnsembleNumber == previousEnsemble);
      if (continues) {
        // Here the path has just its two end traces, and a dot avoids a straight stroke right
        // across between them.
        if (step == Header.TraceCount) {
          c.SetPixel(point.x, point.y, c.Pen.Color);
        } else {
          c.MoveTo(previous.x, previous.y);
          c.LineTo(point.x, point.y);
        }
        if (o.CrossholeMode) {
          c.MoveTo(previousShot.x, previousShot.y);
          c.LineTo(shot.x, shot.y);
        }
      } else if (o.ViewAsPoints) {
        if (MarkSeen(c, point, mp.I + 1)) {
          c.MoveTo(point.x - mp.I, point.y);
          c.LineTo(point.x + mp.I + 1, point.y);
          c.MoveTo(point.x, point.y - mp.I);
          c.LineTo(point.x, point.y + mp.I + 1);
        }
      } else {
        // The start of a path or of a new part gets a dot, so a part of a single point is still
        // seen.
        c.SetPixel(point.x, point.y, c.Pen.Color);
      }
      // Updated at a break as well, so the next segment starts from the new part and not from the
      // old one.
      previous = point, previousShot = shot, previousEnsemble = h.EnsembleNumber;
    }
    if (labelHere) {
      const std::string label = ExtractFileNameUpper(dataFile);
      const TPoint at = o.UseTraceHeaderCoordinates ? point
                                                    : Pixel(r, 0.5 * (LineHStart(n) + LineHEnd(n)),
                                                            0.5 * (LineVStart(n) + LineVEnd(n)));
      c.TextOut(at.x - c.TextWidth(label) / 2, at.y - c.TextHeight(label) / 2, label);
    }
  }
  file.Close();
  Header = saved;
  return true;
}

void DrawStraightLine(TCanvas& c, const TRect4& r, std::int32_t n, const TMarkPen& mp) {
  const auto& m = LineMap;
  const TPoint a = Pixel(r, LineHStart(n), LineVStart(n));
  const TPoint b = Pixel(r, LineHEnd(n), LineVEnd(n));
  // With trace coordinates DrawLineTraces draws the real path, so the straight connection is left
  // out.
  if (!m.Options.UseTraceHeaderCoordinates) {
    c.MoveTo(a.x, a.y);
    c.LineTo(b.x, b.y);
  }
  const std::int32_t mode = m.LineChoiceMode;
  if (mode == 3 || mode == 5 || mode == 7 || m.Options.UseTraceHeaderCoordinates) return;
  // The count includes the line itself, so 1 means it lies alone. From 2 on, the number stands at
  // the start in place of the cross.
  const std::int32_t count = CountCoincidentLines(n);
  if (count > 1) {
    // Half the mean of the star's width and height shifts the text's corner so that the number
    // sits roughly on the point.
    const int h = (c.TextWidth("*") / 2 + c.TextHeight("*") / 2) / 2;
    c.TextOut(a.x - h, a.y - h, std::to_string(count));
  } else {
    DiagonalCross(c, a, mp.I, mp.K);
  }
  DiagonalCross(c, b, mp.I, mp.K);
}

void DrawMapPicks(TCanvas& c, const TRect4& r) {
  auto& m = LineMap;
  // In the projection modes the map's picks are copied anew from the current ones at each
  // painting, so edits to those appear with the next one.
  if (IsPickProjectionMode(m.LineChoiceMode)) {
    ClearPickSet(m.MapPicks, m.MapPickCount);
    m.MapPicks.LineGraphHeader = PickSets.ActualPicks.LineGraphHeader;
    const std::int32_t n = UsablePickCount(PickSets.ActualPicks, PickSets.ActualPickCount);
    for (std::int32_t i = 1; i <= n; ++i) AppendPick(m.MapPicks, m.MapPickCount, PickAt(PickSets.ActualPicks, i));
  }
  if (!m.Options.ShowPicks || m.MapPickCount <= 0) return;
  c.Pen = {clRed, SymbolFontBold() ? 2 : 1, TPenStyle::Solid, TPenMode::Copy};
  std::vector<std::int32_t> codes;
  std::vector<TPoint> previous;
  const std::int32_t count = UsablePickCount(m.MapPicks, m.MapPickCount);
  for (std::int32_t i = 1; i <= count; ++i) {
    const TPickRecord& p = PickAt(m.MapPicks, i);
    const TPoint at = Pixel(r, p.RecX, p.RecY);
    if (!m.Options.PickInterpolation) DiagonalCross(c, at, 2, 1);
    const TPoint s = m.LineChoiceMode == 6 ? Pixel(r, p.ShotX, p.ShotY) : TPoint{};
    // The shot: a black square with its number, not drawn where it is far
    // off the map (its corners would leave the int range).
    if (m.LineChoiceMode == 6 && MarkSeen(c, s, 64 + c.TextWidth(std::to_string(p.ShotNo)))) {
      // The pen is kept because the crosses and connecting lines of the following picks need the
      // red one again.
      const TPen pen = c.Pen;
      c.Pen.Color = clBlack;
      c.Brush = {clBlack, TBrushStyle::Solid};
      c.Rectangle(s.x - 2, s.y - 2, s.x + 2, s.y + 2);
      c.Brush.Style = TBrushStyle::Clear;
      c.Font.Color = clBlack;
      c.TextOut(s.x - 2, s.y + 2, std::to_string(p.ShotNo));
      c.Pen = pen;
    }
    if (!m.Options.PickInterpolation) continue;
    // Picks are joined per code in list order, even with other codes between them: for codes 1, 2,
    // 1 the third pick is joined to the first. The first pick of a code just sets the starting
    // point.
    auto found = std::find(codes.begin(), codes.end(), p.Code);
    if (found == codes.end()) {
      codes.push_back(p.Code);
      previous.push_back(at);
      continue;
    }
    // A reference, so that the assignment below moves the stored end point of this code.
    TPoint& last = previous[static_cast<std::size_t>(found - codes.begin())];
    c.MoveTo(last.x, last.y);
    c.LineTo(at.x, at.y);
    last = at;
  }
}

void DrawAxes(TCanvas& c, const TRect4& r) {
  auto& m = LineMap;
  // This setting is shared with other plots, so the map's own choice holds for the two axes and
  // the old value is put back.
  const bool manual = PlotSettings.ManualAxisIncrements;
  PlotSettings.ManualAxisIncrements = m.Options.ManualScaling;
  int hBand = m.MapMarginBottom, vBand = m.MapMarginLeft;
  const std::string unit = " [" + m.DistanceDimension + "]";
  DrawPlotAxes(r.Left, r.Top + r.Height + 5, r.Width, r.Height, false, hBand, vBand, c,
               m.MapHorizontalAxis.substr(0, 22) + unit, PlotSettings.ShowGrid, PlotSettings.ShowAxis, 1,
               true, 1, m.MapAxisStepX, static_cast<float>(m.MapXUnitsPerPixel),
               static_cast<float>(m.MapXMax), static_cast<float>(m.MapXMin));
  // Set again so that the vertical axis starts from the map's margins, whatever the first call did
  // with the variables.
  hBand = m.MapMarginBottom, vBand = m.MapMarginLeft;
  DrawPlotAxes(r.Left - 5, r.Top, r.Width, r.Height, false, hBand, vBand, c,
               m.MapVerticalAxis.substr(0, 22) + unit, PlotSettings.ShowGrid, PlotSettings.ShowAxis, -1,
               false, 1, m.MapAxisStepY, static_cast<float>(m.MapYUnitsPerPixel),
               static_cast<float>(m.MapYMax), static_cast<float>(m.MapYMin));
  PlotSettings.ManualAxisIncrements = manual;
}

} // namespace

// The caller must save and restore Header itself, since the read replaces its contents; in mode 3
// a full name also changes LineDirectory.
bool ReadMapLineHeader(const std::string& name, std::string& dataFile) {
  return ReadLineHeaderQuietly(name, dataFile);
}

double& LineHStart(std::int32_t n) { return LineMap.ProjectLineEnds[Index(n)]; }
double& LineHEnd(std::int32_t n) { return LineMap.ProjectLineEnds[kMaxMapLines + Index(n)]; }
double& LineVStart(std::int32_t n) { return LineMap.ProjectLineEnds[2 * kMaxMapLines + Index(n)]; }
double& LineVEnd(std::int32_t n) { return LineMap.ProjectLineEnds[3 * kMaxMapLines + Index(n)]; }

void MapLineFileNames(const std::string& name, std::string& parameterFile, std::string& dataFile) {
  // The third letter from the end tells the two name forms apart: LINE.DAT gives LINE.PAR and
  // LINE.DAT, while LINE.00T gives LINE.00R and LINE.00T.
  if (name.size() >= 3 && FirstUpper(name.substr(name.size() - 3)) == 'D') {
    const std::string stem = name.substr(0, name.size() - 3);
    parameterFile = stem + "PAR";
    dataFile = stem + "DAT";
    return;
  }
  const std::string stem = name.empty() ? name : name.substr(0, name.size() - 1);
  parameterFile = stem + "R";
  dataFile = stem + "T";
}

std::vector<std::string> ListLinesOfFolder(const std::string& directory, const std::string& filter,
                                           bool rawFolder) {
  std::vector<std::string> names;
  for (const std::string& full : platform::FindFiles(directory, filter.empty() ? "*" : filter)) {
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole text is the
    // name.
    const std::string name = full.substr(full.find_last_of('/') + 1);
    // Both name forms that MapLineFileNames makes for data files end in T.
    if (name.empty() || FirstUpper(name.substr(name.size() - 1)) != 'T') continue;
    if (!IsDataFileForDirectory(name, rawFolder ? "/ROHDATA/" : "/PROCDATA/")) continue;
    names.push_back(name);
  }
  return names;
}

// A single unset bound is enough to make the range unusable. Thresholds are used instead of a test
// for equality with the start values.
bool MapRangeUnset(const TLineMapState& m) {
  return m.MapXMax <= -9.999e19 || m.MapYMax <= -9.999e19 || m.MapXMin >= 9.999e19 || m.MapYMin >= 9.999e19;
}

void UpdateLineMapLines(bool reset, int plotWidth, int plotHeight) {
  auto& m = LineMap;
  if (reset) {
    m.ChosenLineCount = 0;
    m.ChosenLines.clear();
  }
  m.InputChecked.resize(m.InputLines.size(), false);
  // The pick modes read no lines; their range comes back from the full range that
  // SetPickProjectionRange has stored.
  if (m.LineChoiceMode == 4 || m.LineChoiceMode == 6) {
    m.MapXMin = m.FullMapXMin, m.MapXMax = m.FullMapXMax;
    m.MapYMin = m.FullMapYMin, m.MapYMax = m.FullMapYMax;
    return;
  }
  m.MapXMin = m.MapYMin = kUnsetMapMinimum;
  m.MapXMax = m.MapYMax = kUnsetMapMaximum;
  m.MapLineCount = 0;
  // In these modes a line outside the plane keeps its place; in the others it is dropped from the
  // list, so that entry i remains line i + 1.
  const bool keepOutside = m.LineChoiceMode == 3 || m.LineChoiceMode == 7 || m.LineChoiceMode == 8;
  const THeaderGlobals saved = Header;
  std::size_t i = 0;
  while (i < m.InputLines.size() && m.MapLineCount < kMaxMapLines) {
    ++m.MapLineCount;
    if (ReadMapLine(m.MapLineCount, m.InputLines[i]) || keepOutside) {
      ++i;
      continue;
    }
    m.InputLines.erase(m.InputLines.begin() + static_cast<std::ptrdiff_t>(i));
    m.InputChecked.erase(m.InputChecked.begin() + static_cast<std::ptrdiff_t>(i));
    --m.MapLineCount;
  }
  Header = saved;
  FinishRange();
  if (m.Options.DistortionFree) ApplyDistortionFree(plotWidth, plotHeight);
  // Must follow the reading loop, which sets the states to not chosen.
  MarkChosenLines();
}

bool IsPickProjectionMode(std::int32_t mode) { return mode == 4 || mode == 6; }

// Must run before UpdateLineMapLines in modes 4 and 6, which restores the range from the full
// values stored here. Unlike FinishRange it adds no 5 percent margin.
void SetPickProjectionRange() {
  auto& m = LineMap;
  double xmin = kUnsetMapMinimum, ymin = kUnsetMapMinimum, xmax = kUnsetMapMaximum, ymax = kUnsetMapMaximum;
  const std::int32_t n = UsablePickCount(PickSets.ActualPicks, PickSets.ActualPickCount);
  for (std::int32_t i = 1; i <= n; ++i) {
    const TPickRecord& p = PickAt(PickSets.ActualPicks, i);
    for (double x : {p.RecX, p.ShotX}) xmin = std::min(xmin, x), xmax = std::max(xmax, x);
    for (double y : {p.RecY, p.ShotY}) ymin = std::min(ymin, y), ymax = std::max(ymax, y);
  }
  SettleAxisRange(xmin, xmax);
  SettleAxisRange(ymin, ymax);
  m.MapXMin = m.FullMapXMin = xmin, m.MapXMax = m.FullMapXMax = xmax;
  m.MapYMin = m.FullMapYMin = ymin, m.MapYMax = m.FullMapYMax = ymax;
}

// Has to come after UpdateLineMapLines, which would overwrite the range. The full range is not
// touched.
void ApplyManualCoordinateScaling() {
  auto& m = LineMap;
  const auto& o = m.Options;
  if (!o.ManualScaling) return;
  m.MapXMin = o.ManualXMin, m.MapYMin = o.ManualYMin;
  m.MapXMax = o.ManualXMax, m.MapYMax = o.ManualYMax;
  m.MapAxisStepX = o.ManualDx, m.MapAxisStepY = o.ManualDy;
}

// With minimum 0, 0.5 units per pixel and left 60, x = 100 gives pixel 260. Pixels count
// downwards, so y is taken from the lower edge: top 20 and height 400 put y = 100 at 220. A zero
// scale is replaced by 1 to avoid dividing by it.
TPoint MapPixel(double x, double y, int top, int left, int plotHeight) {
  const auto& m = LineMap;
  const double sx = m.MapXUnitsPerPixel != 0 ? m.MapXUnitsPerPixel : 1;
  const double sy = m.MapYUnitsPerPixel != 0 ? m.MapYUnitsPerPixel : 1;
  return {platform::Round32Plus((x - m.MapXMin) / sx, left),
          platform::Round32Plus(-((y - m.MapYMin) / sy), top + plotHeight)};
}

// The reverse of MapPixel up to rounding, provided the map was painted with the margins in
// LineMap: pixel 260 with margin 60 and 0.5 units per pixel gives 100 again.
void MapCoordinatesOfPixel(int px, int py, double& x, double& y) {
  const auto& m = LineMap;
  x = (static_cast<double>(px) - m.MapMarginLeft) * m.MapXUnitsPerPixel + m.MapXMin;
  y = m.MapYMax - (static_cast<double>(py) - m.MapMarginTop) * m.MapYUnitsPerPixel;
}

// Fewer decimals for larger values, whatever the sign: 1234.5 gives 1234.50, 12.5 gives 12.500 and
// 0.5 gives 0.50000. Exactly 1000 still has three decimals.
std::string FormatCursorCoordinate(double value) {
  const double a = std::fabs(value);
  const int decimals = a > 1000 ? 2 : a > 10 ? 3 : 5;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  if (Settings.DecimalSeparator != '.') std::replace(s.begin(), s.end(), '.', Settings.DecimalSeparator);
  return s;
}

// The result ranks lines for ChooseLineAtPoint and is not a true distance, so values of the two
// branches must not be compared.
double LineDistanceToPoint(std::int32_t n, double x, double y) {
  const double ax = LineHStart(n), ay = LineVStart(n), bx = LineHEnd(n), by = LineVEnd(n);
  if (LineMap.Options.UseTraceHeaderCoordinates) {
    const double dx = bx - ax, dy = by - ay;
    const double length = std::hypot(dx, dy);
    if (length == 0) return 0;
    // Half the perpendicular distance to the line extended beyond its ends: from (0,0) to (10,0)
    // the point (5,4) gives 0.5 * 40 / 10 = 2.
    return 0.5 * std::fabs(dx * (y - ay) - dy * (x - ax)) / length;
  }
  const double l = std::hypot(bx - ax, by - ay);
  // Equal to the starting minimum in ChooseLineAtPoint, whose strict comparison therefore passes
  // over a line without length.
  if (l == 0) return 1e20;
  const double d1 = std::hypot(x - ax, y - ay), d2 = std::hypot(x - bx, y - by);
  // Length from the point to the line's midpoint, by the median formula; the lower bound of 0
  // catches rounding below the root. For (0,0) to (10,0) and the point (13,0), d1 = 13 and d2 = 3
  // give a median of 8 and an excess of 6, so the result is 48. On the segment the excess is 0.
  const double median = std::sqrt(std::max(0.0, 2 * (d1 * d1 + d2 * d2) - l * l)) / 2;
  return std::fabs(d1 + d2 - l) * median;
}

std::int32_t CountCoincidentLines(std::int32_t n) {
  return static_cast<std::int32_t>(ListCoincidentLines(n).size());
}

// The ends must agree exactly and in the same order, so a line shot the opposite way does not
// count. Line n itself is in the result.
std::vector<std::int32_t> ListCoincidentLines(std::int32_t n) {
  std::vector<std::int32_t> lines;
  for (std::int32_t e = 1; e <= LineMap.MapLineCount; ++e)
    if (LineHStart(e) == LineHStart(n) && LineHEnd(e) == LineHEnd(n) && LineVStart(e) == LineVStart(n) &&
        LineVEnd(e) == LineVEnd(n))
      lines.push_back(e);
  return lines;
}

// Finds the nearest line of direction d that the mode can change and switches its choice. A
// non-empty result means that several lines share these ends: nothing was changed and the caller
// has to decide.
std::vector<std::int32_t> ChooseLineAtPoint(std::int32_t maxLines, double x, double y, char d, bool setMode,
                                            bool removeMode) {
  auto& m = LineMap;
  if (!setMode && !removeMode) return {};
  const std::int32_t code = DirectionCode(d);
  std::int32_t best = 0;
  double minimum = 1e20;
  for (std::int32_t n = 1; n <= m.MapLineCount; ++n) {
    const double measure = LineDistanceToPoint(n, x, y);
    if (!(measure < minimum)) continue;
    const std::int32_t state = m.LineStates[Index(n)];
    // Set mode considers lines not yet chosen, remove mode chosen ones, both just in the direction
    // asked for.
    if (!((setMode && state == -code) || (removeMode && state == code))) continue;
    best = n;
    minimum = measure;
    if (m.ChosenLineCount > maxLines) {
      m.ChosenLineCount = maxLines;
      return {};
    }
    // A full list ends the search without a change.
    if (setMode && m.ChosenLineCount >= maxLines) return {};
    m.ChosenLineCount = std::max(0, m.ChosenLineCount);
  }
  if (best == 0) return {};
  std::vector<std::int32_t> coincident = ListCoincidentLines(best);
  if (coincident.size() > 1) return coincident;
  const std::string full = m.LineDirectory + m.InputLines[Index(best)];
  if (setMode && m.ChosenLineCount < maxLines) {
    // The name list, its count, the state and the check mark describe the same choice and have to
    // change together.
    m.ChosenLines.push_back(full);
    m.ChosenLineCount = static_cast<std::int32_t>(m.ChosenLines.size());
    m.LineStates[Index(best)] = code;
    m.InputChecked[Index(best)] = true;
  } else if (removeMode && m.ChosenLineCount <= maxLines) {
    EraseChosenName(full);
    m.LineStates[Index(best)] = -code;
    m.InputChecked[Index(best)] = false;
  }
  return {};
}

// Here i counts from 0, unlike the line numbers. Ticking takes effect in set mode and unticking in
// remove mode; the opposite action is undone by putting the check mark back.
void InputLineCheckChanged(std::int32_t i, bool checked, bool setMode, bool removeMode) {
  auto& m = LineMap;
  if (m.LineChoiceMode == 3 || m.LineChoiceMode == 5 || m.LineChoiceMode == 7) return;
  if (i < 0 || i >= static_cast<std::int32_t>(m.InputLines.size())) return;
  const std::size_t at = static_cast<std::size_t>(i);
  const std::string full = m.LineDirectory + m.InputLines[at];
  // The list may be longer than the array of states, and such an entry has no state to turn.
  std::int32_t* state = at < m.LineStates.size() ? &m.LineStates[at] : nullptr;
  if (checked && setMode) {
    if (m.ChosenLineCount < m.LineChoiceMaxLines) {
      m.ChosenLines.push_back(full);
      m.ChosenLineCount = static_cast<std::int32_t>(m.ChosenLines.size());
      if (state && *state < 0) *state = -*state;
    }
    m.InputChecked[at] = true;
  } else if (checked && removeMode) {
    m.InputChecked[at] = false;
  } else if (!checked && setMode) {
    m.InputChecked[at] = true;
  } else if (!checked && removeMode) {
    EraseChosenName(full);
    m.InputChecked[at] = false;
    if (state && *state > 0) *state = -*state;
  }
}

void RemoveChosenLine(std::int32_t i) {
  auto& m = LineMap;
  if (i < 0 || i >= static_cast<std::int32_t>(m.ChosenLines.size())) return;
  const std::string entry = m.ChosenLines[static_cast<std::size_t>(i)];
  for (std::int32_t n = 1; n <= static_cast<std::int32_t>(m.InputLines.size()); ++n) {
    if (!SameTextIgnoringCase(m.LineDirectory + m.InputLines[Index(n)], entry)) continue;
    m.InputChecked[Index(n)] = false;
    // Entries beyond MapLineCount were not read into the map, so their state is left alone.
    if (n <= m.MapLineCount && m.LineStates[Index(n)] > 0) m.LineStates[Index(n)] = -m.LineStates[Index(n)];
  }
  m.ChosenLines.erase(m.ChosenLines.begin() + i);
  m.ChosenLineCount = static_cast<std::int32_t>(m.ChosenLines.size());
}

void PaintLineMap(TCanvas& c, int top, int left, int plotHeight, int plotWidth) {
  auto& m = LineMap;
  if (MapRangeUnset(m)) return;
  // The scale must be set before the axes and lines, which read it from LineMap.
  if (plotWidth > 0 && plotHeight > 0) {
    m.MapXUnitsPerPixel = (m.MapXMax - m.MapXMin) / plotWidth;
    m.MapYUnitsPerPixel = (m.MapYMax - m.MapYMin) / plotHeight;
  }
  const TRect4 r{top, left, plotHeight, plotWidth};
  DrawAxes(c, r);
  if (m.MapXUnitsPerPixel == 0 || m.MapYUnitsPerPixel == 0) return;
  const TMarkPen mp = PrepareMarkPen(c);
  m.ZeroTraceCoordinatesFound = false;
  for (std::int32_t n = 1; n <= m.MapLineCount; ++n) {
    c.Pen.Color = LineColour(n);
    c.Font.Color = c.Pen.Color;
    DrawStraightLine(c, r, n, mp);
    const auto& o = m.Options;
    // A data file that cannot be opened ends the line loop, so a missing folder does not bring one
    // message per line. The picks are still drawn.
    if ((o.ShowMarkers || o.UseTraceHeaderCoordinates || o.ShowFilenames) && !DrawLineTraces(c, r, n, mp))
      break;
  }
  DrawMapPicks(c, r);
  c.Pen = TPen{};
  c.Brush.Style = TBrushStyle::Solid;
}

void DrawMapPosition(TCanvas& c, TColor color, double x, double y, int size) {
  const auto& m = LineMap;
  if (m.MapXUnitsPerPixel <= 0 || m.MapYUnitsPerPixel <= 0) return;
  // Must equal the plot height given to PaintLineMap, or the mark is shifted vertically against
  // the map.
  const int plotHeight = c.Height() - m.MapMarginTop - m.MapMarginBottom;
  const TPoint p = MapPixel(x, y, m.MapMarginTop, m.MapMarginLeft, plotHeight);
  // A mark wholly off the picture (a position far beyond the map's range
  // saturates at the int range) is not drawn.
  size = std::clamp(size, 0, 1 << 16);
  // Compared in 64 bits, since the position may sit at the limit of the int range.
  if (std::int64_t{p.x} + size < 0 || std::int64_t{p.x} - size > c.Width() || std::int64_t{p.y} + size < 0 ||
      std::int64_t{p.y} - size > c.Height())
    return;
  c.Pen.Color = color;
  if (size == 1) {
    c.SetPixel(p.x, p.y, color);
    return;
  }
  c.MoveTo(p.x - size, p.y - size);
  c.LineTo(p.x + size, p.y + size);
  c.MoveTo(p.x - size, p.y + size);
  c.LineTo(p.x + size, p.y - size);
}

// Keeps long lines to roughly a thousand or two path points: 1999 traces give step 1, 3500 give 3.
// The lower bound of 1 also keeps the step usable as a divisor for short lines.
std::int32_t MapTraceSampleStep(std::int32_t traceCount, bool showAllCoordinates) {
  if (showAllCoordinates) return 1;
  return std::max(1, traceCount / 1000);
}

void HandChosenLinesToDataAnalysis() {
  auto& m = LineMap;
  auto& names = Header.DataFileNames;
  names[1].clear();
  names[2].clear();
  // The count stays at 2 for fewer than three lines; ShowSecondLine then tells whether the second
  // is there.
  DisplayWindows.DisplayedLineCount = 2;
  if (!m.ChosenLines.empty()) names[1] = m.ChosenLines[0];
  if (m.ChosenLines.size() < 2) {
    PlotSettings.ShowSecondLine = false;
    return;
  }
  names[2] = m.ChosenLines[1];
  PlotSettings.ShowSecondLine = true;
  // The third and fourth chosen lines go to slots 3 and 4, as slots count from 1 and ChosenLines
  // from 0; further ones are not handed over. Three chosen lines give a count of 3.
  for (std::size_t k = 2; k < std::min<std::size_t>(4, m.ChosenLines.size()); ++k) {
    names[k + 1] = m.ChosenLines[k];
    DisplayWindows.DisplayedLineCount = static_cast<std::int32_t>(k + 1);
  }
}
