/*
 * Derives the numbers behind the 3D window from the header globals and the loaded volume's state,
 * and keeps them in the shared View3D. A geometry routine has to run first: Compute3DCutGeometry
 * deals the volume's three axes out as across, down and scroll, while Compute2DLinesGeometry makes
 * the line number the scroll axis. The track range, window count, cut numbers and info line then
 * work from the stored scroll fields and CutStep, so a changed cut kind needs the geometry
 * computed again. The remaining routines parse typed text or do small steps on their arguments.
 */
#include "analysis3d/View3DState.h"

#include "datafile/ProfileRange.h"
#include "model/HeaderGlobals.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "volume3d/Volume3DState.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>

namespace {

// Compares the first character only, so "x-direction" counts as X; letter must be given in upper
// case. The cast matters because toupper is undefined for negative char values.
bool SameLetter(const std::string& text, char letter) {
  return !text.empty() && std::toupper(static_cast<unsigned char>(text[0])) == letter;
}

std::string G7(double x) { return platform::FormatGeneral(x, 7); }

// One volume axis: Origin is the coordinate of the first node, so the last lies at Origin +
// (Points - 1) * Increment.
struct TAxis {
  std::int32_t Points;
  double Increment, Origin;
};

} // namespace

// Slices win over y-cuts if several flags are set, and x-cuts are the answer when none is.
T3DCutKind Current3DCutKind() {
  if (View3D.ThreeDSlicesMode) return T3DCutKind::Slices;
  if (View3D.ThreeDYCutsMode) return T3DCutKind::YCuts;
  return T3DCutKind::XCuts;
}

// Writes all three flags together so that one kind is set at a time; the xyz flag is left as it
// is.
void Set3DCutKind(T3DCutKind kind) {
  View3D.ThreeDXCutsMode = kind == T3DCutKind::XCuts;
  View3D.ThreeDYCutsMode = kind == T3DCutKind::YCuts;
  View3D.ThreeDSlicesMode = kind == T3DCutKind::Slices;
}

// Both this and LinesAreYX can be false, for instance with an empty direction. Callers then take
// the other branch of whichever test they make.
bool LinesAreXY() { return SameLetter(Header.ProfileDirection, 'X') && SameLetter(Header.ProfileConstantDirection, 'Y'); }
bool LinesAreYX() { return SameLetter(Header.ProfileDirection, 'Y') && SameLetter(Header.ProfileConstantDirection, 'X'); }

void Compute3DCutGeometry(std::int32_t box) {
  auto& v = View3D;
  const auto& s = Volume3DState;
  const TAxis traces{s.Volume3DSizeX, Header.TraceIncrement, ProfileRange.ProfileStart};
  const TAxis lines{s.Volume3DSizeY, Header.LineIncrement, ProfileRange.ProfileCrossStart};
  const TAxis samples{Header.SamplesPerTrace, Header.TimeIncrement, Header.StartTime};
  TAxis across{}, down{}, scroll{};
  switch (Current3DCutKind()) {
  case T3DCutKind::XCuts:
    // An x-cut holds x fixed. With lines along X the traces run in x, so they become the scroll
    // axis and the line axis is shown across; otherwise the two change places.
    across = LinesAreXY() ? lines : traces;
    scroll = LinesAreXY() ? traces : lines;
    down = samples;
    v.CutInterpolationX = v.CutInterpolationY = 1;
    break;
  case T3DCutKind::YCuts:
    across = LinesAreXY() ? traces : lines;
    scroll = LinesAreXY() ? lines : traces;
    down = samples;
    break;
  case T3DCutKind::Slices:
    across = LinesAreYX() ? lines : traces;
    down = LinesAreYX() ? traces : lines;
    scroll = samples;
    v.CutInterpolationX = 4;
    v.CutInterpolationY = 8;
    break;
  }
  v.CutWidthPoints = across.Points;
  v.CutHorizontalIncrement = across.Increment;
  v.CutHeightPoints = down.Points;
  v.CutVerticalIncrement = down.Increment;
  v.CutCount = scroll.Points;
  v.ScrollStart = scroll.Origin;
  v.ScrollIncrement = scroll.Increment;
  // A VaveDov3u grid counts its slices from the top downwards.
  if (Current3DCutKind() == T3DCutKind::Slices && s.Volume3DFileFormat[1] == 1) {
    // With a negative increment ScrollEnd falls below ScrollStart. Counts still come out positive,
    // because the later routines divide the signed range by the signed increment.
    v.ScrollIncrement = -Header.TimeIncrement;
    v.ScrollStart = Header.StartTime + s.Volume3DZStart[1];
  }
  // Box numbers start at 1 and slot 0 stays unused; an out-of-range box writes to the nearest
  // valid slot.
  const auto b = static_cast<std::size_t>(std::clamp(box, 1, kMax3DWindows));
  v.BoxXOrigin[b] = across.Origin;
  v.BoxYOrigin[b] = down.Origin;
  // The box reaches half an increment beyond its outer nodes: origin 0, increment 10 and 5 points
  // give -5 to 45.
  v.BoxXStart[b] = across.Origin - across.Increment / 2;
  v.BoxYStart[b] = down.Origin - down.Increment / 2;
  v.BoxXEnd[b] = v.BoxXStart[b] + across.Points * across.Increment;
  v.BoxYEnd[b] = v.BoxYStart[b] + down.Points * down.Increment;
  v.ScrollEnd = (v.CutCount - 1.0) * v.ScrollIncrement + v.ScrollStart;
  v.ScrollOrigin = v.ScrollStart;
  // Lengths run from first to last node, so they are one increment shorter than the box range: 40
  // for 5 points at 10.
  v.CutHorizontalLength = (v.CutWidthPoints - 1.0) * v.CutHorizontalIncrement;
  v.CutVerticalLength = (v.CutHeightPoints - 1.0) * v.CutVerticalIncrement;
}

