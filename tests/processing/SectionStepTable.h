// The whole-section filters as one table: each step with values fit for a
// profile of ns samples at interval dt, and the trace and sample counts its
// output must have. The flow test and the real-data test run it.
#pragma once
#include "datafile/FlowList.h"
#include "model/ProcessingStep.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sectiontest {

// A step as the filter dialog leaves it.
struct TFilterStep {
  // The table fills these by position: the first four numbers go to Fv1 to Fv4 and the next ones
  // to O1 onwards. {"texture attribute", 8, 5, 5, 0, 2, ...} therefore sets Fv4 to 0 and O1 to 2,
  // and moving a field here would shift the values of the whole table.
  std::string Name;
  float Fv1 = 0, Fv2 = 0, Fv3 = 0, Fv4 = 0;
  std::int32_t O1 = 0, O2 = 0, O3 = 0, O4 = 0, O5 = 0, O6 = 0, O7 = 0, O8 = 0;
};

struct TSectionStepCase {
  std::int16_t DialogCode; // 0 the filter dialog, 10 the trace-editing dialog
  std::function<TFilterStep(int ns, float dt)> Step;
  std::function<int(int traces)> Traces;
  // Expected samples per output trace, worked out from the samples of the input trace.
  std::function<int(int samples)> Samples;
};

inline int Same(int n) { return n; }

inline std::vector<TSectionStepCase> SectionStepCases() {
  using S = TFilterStep;
  // Time of the last sample, counted from 0: 75 samples at 4 give 296. Steps given ns * dt instead
  // reach one interval further, to 300.
  const auto end = [](int ns, float dt) { return static_cast<float>(ns - 1) * dt; };
  return {
      {0,
       [=](int ns, float dt) {
         return S{"average xy-filter", 5, 3, 0, end(ns, dt)};
       },
       Same, Same},
      {0,
       [=](int ns, float dt) {
         return S{"median xy-filter", 3, 3, 0, end(ns, dt)};
       },
       Same, Same},
      {0, [=](int ns, float dt) { return S{"dilation xy-filter", 0, 0, 0, end(ns, dt), 3}; }, Same, Same},
      {0, [=](int ns, float dt) { return S{"erosion xy-filter", 0, 0, 0, end(ns, dt), 1}; }, Same, Same},
      {0, [=](int ns, float dt) { return S{"subtracting average", 3, 0, end(ns, dt), 3, 2, 4}; }, Same, Same},
      {0, [=](int ns, float dt) { return S{"subtracting average", 6, 0, ns * dt, 0, 0, 4}; }, Same, Same},
      {0,
       [=](int ns, float dt) {
         return S{"running average", 4, 0, ns * dt};
       },
       Same, Same},
      {0,
       [](int, float) {
         return S{"constrain borders", 1, 2};
       },
       Same, Same},
      {0,
       [](int, float) {
         // Both counts use integer division, so an odd trace or sample at the end is dropped: 75
         // samples give 37.
         return S{"compress", 2, 2, 1, 1};
       },
       [](int n) { return n / 2; }, [](int ns) { return ns / 2; }},
      {0,
       [](int, float) {
         // Here an odd last trace still yields an output trace: 23 become 12.
         return S{"compress 3D-file", 2, 1, 1, 1};
       },
       [](int n) { return (n + 1) / 2; }, Same},
      {0,
       [](int, float) {
         // An incomplete last group gives no trace: 23 traces in threes make 7.
         return S{"stack traces", 3, 1};
       },
       [](int n) { return n / 3; }, Same},
      {0,
       [](int, float) {
         return S{"subtract traces", 1};
       },
       [](int n) { return n / 2; }, Same},
      {0,
       [](int, float) {
         return S{"expand", 2, 2};
       },
       [](int n) { return 2 * n; }, [](int ns) { return 2 * ns; }},
      {0,
       [](int, float) {
         // With the third value 1 the traces are filled in only between neighbours, so 5 become 9
         // and not 10, and the samples stay as they are.
         return S{"expand", 2, 1, 1};
       },
       [](int n) { return 2 * n - 1; }, Same},
      {0,
       [](int ns, float dt) {
         // The trace count does not depend on the input. The sample count is that of window
         // positions 4 apart: 75 samples give 75 / 4 + 1 = 19.
         return S{"mov.window spectrum", 16 * dt, 4, dt, ns * dt};
       },
       [](int) { return 8; }, [](int ns) { return (ns + 1 - 1) / 4 + 1; }},
      {0, [](int, float) { return S{"rotate 2 components"}; }, [](int n) { return n / 3 * 3; }, Same},
      {0, [](int ns, float dt) { return S{"spectrum spikes", 2, 300, 3 * 1000.0f / (ns * dt), 0, 1}; }, Same,
       Same},
      {0, [](int, float) { return S{"texture attribute", 8, 5, 5, 0, 2, 0, 0, 0, 1, 1}; }, Same, Same},
      {10,
       [](int, float) {
         return S{"speckle filter", 9, 3};
       },
       Same, Same},
  };
}

// The step as a flow entry.
inline TProcessingStepRecord StepRecordOf(const TFilterStep& s, std::int16_t dialogCode) {
  // Value-initialised, so the record fields not set below are zero.
  TProcessingStepRecord r{};
  SetStepRecordName(r, s.Name);
  // The record keeps options in 16 bits; a table value outside that range would be changed by the
  // cast.
  const std::int32_t options[8] = {s.O1, s.O2, s.O3, s.O4, s.O5, s.O6, s.O7, s.O8};
  for (int k = 0; k < 8; ++k)
    r.Options[k] = static_cast<std::int16_t>(options[k]);
  r.DialogCode = dialogCode;
  const float values[4] = {s.Fv1, s.Fv2, s.Fv3, s.Fv4};
  for (int k = 0; k < 4; ++k)
    r.FilterValues[k] = values[k];
  return r;
}

} // namespace sectiontest
