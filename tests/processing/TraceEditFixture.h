// A small project with synthetic profiles for the trace-editing tests: the
// profiles are written through the real parameter-file and trace-record
// writers, the step runs through RunTraceEditStep, and its output is read
// back through the real readers.
#pragma once
#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "geometry/HeaderState.h"
#include "geometry/ProfileRange.h"
#include "interpretation/PickSets.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/Paths.h"
#include "processing/EditValues.h"
#include "processing/ProcessingStatus.h"
#include "processing/StepGlobals.h"
#include "processing/TraceEditDispatcher.h"
#include "shell/Settings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace traceedittest {

struct TProfileLayout {
  int FormatCode = 3;
  int Samples = 6;
  int Traces = 10;
  float TraceIncrement = 0.5f;
  float TimeIncrement = 1.0f;
  double StartTime = 0;
  // Sample i of trace t (both from 1); by default t * 100 + i.
  std::function<float(int t, int i)> Sample = nullptr;
  // Changes to the header of trace t after the defaults (TraceNumber t,
  // Distance (t - 1) x increment, EnsembleNumber 1).
  std::function<void(int t, TTraceHeaderRecord& h)> Trace = nullptr;
};

struct TTraceCopy {
  TTraceHeaderRecord Header{};
  std::vector<float> Samples; // [0] unused
};

struct TRunResult {
  bool Abort = false;
  bool Found = false;
};

inline void ResetTraceEditGlobals() {
  Header = THeaderGlobals{};
  ResetTraceIoGlobals();
  Settings = TSettings{};
  HeaderState = THeaderState{};
  ProfileRange = TProfileRangeGlobals{};
  EditValueTable = TEditValueTable{};
  ProcessingStatus = TProcessingStatusChannel{};
  StepGlobals = TStepGlobals{};
  PickSets = TPickSetGlobals{};
  ProjectNameInputs = TProjectNameInputs{};
  ProjectTree = TProjectTreeGlobals{};
  TraceEditDialogControls = TTraceEditDialogControls{};
  TraceEditDispatcher = TTraceEditDispatcherGlobals{};
  platform::Dialogs::Reset();
  platform::ClearFreeSpaceOverride();
}

// Writes <folder>/<name> with its parameter file; returns the data file.
inline std::string WriteProfile(const std::string& folder, const std::string& name,
                                const TProfileLayout& layout) {
  const std::string dataFile = platform::JoinPath(folder, name);
  ResetFileHeaderGlobals();
  Header.DataFormatCode = layout.FormatCode;
  Header.SamplesPerTrace = layout.Samples;
  Header.TraceCount = layout.Traces;
  Header.TraceIncrement = layout.TraceIncrement;
  Header.TimeIncrement = layout.TimeIncrement;
  Header.TimeRange = layout.Samples * layout.TimeIncrement;
  Header.StartTime = layout.StartTime;
  Header.ProfileDirection = "X";
  Header.ProfileConstantDirection = "Y";
  Header.XStart = 0;
  Header.XEnd = (layout.Traces - 1) * static_cast<double>(layout.TraceIncrement);
  Header.OutputParameterFileName = ParameterFileNameOf(dataFile);
  EXPECT_TRUE(WriteFileHeaderRecord(false));

  platform::TBinaryFile file(dataFile);
  EXPECT_TRUE(file.Create(TraceRecordLength()));
  for (int t = 1; t <= layout.Traces; ++t) {
    TTraceHeaderRecord& h = TraceIo.TraceHeader();
    h = TTraceHeaderRecord{};
    h.TraceNumber = t;
    h.SampleCount = layout.Samples;
    h.Distance = (t - 1) * static_cast<double>(layout.TraceIncrement);
    h.EnsembleNumber = 1;
    if (layout.Trace) layout.Trace(t, h);
    auto& samples = TraceIo.TraceSamples;
    samples.fill(0.0f);
    for (int i = 1; i <= layout.Samples; ++i)
      samples[i] = layout.Sample ? layout.Sample(t, i) : static_cast<float>(t * 100 + i);
    bool failed = false;
    WriteTraceRecord(file, samples.data(), TraceIo.TraceHeaderRecord, layout.Samples, dataFile,
                     TraceRecordLength(), failed);
    EXPECT_FALSE(failed);
  }
  file.Close();
  EXPECT_EQ(file.IOResult(), 0);
  return dataFile;
}

