// The whole-section filters run as the filter dialog's Start runs them:
// the current step set, RunFilterStep (or RunTraceEditStep for the
// trace-editing steps), the output read back. Independent checks run the
// same section through numpy/scipy when /usr/bin/python3 has them.
#pragma once
#include "SectionStepTable.h"
#include "TraceEditFixture.h"

#include "processing/FilterStepDispatcher.h"
#include "processing/SectionWork.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

namespace sectiontest {

using namespace traceedittest;
using platform::Dialogs;

// Samples [1..ns] of every trace, trace by trace (from 0).
using TSectionValues = std::vector<std::vector<float>>;

inline TSectionValues ValuesOf(const std::vector<TTraceCopy>& traces) {
  TSectionValues v;
  for (const TTraceCopy& t : traces)
    v.emplace_back(t.Samples.begin() + 1, t.Samples.end());
  return v;
}

inline void SetFilterStep(const TFilterStep& s) {
  SetStep(s.Name);
  StepGlobals.StepDialogCode = 0;
  TStepGlobals& g = StepGlobals;
  g.StepFilterValue1 = s.Fv1;
  g.StepFilterValue2 = s.Fv2;
  g.StepFilterValue3 = s.Fv3;
  g.StepFilterValue4 = s.Fv4;
  g.StepOption1 = s.O1;
  g.StepOption2 = s.O2;
  g.StepOption3 = s.O3;
  g.StepOption4 = s.O4;
  g.StepOption5 = s.O5;
  g.StepOption6 = s.O6;
  g.StepOption7 = s.O7;
  g.StepOption8 = s.O8;
}

class SectionFilterProject : public TraceEditProject {
protected:
  void SetUp() override {
    TraceEditProject::SetUp();
    FilterStepGlobals = TFilterStepGlobals{};
    WorkMemoryHooks = TWorkMemoryHooks{};
  }
  void TearDown() override {
    WorkMemoryHooks = TWorkMemoryHooks{};
    TraceEditProject::TearDown();
  }

  // The filter dialog's Start on the current line.
  TRunResult RunFilter() {
    TRunResult r;
    RunFilterStep(r.Abort, ProcessingStatus.CancelRequested, r.Found, true, true,
                  FilterStepGlobals.OutputTraceOwnScale, nullptr, nullptr, nullptr);
    return r;
  }
  // Runs the step; it must succeed without a message; the output is read.
  std::vector<TTraceCopy> FilterAndRead(const TFilterStep& step) {
    SetFilterStep(step);
    const TRunResult r = RunFilter();
    EXPECT_FALSE(r.Abort) << step.Name << ": " << Dialogs::LastText();
    EXPECT_FALSE(ProcessingStatus.CancelRequested) << step.Name << ": " << Dialogs::LastText();
    EXPECT_TRUE(Dialogs::Shown().empty()) << step.Name << ": " << Dialogs::LastText();
    return ReadProfile(TraceIo.OutputDataFileName);
  }
  // Every file of PROCDATA with its content.
  std::map<std::string, std::string> ProcSnapshot() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : ProcFiles()) {
      std::ifstream f(ProcFolder() + "/" + name, std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(f), {});
    }
    return files;
  }
  // The step is refused with a message starting with `text`; every output
  // file stays as it was.
  void ExpectRefused(const TFilterStep& step, const std::string& text) {
    const auto before = ProcSnapshot();
    SetFilterStep(step);
    const TRunResult r = RunFilter();
    EXPECT_TRUE(ProcessingStatus.CancelRequested || r.Abort) << step.Name;
    EXPECT_EQ(Dialogs::LastText().substr(0, text.size()), text) << step.Name;
    EXPECT_TRUE(ProcSnapshot() == before) << step.Name;
    Dialogs::Reset();
    Dialogs::EnableTestMode();
    ProcessingStatus.CancelRequested = false;
  }
  // Cancel pressed at the n-th pump of window messages.
  void CancelAtTick(int n) {
    ProcessingStatus.OnProcessMessages = [n, ticks = 0]() mutable {
      if (++ticks == n) ProcessingStatus.CancelRequested = true;
    };
  }
};

// --- numpy/scipy ---

inline const char* kPython = "/usr/bin/python3";

// True when python3 imports every module named.
inline bool PythonHas(const std::string& modules) {
  const std::string command = std::string(kPython) + " -c 'import " + modules + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Runs `body` in python with x (traces x samples, float64) loaded from the
// section; body must leave its result in y (any shape); its values come back
// flattened. Empty when python fails.
inline std::vector<double> RunPython(const std::string& folder, const TSectionValues& section,
                                     const std::string& body) {
  const std::string in = folder + "/py_in.bin", out = folder + "/py_out.bin", script = folder + "/check.py";
  {
    std::ofstream f(in, std::ios::binary);
    for (const auto& trace : section)
      for (float v : trace) {
        const double d = v;
        f.write(reinterpret_cast<const char*>(&d), sizeof d);
      }
  }
  {
    std::ofstream f(script);
    f << "import numpy as np\n"
      << "x = np.fromfile('" << in << "', dtype=np.float64).reshape(" << section.size() << ", "
      << (section.empty() ? 0 : section[0].size()) << ")\n"
      << body << "\n"
      << "np.asarray(y, dtype=np.float64).ravel().tofile('" << out << "')\n";
  }
  if (std::system((std::string(kPython) + " " + script).c_str()) != 0) return {};
  std::ifstream f(out, std::ios::binary);
  std::vector<double> y;
  double d = 0;
  while (f.read(reinterpret_cast<char*>(&d), sizeof d))
    y.push_back(d);
  return y;
}

#define SKIP_WITHOUT_PYTHON(modules)                                                                         \
  if (!::sectiontest::PythonHas(modules)) GTEST_SKIP() << "python3 with " << (modules) << " is not installed"

} // namespace sectiontest
