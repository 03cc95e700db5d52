/*
 * Works a tape through one interface with two carriers behind it: a plain file holding a tape
 * image, and a device of the Linux st driver. OpenTapeTransport picks the carrier by name, and
 * Open has to succeed before blocks are read or the tape is moved. The image tracks its place in
 * position_, while the drive keeps its own. Both ask BreakRequested before a read or a skip and
 * answer with the same kTape codes. TapeCommandBlock and TapeBlockSizeParameters only build bytes
 * and touch neither carrier.
 */
#include "platform/TapeTransport.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mtio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace platform {

namespace {

// An image is a chain of records. A block is its length in four bytes, the data and the same
// length again, so 100 bytes of data take 108; a file mark is a single length of 0, and kImageEnd
// closes the recording.
constexpr std::uint32_t kImageFileMark = 0;
constexpr std::uint32_t kImageEnd = 0xFFFFFFFFu;
// A block length that no recording holds: a damaged image.
constexpr std::uint32_t kImageMaxBlock = 1u << 24;

// Lowest byte first whatever the machine's own order, as LengthAt reads it: 0x0102 becomes 02 01
// 00 00.
std::array<unsigned char, 4> LengthBytes(std::uint32_t v) {
  return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}

} // namespace

// The argument counts only for SpaceFileMarks and Rewind. A value outside the enumeration gives
// six zero bytes.
std::array<unsigned char, 6> TapeCommandBlock(TTapeCommand command, int argument) {
  using C = TTapeCommand;
  switch (command) {
  case C::ReadBlock:
    return {0x08, 0x01, 0, 0, 0x01, 0};
  case C::WriteBlock:
    return {0x0A, 0x01, 0, 0, 0x01, 0};
  case C::WriteFileMark:
    return {0x10, 0x01, 0, 0, 0x01, 0};
  case C::FlushWrite:
    return {0x10, 0, 0, 0, 0, 0};
  // The count goes out highest byte first: -2 becomes 0x1000000 - 2, sent as FF FF FE.
  case C::SpaceFileMarks: {
    // Backwards is the 24-bit two's complement of the count.
    const std::uint32_t n = argument < 0 ? 0x1000000u - static_cast<std::uint32_t>(-argument)
                                         : static_cast<std::uint32_t>(argument);
    return {0x11,
            0x01,
            static_cast<unsigned char>(n >> 16),
            static_cast<unsigned char>(n >> 8),
            static_cast<unsigned char>(n),
            0};
  }
  case C::Rewind:
    return {0x01, static_cast<unsigned char>(argument ? 1 : 0), 0, 0, 0, 0};
  case C::Load:
    return {0x1B, 0, 0, 0, 0x01, 0};
  case C::Unload:
    return {0x1B, 0, 0, 0, 0, 0};
  case C::ModeSelect:
    return {0x15, 0, 0, 0, 0x0C, 0};
  case C::ModeSense:
    return {0x1A, 0, 0, 0, 0xFF, 0};
  case C::TestUnitReady:
    return {0x00, 0x01, 0, 0, 0, 0};
  case C::Inquiry:
    return {0x12, 0, 0, 0, 0x20, 0};
  }
  return {};
}

// The length fills the last three bytes, highest first: 32768 gives 00 80 00. Bits above the 24th
// are lost.
std::array<unsigned char, 12> TapeBlockSizeParameters(int blockSize) {
  const auto n = static_cast<std::uint32_t>(blockSize);
  // Header, then the block descriptor: density, block count, reserved,
  // block length.
  return {0,
          0,
          0x10,
          8,
          0,
          0,
          0,
          0,
          0,
          static_cast<unsigned char>(n >> 16),
          static_cast<unsigned char>(n >> 8),
          static_cast<unsigned char>(n)};
}

// --- tape image ---

TTapeImageTransport::TTapeImageTransport(std::string path, bool writable)
    : path_(std::move(path)), writable_(writable) {}

TTapeImageTransport::~TTapeImageTransport() {
  if (file_) std::fclose(file_);
}

// Opening again closes the earlier file and returns to the beginning. A writable image is first
// tried with "r+b", which keeps its content; "w+b" creates an empty file and so comes second.
int TTapeImageTransport::Open() {
  if (file_) std::fclose(file_);
  file_ = std::fopen(path_.c_str(), writable_ ? "r+b" : "rb");
  if (!file_ && writable_) file_ = std::fopen(path_.c_str(), "w+b");
  position_ = 0;
  return file_ ? 0 : kTapeOpenNoDrive;
}

// On success the file stands just behind the four bytes, and ReadBlock relies on that to fetch the
// data without another seek.
bool TTapeImageTransport::LengthAt(long at, std::uint32_t& length) {
  unsigned char b[4];
  if (!file_ || at < 0 || std::fseek(file_, at, SEEK_SET) != 0 || std::fread(b, 1, 4, file_) != 4)
    return false;
  // The top byte is made unsigned before the shift, which could otherwise reach the sign bit of an
  // int.
  length = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  return true;
}

