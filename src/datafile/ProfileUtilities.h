// Routines that work on a whole profile at once: the common steps of every
// profile loop (reading the parameter file of a data file, stopping on a
// record cut short), copying a profile, reading its first trace, and the
// amplitude, frequency, ensemble and trace-change statistics over all traces.
// The in-memory loaders are in ProfileRamLoaders.h, the small value-list and
// time routines in ValueAndTimeRoutines.h.
#pragma once
#include <cstdint>
#include <string>

// Reads the parameter file of dataFile into display slot 1 with decode mode
// 1; the parameter-file name is also kept in `FourthParameterFileName`.
// False when it could not be read (the header reader has said why).
bool ReadParameterFileOf(const std::string& dataFile);

// Called after ReadTraceRecord inside a profile loop: when the record of
// trace `trace` could not be read whole (the file ends early), shows
// "error during reading datafile <name> - trace <n> missing or incomplete"
// and returns true, so that the loop stops instead of using the previous
// trace's buffers.
bool TraceReadCutShort(const std::string& dataFile, std::int64_t trace);

// `ProjectDriveNumber` from the first letter of a target file name.
void SetProjectDriveOf(const std::string& fileName);

// Copies source to target trace by trace with the current header (the caller
// has read the source's parameter file); with scale set every sample is
// multiplied by a / b (unscaled when b = 0). The target is written beside
// itself and replaces an existing file only when the copy is complete.
// Copying a file onto itself is refused. False when nothing (whole) was
// written; the message has been shown.
bool CopyProfileFile(const std::string& source, const std::string& target, bool scale, float a, float b);
// The copy of CopyProfileFile, left complete under a scratch name beside
// target for the caller to commit; "" when it is not whole (the message has
// been shown, nothing is left).
std::string CopyProfileToScratch(const std::string& source, const std::string& target, bool scale, float a,
                                 float b);
// A copy of a profile under another name: the data as they are, with the
// header globals as the copy's parameter file (OutputParameterFileName :=
// targetParameter), both put in place together. A failed copy leaves the
// earlier pair of that name as it was. False when the copy is
// not whole; the message has been shown.
bool CopyProfileWithHeader(const std::string& source, const std::string& targetData,
                           const std::string& targetParameter);

// Reads the parameter file of dataFile and its first trace into
// `TraceHeader` and `TraceSamples`. False when the file cannot be opened or
// holds no whole trace (the latter with a message).
bool ReadHeaderAndFirstTrace(const std::string& dataFile);

// Mean absolute amplitude over all samples of all traces (0 for a profile
// without traces or samples, or one that cannot be read), times ten when
// asked. With the plot options' automatic scale on, also sets the colour
// scale (`AmplitudeZeroLevel`, `PlotScale`) from the smallest and largest
// sample.
void ComputeFileAmplitudeScale(const std::string& dataFile, float& meanAbsAmplitude, bool timesTen);

// Dominant frequency from the sign changes of the de-meaned traces, with the
// largest and mean absolute amplitude and the samples per period (0 when no
// period was found).
void EstimateFileDominantFrequency(const std::string& dataFile, float& frequency, float& maxAbsAmplitude,
                                   float& meanAbsAmplitude, std::int32_t& samplesPerPeriod);
// The same over samples firstSample..lastSample of every trace (limited to
// the trace; a first beyond the last becomes the last). The window's period
// is taken over its own time span, (last - first + 1) x `TimeIncrement`, and
// the mean over its own sample count.
void EstimateFileDominantFrequencyInWindow(const std::string& dataFile, float& frequency,
                                           float& maxAbsAmplitude, float& meanAbsAmplitude,
                                           std::int32_t& samplesPerPeriod, std::int32_t firstSample,
                                           std::int32_t lastSample);

// Runs of equal consecutive `EnsembleNumber`: their count and the number of
// traces of the largest run. failed is set when the file cannot be read.
void CountTraceGroups(const std::string& dataFile, std::int32_t& groupCount, std::int32_t& largestGroup,
                      bool& failed);
