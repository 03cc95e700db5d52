// One trace through ApplyNamedTraceFilter for the tests of the named
// one-trace steps: the trace grid (header globals and their saved copies),
// the input, output and auxiliary buffers and the filter's flags.
#pragma once
#include "datafile/FileHeader.h"
#include "model/HeaderState.h"
#include "processing/NamedTraceFilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace namedfiltertest {

class NamedFilterRun : public ::testing::Test {
protected:
  // The trace grid: n samples dt apart from t0.
  void SetGrid(int n, float dt, double t0) {
    Header.SamplesPerTrace = n;
    Header.TimeIncrement = dt;
    Header.StartTime = t0;
    HeaderState.SavedSamples = n;
    HeaderState.SavedTimeIncrement = dt;
    HeaderState.SavedStartTime = t0;
  }
  // Samples 1.. of the input; the rest are 0.
  void SetInput(const std::vector<float>& x) {
    in->fill(0);
    for (std::size_t i = 0; i < x.size(); ++i)
      (*in)[i + 1] = x[i];
  }
  // Runs the current step on trace `trace` with the output buffer filled
  // with `outputFill` first.
  void Apply(int trace, float outputFill) {
    out->fill(outputFill);
    ApplyNamedTraceFilter(in->data(), out->data(), aux->data(), trace, known, spectrum, true, norm, window);
  }
  // Output samples 1..n.
  std::vector<float> Output(int n) const {
    return std::vector<float>(out->begin() + 1, out->begin() + 1 + n);
  }

  std::unique_ptr<TFilterArray> in = std::make_unique<TFilterArray>();
  std::unique_ptr<TFilterArray> out = std::make_unique<TFilterArray>();
  std::unique_ptr<TFilterArray> aux = std::make_unique<TFilterArray>();
  bool known = false, spectrum = true;
  float norm = 0;
  std::int32_t window = 0;
};

} // namespace namedfiltertest
