// A temporary project for import runs: ROHDATA for the profiles, ORIGINAL
// for the instrument files built byte by byte, every unit the engine uses
// reset, and readers of what a run left on disk.
#pragma once
#include "ImportBytes.h"
#include "ImportProject.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportHeaderCompletion.h"
#include "exchange/ImportReport.h"
#include "exchange/ImportSequences.h"
#include "exchange/ImportTraceDecoding.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/Paths.h"
#include "shell/StartupState.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace importtest {

// One trace as read back from disk. Samples counts from 0, whereas the engine's trace buffer
// starts at 1.
struct TWrittenTrace {
  TTraceHeaderRecord Header;
  std::vector<float> Samples;
};

class ImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetImportProject(dir.path());
    // Records the slot in place of a display. The lambda holds this fixture's address, so it is
    // valid only while the test runs.
    ImportEngineHooks.ShowImportedProfile = [this](int slot) { shownSlots.push_back(slot); };
  }
  void TearDown() override {
    // Closes the input while the temporary folder still exists, since dir is destroyed only after
    // TearDown.
    ConversionRun.InputFile.Close();
    platform::ClearFreeSpaceOverride();
  }

  std::string Original(const std::string& name) const { return (dir.path() / "ORIGINAL" / name).string(); }
  std::string Raw(const std::string& name) const { return (dir.path() / "ROHDATA" / name).string(); }
  void Choose(const std::vector<std::string>& names) {
    ImportSettings.MultiFileList = names;
    // The count is a separate field and has to agree with the list, so tests set both through
    // Choose.
    ImportSettings.MultiFileCount = static_cast<std::int32_t>(names.size());
  }
  // Returns true on success, the reverse of the engine's failed flag, and closes the input
  // whatever the outcome.
  bool Run(std::int32_t code, bool write = true, std::int32_t maxTraces = kImportMaxTraces) {
    bool failed = false;
    ConvertInputFiles(write, maxTraces, failed, code);
    ConversionRun.InputFile.Close();
    return !failed;
  }
  std::vector<std::string> RawFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "ROHDATA"))
      names.push_back(e.path().filename().string());
    // A directory is listed in no defined order; sorting lets tests compare with fixed lists.
    std::sort(names.begin(), names.end());
    return names;
  }
  // The parameter file of a profile into the header globals.
  void ReadHeaderOf(const std::string& dataFile) {
    Header.ParameterFileName = ParameterFileNameOf(dataFile);
    // Cleared first, so that a failure left from an earlier read is not taken for one of this
    // file.
    Header.HeaderReadFailed = false;
    ReadFileHeaderRecord(1, 0, 0);
    ASSERT_FALSE(Header.HeaderReadFailed) << dataFile;
  }
  // Every trace of a written profile (its header read first).
  std::vector<TWrittenTrace> ReadProfile(const std::string& dataFile) {
    // Has to come first: Header.SamplesPerTrace, used below, is that of this profile only after
    // this call. It also overwrites what the run left in Header.
    ReadHeaderOf(dataFile);
    std::vector<TWrittenTrace> traces;
    platform::TBinaryFile file(dataFile);
    if (!file.OpenRead(TraceRecordLength())) return traces;
    // Integer division, so an incomplete record at the end is not counted.
    const std::int64_t count = file.SizeBytes() / TraceRecordLength();
    for (std::int64_t i = 0; i < count; ++i) {
      // Every read goes into the shared TraceIo buffer, so header and samples are copied out
      // before the next one.
      ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
      TWrittenTrace t{TraceIo.TraceHeader(), {}};
      for (int s = 1; s <= Header.SamplesPerTrace; ++s)
        t.Samples.push_back(TraceIo.TraceSamples[static_cast<std::size_t>(s)]);
      traces.push_back(t);
    }
    return traces;
  }
  std::vector<std::string> ReportLines() const {
    const Bytes bytes = testsupport::ReadAllBytes(dir.file("IMPORT.REP"));
    std::vector<std::string> lines;
    // Steps by whole records of 160 characters plus CR and LF; a shorter rest at the end is
    // ignored.
    for (std::size_t i = 0; i + 162 <= bytes.size(); i += 162) {
      std::string line(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                       bytes.begin() + static_cast<std::ptrdiff_t>(i + 160));
      while (!line.empty() && line.back() == ' ')
        line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  bool ReportHas(const std::string& text) const {
    // Compares whole lines with only trailing blanks removed, so leading blanks in the text count.
    for (const std::string& l : ReportLines())
      if (l == text) return true;
    return false;
  }

  testsupport::TempDir dir;
  // Slots in the order shown, collected over all runs of a test until it clears them.
  std::vector<int> shownSlots;
};

} // namespace importtest
