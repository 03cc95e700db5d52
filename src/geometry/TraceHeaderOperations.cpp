/*
 * Rewrites the trace headers of a profile file according to one named operation.
 * ApplyTraceHeaderOperation resolves the name, opens a THeaderRewriteFrame and lets a
 * TOperationRun change the headers between reading and writing. Operations that need no more than
 * the current trace and a memory of earlier ones go through StreamTraces; those that need the
 * whole line change all headers in memory first and go through RewriteAll. The Header globals and
 * TraceHeaderOptions feed both ways, and the globals are put back when a pass or the commit fails.
 */
#include "geometry/TraceHeaderOperations.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "geometry/GridConversionStep.h"
#include "geometry/HeaderRewriteFrame.h"
#include "geometry/OffsetCorrection.h"
#include "geometry/TopographyImport.h"
#include "geometry/TraceHeaderOptions.h"
#include "geometry/TracePositions.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "processing/Topography3D.h"
#include "processing/VspCorridorStack.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

using THeaders = std::vector<TTraceHeaderRecord>;

char FirstUpper(const std::string& s) {
  return s.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
}

// Has to run after the shot and receiver have their final values, since the midpoint does not
// follow by itself. Shot 10 and receiver 4 give 4 + 6 * 0.5 = 7.
void Midpoints(TTraceHeaderRecord& h) {
  const double rx = h.ReceiverX, ry = h.ReceiverY, sx = h.ShotX, sy = h.ShotY;
  h.CmpX = rx + (sx - rx) * 0.5;
  h.CmpY = ry + (sy - ry) * 0.5;
}

bool IsPositionOperation(const std::string& op) { return op == "fileheader 3D" || op == "circle"; }

// Operations that need the headers of other traces than the current one.
bool NeedsAllHeaders(const std::string& op) {
  // Must agree with the branches of ApplyToAll: a name added here without a branch there would be
  // handled as a scan-direction run.
  return op == "smooth xy-receiver coordinates" || op == "smooth z-receiver coordinates" ||
         op == "generate scandirection" || op == "get ensemble/scandir.from coord." ||
         op == "correct for offset in profile direction" || op == "project on x-coord.";
}

// A new operation has to be entered here as well as in its branch, or Canonical turns it into
// "fileheader". Grid conversions are recognised by IsGridConversion instead.
const char* const kKnownOperations[] = {"fileheader",
                                        "fileheader 3D",
                                        "circle",
                                        "calculate distancies",
                                        "project on x-coord.",
                                        "EnsembleNo",
                                        "insert markers",
                                        "exchange xy-coordinates",
                                        "exchange rec. -> distance",
                                        "subtract constant value",
                                        "multiply by constant value",
                                        "CopyCMPCoordToShotRecCoord",
                                        "smooth xy-receiver coordinates",
                                        "smooth z-receiver coordinates",
                                        "correct lateral offset",
                                        "generate scandirection",
                                        "get ensemble/scandir.from coord.",
                                        "correct for offset in profile direction"};

std::string Canonical(const std::string& op) {
  if (IsGridConversion(op)) return op;
  for (const char* k : kKnownOperations)
    if (op == k) return op;
  return "fileheader";
}

// Gives no value both on cancel and on text that does not parse; only the second shows a message.
// The caller decides whether that stops the operation.
std::optional<double> AskNumber(const std::string& caption, const std::string& prompt) {
  const std::optional<std::string> text = platform::Dialogs::InputQuery(caption, prompt, "");
  if (!text) return std::nullopt;
  long double v = 0;
  if (!platform::ParseFloat(*text, v, true)) {
    platform::ShowError("'" + *text + "' is not a valid number");
    return std::nullopt;
  }
  return static_cast<double>(v);
}

// State of one operation over one profile. Prepare comes first, then either ApplyToAll once or
// ApplyToTrace for traces 1 to TraceCount in ascending order, and Finish after the commit. Members
// carry values from trace to trace, so each pass needs a fresh object.
class TOperationRun {
public:
  // conversion_ is built from the member op_, which therefore has to stay declared before it.
  TOperationRun(std::string op, float p1, float p2, float p3, float p4)
      : op_(std::move(op)), p1_(p1), p2_(p2), p3_(p3), p4_(p4), conversion_(op_) {}

  // Without a factor the operation stops; without a start distance it goes on with the
  // DistanceOffset already set.
  bool Prepare() {
    if (op_ == "multiply by constant value") {
      const auto f = AskNumber("multiplication factor", "enter multiplication factor");
      if (!f) return false;
      factor_ = *f;
    } else if (op_ == "project on x-coord.") {
      const auto d = AskNumber("start distance", "enter start distance");
      if (d) TraceHeaderOptions.DistanceOffset = static_cast<float>(*d);
    }
    return true;
  }

