// The compact panel's tests: a project with ROHDATA and PROCDATA, a small
// raw line in ROHDATA opened as the 2D window leaves a newly imported line
// (the primary file, its parameter file in slots 0 and 3, the header read,
// GeneratedDataFileName and ActualLineName set), and the reset of every
// global the panel and the runs it starts touch. Header-only, so that the
// window tests use it too.
#pragma once
#include "analysis2d/PlotScaleZoom.h"
#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportReaderState.h"
#include "model/EditValues.h"
#include "model/HeaderState.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "procdialogs/CompactPanel.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/SequenceExecutor.h"
#include "processing/TraceEditDispatcher.h"
#include "processing/TraceEditShared.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace compactpaneltest {

inline void ResetCompactPanelGlobals() {
  testsupport::ResetProfileGlobals();
  HeaderState = THeaderState{};
  EditValueTable = TEditValueTable{};
  ProcessingStatus = TProcessingStatusChannel{};
  StepGlobals = TStepGlobals{};
  ProjectNameInputs = TProjectNameInputs{};
  ProjectTree = TProjectTreeGlobals{};
  ConversionRun = TConversionRun{};
  PlotScaleZoom = TPlotScaleZoomGlobals{};
  SequenceExecutor = TSequenceExecutorGlobals{};
  FilterStepGlobals = TFilterStepGlobals{};
  TraceEditDialogControls = TTraceEditDialogControls{};
  TraceEditDispatcher = TTraceEditDispatcherGlobals{};
  CompactPanel = TCompactPanelGlobals{};
  CompactPanelControls = TCompactPanelControls{};
  CompactPanelHooks = TCompactPanelHooks{};
}

// A GPR line of 100 MHz ringing: 8 traces of 64 samples 0.8 ns apart, a
// slow drift on top; trace increment 0.5.
inline float Ringing(int t, int i) {
  const double time = (i - 1) * 0.8;
  return static_cast<float>(1000 * std::sin(2 * M_PI * 0.1 * time) + 20 * time + 10 * t);
}

struct TLine : testsupport::TSyntheticProfile {
  TLine() {
    Name = "LINE1.DAT";
    Samples = 64;
    Traces = 8;
    TraceIncrement = 0.5f;
    TimeIncrement = 0.8f;
    Sample = Ringing;
  }
};

inline std::vector<std::string> FlowNames(const TProcessingFlow& flow) {
  std::vector<std::string> names;
  for (const auto& e : flow)
    if (StepRecordUsed(e)) names.push_back(StepRecordName(e));
  return names;
}

class CompactPanelProject : public ::testing::Test {
protected:
  void SetUp() override {
    ResetCompactPanelGlobals();
    std::filesystem::create_directories(dir.path() / "ROHDATA");
    std::filesystem::create_directories(dir.path() / "PROCDATA");
    Settings.ProjectDirectory = dir.str();
  }
  void TearDown() override { ResetCompactPanelGlobals(); }

  std::string Raw(const std::string& name) const { return dir.file("ROHDATA/" + name); }
  std::string Proc(const std::string& name) const { return dir.file("PROCDATA/" + name); }
  std::string LineFile() const { return Proc("LINE1.par"); }

  // Writes ROHDATA/LINE1.DAT and leaves it as the 2D window leaves a newly
  // imported line before it shows the panel.
  std::string OpenNewLine(const TLine& line = {}) {
    TLine l = line;
    l.Folder = dir.file("ROHDATA");
    input = testsupport::WriteSyntheticProfile(l);
    Header.DataFileNames[1] = input;
    Header.ParameterFileName = ParameterFileNameOf(input);
    Header.FourthParameterFileName = Header.ParameterFileName;
    ReadFileHeaderRecord(1, 0, 0);
    EXPECT_FALSE(Header.HeaderReadFailed);
    ProjectTree.GeneratedDataFileName = input;
    ProjectNameInputs.ActualLineName = "LINE1";
    CompactPanel.NewLineLoaded = true;
    return input;
  }

  // A parameter file named file with the line's header, the geometry
  // changed by geometry and the flow steps.
  void WriteParameterFile(const std::string& file, const std::vector<TProcessingStepRecord>& steps,
                          const std::function<void()>& geometry = nullptr) {
    const THeaderGlobals saved = Header;
    const TProfileRangeGlobals savedRange = ProfileRange;
    ClearProcessingFlow(Header.ProcessingFlow);
    for (std::size_t k = 0; k < steps.size(); ++k)
      Header.ProcessingFlow[k] = steps[k];
    if (geometry) geometry();
    Header.OutputParameterFileName = file;
    ASSERT_TRUE(WriteFileHeaderRecord(false));
    Header = saved;
    ProfileRange = savedRange;
  }

  // The header of a parameter file, read without disturbing the globals.
  THeaderGlobals ReadParameterFile(const std::string& file, TProfileRangeGlobals* range = nullptr) {
    const THeaderGlobals saved = Header;
    const TProfileRangeGlobals savedRange = ProfileRange;
    Header.ParameterFileName = file;
    ReadFileHeaderRecord(1, 0, 0);
    EXPECT_FALSE(Header.HeaderReadFailed) << file;
    const THeaderGlobals read = Header;
    if (range) *range = ProfileRange;
    Header = saved;
    ProfileRange = savedRange;
    return read;
  }

  std::vector<std::string> ProcFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "PROCDATA"))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  testsupport::TempDir dir;
  std::string input;
};

inline TProcessingStepRecord Entry(const std::string& name, std::int16_t option1 = 0,
                                   std::initializer_list<float> values = {}) {
  TProcessingStepRecord r{};
  SetStepRecordName(r, name);
  r.Options[0] = option1;
  int k = 0;
  for (float v : values)
    r.FilterValues[k++] = v;
  return r;
}

} // namespace compactpaneltest
