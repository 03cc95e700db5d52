#include "processing/RoutineTable.h"

namespace {

TTwoDRoutineTable BuildTwoDRoutineTable() {
  TTwoDRoutineTable table;
  // Each unit of the 2D processing library adds its routines here.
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
