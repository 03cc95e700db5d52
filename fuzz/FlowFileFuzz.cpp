// A processing-flow file (*.PFL) read into a flow.
#include "FuzzEntry.h"

#include "datafile/FlowList.h"
#include "model/StepGlobals.h"

#include <fstream>
#include <iterator>

namespace fuzzing {

namespace {

// Lets the program's own writer make the file, then returns its raw bytes, so a seed follows the
// format the writer uses. The step names alternate: three steps give bandpass, gain, bandpass.
std::string FlowSeed(int steps) {
  TProcessingFlow flow{};
  ClearProcessingFlow(flow);
  for (int k = 0; k < steps; ++k) {
    TProcessingStepRecord step{};
    ClearProcessingFlowEntry(step);
    SetStepRecordName(step, k % 2 == 0 ? "bandpassbutterworth" : "manual gain (y)");
    AppendProcessingFlowStep(step, flow);
  }
  const std::string file = (Project() / "SEED.PFL").string();
  SaveProcessingFlowFile(file, flow);
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::vector<std::string> FuzzSeeds() { return {FlowSeed(1), FlowSeed(3)}; }

void FuzzOne(const std::string& bytes) {
  const std::string file = (Project() / "A.PFL").string();
  WriteFile(file, bytes);
  TProcessingFlow flow{};
  // The steps are counted only when the load reports success; a rejected file ends the run here.
  if (LoadProcessingFlowFile(file, flow)) CountProcessingFlowSteps(flow);
}

} // namespace fuzzing
