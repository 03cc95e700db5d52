/*
 * Replaces a file's content by filling a scratch file beside it and renaming that over the target.
 * WriteFileSafely runs the whole chain, and a failure after the scratch file is created removes it
 * again.
 */
#include "platform/SafeRewrite.h"

#include "platform/BinaryFile.h"
#include "platform/FileFaults.h"
#include "platform/Paths.h"

#include <atomic>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string UniqueScratchName(const std::string& target) {
  // The process id keeps programs running at once apart, the atomic counter the threads of this
  // one; the access check passes over names left by an earlier process with the same id.
  static std::atomic<unsigned> counter{0};
  for (;;) {
    std::string name = target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    if (::access(name.c_str(), F_OK) != 0) return name;
  }
}

bool CommitScratchFile(const std::string& scratch, const std::string& target) {
  // Keep the existing spelling of a target found case-blind, so that no twin
  // differing only in case appears.
  std::string resolved = ResolveExisting(target);
  if (!faults::Rename(scratch, resolved)) {
    std::remove(scratch.c_str());
    return false;
  }
  return true;
}

bool WriteFileSafely(const std::string& target, std::string_view bytes, int mode) {
  // Built from the resolved target, so that scratch file and target share a folder: a rename
  // cannot cross file systems.
  std::string scratch = UniqueScratchName(ResolveExisting(target));
  TBinaryFile f(scratch);
  if (!f.Create(1)) return false;
  if (mode >= 0 && ::chmod(scratch.c_str(), static_cast<mode_t>(mode)) != 0) {
    f.Close();
    std::remove(scratch.c_str());
    return false;
  }
  bool ok = f.WriteBytes(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  f.Close();
  ok = ok && f.IOResult() == 0;
  if (!ok) {
    std::remove(scratch.c_str());
    return false;
  }
  return CommitScratchFile(scratch, target);
}

} // namespace platform
