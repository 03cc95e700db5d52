// "rotate 2 components": three-component recordings stored as consecutive
// trace triples; the second and third traces (the horizontal components)
// are turned in their plane by the angle in the third trace's header.
#pragma once
#include "processing/RoutineTable.h"

void RotateTwoComponents(TTwoDStepArgs& args);

void AddComponentRotationRoutines(TTwoDRoutineTable& table);
