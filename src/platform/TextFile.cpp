/*
 * Loads a file whole as lines stripped of their endings and writes lines back ended by CR LF; the
 * reader takes its copy in Open and then only advances an index, so later changes to the file go
 * unseen.
 */
#include "platform/TextFile.h"

#include "platform/Paths.h"
#include "platform/SafeRewrite.h"

#include <fstream>
#include <sstream>

namespace platform {

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::ifstream in(ResolveExisting(path), std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode keeps the CR, so one is cut here: "a\r\n" gives "a".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines)
    text += l + "\r\n";
  return WriteFileSafely(path, text);
}

bool AppendTextLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(ResolveExisting(path), std::ios::binary | std::ios::app);
  if (!out) return false;
  for (const auto& l : lines)
    out << l << "\r\n";
  // Flushing first lets a failed write of buffered text show in the result.
  out.flush();
  return static_cast<bool>(out);
}

bool TTextReader::Open(const std::string& path) {
  next_ = 0;
  return ReadTextLines(path, lines_);
}

std::string TTextReader::ReadLine() { return Eof() ? std::string() : lines_[next_++]; }

} // namespace platform
