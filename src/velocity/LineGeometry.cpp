/*
 * Turns the numbers of a regular spread into shot, receiver and midpoint coordinates for a run of
 * traces, and writes or reads those numbers as text lines. ApplyLineGeometry checks and asks
 * first, then corrects the settings in place, then walks the traces: each gets a shot position t
 * and a receiver position w along the line, which the line direction maps to x and y. Refusals
 * come before the first change, so a false return leaves settings and coordinates alone.
 * StandardGeometryLines and LoadStandardGeometryFile depend on the same line order and have to
 * change together.
 */
#include "velocity/LineGeometry.h"

#include "base/NumericRoutines.h"
#include "datafile/ProfileRange.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"
#include "processing/EditValueFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

using platform::Round;

namespace {

void Changed(const char* text) { platform::ShowWarning(text); }

const char* kMovingChanged = "receiver position in moving line geometry have been changed";

// The receivers before the shot's gap, and the corrections of a moving
// line (the receivers counted from FirstReceiver to the near side of the
// gap, then from its far side to LastReceiver).
std::int32_t MovingLineCorrections(TStandardGeometrySettings& s) {
  const float inc = s.ReceiverIncrement;
  // Without an increment every receiver stands at the first one; there is
  // nothing to count the spread by.
  if (inc == 0) return s.Channels;
  // With a negative increment the spread runs downward and meets the right shot receiver first.
  // The two references hide that difference, and through them the corrections below land in s
  // itself.
  const bool forward = inc > 0;
  float& nearSide = forward ? s.LeftShotReceiver : s.RightShotReceiver;
  float& farSide = forward ? s.RightShotReceiver : s.LeftShotReceiver;
  // A near side at or before the first receiver means no receivers ahead of the gap: one increment
  // back gives nL = Round(-1) + 1 = 0, and the channels start at the far side.
  if (forward ? nearSide <= s.FirstReceiver : nearSide >= s.FirstReceiver) nearSide = s.FirstReceiver - inc;
  // Both ends count, hence the + 1. First -10, near -2, far 2, last 10 and increment 2 give nL = 5
  // and nR = 5, so 10 channels need no correction.
  const auto nL = static_cast<std::int32_t>(Round((nearSide - s.FirstReceiver) / inc) + 1);
  const auto nR = static_cast<std::int32_t>(Round((s.LastReceiver - farSide) / inc) + 1);
  if (s.Channels < nL) {
    Changed(kMovingChanged);
    // The channels run out before the gap, so near side, far side and last receiver fall together
    // on the last channel: 4 channels in the example above end at -10 + 3 * 2 = -4.
    nearSide = farSide = s.LastReceiver = s.FirstReceiver + static_cast<float>(s.Channels - 1) * inc;
  } else if (s.Channels != nL && s.Channels < nL + nR) {
    Changed(kMovingChanged);
    // The near side moves onto the receiver grid and the channels left over set the last receiver:
    // with 8 channels in the example 3 lie beyond the gap, ending at 2 + 2 * 2 = 6.
    nearSide = s.FirstReceiver + static_cast<float>(nL - 1) * inc;
    s.LastReceiver = farSide + static_cast<float>(s.Channels - nL - 1) * inc;
  } else if (s.Channels != nL && s.Channels > nL + nR) {
    Changed(kMovingChanged);
    s.LastReceiver = farSide + static_cast<float>(s.Channels - nL - 1) * inc;
  } else if (s.Channels == nL && nR > 0 && (forward ? s.LastReceiver > nearSide : s.LastReceiver < nearSide)) {
    Changed(kMovingChanged);
    farSide = s.LastReceiver = nearSide;
  }
  return std::max(nL, 0);
}

// Rotates (a, b) by phi.
void Rotate(double phi, double a, double b, double& x, double& y) {
  x = a * std::cos(phi) - b * std::sin(phi);
  y = a * std::sin(phi) + b * std::cos(phi);
}

// Takes the number a line starts with and ignores what follows, so "12 m" reads as 12; a line
// without a number reads as 0.
double ReadNumber(const std::string& line) {
  const char* begin = line.c_str();
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  return end == begin ? 0 : v;
}

} // namespace

