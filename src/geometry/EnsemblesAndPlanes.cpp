/*
 * Renumbers the ensembles of a profile or projects its shot and receiver positions onto a
 * coordinate plane. Both operations load all trace headers through a rewrite frame, change them in
 * memory and hand them to one routine that writes them back trace by trace and commits at the end.
 * A failing step returns false before the commit is reached.
 */
#include "geometry/EnsemblesAndPlanes.h"

#include "datafile/FileHeader.h"
#include "geometry/HeaderRewriteFrame.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"

#include <cmath>
#include <vector>

namespace {

using THeaders = std::vector<TTraceHeaderRecord>;

// Marker 0 stands for no marker, and values above 100 refer to a comment text. The rules that
// count traces instead of markers fall to the default.
bool CountsMarker(TEnsembleRule rule, std::int32_t marker) {
  switch (rule) {
  case TEnsembleRule::DistanceMarkers:
    return marker != 0 && marker <= 100;
  case TEnsembleRule::CommentMarkers:
    return marker > 100;
  case TEnsembleRule::ConstructionChangeMarkers: {
    if (marker <= 100) return false;
    std::string text;
    ReadCommentMarkerText(text, marker);
    return text == Settings.ConstructionChangeMarker;
  }
  default:
    return false;
  }
}

int SignOfDifference(float d) { return d > 0 ? 1 : d < 0 ? -1 : 0; }

bool Rewrite(THeaderRewriteFrame& frame, const THeaders& headers) {
  for (std::int32_t i = 1; i <= static_cast<std::int32_t>(headers.size()); ++i) {
    // Reading first brings the trace's record into the shared buffer, so that only its header is
    // replaced before the record is written.
    if (!frame.Read(i)) return false;
    TraceIo.TraceHeader() = headers[static_cast<std::size_t>(i - 1)];
    if (!frame.Write()) return false;
  }
  return frame.Commit(false);
}

} // namespace

bool NumberEnsembles(const std::string& fileName, TEnsembleRule rule, std::int32_t nrTraces) {
  if (rule == TEnsembleRule::Equidistant && nrTraces < 1) {
    platform::ShowError("nr. traces must be at least 1");
    return false;
  }
  THeaderRewriteFrame frame;
  THeaders h;
  if (!frame.Open(fileName) || !frame.ReadAllHeaders(h)) return false;
  const auto n = static_cast<std::int32_t>(h.size());
  std::int32_t ensemble = 0;
  // Three components number traces 1 to 7 as ensembles 1, 1, 1, 2, 2, 2, 3; equidistant with 4
  // traces starts ensemble 2 at trace 5. With markers, the marked trace opens the new ensemble,
  // traces before the first mark carry 0, and a mark on the last trace opens none.
  for (std::int32_t i = 1; i <= n; ++i) {
    TTraceHeaderRecord& t = h[static_cast<std::size_t>(i - 1)];
    if (rule == TEnsembleRule::ThreeComponents) {
      t.FieldRecordNumber = (i - 1) % 3 + 1;
      if ((i - 1) % 3 == 0) ++ensemble;
    } else if (rule == TEnsembleRule::Equidistant) {
      if ((i - 1) % nrTraces == 0) ++ensemble;
    } else if (i < n && CountsMarker(rule, t.Marker)) {
      ++ensemble;
    }
    t.EnsembleNumber = ensemble;
  }
  return Rewrite(frame, h);
}

void ProjectShotReceiverPair(double& shotX, double& shotY, double& shotZ, std::int32_t mode,
                             double& receiverZ, double& receiverY, double& receiverX) {
  const float dx = static_cast<float>(shotX - receiverX);
  const float dy = static_cast<float>(shotY - receiverY);
  const float dz = static_cast<float>(shotZ - receiverZ);
  const float d3 = std::sqrt(dx * dx + dy * dy + dz * dz);
  const float second = mode == 1 ? dy : dz;
  const float d2 = std::sqrt(dx * dx + second * second);
  // Each end moves by half the length lost in the projection. In mode 1, differences of 4, 0 and 3
  // in x, y and z give d3 = 5, d2 = 4 and f = 0.5, so x grows apart to 5. The opposite moves leave
  // the midpoint within the plane unchanged.
  const float f = (d3 - d2) / 2;
  const float g = dx == 0 ? 0.0f : std::atan(std::fabs(second) / std::fabs(dx));
  const int sx = SignOfDifference(dx), s2 = SignOfDifference(second);
  const double moveX = sx * f * std::cos(g), move2 = s2 * f * std::sin(g);
  shotX += moveX;
  receiverX -= moveX;
  if (mode == 1) {
    shotY += move2;
    receiverY -= move2;
    shotZ = receiverZ = 0;
  } else {
    shotZ += move2;
    receiverZ -= move2;
    shotY = receiverY = 0;
  }
}

bool ProjectProfileOntoPlane(const std::string& fileName, std::int32_t mode) {
  // Asked before the file is opened, so declining leaves it untouched.
  const std::string question = mode == 2 ? "you want to project the y-coordinates onto the xz-plane"
                                         : "you want to project the z-coordinates onto the xy-plane";
  if (platform::Dialogs::MessageDlg(question, platform::TMsgDlgType::Confirmation, platform::mbOKCancel) !=
      platform::mrOk)
    return false;
  THeaderRewriteFrame frame;
  THeaders h;
  if (!frame.Open(fileName) || !frame.ReadAllHeaders(h)) return false;
  for (TTraceHeaderRecord& t : h) {
    double sx = t.ShotX, sy = t.ShotY, sz = t.ShotZ, rx = t.ReceiverX, ry = t.ReceiverY, rz = t.ReceiverZ;
    ProjectShotReceiverPair(sx, sy, sz, mode, rz, ry, rx);
    t.ShotX = sx;
    t.ShotY = sy;
    t.ShotZ = sz;
    t.ReceiverX = rx;
    t.ReceiverY = ry;
    t.ReceiverZ = rz;
  }
  return Rewrite(frame, h);
}
