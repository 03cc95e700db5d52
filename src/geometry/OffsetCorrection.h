// "correct for offset in profile direction": every position moves by the
// antenna offset along the direction of travel (a) and across it (l). The
// heading at a trace comes from the receiver positions of a window of
// neighbouring traces looking back, centred or forward. Offsets come from
// the call or, per channel or per 3D line, from CorrectOffset.txt.
#pragma once
#include "datafile/TraceRecord.h"

#include <cstdint>
#include <vector>

struct TOffsetCorrectionParameters {
  float Along = 0;     // a
  float Lateral = 0;   // l
  float Window = 10;   // smoothing trace count, rounded and kept to 1..100
  float Direction = 0; // 0 back, 1 middle, 2 forward
};

// Corrects headers (all traces of the profile, in order; the distances are
// their own). False (message shown) when the offsets file is asked for and
// cannot be read; headers are then unchanged.
bool CorrectOffsetAlongProfile(std::vector<TTraceHeaderRecord>& headers,
                               const TOffsetCorrectionParameters& p);

// The flow step "correct for offset" appended to the header globals' flow.
void AppendOffsetCorrectionStep();
