// Moving picks onto the waveform of the profile they were set on: to the
// extremum or the zero crossing of the picked phase, to the earliest or
// strongest phase of the neighbouring traces, onto header elevations, onto
// the traces found by coordinates; and the controls that smooth a picked
// line (median, period). The routines read the traces of the data file
// themselves with the header globals describing it; drawing is the caller's.
// Samples are numbered 1..SamplesPerTrace, sample s lies at
// StartTime + (s - 1) x TimeIncrement; a lobe is a run of one polarity, the
// polarity of a sample +1 for values >= 0, else -1.
#pragma once
#include "datafile/TraceRecord.h"
#include "model/PickSets.h"
#include "platform/BinaryFile.h"

#include <cstdint>
#include <string>

// The traces of one data file (with the header globals describing it), read
// on demand into the trace buffers `TraceIo`.
class TProfileTraceReader {
public:
  explicit TProfileTraceReader(const std::string& name);
  ~TProfileTraceReader();
  TProfileTraceReader(const TProfileTraceReader&) = delete;
  TProfileTraceReader& operator=(const TProfileTraceReader&) = delete;
  bool Open() const { return open_; }
  // False for a trace outside 1..TraceCount (nothing read) or one the file
  // does not hold whole.
  bool Read(std::int32_t trace);
  const float* Samples() const { return TraceIo.TraceSamples.data(); }
  float Sample(std::int32_t s) const { return TraceIo.TraceSamples[static_cast<std::size_t>(s)]; }
  const TTraceHeaderRecord& TraceHeader() const { return TraceIo.TraceHeader(); }

private:
  platform::TBinaryFile file_;
  bool open_ = false;
};

// The extremum of the lobe of `polarity` around sample (samples[1..]). With
// keepSample the search starts at sample even when it has the other
// polarity; otherwise it first moves to the nearest sample of the polarity
// (forward on a tie). The walks along the lobe stop at the other polarity or
// right after a sample more than window away from the start; samples 1 and
// SamplesPerTrace are never walked on.
void FindPhaseExtremum(bool keepSample, float& amplitude, double& time, std::int32_t polarity,
                       std::int32_t& sample, std::int32_t window, const float* samples);

// The zero crossing that ends the lobe at sample: the one after it when the
// next sample changes sign, else the one before the lobe's first sample,
// interpolated linearly between the two samples around it.
void FindZeroCrossingTime(float& amplitude, double& time, std::int32_t polarity, std::int32_t& sample,
                          const float* samples);

// The correct types of the window's correct box and of the callers.
enum TCorrectType : std::int32_t {
  kCorrectToMax = 0,
  kCorrectToZero = 1,
  kCorrectMaxMinTime = 2,
  kCorrectMaxDistRange = 3,
  kCorrectHeaderElevations = 4,
  kCorrectSetVelocities = 5,
  kCorrectRefreshAmplitudes = 6,
  kCorrectMarkerPicks = 10,
  kCorrectRefreshPositions = -1,
  kCorrectAssignByCoordinates = -2,
  kCorrectMedianControl = -3,
  kCorrectPeriodControl = -4,
  kCorrectExact3DBinning = -6,
};

struct TPhaseCorrectionRequest {
  std::string DataFileName;
  std::int32_t First = 1;
  std::int32_t Last = 0;
  std::int32_t Type = kCorrectToMax;
  // Half-width of the lobe walk in samples.
  std::int32_t HalfWidth = 5;
  // Types 0..6 touch only picks of Code.
  bool CodeOnly = false;
  std::int32_t Code = 0;
  // New picks of type 10: velocity and line tag (fixed-array windows).
  float Velocity = 0;
  std::int32_t LineTag = 0;
  // Median control (-3): largest time step, averaging range (distance),
  // and whether a rising or falling trend is honoured.
  float MaxTimeDiff = 0;
  float AverageRange = 0;
  bool UpDownTendency = false;
  // Period control (-4): the expected period (time units).
  float Period = 0;
  // Exact binning (-6): bin in percent-free units of the trace increment,
  // and the box the picks are tagged with.
  float BinExact = 1;
  std::int32_t Window = 1;
  // Exact binning: the projection's copy of the whole range, indexed as the
  // picks before the unbound ones are deleted; a bound pick's distance and
  // tag are written into its entry of the same index as well, so the copy
  // collects what every line made of the set.
  TotalLineGraphRecord* SecondCopy = nullptr;
};

// Corrects picks First..Last (clamped) of picks by the request's type. False
// when nothing was done (the file does not open, no picks for a per-pick
// type). A pick whose trace lies outside 1..TraceCount is left as it is,
// without a read.
bool CorrectPicksToPhase(const TPhaseCorrectionRequest& request, std::int32_t& count,
                         TotalLineGraphRecord& picks);

// Shifts picks first..last by the time of the secondary picks interpolated
// at each pick's distance (the nearest secondary pick on either side).
void CorrectPicksBySecondaryPicks(std::int32_t first, std::int32_t last, std::int32_t count,
                                  TotalLineGraphRecord& picks, std::int32_t secondaryCount,
                                  const TotalLineGraphRecord& secondary);