// Makes dataFile the input of the next step, as the dialogs do: its
// parameter file read into the header globals, slot 0 and file 3 naming it.
inline void LoadInput(const std::string& dataFile) {
  Header.DataFileNames[1] = dataFile;
  Header.ParameterFileName = ParameterFileNameOf(dataFile);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 0, 0);
  EXPECT_FALSE(Header.HeaderReadFailed);
}

// Reads the parameter file of dataFile and all of its traces; the header
// globals then describe that profile.
inline std::vector<TTraceCopy> ReadProfile(const std::string& dataFile) {
  std::vector<TTraceCopy> traces;
  Header.ParameterFileName = ParameterFileNameOf(dataFile);
  ReadFileHeaderRecord(1, 1, 0);
  if (Header.HeaderReadFailed) {
    ADD_FAILURE() << "no parameter file for " << dataFile;
    return traces;
  }
  platform::TBinaryFile file(dataFile);
  if (!file.OpenRead(TraceRecordLength())) {
    ADD_FAILURE() << "cannot open " << dataFile;
    return traces;
  }
  EXPECT_EQ(file.SizeBytes(), static_cast<std::int64_t>(Header.TraceCount) * TraceRecordLength());
  for (int t = 1; t <= Header.TraceCount; ++t) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    EXPECT_FALSE(TraceIo.TraceReadShort) << "trace " << t;
    TTraceCopy copy;
    copy.Header = TraceIo.TraceHeader();
    copy.Samples.assign(TraceIo.TraceSamples.begin(),
                        TraceIo.TraceSamples.begin() + Header.SamplesPerTrace + 1);
    traces.push_back(copy);
  }
  return traces;
}

// A field of a packed record as a value: the records are byte images, so a
// reference to one of their fields may be misaligned.
template <typename T> T Val(T value) { return value; }

// The input trace numbers (from 1) of a default profile with increment 0.5.
inline std::vector<int> InputTraces(const std::vector<TTraceCopy>& traces, double increment = 0.5) {
  std::vector<int> n;
  for (const TTraceCopy& t : traces)
    n.push_back(static_cast<int>(t.Header.Distance / increment + 0.5) + 1);
  return n;
}

// A fresh current step of the trace-editing dialog (the label is kept).
inline void SetStep(const std::string& name) {
  const std::int32_t label = StepGlobals.ProcessingLabel;
  StepGlobals = TStepGlobals{};
  StepGlobals.ProcessingLabel = label;
  StepGlobals.StepName = name;
  StepGlobals.StepDialogCode = 10;
}

inline void SetEditValues(const std::vector<std::pair<int, float>>& entries) {
  EditValueTable = TEditValueTable{};
  for (const auto& [trace, value] : entries)
    AppendEditValue(trace, value);
}

// A project folder with ROHDATA and PROCDATA; profiles are written into ROHDATA.
class TraceEditProject : public ::testing::Test {
protected:
  void SetUp() override {
    ResetTraceEditGlobals();
    std::filesystem::create_directories(dir_.path() / "ROHDATA");
    std::filesystem::create_directories(dir_.path() / "PROCDATA");
    Settings.ProjectDirectory = dir_.str();
  }
  void TearDown() override { ResetTraceEditGlobals(); }

  std::string RawFolder() const { return dir_.file("ROHDATA"); }
  std::string ProcFolder() const { return dir_.file("PROCDATA"); }

  // Writes ROHDATA/LINE1.DAT and makes it the input.
  std::string MakeInput(const TProfileLayout& layout = {}) {
    const std::string data = WriteProfile(RawFolder(), "LINE1.DAT", layout);
    LoadInput(data);
    return data;
  }

  // Runs the current step as the dialog's Start does.
  TRunResult Run(bool makeOutputName = true, bool clearStatus = true, TTraceImage* image1 = nullptr) {
    TRunResult r;
    RunTraceEditStep(r.Abort, ProcessingStatus.CancelRequested, r.Found, image1, nullptr, nullptr, nullptr,
                     makeOutputName, clearStatus);
    return r;
  }

  // Runs the step and reads its output back.
  std::vector<TTraceCopy> RunAndRead() {
    const TRunResult r = Run();
    EXPECT_TRUE(r.Found);
    EXPECT_FALSE(r.Abort);
    EXPECT_FALSE(ProcessingStatus.CancelRequested);
    return ReadProfile(TraceIo.OutputDataFileName);
  }

  std::vector<std::string> ProcFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path() / "PROCDATA"))
      names.push_back(e.path().filename().string());
    return names;
  }

  testsupport::TempDir dir_;
};

} // namespace traceedittest
