// Picks in the fixed-array viewer. The pick set is the shared actual pick
// set; picks are set on the current line (window 10). With "3D-picks" the
// set holds the picks of every line of the array, each noting its line in
// its shot number: the line windows show the picks of their line, the time
// slice shows at each line's cross position the picks that lie in the
// slice's time window. The window's pick panel calls these.
#pragma once
#include "fixedarray/FixedArrayDisplay.h"
#include "graphics/Canvas.h"
#include "model/PickSets.h"

#include <cstdint>
#include <string>

// What the 3D-pick drawing reads of the pick panel.
struct TFixedArrayPickView {
  // "view all": 0 "no" (the line's own picks, the slice's time window),
  // 1 "all" (every pick in the lines and the slice), 2 "slices" (every pick
  // in the slice only).
  std::int32_t PickViewAll = 0;
  // "use code": each pick in the layer-show colour of its code.
  bool UseCodeColours = false;
  // The colour of `PickColorPanel`.
  TColor PanelColour = 0x0000FF;
};

// The viewer's pick state besides its panel.
struct TFixedArrayPickGlobals {
  // The pick tools were set up by switching pick mode on.
  bool PickModeInitialised = false;
  // "3D-picks" (`UsePicks3D`).
  bool UsePicks3D = false;
  // The phase follower's button `PhaseFollowerActive`.
  bool PhaseFollowerActiveEnabled = false;
  bool PhaseFollowerActiveDown = false;
  // A continuous-pick drag runs (left button held).
  bool PickDragActive = false;
  // "autom.load" and the text after the line name in its pick file's name.
  bool PickAutoLoad = false;
  std::string PickAutoLoadPostPosition;
  // "code auto-increase": each manual set takes the next code.
  bool IncreasePickCode = false;
};
inline TFixedArrayPickGlobals FixedArrayPicks;

// The colour of the actual picks: with "use code" and "use layershow-col."
// the layer-show colour of the code (code mod 100, up to 0 taken as 100),
// else the pick colour of the settings.
TColor FixedArrayPickColour(std::int32_t code, bool useCode, bool useLayerShowColours);

// One pick symbol at pixel (x, y) by the setting "pick symbols": a diagonal
// cross ("* sym") or a dash (vertical with the display rotated); the pen
// width and size from the symbol font.
void DrawPickSymbol(TCanvas& canvas, int x, int y, TColor colour);

// Picks first..last (clamped to 1..count) of picks as 3D picks into image
// with the geometry of window: in slice mode at the cross position of their
// line (a line number outside the set draws nothing), in profile mode at
// their time, the picks of lineNumber only unless "view all" says otherwise.
void PlotFixedArrayPicks(TImage& image, bool sliceMode, std::int32_t first, std::int32_t last,
                         const TotalLineGraphRecord& picks, std::int32_t count, int window,
                         std::int32_t lineNumber, const TFixedArrayPickView& view);

// The picks drawn again: with 3D picks into the current line (over its
// clean copy) and the time slice (whose picture with picks is kept in
// TimeSliceImagePick); otherwise all picks into the current line over its
// clean copy.
void RedrawFixedArrayPicks(TFixedArrayImages& images, const TFixedArrayViewControls& controls,
                           const TFixedArrayPickView& view);

// The picks laid on after a replot (pick mode with picks): into the line
// windows restored from their clean copies, with 3D picks into the slice as
// well; the clean copies then take the picks (in adaptation mode the
// current line and the slice, else the line windows).
void DrawFixedArrayPickOverlays(TFixedArrayImages& images, const TFixedArrayViewControls& controls,
                                const TFixedArrayPickView& view, bool adaptationMode);

// "autom.load" for the line of dataFile: its pick file in LINEDATA is read
// as the actual picks when it opens, else the picks are emptied.
void AutoLoadFixedArrayLinePicks(const std::string& dataFile, const std::string& postPosition);

