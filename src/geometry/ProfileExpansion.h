// A denser copy of a profile for printing a point-mode plot at a finer trace
// and sample spacing: traces and samples are blended linearly between their
// neighbours; trace headers are copied, not interpolated.
#pragma once
#include <cstdint>
#include <string>

// Writes the copy to outputDataFile and its parameter file to
// Header.OutputParameterFileName (set by the caller). traceFactor and
// sampleFactor are raised to 1 and lowered so that the copy stays within
// 1048576 traces and 65000 samples; they come back as used. The header
// globals describe the input again afterwards. False (message shown) when
// the copy could not be written whole.
bool ExpandProfileByInterpolation(const std::string& inputDataFile, const std::string& outputDataFile,
                                  std::int32_t& traceFactor, int headerSlot, std::int32_t& sampleFactor);
