// Automatic picking: onsets of single objects, first arrivals or one
// continuous reflector searched trace by trace inside a (tilted) search
// window and added to a pick set as the mouse editing would add them; the
// parameter record, its 200-byte parameter files and the corners of the
// search window that the windows draw. The phase-based corrections, the
// interpolation between picks and the phase follower belong to the pick
// correction; the picker reaches them through `AutoPickHooks`.
#pragma once
#include "graphics/Canvas.h"
#include "model/PickSets.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum TAutoPickType : std::int32_t {
  kAutoPickSingleObjects = 0,
  kAutoPickFirstArrivals = 1,
  kAutoPickContinuousReflector = 2,
  kAutoPickPhaseFollower = 3,
};

// Stored unchanged as the whole content of an *.api file. Every field lies
// on its natural alignment, so the plain struct is the stored layout.
struct TAutoPickParameterRecord {
  std::int32_t AutoPickType;
  std::int32_t Polarity;
  std::int32_t CorrectMode;
  std::int32_t Reserved1[14];
  std::uint8_t TotalDistanceRange;
  std::uint8_t Interpolate;
  std::uint8_t ControlPreviousPick;
  std::uint8_t ControlPhase;
  std::uint8_t UpDownTendency;
  std::uint8_t UseOverallMaxValue;
  std::uint8_t Reserved2[6];
  float SearchStartTime;
  float SearchEndTime;
  float SearchStartDistance;
  float SearchEndDistance;
  // The meaning of the four sizes depends on the type (see the dialog).
  float AmpScale;
  float AmpDiffScale;
  float XSize;
  float YSize;
  float Slope;
  float XInterval;
  float Reserved3[20];
};
static_assert(sizeof(TAutoPickParameterRecord) == 200, "auto-pick parameters are 200 bytes");
static_assert(offsetof(TAutoPickParameterRecord, TotalDistanceRange) == 68 &&
                  offsetof(TAutoPickParameterRecord, SearchStartTime) == 80 &&
                  offsetof(TAutoPickParameterRecord, XInterval) == 116,
              "auto-pick parameter fields sit at their stored offsets");

inline TAutoPickParameterRecord AutoPickParameters{};

// All fields 0 but Polarity and UpDownTendency (1).
void InitAutoPickParameters(TAutoPickParameterRecord& p);

// Corner 1..4 of the search window (distance, time): upper and lower time at
// the start distance, both shifted by the slope at the end distance. False
// for another corner number.
bool GetAutoPickStartLine(const TAutoPickParameterRecord& p, int corner, double& distance, double& time);

// Samples first..last of the search window at distance x (1-based, inside
// the trace), from the current header's start time and time increment.
void GetAutoPickSampleWindow(const TAutoPickParameterRecord& p, double x, std::int32_t& first,
                             std::int32_t& last);

// The instantaneous frequency of samples[1..count] (zero-padded to a power
// of two, sample interval dtNs) smoothed by a median over 11 samples; the
// result is indexed 1..count.
std::vector<float> AutoPickFrequencyTrace(const std::vector<float>& samples, std::int32_t count, float dtNs);

// The same frequency trace, trace after trace through buffers kept between
// the calls, and smoothed only over first..last (the rest of the result is
// 0): the values there equal those of AutoPickFrequencyTrace, bit for bit
// (the same transforms on the same numbers, without the copies and
// allocations a call of the filter library makes per trace).
class TAutoPickFrequencyWork {
public:
  static constexpr std::int32_t kMedianReach = 5;
  const std::vector<float>& Compute(const std::vector<float>& samples, std::int32_t count, float dtNs,
                                    std::int32_t first, std::int32_t last);
  // The unsmoothed instantaneous frequency (samples 1..count of the
  // result, the transform's padding behind them); null when there is none
  // (no transform length, time increment not above 0). Valid until the
  // next call.
  const std::vector<float>* Raw(const std::vector<float>& samples, std::int32_t count, float dtNs);

private:
  // padded_ is the zero-padded trace, quadrature_ its 90-degree turn.
  std::vector<float> padded_, quadrature_, frequency_, smoothed_;
};

// The 200-byte parameter files. Load takes only a file of exactly 200
// bytes; every failure shows "error during assigning autopick parameterfile
// <name>" and leaves the record (or the file) as it was.
bool SaveAutoPickParameterFile(const std::string& fileName, const TAutoPickParameterRecord& p);
bool LoadAutoPickParameterFile(const std::string& fileName, TAutoPickParameterRecord& p);

// A correction of the pick correction over the new picks first..last.
struct TAutoPickCorrection {
  // CorrectPicksToPhase types: -3 median control, -4 period control,
  // 0..3 onto a phase (CorrectMode - 1).
  std::int32_t Type = 0;
  std::int32_t First = 1;
  std::int32_t Last = 0;
  float MaxTimeDiff = 0;
  float AverageRange = 0;
  float Period = 0;
  std::int32_t HalfWidth = 5;
  bool UpDownTendency = true;
};

// What the picker asks of the pick correction and of its window; unset
// members do nothing.
struct TAutoPickHooks {
  std::function<void(const TAutoPickCorrection& c, std::int32_t& count, TotalLineGraphRecord& picks)>
      CorrectPicks;
  // Fills the gap between picks a and b (drawing the new ones).
  std::function<void(std::int32_t a, std::int32_t b, std::int32_t& count, TotalLineGraphRecord& picks)>
      InterpolateBetween;
  // The phase follower on box 1 from trace and sample, in set mode.
  std::function<void(std::int32_t trace, std::int32_t sample)> FollowPhase;
  // The 2D window replots its current line.
  std::function<void()> ReplotLine;
};
inline TAutoPickHooks AutoPickHooks;

// Searches dataFile and adds the picks it finds to picks (drawn on display
// over work in window `window` when both are given). Wrong amplitude
// parameters and an unreadable or cut-short file are reported and add no
// picks. caller is 0 for the 2D window and the fixed-array viewer alike.
void AutoPickTraces(int caller, const std::string& dataFile, const TAutoPickParameterRecord& p,
                    TImage* display, TImage* work, int window, std::int32_t& count,
                    TotalLineGraphRecord& picks);
