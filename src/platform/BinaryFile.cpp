/*
 * Moves records and bytes over one POSIX descriptor and keeps failures as a pending code instead
 * of throwing. An optional block sits between caller and descriptor: read-ahead in Input mode,
 * write-behind in Output mode, with blockStart_ and blockEnd_ shared by both uses. The
 * descriptor's own position therefore runs ahead of, or behind, the position the caller sees, and
 * Settle brings the two together before a seek, truncation or close. The block is set up after
 * opening, because Open starts with Close, which discards it.
 */
#include "platform/BinaryFile.h"

#include "platform/FileFaults.h"
#include "platform/Paths.h"
#include "platform/ProfileCommit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

TBinaryFile::~TBinaryFile() { Close(); }

// The default member values describe a closed file, so the Close inside the assignment finds no
// descriptor to release.
TBinaryFile::TBinaryFile(TBinaryFile&& other) noexcept { *this = std::move(other); }

TBinaryFile& TBinaryFile::operator=(TBinaryFile&& other) noexcept {
  if (this != &other) {
    // Pending bytes of the file held so far go out here, before its descriptor and block are
    // replaced.
    Close();
    name_ = std::move(other.name_);
    // The source is left with -1, so its destructor cannot close the descriptor that now belongs
    // to this object.
    fd_ = std::exchange(other.fd_, -1);
    mode_ = std::exchange(other.mode_, Mode::Closed);
    recordSize_ = other.recordSize_;
    ioResult_ = other.ioResult_;
    writeError_ = std::exchange(other.writeError_, 0);
    systemError_ = std::exchange(other.systemError_, 0);
    shortRead_ = other.shortRead_;
    block_ = std::move(other.block_);
    blockStart_ = std::exchange(other.blockStart_, 0);
    blockEnd_ = std::exchange(other.blockEnd_, 0);
    blockOffset_ = std::exchange(other.blockOffset_, 0);
    readSize_ = std::exchange(other.readSize_, -1);
    unsentBytes_ = std::exchange(other.unsentBytes_, 0);
  }
  return *this;
}

void TBinaryFile::SetErrno(int err) {
  systemError_ = err;
  switch (err) {
  case ENOENT:
  case ENOTDIR:
    ioResult_ = kFileNotFound;
    break;
  case EACCES:
  case EPERM:
  case EISDIR:
  case EROFS:
    ioResult_ = kAccessDenied;
    break;
  case ENOSPC:
  case EDQUOT:
  case EFBIG:
    ioResult_ = kDiskFull;
    break;
  default:
    // A failure reported with errno 0 becomes 1, since 0 would read as success.
    ioResult_ = err ? err : 1;
  }
}

bool TBinaryFile::Open(int flags, Mode mode, std::int64_t recordSize, bool resolve) {
  Close();
  shortRead_ = false;
  systemError_ = 0;
  // ReadRecords divides by the record size, so zero and negative sizes become 1.
  if (recordSize <= 0) recordSize = 1;
  std::string path = resolve ? ResolveExisting(name_) : name_;
  // O_ACCMODE masks out flags such as O_CREAT, leaving the access mode; O_RDWR counts as writing.
  if (const int injected = faults::InjectedOpenError(path, (flags & O_ACCMODE) != O_RDONLY)) {
    SetErrno(injected);
    return false;
  }
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetErrno(errno);
    return false;
  }
  struct stat st;
  // A directory can be opened with O_RDONLY, so it is turned away after the open, with the same
  // code that EISDIR gives.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    ioResult_ = kAccessDenied;
    return false;
  }
  fd_ = fd;
  mode_ = mode;
  recordSize_ = recordSize;
  return true;
}

std::string TBinaryFile::SystemErrorText() const {
  return systemError_ != 0 ? std::string(std::strerror(systemError_)) : std::string();
}

std::string WithSystemReason(const std::string& message, const TBinaryFile& file) {
  const std::string reason = file.SystemErrorText();
  return reason.empty() ? message : message + " (" + reason + ")";
}

bool TBinaryFile::OpenRead(std::int64_t recordSize) { return Open(O_RDONLY, Mode::Input, recordSize, true); }

bool TBinaryFile::OpenReadWrite(std::int64_t recordSize) {
  return Open(O_RDWR, Mode::InOut, recordSize, true);
}

bool TBinaryFile::Create(std::int64_t recordSize) {
  // An existing file of another case is rewritten in place rather than
  // getting a twin that differs only in case.
  std::string resolved = ResolveExisting(name_);
  std::string keep = name_;
  // Open takes the path from name_, so the resolved name goes in first; a failed open puts the
  // caller's name back.
  name_ = resolved;
  bool ok = Open(O_RDWR | O_CREAT | O_TRUNC, Mode::Output, recordSize, false);
  if (!ok) name_ = keep;
  return ok;
}

void TBinaryFile::UseBlockBuffer(std::int64_t bytes) {
  // InOut files get no block, because it holds either read-ahead or pending writes. Settle comes
  // before assign, which would overwrite bytes still waiting in an earlier block.
  if (fd_ < 0 || bytes <= 0 || mode_ == Mode::InOut || !Settle()) return;
  block_.assign(static_cast<std::size_t>(bytes), 0);
  readSize_ = -1;
}

