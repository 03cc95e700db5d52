// The small services every window that works on a profile of the 2D window
// uses: making the header globals describe one of its slots again, reading
// one sample and the distance of one trace with that header, and the
// one-step change of the amplitude scale behind the spin buttons and the
// "<" / ">" keys.
#pragma once
#include <cstdint>
#include <string>

// Reads the parameter file of DataFileNames[slot] (1..12) into the header
// globals, keeping the display settings (decode mode 1). ParameterFileName
// and FourthParameterFileName name that file afterwards, so a following
// WriteFileHeaderRecord(true) writes the slot's own parameter file. An empty
// slot changes nothing; read errors are reported and flagged by the reader.
void LoadFileHeaderOfSlot(int slot);

// One step of the amplitude scale: in point mode the active colour scale
// (PlotScaleNorm with normalised traces, else PlotScale) grows by step times
// itself; in wiggle mode WiggleScale does, or with normalised traces the
// integer WiggleScaleNorm steps by one while it is 2 or less and
// proportionally above, never below 1.
void StepPlotScale(float step);

// Reads trace `trace` (1-based) of dataFile with the current header into
// TraceHeader and TraceSamples; amplitude := sample `sample`, distance := the
// trace header's distance. Outside the file, or a file that cannot be read:
// 0 for both and false.
bool ReadTraceSampleAndDistance(const std::string& dataFile, std::int32_t trace, std::int32_t sample,
                                double& distance, float& amplitude);