void Compute2DLinesGeometry(std::int32_t lineCount, std::int32_t maxTraces, std::int32_t maxSamples, bool windowsMode) {
  auto& v = View3D;
  Volume3DState.Volume3DSizeX = maxTraces;
  v.CutWidthPoints = maxTraces;
  v.CutHeightPoints = maxSamples;
  v.ScrollStart = 1;
  v.ScrollIncrement = 1;
  v.CutCount = lineCount;
  v.ScrollEnd = (v.CutCount - 1) * v.ScrollIncrement + v.ScrollStart;
  v.ScrollOrigin = v.ScrollStart;
  // Without lines the smoothing and the step keep their earlier values.
  if (v.CutCount < 1) return;
  v.CutSmoothing = 1;
  v.CutStep = Default3DCutStep(v.CutCount, windowsMode);
}

void Sort2DLineFiles(std::vector<std::string>& files, std::int32_t item, const std::vector<float>& keys) {
  if (item != 1 && item != 2) {
    std::sort(files.begin(), files.end());
    return;
  }
  std::vector<float> k = keys;
  // Missing keys count as 0 and surplus ones are dropped, so both lists can be indexed alike.
  k.resize(files.size(), 0.0f);
  for (std::size_t i = 0; i + 1 < files.size(); ++i)
    for (std::size_t j = i + 1; j < files.size(); ++j)
      if (k[j] < k[i]) {
        // Key and name must move together. Equal keys may still change order: files a, b, c with
        // keys 2, 2, 1 end as c, b, a.
        std::swap(k[i], k[j]);
        std::swap(files[i], files[j]);
      }
}

std::int32_t Default3DCutStep(std::int32_t cutCount, bool windowsMode) {
  if (!windowsMode || cutCount < 26) return 1;
  // The result keeps cutCount / step within 25: 26 cuts give step 2 and 13 windows, 100 cuts give
  // step 5 and 20 windows.
  return cutCount / 25 + 1;
}

namespace {

// Whole increments from ScrollOrigin to value, so the first cut gives 0 and callers add 1 for a
// cut number. A zero increment gives 0 instead of a division by zero.
std::int32_t StepsFromOrigin(double value) {
  const auto& v = View3D;
  if (v.ScrollIncrement == 0) return 0;
  return platform::Round32((value - v.ScrollOrigin) / v.ScrollIncrement);
}

} // namespace

T3DTrackRange Compute3DTrackRange() {
  const auto& v = View3D;
  T3DTrackRange r;
  const std::int32_t step = std::max(1, v.CutStep);
  // The one is added in 64 bits: a scroll range far beyond the cube counts
  // steps to the end of the 32-bit range.
  const auto next = [step](std::int32_t steps) {
    return static_cast<std::int32_t>((static_cast<std::int64_t>(steps) + 1) / step);
  };
  // A position stands for its multiple of the step. With 101 cuts at step 5 the range is 1 to 20;
  // if ScrollStart is moved to cut 11, Min becomes 11 / 5 = 2.
  r.Max = std::min(next(StepsFromOrigin(v.ScrollEnd)), v.CutCount / step);
  r.Min = std::max(1, next(StepsFromOrigin(v.ScrollStart)));
  return r;
}

