// Small synthetic profiles for the whole-profile tests, written through the
// real parameter-file and trace-record writers and read back through the
// real readers.
#pragma once
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace profiletest {

// 4 traces of 8 samples in format 3, 0.5 apart; sample i of trace t is
// t * 100 + i; every trace in ensemble 1 with gain 1. The folder and name
// are the writer's arguments.
using TProfileLayout = testsupport::TSyntheticProfile;
using TTraceCopy = testsupport::TTraceCopy;

// Resets every global the whole-profile routines read or write.
void ResetProfileGlobals();

// Writes <folder>/<name> with its parameter file and returns the data-file
// name; the header globals then describe the profile.
std::string WriteSyntheticProfile(const std::string& folder, const std::string& name,
                                  const TProfileLayout& layout);

// Reads the parameter file of dataFile and all of its traces.
std::vector<TTraceCopy> ReadProfileBack(const std::string& dataFile);

// Cuts the data file to the given number of bytes.
void TruncateFile(const std::string& file, long long bytes);

// A temporary folder for the profiles of one test, with the globals reset
// before and after it.
class ProfileFolderTest : public ::testing::Test {
protected:
  void SetUp() override { ResetProfileGlobals(); }
  void TearDown() override { ResetProfileGlobals(); }

  // Every file of the folder, sorted, so a test can see that no scratch
  // file is left.
  std::vector<std::string> FolderEntries() const;

  testsupport::TempDir dir;
};

} // namespace profiletest
