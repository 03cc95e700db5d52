// The worker pool of the velocity-analysis window's computations (the
// corrections of a redraw, the velocities of a spectrum), kept between runs:
// a drag or a scan over many ensembles does not start its threads anew for
// every run. Used from the window's thread only, one run at a time.
#pragma once
#include "processing/TraceLoopWorkers.h"

// The pool with TraceLoopWorkerCount() workers (made again when that count
// changes); nullptr for a single worker, where the run's own loop is the
// plain path.
TTraceLoopWorkers* VelocityWorkers();
