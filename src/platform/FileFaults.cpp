/*
 * Puts a hook in front of file operations so that a test can make them fail. Injected asks the
 * hook before the system call, so an injected failure leaves the disk untouched, and it sets errno
 * as a real failure would. Opening has its own hook, which returns the error number itself, with 0
 * meaning to go ahead.
 */
#include "platform/FileFaults.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform::faults {

namespace {

TFaultHook& Hook() {
  static TFaultHook hook;
  return hook;
}

} // namespace

bool Injected(TFileOp op, const std::string& path) {
  const TFaultHook& hook = Hook();
  // With no hook installed the operation goes ahead.
  if (hook && hook(op, path)) {
    errno = op == TFileOp::DataWrite ? ENOSPC : EIO;
    return true;
  }
  return false;
}

void SetFaultHook(TFaultHook hook) { Hook() = std::move(hook); }

namespace {

TOpenFaultHook& OpenHook() {
  static TOpenFaultHook hook;
  return hook;
}

} // namespace

void SetOpenFaultHook(TOpenFaultHook hook) { OpenHook() = std::move(hook); }

int InjectedOpenError(const std::string& path, bool writing) {
  const TOpenFaultHook& hook = OpenHook();
  return hook ? hook(path, writing) : 0;
}

// Repeats after partial writes and interruptions. On failure some bytes may already be in the
// file.
bool WriteAll(int fd, const void* bytes, std::size_t count, const std::string& path) {
  if (Injected(TFileOp::Write, path)) return false;
  const char* p = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t n = ::write(fd, p, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

bool Sync(int fd, const std::string& path) {
  if (Injected(TFileOp::Sync, path)) return false;
  return ::fsync(fd) == 0;
}

bool SyncPath(const std::string& path) {
  // fsync works on the file rather than the descriptor's own writes, so a fresh read-only one will
  // do.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = Sync(fd, path);
  ::close(fd);
  return ok;
}

bool Link(const std::string& from, const std::string& to) {
  // The hook is given the target name, not the source; Rename does the same.
  if (Injected(TFileOp::Link, to)) return false;
  return ::link(from.c_str(), to.c_str()) == 0;
}

bool Rename(const std::string& from, const std::string& to) {
  if (Injected(TFileOp::Rename, to)) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace platform::faults
