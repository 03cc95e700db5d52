// Line-oriented text files as the system reads and writes them: 8-bit text,
// lines ended by CR LF when written, CR LF or LF accepted when read.
#pragma once
#include <string>
#include <vector>

namespace platform {

// Reads every line of a file (name resolved case-blind); false when it
// cannot be opened.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines);

// Writes the lines through a scratch file (see SafeRewrite.h); false on failure.
bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines);

// Appends lines to a file, creating it when missing.
bool AppendTextLines(const std::string& path, const std::vector<std::string>& lines);

// A text file read line by line, like the system's ReadLn loops.
class TTextReader {
public:
  bool Open(const std::string& path);
  bool Eof() const { return next_ >= lines_.size(); }
  // The next line, or "" past the end.
  std::string ReadLine();
  void Close() { lines_.clear(), next_ = 0; }

private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

} // namespace platform
