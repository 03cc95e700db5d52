// Rewrites of a whole profile in another trace order taken from the trace
// headers: "XFlipProfile" reverses the order of all traces, "XFlip-3DFile"
// reverses it inside every ensemble (a line of a 3D data file), for all
// ensembles or every second one; "resort-traceheader" sorts the traces by
// distance, acquisition time or ensemble number (stable); "resort-group"
// makes the k-th traces of equal blocks follow each other; "XY-Exchange"
// transposes the section. The input is read completely before the
// output replaces anything, so a profile may be flipped in place (output
// names equal to the input's), as the import does with reversed profiles.
#pragma once
#include "model/ProcessingStatus.h"

#include <cstdint>
#include <string>

struct TTwoDRoutineTable;

// Which ensembles "XFlip-3DFile" mirrors, by round(filter value 1).
enum TFlip3DMode : std::int32_t {
  kFlipAllEnsembles = 0,
  kFlipEvenEnsembles = 1,
  kFlipOddEnsembles = 2,
  kFlipFieldRecord32000 = 3, // ensembles whose first trace has field record number 32000
};

// The header rewrite of DataFileNames[1] into OutputDataFileName with
// OutputParameterFileName. With showNames (the dispatcher's call) the memo
// names input and output and an output equal to the input is refused;
// without it (other tools flipping a profile in place) the memo gets two
// empty lines. stop reports refusal, failure and cancel. A run that did not
// complete leaves an input it was to replace as it was. "XFlip-3DFile"
// stores its mode into option 1, "resort-group" its corrected block count
// and block length into options 1 and 2. "XY-Exchange" needs the profile in
// memory and at most 65000 traces. Other step names are refused with a
// message.
void RewriteWithTraceHeaders(bool& stop, const std::string& stepName, std::int32_t& option1,
                             std::int32_t& option2, std::int32_t& option3, std::int32_t& option4,
                             float& filterValue1, float& filterValue2, float& filterValue3,
                             float& filterValue4, bool showNames, TStatusMemo& memo);

// The routine "RewriteWithTraceHeaders" of the 2D routine table (the
// dispatcher's call, with the names shown).
void AddTraceHeaderRewriteRoutines(TTwoDRoutineTable& table);