  // The whole-profile operations that work on all headers at once.
  bool ApplyToAll(THeaders& h) {
    if (op_ == "correct for offset in profile direction") {
      if (!CorrectOffsetAlongProfile(h, {p2_, p3_, p1_, p4_})) return false;
      AppendOffsetCorrectionStep();
    } else if (op_ == "smooth xy-receiver coordinates" || op_ == "smooth z-receiver coordinates") {
      Smooth(h);
    } else if (op_ == "project on x-coord.") {
      ProjectOnX(h);
    } else {
      ScanDirections(h);
    }
    return true;
  }

  // Trace 1 is seeded with its own ensemble number so that it does not count as a change.
  // previousEnsemble_ moves on only after the operation, because Position and Distances compare
  // with the trace before.
  bool ApplyToTrace(std::int32_t i, TTraceHeaderRecord& h) {
    if (i == 1) previousEnsemble_ = h.EnsembleNumber;
    if (op_ == "fileheader" || IsPositionOperation(op_)) {
      Position(i, h);
    } else if (IsGridConversion(op_)) {
      TCoordinatePair receiver{h.ReceiverX, h.ReceiverY}, shot{h.ShotX, h.ShotY};
      if (!conversion_.Convert(i, receiver, shot)) return false;
      h.ShotX = shot.X;
      h.ShotY = shot.Y;
      h.ReceiverX = receiver.X;
      h.ReceiverY = receiver.Y;
      Midpoints(h);
    } else if (op_ == "calculate distancies") {
      Distances(i, h);
    } else {
      Simple(i, h);
    }
    previousEnsemble_ = h.EnsembleNumber;
    return true;
  }

  bool WritesParameterFile() const {
    return conversion_.WritesParameterFile() || op_ == "correct for offset in profile direction";
  }

  // Called only after a successful commit, so a failed run leaves the stored distance alone.
  // previousD_ then belongs to the last trace.
  void Finish() {
    if (op_ == "calculate distancies") TraceHeaderOptions.LastCalculatedDistance = previousD_;
  }

private:
  void Position(std::int32_t i, TTraceHeaderRecord& h) {
    double x = 0, y = 0, d = 0;
    if (op_ == "circle") {
      // p1 is the radius, p2 and p3 the centre. With four traces, trace 1 lies at (p2 + p1, p3)
      // and trace 4 at (p2, p3 + p1). The distance does not follow the arc but grows by
      // TraceIncrement per trace.
      const float angle = static_cast<float>(2 * std::numbers::pi * i / Header.TraceCount);
      x = p2_ + p1_ * std::sin(angle);
      y = p3_ + p1_ * std::cos(angle);
      d = (i - 1) * static_cast<double>(Header.TraceIncrement);
    } else {
      std::int32_t line = 1, n = i;
      const bool threeD = op_ == "fileheader 3D";
      if (threeD) {
        // Traces count from 1 within each ensemble, whose number serves as the line. Ensembles 5,
        // 5, 6 give n = 1, 2, 1. Only neighbouring traces are compared, so the traces of one line
        // must lie together.
        if (i > 1 && h.EnsembleNumber != previousEnsemble_) inEnsemble_ = 0;
        n = ++inEnsemble_;
        line = h.EnsembleNumber;
      }
      const TTracePosition p = ComputeTracePositionFromHeader(n, line, Header.ProfileDirection,
                                                              Header.ProfileConstantDirection, threeD);
      if (p.Computed) h.ScanDirection = p.ScanDirection;
      x = p.X;
      y = p.Y;
      d = p.Distance;
    }
    const std::int32_t type = Header.DataType;
    const bool y_profile = FirstUpper(Header.ProfileDirection) == 'Y';
    const double shotFirst = Header.ShotPosition, shotSecond = Header.ShotLateralOffset;
    // Outside types 1, 2, 5 and 6 the shot moves with the receiver, SRDistance further along the
    // profile direction. In those four types every trace gets the same shot from the file header.
    if (type != 1 && type != 2 && type != 5 && type != 6) {
      h.ShotX = y_profile ? x : x + Header.SRDistance;
      h.ShotY = y_profile ? y + Header.SRDistance : y;
      h.ReceiverX = x;
      h.ReceiverY = y;
    } else if (FirstUpper(Header.ProfileDirection) == 'X' || type == 5 || type == 6) {
      h.ShotX = shotFirst;
      h.ShotY = shotSecond;
      h.ReceiverX = x;
      h.ReceiverY = y;
    } else {
      // Position means y and lateral offset means x here, so the shot pair and the computed trace
      // position are both swapped.
      h.ShotX = shotSecond;
      h.ShotY = shotFirst;
      h.ReceiverX = y;
      h.ReceiverY = x;
    }
    Midpoints(h);
    h.Distance = d;
  }

