/*
 * Implements the profile helpers on top of testsupport: resetting globals, writing, reading back
 * and truncating a profile, and listing the test folder.
 */
#include "ProfileFixture.h"

#include "datafile/TraceHeaderArrays.h"
#include "model/EditValues.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"

#include <algorithm>
#include <filesystem>

namespace profiletest {

void ResetProfileGlobals() {
  // The qualification is needed: an unqualified call would find this function itself and recurse
  // without end.
  testsupport::ResetProfileGlobals();
  HeaderState = THeaderState{};
  EditValueTable = TEditValueTable{};
  TraceHeaderArrays = TTraceHeaderArrayGlobals{};
  ProcessingStatus = TProcessingStatusChannel{};
}

std::string WriteSyntheticProfile(const std::string& folder, const std::string& name,
                                  const TProfileLayout& layout) {
  // Works on a copy, so the caller's layout can be reused under another folder or name.
  testsupport::TSyntheticProfile profile = layout;
  profile.Folder = folder;
  profile.Name = name;
  return testsupport::WriteSyntheticProfile(profile);
}

std::vector<TTraceCopy> ReadProfileBack(const std::string& dataFile) {
  return testsupport::ReadSyntheticProfile(dataFile);
}

void TruncateFile(const std::string& file, long long bytes) {
  // A size beyond the present one extends the file with zero bytes, which the trace limit test
  // uses.
  std::filesystem::resize_file(file, static_cast<std::uintmax_t>(bytes));
}

std::vector<std::string> ProfileFolderTest::FolderEntries() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  // directory_iterator gives no fixed order, so the names are sorted before tests compare them.
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace profiletest
