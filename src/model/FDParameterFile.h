// The FD record's defaults and its text form, the FD parameter file
// MODEL/<name>.FDR: one value a line in fixed fields, as the FD simulator,
// the raster check, the raster conversions and the model loader read it.
#pragma once
#include "model/ModelParameters.h"

#include <string>
#include <vector>

// Longest source wavelet a file carries (the sample buffer's length).
inline constexpr int kMaxWaveletSamples = 65000;

// Every value 0 except boundary 1, dimension 1 (2D), output 2 (total
// wavefield) and the second excitation and registration component 1.
void InitFDParameterRecord(TFDParameterRecord& rec);

// <project>/MODEL/<name>.FDR; "" for an empty or unsafe name.
std::string FDParameterFileName(const std::string& name);

// The lines of the file: 49, or 50 + n with the wavelet of signal type 3
// (n = its length, at most kMaxWaveletSamples; an empty wavelet writes n 0).
// Sets the dimension code from threeD and zeroes both reserved blocks.
std::vector<std::string> FDParameterFileLines(TFDParameterRecord& rec, bool threeD,
                                              const std::vector<float>& wavelet);

// Writes <project>/MODEL/<name>.FDR (through a scratch file). An empty name
// writes nothing. A file that cannot be written shows
// "error during saving FD-parameter file " + name and sets failed.
void WriteFDParameterFile(TFDParameterRecord& rec, const std::string& name, bool threeD,
                          const std::vector<float>& wavelet, bool& failed);

// Resets rec, then fills it from the file at path (a full name); a missing
// file leaves the defaults, a short or damaged one the defaults of every
// field not read. The wavelet block is not read. A seismic record keeps the
// boundary code of its file. False when the file could not be opened.
bool ReadFDParameterFile(TFDParameterRecord& rec, const std::string& path);
