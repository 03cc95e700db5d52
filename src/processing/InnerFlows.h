// A step that is built on other steps (the Yo-Yo section, the VSP corridor
// stack, the multiple suppression) runs them as a short flow of its own on
// the current input through the sequence executor. The flow result goes
// straight to a scratch profile of the step (data and parameter file), so
// the step's final output name is never written by an inner run: a step that
// fails after its inner flows leaves that name as it was.
#pragma once
#include "datafile/TraceRecord.h"
#include "model/ProcessingStep.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One entry of an inner flow; every field not named stays 0.
struct TInnerFlowStep {
  std::string Name;
  std::int32_t DialogCode = 10;
  std::array<std::int32_t, 8> Options{};
  std::array<float, 4> FilterValues{};
};

// Keeps the flow of the sequence window (and of a running outer flow, whose
// step this may be) with its step files while a step runs inner flows.
class TOuterFlowGuard {
public:
  TOuterFlowGuard();
  ~TOuterFlowGuard();
  TOuterFlowGuard(const TOuterFlowGuard&) = delete;
  TOuterFlowGuard& operator=(const TOuterFlowGuard&) = delete;

private:
  TProcessingFlow flow_;
  std::int32_t count_;
  std::array<std::string, 40> files_;
};

// SequenceProcessingFlow := the steps (cleared first), step files cleared.
void LoadInnerFlow(const std::vector<TInnerFlowStep>& steps);

// Runs SequenceProcessingFlow on DataFileNames[1] into resultData and
// resultParameter. The current step, the output names, the saved input
// state and the executor's window modes are put back afterwards. False when
// a step of the flow failed or was cancelled (stop is set then); nothing is
// left under the result names then.
bool RunInnerFlow(const std::string& resultData, const std::string& resultParameter, bool& stop);

// Every trace of a profile with its headers, read in the profile's own
// format and sample count (an inner flow may change the format); the header
// globals stay as they were. False (with the message) when the profile
// cannot be read whole.
struct TSection;
bool ReadWholeProfile(const std::string& dataFile, TSection& section,
                      std::vector<TTraceHeaderRecord>& headers);

// <ProjectDirectory>/<name>.
std::string ProjectScratchFile(const std::string& name);
