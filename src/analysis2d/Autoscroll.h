// Autoscroll of the 2D window: the shown section moves one scroll step at a
// time to the right or left until the edge of the data is reached or Stop
// is pressed. The loop runs inside the button's handler and lets the window
// process its pending events after every step, which is where Stop, Escape
// and the other direction's button take over. The direction flags are the
// phase follower's `PhaseFollowerRunning` (right, PickMode) and
// `AutoscrollLeft`.
#pragma once
#include <cstdint>
#include <functional>

struct TAutoscrollGlobals {
  bool AutoscrollLeft = false;
  // The button of the exclusive group that is down: 1 "autoscroll line to
  // right" (`SpeedButton1`), 2 "to left" (`SpeedButton2`), 3 "stop"
  // (`SpeedButton3`).
  std::int32_t DownButton = 3;
  // "file": walk through the profiles of the folder ("next"/"prev." to the
  // end of the folder) instead of scrolling the section.
  bool AutoScrollNextFile = false;
  // "enter a delay value for the autoscroll", 0..500 ms.
  std::int32_t AutoScrollDelay = 0;
  // Steps run by the last autoscroll (the window shows nothing of it).
  std::int32_t Steps = 0;
};

inline TAutoscrollGlobals Autoscroll;

// What the loop needs of the window: its pending events processed, and a
// wait. Unset, the loop neither waits nor lets other commands in.
struct TAutoscrollHooks {
  std::function<void()> ProcessMessages;
  std::function<void(std::int32_t ms)> Delay;
};

inline TAutoscrollHooks AutoscrollHooks;

enum class TAutoscrollSender { SpeedButton1, SpeedButton2, Other };

// `SpeedButton1Click`: "&Autoscroll-Right" / `SpeedButton1`, "Autoscroll-&Left"
// / `SpeedButton2`, or another caller that keeps the direction flags.
void SpeedButton1Click(TAutoscrollSender sender);
// "stop autoscroll" (`SpeedButton3`, "Autoscroll-Stop", Escape).
void SpeedButton3Click();
// One of the two direction buttons is down.
bool AutoscrollRunning();
