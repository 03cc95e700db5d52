// A binary file of fixed-size records with 64-bit positions, shaped like the
// typed and untyped files that the profile routines are written against:
// open for input, output or both with a record size, read and write whole
// records, and a pending I/O result that the caller reads and clears.
// I/O result codes: 0 none, 2 file not found, 5 access denied, 103 file not
// open, 112 disk full; others are the operating system's error numbers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class TBinaryFile {
public:
  enum class Mode { Closed, Input, Output, InOut };
  static constexpr int kNotOpen = 103;
  static constexpr int kDiskFull = 112;
  static constexpr int kFileNotFound = 2;
  static constexpr int kAccessDenied = 5;

  TBinaryFile() = default;
  explicit TBinaryFile(std::string name) : name_(std::move(name)) {}
  ~TBinaryFile();
  TBinaryFile(const TBinaryFile&) = delete;
  TBinaryFile& operator=(const TBinaryFile&) = delete;
  TBinaryFile(TBinaryFile&& other) noexcept;
  TBinaryFile& operator=(TBinaryFile&& other) noexcept;

  void Assign(const std::string& name) { name_ = name; }
  const std::string& Name() const { return name_; }

  // Opens an existing file (name resolved case-blind) for reading only.
  bool OpenRead(std::int64_t recordSize);
  // Opens an existing file (name resolved case-blind) for reading and writing.
  bool OpenReadWrite(std::int64_t recordSize);
  // Creates the file or truncates it, for reading and writing.
  bool Create(std::int64_t recordSize);
  void Close();

  // Reads (of a file opened for input) or writes (of a created file) go
  // through a block of this many bytes instead of one system call per
  // record; for a file read or written in long runs. Positions, sizes and
  // I/O results mean what they mean without it; a write that fails when the
  // block goes out fails the call that sent it, or Close. Call after opening.
  // A file read through a block is taken not to change while it is open (its
  // read-ahead would not see a change either): its size is asked of the
  // system once.
  void UseBlockBuffer(std::int64_t bytes);

  bool IsOpen() const { return fd_ >= 0; }
  Mode OpenMode() const { return mode_; }
  std::int64_t RecordSize() const { return recordSize_; }

  // Reads up to count records; returns the number of whole records read.
  // A short read is not an error; LastReadWasShort() tells it happened.
  std::int64_t ReadRecords(void* buffer, std::int64_t count);
  // Reads up to size bytes at the current position; returns the bytes read.
  std::int64_t ReadBytes(void* buffer, std::int64_t size);
  bool LastReadWasShort() const { return shortRead_; }
  // A file read through its block: the next size bytes where the block
  // already holds them all, without a copy (the position moves past them,
  // the pointer stays valid until the next call on the file); nullptr, with
  // nothing read, where it does not, so that ReadBytes is to be called.
  const unsigned char* TakeFromBlock(std::int64_t size);
  // Writes count whole records; false (and an I/O result) on failure.
  bool WriteRecords(const void* buffer, std::int64_t count);
  bool WriteBytes(const void* buffer, std::int64_t size);

  // Byte positioning; positions beyond the end are allowed.
  bool SeekBytes(std::int64_t offset);
  std::int64_t PositionBytes();
  std::int64_t SizeBytes();
  bool Truncate(std::int64_t size);

  // Returns and clears the pending I/O result.
  int IOResult();
  // The pending I/O result without clearing it.
  int PendingIOResult() const { return ioResult_; }
  void SetIOResult(int code) { ioResult_ = code; }
  // The system's errno of the last call on the file that failed (0: none),
  // kept when IOResult clears the I/O result, and its text
  // ("Permission denied", "Read-only file system"; "" for none).
  int SystemError() const { return systemError_; }
  std::string SystemErrorText() const;
  // Marks the open file as not written whole (code: the I/O result), as a
  // failed write does. Close then leaves that result pending, so a caller
  // that checks IOResult after Close does not take a file with a gap for a
  // complete one, even when the write error was read and cleared before.
  void MarkWriteFailed(int code) {
    if (writeError_ == 0) writeError_ = code != 0 ? code : kDiskFull;
  }

private:
  bool Open(int flags, Mode mode, std::int64_t recordSize, bool resolve);
  void SetErrno(int err);
  std::int64_t ReadDirect(char* p, std::int64_t size);
  bool WriteDirect(const char* p, std::int64_t size);
  // After bytes went out of the block: starts the disk writes of the file
  // every few MiB (Linux).
  void StartWriteback(std::int64_t bytes);
  // Sends out the pending writes and drops read-ahead, so the descriptor's
  // position is the file's logical position again.
  bool Settle();

  std::vector<char> block_;
  std::int64_t blockStart_ = 0;  // read-ahead: first unread byte of block_
  std::int64_t blockEnd_ = 0;    // read-ahead: bytes held; write-behind: bytes pending
  std::int64_t blockOffset_ = 0; // read-ahead: the file position of block_[0]
  std::int64_t readSize_ = -1;   // read through the block: the file's size, once asked
  std::int64_t unsentBytes_ = 0; // written through the block since the disk writes last started

  std::string name_;
  int fd_ = -1;
  Mode mode_ = Mode::Closed;
  std::int64_t recordSize_ = 1;
  int ioResult_ = 0;
  int writeError_ = 0;
  int systemError_ = 0;
  bool shortRead_ = false;
};

// message followed by the system's reason of the file's last failure, as
// "... (Permission denied)"; message alone when the system gave none.
std::string WithSystemReason(const std::string& message, const TBinaryFile& file);

} // namespace platform
