// The pick velocities of the 2D window's pick mode: the determination from
// multi-offset profiles (the settings of its panel, the table it leaves in
// the project for the two-column strip) and the two-click interpolation in
// that strip, which shares the distance axis of box 1.
#pragma once
#include <string>
#include <vector>

// Name of the distance-velocity table in the project folder. It has a name
// of its own: DUMMY.DAT is the scratch file of every in-place rewrite.
inline constexpr const char* kMultiOffsetTableName = "MULTIOFFSETVEL.DAT";
std::string MultiOffsetTableFile();

// The panel's settings, numbers already parsed.
struct TMultiOffsetSettings {
  // Names (upper case, without folder) inside PROCDATA of the project.
  std::vector<std::string> Files;
  float MinVelocity = 0;
  float MaxVelocity = 0;
  float TShift = 0;
  float AverageRange = 0;
  bool Median = false;
  bool LongOffset = false;
  // "heter. (%):"
  int HeterogeneityPercent = 2;
};

// The panel's check boxes as the determination reads them.
inline TMultiOffsetSettings MultiOffsetPanel;

// One factor per sample of the primary profile, percent / 100 each.
std::vector<float> FillHeterogeneityFactors(int percent);

// Runs the determination over ActualPicks and points the two-column data at
// the table (the window then shows the strip). False when the table could
// not be written (shown).
bool RunMultiOffsetDetermination(const TMultiOffsetSettings& s);

// The two-click gesture in the strip.
struct TPickVelocityInterpolation {
  bool FirstPointSet = false;
  double FirstDistance = 0, SecondDistance = 0;
  float FirstValue = 0, SecondValue = 0;
};
inline TPickVelocityInterpolation PickVelocityInterpolation;

// The button may stay down only while the two-column data are shown in the
// strip with manual scaling.
bool PickVelocityInterpolationAllowed();

// Distance (box 1's axis) and value (the manual range) of a click in the
// strip of the given height; image1Width is the width of box 1's image.
double StripClickDistance(int x, int image1Width);
float StripClickValue(int y, int stripHeight);

// A click at (x, y) of the strip while the button is down: the first stores
// its point; the second applies the interpolation, rewrites the table and
// returns true (the gesture is over, the button is released).
bool PickVelocityStripClick(int x, int y, int image1Width, int stripHeight);
