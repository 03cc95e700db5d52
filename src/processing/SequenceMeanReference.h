// The reference of "normalize profiles" taken from all profiles of a
// several-lines run (SequenceRunFiles.FileNames in Settings.ImportDirectory):
// the mean amplitude envelope per sample, as a level over a time window
// (filter value 4 of the flow entry) or as a median-smoothed curve in
// TraceWorkBlock(2), where the normalize step finds them.
#pragma once
#include <cstdint>

// How the per-profile means are combined: the data fusion divides each
// sample by the number of profiles that reach it; the preparation before a
// sequence divides by the number of profiles and ends the curve at the last
// profile's length.
enum class TMeanReferenceMode { PerSampleCount, PerProfileCount };

// Builds the reference for entry k (1..40) of SequenceProcessingFlow.
// Stops reading profiles once abort or CancelRequested is set. The header
// globals and DataFileNames[1] are left at the last profile read.
void BuildMeanReferenceTrace(std::int32_t k, TMeanReferenceMode mode, const bool& abort);