bool TBinaryFile::Settle() {
  if (block_.empty() || fd_ < 0) return true;
  const std::int64_t held = blockEnd_ - blockStart_;
  bool ok = true;
  if (mode_ == Mode::Input) {
    // Steps back over bytes read ahead but not consumed: with 4096 held and 100 used, the
    // descriptor moves back 3996.
    if (held > 0 && ::lseek(fd_, static_cast<off_t>(-held), SEEK_CUR) < 0) {
      SetErrno(errno);
      ok = false;
    }
  } else if (blockEnd_ > 0) {
    ok = WriteDirect(block_.data(), blockEnd_);
    if (ok) StartWriteback(blockEnd_);
  }
  // The block is emptied after a failure too. Part of it may already have been written, and
  // sending it again would duplicate those bytes.
  blockStart_ = blockEnd_ = 0;
  return ok;
}

void TBinaryFile::Close() {
  // The result can be ignored, as a failing Settle leaves its code in ioResult_.
  if (fd_ >= 0 && !block_.empty()) Settle();
  block_.clear();
  block_.shrink_to_fit();
  blockStart_ = blockEnd_ = 0;
  readSize_ = -1;
  unsentBytes_ = 0;
  if (fd_ >= 0) {
    // An earlier pending result is kept, so the first failure is the one reported.
    if (::close(fd_) != 0 && ioResult_ == 0) SetErrno(errno);
  }
  if (writeError_ != 0 && ioResult_ == 0) ioResult_ = writeError_;
  writeError_ = 0;
  fd_ = -1;
  mode_ = Mode::Closed;
}

// Loops because read may deliver less than asked. Stops at end of file or on an error, and in both
// cases returns the bytes obtained so far.
std::int64_t TBinaryFile::ReadDirect(char* p, std::int64_t size) {
  std::int64_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd_, p + done, static_cast<std::size_t>(size - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      SetErrno(errno);
      break;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

std::int64_t TBinaryFile::ReadBytes(void* buffer, std::int64_t size) {
  shortRead_ = false;
  if (fd_ < 0) {
    ioResult_ = kNotOpen;
    return 0;
  }
  auto* p = static_cast<char*>(buffer);
  std::int64_t done = 0;
  if (block_.empty() || mode_ != Mode::Input) {
    // Pending writes must reach the file first, or a read of a created file would miss them and
    // start at the wrong position.
    if (!Settle()) return 0;
    done = ReadDirect(p, size);
  } else {
    const auto capacity = static_cast<std::int64_t>(block_.size());
    while (done < size) {
      if (blockStart_ == blockEnd_) {
        // A request at least a block long goes straight to the caller.
        if (size - done >= capacity) {
          // A zero blockEnd_ tells SeekBytes and PositionBytes not to rely on the old block, since
          // the direct read moves the descriptor past it.
          blockStart_ = blockEnd_ = 0;
          done += ReadDirect(p + done, size - done);
          break;
        }
        blockStart_ = blockEnd_ = 0;
        // The offset is asked for at each refill because direct reads and seeks move the
        // descriptor without updating blockOffset_.
        blockOffset_ = ::lseek(fd_, 0, SEEK_CUR);
        if (blockOffset_ < 0) {
          SetErrno(errno);
          break;
        }
        blockEnd_ = ReadDirect(block_.data(), capacity);
        if (blockEnd_ == 0) break;
      }
      // A request may span blocks: for 24 bytes with 10 left, this pass copies 10 and the next
      // copies 14 after a refill.
      const std::int64_t take = std::min(size - done, blockEnd_ - blockStart_);
      std::memcpy(p + done, block_.data() + blockStart_, static_cast<std::size_t>(take));
      blockStart_ += take;
      done += take;
    }
  }
  shortRead_ = done < size;
  return done;
}

// A refusal changes neither the position nor shortRead_, so ReadBytes can follow with the same
// size.
const unsigned char* TBinaryFile::TakeFromBlock(std::int64_t size) {
  if (fd_ < 0 || block_.empty() || mode_ != Mode::Input || size < 0 || blockEnd_ - blockStart_ < size)
    return nullptr;
  shortRead_ = false;
  const char* p = block_.data() + blockStart_;
  blockStart_ += size;
  return reinterpret_cast<const unsigned char*>(p);
}

std::int64_t TBinaryFile::ReadRecords(void* buffer, std::int64_t count) {
  std::int64_t bytes = ReadBytes(buffer, count * recordSize_);
  // The division drops a partial record: 300 bytes at record size 128 count as 2, yet the position
  // has moved by all 300.
  return bytes / recordSize_;
}

// A file written through its block in long runs is handed to the disk a few
// MiB at a time while it is written, so that the flush of its commit waits
// for its last blocks instead of all of it. Work files whose commits flush
// nothing are left to the system.
void TBinaryFile::StartWriteback(std::int64_t bytes) {
#if defined(__linux__)
  constexpr std::int64_t kWritebackRun = std::int64_t{8} << 20;
  unsentBytes_ += bytes;
  if (unsentBytes_ < kWritebackRun) return;
  unsentBytes_ = 0;
  // Offset 0 with length 0 covers the whole file. The call starts the writes without waiting for
  // them, and its result is ignored because the commit's flush does the real work.
  if (CommitsFlushToDisk()) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)bytes;
#endif
}

bool TBinaryFile::WriteDirect(const char* p, std::int64_t size) {
  std::int64_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_, p + done, static_cast<std::size_t>(size - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      SetErrno(errno);
      // Kept apart from ioResult_, so that Close can report the failure again after the caller has
      // cleared it.
      MarkWriteFailed(ioResult_);
      return false;
    }
    // Without this exit, a write that accepts nothing would loop forever.
    if (n == 0) {
      ioResult_ = kDiskFull;
      MarkWriteFailed(ioResult_);
      return false;
    }
    done += n;
  }
  return true;
}

