// State of the 2D window's interaction modes that the window resets: the
// picking options (with the phase follower) and the parameters of the
// hyperbola adaptation, and the live GPS synchronisation's port button. The
// modes themselves read and change these while they run.
#pragma once
#include <functional>
#include <cstdint>

struct TPickModeGlobals {
  // Velocity the picking converts times with (starts at the plot velocity).
  float PickVelocity = 0;
  // The phase follower: every n-th trace, the largest jump in samples, and
  // its start button `PhaseFollowerActive` (enabled, down) while it runs.
  std::int32_t PhaseFollowerNthTrace = 1;
  std::int32_t PhaseFollowerMaxDiff = 5;
  bool PhaseFollowerActiveEnabled = false;
  bool PhaseFollowerActiveDown = false;
  bool PhaseFollowerRunning = false;
  // "phase follower" chosen as the pick method: its stop and start buttons
  // (`AutoStop`, `AutoStart`, `LastPickStop`) are enabled.
  bool PhaseFollowerChosen = false;
  bool AutoStopEnabled = false;
  bool AutoStartEnabled = false;
  bool LastPickStopEnabled = false;
  // The pick panel's copies of the pick options, and the "change pick code"
  // button that follows the first.
  bool PickUseCodeBox = false;
  bool PickUseLayerShowColorsBox = false;
  bool ChangePickCodeEnabled = false;
};

inline TPickModeGlobals PickMode;

struct TAdaptationGlobals {
  // Radius, angle, the fifth and sixth adaptation values, the width in
  // traces, the step of "<" and ">" in percent and the x-weight of the
  // seventh edit. The velocity is the plot options' AdaptationVelocity.
  float AdaptationRadius = 0;
  float AdaptationAngle = 90;
  float AdaptationValue5 = 0;
  float AdaptationValue6 = 0;
  std::int32_t AdaptationWidth = 50;
  float AdaptationChangePercent = 10;
  float AdaptationValue7 = 1;
  // The adaptation mode is on (`SpeedVelAdaptation` down).
  bool AdaptationActive = false;
};

inline TAdaptationGlobals Adaptation;

struct TGpsSynchronizationGlobals {
  // `ActivatePort` is down: the synchronisation reads the serial port.
  bool ActivatePortDown = false;
  bool SerialPortOpen = false;
  // The window closes its port and releases the button (set by the window).
  std::function<void()> Stop;
};

inline TGpsSynchronizationGlobals GpsSynchronization;

// The picking state when picking is switched on.
void SetInitialPickValues();
// The defaults of the hyperbola adaptation.
void ResetHyperbolaAdaptationParameters();
// Closes the serial port of a running GPS synchronisation and releases its
// button; nothing when it does not run.
void StopGpsSynchronization();
