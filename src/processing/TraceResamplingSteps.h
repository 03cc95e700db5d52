// The trace-editing steps that change the number of traces along the
// profile or regroup the traces of a 3D file (a 3D data file stores its
// lines one after another, each line an ensemble of traces with one ensemble
// number): "traceincr-resampling" (a new constant trace increment),
// "markerinterpol" (equidistant traces between distance markers of known
// spacing), "Traceinterpol-3DFile" (every line resampled or padded to the
// same number of traces), "create 3D-ensembles", "Shift-3DFile" and
// "shift_3D-cuts". Resampling selects or repeats whole input traces;
// samples are not interpolated.
#pragma once
#include "processing/TraceEditDispatcher.h"

#include <array>
#include <cstdint>
#include <functional>

// One row of the 3D window's table of line shifts: the ensembles first ..
// last are shifted by Shift distance units; with Flag 1 every ensemble of
// the run, otherwise every second one from the first.
struct TShift3DCutRow {
  std::int32_t First = 0;
  std::int32_t Last = 0;
  float Shift = 0;
  std::int32_t Unused = 0;
  std::int32_t Flag = 0;
};

inline constexpr int kShift3DCutRows = 100;

struct TTraceResamplingGlobals {
  // Trace increment and line length of the last "markerinterpol" or
  // "Traceinterpol-3DFile" run, kept for the dialog.
  float MarkerInterpolLineLength = 0;
  float MarkerInterpolTraceIncrement = 0;
  // Rows 1..100 at [0..99], written by the 3D interpretation window.
  std::array<TShift3DCutRow, kShift3DCutRows> Shift3DCutTable{};
};

inline TTraceResamplingGlobals TraceResampling;

// What "markerinterpol" with "update picks" asks of the 2D window; unset
// members do nothing.
struct TTraceResamplingHooks {
  // Before the run: "sec.picks" goes down, the window shows the set the
  // picks are mapped into as its secondary picks.
  std::function<void()> PressSecondaryPicks;
  // After the run: the mapped picks, now the current ones, go to the
  // window's "save".
  std::function<void()> SavePicks;
};
inline TTraceResamplingHooks TraceResamplingHooks;

// Adds the rows of these steps to the dispatcher's step table.
void AddTraceResamplingSteps(TTraceEditStepTable& table);
