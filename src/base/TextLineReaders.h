// Reading lines character by character from text files and from text
// headers inside binary instrument files, where the line ends may be CR LF,
// LF alone or missing, and stray bytes 0, 254 and 255 occur.
#pragma once
#include "platform/BinaryFile.h"

#include <cstdint>
#include <string>
#include <vector>

// A text file opened for reading one character at a time, like the
// character loops over text files that the readers are written against.
class TCharTextFile {
public:
  // Opens an existing file (name resolved case-blind); false when it cannot be opened.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  bool Eof();
  // True at a CR or at the end of the file.
  bool Eoln();
  // The next character; false (ch unchanged) at the end of the file.
  bool ReadChar(char& ch);
  // The next character without consuming it; false at the end of the file.
  bool PeekChar(char& ch);
  // Returns and clears the pending I/O result.
  int IOResult() { return file_.IOResult(); }

private:
  bool Fill();

  platform::TBinaryFile file_;
  std::vector<char> buffer_;
  std::size_t next_ = 0;
};

// Reads up to the end of the current line: characters until a CR, an LF or
// the end of the file, and after a CR the LF of a CR LF pair.
void SkipToEndOfLine(TCharTextFile& file);

// line := the characters up to the end of the line; bytes 0, 254 and 255 are
// dropped, CR and LF are not copied. A line ended by LF alone is read up to
// and including the LF (gotLF := true); a line ended by CR LF stops before
// the CR (gotLF := false), and SkipToEndOfLine moves on to the next line.
void ReadTextLineChars(TCharTextFile& file, std::string& line, bool& gotLF);

// Text header lines inside binary files (opened with 1-byte records): reads
// single bytes until a CR or LF was read or 256 bytes were tried in this
// call. Every byte tried adds 1 to bytesRead (the caller's running count,
// not reset here), also the tries at the end of the file. CR and LF are not
// copied; after a CR the LF stays unread, so with CR LF line ends the next
// call returns an empty line.
void ReadLineFromUntypedFile(platform::TBinaryFile& file, std::string& line, std::int32_t& bytesRead);
