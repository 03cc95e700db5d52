// The pick panel's tools that work on the primary picks as a whole: the
// phase correction of the "correct" box, the shift by the secondary picks,
// the interpolation between picks, picks at the trace markers, the arrow
// buttons, the undo copy of a press, and the edits of the phase follower
// and the interpolation (read into the globals and written back).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct TPickToolPanel {
  // Item of the "correct" box (`CorrectPicks`), 0 "correct to max." ..
  // 6 "refresh amplitudes".
  std::int32_t CorrectPicksIndex = 0;
  // "all" (`AllUpDown`): interpolation and arrows act on every pick.
  bool AllUpDown = false;
  // Step of the arrow buttons (`SpeedPickChangeValue`), samples or traces.
  std::int32_t SpeedPickChangeValue = 1;
  // "undo" (`CheckUndoPicks`) keeps a copy of the picks at each press; the
  // button `UndoPicksButton` is enabled exactly then.
  bool CheckUndoPicks = false;
  bool UndoPicksButtonEnabled = false;
  // Texts of `NthPickEdit`, `PickDiffEdit`, `PickVelEdit`.
  std::string NthPickEdit = "1";
  std::string PickDiffEdit = "5";
  std::string PickVelEdit = "0";
  // A pick set by the mouse is corrected at once with the "correct" box
  // (`PickAutoCorrect`).
  bool PickAutoCorrect = false;
};
inline TPickToolPanel PickToolPanel;

struct TPickToolHooks {
  // The panel's controls show PickToolPanel again.
  std::function<void()> SyncPickTools;
};
inline TPickToolHooks PickToolHooks;

// The edits into `PhaseFollowerNthTrace`, `PhaseFollowerMaxDiff` and
// `PickVelocity`; an empty edit or a lone "-" leaves its value, so does a
// text that is not a number.
void PickConvertTextToInput();
// The values back into the edits, and the undo button enabled with "undo".
void PickEnableOrDisablePlotOptions();

// "correct": the primary picks onto the phase by the correct box.
void PickCorrectButtonClick();
// "move based on sec. picks".
void CorrectForSecPicksClick();
// "interpolate": the gap between the last two picks (every n-th trace), or
// with "all" every gap from the end back to the first pair of neighbours.
void PickInterpolateClick();
// "marker picks": a pick on every trace with a marker.
void PickCreateMarkerClick();

// "load perpendicular picks": asks, loads picks as "load" does and puts each
// on the trace of the primary line with its coordinates (the others go).
void LoadPerpendicularPicksClick();

enum class TPickArrow { Up, Down, Left, Right };
// The arrow buttons: the last pick (or with "all" every pick, with "pick use
// code" those of the current code) one step up, down, left or right.
void SpeedPickUpClick(TPickArrow arrow);
// The same move of the actual picks by the arrow step of the panel, with
// the increments of the header loaded, without drawing; false without picks.
bool NudgeActualPicks(TPickArrow arrow);
// "interpolate" on the actual picks of dataFile (its header loaded), without
// drawing; new picks carry lineTag as shot number.
void InterpolateActualPicks(const std::string& dataFile, std::int32_t lineTag);
// "correct" with the correct box on the actual picks first..count of
// dataFile (its header loaded), without drawing.
void CorrectActualPicks(const std::string& dataFile, std::int32_t type, std::int32_t halfWidth, std::int32_t first);

// The undo copy taken at a press while "undo" is checked; "undo" brings it
// back; ClearUndoPicks drops it (the window closes).
void TakeUndoPicks();
void UndoPicksButtonClick();
// The undo copy back into the actual picks, without drawing.
void RestoreUndoPicks();
void CheckUndoPicksClick(bool checked);
void ClearUndoPicks();
std::int32_t UndoPickCount();

// Picks set by the mouse from index first on are corrected to the phase
// when "auto correct" is checked (half-width 5 samples).
void AutoCorrectNewPicks(std::int32_t first);
