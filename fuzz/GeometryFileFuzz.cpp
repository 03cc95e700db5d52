// The geometry files of the import sequences: a "geometry file" checked and
// a line placed from it, the same text checked as a "geometry filelist",
// and its lines read as multi-component lines.
#include "FuzzEntry.h"

#include "ImportProject.h"

#include "exchange/ImportConversion.h"
#include "exchange/ImportSequences.h"

#include <sstream>

namespace fuzzing {

std::vector<std::string> FuzzSeeds() {
  return {"G1.BIN x y 0 100. 5 5 out1 first line\nG2.BIN Y X 10 20 7 7\n",
          "L2\tZ\tX\t-1.5\t2\t3\t4\tOUT a long comment\n", "G1.BIN 30 10 3 0 120 240\n"};
}

void FuzzOne(const std::string& bytes) {
  importtest::ResetImportProject(Project());
  const std::string file = (Project() / "geometry.txt").string();
  WriteFile(file, bytes);
  ImportSettings.MultiFileList = {"G1.BIN", "G2.BIN"};
  ImportSettings.MultiFileCount = 2;
  bool failed = false;
  CheckGeometryFile(failed, file);
  if (!failed) {
    std::string line;
    ReadImportGeometryFile(kSequenceGeometryFile, file, "G1.BIN", line, failed, 1.0f);
  }
  CheckGeometryFileList(failed, file);
  std::istringstream lines(bytes);
  for (std::string line; std::getline(lines, line);) {
    TMultiComponentLine entry;
    ParseMultiComponentLine(line, entry, failed);
  }
}

} // namespace fuzzing
