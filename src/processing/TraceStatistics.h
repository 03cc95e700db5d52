// Whole-profile scans: statistics of a data file (largest amplitude, mean
// amplitude in a time window, mean envelope, average trace of a range, mean
// pick time) and the collectors that fill the edit-value table with the
// traces a trace-editing step acts on (markers, traces inside a rectangle,
// zero and idle traces, ensemble starts, ensemble scale factors). The
// header globals describe the scanned file. An unreadable file leaves the
// statistic as it was and the table as far as it was filled; the scans
// report nothing themselves.
#pragma once
#include "platform/BinaryFile.h"

#include <cstdint>
#include <string>
#include <vector>

struct TTraceImage;

inline constexpr std::int32_t kMaxEnsembleNumber = 65000;

// Largest |sample| of all traces; 0 for an unreadable file.
void GetMaxAbsAmplitudeOfFile(const std::string& dataFile, float& maximum);
// Mode 0: largest |sample|; mode 1: largest |x[j] - x[j-1]|, j = 2..ns.
// The open file is rewound before and after.
void ScanFileMaxAmplitude(platform::TBinaryFile& file, float& maximum, std::int32_t mode);

// Mean |sample| over all traces in the time window of filter values 1 and 2
// (edit-value count set to 0 first); unchanged without traces or increment.
void MeanAbsAmplitudeInTimeWindow(const std::string& dataFile, float& mean);
// As above; perEnsemble[e] (e = 0..65000, resized to fit) := the mean of the
// traces with ensemble number e, 0 where there are none.
void MeanAbsAmplitudePerEnsemble(const std::string& dataFile, float& mean, std::vector<float>& perEnsemble);
// Per ensemble two edit values (start and end position, factor = overall
// mean / ensemble mean, 1 for an ensemble without amplitude).
void ComputeEnsembleScaleFactors(const std::string& dataFile);

// result[1..SamplesPerTrace] := the mean |envelope| of traces first..last
// (only those of ensemble `ensemble` with oneEnsemble).
void AverageEnvelopeOfFile(const std::string& dataFile, std::vector<double>& result, std::int32_t lastTrace,
                           std::int32_t firstTrace, bool oneEnsemble, std::int32_t ensemble);

// The reference trace of "crosscorrelation" and "background removal": the
// average of a trace range (filter values 3 and 4) in the window of filter
// values 1 and 2; shifted puts window sample e at reference[1]. reference
// must hold 65001 values. The file is rewound; the reference is drawn into
// image (may be null).
void BuildAverageTraceOfRange(float* reference, platform::TBinaryFile& file, std::int32_t& length,
                              bool shifted, TTraceImage* image, float& meanAbs);

// The ensemble that starts at trace first: its last trace, its ensemble
// number and the trace of least |shot x - receiver x| after the first.
void FindMinOffsetTraceInEnsemble(std::int32_t& first, std::int32_t& last, std::int32_t& ensemble,
                                  platform::TBinaryFile& file, std::int32_t& minOffsetTrace,
                                  std::int32_t& firstOut);

// Mean time of the strongest phase of polarity (1, -1; 0: the first phase
// beyond |windowOrThreshold|), optionally moved back to its zero crossing;
// quarter divides the result by 4. meanTime is unchanged without picks.
void FindMaxPhaseTimes(const std::string& dataFile, float windowOrThreshold, float windowEndOrFrequency,
                       bool quarter, bool sparse, float& meanTime, std::int32_t zeroCrossing,
                       std::int32_t polarity);

// Marker traces (header markers when MarkerFlag = 1, else traces that stand
// out from the one before last) as edit values: trace, marker code.
void CollectMarkerTraces(const std::string& dataFile, std::int32_t minimumGap, std::int32_t minimumCrossings,
                         bool withComments, float contrastFactor, float startTime, float endTime);
// Ranges (first trace, last trace) of traces whose receiver lies inside the rectangle.
void CollectTraceRangesInRectangle(const std::string& dataFile, double xMinimum, double xMaximum,
                                   double yMaximum, double yMinimum);
// Ranges of all-zero traces; a run still open at the last trace ends there.
void CollectZeroTraceRanges(const std::string& dataFile);
// Ranges of traces whose summed |difference| to the trace before is below
// StepFilterValue1 percent of the file's mean difference; a range starts at
// the trace before its first idle trace.
void CollectIdleTraceRanges(const std::string& dataFile);
// Trace 1, the first trace of every later ensemble, and TraceCount.
void CollectEnsembleStartTraces(const std::string& dataFile);
