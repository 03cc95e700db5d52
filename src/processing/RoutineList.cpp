// The one list of the whole-profile routines: each unit of the 2D
// processing library adds its rows here, so that the table itself
// (RoutineTable.cpp) and the routines, which include it for their
// arguments, do not depend on one another.
#include "processing/RoutineTable.h"

#include "processing/AntennaCharacteristic.h"
#include "processing/Average3DFilter.h"
#include "processing/CmpGather.h"
#include "processing/ComponentRotation.h"
#include "processing/CompressExpandTraces.h"
#include "processing/ConstrainBorders.h"
#include "processing/DataFusion.h"
#include "processing/DispersionCurves.h"
#include "processing/EquidistantTraces.h"
#include "processing/Expand3DFile.h"
#include "processing/Migration3D.h"
#include "processing/Projection3D.h"
#include "processing/TimeSliceFilter3D.h"
#include "processing/Topography3D.h"
#include "processing/FdMigration.h"
#include "processing/FkFilterStep.h"
#include "processing/FkLineParts.h"
#include "processing/KirchhoffMigration.h"
#include "processing/MovingWindowSpectrum.h"
#include "processing/PrestackMigration.h"
#include "processing/ProfileMerge.h"
#include "processing/ProfileSplit.h"
#include "processing/RunningAverage.h"
#include "processing/SemblanceSection.h"
#include "processing/SpeckleFilter.h"
#include "processing/SpectrumSpikes.h"
#include "processing/StoltMigration.h"
#include "processing/SuppressMultiples.h"
#include "processing/TextureAttribute.h"
#include "processing/TimeDepthConversion.h"
#include "processing/TraceHeaderRewrites.h"
#include "processing/VspCorridorStack.h"
#include "processing/WalshFilterStep.h"
#include "processing/WaveletExtraction.h"
#include "processing/WholeProfileDeconvolution.h"
#include "processing/XyWindowFilters.h"
#include "processing/YoYoSection.h"

// Runs inside the initialiser of the static table in TwoDRoutineTable. The functions called here
// must therefore write only to the table they are given: calling RegisterTwoDRoutine or
// FindTwoDRoutine from one of them would enter that initialiser again before it has finished,
// which is undefined behaviour.
TTwoDRoutineTable BuildTwoDRoutineTable() {
  TTwoDRoutineTable table;
  // Each unit of the 2D processing library adds its routines here.
  AddTraceHeaderRewriteRoutines(table);
  // A new unit needs its header above and a call here. Without the call the program still builds,
  // but FindTwoDRoutine returns nullptr for the unit's names. The rows share one map keyed by
  // routine name, so names must be unique across all units; the order of the calls does not affect
  // lookup as long as they are.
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
  AddAverage3DFilterRoutines(table);
  AddExpand3DFileRoutines(table);
  AddMigration3DRoutines(table);
  // Project3DReconstruct has the signature of a table routine. Project3DReconstructInMemory takes
  // a trace function and grid sizes instead, so it cannot be a row and is called directly.
  AddProjection3DRoutines(table);
  AddTimeSliceFilter3DRoutines(table);
  AddTopography3DRoutines(table);
  // Returned by value; this result becomes the static table, and later registrations change that
  // one without running this function again.
  return table;
}
