/*
 * Puts the time slice settings back to their default member values.
 */
#include "volume3d/TimeSliceParameters.h"

void ResetTimeSliceParameters() { TimeSliceParameters = TTimeSliceParameters{}; }
