// The travel-time analysis of a refraction line: the first-arrival picks of
// many shots (the working set, its one-level undo copy, a scratch set and
// the second travel times), the combined forward and reverse curve of one
// refractor, the plot state of the window and the plain mirrors of the
// window's option controls. One instance, `TravelTimeAnalysis`; a test
// resets it with `TravelTimeAnalysis = TTravelTimeAnalysisState{}`.
//
// Every pick is a TPickRecord; the side of a pick is s = (receiver x +
// receiver y) - (shot x + shot y): forward when s > 0, reverse when s < 0.
// The plot abscissa is the receiver distance measured along the line from
// its extreme receiver (ReceiverDistance).
#pragma once
#include "model/PickSets.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TTravelTimePlot {
  float XMin = 0, XMax = 0, FullXMin = 0, FullXMax = 0, DistancePerPixel = 0;
  float TMin = 0, TMax = 0, FullTMin = 0, FullTMax = 0, TimePerPixel = 0;
  float LineStartX = 0, LineStartY = 0, LineStartDistance = 0;
  float ReceiverXMax = 0, ReceiverYMax = 0, ReceiverXSpread = 0, ReceiverYSpread = 0;
  float SavedLineStartX = 0, SavedReceiverXMax = 0, SavedLineStartY = 0, SavedReceiverYMax = 0;
  std::int32_t PlotWidth = 0, PlotHeight = 0, RightMargin = 0;
  std::int32_t AxisMarginLeft = 0, AxisMarginTop = 0, AxisMarginBottom = 0;
  // In data units (distance unit of the header per time unit).
  float ReductionVelocity = 0;
  float HorScrollStep = 0, VerScrollStep = 0;
  // The scroll bars as a zoom leaves them (their Min is 0).
  std::int32_t HorScrollMax = 0, HorScrollPosition = 0, VerScrollMax = 0, VerScrollPosition = 0;
};

// The tool whose speed button is down (at most one of the group).
enum class TTravelTimeTool { None, Assign, Change, Combine, VelocityLine };

// The window's option controls as the routines read them.
struct TTravelTimeOptions {
  bool ShowPoints = true;        // "show traveltimepoints"
  bool ShowLines = true;         // "show traveltimelines"
  bool ShowShotNumber = false;   // "shot &number"
  bool SecondTravelTimes = false; // "&second traveltimes"
  bool CombineChecked = false;   // combine1
  bool Colored = false;          // "colored"
  bool ShowOriginal = false;     // "show original"
  bool ManualCombine = false;    // AutoManualCombine item 1
  bool Median = false;           // "median"
  TTravelTimeTool Tool = TTravelTimeTool::None;
  bool ZoomMode = false;
  std::int32_t HighlightedShot = 0; // ViewShotNumberInBold
  bool ForwardTimes = true, ReverseTimes = true;
  bool KeepLastShot = false, KeepAssignedPicks = false, AutoInterpolation = false;
  bool RemoveCompleteShot = false;
  // "all" of the assign reset: unchecked, the reset frees only the picks of
  // the current layer.
  bool ResetAllAssigned = true;
  // SetRemoveGroup: 0 "set" (assign) / "move" (change), 1 "remove".
  std::int32_t SetRemoveItem = 0;
  // "shift shot elev." of the zero times.
  bool ShiftShotElevation = false;
  // "seismic line": the shot files of the picks ("raw" or "proc" with the
  // file filter of processed data).
  bool ShowSeismicData = false;
  bool SeismicRaw = true;
  std::string SeismicFileFilter = "*.??t";
};

// The mouse state of the window's image.
struct TTravelTimeGesture {
  std::int32_t LastAssignedIndex = 0, PreviousAssignedIndex = 0, LastAssignedShot = 0, AssignClickCount = 0;
  bool MoveRangeChosen = false;
  std::int32_t MoveFirstIndex = 0, MoveLastIndex = 0;
  float MoveLastTime = 0;
  std::int32_t MouseMoveCount = 0;
  bool MouseDragging = false;
  int DragStartX = 0, DragStartY = 0, DragLastX = 0, DragLastY = 0;
  float DragStartDistance = 0, DragStartTime = 0, MouseDistance = 0, MouseTime = 0;
  float AdaptationDistance = 0, AdaptationVelocity = 0;
  bool CombineMoveActive = false;
  std::int32_t CombineMoveShot = 0, CombineMoveFirst = 0, CombineMoveLast = 0;
};

struct TTravelTimeAnalysisState {
  // [0] working set, [1] its undo copy, [2] scratch, [3] second travel times.
  std::array<TotalLineGraphRecord, 4> TravelTimeSets;
  std::array<std::int32_t, 4> TravelTimeSetCounts{};
  TotalLineGraphRecord TravelTimePicks;
  std::int32_t TravelTimePickCount = 0;
  TTravelTimePlot Plot;
  TTravelTimeOptions Options;
  std::int32_t LayerNumber = 0, ForwardShotNumber = 0, ReverseShotNumber = 0;
  std::int32_t MinForwardShotNumber = 0, MaxReverseShotNumber = 0;
  std::int32_t LastPlottedShotNumber = 0;
  bool ShowCombineInfo = false;
  TTravelTimeGesture Gesture;
  // The lines of the read-out list ("d: ", "t: ", "no. " / "v: ", "y:").
  std::array<std::string, 4> Readouts{"dist.:", "time:", "x:", "y:"};
  // The five combine read-outs of the last drawing ("" when not written).
  std::array<std::string, 5> CombineReadouts;
  // The velocity text of the last two-point line.
  std::string VelocityLineText;
  // The file filter index of the open dialogs, kept from the last use.
  std::int32_t LoadFilterIndex = 1, AddFilterIndex = 1;
  // The files of the last load and their kind, for the reload unsorted.
  std::vector<std::string> LoadedFiles;
  std::int32_t LoadedKind = 1;
  // What the routines ask of the window: redraw the picture.
  std::function<void()> Replot;
};

