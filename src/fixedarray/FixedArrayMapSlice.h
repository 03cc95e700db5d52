// The fixed-array viewer's time slice for the web map: for every scan of
// the shown section and every line, the mean absolute amplitude of the
// trace over the slice's time window (or the whole trace), at the trace's
// receiver position. The map window paints one square per value.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct TFixedArrayMapSample {
  double ReceiverX = 0, ReceiverY = 0;
  float Value = 0;
};

// The time window: with totalTime from 0 to the time range; otherwise the
// window of slice slicePosition of the viewer's set (start time, smoothing).
// The scans are the shown section's (from, to: 1-based, clamped to the
// lines). samples comes scan by scan, each scan's lines in order; progress
// is told every 100 scans. False, after the error box, when line 1's header
// cannot be read, its time increment is not positive or a line cannot be
// read; fewer than two lines give no samples and true.
bool ComputeFixedArrayMapSlice(bool totalTime, std::int32_t slicePosition, std::int32_t smoothing,
                               std::int32_t firstScan, std::int32_t lastScan,
                               std::vector<TFixedArrayMapSample>& samples,
                               const std::function<void(std::int32_t scan, std::int32_t last)>& progress = {});
