// The one list of the named trace filters: each filter unit adds its rows
// here, so that the table (NamedTraceFilter.cpp) and the filter units, which
// include it for the call record, do not depend on one another.
#include "processing/NamedTraceFilter.h"

#include "processing/BackgroundRemoval.h"
#include "processing/ButterworthBandpass.h"
#include "processing/DeclipUnwrap.h"
#include "processing/DeconvolutionOperators.h"
#include "processing/GainCurveSteps.h"
#include "processing/GainFunction.h"
#include "processing/InverseQDeconvolution.h"
#include "processing/PhaseAlignment.h"
#include "processing/RunningWindowSteps.h"
#include "processing/SpectraFilters.h"
#include "processing/SpectralWhitening.h"
#include "processing/TimeAxisSteps.h"
#include "processing/WalshBandpass.h"

TTraceFilterTable BuildTraceFilterTable() {
  TTraceFilterTable table;
  AddArithmeticTraceFilters(table);
  // Each further filter unit adds its rows here.
  AddSpectralTraceFilters(table);
  AddButterworthTraceFilters(table);
  AddGainFunctionTraceFilters(table);
  AddRunningWindowTraceFilters(table);
  AddWalshBandpassTraceFilter(table);
  AddGainCurveTraceFilters(table);
  AddTimeAxisTraceFilters(table);
  AddBackgroundRemovalTraceFilter(table);
  AddDeconvolutionTraceFilters(table);
  AddInverseQTraceFilter(table);
  AddSpectralWhiteningTraceFilter(table);
  AddDeclipUnwrapTraceFilters(table);
  AddPhaseAlignmentTraceFilters(table);
  return table;
}
