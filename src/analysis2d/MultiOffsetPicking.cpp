/*
 * Runs the multi-offset velocity determination and lets two clicks in the two-column strip
 * interpolate pick velocities. The run names its output table in TwoColumnData, and the strip
 * clicks later write the changed picks to the file named there. Both work on the actual picks of
 * PickSets, and the first click waits in PickVelocityInterpolation for the second.
 */
#include "analysis2d/MultiOffsetPicking.h"

#include "analysis2d/PickCommands.h"
#include "analysis2d/TwoColumnData.h"
#include "interpretation/MultiOffsetVelocities.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Paths.h"

#include <algorithm>

std::string MultiOffsetTableFile() {
  return platform::JoinPath(Settings.ProjectDirectory, kMultiOffsetTableName);
}

// One equal factor per sample, from percent to fraction: 250 gives 2.5. A negative sample count
// gives an empty list.
std::vector<float> FillHeterogeneityFactors(int percent) {
  const int n = std::clamp(Header.SamplesPerTrace, 0, 65537);
  return std::vector<float>(static_cast<std::size_t>(n), static_cast<float>(percent) * 0.01f);
}

bool RunMultiOffsetDetermination(const TMultiOffsetSettings& s) {
  TMultiOffsetRun run;
  const std::string folder = platform::JoinPath(Settings.ProjectDirectory, "PROCDATA");
  for (const std::string& name : s.Files)
    run.Files.push_back(platform::JoinPath(folder, platform::SafeFileNameComponent(name)));
  run.MinVelocity = s.MinVelocity;
  run.MaxVelocity = s.MaxVelocity;
  run.TShift = s.TShift;
  run.AverageRange = s.AverageRange;
  run.Median = s.Median;
  run.LongOffset = s.LongOffset;
  if (s.LongOffset) run.Heterogeneity = FillHeterogeneityFactors(s.HeterogeneityPercent);
  run.SecondLineFile = Header.DataFileNames[2];
  run.OutputFile = MultiOffsetTableFile();
  // Set before the determination, so the name stands even if that returns false.
  TwoColumnData.TwoColumnDataFileName = run.OutputFile;
  if (!run.Files.empty()) {
    PickPanelState.LoadSecPicksDown = true;
    if (PickCommandHooks.SyncPickPanel) PickCommandHooks.SyncPickPanel();
  }
  return PickMultiOffsetVelocities(run, PickSets.ActualPicks, PickSets.ActualPickCount);
}

bool PickVelocityInterpolationAllowed() {
  return TwoColumnData.Shown && !TwoColumnData.TwoColumnOverlay && TwoColumnData.TwoColumnManualScaling;
}

double StripClickDistance(int x, int image1Width) {
  const auto& d = DisplayWindows;
  const double span = d.WindowDistanceEnd[1] - d.WindowDistanceStart[1];
  // Pixels per distance unit: width 1100, margins 60 and 40 and a span of 0 to 100 give 10, so x
  // 560 is distance 50. Clicks in the margins extrapolate.
  const double s = span != 0 ? (image1Width - d.AxisMarginLeft - d.AxisMarginRight) / span : 0.0;
  return s != 0 ? (x - d.AxisMarginLeft) / s + d.WindowDistanceStart[1] : d.WindowDistanceStart[1];
}

float StripClickValue(int y, int stripHeight) {
  // Leaves 4 pixels free above and below. With height 208 and values 1 to 5, v is 50: y 54 gives
  // 2, or 4 when flipped.
  const double h = stripHeight - 8;
  const double range = TwoColumnData.TwoColumnMaxValue - TwoColumnData.TwoColumnMinValue;
  const double v = range != 0 ? h / range : 0.0;
  if (v == 0) return TwoColumnData.TwoColumnMinValue;
  const double value = TwoColumnData.TwoColumnFlipYAxis ? (h + 4 - y) / v : (y - 4) / v;
  return static_cast<float>(value + TwoColumnData.TwoColumnMinValue);
}

// True means a pair was completed, even if nothing was interpolated; a first click returns false.
bool PickVelocityStripClick(int x, int y, int image1Width, int stripHeight) {
  if (!TwoColumnData.TwoColumnManualScaling) return false;
  TPickVelocityInterpolation& g = PickVelocityInterpolation;
  const double distance = StripClickDistance(x, image1Width);
  const float value = StripClickValue(y, stripHeight);
  if (!g.FirstPointSet) {
    g.FirstDistance = distance;
    g.FirstValue = value;
    g.FirstPointSet = true;
    return false;
  }
  g.SecondDistance = distance;
  g.SecondValue = value;
  // Cleared so that the next click starts a new pair.
  g.FirstPointSet = false;
  if (InterpolatePickVelocitiesBetween(PickSets.ActualPicks, PickSets.ActualPickCount, g.FirstDistance,
                                       g.FirstValue, g.SecondDistance, g.SecondValue))
    WritePickVelocityTable(TwoColumnData.TwoColumnDataFileName, PickSets.ActualPicks,
                           PickSets.ActualPickCount);
  return true;
}
