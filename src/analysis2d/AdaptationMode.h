// The velocity adaptation mode of the 2D window: its parameter panel (the
// edit texts and their conversion), the seven curve kinds, the relative
// steps of "<", ">" and the track bar, the mouse gestures that fit, set,
// change and remove curves, and the panel's file buttons (reset, load,
// save with the 1D velocity file of intercept and VSP lines, the 2D model).
// The window shows this state and hands its events here.
#pragma once
#include "graphics/AdaptationShapes.h"
#include "interpretation/AdaptationFiles.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

enum class TAdaptationMode { Diffraction, Reflection, Line, Core, Intercept, Line2Points, Vsp };
// The parameter edit that is aqua (the one "<" and ">" change); the
// "change(%)" edit turns yellow but is never changed by a step.
enum class TAdaptationParameter { None, Velocity, Width, Radius, Angle, ChangePercent };

struct TAdaptationModeGlobals {
  TAdaptationMode Mode = TAdaptationMode::Diffraction;
  TAdaptationParameter Active = TAdaptationParameter::None;
  // Texts of HypEdit1..HypEdit7 at [1..7] (5 is unused).
  std::array<std::string, 8> EditTexts{};
  // Caption of HypLabel1 ("v [" + velocity unit + "]") and of HypLabel4
  // with its hint; which of edits and labels 2..4 are enabled.
  std::string VelocityLabel = "v";
  std::string AngleLabel = "angle(0-90)";
  std::string AngleHint = "enter the angle in degrees of the target";
  bool Edit2Enabled = true, Edit3Enabled = true, Edit4Enabled = true;
  bool Label3Enabled = true, Label4Enabled = true;
  // "change all" only in core mode, "use S/R-dist." only for diffractions.
  bool ChangeAllEnabled = false, UseSRDistanceEnabled = true;
  bool CoreAdaptationChangeAll = false;
  bool UseSRDistance = false;
  bool ShowAdaptationOnSecondLine = false;
  // The current curve point, its box, the box of the last curve.
  float AdaptationPointX = 0, AdaptationPointTime = 0;
  std::int32_t AdaptationWindowNumber = 1;
  std::int32_t LastAdaptationWindow = 1;
  // First point of the last two-point, intercept or VSP line and the
  // length of the line being dragged.
  float FirstPointX = 0, FirstPointTime = 0;
  float AdaptationLength = 0;
  // Track bar: its maximum and the position of the last applied change.
  std::int32_t TrackBarMaximum = 20;
  std::int32_t TrackBarPosition = 10;
  // The selected core layer (0 when none), set by a press on a core bar.
  std::int32_t HitCoreIndex = 0, HitCoreLayer = 0;
  // The save dialog of "saves adaptations on file" and its answer.
  struct TSaveDialog {
    std::string InitialDir;
    std::string Filter;
    std::string DefaultExt;
    std::string FileName;
    std::int32_t FilterIndex = 1;
  } SaveDialog1;
};

inline TAdaptationModeGlobals AdaptationMode;

// What the window does for the mode; unset hooks do nothing.
struct TAdaptationModeHooks {
  // HyperbelPanel shown (and the boxes laid out again) or hidden.
  std::function<void(bool shown)> ShowPanel;
  // The panel shows the state again (edits, captions, buttons).
  std::function<void()> SyncPanel;
  // The track bar is centred.
  std::function<void(std::int32_t position)> SetTrackBarPosition;
  // Runs the save dialog on AdaptationMode.SaveDialog1 (mrOk with FileName).
  std::function<int()> ExecuteSaveDialog;
  // The intercept-time table for intercept or VSP lines, emptied; then
  // filled again from the items.
  std::function<void()> ResetInterceptTable;
  std::function<void()> UpdateInterceptTable;
  // The window is disabled while the 2D model is built.
  std::function<void(bool enabled)> EnableWindow;
};

inline TAdaptationModeHooks AdaptationModeHooks;

// Reads the edit texts into the parameters: the velocity edit throws
// EConvertError on a text that is no number (empty, "-", "." and ","
// keep the value); the others keep their value on any bad text; the
// width is rounded.
void HypConvertTextToInput();
// Writes the parameters into the edit texts (general format, 7 digits).
void HypEnableOrDisablePlotOptions();
// Velocity >= 0 unless in line mode, radius and width >= 0, angle 0..90.
void ClampAdaptationParameters();

// The "velocity adaptation" button (and its menu item): enters or leaves.
void SpeedVelAdaptationClick(bool down);
// One of the seven mode buttons.
void DiffractionAdaptationClick(TAdaptationMode mode);
// An edit of the panel got the focus.
void HypEdit1Enter(TAdaptationParameter parameter);
// The active parameter changed by step (0.1 = plus 10 %), then limited as
// ClampAdaptationParameters does; false (nothing changed) when no parameter
// is active. Every view that adapts shares this step and draws on its own.
bool StepAdaptationParameter(float step);
// The curve of the current parameters and kind with its apex (or end) at
// distance x and time t; the line kinds run from the first point instead.
TAdaptationShape CurrentAdaptationShape(float x, float t);
// The aqua parameter changed by step (0.05 = plus 5 %), the edits and the
// curve or cores in the boxes drawn again.
void ChangeAdaptationParameter(float step);
// The track bar moved to position.
void VelocityAdaptationTrackBarChange(std::int32_t position);
// The velocity edit's text changed: the curve and items drawn again (in
// core mode the selected or every layer takes the velocity).
void HypEdit1Change();
// The thickness edit in core mode.
void HypEdit4Change();
// "set" chosen for the mouse (also by the intercept mode and the table).
void SetButtonClick();

void ResetAdaptationClick();
void LoadAdaptationClick();
void SaveAdaptationClick();
// "2D": the 2D velocity model ROHDATA/VELOC0001.DAT from the items (or the
// 2D model list of saved cores).
void SpeedButton7Click();

// The item kind of the active mode button.
std::int32_t AdaptationItemKind();

// Two-point, intercept and VSP lines are drawn with the window's line
// gesture (analysis2d/MouseGestures): true while one of them is chosen.
bool AdaptationLineGestureActive();
// The press of such a line in window w (1 or 2): false when the panel's
// edits are no numbers (the message has been shown). Intercept and VSP
// lines start at the end of the last item, or at the shot at time 0, in
// window 1: distance, time and w are moved there.
bool AdaptationLineBegin(int& w, double& distance, double& time);
// The line's length and velocity while it is dragged.
void AdaptationLineDrag(double distance1, double time1, double distance2, double time2);
// The released line in window w becomes an item (set, change or remove).
void AdaptationLineEnd(int w, double distance1, double time1, double distance2, double time2);

// The mouse in the adaptation mode: true when the mode took the event.
bool AdaptationMouseDown(int box, bool right, int x, int y);
bool AdaptationMouseMove(int box, int x, int y);
bool AdaptationMouseUp(int box, int x, int y);
