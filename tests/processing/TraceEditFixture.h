// A small project with synthetic profiles for the trace-editing tests: the
// profiles are written through the real parameter-file and trace-record
// writers, the step runs through RunTraceEditStep, and its output is read
// back through the real readers.
#pragma once
#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "model/HeaderState.h"
#include "model/PickSets.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/Paths.h"
#include "processing/TraceEditDispatcher.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace traceedittest {

// The tests name these fields in designated initialisers; every trace is in
// ensemble 1 and its gain is left blank.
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

using TTraceCopy = testsupport::TTraceCopy;

struct TRunResult {
  bool Abort = false;
  bool Found = false;
};

inline void ResetTraceEditGlobals() {
  testsupport::ResetProfileGlobals();
  HeaderState = THeaderState{};
  EditValueTable = TEditValueTable{};
  ProcessingStatus = TProcessingStatusChannel{};
  StepGlobals = TStepGlobals{};
  PickSets = TPickSetGlobals{};
  ProjectNameInputs = TProjectNameInputs{};
  ProjectTree = TProjectTreeGlobals{};
  TraceEditDialogControls = TTraceEditDialogControls{};
  TraceEditDispatcher = TTraceEditDispatcherGlobals{};
}

// Writes <folder>/<name> with its parameter file; returns the data file.
inline std::string WriteProfile(const std::string& folder, const std::string& name,
                                const TProfileLayout& layout) {
  testsupport::TSyntheticProfile profile;
  profile.Folder = folder;
  profile.Name = name;
  profile.FormatCode = layout.FormatCode;
  profile.Samples = layout.Samples;
  profile.Traces = layout.Traces;
  profile.TraceIncrement = layout.TraceIncrement;
  profile.TimeIncrement = layout.TimeIncrement;
  profile.StartTime = layout.StartTime;
  profile.Gain = 0;
  profile.Sample = layout.Sample;
  profile.Trace = layout.Trace;
  return testsupport::WriteSyntheticProfile(profile);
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
// globals then describe that profile, and the data file must hold exactly
// its traces.
inline std::vector<TTraceCopy> ReadProfile(const std::string& dataFile) {
  return testsupport::ReadSyntheticProfile(dataFile, true);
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
