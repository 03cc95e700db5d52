// "FD-migration": implicit finite-difference downward continuation of a time
// section (15-degree wave equation in retarded time, Crank-Nicolson in x,
// with the one-sixth correction) with the laterally varying velocity of the
// 2D velocity file ROHDATA/VELOC0001.DAT, which has one velocity per sample.
// Both sections are held in memory. Every level's step size is checked
// before anything is written, so a refused run leaves no output.
#pragma once
#include "processing/RoutineTable.h"

#include <cstdint>
#include <vector>

void FdMigration(TTwoDStepArgs& args);

// Solves -b[x] X[x-1] + c[x] X[x] - b[x] X[x+1] = d[x], x = 1..nx, with
// X[0] = X[1] and X[nx+1] = X[nx]. Arrays are indexed from 1.
void SolveTridiagonalMirrored(std::int32_t nx, const std::vector<double>& b, const std::vector<double>& c,
                              std::vector<double>& X, const std::vector<double>& d);

void AddFdMigrationRoutines(TTwoDRoutineTable& table);
