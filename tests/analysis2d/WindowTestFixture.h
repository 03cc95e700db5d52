// The 2D window's tests: a reset of every global the window's loading and
// drawing routines touch, small profiles written through the real writers
// (with receiver positions for the crossing search), a project folder with
// ROHDATA and PROCDATA, and the open dialog answered through the dialog
// facade the way a user would fill it in.
#pragma once
#include "datafile/TraceRecord.h"
#include "support/TempDir.h"

#include <functional>
#include <string>
#include <vector>

namespace window2dtest {

struct TLine {
  int FormatCode = 2;
  int Samples = 20;
  int Traces = 10;
  float TraceIncrement = 1.0f;
  float TimeIncrement = 1.0f;
  std::string PlotMode = "Pointmode";
  // Sample i of trace t (both from 1).
  std::function<float(int t, int i)> Sample = [](int t, int i) {
    return static_cast<float>((t * 37 + i * 11) % 200 - 100);
  };
  // Receiver x and y of trace t; (0, 0) by default.
  std::function<void(int t, double& x, double& y)> Receiver;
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

// The next run of the open dialog chooses these files (none: cancelled).
void ChooseFiles(const std::vector<std::string>& files);

// The box size a window lays the boxes out for.
void SetWindowSize(int width, int height);

// Pixels of box n's picture that differ from white.
int NonWhitePixels(int n);

} // namespace window2dtest
