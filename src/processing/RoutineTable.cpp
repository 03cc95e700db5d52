/*
 * Keeps the routine table in one static object that lookup, registration and removal share, and
 * packs the global step settings into routine arguments.
 */
#include "processing/RoutineTable.h"

#include "model/StepGlobals.h"

TTwoDRoutineTable& TwoDRoutineTable() {
  static TTwoDRoutineTable table = BuildTwoDRoutineTable();
  return table;
}

// Replaces a routine already stored under the name.
void RegisterTwoDRoutine(const std::string& routineName, TTwoDRoutine routine) {
  TwoDRoutineTable().Routines[routineName] = std::move(routine);
}

void UnregisterTwoDRoutine(const std::string& routineName) { TwoDRoutineTable().Routines.erase(routineName); }

const TTwoDRoutine* FindTwoDRoutine(const std::string& routineName) {
  const auto& routines = TwoDRoutineTable().Routines;
  auto it = routines.find(routineName);
  // An empty function counts as missing. The pointer leads into the map and is valid until that
  // name is unregistered.
  return it == routines.end() || !it->second ? nullptr : &it->second;
}

// The settings are copied, but cancel and the memo stay references, so a later stop reaches the
// running routine.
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
