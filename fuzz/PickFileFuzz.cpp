// Pick files of every kind: the first byte chooses the reader kind (binary
// forms, the text kinds), the rest is the file; a binary block file gets its
// amplitude companion from the side part.
#include "FuzzEntry.h"

#include "interpretation/PickReading.h"
#include "model/PickSets.h"

#include <fstream>
#include <iterator>

namespace fuzzing {

namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(KORVEX_SOURCE_DIR) + "/tests/interpretation/data/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

std::vector<std::string> FuzzSeeds() {
  return {"\x01" + Fixture("current84.PCK"),
          "\x01" + Fixture("old80.PCK"),
          "\x01" + Fixture("short52.PCK"),
          "\x01" + Fixture("plane44.PCK"),
          "\x01" + Fixture("compact28.PCK"),
          "\x01" + Fixture("mismatch13x84.PCK"),
          "\x02"
          "12.5 40.25\n13 41\n",
          "\x03"
          "30.5 2 1 2 3 4 5 6\n",
          "\x05"
          "0 10 20\n0 0 0\n5 0 1.5 2.5 3\n",
          "\x06"
          "1 0 11 12 13 3 4 5 20 0 7 2\n",
          "\x07"
          "100 2 0 0 30 32 4 1 2 3 4\n"};
}

void FuzzOne(const std::string& bytes) {
  if (bytes.empty()) return;
  const auto [pickBytes, side] = SplitSide(bytes.substr(1));
  const std::filesystem::path file = Project() / "FUZZ.PCK";
  WriteFile(file, pickBytes);
  WriteFile(Project() / "FUZZ.AMP", side);
  TotalLineGraphRecord set;
  std::int32_t count = 0;
  bool error = false;
  ReadPickFile(count, set, error, file.string(), true, false, false, static_cast<unsigned char>(bytes[0]) % 9,
               false);
}

} // namespace fuzzing
