// The phase follower: from a pressed phase it walks the traces of the
// primary line one by one, keeps to the extremum of that phase (never
// jumping more than the largest step) and sets a pick on every n-th trace,
// until the phase leaves the shown part of box 1, a stop rule holds, or the
// user stops it (right press, Escape). The loop lets the window process its
// events after each pause; meanwhile the window takes no other command and
// a close waits until the loop has returned.
#pragma once
#include "graphics/PickEditing.h"

#include <cstdint>
#include <functional>
#include <string>

// The follower's controls of the pick panel.
struct TPhaseFollowerOptions {
  // "last pick stop": the run ends at the trace of the last pick.
  bool LastPickStop = false;
  // "autostart": the run starts after the last construction change or the
  // last change of the ensemble before the press.
  bool AutoStart = false;
  // "autostop": it ends at the next construction change or ensemble change.
  bool AutoStop = false;
  // Pause length in units of kPhaseFollowerDelayUnitMs (`PhaseFollowerDelay`).
  std::int32_t PhaseFollowerDelay = 0;
};
inline TPhaseFollowerOptions PhaseFollowerOptions;

// One unit of `PhaseFollowerDelay`, in milliseconds.
inline constexpr std::int32_t kPhaseFollowerDelayUnitMs = 10;

struct TPhaseFollowerHooks {
  // The window processes its pending events (stop presses, Escape, paints).
  std::function<void()> ProcessMessages;
  // The window raises itself.
  std::function<void()> BringToFront;
};
inline TPhaseFollowerHooks PhaseFollowerHooks;

struct TPhaseFollowerRun {
  std::string DataFileName;
  // In/out: where the run starts; afterwards the last pick made.
  double Distance = 0;
  double Time = 0;
  std::int32_t Trace = 0;
  std::int32_t Sample = 0;
  std::int32_t EveryNth = 1;
  std::int32_t MaxDiff = 5;
  TPickEditAction Action = TPickEditAction::Set;
  // Pause every DelayEvery x n traces.
  std::int32_t DelayEvery = 1;
  bool StartedByMouse = false;
  // Out: stopped from outside or by a stop rule; false when a stop rule
  // ended it.
  bool Stopped = false;
  bool Completed = true;
  // Out: a first pick was made.
  bool FirstPickSet = false;
  // Out: the phase left the shown part across the edge the run walks
  // towards (the autoscroll can carry the run on), not out of the shown
  // time range.
  bool LeftAhead = false;
  // The window whose shown part bounds the run and the images its picks
  // are drawn on: box 1 of the 2D window unless a viewer names its own
  // (the fixed-array viewer's current line, window 10).
  int Window = 1;
  TImage* Display = nullptr;
  TImage* Work = nullptr;
  // The follower's button of that window: the run ends when it goes off
  // (PickMode's button of the 2D window when null).
  const bool* ActiveEnabled = nullptr;
  // The shot number of the picks it sets (the viewer's line number).
  std::int32_t LineTag = 0;
};

// The shown part of box window holds the point (reduced time with the
// reduction velocity); image is the window's picture when it is not a box
// of the 2D window.
bool IsTimeVisibleInWindow(int window, double time, double distance, const TImage* image = nullptr);

// One run into the primary picks, drawn in the run's window.
void FollowPhase(TPhaseFollowerRun& run);

// True while a run is inside its loop.
bool PhaseFollowerBusy();

// Waits ms milliseconds while the window processes its events.
void PauseProcessingEvents(std::int32_t ms);

// A left press in box 1 with "phase follower" chosen: the run from the
// pressed trace and sample, carried on by the autoscroll to the right while
// the follower stays active.
void PhaseFollowerMouseDown(double distance, double time, std::int32_t trace, std::int32_t sample);
// The autoscroll moved the section on: the run goes on from its last pick.
void ContinuePhaseFollower();
// A right press or the follower's button: the run stops.
void StopPhaseFollower();
// From the press until the run (and the autoscroll carrying it) returned.
bool PhaseFollowerSessionActive();
