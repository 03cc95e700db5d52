// System routines used at start-up and by long operations: running an
// external program and waiting for it, a calibrated busy delay, the screen's
// capabilities and the program's own cursor. One instance, `SystemRoutines`.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TSystemRoutineGlobals {
  // Screen figures read at start-up; the bits per pixel go to
  // Settings.ScreenBitsPerPixel, which the bitmap limits read.
  std::int32_t ScreenPlanes = 1;
  std::int32_t ScreenWidthPixels = 0;
  std::int32_t ScreenHeightPixels = 0;
  std::int32_t ScreenColorCount = -1;
  // Random draws that take 10 ms on this machine (CalibrateDelayLoop).
  std::int32_t DelayLoopCount = 0;
};

inline TSystemRoutineGlobals SystemRoutines;

inline constexpr const char* kExecuteErrorPrefix = "ERROR exceuting ";

// Starts program with its arguments (each passed as it is, no shell) in the
// folder of the program and waits for it to end. A non-zero exit code (a
// crash counts as one) sets ProcessingStatus.CancelRequested, so the calling
// loop stops as after Cancel. A program that cannot be started shows
// "ERROR exceuting " followed by the command and changes nothing else.
// Returns true when the program ran and ended with exit code 0.
bool ExecuteProgramAndWait(const std::string& program, const std::vector<std::string>& arguments);

// The command as the error message shows it: program and arguments
// separated by blanks.
std::string CommandLineText(const std::string& program, const std::vector<std::string>& arguments);

// Measures how many random draws take 10 ms: 10,000,000 draws are timed
// on the monotonic clock (repeated while the time is not measurable), then
// loopsPer10ms := round(10 / milliseconds * 10,000,000).
void CalibrateDelayLoop(std::int32_t& loopsPer10ms);
// The formula of the calibration: draws that take 10 ms when `draws` took
// `milliseconds`.
std::int32_t LoopsPer10ms(double draws, double milliseconds);

// Waits ms milliseconds: above 50 ms on the monotonic clock (so a change of
// the time of day neither shortens nor stretches the wait), up to 50 ms by
// DelayDrawCount random draws.
void DelayMilliseconds(std::int32_t ms, std::int32_t loopsPer10ms);
// round(loopsPer10ms * ms / 10), 0 when that is not positive.
std::int64_t DelayDrawCount(std::int32_t ms, std::int32_t loopsPer10ms);

// Screen planes, bits per pixel, size and colours into the screen globals;
// flag := false.
void ReadDisplayCapabilities(bool& flag);
// Registers the program's cursor as screen cursor 1.
void LoadCustomCursor();
