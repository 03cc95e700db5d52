// Tape transports under the tape input: a sequential medium of blocks and
// file marks. Two backends: the Linux st driver (/dev/nst*, the
// non-rewinding node, through the MTIOCTOP/MTIOCGET ioctls) and a tape image
// file, so that recordings copied off a drive can be read without one.
//
// The image is the common SIMH layout: each block is a 32-bit little-endian
// length, the bytes, the length once more (the trailing copy lets the tape
// space backwards); a length of 0 is a file mark; 0xFFFFFFFF ends the
// recorded part.
//
// Every command answers with the result codes the tape input tells apart:
// 0 done, 8 aborted, 9 failed, 128 a file mark met (the read returns no
// data), -1 refused without touching the medium.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

inline constexpr int kTapeDone = 0;
inline constexpr int kTapeAborted = 8;
inline constexpr int kTapeFailed = 9;
inline constexpr int kTapeFileMark = 128;
inline constexpr int kTapeRefused = -1;

// Open results: 0 ready; -1 no tape layer, -2 no host adapter, -3 no drive.
inline constexpr int kTapeOpenNoManager = -1;
inline constexpr int kTapeOpenNoAdapter = -2;
inline constexpr int kTapeOpenNoDrive = -3;

class TTapeTransport {
public:
  virtual ~TTapeTransport() = default;
  virtual int Open() = 0;
  // One block of at most maxLength bytes; length receives the bytes read.
  virtual int ReadBlock(unsigned char* buffer, int maxLength, int& length) = 0;
  virtual int WriteBlock(const unsigned char* data, int length) = 0;
  virtual int WriteFileMark() = 0;
  // Over n file marks forward, or |n| backwards for n < 0 (the tape then
  // stands before the mark it reached).
  virtual int SkipFileMarks(int n) = 0;
  virtual int Rewind(bool wait) = 0;
  virtual int LoadMedium() = 0;
  virtual int UnloadMedium() = 0;
  virtual int TestUnitReady() = 0;
  virtual int SetBlockSize(int size) = 0;
  virtual std::string DeviceName() const = 0;
  virtual int DeviceId() const = 0;
  // Set while a command runs: true aborts it (the "break" of the window).
  std::function<bool()> BreakRequested;
  // The pause after positioning commands, in ms; tests pass none.
  std::function<void(int ms)> Wait;
  int WaitMilliseconds = 0;

protected:
  void Pause() const {
    if (Wait && WaitMilliseconds > 0) Wait(WaitMilliseconds);
  }
};

// The 6-byte command blocks of the SCSI-2 sequential-access commands a tape
// drive takes; the st driver builds them itself, the tests hold them to the
// byte layout.
enum class TTapeCommand {
  ReadBlock,
  WriteBlock,
  WriteFileMark,
  FlushWrite,
  SpaceFileMarks,
  Rewind,
  Load,
  Unload,
  ModeSelect,
  ModeSense,
  TestUnitReady,
  Inquiry
};
// argument: the count of SpaceFileMarks (24-bit two's complement for
// negative counts), the immediate flag of Rewind (1 without waiting).
std::array<unsigned char, 6> TapeCommandBlock(TTapeCommand command, int argument = 0);
// The 12-byte MODE SELECT parameter list that selects blockSize.
std::array<unsigned char, 12> TapeBlockSizeParameters(int blockSize);

// A tape image file (see above). Open fails with kTapeOpenNoDrive when the
// file cannot be opened.
class TTapeImageTransport : public TTapeTransport {
public:
  explicit TTapeImageTransport(std::string path, bool writable = false);
  ~TTapeImageTransport() override;
  int Open() override;
  int ReadBlock(unsigned char* buffer, int maxLength, int& length) override;
  int WriteBlock(const unsigned char* data, int length) override;
  int WriteFileMark() override;
  int SkipFileMarks(int n) override;
  int Rewind(bool wait) override;
  int LoadMedium() override;
  int UnloadMedium() override;
  int TestUnitReady() override;
  int SetBlockSize(int size) override;
  std::string DeviceName() const override;
  int DeviceId() const override { return 0; }

private:
  // The length word at the position (false at the end of the file).
  bool LengthAt(long at, std::uint32_t& length);
  std::string path_;
  bool writable_;
  std::FILE* file_ = nullptr;
  long position_ = 0;
  int blockSize_ = 0;
};

// The st driver's non-rewinding node (e.g. "/dev/nst0").
class TStTapeTransport : public TTapeTransport {
public:
  explicit TStTapeTransport(std::string device);
  ~TStTapeTransport() override;
  int Open() override;
  int ReadBlock(unsigned char* buffer, int maxLength, int& length) override;
  int WriteBlock(const unsigned char* data, int length) override;
  int WriteFileMark() override;
  int SkipFileMarks(int n) override;
  int Rewind(bool wait) override;
  int LoadMedium() override;
  int UnloadMedium() override;
  int TestUnitReady() override;
  int SetBlockSize(int size) override;
  std::string DeviceName() const override { return device_; }
  int DeviceId() const override { return fd_; }

private:
  int Operation(short op, int count);
  std::string device_;
  int fd_ = -1;
  int blockSize_ = 0;
};

// The transport for what the user named: a character device goes to the st
// driver, anything else is taken as a tape image.
std::unique_ptr<TTapeTransport> OpenTapeTransport(const std::string& name);

} // namespace platform
