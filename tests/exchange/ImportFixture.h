// A temporary project for import runs: ROHDATA for the profiles, ORIGINAL
// for the instrument files built byte by byte, every unit the engine uses
// reset, and readers of what a run left on disk.
#pragma once
#include "ImportBytes.h"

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

// "FREE XXBIT" 32-bit integer traces: sample j of trace k is k * 100 + j.
inline Bytes FreeInt32Traces(int traces, int samples, int firstTrace = 1) {
  Bytes b(static_cast<std::size_t>(traces * samples * 4));
  for (int k = 0; k < traces; ++k)
    for (int j = 0; j < samples; ++j)
      Put32(b, static_cast<std::size_t>((k * samples + j) * 4),
            static_cast<std::uint32_t>((firstTrace + k) * 100 + j + 1));
  return b;
}

// One GSSI channel header (the fixed 128 bytes and the rest up to the data
// offset).
inline Bytes DztHeader(unsigned samples, unsigned bits, unsigned channels, float range = 100,
                       unsigned offset = 1024) {
  Bytes b(offset, 0);
  Put16(b, 0, 0x00FF);
  Put16(b, 2, offset);
  Put16(b, 4, samples);
  Put16(b, 6, bits);
  PutFloat(b, 10, 50); // scans per second
  PutFloat(b, 14, 20); // scans per metre
  PutFloat(b, 26, range);
  Put16(b, 52, channels);
  return b;
}

// 16-bit scans at the zero level with a rising ramp; mark word 0.
inline Bytes DztScans16(int scans, unsigned samples) {
  Bytes b(static_cast<std::size_t>(scans) * samples * 2);
  for (int s = 0; s < scans; ++s)
    for (unsigned i = 0; i < samples; ++i)
      Put16(b, (s * samples + i) * 2, i == 1 ? 0 : 32768 + 10 * s + i);
  return b;
}

struct TWrittenTrace {
  TTraceHeaderRecord Header;
  std::vector<float> Samples;
};

class ImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    ConversionRun = TConversionRun{};
    ImportSettings = TImportSettings{};
    ImportEngineHooks = TImportEngineHooks{};
    ImportCompletionHooks = TImportCompletionHooks{};
    StartupState.ConversionSequence = "no";
    StartupState.ImportCaller = 0;
    ProjectTree = TProjectTreeGlobals{};
    ProjectNameInputs = TProjectNameInputs{};
    ProcessingStatus = TProcessingStatusChannel{};
    StepGlobals = TStepGlobals{};
    std::filesystem::create_directories(dir.path() / "ROHDATA");
    std::filesystem::create_directories(dir.path() / "ORIGINAL");
    Settings.ProjectDirectory = dir.str();
    Settings.ImportDirectory = (dir.path() / "ORIGINAL").string();
    ProjectTree.RawDataDirectory = (dir.path() / "ROHDATA").string();
    Header.FileNameSpecification = "original name";
    Header.DataFormatCode = 3;
    Header.TimeDimension = "ns";
    Header.DistanceDimension = "METER";
    Header.SamplesPerTrace = 4;
    Header.TimeIncrement = 0.5f;
    Header.XStart = 0;
    Header.XEnd = 10;
    Settings.FreeFileHeaderSize = 0;
    Settings.FreeTraceHeaderSize = 0;
    ImportSettings.CheckExistingFiles = false;
    ImportEngineHooks.ShowImportedProfile = [this](int slot) { shownSlots.push_back(slot); };
  }
  void TearDown() override {
    ConversionRun.InputFile.Close();
    platform::ClearFreeSpaceOverride();
  }

  std::string Original(const std::string& name) const { return (dir.path() / "ORIGINAL" / name).string(); }
  std::string Raw(const std::string& name) const { return (dir.path() / "ROHDATA" / name).string(); }
  void Choose(const std::vector<std::string>& names) {
    ImportSettings.MultiFileList = names;
    ImportSettings.MultiFileCount = static_cast<std::int32_t>(names.size());
  }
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
    std::sort(names.begin(), names.end());
    return names;
  }
  // The parameter file of a profile into the header globals.
  void ReadHeaderOf(const std::string& dataFile) {
    Header.ParameterFileName = ParameterFileNameOf(dataFile);
    Header.HeaderReadFailed = false;
    ReadFileHeaderRecord(1, 0, 0);
    ASSERT_FALSE(Header.HeaderReadFailed) << dataFile;
  }
  // Every trace of a written profile (its header read first).
  std::vector<TWrittenTrace> ReadProfile(const std::string& dataFile) {
    ReadHeaderOf(dataFile);
    std::vector<TWrittenTrace> traces;
    platform::TBinaryFile file(dataFile);
    if (!file.OpenRead(TraceRecordLength())) return traces;
    const std::int64_t count = file.SizeBytes() / TraceRecordLength();
    for (std::int64_t i = 0; i < count; ++i) {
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
    for (const std::string& l : ReportLines())
      if (l == text) return true;
    return false;
  }

  testsupport::TempDir dir;
  std::vector<int> shownSlots;
};

} // namespace importtest