  // Types 1, 5, 6 and 7 take a receiver coordinate itself as the distance. The others add up the
  // path from receiver to receiver, starting at DistanceOffset on trace 1 and, for type 3, again
  // at each new ensemble. Offset 10 with receivers (0,0) and (3,4) gives 10 and 10 + 5 = 15.
  void Distances(std::int32_t i, TTraceHeaderRecord& h) {
    const bool useZ = TraceHeaderOptions.CalculateDistanciesUseZCoordinate;
    const std::int32_t type = Header.DataType;
    const double x = h.ReceiverX, y = h.ReceiverY, z = h.ReceiverZ;
    double d = 0;
    if (type == 1) {
      d = x;
    } else if (type == 5 || type == 6 || type == 7) {
      d = useZ ? z : y;
    } else if (i == 1 || (type == 3 && h.EnsembleNumber != previousEnsemble_)) {
      d = TraceHeaderOptions.DistanceOffset;
    } else {
      const double dx = x - px_, dy = y - py_, dz = useZ ? z - pz_ : 0;
      d = previousD_ + std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    h.Distance = d;
    px_ = x;
    py_ = y;
    pz_ = z;
    previousD_ = d;
  }

  void Simple(std::int32_t i, TTraceHeaderRecord& h) {
    if (op_ == "EnsembleNo") {
      // The first ten traces share ensemble 1 whatever their shots are. The saved shot still
      // follows them, so trace 11 is compared with trace 10.
      if (i <= 10) {
        counter_ = 1;
      } else if (h.ShotX != savedShotX_ || h.ShotY != savedShotY_) {
        ++counter_;
      }
      h.EnsembleNumber = counter_;
      savedShotX_ = h.ShotX;
      savedShotY_ = h.ShotY;
    } else if (op_ == "insert markers") {
      if (i == 1 || i == Header.TraceCount) h.Marker = 1;
    } else if (op_ == "exchange xy-coordinates") {
      const double rx = h.ReceiverX, sx = h.ShotX, cx = h.CmpX;
      h.ReceiverX = h.ReceiverY;
      h.ReceiverY = rx;
      h.ShotX = h.ShotY;
      h.ShotY = sx;
      h.CmpX = h.CmpY;
      h.CmpY = cx;
    } else if (op_ == "exchange rec. -> distance") {
      // The distance has to take ReceiverX before the shot overwrites it. Receiver, shot and
      // midpoint coincide afterwards.
      h.Distance = h.ReceiverX;
      h.ReceiverX = h.ShotX;
      h.ReceiverY = h.ShotY;
      Midpoints(h);
    } else if (op_ == "subtract constant value") {
      h.ReceiverX = h.ReceiverX - p2_;
      h.ShotX = h.ShotX - p2_;
      h.ReceiverY = h.ReceiverY - p3_;
      h.ShotY = h.ShotY - p3_;
      Midpoints(h);
    } else if (op_ == "multiply by constant value") {
      h.ReceiverX = h.ReceiverX * factor_;
      h.ReceiverY = h.ReceiverY * factor_;
      h.ShotX = h.ShotX * factor_;
      h.ShotY = h.ShotY * factor_;
      Midpoints(h);
    } else if (op_ == "CopyCMPCoordToShotRecCoord") {
      h.ReceiverX = h.CmpX;
      h.ShotX = h.CmpX;
      h.ReceiverY = h.CmpY;
      h.ShotY = h.CmpY;
    } else if (op_ == "correct lateral offset") {
      // Puts the receiver on the x axis at its full distance from the shot, on the side where it
      // was. Shot (0,0) and receiver (-3,4) give d = 5 and ReceiverX = -5; equal x values go to
      // the positive side.
      const double dx = h.ReceiverX - h.ShotX, dy = h.ReceiverY - h.ShotY;
      const double d = std::sqrt(dx * dx + dy * dy);
      h.ReceiverX = h.ReceiverX >= h.ShotX ? h.ShotX + d : h.ShotX - d;
      h.ReceiverY = 0;
      h.ShotY = 0;
    }
  }

  // Running mean over up to p1 traces on either side. The sums read an unchanged copy, otherwise
  // already smoothed traces would flow into the next means.
  void Smooth(THeaders& h) {
    const THeaders original = h;
    const auto n = static_cast<std::int32_t>(h.size());
    const std::int32_t w = std::max<std::int32_t>(platform::Round32(p1_), 0);
    const bool xy = op_ == "smooth xy-receiver coordinates";
    const bool shots = Header.DataType == 0;
    for (std::int32_t i = 0; i < n; ++i) {
      // The window is cut at the ends and c counts what is left: with five traces and w = 2, index
      // 0 averages 3 values and index 2 averages 5.
      const std::int32_t from = std::max(i - w, 0), to = std::min(i + w, n - 1);
      double rx = 0, ry = 0, rz = 0, sx = 0, sy = 0, sz = 0;
      for (std::int32_t k = from; k <= to; ++k) {
        const TTraceHeaderRecord& o = original[static_cast<std::size_t>(k)];
        rx += o.ReceiverX;
        ry += o.ReceiverY;
        rz += o.ReceiverZ;
        sx += o.ShotX;
        sy += o.ShotY;
        sz += o.ShotZ;
      }
      const double c = to - from + 1;
      TTraceHeaderRecord& t = h[static_cast<std::size_t>(i)];
      if (xy) {
        t.ReceiverX = rx / c;
        t.ReceiverY = ry / c;
        if (shots) {
          t.ShotX = sx / c;
          t.ShotY = sy / c;
        }
      } else {
        t.ReceiverZ = rz / c;
        if (shots) t.ShotZ = sz / c;
      }
    }
  }

  // Direction 2 means that x agrees with a neighbour's, 1 that y does, 0 neither; x is tested
  // first. The ensemble number rises when the agreeing coordinate jumps from the previous trace.
  // Receivers (0,0), (1,0), (0,1), (1,1) get direction 1 throughout and ensembles 1, 1, 2, 2.
  // Needs at least one header.
  void ScanDirections(THeaders& h) {
    const auto n = static_cast<std::int32_t>(h.size());
    // The second trace stands in for the missing predecessor of the first. Starting from the first
    // trace itself would make x agree and force direction 2.
    double prevX = h[n > 1 ? 1 : 0].ReceiverX, prevY = h[n > 1 ? 1 : 0].ReceiverY;
    std::int32_t counter = 1;
    const THeaders original = h;
    for (std::int32_t i = 0; i < n; ++i) {
      const TTraceHeaderRecord& o = original[static_cast<std::size_t>(i)];
      const double x = o.ReceiverX, y = o.ReceiverY;
      double nextX = 0, nextY = 0;
      if (i + 1 < n) {
        nextX = original[static_cast<std::size_t>(i + 1)].ReceiverX;
        nextY = original[static_cast<std::size_t>(i + 1)].ReceiverY;
      } else {
        nextX = x + (x - prevX);
        nextY = y + (y - prevY);
      }
      std::int32_t dir = 0;
      if (std::fabs(x - nextX) <= 1e-6 || std::fabs(x - prevX) <= 1e-6)
        dir = 2;
      else if (std::fabs(y - nextY) <= 1e-6 || std::fabs(y - prevY) <= 1e-6)
        dir = 1;
      if ((dir == 1 && y != prevY) || (dir == 2 && x != prevX)) ++counter;
      TTraceHeaderRecord& t = h[static_cast<std::size_t>(i)];
      t.ScanDirection = dir;
      t.EnsembleNumber = counter;
      prevX = x;
      prevY = y;
    }
  }

  // Lays the receivers out along x by their path length. Receivers (0,0), (3,4), (3,10) from
  // offset 0 become x = 0, 5, 11. Shots need a second loop because their reference is known only
  // after all receivers have been seen.
  void ProjectOnX(THeaders& h) {
    double d = 0, px = 0, py = 0;
    double refS = 0, refD = 0, refX = 0, refY = 0;
    for (std::size_t k = 0; k < h.size(); ++k) {
      TTraceHeaderRecord& t = h[k];
      const double x = t.ReceiverX, y = t.ReceiverY;
      d = k == 0 ? TraceHeaderOptions.DistanceOffset : d + std::hypot(x - px, y - py);
      t.Distance = d;
      const double s = std::hypot(t.ShotX - x, t.ShotY - y);
      // The reference is the receiver closest to the shot of its own trace, kept with its original
      // coordinates; on a tie the earlier trace stays.
      if (k == 0 || s < refS) {
        refS = s;
        refD = d;
        refX = x;
        refY = y;
      }
      px = x;
      py = y;
      t.ReceiverX = d;
      t.ReceiverY = 0;
    }
    for (TTraceHeaderRecord& t : h) {
      // Each shot keeps its straight distance from the reference, on the side given by the sign of
      // dx + dy. With reference (3,4) at distance 5, a shot at (4,4) lands on 5 + 1 = 6 and one at
      // (3,2) on 5 - 2 = 3.
      const double dx = t.ShotX - refX, dy = t.ShotY - refY;
      t.ShotX = SignOf(static_cast<float>(dx + dy)) * std::hypot(dx, dy) + refD;
      t.ShotY = 0;
    }
  }

  std::string op_;
  float p1_, p2_, p3_, p4_;
  TGridConversionRun conversion_;
  double factor_ = 1;
  std::int32_t previousEnsemble_ = 0, inEnsemble_ = 0, counter_ = 1;
  double savedShotX_ = 0, savedShotY_ = 0;
  double px_ = 0, py_ = 0, pz_ = 0, previousD_ = 0;
};

// One pass: read, change, write, trace by trace.
bool StreamTraces(THeaderRewriteFrame& frame, TOperationRun& run) {
  for (std::int32_t i = 1; i <= Header.TraceCount; ++i) {
    if (!frame.Read(i)) return false;
    if (!run.ApplyToTrace(i, TraceIo.TraceHeader())) return false;
    if (!frame.Write()) return false;
  }
  return true;
}

// Headers changed as a whole first, then written with their samples.
bool RewriteAll(THeaderRewriteFrame& frame, TOperationRun& run) {
  THeaders headers;
  if (!frame.ReadAllHeaders(headers) || !run.ApplyToAll(headers)) return false;
  for (std::int32_t i = 1; i <= Header.TraceCount; ++i) {
    // This second read brings the trace back with its samples; its header is then replaced by the
    // changed one. Traces count from 1, the vector from 0.
    if (!frame.Read(i)) return false;
    TraceIo.TraceHeader() = headers[static_cast<std::size_t>(i - 1)];
    if (!frame.Write()) return false;
  }
  return true;
}

} // namespace

