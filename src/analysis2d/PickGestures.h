// Picking with the mouse in the 2D window's pick mode: a press sets,
// changes or removes a pick of the primary line (one per click, or
// continuously while the button is held), drawn in box 1 at once. The pick
// panel's kind and action controls are mirrored here by the window.
#pragma once
#include "graphics/PickEditing.h"

enum class TPickKind { Manual, Continuous, Difference, PhaseFollower };

struct TPickGestureGlobals {
  TPickKind Kind = TPickKind::Manual;
  // "set", "change" or "remove".
  TPickEditAction Action = TPickEditAction::Set;
  // "code auto-increase": each manual set takes the next code.
  bool IncreasePickCode = false;
  // A set on a trace that holds a pick is refused.
  bool RemoveDoublePicksAuto = false;
  // "change" also moves the pick to the mouse's trace.
  bool ChangePickPosition = false;
  // A continuous-pick drag is running (press to release).
  bool ContinuousPickActive = false;
};
inline TPickGestureGlobals PickGestures;

// A press in pick mode: true when picking took it.
bool PickMouseDown(int box, bool right, int x, int y);
// A move while a continuous drag runs: true when picking took it.
bool PickMouseMove(int box, int x, int y);
void PickMouseUp();