bool ApplyLineGeometry(TStandardGeometrySettings& s, TCmpGeometry& g) {
  if (s.Channels < 1 || (s.GeometryMode != 0 && s.GeometryMode != 1)) {
    platform::MessageDlg("error - channel nr <= 0", platform::TMsgDlgType::Error, platform::mbCancel);
    return false;
  }
  const char* zero = nullptr;
  // GPS positions advance the spread by themselves, so a zero shot increment needs no question
  // there. Just the first zero found is asked about.
  if (s.ShotIncrement == 0 && s.LineDirection != 4)
    zero = "shot increment = 0";
  else if (s.ReceiverIncrement == 0)
    zero = "receiver increment = 0";
  if (zero && platform::MessageDlg(zero, platform::TMsgDlgType::Warning, platform::mbOKCancel) != platform::mrOk)
    return false;
  const std::int32_t traces = g.Count();
  if (s.FirstTrace <= 0) s.FirstTrace = 1;
  if (s.FirstTrace > traces) s.FirstTrace = traces;
  if (s.LastTrace > traces) s.LastTrace = traces;
  // Traces between the two ends of the GPS direction: a whole number of shots, at least one. An
  // increment of 2 with 24 channels gives 48, an increment of 0.4 rounds to 0 and gives 24.
  const std::int32_t shotSpan = std::max(static_cast<std::int32_t>(Round(s.ShotIncrement)) * s.Channels, s.Channels);
  std::int32_t nL = 0;
  if (!s.NonEquidistant) {
    if (s.GeometryMode == 1) {
      const float gap = static_cast<float>(s.Channels - 1) * s.ReceiverIncrement;
      if (std::fabs(s.LastReceiver - s.FirstReceiver - gap) > 1e-6f) {
        Changed("last receiver position in fixed line geometry has been changed");
        s.LastReceiver = s.FirstReceiver + gap;
      }
    } else {
      nL = MovingLineCorrections(s);
    }
  }
  const std::vector<float>& offsets = LineGeometry.NonEquidistantReceiverOffsets;
  // A channel beyond the end of the list gets 0 instead of reading outside it.
  const auto nonEquidistant = [&](std::int32_t v) {
    return static_cast<std::size_t>(v) < offsets.size() ? offsets[static_cast<std::size_t>(v)] : 0.0f;
  };
  // The recorded positions the GPS spread is placed around.
  std::vector<double> px, py;
  // Copies are needed because the loop overwrites ShotX and ShotY, while the direction of a later
  // trace still looks back at the recorded positions of earlier ones.
  if (s.LineDirection == 4) {
    px = g.ShotX;
    py = g.ShotY;
  }
  const auto at = [&](std::int32_t m) { return static_cast<std::size_t>(std::clamp(m, 1, traces) - 1); };
  // An empty profile or a LastTrace below FirstTrace gives no pass and still counts as success.
  // The test of traces also keeps `at` from clamping to the empty range 1 .. 0.
  for (std::int32_t m = s.FirstTrace; m <= s.LastTrace && traces > 0; ++m) {
    const std::int32_t v = (m - s.FirstTrace) % s.Channels;
    // From the second shot on, each first channel turns the fixed spread round. Sign and ends must
    // change together: receivers 0 .. 46 by 2 become 46 .. 0 by -2, covering the same places in
    // reverse.
    if (s.Meandering && s.GeometryMode == 1 && m > s.FirstTrace && v == 0) {
      s.ReceiverIncrement = -s.ReceiverIncrement;
      std::swap(s.FirstReceiver, s.LastReceiver);
    }
    const float inc = s.ReceiverIncrement;
    // The integer division numbers the shots from 0, so the channels of one shot share t: with 24
    // channels and FirstTrace 1, trace 25 is the first of shot 1.
    const double t = s.LineDirection == 4 ? s.ShotStart
                                          : s.ShotStart + static_cast<double>((m - s.FirstTrace) / s.Channels) * s.ShotIncrement;
    double w = 0;
    // A moving line counts receivers from the shot, a fixed line from the origin. In the moving
    // case channel nL jumps the gap: with nL = 5, near side -2 and far side 2, channel 4 lies at t
    // - 2 and channel 5 at t + 2.
    if (s.GeometryMode == 0) {
      if (s.NonEquidistant)
        w = t + nonEquidistant(v);
      else if (v >= nL)
        w = t + (inc >= 0 ? s.RightShotReceiver : s.LeftShotReceiver) + static_cast<double>(v - nL) * inc;
      else
        w = t + s.FirstReceiver + static_cast<double>(v) * inc;
    } else {
      w = s.NonEquidistant ? nonEquidistant(v) : s.FirstReceiver + static_cast<double>(v) * inc;
    }
    const auto i = static_cast<std::size_t>(m - 1);
    double sx = 0, sy = 0, rx = 0, ry = 0;
    switch (s.LineDirection) {
    case 0: sx = t; sy = s.ShotOffset; rx = w; ry = s.ReceiverOffset; break;
    case 1: sx = s.ShotOffset; sy = t; rx = s.ReceiverOffset; ry = w; break;
    case 2: sx = s.ShotOffset; sy = t; rx = w; ry = s.ReceiverOffset; break;
    case 3: sx = t; sy = s.ShotOffset; rx = s.ReceiverOffset; ry = w; break;
    default: {
      // The local direction from the shot one span back (indexes kept on
      // the profile).
      std::size_t from = 0, to = 0;
      // With 24 channels, a span of 48 and FirstTrace 1, trace 60 is channel 11 and looks back to
      // trace 60 - 11 - 48 = 1. Traces within the first span have nothing that far back and share
      // the direction from trace 1 to the span's end.
      if (m > shotSpan) {
        from = at(m - v - (shotSpan / s.Channels) * s.Channels);
        to = at(m);
      } else {
        from = at(1);
        to = at(shotSpan);
      }
      const double phi = VectorAngle(py[to] - py[from], px[to] - px[from]);
      const double x0 = px[at(m)], y0 = py[at(m)];
      // Along-line and cross-line distances are turned into the local direction about the origin
      // first and then moved to the recorded position; the other order would rotate the position
      // too.
      Rotate(phi, s.ShotStart, s.ShotOffset, sx, sy);
      Rotate(phi, w, s.ReceiverOffset, rx, ry);
      sx += x0;
      sy += y0;
      rx += x0;
      ry += y0;
      g.Positions[i] = static_cast<double>(m - 1) * Header.TraceIncrement + ProfileRange.ProfileStart;
      // Rotation keeps lengths, so the offset can be taken in the unrotated frame. The sign
      // follows the sum: a = -3, b = 4 gives 5, while a = -4, b = 3 gives -5.
      const double a = w - s.ShotStart, b = s.ReceiverOffset - s.ShotOffset;
      g.Offsets[i] = (a + b < 0 ? -1 : 1) * std::sqrt(a * a + b * b);
    }
    }
    g.ShotX[i] = sx;
    g.ShotY[i] = sy;
    g.ReceiverX[i] = rx;
    g.ReceiverY[i] = ry;
    g.CmpX[i] = (sx + rx) / 2;
    g.CmpY[i] = (sy + ry) / 2;
  }
  return true;
}

