// "fk filter-lineparts" and "fk filter-sequence" (the name under which a
// flow replays a recorded "fk filter"): the fk filter without the
// interactive spectrum. The line is cut into parts of a fixed number of
// traces; each part is transformed, masked and transformed back, and the
// parts follow one another in one output profile of the input's traces.
// The mask is the edit-value polygon, a half plane of one wavenumber sign,
// fans of apparent velocity, or no mask at all for the random noise
// suppression (moduli to a power).
#pragma once
#include "processing/RoutineTable.h"

#include <cstdint>

// Option 2 traces per part (1..TraceCount); option 3 0 passes the inside
// of the polygon, other values reject it; option 4 the taper type; option
// 5 the polygon source (0 edit values, 1 two velocity fans from filter
// values 1..4, 2 negative and 3 positive wavenumbers, 4 the fan of
// |filter value 4|, 5 the random noise suppression with exponent filter
// value 4); options 7 and 8 the taper half-widths in rows and traces.
void FkFilterLineParts(TTwoDStepArgs& args);

void AddFkLinePartsRoutines(TTwoDRoutineTable& table);
