/*
 * Runs external programs to completion, times short busy waits and fills the screen globals at
 * start-up. Calibration and short delays share one unit of work, a random draw: the calibration
 * times a fixed number of draws, and its result, passed back in by the caller, sets how many draws
 * a delay makes. Until a calibrated count is passed, a delay of 50 ms or less with a count of 0
 * returns at once.
 */
#include "shell/SystemRoutines.h"

#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Rounding.h"

#include <chrono>
#include <random>

namespace {

constexpr double kCalibrationDraws = 10000000.0;

// The unit of work of the short delays: one draw of a random generator.
// The result is kept so the draws cannot be optimised away.
std::uint32_t Draw(std::int64_t n) {
  std::minstd_rand generator(12345);
  std::uint32_t sum = 0;
  for (std::int64_t i = 0; i < n; ++i)
    sum += static_cast<std::uint32_t>(generator());
  return sum;
}

// Volatile, so each store has to happen and the draws behind it cannot be dropped as unused work.
volatile std::uint32_t DrawSink = 0;

} // namespace

std::string CommandLineText(const std::string& program, const std::vector<std::string>& arguments) {
  std::string text = program;
  for (const std::string& a : arguments)
    text += " " + a;
  return text;
}

bool ExecuteProgramAndWait(const std::string& program, const std::vector<std::string>& arguments) {
  const platform::TProcessResult result =
      platform::RunProgramAndWait(program, arguments, platform::ExtractFileDir(program));
  if (!result.Started) {
    platform::ShowMessage(kExecuteErrorPrefix + CommandLineText(program, arguments));
    return false;
  }
  // The flag is only ever set here; a successful run leaves an earlier cancel request standing.
  if (result.ExitCode != 0) ProcessingStatus.CancelRequested = true;
  return result.ExitCode == 0;
}

std::int32_t LoopsPer10ms(double draws, double milliseconds) {
  // Written as a negation so that NaN also gives 0, as zero and negative times do.
  if (!(milliseconds > 0)) return 0;
  // If 10,000,000 draws took 50 ms, this gives 10 / 50 * 10,000,000 = 2,000,000.
  return platform::Round32(10.0L / milliseconds * draws);
}

void CalibrateDelayLoop(std::int32_t& loopsPer10ms) {
  using Clock = std::chrono::steady_clock;
  double ms = 0;
  do {
    const auto t0 = Clock::now();
    DrawSink = DrawSink + Draw(static_cast<std::int64_t>(kCalibrationDraws));
    ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  } while (!(ms > 0));
  loopsPer10ms = LoopsPer10ms(kCalibrationDraws, ms);
}

std::int64_t DelayDrawCount(std::int32_t ms, std::int32_t loopsPer10ms) {
  // The product is formed in long double, so it cannot overflow 32 bits: 2,000,000 loops for 20 ms
  // give 4,000,000 draws.
  const std::int64_t n = platform::Round(static_cast<long double>(loopsPer10ms) * ms / 10.0L);
  return n > 0 ? n : 0;
}

void DelayMilliseconds(std::int32_t ms, std::int32_t loopsPer10ms) {
  // This branch ignores loopsPer10ms and spins without yielding, keeping the calling thread busy
  // throughout.
  if (ms > 50) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() <= end) {
    }
    return;
  }
  DrawSink = DrawSink + Draw(DelayDrawCount(ms, loopsPer10ms));
}

void ReadDisplayCapabilities(bool& flag) {
  flag = false;
  const platform::TDisplayCapabilities caps = platform::ReadScreenCapabilities();
  SystemRoutines.ScreenPlanes = caps.Planes;
  Settings.ScreenBitsPerPixel = caps.BitsPerPixel;
  SystemRoutines.ScreenWidthPixels = caps.WidthPixels;
  SystemRoutines.ScreenHeightPixels = caps.HeightPixels;
  SystemRoutines.ScreenColorCount = caps.ColorCount;
}

void LoadCustomCursor() { platform::RegisterProgramCursor(); }