// NonEquidistant and Meandering have no line here, so loading a file leaves them as they are.
std::vector<std::string> StandardGeometryLines(const TStandardGeometrySettings& s) {
  return {std::to_string(s.Channels),
          std::to_string(s.FirstTrace),
          std::to_string(s.LastTrace),
          FormatEditFileReal(s.ShotStart),
          FormatEditFileReal(s.ShotIncrement),
          FormatEditFileReal(s.ShotOffset),
          FormatEditFileReal(s.ReceiverIncrement),
          FormatEditFileReal(s.ReceiverOffset),
          FormatEditFileReal(s.FirstReceiver),
          FormatEditFileReal(s.LeftShotReceiver),
          FormatEditFileReal(s.RightShotReceiver),
          FormatEditFileReal(s.LastReceiver),
          std::to_string(s.GeometryMode),
          std::to_string(s.LineDirection)};
}

bool SaveStandardGeometryFile(const TStandardGeometrySettings& s) {
  const auto name = platform::Dialogs::InputQuery("standard geometry", "enter filename of standard geometry without extension", "");
  if (!name || name->empty()) return true;
  const std::string file = Settings.ProjectDirectory + "/ASCII/" + platform::SafeFileNameComponent(*name) + ".STD";
  if (!platform::WriteTextLines(file, StandardGeometryLines(s))) {
    platform::ShowError("error during opening outputfile " + file);
    return false;
  }
  return true;
}

bool LoadStandardGeometryFile(TStandardGeometrySettings& s, const std::string& fileName) {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(platform::ResolveExisting(fileName), lines)) {
    platform::ShowError("error during opening Inputfile " + fileName);
    return false;
  }
  std::int32_t* integers[] = {&s.Channels, &s.FirstTrace, &s.LastTrace};
  float* reals[] = {&s.ShotStart, &s.ShotIncrement, &s.ShotOffset, &s.ReceiverIncrement, &s.ReceiverOffset,
                    &s.FirstReceiver, &s.LeftShotReceiver, &s.RightShotReceiver, &s.LastReceiver};
  for (std::size_t k = 0; k < lines.size() && k < 14; ++k) {
    const double v = ReadNumber(lines[k]);
    if (k < 3)
      *integers[k] = static_cast<std::int32_t>(v);
    else if (k < 12)
      *reals[k - 3] = static_cast<float>(v);
    else if (k == 12)
      s.GeometryMode = static_cast<std::int32_t>(v);
    else
      s.LineDirection = static_cast<std::int32_t>(v);
  }
  return true;
}
