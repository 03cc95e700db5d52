// What the 2D window shows while the mouse moves over a box: the position,
// amplitude and trace-header read-outs of the tool panel, the sample and
// trace numbers of the status line, the floating information list, the
// "x" in the other boxes, the magnifier in the zoom window and the large
// cross cursor. DataAnalysisMouseMove runs them in their fixed order and
// hands the drag feedback of the gestures (MouseGestures.h) its turn in
// between. The read-out controls are mirrored here; the window shows them.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TCanvas;
class TImage;

struct TMouseReadoutGlobals {
  // Moves since the last slow update; the slow updates (trace window,
  // plan view, GPS map, large cross) run on every PlotDelay-th move.
  std::int32_t MouseMoveCount = 0;
  // Where the large cross was drawn last, and in which box.
  std::int32_t CrossCursorX = 0;
  std::int32_t CrossCursorY = 0;
  std::int32_t CrossCursorBox = 0;

  // The three-line read-outs of the tool panel.
  std::array<std::string, 3> ShowCoordinates{};
  std::array<std::string, 3> ShowDepthAmplitude{};
  std::array<std::string, 3> ShowTraceHeaderXYZCoordinates{{"xc:", "yc:", "zc:"}};
  // The floating information list and its place in the window.
  std::vector<std::string> TraceInformationsListBox;
  std::int32_t TraceInformationsLeft = 0;
  std::int32_t TraceInformationsTop = 0;

  // Menu items and buttons the read-outs look at; the window keeps them in
  // step. View > "act sample informations" (also the list's visibility),
  // "show xyz-traceheader coordinates" (the xyz list's visibility),
  // "show cursor in 2. window", Global > cursor > "LargeCross", and the
  // magnifying-glass button.
  bool traceinformations = false;
  bool showxyztraceheadercoordinates1 = false;
  bool ShowCursorInSecondWindow = false;
  bool LargeCross1 = false;
  bool StatGlassButton = false;
};

inline TMouseReadoutGlobals MouseReadouts;

// The zoom window as the magnifier sees it: its image, and whether its
// distance and time choices are "full", and the cross marker it draws at
// the cursor's place.
struct TMagnifierTarget {
  TImage* Image = nullptr;
  bool FullDistance = false;
  bool FullTime = false;
  std::function<void(TCanvas& canvas, int x, int y)> DrawMarker;
};

// The windows the read-outs feed; unset, that read-out is left out.
struct TMouseReadoutServices {
  // The trace window follows the cursor (time range of the box, cursor
  // time, window), on every PlotDelay-th move with View > "&WiggleWindow".
  std::function<void(double yStart, double yEnd, double cursorTime, int window)> UpdateWiggleWindow;
  // The slow updates of the windows other parts own (camera images, plan
  // view, GPS map), on the same moves, with the box and pixel of the
  // cursor; the trace under it is the current trace (TraceIo).
  std::function<void(int box, int x, int y)> UpdatePositionWindows;
  // The zoom window; false when it is not shown.
  std::function<bool(TMagnifierTarget& target)> MagnifierTarget;
  // The hodogram of the 3-component analysis at the cursor time over box
  // n, on every move the velocity adaptation does not take.
  std::function<void(int box, double cursorTime)> UpdateHodogram;
  // Picks, cores and crossings drawn again over box n after a restore.
  std::function<void(int box)> RedrawOverlays;
};

inline TMouseReadoutServices MouseReadoutServices;

// Number texts of the read-outs: the position and amplitude lines
// (precision 8; 1 decimal above 1000, 3 above 10, else 5; at most 20
// characters), the trace-header coordinates (precision 10; 2 decimals above
// 100000, 4 above 1000, else 6), the information list (precision 10, 3
// decimals) and the whole numbers of the CMP display and pick codes.
std::string ReadoutNumberText(double value);
std::string CoordinateNumberText(double value);
std::string InformationNumberText(double value);
std::string WholeNumberText(double value);

// The mouse moved to pixel (x, y) of box 1..4 (buttons held: leftHeld,
// rightHeld). Returns false when the move lay outside the shown section
// (nothing changed).
bool DataAnalysisMouseMove(int box, int x, int y, bool leftHeld = false, bool rightHeld = false);

// The large cross: erases the last one, draws it at (x, y) of box.
void DrawLargeCross(int box, int x, int y);
// The magnifier: the neighbourhood of (x, y) of box into the zoom window.
void UpdateMagnifier(int box, int x, int y);
// The magnifier's two renderings, for every window that has one. Rotated
// or flipped displays: the neighbourhood of (x, y) of source stretched onto
// target. Otherwise the half width and height (pixels of the cursor's
// window) whose corners the caller converts, and the data of dataFile over
// those distances and times (or the whole of either) rendered as window 6,
// the caller's margins kept; false when the range is empty.
void StretchMagnifierNeighbourhood(TImage& target, TImage& source, int x, int y);
void MagnifierHalfSize(const TImage& target, int& a, int& b);
bool RenderMagnifierRange(const TMagnifierTarget& t, double x0, double x1, double t0, double t1,
                          std::string dataFile);
// The centre of the zoom image's data area, where the cursor lies.
void MagnifierCentre(const TImage& target, int& x, int& y);
