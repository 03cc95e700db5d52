// The whole-profile routines of the 2D processing library as the step
// dispatchers reach them: one table of routine name -> routine. Each
// routine reads DataFileNames[1], writes OutputDataFileName with its
// parameter file and the step appended to the flow, reports on the status
// channel and stops when the stop flag is set. The table is filled as the
// library's units are built: each adds its rows in BuildTwoDRoutineTable
// (RoutineList.cpp).
#pragma once
#include "model/ProcessingStatus.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

struct TTraceImage;

// The standard arguments of a whole-profile routine: the stop flag, the
// current step (name, options 1..4, filter values 1..4), the status memo,
// and for most routines a work trace of 65000 values (from index 1) and the
// input and output images of the calling dialog. Mode is the extra argument
// of the routines that have one (migration or diffraction stack).
struct TTwoDStepArgs {
  bool& Cancel;
  std::string StepName;
  std::int32_t Option1 = 0, Option2 = 0, Option3 = 0, Option4 = 0;
  float FilterValue1 = 0, FilterValue2 = 0, FilterValue3 = 0, FilterValue4 = 0;
  TStatusMemo& Memo;
  float* WorkTrace = nullptr;
  TTraceImage* InputImage = nullptr;
  TTraceImage* OutputImage = nullptr;
  std::int32_t Mode = 0;
};

// The standard arguments of the current step (name, options 1-4, filter
// values 1-4, the status memo); callers add work trace, images and mode.
TTwoDStepArgs CurrentStepArgs(bool& cancel);

using TTwoDRoutine = std::function<void(TTwoDStepArgs& args)>;

struct TTwoDRoutineTable {
  std::map<std::string, TTwoDRoutine> Routines;
};

// The rows of every routine of the library (RoutineList.cpp).
TTwoDRoutineTable BuildTwoDRoutineTable();
// The table, built on first use.
TTwoDRoutineTable& TwoDRoutineTable();
void RegisterTwoDRoutine(const std::string& routineName, TTwoDRoutine routine);
void UnregisterTwoDRoutine(const std::string& routineName);
// nullptr while the routine is not (yet) part of the program.
const TTwoDRoutine* FindTwoDRoutine(const std::string& routineName);
