// The comment-marker texts (COMMENT.FIL of the project): the first byte
// chooses the marker code, the rest is the file.
#include "FuzzEntry.h"

#include "datafile/FileHeader.h"
#include "model/Settings.h"

namespace fuzzing {

std::vector<std::string> FuzzSeeds() {
  return {"\x66"
          "first comment\r\nsecond comment\r\nthird\r\n",
          "\x65"};
}

void FuzzOne(const std::string& bytes) {
  if (bytes.empty()) return;
  Settings.ProjectDirectory = Project().string();
  WriteFile(Project() / "COMMENT.FIL", bytes.substr(1));
  std::string text;
  ReadCommentMarkerText(text, static_cast<unsigned char>(bytes[0]));
}

} // namespace fuzzing
