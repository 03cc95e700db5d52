// Alignment of traces on a picked phase and plain shifts of a trace in time.
// "correct max. phase" and "corr.max.phase/wrap" pick the phase in every
// trace (the largest peak of a chosen polarity in a time window, or the first
// onset above a threshold), optionally move the pick to its zero crossing,
// and shift the trace so that the pick lands on the target time: the mean
// pick time of the whole input, found before the first trace. The wrap step
// puts the samples shifted out at the start back in at the end. A variant
// aligns a trace by the median pick of its neighbouring traces.
//
// Picking runs on a copy of the trace oversampled eight times (linear
// interpolation), so shifts resolve an eighth of a sample; traces of 8126
// samples and more are picked on their own grid. While a trace is
// oversampled, SamplesPerTrace and TimeIncrement of the header describe the
// fine grid, and SavedSamples, SavedTimeIncrement and SavedStartTime of the
// header state hold the trace's own grid; the routines set both themselves
// and leave the header on the trace's own grid again. The caller's input
// trace is not changed.
//
// Parameters of the alignment: polarity 1 positive peak, -1 negative peak,
// 0 first onset (other values count as 1). fv1/fv2 are the search window in
// time, or for the first onset the threshold and the nominal frequency
// (which sets the dewow window of the zero-crossing search).
#pragma once
#include "platform/BinaryFile.h"

#include <cstdint>
#include <span>
#include <vector>

struct TTraceFilterTable;
struct TTraceLoopStepTable;

struct TPhaseAlignmentGlobals {
  // The time every trace's pick is moved to: the mean pick time of the input
  // (a quarter of it for "corr.max.phase/wrap"), found before the trace loop.
  float MaxPhaseTargetTime = 0;
  // The sign of the phase the last trace was aligned on.
  std::int32_t MaxPhasePolarityUsed = 0;
};

inline TPhaseAlignmentGlobals PhaseAlignment;

inline constexpr std::int32_t kPhaseOversampling = 8;
// Traces of this many samples and more are not oversampled.
inline constexpr std::int32_t kPhaseOversamplingLimit = 8126;
// The neighbourhood of the median alignment: at most this many traces on
// either side of the current one.
inline constexpr std::int32_t kMedianPhaseNeighbours = 1024;

// 8 below kPhaseOversamplingLimit samples, else 1.
std::int32_t PhaseOversamplingFactor(std::int32_t samples);

// In place: trace[1..SavedSamples] becomes the factor-times finer trace
// (sample h + factor (i - 1) := x[i] + (x[i+1] - x[i]) (h - 1) / factor, the
// fine samples of the last sample all x[N]; positions past 65000 dropped).
// SamplesPerTrace := SavedSamples x factor, TimeIncrement :=
// SavedTimeIncrement / factor. A factor below 1 counts as 1. trace holds at
// least 65001 values.
void OversampleCurrentTrace(std::span<float> trace, std::int32_t factor);

// In place: fine sample i (from 0) with i mod factor + 1 = phase goes to
// position i div factor + 1; the header is set back to SavedSamples and
// SavedTimeIncrement.
void DecimateTrace(std::int32_t factor, std::int32_t phase, std::span<float> trace);

// output[1..N] := input shifted earlier by round(time / TimeIncrement)
// samples (later for a negative time), limited to +-N, zeros at the vacated
// end (N = SamplesPerTrace). No shift when the increment is not positive.
void ShiftTraceByTime(std::span<const float> input, std::span<float> output, float time);

// Aligns one trace: output[1..SamplesPerTrace] := the input shifted so that
// its pick lands on target. useTarget = 1 takes the target as the pick (no
// shift); zeroCrossing = 1 moves the pick back to the zero crossing before
// it (the sample nearer to zero of the two around the change of sign); wrap
// refills the end with the samples shifted out at the start. A trace
// without a pick is left where it is. polarityUsed := the sign picked.
void CorrectMaxPhaseTrace(std::span<const float> input, std::span<float> output, float fv1, bool wrap,
                          std::int32_t& polarityUsed, float target, std::int32_t zeroCrossing,
                          std::int32_t useTarget, std::int32_t polarity, float fv2);

// Aligns trace currentTrace of the open file (records of the header's
// layout) by the median pick of traces firstTrace..lastTrace (limited to
// 1..TraceCount and to kMedianPhaseNeighbours traces either side): output
// := that trace shifted by the median pick time minus target, zeros at the
// vacated end. The zero crossing is the first sample of the pick's
// half-cycle. With keepMeanShift = 0, meanShift := the mean pick time of the
// neighbourhood minus target. Without any pick the trace is not shifted and
// meanShift is kept. Afterwards TraceSamples and TraceHeader hold the
// current trace. A current trace outside 1..TraceCount gives a zero output.
// medianShift, when given, := the median pick time minus target (0 without
// any pick): the one shift of a whole ensemble.
// The picks of the traces around the current one, kept while the current
// trace moves on through a run, so that each neighbour is read and picked
// once instead of once for every trace whose neighbourhood it is in. Valid
// for one file and one set of phase values.
struct TPhasePickRing {
  struct TSlot {
    std::int32_t Trace = 0; // 0: empty
    std::int32_t Sample = 0;
    double Time = 0;
  };
  std::vector<TSlot> Slots;
};

void MedianPhaseShiftTrace(platform::TBinaryFile& file, std::span<float> output, float fv1,
                           std::int32_t keepMeanShift, std::int32_t lastTrace, std::int32_t firstTrace,
                           std::int32_t currentTrace, float& meanShift, float target,
                           std::int32_t zeroCrossing, std::int32_t polarity, float fv2,
                           TPhasePickRing* ring = nullptr, float* medianShift = nullptr);

// The rows "correct max. phase" and "corr.max.phase/wrap": filter values 1
// and 2 window or threshold and frequency, option 1 polarity, option 3
// use-target, option 4 zero crossing.
void AddPhaseAlignmentTraceFilters(TTraceFilterTable& table);
// Their preparation in the filter dispatcher's loop: the target time from
// the whole input (FindMaxPhaseTimes).
void AddPhaseAlignmentLoopSteps(TTraceLoopStepTable& table);
