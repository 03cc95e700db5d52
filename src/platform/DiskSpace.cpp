/*
 * Reports the space available to an unprivileged process on the filesystem of a path, unless an
 * override is set.
 */
#include "platform/DiskSpace.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace platform {
namespace {
bool gOverridden = false;
// The separate flag lets an override of nullopt differ from having no override.
std::optional<std::uint64_t> gOverride;
} // namespace

std::optional<std::uint64_t> FreeSpaceBytes(const std::string& path) {
  if (gOverridden) return gOverride;
  if (path.empty()) return std::nullopt;
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  if (ec) return std::nullopt;
  while (!p.empty() && !fs::exists(p, ec)) {
    fs::path parent = p.parent_path();
    // The root is its own parent, so the climb ends there.
    if (parent == p) break;
    p = parent;
  }
  auto info = fs::space(p, ec);
  if (ec) return std::nullopt;
  return info.available;
}

void SetFreeSpaceOverride(std::optional<std::uint64_t> bytes) {
  gOverridden = true;
  gOverride = bytes;
}

void ClearFreeSpaceOverride() {
  gOverridden = false;
  gOverride.reset();
}

} // namespace platform