std::int32_t Rescaled3DTrackPosition(std::int32_t position, std::int32_t previousStep, std::int32_t step) {
  if (step <= 0) return position;
  // Position 10 at step 2 is cut 20, which is position 5 at step 4. The product is formed in
  // double, so it cannot overflow an int.
  return platform::Round32(static_cast<double>(position) * previousStep / step);
}

std::int32_t Windows3DCount() {
  const auto& v = View3D;
  if (v.ScrollIncrement == 0 || v.CutStep <= 0) return 0;
  // Cuts in the range, both ends included, divided by the step with the rest dropped: 0 to 400 by
  // 4 is 101 cuts, and step 5 gives 20 windows.
  const std::int64_t n =
      (static_cast<std::int64_t>(platform::Round32((v.ScrollEnd - v.ScrollStart) / v.ScrollIncrement)) + 1) / v.CutStep;
  return static_cast<std::int32_t>(std::min<std::int64_t>(n, kMax3DWindows));
}

std::int32_t Window3DCutNumber(std::int32_t k) {
  // In 64 bits, held to the int range: a typed cut step may be as large as
  // an int holds.
  const std::int64_t n = std::int64_t{k} * View3D.CutStep + StepsFromOrigin(View3D.ScrollStart);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, INT32_MIN, INT32_MAX));
}

void ParseWindowCombination(const std::string& text, std::int32_t& columns, std::int32_t& rows) {
  columns = rows = 1;
  if (text.empty()) return;
  const std::size_t slash = text.find('/');
  const std::string first = text.substr(0, slash);
  std::string second;
  if (slash != std::string::npos) {
    second = text.substr(slash + 1);
    // A further slash and what follows it are ignored, so "3/2/5" reads as 3 and 2. Without a
    // slash the second part stays empty.
    second = second.substr(0, second.find('/'));
  }
  std::int32_t c = 0, r = 0;
  // A typed text that is not a combination counts as none.
  if (!platform::ParseInteger(first, c) || !platform::ParseInteger(second, r)) return;
  // Assigned only once both parts have parsed, so a half-valid text never mixes a typed number
  // with a default.
  columns = c;
  rows = r;
}

// The captions come in pairs for the across, down and scroll axes, in that order. FD-Snapshots is
// matched as a prefix, xyz-data as the whole name; other types get the time captions.
T3DRangeCaptions RangeLabelCaptions(T3DCutKind kind, const std::string& dataTypeName) {
  const bool fd = dataTypeName.rfind("FD-Snapshots", 0) == 0;
  const bool xyz = dataTypeName == "xyz-data";
  switch (kind) {
  case T3DCutKind::XCuts:
    if (fd) return {"TimeStart:", "TimeEnd:", "ZStart:", "ZEnd:", "XStart:", "XEnd:"};
    if (xyz) return {"YStart:", "YEnd:", "ZStart:", "ZEnd:", "XStart:", "XEnd:"};
    return {"YStart:", "YEnd:", "TimeStart:", "TimeEnd:", "XStart:", "XEnd:"};
  case T3DCutKind::YCuts:
    if (fd) return {"XStart:", "XEnd:", "YStart:", "YEnd:", "TimeStart:", "TimeEnd:"};
    if (xyz) return {"XStart:", "XEnd:", "ZStart:", "ZEnd:", "YStart:", "YEnd:"};
    return {"XStart:", "XEnd:", "TimeStart:", "TimeEnd:", "YStart:", "YEnd:"};
  case T3DCutKind::Slices:
    if (fd) return {"XStart:", "XEnd:", "TimeStart:", "TimeEnd:", "ZStart:", "ZEnd:"};
    if (xyz) return {"XStart:", "XEnd:", "YStart:", "YEnd:", "ZStart:", "ZEnd:"};
    return {"XStart:", "XEnd:", "YStart:", "YEnd:", "TimeStart:", "TimeEnd:"};
  }
  return {"", "", "", "", "", ""};
}

std::string View3DInfoLine(bool final, const std::string& fileName, const std::string& secondFile) {
  const auto& v = View3D;
  std::int32_t count = v.CutCount;
  double increment = v.ScrollIncrement;
  if (final) {
    // In 64 bits: a scroll range of a saturated number of cuts plus the
    // last one.
    count = v.CutStep != 0 && v.ScrollIncrement != 0
                ? static_cast<std::int32_t>(std::clamp<std::int64_t>(
                      (std::int64_t{platform::Round32((v.ScrollEnd - v.ScrollStart) / v.ScrollIncrement)} + 1) /
                          v.CutStep,
                      INT32_MIN, INT32_MAX))
                : 0;
    increment = v.CutStep * v.ScrollIncrement;
  }
  // Slices are scrolled along the sample axis, hence the time unit; x- and y-cuts advance over a
  // distance.
  const std::string& unit = Current3DCutKind() == T3DCutKind::Slices ? Header.TimeDimension : Header.DistanceDimension;
  std::string line = fileName + ": " + std::to_string(count) + " lines from " + G7(v.ScrollStart) + " to " +
                     G7(v.ScrollEnd) + " with " + G7(increment) + " " + unit;
  if (!secondFile.empty()) line += "  //  2.file: " + secondFile;
  return line;
}

