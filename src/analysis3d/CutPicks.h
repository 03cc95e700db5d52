// Picking on the cuts of the 3D window: where a pick of the actual pick set
// (`PickSets.ActualPicks`) lies on a shown cut and at which pixel, the 3D
// point under the mouse as a trace of the 3D file, the nearest pick, the
// take-over of the picks of the preceding cut, the removal of a cut's picks
// and of doubles, and the correction of picks against the traces of the
// primary volume with the per-code correction types. No widgets: the window
// mirrors its pick panel into `CutPicks` before it calls in, and draws.
#pragma once
#include "analysis3d/View3DState.h"
#include "datafile/RectRoutines.h"
#include "model/PickSets.h"
#include "volume3d/CutViewHelpers.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The items of the correction box, and the two one-sample buttons.
enum T3DPickCorrection : std::int32_t {
  k3DCorrectNone = 0,
  k3DCorrectToMax = 1,
  k3DCorrectToZero = 2,
  k3DCorrectMaxMinTime = 3,
  k3DCorrectMaxDistRange = 4,
  k3DCorrectDip = 5,
  k3DCorrectUp = 10,
  k3DCorrectDown = 11,
};
inline constexpr std::array<const char*, 6> k3DPickCorrectionItems{
    "no", "correct to max.", "correct to zero", "corr.max/min.time", "corr.max/dist.range", "dip correct"};
// Samples each side the phase searches walk.
inline constexpr std::int32_t k3DPickSearchHalfWidth = 5;
inline constexpr int k3DPickCodeCount = 100;

// How a shown cut window maps the cut's coordinates to pixels, recorded by
// the replot for each window (scroll and xyz: the box 1..3; windows mode:
// the layout window 1..25, all drawn in image 1).
struct TCutWindowMapping {
  bool Valid = false;
  T3DCutKind Kind = T3DCutKind::XCuts;
  // The image the window is drawn in (1..3).
  std::int32_t Image = 1;
  double CutCoordinate = 0;
  std::int32_t CutSmoothing = 1;
  TRect DataRect{};
  double ViewXStart = 0, ViewXEnd = 0, ViewYStart = 0, ViewYEnd = 0;
  double UnitsPerPixelX = 0, UnitsPerPixelY = 0;
  bool Flipped = false, Rotated = false;
  // The horizontal grid of the cut (continuous picking on every n-th column).
  double ColumnOrigin = 0, ColumnIncrement = 0;
};

struct TCutPickGlobals {
  std::array<TCutWindowMapping, kMax3DWindows + 1> Windows{};

  // The 3D cursor point and the trace of the 3D file under it.
  double Cursor3DX = 0, Cursor3DY = 0, Cursor3DTime = 0, Cursor3DDistance = 0;
  std::int32_t Current3DTraceNumber = 0, Current3DSampleNumber = 0, CursorColumnIndex = 0;
  float CursorAmplitude = 0;

  // Continuous picking: a drag is under way; the trace of the last pick.
  bool PickDragActive = false;
  std::int32_t LastPickTraceNumber = 0;
  double LastPick3DX = 0, LastPick3DY = 0, LastPick3DTime = 0;

  // The pick panel as the window last saw it.
  bool ManualPick = false, ContinuousPick = false;
  bool SetMode = true, ChangeMode = false, RemoveMode = false;
  bool AutoCorrect = false;
  bool UsePickCode = false, OnlyActCode = false;
  std::int32_t NthTrace = 1;
  std::int32_t CorrectType = k3DCorrectNone;
  std::uint32_t PickColor = 0;

  // Per code c, entry CodeSlot(c): its correction type and dip shift.
  std::array<std::int32_t, k3DPickCodeCount + 1> PickCodeCorrectionTypes{};
  std::array<float, k3DPickCodeCount + 1> PickCodeDipShifts{};
};

inline TCutPickGlobals CutPicks;

// The codes' tables back to "no" and 0 (the first show of the window).
void ResetPickCodeTables();

// Entry 1..100 of code c's colour, type and dip shift: (c mod 100) + 1 with
// the non-negative remainder, so that a negative code from a file stays in
// the tables.
std::int32_t PickCodeSlot(std::int32_t code);
// Code c's colour in the layer-show colours.
std::uint32_t PickCodeColour(std::int32_t code);
// The code list: one line per code 0..99, "c <type text>".
std::vector<std::string> PickCodeListLines();

