// The velocity-analysis window tests start from a fresh analysis: model,
// NMO state, node velocities, recent files, loaded ensembles, CMP sorting
// and display windows as after the program's start.
#pragma once
#include "model/DisplayWindows.h"
#include "signal/VelocityFile1D.h"
#include "velocity/AnalysisImages.h"
#include "velocity/AnalysisLoading.h"
#include "velocity/AnalysisModel.h"
#include "velocity/AnalysisNmo.h"
#include "velocity/CmpSorting.h"

namespace velocitywindowtest {

inline void ResetAnalysisGlobals() {
  AnalysisModel = TAnalysisModelGlobals{};
  AnalysisNmo = TAnalysisNmoGlobals{};
  // Whole, with the loaded 2D model's files, which the 2D window's
  // adaptation modes look at.
  VelocityFunctions = TVelocityFunctionGlobals{};
  RecentVelocityAnalysisFiles = {};
  AnalysisDrawing.EnsembleNames.clear();
  AnalysisDrawing.CurrentEnsembleIndex = 0;
  CmpSorting = TCmpSortingGlobals{};
  DisplayWindows = TDisplayWindows{};
}

} // namespace velocitywindowtest
