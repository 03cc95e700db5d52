#include "processing/RoutineTable.h"

#include "model/StepGlobals.h"
#include "processing/AntennaCharacteristic.h"
#include "processing/CmpGather.h"
#include "processing/ComponentRotation.h"
#include "processing/CompressExpandTraces.h"
#include "processing/ConstrainBorders.h"
#include "processing/DispersionCurves.h"
#include "processing/EquidistantTraces.h"
#include "processing/FdMigration.h"
#include "processing/FkFilterStep.h"
#include "processing/FkLineParts.h"
#include "processing/KirchhoffMigration.h"
#include "processing/PrestackMigration.h"
#include "processing/MovingWindowSpectrum.h"
#include "processing/ProfileMerge.h"
#include "processing/ProfileSplit.h"
#include "processing/RunningAverage.h"
#include "processing/SemblanceSection.h"
#include "processing/SpeckleFilter.h"
#include "processing/StoltMigration.h"
#include "processing/SpectrumSpikes.h"
#include "processing/TextureAttribute.h"
#include "processing/TimeDepthConversion.h"
#include "processing/TraceHeaderRewrites.h"
#include "processing/VspCorridorStack.h"
#include "processing/WalshFilterStep.h"
#include "processing/WaveletExtraction.h"
#include "processing/WholeProfileDeconvolution.h"
#include "processing/XyWindowFilters.h"
#include "processing/DataFusion.h"
#include "processing/SuppressMultiples.h"
#include "processing/YoYoSection.h"

namespace {

TTwoDRoutineTable BuildTwoDRoutineTable() {
  TTwoDRoutineTable table;
  // Each unit of the 2D processing library adds its routines here.
  AddTraceHeaderRewriteRoutines(table);
  AddFkFilterRoutines(table);
  AddFkLinePartsRoutines(table);
  AddStoltMigrationRoutines(table);
  AddDispersionCurveRoutines(table);
  AddAntennaCharacteristicRoutines(table);
  AddWalshFilterRoutines(table);
  AddWaveletExtractionRoutines(table);
  AddProfileSplitRoutines(table);
  AddEquidistantTraceRoutines(table);
  AddProfileMergeRoutines(table);
  AddCmpGatherRoutines(table);
  AddWholeProfileDeconvolutionRoutines(table);
  AddSemblanceRoutines(table);
  AddXyWindowFilterRoutines(table);
  AddRunningAverageRoutines(table);
  AddCompressExpandRoutines(table);
  AddConstrainBordersRoutines(table);
  AddComponentRotationRoutines(table);
  AddSpeckleFilterRoutines(table);
  AddSpectrumSpikeRoutines(table);
  AddTextureAttributeRoutines(table);
  AddMovingWindowSpectrumRoutines(table);
  AddKirchhoffMigrationRoutines(table);
  AddTimeDepthConversionRoutines(table);
  AddFdMigrationRoutines(table);
  AddPrestackMigrationRoutines(table);
  AddVspCorridorStackRoutines(table);
  AddYoYoSectionRoutines(table);
  AddSuppressMultiplesRoutines(table);
  AddDataFusionRoutines(table);
  return table;
}

} // namespace

TTwoDRoutineTable& TwoDRoutineTable() {
  static TTwoDRoutineTable table = BuildTwoDRoutineTable();
  return table;
}

void RegisterTwoDRoutine(const std::string& routineName, TTwoDRoutine routine) {
  TwoDRoutineTable().Routines[routineName] = std::move(routine);
}

void UnregisterTwoDRoutine(const std::string& routineName) { TwoDRoutineTable().Routines.erase(routineName); }

const TTwoDRoutine* FindTwoDRoutine(const std::string& routineName) {
  const auto& routines = TwoDRoutineTable().Routines;
  auto it = routines.find(routineName);
  return it == routines.end() || !it->second ? nullptr : &it->second;
}

TTwoDStepArgs CurrentStepArgs(bool& cancel) {
  const TStepGlobals& g = StepGlobals;
  return TTwoDStepArgs{cancel,
                       g.StepName,
                       g.StepOption1,
                       g.StepOption2,
                       g.StepOption3,
                       g.StepOption4,
                       g.StepFilterValue1,
                       g.StepFilterValue2,
                       g.StepFilterValue3,
                       g.StepFilterValue4,
                       ProcessingStatus.Memo1};
}