// "only act code" together with "use code".
bool PickRestrictedToActualCode();

// The grid of the primary volume, and the view of a cut kind.
TVolumeGrid Volume3DPickGrid();
TCutView CutViewOfKind(T3DCutKind kind);

// Pick i's coordinates in the axes of window w's cut; true when it lies on
// the cut (within half the cut's thickness).
bool PickLiesOnCut(const TPickRecord& pick, std::int32_t w, TCutAxesPoint* at = nullptr);
// The pixel of (horizontal, vertical) in window w, and back.
void CutAxesToPixel(std::int32_t w, double h, double v, std::int32_t& x, std::int32_t& y);
void PixelToCutAxes(std::int32_t w, std::int32_t x, std::int32_t y, double& h, double& v);
// The window under pixel (x, y) of image `image`: the image itself outside
// the windows mode, else the last layout window whose rectangle holds the
// pixel; 0 for none.
std::int32_t CutWindowAtPixel(std::int32_t image, std::int32_t x, std::int32_t y);

// The 3D cursor point of pixel (x, y) in window w: the cut's axes and its
// coordinate; with nthColumn the horizontal coordinate moves onto every
// NthTrace-th column. Then the trace under it (SetPickTraceFromCursor) and
// the amplitude of the primary volume there.
void SetCursorFromPixel(std::int32_t w, std::int32_t x, std::int32_t y, bool nthColumn);
// Trace of the 3D file nearest the cursor point, its distance and sample.
void SetPickTraceFromCursor();
// True when a continuous drag sets a pick at `column`: a multiple of n,
// values of n below 1 acting as 1.
bool ContinuousPickColumnDue(std::int32_t column, std::int32_t n);

// The pick nearest pixel (x, y) among the picks on window w's cut (0 for
// none); horizontalOnly measures along the row only. With remove the pick
// is taken out (not in continuous mode when it lies on another trace than
// `trace`), its code becomes PickSets.PickCode and its pixel is returned.
struct TNearestPick {
  std::int32_t Index = 0;
  bool Removed = false;
  std::int32_t Code = 0;
  std::int32_t X = 0, Y = 0;
};
TNearestPick FindNearestPickOnCut(std::int32_t w, std::int32_t x, std::int32_t y, std::int32_t trace,
                                  bool horizontalOnly, bool remove);
// Pick n moved onto the nearest grid node; its pixel in window w when it
// lies on that cut (x, y unchanged otherwise). A drag ends for a pixel left
// of or above the data area.
void PickToCursorPosition(std::int32_t n, std::int32_t w, std::int32_t& x, std::int32_t& y);
// Any pick on window w's cut (of the actual code under the restriction).
bool CutHasPicks(std::int32_t w);
// Copies the picks lying on the cut `step` cuts before window w's onto it
// (amplitude 0, cut coordinate, trace and distance of the new place);
// returns the index of the first copy, 0 when none was made.
std::int32_t CopyPicksOfPrecedingCut(std::int32_t w, std::int32_t step);
// Removes the picks on window w's cut (on every cut with anyCut), of the
// actual code under the restriction; the others keep their order. Returns
// the number removed.
std::int32_t RemovePicksOfCut(std::int32_t w, bool anyCut);
// Removes later picks of the same trace: within 0.1 sample increments of the
// earlier one's time, or of its code under the restriction. actCutOnly
// examines only picks on window w's cut.
std::int32_t RemoveDoublePicksOfCut(std::int32_t w, bool actCutOnly);

// Corrects picks first..last (clamped) against the primary volume by type;
// limitToCut only those on window w's cut. Nothing while slices are shown,
// without picks, or when not enabled.
void Correct3DPicks(std::int32_t first, std::int32_t last, std::int32_t w, bool limitToCut, std::int32_t type,
                    std::int32_t halfWidth, bool enabled);
// The mean time difference of code c between the cut before window w's and
// the one before that, at equal horizontal positions, stored as the code's
// dip shift (0 without pairs); true when a pair was found.
bool ComputeDipShift(std::int32_t code, std::int32_t w);