bool TBinaryFile::WriteBytes(const void* buffer, std::int64_t size) {
  if (fd_ < 0 || mode_ == Mode::Input) {
    ioResult_ = fd_ < 0 ? kNotOpen : kAccessDenied;
    return false;
  }
  if (faults::Injected(faults::TFileOp::DataWrite, name_)) {
    // Injected has set errno to ENOSPC for this operation, so the caller sees a disk-full result.
    SetErrno(errno);
    MarkWriteFailed(ioResult_);
    return false;
  }
  const auto* p = static_cast<const char*>(buffer);
  if (block_.empty() || mode_ != Mode::Output) return WriteDirect(p, size);
  const auto capacity = static_cast<std::int64_t>(block_.size());
  // Older bytes go out first to keep the file in order: with capacity 4096, 4000 pending and 200
  // new, the 4000 are sent and the 200 begin an empty block.
  if (blockEnd_ + size > capacity && !Settle()) return false;
  // Nothing is pending here: any held bytes plus a size this large exceed the capacity, so Settle
  // has already run.
  if (size >= capacity) {
    if (!WriteDirect(p, size)) return false;
    StartWriteback(size);
    return true;
  }
  std::memcpy(block_.data() + blockEnd_, p, static_cast<std::size_t>(size));
  blockEnd_ += size;
  return true;
}

bool TBinaryFile::WriteRecords(const void* buffer, std::int64_t count) {
  return WriteBytes(buffer, count * recordSize_);
}

bool TBinaryFile::SeekBytes(std::int64_t offset) {
  if (fd_ < 0) {
    ioResult_ = kNotOpen;
    return false;
  }
  // A walk over a file's records (header, skip, header) stays in its block.
  if (mode_ == Mode::Input && blockEnd_ > 0 && offset >= blockOffset_ && offset <= blockOffset_ + blockEnd_) {
    // With a block of 4096 bytes read at offset 4096, a seek to 5000 gives 904. A seek to its end,
    // 8192, leaves nothing unread and the next read refills.
    blockStart_ = offset - blockOffset_;
    return true;
  }
  if (!Settle()) return false;
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    SetErrno(errno);
    return false;
  }
  return true;
}

std::int64_t TBinaryFile::PositionBytes() {
  if (fd_ < 0) {
    ioResult_ = kNotOpen;
    return -1;
  }
  // While the block holds read-ahead, the position is known without a call.
  if (mode_ == Mode::Input && blockEnd_ > 0) return blockOffset_ + blockStart_;
  off_t pos = ::lseek(fd_, 0, SEEK_CUR);
  if (pos < 0) {
    SetErrno(errno);
    return pos;
  }
  if (block_.empty()) return pos;
  // Pending writes lie beyond the descriptor: at 8192 with 100 pending, the position is 8292.
  return mode_ == Mode::Input ? pos - (blockEnd_ - blockStart_) : pos + blockEnd_;
}

std::int64_t TBinaryFile::SizeBytes() {
  if (fd_ < 0) {
    ioResult_ = kNotOpen;
    return -1;
  }
  // fstat does not count bytes still in the block, so they are written first.
  if (mode_ != Mode::Input && !Settle()) return -1;
  const bool readThroughBlock = mode_ == Mode::Input && !block_.empty();
  if (readThroughBlock && readSize_ >= 0) return readSize_;
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    SetErrno(errno);
    return -1;
  }
  if (readThroughBlock) readSize_ = st.st_size;
  return st.st_size;
}

bool TBinaryFile::Truncate(std::int64_t size) {
  if (fd_ < 0) {
    ioResult_ = kNotOpen;
    return false;
  }
  // Bytes left pending would otherwise be written after the cut and lengthen the file again. The
  // position itself is not moved by the truncation.
  if (!Settle()) return false;
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    SetErrno(errno);
    return false;
  }
  return true;
}

int TBinaryFile::IOResult() {
  int r = ioResult_;
  ioResult_ = 0;
  return r;
}

} // namespace platform
