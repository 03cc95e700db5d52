/*
 * Converts coordinate pairs with PROJ, either through one projection definition or between two
 * coordinate systems. Open and OpenBetween first drop the earlier state, then build a context and
 * a handle; Forward and Inverse both run through Transform, which needs that handle. Callers work
 * in degrees on a geographic side, and failures return false with the reason in error_.
 */
#include "platform/Projection.h"

#include <proj.h>

#include <cmath>
#include <vector>

namespace platform {

struct TProjection::TState {
  PJ_CONTEXT* Context = nullptr;
  PJ* Handle = nullptr;
  bool Angular = false; // a bare projection: geographic side in radians
};

namespace {

// PROJ's own data folders, so that setting our folder does not hide proj.db.
std::vector<std::string> DefaultSearchPaths() {
  std::vector<std::string> paths;
  const PJ_INFO info = proj_info();
  const std::string all = info.searchpath ? info.searchpath : "";
  std::string part;
  // The added ";" flushes the last folder: "/a:/b" gives "/a" and "/b", and empty parts are
  // dropped.
  for (char c : all + ";") {
    if (c == ';' || c == ':') {
      if (!part.empty()) paths.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  return paths;
}

} // namespace

TProjection::TProjection() : state_(std::make_unique<TState>()) {}

TProjection::~TProjection() { Close(); }

bool TProjection::IsOpen() const { return state_->Handle != nullptr; }

void TProjection::Close() {
  // The handle was created in the context, so it goes first; the nulls set below make a second
  // Close harmless.
  if (state_->Handle) proj_destroy(state_->Handle);
  if (state_->Context) proj_context_destroy(state_->Context);
  state_->Handle = nullptr;
  state_->Context = nullptr;
}

void TProjection::TakeError(const std::string& fallback) {
  const int code = state_->Context ? proj_context_errno(state_->Context) : 0;
  const char* text = code ? proj_context_errno_string(state_->Context, code) : nullptr;
  error_ = text ? text : fallback;
}

bool TProjection::Open(const std::string& definition, const std::string& searchFolder) {
  Close();
  error_.clear();
  state_->Context = proj_context_create();
  proj_log_level(state_->Context, PJ_LOG_NONE); // its text reaches the user through ErrorText
  std::vector<std::string> paths;
  // The caller's folder comes first and so wins over PROJ's own.
  if (!searchFolder.empty()) paths.push_back(searchFolder);
  for (const std::string& p : DefaultSearchPaths())
    paths.push_back(p);
  // These pointers refer into the strings of paths, which must not change until the call below.
  std::vector<const char*> raw;
  for (const std::string& p : paths)
    raw.push_back(p.c_str());
  proj_context_set_search_paths(state_->Context, static_cast<int>(raw.size()), raw.data());
  state_->Handle = proj_create(state_->Context, definition.c_str());
  if (!state_->Handle) {
    // The error must be read before Close destroys the context that holds it.
    TakeError("unknown projection " + definition);
    Close();
    return false;
  }
  state_->Angular = proj_angular_input(state_->Handle, PJ_FWD) != 0;
  return true;
}

bool TProjection::OpenBetween(const std::string& source, const std::string& target) {
  Close();
  error_.clear();
  state_->Context = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(state_->Context, source.c_str(), target.c_str(), nullptr);
  if (raw) {
    // Fixes the axis order to longitude, latitude or easting, northing, whatever the systems
    // define; the result is a new object, so raw is freed separately.
    state_->Handle = proj_normalize_for_visualization(state_->Context, raw);
    proj_destroy(raw);
  }
  if (!state_->Handle) {
    TakeError("no conversion from " + source + " to " + target);
    Close();
    return false;
  }
  // This handle already takes and gives degrees, so Transform must not convert them.
  state_->Angular = false;
  return true;
}

bool TProjection::Transform(bool forward, double a, double b, double& outA, double& outB) {
  if (!state_->Handle) {
    error_ = "projection not initialised";
    return false;
  }
  // Only the geographic side is angular: forward input 180 becomes pi, while inverse results are
  // turned back to degrees below.
  const bool angularIn = state_->Angular && forward;
  PJ_COORD c = proj_coord(angularIn ? proj_torad(a) : a, angularIn ? proj_torad(b) : b, 0, 0);
  // The handle's error persists between calls; without the reset, one bad point would fail the
  // next good one.
  proj_errno_reset(state_->Handle);
  const PJ_COORD r = proj_trans(state_->Handle, forward ? PJ_FWD : PJ_INV, c);
  double u = r.xy.x, v = r.xy.y;
  if (state_->Angular && !forward) {
    u = proj_todeg(u);
    v = proj_todeg(v);
  }
  // PROJ marks a failed point with infinite coordinates, so these are checked too; outA and outB
  // then stay untouched.
  if (proj_errno(state_->Handle) != 0 || !std::isfinite(u) || !std::isfinite(v)) {
    const int code = proj_errno(state_->Handle);
    const char* text = code ? proj_context_errno_string(state_->Context, code) : nullptr;
    error_ = text ? text : "point outside the projection";
    return false;
  }
  outA = u;
  outB = v;
  return true;
}

bool TProjection::Forward(double lonOrX, double latOrY, double& x, double& y) {
  return Transform(true, lonOrX, latOrY, x, y);
}

bool TProjection::Inverse(double x, double y, double& lonOrX, double& latOrY) {
  return Transform(false, x, y, lonOrX, latOrY);
}

void TProjection::ForgetInitFiles() { proj_cleanup(); }

} // namespace platform