std::int32_t Parse3DCutCount(const std::string& text, std::int32_t current, bool& rewrite) {
  rewrite = false;
  if (text.empty()) return current;
  std::int32_t value = 0;
  if (!platform::ParseInteger(text, value) || value <= 0) {
    rewrite = true;
    return 1;
  }
  return value;
}

float Step3DZoom(float zoom, bool increase) {
  // The two steps do not cancel out: 2 goes up to 2.2 and back down to 1.98.
  const float z = zoom * (increase ? 1.1f : 0.9f);
  return z < 1 ? 1.0f : z;
}

std::int32_t XYZTrackPosition(std::int32_t edit, std::int32_t position, std::int32_t stepRange, std::int32_t minimum,
                              std::int32_t maximum) {
  const std::int32_t moved = position - edit;
  // From 10 to 11 with stepRange 5 gives 11 + 4 = 15. Longer moves are returned unchanged, without
  // the clamp.
  if ((moved == 1 || moved == -1) && stepRange > 1)
    return std::clamp(position + moved * (stepRange - 1), minimum, maximum);
  return position;
}

std::int32_t ScrollRangeCutStep(double scrollStart, double scrollEnd, double increment) {
  // n counts increments, not cuts: 0 to 100 by 1 gives n = 100 and step 5. A range running against
  // the increment's sign makes n negative and the step 1.
  const std::int32_t n = increment == 0 ? 0 : platform::Round32((scrollEnd - scrollStart) / increment);
  return n < 26 ? 1 : n / 25 + 1;
}

namespace {

// Names the axes without their sizes, so that cut kinds can be matched by the axis they share. The
// three mappings below must change together with Compute3DCutGeometry, or the crossings land on
// the wrong axis.
enum class TVolumeAxis { Traces, Lines, Samples };

// The volume axes a cut kind scrolls along, shows across and shows down,
// as Compute3DCutGeometry lays them out.
TVolumeAxis ScrollAxisOf(T3DCutKind kind) {
  switch (kind) {
  case T3DCutKind::XCuts:
    return LinesAreXY() ? TVolumeAxis::Traces : TVolumeAxis::Lines;
  case T3DCutKind::YCuts:
    return LinesAreXY() ? TVolumeAxis::Lines : TVolumeAxis::Traces;
  case T3DCutKind::Slices:
    break;
  }
  return TVolumeAxis::Samples;
}

TVolumeAxis AcrossAxisOf(T3DCutKind kind) {
  switch (kind) {
  case T3DCutKind::XCuts:
    return LinesAreXY() ? TVolumeAxis::Lines : TVolumeAxis::Traces;
  case T3DCutKind::YCuts:
    return LinesAreXY() ? TVolumeAxis::Traces : TVolumeAxis::Lines;
  case T3DCutKind::Slices:
    break;
  }
  // Slices test LinesAreYX where the other kinds test LinesAreXY, so when neither holds the traces
  // run across.
  return LinesAreYX() ? TVolumeAxis::Lines : TVolumeAxis::Traces;
}

TVolumeAxis DownAxisOf(T3DCutKind kind) {
  if (kind != T3DCutKind::Slices) return TVolumeAxis::Samples;
  return LinesAreYX() ? TVolumeAxis::Traces : TVolumeAxis::Lines;
}

} // namespace

T3DCutCrossing XYZCutCrossing(T3DCutKind kind, double xCutAt, double yCutAt, double sliceAt) {
  // The cut that scrolls along an axis has its coordinate on that axis. For an x-cut with lines
  // along X, the line axis across is scrolled by the y-cuts and gives yCutAt, and the samples down
  // give sliceAt.
  const auto at = [&](TVolumeAxis axis) {
    for (const auto& [k, value] : {std::pair{T3DCutKind::XCuts, xCutAt}, std::pair{T3DCutKind::YCuts, yCutAt},
                                   std::pair{T3DCutKind::Slices, sliceAt}})
      if (ScrollAxisOf(k) == axis) return value;
    // Not reached: the three kinds scroll along three different axes, so one of them matches.
    return 0.0;
  };
  return T3DCutCrossing{at(AcrossAxisOf(kind)), at(DownAxisOf(kind))};
}
