// A print-header file (*.hea) read into the page buffers for a print.
#include "FuzzEntry.h"

#include "graphics/printing/HeaderBoxes.h"

namespace fuzzing {

std::vector<std::string> FuzzSeeds() {
  TPrintHeaderPage page;
  page.BoxCount = 2;
  page.Texts[0].Lines[0] = "Title";
  page.BoxBitmapFile[1] = 1;
  return {EncodeHeaderPage(page) + EncodeHeaderPage(TPrintHeaderPage{})};
}

void FuzzOne(const std::string& bytes) {
  const std::string file = (Project() / "BOXES.HEA").string();
  WriteFile(file, bytes);
  HeaderBoxes.PrintPageCount = 3;
  ReadHeaderFileForPrint(file);
}

} // namespace fuzzing
