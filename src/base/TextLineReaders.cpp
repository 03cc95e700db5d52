#include "base/TextLineReaders.h"

namespace {
constexpr std::size_t kBufferSize = 65536;
constexpr int kUntypedLineLimit = 256;
} // namespace

bool TCharTextFile::Open(const std::string& path) {
  Close();
  file_.Assign(path);
  return file_.OpenRead(1);
}

void TCharTextFile::Close() {
  file_.Close();
  buffer_.clear();
  next_ = 0;
}

bool TCharTextFile::Fill() {
  if (next_ < buffer_.size()) return true;
  if (!file_.IsOpen()) return false;
  buffer_.resize(kBufferSize);
  const auto got = file_.ReadBytes(buffer_.data(), static_cast<std::int64_t>(kBufferSize));
  buffer_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  next_ = 0;
  return !buffer_.empty();
}

bool TCharTextFile::Eof() { return !Fill(); }

bool TCharTextFile::Eoln() {
  char c;
  return !PeekChar(c) || c == '\r';
}

bool TCharTextFile::PeekChar(char& ch) {
  if (!Fill()) return false;
  ch = buffer_[next_];
  return true;
}

bool TCharTextFile::ReadChar(char& ch) {
  if (!PeekChar(ch)) return false;
  ++next_;
  return true;
}

void SkipToEndOfLine(TCharTextFile& file) {
  char c = 0;
  while (file.ReadChar(c))
    if (c == '\r' || c == '\n') break;
  // Only the LF of a CR LF pair is taken: with CR alone as line end the next
  // character already belongs to the next line.
  char next;
  if (c == '\r' && file.PeekChar(next) && next == '\n') file.ReadChar(next);
}

void ReadTextLineChars(TCharTextFile& file, std::string& line, bool& gotLF) {
  line.clear();
  gotLF = false;
  char c = 0;
  while (c != '\n' && c != '\r' && !file.Eof() && !file.Eoln()) {
    file.ReadChar(c);
    if (c == '\n') gotLF = true;
    const auto b = static_cast<unsigned char>(c);
    if (b != 0 && b != 254 && b != 255 && c != '\n' && c != '\r') line += c;
  }
}

void ReadLineFromUntypedFile(platform::TBinaryFile& file, std::string& line, std::int32_t& bytesRead) {
  line.clear();
  for (int tried = 0; tried < kUntypedLineLimit; ++tried) {
    unsigned char b = 0;
    if (file.ReadBytes(&b, 1) != 1) {
      // Nothing more can be read: the remaining tries of this call count
      // as read, but no stale byte is added to the line.
      bytesRead += kUntypedLineLimit - tried;
      return;
    }
    ++bytesRead;
    if (b == '\r' || b == '\n') return;
    line += static_cast<char>(b);
  }
}
