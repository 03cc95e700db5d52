// RADAN recordings on tape: the input is a tape image; every tape file of it
// is read and saved as the tape window's "save file" does.
#include "FuzzEntry.h"

#include "ImportProject.h"
#include "TapeImageBytes.h"

#include "exchange/RadanTapeReader.h"
#include "platform/TapeTransport.h"

#include <fstream>
#include <iterator>

namespace fuzzing {

namespace {

std::string ImageBytes(const std::vector<tapetest::TapeFile>& files) {
  const std::filesystem::path path = Project() / "seed.tap";
  tapetest::WriteTapeImage(path.string(), files);
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every tape file is read once; the images of the seeds hold a few.
constexpr int kMostFuzzedFiles = 8;

} // namespace

std::vector<std::string> FuzzSeeds() {
  using namespace tapetest;
  const auto word = [](int scan, int i) { return 32768 + scan * 10 + i; };
  TTapeHeader one;
  TTapeHeader two;
  two.Samples = 128;
  two.Channels = 2;
  two.Text = "profile along the dyke";
  TTapeHeader bytes;
  bytes.Bits = 8;
  bytes.DataOffset = 512;
  return {ImageBytes({{HeaderBlock(one), WordScans(2, 256, word)}}),
          ImageBytes({{HeaderBlock(two), HeaderBlock(two), WordScans(4, 128, word)}, {HeaderBlock(one)}}),
          ImageBytes({{HeaderBlock(bytes), Block(kTapeBlockBytes, 200)}})};
}

void FuzzOne(const std::string& bytes) {
  importtest::ResetImportProject(Project());
  const std::filesystem::path image = Project() / "ORIGINAL" / "input.tap";
  WriteFile(image, bytes);
  platform::TTapeImageTransport tape(image.string());
  if (tape.Open() != 0) return;
  TRadanTapeReader reader(tape, {}, {});
  for (int file = 0; file < kMostFuzzedFiles; ++file) {
    bool headerRead = false, failed = false;
    reader.ReadTapeFile(file, true, headerRead, failed);
    if (!headerRead) break;
  }
}

} // namespace fuzzing
