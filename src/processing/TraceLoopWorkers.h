// The worker pool of the trace loops; it lives in base/ so that the engines
// below processing/ (the model rasteriser) run on it too.
#pragma once
#include "base/TraceLoopWorkers.h"