inline TTravelTimeAnalysisState TravelTimeAnalysis;

// Working set shorthands.
inline TotalLineGraphRecord& WorkingSet() { return TravelTimeAnalysis.TravelTimeSets[0]; }
inline std::int32_t& WorkingCount() { return TravelTimeAnalysis.TravelTimeSetCounts[0]; }

// s of a pick (see above).
inline double PickSide(const TPickRecord& p) { return (p.RecX + p.RecY) - (p.ShotX + p.ShotY); }
// Receiver distance along the line, in single precision as the plot has it.
float ReceiverDistance(const TPickRecord& p);
// The shot's position put into the receiver-distance formula.
float ShotDistance(const TPickRecord& p);
// The time as shown: less |offset| / ReductionVelocity with the reduction on.
float ShownTime(const TPickRecord& p);

// All four sets and the combined curve emptied.
void ClearTravelTimeSets();
// Copies the working set into the undo copy; Undo copies it back and resets
// the plot range fully.
void TakeTravelTimeUndoCopy();
void UndoTravelTimes();

// Canonical order: shots by second coordinate then x, (with byCode) codes
// within a shot, receivers by x + second coordinate within a shot (and
// code); with renumber the shots are numbered 1, 2, ...; repeated picks
// (same shot, receiver within 1e-10 and time within 1e-10) are removed.
// Shots closer than a tolerance that grows with the coordinates' size are
// one shot. useZ takes z as the second coordinate.
void SortTravelTimesByShotAndReceiver(TotalLineGraphRecord& set, std::int32_t& count, bool renumber, bool useZ,
                                      bool byCode);
// Tests: false makes the sort search shots that chain without vector
// instructions (the same order either way).
void AllowTravelTimeSortVectorSearch(bool allow);
// The shot tolerance of a set (0.1, 0.01, 0.001 or 1e-6).
double TravelTimeShotTolerance(const TotalLineGraphRecord& set, std::int32_t count, bool useZ);
// Deletes each pick whose shot and receiver x and y equal the pick before.
void RemoveRepeatedTravelTimes(std::int32_t& count, TotalLineGraphRecord& set);

// Extents, line geometry and ranges from the set (with full from scratch,
// otherwise they only grow), then sort (renumbering when full) and replot.
void ResetTravelTimePlotRange(TotalLineGraphRecord& set, std::int32_t& count, bool full);

// The load, add and second-travel-time commands after their file dialog:
// files are full paths, kind the dialog's filter index. Dimension defaults,
// the µs/ms conversion and the warnings as the window's commands have them.
// A file that gives no pick is named in a warning; a load (or reload) that
// reads no pick at all keeps the working set as it was, says so and returns
// false.
bool LoadTravelTimeFiles(const std::vector<std::string>& files, std::int32_t kind);
// The files of the last load read again into the working set, not sorted.
bool ReloadTravelTimeFilesUnsorted();
void AddTravelTimeFiles(const std::vector<std::string>& files, std::int32_t kind);
// True when the second set holds picks afterwards.
bool LoadSecondTravelTimeFiles(const std::vector<std::string>& files, std::int32_t kind);
// The defaults of empty header dimensions ("ms", the default distance).
void DefaultTravelTimeDimensions(LineGraphHeaderRecord& header);
// The text of the global settings' default distance dimension.
std::string DefaultDistanceDimensionText();
// "you want to reset all traveltimes - okay?"; true when reset.
bool ResetTravelTimes();

// Forward/reverse routines (also for the modelling window).
void FindMaxForwardReverseTimes(const TotalLineGraphRecord& set, std::int32_t count, float& maxForwardTime,
                                std::int32_t& reverseShot, std::int32_t& forwardShot, std::int32_t& reverseIndex,
                                std::int32_t& forwardIndex, float& maxReverseTime);
void GetReceiverLineStart(const TotalLineGraphRecord& set, std::int32_t count, float& x0, float& start,
                          float& y0);
void InterpolateBranchTime(const TotalLineGraphRecord& set, std::int32_t count, float distance,
                           std::int32_t reverseShot, std::int32_t forwardShot, bool forward, float start, float y0,
                           float x0, float& time);
// Replaces the set by the forward (shot x 1.0) and reverse (shot x -1.0)
// curves resampled every increment. An increment that is not positive, or
// one that would give more than kMaxPicksPerSet records, leaves the set as
// it was and returns false.
bool ResampleForwardReverseTravelTimes(TotalLineGraphRecord& set, TotalLineGraphRecord& scratch,
                                       std::int32_t& count, float increment);
void CheckForwardReverseTravelTimes(TotalLineGraphRecord& set, std::int32_t count);

// When v > 0, v := (LightVelocity / v)^2.
void VelocityToPermittivity(float& v);
