// A project for the filter dispatcher's runs: PROCDATA, ROHDATA and a program
// folder, profiles written as the import leaves them ("import" the first step
// of their history) and loaded as the dialogs load the current line, and
// readers of what a run wrote.
#pragma once
#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "processing/FilterStepDispatcher.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace filtersteptest {

using TSampleFunction = std::function<float(int trace, int sample)>;

// The header globals start blank; the trace headers hold only the trace
// number and what Trace sets.
struct TImportedProfile {
  int Traces = 10;
  int Samples = 4;
  int FormatCode = 3;
  float TimeIncrement = 0.1f;
  float TraceIncrement = 0.05f;
  float NominalFrequency = 0;
  // How many traces the data file holds; below 0, all of them.
  int TracesInFile = -1;
  // Sample i of trace t (both from 1).
  TSampleFunction Sample;
  // Changes to the header of trace t after its trace number.
  std::function<void(int t, TTraceHeaderRecord& h)> Trace;
};

inline void ResetFilterStepGlobals() {
  testsupport::ResetProfileGlobals();
  HeaderState = THeaderState{};
  StepGlobals = TStepGlobals{};
  ProjectTree = TProjectTreeGlobals{};
  ProjectNameInputs = TProjectNameInputs{};
  ProcessingStatus = TProcessingStatusChannel{};
  FilterStepGlobals = TFilterStepGlobals{};
}

// Writes the data file and then its parameter file from the header globals.
inline void WriteImportedProfile(const std::string& data, const TImportedProfile& p) {
  Header = THeaderGlobals{};
  Header.SamplesPerTrace = p.Samples;
  Header.TraceCount = p.Traces;
  Header.TimeIncrement = p.TimeIncrement;
  Header.TraceIncrement = p.TraceIncrement;
  Header.DataFormatCode = p.FormatCode;
  Header.NominalFrequency = p.NominalFrequency;
  SetStepRecordName(Header.ProcessingFlow[0], "import");
  platform::TBinaryFile file(data);
  ASSERT_TRUE(file.Create(TraceRecordLength())) << data;
  TSampleArray s{};
  bool failed = false;
  for (int t = 1; t <= (p.TracesInFile < 0 ? p.Traces : p.TracesInFile); ++t) {
    TraceIo.TraceHeaderRecord = TTraceRecord16{};
    TraceIo.TraceHeader().TraceNumber = t;
    if (p.Trace) p.Trace(t, TraceIo.TraceHeader());
    for (int i = 1; i <= p.Samples; ++i)
      s[static_cast<std::size_t>(i)] = p.Sample(t, i);
    WriteTraceRecord(file, s.data(), TraceIo.TraceHeaderRecord, p.Samples, data, TraceRecordLength(), failed);
    ASSERT_FALSE(failed) << data << " trace " << t;
  }
  file.Close();
  Header.OutputParameterFileName = ParameterFileNameOf(data);
  ASSERT_TRUE(WriteFileHeaderRecord(false)) << data;
}

class FilterStepProject : public ::testing::Test {
protected:
  void SetUp() override {
    ResetFilterStepGlobals();
    project = tmp.str() + "/project";
    std::filesystem::create_directories(project + "/PROCDATA");
    std::filesystem::create_directories(project + "/ROHDATA");
    Settings.ProjectDirectory = project;
    Settings.ProgramDirectory = tmp.str() + "/program";
    std::filesystem::create_directories(Settings.ProgramDirectory);
  }
  void TearDown() override { ResetFilterStepGlobals(); }

  // Makes data the current line as a processing dialog does before it starts
  // a step: the header globals read from its parameter file, slot 1 naming it.
  void LoadInput(const std::string& data) {
    Header = THeaderGlobals{};
    Header.DataFileNames[1] = data;
    Header.ParameterFileName = ParameterFileNameOf(data);
    ReadFileHeaderRecord(1, 0, 0);
    ASSERT_FALSE(Header.HeaderReadFailed) << data;
  }
  // The header of a written output; the globals are kept around it.
  static THeaderGlobals ReadOutputHeader(const std::string& parameterFile) {
    const THeaderGlobals keep = Header;
    Header.ParameterFileName = parameterFile;
    ReadFileHeaderRecord(1, 0, 0);
    THeaderGlobals result = Header;
    Header = keep;
    return result;
  }
  // Trace t (from 1) of a written output in its own layout.
  static std::vector<float> ReadOutputTrace(const std::string& data, const THeaderGlobals& h, int t) {
    const THeaderGlobals keep = Header;
    Header.SamplesPerTrace = h.SamplesPerTrace;
    Header.DataFormatCode = h.DataFormatCode;
    platform::TBinaryFile file(data);
    EXPECT_TRUE(file.OpenRead(TraceRecordLength())) << data;
    file.SeekBytes(static_cast<std::int64_t>(t - 1) * TraceRecordLength());
    TSampleArray s{};
    ReadTraceRecord(file, s.data(), h.SamplesPerTrace);
    Header = keep;
    return std::vector<float>(s.begin() + 1, s.begin() + 1 + h.SamplesPerTrace);
  }
  std::string Procdata(const std::string& name) const { return project + "/PROCDATA/" + name; }

  testsupport::TempDir tmp;
  std::string project;
  bool abort = false, found = false;
};

} // namespace filtersteptest
