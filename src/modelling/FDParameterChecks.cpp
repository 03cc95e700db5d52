/*
 * Fills and checks the parameter record of an FD run. One routine copies the shown range and wave
 * code into the record and derives the raster counts; the other tests increments, source and
 * receiver line against the range in that same record, so the range must be set first. Failures
 * gather in one local flag, and only a bad space increment ends the check early.
 */
#include "modelling/FDParameterChecks.h"

#include "platform/Dialogs.h"
#include "platform/Rounding.h"

namespace {

bool Within(float v, float lo, float hi) { return v >= lo && v <= hi; }

// Output types of the record (list index + 2) and source types.
constexpr std::int32_t kSingleLine = 3, kSeveralLines = 4, kConstantOffset = 5;
constexpr std::int32_t kPointSource = 0, kPlaneWave = 1, kExplodingReflector = 2;

} // namespace

void SetFDRasterFromDisplayRange(TFDParameterRecord& rec, std::int32_t modelWaveCode, float xMin, float xMax,
                                 float zMin, float zMax, bool threeD) {
  rec.WaveCode = modelWaveCode;
  rec.XMin = xMin, rec.XMax = xMax, rec.ZMin = zMin, rec.ZMax = zMax;
  // Cleared before the early return, so a count from an earlier 3D raster does not survive in a 2D
  // record.
  rec.Ny = 0;
  if (!(rec.DeltaX > 0)) return;
  rec.DeltaZ = rec.DeltaX;
  // Counts intervals, not points: 0 to 10 with an increment of 0.5 gives 20. Rounding keeps a
  // quotient of 19.9999 at 20.
  rec.Nx = platform::Round32((rec.XMax - rec.XMin) / rec.DeltaX);
  rec.Nz = platform::Round32((rec.ZMax - rec.ZMin) / rec.DeltaX);
  // The y range is no argument here; the record must already hold it.
  if (threeD) rec.Ny = platform::Round32((rec.YMax - rec.YMin) / rec.DeltaX);
}

bool CheckFDParameters(TFDParameterRecord& p, bool full, const TFDCheckContext& context, bool& signalReset) {
  signalReset = false;
  bool failed = false;
  const auto fail = [&failed](const char* text) {
    platform::ShowError(text);
    failed = true;
  };
  const float dx = p.DeltaX;
  // The negated comparison also catches NaN.
  if (!(dx > 0)) {
    fail("space increment <= 0");
    return failed;
  }
  if (!full) return failed;
  if (!(p.DeltaT > 0)) fail("time increment <= 0");
  const bool xInside = Within(p.SourceX, p.XMin, p.XMax), zInside = Within(p.SourceZ, p.ZMin, p.ZMax);
  // A constant-offset run skips the position of a point source, a plane wave has only its depth
  // tested, and an exploding reflector has no position to test.
  if ((p.SourceType == kPointSource && p.OutputType != kConstantOffset && !(xInside && zInside)) ||
      (p.SourceType == kPlaneWave && !zInside))
    fail("source outside model");
  if (p.OutputType == kSingleLine &&
      !(Within(p.ReceiverStartX, p.XMin, p.XMax) && Within(p.ReceiverEndX, p.XMin, p.XMax) &&
        Within(p.ReceiverStartZ, p.ZMin, p.ZMax) && Within(p.ReceiverEndZ, p.ZMin, p.ZMax)))
    fail("receiver line outside model");
  const bool absorbing = p.BoundaryCondition != 0 && p.BoundaryCondition != 4;
  if (p.WaveCode > 9 && p.OutputType != kSeveralLines && absorbing && !context.Topography) {
    const bool freeSurface = p.FreeSurface != 0;
    // The top margin only where the top absorbs.
    const auto keepsMargin = [&](float x, float z, bool sides) {
      const bool xOk = !sides || (x >= p.XMin + dx && x <= p.XMax - dx);
      return xOk && z <= p.ZMax - dx && (freeSurface || z >= p.ZMin + dx);
    };
    // With x from 0 to 10 and dx 0.5, a point source must lie between 0.5 and 9.5.
    bool onBoundary = false;
    if (p.SourceType == kPointSource)
      onBoundary = !(p.SourceX >= p.XMin + dx && p.SourceX <= p.XMax - dx && p.SourceZ >= p.ZMin + dx &&
                     p.SourceZ <= p.ZMax - dx);
    else if (p.SourceType == kPlaneWave)
      onBoundary = !keepsMargin(0, p.SourceZ, false);
    if (onBoundary) fail("source located on absorbing boundary");
    if (p.OutputType == kSingleLine &&
        !(keepsMargin(p.ReceiverStartX, p.ReceiverStartZ, true) && keepsMargin(p.ReceiverEndX, p.ReceiverEndZ, true)))
      fail("receiver line located on absorbing boundary");
  }
  if (p.WaveCode < 10 && context.DistanceInFeet) fail("distance dimension must be METER for electromagnetic FD-modelling");
  if (p.WaveCode == 0 && p.SourceType == kExplodingReflector && (p.SignalType == 2 || p.SignalType == 3)) {
    platform::ShowWarning("signal type not allowed - reset to Kuepper signal");
    p.SignalType = 0;
    signalReset = true;
  }
  return failed;
}
