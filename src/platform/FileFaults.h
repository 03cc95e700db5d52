// The writes, fsyncs, links and renames of the profile commit go through
// here, so that a test can make any one of them fail (or end the process at
// it) and check what a crash or a full disk would leave behind. Without a
// hook installed every call is the plain system call.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace platform::faults {

// DataWrite is a write of a data file's records (TBinaryFile); failing it
// stands for a full disk.
enum class TFileOp { Write, Sync, Link, Rename, DataWrite };

// Asked before each operation with the file it writes or syncs, or the new
// name a link or rename makes; true makes it fail (errno EIO) without doing it.
using TFaultHook = std::function<bool(TFileOp op, const std::string& path)>;

// Installs hook (an empty one switches faults off again).
void SetFaultHook(TFaultHook hook);

// True when the hook fails op on path now (errno is then ENOSPC for a
// DataWrite, EIO for the others).
bool Injected(TFileOp op, const std::string& path);

// The opening of a file (TBinaryFile) by name: the hook gets the path and
// whether the file is opened for writing and returns the errno the open
// fails with (EACCES for a folder the user may not write into, EROFS for a
// read-only file system), 0 to let it run. Root passes every permission
// check, so a test of an unwritable project makes its opens fail here.
using TOpenFaultHook = std::function<int(const std::string& path, bool writing)>;
void SetOpenFaultHook(TOpenFaultHook hook);
// The errno the hook gives the open of path (0: none).
int InjectedOpenError(const std::string& path, bool writing);

// Writes all of bytes to fd; false on any failure.
bool WriteAll(int fd, const void* bytes, std::size_t count, const std::string& path);
// fsync of an open file.
bool Sync(int fd, const std::string& path);
// Opens and fsyncs a file or a folder by name.
bool SyncPath(const std::string& path);
// link(2): a second name of from's file.
bool Link(const std::string& from, const std::string& to);
// rename(2).
bool Rename(const std::string& from, const std::string& to);

} // namespace platform::faults