int TTapeImageTransport::ReadBlock(unsigned char* buffer, int maxLength, int& length) {
  length = 0;
  if (BreakRequested && BreakRequested()) return kTapeAborted;
  std::uint32_t n = 0;
  // position_ stays in front of the end mark, so a block written next replaces the mark and
  // continues the recording.
  if (!LengthAt(position_, n) || n == kImageEnd || n > kImageMaxBlock) return kTapeFailed;
  if (n == kImageFileMark) {
    position_ += 4;
    return kTapeFileMark;
  }
  // A short buffer gets the front of the block and the rest is skipped: a block of 1000 bytes read
  // into 600 gives length 600, yet position_ moves on by 1008.
  const std::size_t wanted = std::min<std::size_t>(n, static_cast<std::size_t>(std::max(maxLength, 0)));
  if (std::fread(buffer, 1, wanted, file_) != wanted) return kTapeFailed;
  position_ += 8 + static_cast<long>(n);
  length = static_cast<int>(wanted);
  return kTapeDone;
}

// The length is repeated behind the data so that SkipFileMarks can walk backwards. The end mark is
// written too but not counted in position_, so the next write goes over it.
int TTapeImageTransport::WriteBlock(const unsigned char* data, int length) {
  if (length > blockSize_ || length <= 0 || !writable_ || !file_) return kTapeRefused;
  const auto n = LengthBytes(static_cast<std::uint32_t>(length));
  const auto end = LengthBytes(kImageEnd);
  // The seek is also what allows a write after a read on the same stream.
  if (std::fseek(file_, position_, SEEK_SET) != 0 || std::fwrite(n.data(), 1, 4, file_) != 4 ||
      std::fwrite(data, 1, static_cast<std::size_t>(length), file_) != static_cast<std::size_t>(length) ||
      std::fwrite(n.data(), 1, 4, file_) != 4 || std::fwrite(end.data(), 1, 4, file_) != 4 ||
      std::fflush(file_) != 0)
    return kTapeFailed;
  // The cut works on the descriptor beneath the stream's buffer, which is why the data was flushed
  // before. The 4 bytes added keep the end mark in the file.
  position_ += 8 + length;
  // Writing ends the recorded part, as on a tape.
  return ftruncate(fileno(file_), position_ + 4) == 0 ? kTapeDone : kTapeFailed;
}

int TTapeImageTransport::WriteFileMark() {
  if (!writable_ || !file_) return kTapeRefused;
  const auto mark = LengthBytes(kImageFileMark);
  const auto end = LengthBytes(kImageEnd);
  if (std::fseek(file_, position_, SEEK_SET) != 0 || std::fwrite(mark.data(), 1, 4, file_) != 4 ||
      std::fwrite(end.data(), 1, 4, file_) != 4 || std::fflush(file_) != 0)
    return kTapeFailed;
  // A mark is one length, not a pair, so the place moves by 4 and not by 8.
  position_ += 4;
  return ftruncate(fileno(file_), position_ + 4) == 0 ? kTapeDone : kTapeFailed;
}

// Forwards it stops behind the nth mark, backwards in front of it, so that the next read meets
// that mark again. A count of 0 leaves the place alone. Blocks passed on the way are not counted.
int TTapeImageTransport::SkipFileMarks(int n) {
  if (BreakRequested && BreakRequested()) return kTapeAborted;
  int result = kTapeDone;
  for (int passed = 0; passed < n && result == kTapeDone;) {
    std::uint32_t length = 0;
    if (!LengthAt(position_, length) || length == kImageEnd || length > kImageMaxBlock) {
      result = kTapeFailed;
    } else if (length == kImageFileMark) {
      position_ += 4;
      ++passed;
    } else {
      position_ += 8 + static_cast<long>(length);
    }
  }
  for (int passed = 0; passed < -n && result == kTapeDone;) {
    std::uint32_t length = 0;
    // The four bytes before position_ are either a block's second length or a file mark, so one
    // look serves both. From place 108 the value 100, read at 104, leads back to 0.
    if (position_ < 4 || !LengthAt(position_ - 4, length) || length > kImageMaxBlock) {
      // At the beginning of the tape.
      position_ = 0;
      result = kTapeFailed;
    } else if (length == kImageFileMark) {
      position_ -= 4;
      ++passed;
    } else {
      position_ -= 8 + static_cast<long>(length);
    }
  }
  Pause();
  return result;
}

int TTapeImageTransport::Rewind(bool) {
  if (!file_) return kTapeFailed;
  position_ = 0;
  Pause();
  return kTapeDone;
}

