// The preset polygons of the fk filter, drawn on the fk spectrum shown in
// the 2D window: one half of the wavenumber axis, or two velocity fans
// closed at the origin.
#include "procdialogs/TraceEditFkPolygons.h"

#include "datafile/ProfileRange.h"
#include "model/EditValues.h"
#include "model/HeaderGlobals.h"
#include "model/StepGlobals.h"
#include "platform/Rounding.h"
#include "procdialogs/TraceEditDialog.h"
#include "procdialogs/TraceEditGrid.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

struct TAxes {
  double KMax, FMax;
};

// KMax is the larger distance of the two profile ends from zero, so a line from -5 to 4.9 gives 5.
// FMax is the axis value of the last sample, not the sample count.
TAxes SpectrumAxes() {
  const double kmax = std::max(std::fabs(ProfileRange.ProfileStart), ProfileRange.ProfileEnd);
  const double fmax =
      (Header.SamplesPerTrace - 1) * static_cast<double>(Header.TimeIncrement) + Header.StartTime;
  return {kmax, fmax};
}

// Turns a wavenumber into a 1-based trace: with ProfileStart -5 and TraceIncrement 0.1, k = 0
// gives 50 + 1 = 51. The clamp keeps corners on the spectrum when KMax lies beyond its shorter
// side.
std::int32_t TraceOf(double k) {
  if (Header.TraceIncrement == 0) return 1;
  const std::int32_t t = platform::Round32Plus((k - ProfileRange.ProfileStart) / Header.TraceIncrement, 1);
  return std::clamp(t, 1, std::max(Header.TraceCount, 1));
}

// The position is computed back from the trace, so a corner sits exactly on a trace and not on the
// wavenumber asked for. A corner that no longer fits the table is dropped.
void AddCorner(std::int32_t trace, double frequency) {
  TEditValueTable& t = EditValueTable;
  if (t.EditValueCount >= kEditValueCapacity) return;
  const std::size_t i = static_cast<std::size_t>(t.EditValueCount++);
  t.EditValueTraceNumbers[i] = trace;
  t.EditValueTimes[i] = static_cast<float>(frequency);
  t.EditValuePositions[i] = static_cast<float>(ProfileRange.ProfileStart +
                                               (trace - 1) * static_cast<double>(Header.TraceIncrement));
}

// AddCorner appends at EditValueCount, so the table has to be emptied before the first corner.
void Begin() {
  ResetEditGrid(true);
  TraceEditGlobals.EditGridRow = 0;
}

void End() {
  SetEditToStringGrid();
  TransferGridToEditValues();
}

} // namespace

void GenerateHalfPlanePolygon(bool negative) {
  const TAxes a = SpectrumAxes();
  const double s = negative ? -1 : 1;
  Begin();
  AddCorner(TraceOf(0), 0);
  AddCorner(TraceOf(0), a.FMax);
  AddCorner(TraceOf(s * a.KMax), a.FMax);
  AddCorner(TraceOf(s * a.KMax), 0);
  End();
}

void GenerateFanPolygon(bool singleVelocity) {
  TTraceEditDialogGlobals& g = TraceEditGlobals;
  if (!g.FkSpectrumShown) return;
  for (int k = 1; k <= 4; ++k)
    g.FkFanFilterValues[static_cast<std::size_t>(k - 1)] = StepGlobals.StepFilterValue(k);
  const TAxes a = SpectrumAxes();
  double v[4];
  // The huge inner velocities give a wavenumber of practically 0, so both fans reach from the
  // frequency axis to the line of -v4 or v4.
  if (singleVelocity) {
    const double v4 = std::fabs(StepGlobals.StepFilterValue4);
    v[0] = -v4, v[1] = -1e20, v[2] = 1e20, v[3] = v4;
  } else {
    for (int k = 0; k < 4; ++k)
      v[k] = StepGlobals.StepFilterValue(k + 1);
  }
  const double scale = Header.TimeDimension == "MHZ" ? 1000 : Header.TimeDimension == "KHZ" ? 0.001 : 1;
  const double sides[4] = {-1, -1, 1, 1};
  double ends[4][2];
  for (int k = 0; k < 4; ++k) {
    const double vel = v[k] * scale;
    // A zero velocity cannot divide FMax; its line runs along the wavenumber axis, to the left for
    // the first two values and to the right for the others.
    if (vel == 0) {
      ends[k][0] = sides[k] * a.KMax, ends[k][1] = 0;
      continue;
    }
    // The line is followed to the top edge first and cut at the side if it leaves there. With FMax
    // 100, KMax 5 and velocity 10, kk = 10 is too far, so the end becomes (5, 50).
    double kk = a.FMax / vel, f = a.FMax;
    if (std::fabs(kk) > a.KMax) {
      kk = (vel < 0 ? -1 : 1) * a.KMax;
      f = std::fabs(kk) * std::fabs(vel);
    }
    ends[k][0] = kk, ends[k][1] = f;
  }
  Begin();
  for (int fan = 0; fan < 2; ++fan) {
    const double* first = ends[2 * fan];
    const double* second = ends[2 * fan + 1];
    AddCorner(TraceOf(0), 0);
    AddCorner(TraceOf(first[0]), first[1]);
    // A fan whose lines leave through the top and through the side gets the
    // spectrum's corner between them.
    if ((first[1] == a.FMax) != (second[1] == a.FMax))
      AddCorner(fan == 0 ? 1 : std::max(Header.TraceCount, 1), a.FMax);
    AddCorner(TraceOf(second[0]), second[1]);
    AddCorner(TraceOf(0), 0);
  }
  End();
}
