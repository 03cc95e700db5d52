// "background removal": subtracts a background trace (the average of many
// traces, which holds the ringing and the direct waves common to all of
// them) from every trace inside a time window, blended in and out over two
// taper zones at the window's edges. The filter dispatcher builds the
// background once or per ensemble (TraceFilterLoopSteps.h); option 1
// chooses from which traces.
#pragma once
#include "platform/BinaryFile.h"

#include <cstdint>
#include <span>
#include <vector>

struct TTraceFilterTable;
struct TTraceImage;

// Where the background of option 1 comes from.
enum TBackgroundSource : std::int32_t {
  kBackgroundWholeProfile = 0,
  kBackgroundPerEnsemble = 1,
  kBackgroundDistanceRange = 2,
  kBackgroundDistanceRangeOnly = 3, // traces outside the range stay unchanged
  kBackgroundExternalTrace = 4,
};

struct TBackgroundRemovalGlobals {
  // The external background trace of option 4, samples from index 1, as the
  // filter dialog loaded it from the first trace of a chosen data file.
  std::vector<double> ExternalBackgroundSamples;
  std::int32_t ExternalBackgroundLength = 0;
};

inline TBackgroundRemovalGlobals BackgroundRemoval;

// output[i] := input[i] - background[i], i = 1..count, blended back towards
// the input with w = cos((i - s1) / option 2 x 1.5707) below s1 + option 2
// and w = cos((s2 - i) / option 3 x 1.5707) above s2 - option 3, s1 and s2
// the samples of filter values 1 and 2.
void BackgroundRemovalTrace(std::span<const float> input, std::span<float> output,
                            std::span<const float> background, std::int32_t count);

// reference[1..65000] := the average of traces first..last (clamped to
// 1..TraceCount) of the open data file over the sample window of filter
// values 1 and 2, zero outside it; drawn into image (may be null). The
// header globals describe the file. False when no trace could be read.
bool AverageTracesInWindow(platform::TBinaryFile& file, std::int32_t first, std::int32_t last,
                           std::span<float> reference, TTraceImage* image);

// reference[1..65000] := the external background trace (zero beyond it).
void CopyExternalBackground(std::span<float> reference);

// The row "background removal".
void AddBackgroundRemovalTraceFilter(TTraceFilterTable& table);