void ApplyTraceHeaderOperation(const std::string& fileName, const std::string& operation, bool& failed,
                               float p1, float p2, float p3, float p4) {
  // Starts as failed so that every early return reports it; only the end of a complete run clears
  // it.
  failed = true;
  const std::string op = Canonical(operation);
  THeaderRewriteFrame frame;
  if (!frame.Open(fileName)) return;
  TOperationRun run(op, p1, p2, p3, p4);
  if (!run.Prepare()) return;
  const THeaderGlobals before = Header;
  const bool done = NeedsAllHeaders(op) ? RewriteAll(frame, run) : StreamTraces(frame, run);
  if (!done) {
    Header = before;
    frame.Abandon();
    return;
  }
  if (!frame.Commit(run.WritesParameterFile())) {
    Header = before;
    return;
  }
  run.Finish();
  failed = false;
}

void ConnectTraceHeaderOperationHooks() {
  VspCorridorStackHooks.CoordinatesFromFileHeader = [](const std::string& dataFile, bool& failed) {
    // The name of the parameter file is switched to that of dataFile for this call and put back
    // whether the operation fails or not.
    const std::string fourth = Header.FourthParameterFileName;
    Header.FourthParameterFileName = ParameterFileNameOf(dataFile);
    ApplyTraceHeaderOperation(dataFile, "fileheader", failed);
    Header.FourthParameterFileName = fourth;
  };
  // The projection of the topography correction onto the line's axis.
  TopographyProjectionHooks.HeaderOperation = [](const std::string& dataFile, const std::string& operation,
                                                 double distanceOffset, bool& failed) {
    // distanceOffset is lent to the shared option for one call, and the previous start distance
    // returns afterwards.
    const float offset = TraceHeaderOptions.DistanceOffset;
    TraceHeaderOptions.DistanceOffset = static_cast<float>(distanceOffset);
    ApplyTraceHeaderOperation(dataFile, operation, failed);
    TraceHeaderOptions.DistanceOffset = offset;
  };
  TopographyProjectionHooks.ImportElevations = [](const std::string& dataFile, const std::string& topographyFile,
                                                  bool& failed) {
    TTopographyOptions o;
    o.UseHeaderX = o.UpdateReceiverZ = o.UpdateShotZ = true;
    ImportTopography(failed, dataFile, topographyFile, o);
  };
}
