// A palette file (PALETTE.FIL) read into the palette table.
#include "FuzzEntry.h"

#include "graphics/Palettes.h"

#include <fstream>
#include <iterator>

namespace fuzzing {

// The seed is the palette file of the graphics tests, read in binary mode so that its bytes arrive
// unchanged.
std::vector<std::string> FuzzSeeds() {
  std::ifstream in(std::string(KORVEX_SOURCE_DIR) + "/tests/graphics/data/StandardPalettes.fil",
                   std::ios::binary);
  return {std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

// Each input overwrites the same file; failed is ignored because a refused palette is a normal
// result.
void FuzzOne(const std::string& bytes) {
  const std::string file = (Project() / "PALETTE.FIL").string();
  WriteFile(file, bytes);
  bool failed = false;
  ReadPaletteFile(failed, file, false);
}

} // namespace fuzzing
