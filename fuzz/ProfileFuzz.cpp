// A profile of this program (parameter file, then kSideMark, then the data
// file) read by the header reader and the loaders that hold it in memory.
#include "FuzzEntry.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRamLoaders.h"
#include "datafile/ProfileUtilities.h"
#include "support/SyntheticProfile.h"

#include <fstream>
#include <iterator>

namespace fuzzing {

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string.
std::string ReadWhole(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes a real profile into the project folder and reads its two files back. The parameter file
// must come first, because FuzzOne takes the part before the mark as such.
std::string ProfileSeed(int formatCode, int traces) {
  testsupport::ResetProfileGlobals();
  testsupport::TSyntheticProfile p;
  p.Folder = Project().string();
  p.FormatCode = formatCode;
  p.Traces = traces;
  const std::string data = testsupport::WriteSyntheticProfile(p);
  return JoinSide(ReadWhole(ParameterFileNameOf(data)), ReadWhole(data));
}

} // namespace

std::vector<std::string> FuzzSeeds() { return {ProfileSeed(3, 4), ProfileSeed(0, 6), ProfileSeed(1, 2)}; }

// The globals are reset first, so that no header values of the previous input remain.
void FuzzOne(const std::string& bytes) {
  testsupport::ResetProfileGlobals();
  Header.ShowHeaderReadErrors = true;
  const auto [parameter, data] = SplitSide(bytes);
  const std::string dataFile = (Project() / "LINE1.DAT").string();
  // Both files share the stem LINE1, since the parameter file is looked up from the name of the
  // data file.
  WriteFile(Project() / "LINE1.PAR", parameter);
  WriteFile(dataFile, data);
  // The loaders rely on the header read here, so they are skipped when it is refused.
  if (!ReadParameterFileOf(dataFile)) return;
  bool loaded = false;
  TTraceBlockTable int16Blocks, floatBlocks;
  std::int32_t blockLength = 0;
  ReadProfileIntoRam(dataFile, loaded, int16Blocks, floatBlocks, blockLength, nullptr, 0, false);
  TFloatMatrix matrix;
  ReadProfileIntoFloatMatrix(dataFile, matrix);
}

} // namespace fuzzing
