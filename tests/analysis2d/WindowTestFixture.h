// The 2D window's tests: a reset of every global the window's loading and
// drawing routines touch, small profiles written through the real writers
// (with receiver positions for the crossing search), a project folder with
// ROHDATA and PROCDATA, and the open dialog answered through the dialog
// facade the way a user would fill it in.
#pragma once
#include "datafile/TraceRecord.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace window2dtest {

// 10 traces of 20 samples in format 2, 1 apart, of a mixed pattern; the
// gain 1 and the ensemble left blank; the parameter file has plot scale 32,
// wiggle scale 1 and the plot mode below.
struct TLine : testsupport::TSyntheticProfile {
  std::string PlotMode = "Pointmode";
  TLine() {
    FormatCode = 2;
    Samples = 20;
    Traces = 10;
    TraceIncrement = 1.0f;
    EnsembleNumber = 0;
    Sample = [](int t, int i) { return static_cast<float>((t * 37 + i * 11) % 200 - 100); };
  }
};

void ResetWindowGlobals();

// Writes <folder>/<name> and its parameter file; returns the data file.
// The header globals are blank again afterwards.
std::string WriteLine(const std::string& folder, const std::string& name, const TLine& line = {});

// A project folder with ROHDATA and PROCDATA, made the current project.
struct TProject {
  testsupport::TempDir dir;
  TProject();
  std::string Raw(const std::string& name) const;
  std::string Processed(const std::string& name) const;
};

// A test in a project that is current after the globals are reset; Raw and
// Processed write lines into its ROHDATA and PROCDATA.
class WindowProjectTest : public ::testing::Test {
protected:
  void SetUp() override;
  std::string Raw(const std::string& name, const TLine& line = {}) const;
  std::string Processed(const std::string& name, const TLine& line = {}) const;

  TProject project;
};

// The next run of the open dialog chooses these files (none: cancelled).
void ChooseFiles(const std::vector<std::string>& files);

// The box size a window lays the boxes out for.
void SetWindowSize(int width, int height);

// Pixels of box n's picture that differ from white.
int NonWhitePixels(int n);
// Pixels where box n's picture differs from its work copy: what was drawn
// over the plotted profile (picks, cores, items).
int MarksOverWork(int n = 1);

} // namespace window2dtest
