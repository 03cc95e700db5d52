// The external 64-bit processing program: a separate program in the program
// directory that runs the large migrations whose working set would not fit
// this program. It gets 15 arguments (step name without blanks, input data
// file, output data file, filter values 1..4, options 1..8), is waited for,
// and writes the output data file and its parameter file itself; a non-zero
// exit code means failure.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kExternal64BitProgramName = "korvex64process";
// The status line when the rule asks for the program but it is not there:
// the step then runs inside this program.
inline constexpr const char* kExternal64BitAbsentLine =
    "64bit processing program not found - step runs within this program";

std::string External64BitProgramPath();
bool External64BitProgramPresent();

// Working-set size of a step in KiB: traces x 4 x samples (64-bit) x size
// factor / 1024.
double StepSizeKiB(std::int32_t traceCount, std::int32_t samplesPerTrace, std::int32_t sizeFactor);

// The dispatch rule: the size is above 500000 KiB (or, with
// traceLimitApplies, the trace count above 32500), the setting "64bit
// processing" is 1 and neither file name contains a blank.
bool External64BitRuleApplies(std::int32_t traceCount, std::int32_t samplesPerTrace, std::int32_t sizeFactor,
                              bool traceLimitApplies, const std::string& inputDataFile,
                              const std::string& outputDataFile);

// The shortest general text of a single value that reads back as the same
// value (program's decimal separator).
std::string ShortestFloatText(float value);

// The 15 arguments of the current step for the given input and output.
std::vector<std::string> External64BitArguments(const std::string& inputDataFile,
                                                const std::string& outputDataFile);

// Starts the program and waits. When it cannot be started, shows
// "ERROR exceuting " + the command line and returns false; a non-zero exit
// code sets CancelRequested (the caller then behaves as after a cancel).
bool RunExternal64BitProgram(const std::vector<std::string>& args);
