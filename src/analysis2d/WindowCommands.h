// The 2D window's commands that are not a mode of their own: the keys the
// window sees before its controls, swapping and rotating the shown lines,
// saving the primary line as a profile of this program, the View menu's
// check items and the tool bar's plot-scale edit.
#pragma once
#include <functional>
#include <string>

// What the key handlers need of features that plug in later; unset hooks
// do nothing.
struct TWindowCommandHooks {
  // "#" with View > "gps map" checked: the picks onto the web map.
  std::function<void()> ViewPicksOnGpsMap;
  // "<" / ">" in the adaptation mode: the active adaptation parameter
  // changed by the given fraction.
  std::function<void(float fraction)> ChangeAdaptationParameter;
  // Autoscroll runs (one of its two buttons is down), and its stop.
  std::function<bool()> AutoscrollRunning;
  std::function<void()> StopAutoscroll;
  // "keep" is down: the saved zoom values are applied again.
  std::function<void()> RestoreSavedZoom;
};

inline TWindowCommandHooks WindowCommandHooks;

inline constexpr char kEscapeKey = 27;

// The window's key press: returns the key the focused control then gets
// (' ' when the window used the key).
char DataAnalysisKeyPress(char key);

// F3: only the primary line, no split, replotted at full extent.
void ShowSingleLine();

// The three controls of the line swap: "2.->1." (`SpeedButton4`), "2<->1"
// (`SpeedButton15`) and File > "&ChangeSecondToPrimary".
enum class TSecondToPrimarySender { SpeedButton4, SpeedButton15, ChangeSecondToPrimary };

// Outside the compact layout: with more than two lines the slots rotate
// (1 takes 2, ..., the last takes the old 1); with a second line "2<->1"
// swaps slots 1 and 2 and the others put slot 2 into slot 1; with one line
// nothing happens. In the compact layout the menu item reads "save as
// Korvex file" and saves the primary line (SaveAsKorvexFile).
void SecondToPrimaryClick(TSecondToPrimarySender sender);

// Asks for a name (proposed: the line's name in upper case without its
// extension) and writes the primary line as <project>/PROCDATA/<name>.dat
// with its header <name>.par. False when cancelled or not written (the
// message has been shown); a failed copy writes no header.
bool SaveAsKorvexFile();

// View > "&Amplitudes": while picking or the xyz trace-header read-out is on,
// a checked item stays checked; otherwise the item takes the user's choice.
// Returns the state the item shows.
bool ShowAmplitudesClick(bool requested);
// View > "&Colorbars": the colour bars beside the boxes, and the relayout.
void ShowColorBarsClick(bool checked);

// The tool bar's plot-scale edit: the text becomes the scale of the current
// plot mode (normalised or not); texts that are no number yet ("", "-",
// ".", ",") change nothing, as does a text that is no number at all.
void PlotscaleEditChange(const std::string& text);
