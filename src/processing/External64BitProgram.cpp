/*
 * Decides whether a step is large enough for the external program, and runs that program. The rule
 * compares the estimated size and the trace count with fixed limits; the argument list is built
 * from the current StepGlobals, and the run blocks until the program ends. Failure is reported in
 * two ways: a false result when the program did not start, and CancelRequested when it ended with
 * a non-zero code.
 */
#include "processing/External64BitProgram.h"

#include "base/TextRoutines.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Process.h"

namespace {

constexpr double kExternalSizeLimitKiB = 500000;
constexpr std::int32_t kExternalTraceLimit = 32500;

// Serves the error message only; the process itself is given the arguments as separate strings.
std::string CommandLineText(const std::string& program, const std::vector<std::string>& args) {
  std::string text = program;
  for (const std::string& a : args)
    text += " " + a;
  return text;
}

} // namespace

std::string External64BitProgramPath() {
  // Found case-blind, like every existing file.
  return platform::ResolveExisting(platform::JoinPath(Settings.ProgramDirectory, kExternal64BitProgramName));
}

bool External64BitProgramPresent() { return platform::FileExists(External64BitProgramPath()); }

double StepSizeKiB(std::int32_t traceCount, std::int32_t samplesPerTrace, std::int32_t sizeFactor) {
  // Widened first so that the product is formed in 64 bits. 20000 traces of 2048 samples with
  // factor 4 give 640000 KiB, which is above the limit.
  const std::int64_t estimate = static_cast<std::int64_t>(traceCount) * 4 * samplesPerTrace;
  return static_cast<double>(estimate) * sizeFactor / 1024.0;
}

bool External64BitRuleApplies(std::int32_t traceCount, std::int32_t samplesPerTrace, std::int32_t sizeFactor,
                              bool traceLimitApplies, const std::string& inputDataFile,
                              const std::string& outputDataFile) {
  const bool large = StepSizeKiB(traceCount, samplesPerTrace, sizeFactor) > kExternalSizeLimitKiB ||
                     (traceLimitApplies && traceCount > kExternalTraceLimit);
  return large && Settings.Use64BitProcessing == 1 && !ContainsBlank(inputDataFile) &&
         !ContainsBlank(outputDataFile);
}

std::string ShortestFloatText(float value) {
  std::string text;
  // 0.1 is done after one digit, 0.125 needs three. Nine significant digits bring back any finite
  // float, so the loop can end there.
  for (int precision = 1; precision <= 9; ++precision) {
    text = platform::FormatGeneral(value, precision);
    long double back = 0;
    if (platform::ParseFloat(text, back) && static_cast<float>(back) == value) break;
  }
  return text;
}

std::vector<std::string> External64BitArguments(const std::string& inputDataFile,
                                                const std::string& outputDataFile) {
  const TStepGlobals& g = StepGlobals;
  // A copy, because the blanks are removed in place and StepName itself must keep them.
  std::string name = g.StepName;
  RemoveBlanks(name);
  std::vector<std::string> args{name, inputDataFile, outputDataFile};
  for (int k = 1; k <= 4; ++k)
    args.push_back(ShortestFloatText(g.StepFilterValue(k)));
  for (int k = 1; k <= 8; ++k)
    args.push_back(std::to_string(g.StepOption(k)));
  return args;
}

bool RunExternal64BitProgram(const std::vector<std::string>& args) {
  const std::string program = External64BitProgramPath();
  const platform::TProcessResult result =
      platform::RunProgramAndWait(program, args, Settings.ProgramDirectory);
  if (!result.Started) {
    platform::ShowError("ERROR exceuting " + CommandLineText(program, args));
    return false;
  }
  // The result is still true here, so a caller has to look at the flag as well.
  if (result.ExitCode != 0) ProcessingStatus.CancelRequested = true;
  return true;
}
