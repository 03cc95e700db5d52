// The auto-pick search window drawn and tilted with the mouse in box 1 of
// the 2D window while "auto pick" is checked: a left drag spans it, the
// right button (held, or pressed during the drag) tilts it so that its
// lower corner at the end distance follows the cursor. The corners go into
// `AutoPickParameters`; the dialog shows them at mouse up.
#pragma once
#include <functional>

struct TAutoPickWindowGlobals {
  // The pick panel's "auto pick" box is checked.
  bool AutoPickChecked = false;
  // The cursor of the last drag move (distance, time).
  double LastDistance = 0;
  double LastTime = 0;
};
inline TAutoPickWindowGlobals AutoPickWindow;

// The dialog's side; unset members count as no dialog.
struct TAutoPickWindowHooks {
  std::function<bool()> DialogExists;
  std::function<void()> RaiseDialog;
  // AutoPickEnableOrDisableOptions(1): the window's corners and slope.
  std::function<void()> ShowWindowValues;
};
inline TAutoPickWindowHooks AutoPickWindowHooks;

// A press in box `box`; true when the auto-pick window took it.
bool AutoPickWindowMouseDown(int box, bool right, int x, int y);
// A move during the drag (rightHeld: the right button is held); true when taken.
bool AutoPickWindowMouseMove(int x, int y, bool rightHeld);
// The release; true when it ended a window drag.
bool AutoPickWindowMouseUp(int x, int y);
// The window's four corners as a closed polygon on box 1.
void DrawAutoPickWindow();