// An image has no medium to move: both calls only return to the beginning, and the file stays
// open.
int TTapeImageTransport::LoadMedium() { return Rewind(true); }
int TTapeImageTransport::UnloadMedium() { return Rewind(true); }
int TTapeImageTransport::TestUnitReady() { return file_ ? kTapeDone : kTapeFailed; }

// For an image this is just the upper limit that WriteBlock checks; reading does not depend on it.
int TTapeImageTransport::SetBlockSize(int size) {
  blockSize_ = size;
  return file_ ? kTapeDone : kTapeFailed;
}

std::string TTapeImageTransport::DeviceName() const { return "tape image " + path_; }

// --- st driver ---

TStTapeTransport::TStTapeTransport(std::string device) : device_(std::move(device)) {}

TStTapeTransport::~TStTapeTransport() {
  if (fd_ >= 0) {
    // Rewinding without waiting frees the drive as the window goes.
    mtop op{MTREW, 1};
    ioctl(fd_, MTIOCTOP, &op);
    close(fd_);
  }
}

int TStTapeTransport::Open() {
  if (fd_ >= 0) close(fd_);
  fd_ = open(device_.c_str(), O_RDONLY);
  // A missing device node counts as no drive; any other reason, such as a lack of permission, as
  // no adapter.
  if (fd_ < 0) return errno == ENOENT ? kTapeOpenNoDrive : kTapeOpenNoAdapter;
  mtget status{};
  if (ioctl(fd_, MTIOCGET, &status) != 0) {
    // Not a tape device.
    close(fd_);
    // Without this the destructor or the next Open would close the number again, when it may
    // already belong to another file.
    fd_ = -1;
    return kTapeOpenNoDrive;
  }
  return kTapeDone;
}

// What count means depends on op: file marks for MTFSF and MTBSF, bytes for MTSETBLK.
int TStTapeTransport::Operation(short op, int count) {
  if (fd_ < 0) return kTapeFailed;
  mtop m{op, count};
  return ioctl(fd_, MTIOCTOP, &m) == 0 ? kTapeDone : kTapeFailed;
}

int TStTapeTransport::ReadBlock(unsigned char* buffer, int maxLength, int& length) {
  length = 0;
  if (BreakRequested && BreakRequested()) return kTapeAborted;
  if (fd_ < 0) return kTapeFailed;
  const ssize_t n = read(fd_, buffer, static_cast<std::size_t>(std::max(maxLength, 0)));
  if (n < 0) return kTapeFailed;
  // The driver answers a file mark with a read of no bytes.
  if (n == 0) return kTapeFileMark;
  length = static_cast<int>(n);
  return kTapeDone;
}

int TStTapeTransport::WriteBlock(const unsigned char* data, int length) {
  if (length > blockSize_) return kTapeRefused;
  if (fd_ < 0) return kTapeFailed;
  return write(fd_, data, static_cast<std::size_t>(length)) == length ? kTapeDone : kTapeFailed;
}

int TStTapeTransport::WriteFileMark() { return Operation(MTWEOF, 1); }

int TStTapeTransport::SkipFileMarks(int n) {
  if (BreakRequested && BreakRequested()) return kTapeAborted;
  // The driver takes a count without direction, so the sign picks the operation: -2 becomes MTBSF
  // with 2. For 0 the drive is not asked at all.
  const int r = n == 0 ? kTapeDone : n > 0 ? Operation(MTFSF, n) : Operation(MTBSF, -n);
  Pause();
  return r;
}

int TStTapeTransport::Rewind(bool) {
  const int r = Operation(MTREW, 1);
  Pause();
  return r;
}

int TStTapeTransport::LoadMedium() { return Operation(MTLOAD, 1); }
int TStTapeTransport::UnloadMedium() { return Operation(MTUNLOAD, 1); }

// Asks the driver for its status without moving the tape; an open device alone is not enough, the
// drive must report itself online.
int TStTapeTransport::TestUnitReady() {
  if (fd_ < 0) return kTapeFailed;
  mtget status{};
  if (ioctl(fd_, MTIOCGET, &status) != 0) return kTapeFailed;
  return GMT_ONLINE(status.mt_gstat) ? kTapeDone : kTapeFailed;
}

int TStTapeTransport::SetBlockSize(int size) {
  blockSize_ = size;
  return Operation(MTSETBLK, size);
}

// A name under /dev/ goes to the driver even when nothing exists there, so Open reports the
// missing drive instead of treating the name as an image. Elsewhere stat follows links, so a link
// to a character device counts as one. The transport is returned unopened.
std::unique_ptr<TTapeTransport> OpenTapeTransport(const std::string& name) {
  struct stat s {};
  if (name.rfind("/dev/", 0) == 0 || (stat(name.c_str(), &s) == 0 && S_ISCHR(s.st_mode)))
    return std::make_unique<TStTapeTransport>(name);
  return std::make_unique<TTapeImageTransport>(name);
}

} // namespace platform
