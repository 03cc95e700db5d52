// "data fusion": a line recorded with a high- and a low-frequency antenna
// (or source) becomes one profile: the low-frequency recording gives the
// deep part, the high-frequency one the shallow part. The partner recording
// is found by its name; both are brought to one sampling and trace count,
// balanced, faded into each other and mixed, each stage a short flow of
// other steps run on scratch profiles.
#pragma once
#include "processing/RoutineTable.h"

#include <string>

inline constexpr const char* kFusionPartnerMissingMessage = "error during assigning second datafile";
inline constexpr const char* kFusionTraceCountMessage =
    "number of traces of the HF and LF file do significantly differ";

// The partner of input: with import format 19 its fourth character swapped
// between "1" and "2", else the digit before the extension one higher (one
// lower when no such file exists). "" when neither exists or the name has
// no digit there.
std::string FusionPartnerFile(const std::string& input, std::int32_t importFormat);

// Filter value 1 the attenuation (dB) of the fades, 2 where the fades meet
// (percent of the high-frequency time range), 3/4 the final band-pass;
// option 4 dewow first, 5 phase correction first, 6 fade the
// high-frequency profile out at depth, 7 band-pass the result.
void DataFusion(TTwoDStepArgs& args);

void AddDataFusionRoutines(TTwoDRoutineTable& table);
