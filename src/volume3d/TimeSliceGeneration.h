// Time slices of many 2D lines: every trace at the nearest node of a regular
// x/y raster (the amplitude of its samples inside the slice's time window),
// the raster filled by distance-weighted interpolation and stored as a 2D
// profile of its own in PROCDATA, one file per slice: its traces are the
// raster columns, its samples run along y. A series covers the time range of
// TimeSliceParameters; the report <project>/TIMESLIC.REP lists the lines
// and every slice.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TTimeSlicePixel {
  std::int32_t X = 0, Y = 0;
};
// One line's track over the plan view: the pixels of its accepted traces.
using TTimeSliceTrack = std::vector<TTimeSlicePixel>;

struct TTimeSliceRun {
  // The chosen lines (file names in LineDirectory), list order.
  std::vector<std::string> Lines;
  std::string LineDirectory;
  // false: "show lines" (tracks of the first window only, nothing stored).
  bool Store = true;
  std::string XLetter = "X", YLetter = "Y";
  // The plan view's size in pixels.
  std::int32_t PlanWidth = 400, PlanHeight = 400;
  // Told after each slice's lines were read (the tracks of that slice) and
  // after each slice was stored (its data file).
  std::function<void(const std::vector<TTimeSliceTrack>& tracks)> ShowTracks;
  std::function<void(const std::string& sliceFile)> ShowSlice;
};

// Set when a run found no lines loaded (a batch stops there).
inline bool TimeSliceRunFailed = false;

// The whole run; failed reports an error. count is the number of listed
// lines (cut to 5000).
void RunTimeSliceGeneration(const TTimeSliceRun& run, std::int32_t& count, bool& failed);

// The 16 classes of a slice's header for a summing mode.
std::array<std::pair<std::int16_t, std::int16_t>, 16> TimesliceClassesFor(std::int32_t summing);

// The number factor of automatic slice names by the length ns * dt of a line.
float TimeSliceNameFactor(double length);

// The amplitude of one trace over samples i1..i2 (from 1) by summing mode.
float TimeSliceTraceValue(const float* samples, std::int32_t i1, std::int32_t i2, std::int32_t summing);

// <project>/TIMESLIC.REP
std::string TimeSliceReportFile();

inline constexpr std::int32_t kMaxTimeSliceLines = 5000;
inline constexpr std::int32_t kMaxTimeSliceNodes = 65000;
