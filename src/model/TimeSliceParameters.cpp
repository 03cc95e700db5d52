/*
 * Puts the shared time-slice values back to their declared defaults, dropping whatever replaced
 * them.
 */
#include "model/TimeSliceParameters.h"

void ResetTimeSliceParameters() { TimeSliceParameters = TTimeSliceParameters{}; }
