// The 3D-Radar HDF5 import: the input is the ".3dr" file itself, imported
// with time or frequency samples and the event tables.
#include "FuzzEntry.h"

#include "ImportProject.h"
#include "ThreeDRadarHdf5Fixture.h"

#include "exchange/ImportConversion.h"
#include "exchange/ThreeDRadarHdf5.h"
#include "platform/Dialogs.h"

#include <fstream>
#include <iterator>

namespace fuzzing {

namespace {

// The fixture can only be written to a file, so it goes through seed.3dr, which each seed
// overwrites, and is read back as bytes.
std::string FixtureBytes(const importtest::T3drFixture& f) {
  const std::filesystem::path file = Project() / "seed.3dr";
  importtest::Write3drFixture(file.string(), f);
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// The three seeds differ in what the import has to branch on: time samples with event and category
// tables, frequency samples with their start and step as attributes, and integer samples.
std::vector<std::string> FuzzSeeds() {
  importtest::T3drFixture time;
  time.events = {{2, 1}, {3, 2}};
  time.categories = {{1, "None"}, {2, "Pipe"}};
  importtest::T3drFixture frequency;
  frequency.dims = {1, 1, 2, 2, 16};
  frequency.domain = "Frequency";
  frequency.dataAttributes = {{"minFrequency", 1e8}, {"frequencyStep", 2e6}};
  importtest::T3drFixture integers;
  integers.samples = importtest::T3drSamples::Integer;
  return {FixtureBytes(time), FixtureBytes(frequency), FixtureBytes(integers)};
}

void FuzzOne(const std::string& bytes) {
  importtest::ResetImportProject(Project());
  WriteFile(Project() / "ORIGINAL" / "GRID0001.3dr", bytes);
  ImportSettings.MultiFileList = {"GRID0001.3dr"};
  ImportSettings.MultiFileCount = 1;
  // Reset comes before QueueInput, or it would discard the new answer too. The answer has to be
  // waiting before the import starts, as nobody is there to type it.
  platform::Dialogs::Reset();
  platform::Dialogs::QueueInput(std::string("60"));
  bool failed = false;
  Import3DRadarHdf5(failed);
}

} // namespace fuzzing
