/*
 * Runs the processing flow on the loaded profile or on a list of profiles. Both handlers confirm
 * the label, disable the other windows, collect the inputs the steps need, and only then call
 * RunProcessingSequence, once per profile. StartSeveralLinesClick also writes the report, restores
 * the profile loaded before, and finally runs additional flows on the results by calling itself
 * through RunAdditionalFlows. The work passes through shared state: Header names the input,
 * SequenceRunFiles and Settings.ImportDirectory give the list, and RunFailed and CancelRequested
 * end a run.
 */
#include "analysis2d/DataAnalysisState.h"
#include "base/TextRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/FlowList.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "graphics/PlotChecks.h"
#include "model/HeaderState.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "procdialogs/SequenceWindow.h"
#include "processing/OutputNaming.h"
#include "processing/ProcessingFlowFiles.h"
#include "processing/SequenceExecutor.h"
#include "processing/SequenceStepPreparation.h"

#include <algorithm>
#include <fstream>

namespace {

// The other windows are disabled while a run lasts and enabled again on
// every way out.
class TOtherWindowsDisabled {
public:
  explicit TOtherWindowsDisabled(bool withModelling) : withModelling_(withModelling) { Set(false); }
  ~TOtherWindowsDisabled() { Set(true); }
  // Not copyable, because the destructor of a copy would enable the windows while the run still
  // lasts.
  TOtherWindowsDisabled(const TOtherWindowsDisabled&) = delete;
  TOtherWindowsDisabled& operator=(const TOtherWindowsDisabled&) = delete;

private:
  void Set(bool enabled) const {
    if (SequenceWindowHooks.EnableOtherWindows)
      SequenceWindowHooks.EnableOtherWindows(enabled, withModelling_);
  }
  bool withModelling_;
};

bool ConfirmLabel() {
  // Has to come before the message: text that is no number is replaced by "0" here, and the
  // message quotes LabelText.
  SequenceLabelSpinEditChange();
  return platform::MessageDlg("the processed data files are stored with the extension " +
                                  SequenceWindow.LabelText,
                              platform::TMsgDlgType::Information, platform::mbOKCancel) == platform::mrOk;
}

// Does nothing unless PlotProcData is set. The hook is called even when no valid bitmap was cached
// here.
void DropCachedPlot() {
  if (!SequenceExecutor.PlotProcData) return;
  if (DataAnalysisState.CachedPlotValid) {
    DataAnalysisState.CachedPlotBitmap.reset();
    DataAnalysisState.CachedPlotValid = false;
  }
  if (SequenceWindowHooks.DropCachedPlot) SequenceWindowHooks.DropCachedPlot();
}

// Makes a file the current input: names first, then the header, which is read using them. Both
// parameter names are set alike, and StartSeveralLinesClick relies on that when it restores them
// from one saved value.
void MakeInput(const std::string& dataFile, int mode) {
  Header.DataFileNames[1] = dataFile;
  Header.ParameterFileName = ParameterFileNameOf(dataFile);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, mode, 3);
}

void ReplotDataAnalysis() {
  if (SequenceExecutor.PlotProcData && SequenceWindowHooks.ReplotDataAnalysis)
    SequenceWindowHooks.ReplotDataAnalysis();
}

// The run's output becomes the 2D window's second line.
void ShowRunOutput() {
  Header.DataFileNames[2] = TraceIo.OutputDataFileName;
  PlotSettings.ShowSecondLine = true;
  bool failed = false;
  CheckPlotParameters(failed, Header.DataFileNames[2], 2);
  if (SequenceWindowHooks.ShowSecondLine) SequenceWindowHooks.ShowSecondLine(Header.DataFileNames[2]);
}

// "/data/" becomes "/data", while "/" alone stays. Callers join directory and name with a "/" of
// their own.
std::string WithoutTrailingSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/')
    dir.pop_back();
  return dir;
}

// Reads a list file of profile names; false when it cannot be read (message
// shown) or holds no name.
bool ReadProfileList(const std::string& listFile, std::vector<std::string>& names) {
  std::ifstream in(listFile, std::ios::binary);
  if (!in) {
    platform::ShowError("error during assigning file " + listFile);
    return false;
  }
  names.clear();
  std::string line;
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so the carriage return of a CR LF line end is still there
    // and would otherwise become part of the name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    RemoveBlanks(line);
    if (line.empty()) continue;
    // Tested after blank lines are skipped, so the warning appears only if there really is a
    // further name. The names read up to then are kept and the run goes on with them.
    if (static_cast<int>(names.size()) == kMaxSequenceFiles) {
      platform::ShowWarning("max. number " + std::to_string(kMaxSequenceFiles) + " of files reached");
      break;
    }
    names.push_back(line);
  }
  return !names.empty();
}

// Stage 3: the profiles (and the additional flows); false ends the handler.
bool ChooseProfiles(std::vector<std::string>& additionalFlows) {
  TSequenceWindowState& w = SequenceWindow;
  TFlowFileDialog& d = ProcessingFlowFiles.OpenFileDialog1;
  d.Multiple = true;
  d.Title = "choose the datafiles to be processed";
  d.DefaultExt.clear();
  // Reset before the dialog because the index is read afterwards to tell a list file from data
  // files.
  d.FilterIndex = 1;
  if (w.FilepathText == "rawdata") {
    d.InitialDir = ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA") + "/";
    d.Filter = "rohdata(*.dat)|*.dat|ASCII-table|*.*";
  } else {
    std::string& filter = Settings.FileNameFilter;
    if (filter.empty() || (filter.back() != 't' && filter.back() != 'T')) filter = "*.??t";
    d.InitialDir = ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA") + "/";
    d.Filter = "procdata - filter |" + filter + "|ASCII-table|*.*";
  }
  if (!RunSequenceFileDialog("OpenFileDialog1", d)) return false;
  auto& list = SequenceRunFiles.FileNames;
  // The second filter means that the chosen file is a text list of names, which are then looked
  // for in the dialog's initial directory. Otherwise the selected files are the profiles
  // themselves, and their directory is taken from the first.
  if (d.FilterIndex == 2) {
    Settings.ImportDirectory = WithoutTrailingSlash(d.InitialDir);
    if (!ReadProfileList(d.FileName, list)) return false;
  } else {
    Settings.ImportDirectory = WithoutTrailingSlash(ExtractDirectoryPart(d.FileNames.front(), false));
    list.clear();
    for (const std::string& f : d.FileNames) {
      if (static_cast<int>(list.size()) == kMaxSequenceFiles) break;
      // Keeps the bare name, "/x/a.dat" giving "a.dat". Without a slash, npos + 1 wraps to 0 and
      // the whole text is kept.
      list.push_back(f.substr(f.find_last_of('/') + 1));
    }
    ProcessingStatus.CancelRequested = false;
    w.RunFailed = false;
  }
  additionalFlows.clear();
  if (w.SeveralProcessingFlows) {
    TFlowFileDialog& o = ProcessingFlowFiles.OpenDialog1;
    o.InitialDir = Settings.ProjectDirectory;
    o.Title = "load additional sequence processing";
    o.Multiple = true;
    o.Filter = kFlowFileFilter;
    o.DefaultExt.clear();
    // Cancelling this dialog does not end the handler; the run continues without additional flows.
    if (RunSequenceFileDialog("OpenDialog1", o)) additionalFlows = o.FileNames;
  }
  return true;
}

void KeepEverySecondLine() {
  TSequenceWindowState& w = SequenceWindow;
  if (!w.EverySecondLine) return;
  if (!platform::AskYesNo(kEverySecondLineQuestion)) {
    w.EverySecondLine = false;
    if (SequenceWindowHooks.Redisplay) SequenceWindowHooks.Redisplay();
    return;
  }
  auto& list = SequenceRunFiles.FileNames;
  std::vector<std::string> kept;
  // Keeps the first, third, fifth and so on: of five names those at indexes 0, 2 and 4 remain.
  for (std::size_t k = 0; k < list.size(); k += 2)
    kept.push_back(list[k]);
  list = kept;
}

bool LoadFlowFile(const std::string& name) {
  platform::TBinaryFile file(name);
  // A local record takes the data, so the flow in use is replaced only after a complete read.
  TProcessingFlow flow{};
  if (!file.OpenRead(static_cast<std::int64_t>(sizeof(TProcessingFlow))) || file.ReadRecords(&flow, 1) != 1) {
    platform::ShowError("error during opening input file " + name);
    return false;
  }
  StepGlobals.SequenceProcessingFlow = flow;
  FormatSequenceStepList(1);
  if (SequenceWindowHooks.Redisplay) SequenceWindowHooks.Redisplay();
  return true;
}

// Stage 9: the additional flows run on the results, one label higher each.
void RunAdditionalFlows(std::vector<std::string> flows) {
  if (flows.empty()) return;
  TStepGlobals& g = StepGlobals;
  // Each flow uses up one label and the highest is 99. With three flows a current label of 96
  // still fits, giving 97, 98 and 99, but 97 is refused before anything runs.
  if (99 - static_cast<std::int32_t>(flows.size()) < g.ProcessingLabel) {
    platform::ShowError(kLabelTooHighMessage);
    return;
  }
  std::sort(flows.begin(), flows.end(),
            [](const std::string& a, const std::string& b) { return UpperCaseAnsi(a) < UpperCaseAnsi(b); });
  const TProcessingFlow saved = g.SequenceProcessingFlow;
  for (const std::string& flowFile : flows) {
    if (!LoadFlowFile(flowFile)) return;
    auto& list = SequenceRunFiles.FileNames;
    std::string lastOutput;
    // Replaces each list name by the name of its output, turning the previous run's results into
    // the next run's input. This must happen before the label is raised, since the outputs were
    // stored under the old one.
    for (std::string& name : list) {
      Header.DataFileNames[1] = Settings.ImportDirectory + "/" + name;
      MakeProcessedFileName();
      lastOutput = TraceIo.OutputDataFileName;
      name = ExtractFileNameUpper(lastOutput);
    }
    ++g.ProcessingLabel;
    SequenceWindow.LabelText = std::to_string(g.ProcessingLabel);
    // Changed after the loop, because every name inside it is still joined to the old directory.
    Settings.ImportDirectory = WithoutTrailingSlash(ExtractDirectoryPart(lastOutput, false));
    // As a batch call it asks for neither label nor profiles. Its own list of additional flows
    // stays empty, so the recursion goes no deeper.
    StartSeveralLinesClick(true);
  }
  g.SequenceProcessingFlow = saved;
  FormatSequenceStepList(1);
  if (SequenceWindowHooks.Redisplay) SequenceWindowHooks.Redisplay();
}

} // namespace

// Processes the loaded profile alone, without a report, and offers the result as the second line
// of the 2D window.
void StartActualLineClick() {
  if (!ConfirmLabel()) return;
  TSequenceWindowState& w = SequenceWindow;
  TStepGlobals& g = StepGlobals;
  {
    TOtherWindowsDisabled disabled(true);
    DropCachedPlot();
    w.RunFailed = false;
    ProcessingStatus.CancelRequested = false;
    ProcessingStatus.Show();
    CountProcessingFlowSteps(g.SequenceProcessingFlow, g.ProcessingFlowStepCount);
    const std::string input = Header.DataFileNames[1];
    MakeInput(input, 2);
    // A reference that "normalize profiles" takes from several profiles is
    // taken from the current line alone here.
    const std::vector<std::string> savedList = SequenceRunFiles.FileNames;
    const std::string savedDirectory = Settings.ImportDirectory;
    SequenceRunFiles.FileNames = {input.substr(input.find_last_of('/') + 1)};
    Settings.ImportDirectory = ExtractDirectoryPart(input, false);
    bool abort = false;
    CollectSequenceStepInputs(abort);
    // List and directory are put back before abort is looked at, so they are restored in either
    // case.
    SequenceRunFiles.FileNames = savedList;
    Settings.ImportDirectory = savedDirectory;
    if (!abort) {
      // Needed a second time because collecting the inputs may read a wavelet file, which replaces
      // the parameter file name and the header in Header.
      MakeInput(input, 2);
      bool firstStep = true, unused = false;
      std::int32_t width = kSequenceReportLineWidth;
      platform::TBinaryFile noReport;
      RunProcessingSequence(firstStep, unused, w.RunFailed, ProcessingStatus.CancelRequested, true, 1, 1,
                            noReport, false, width);
      if (!w.RunFailed && !ProcessingStatus.CancelRequested) ShowRunOutput();
    } else {
      w.RunFailed = true;
    }
    ProcessingStatus.Close();
    // With no name left, CurrentStepMayBeAdded refuses to add a step until one is chosen again.
    g.StepName.clear();
  }
  ReplotDataAnalysis();
}

// With fromBatch the caller must already have set the file list, the import directory, the flow
// and the label; no question about label or profiles is asked then.
void StartSeveralLinesClick(bool fromBatch) {
  if (!fromBatch && !ConfirmLabel()) return;
  TSequenceWindowState& w = SequenceWindow;
  TStepGlobals& g = StepGlobals;
  std::vector<std::string> additionalFlows;
  // Noted at the start because MakeInput fills this name later. It selects the header mode for the
  // first profile and decides whether there is an earlier profile to restore.
  const bool noProfileLoaded = Header.DataFileNames[1].empty();
  {
    TOtherWindowsDisabled disabled(false);
    // Must precede the report, which lists as many steps and labels as are counted here.
    CountProcessingFlowSteps(g.SequenceProcessingFlow, g.ProcessingFlowStepCount);
    DropCachedPlot();
    const std::string savedInput = Header.DataFileNames[1];
    const std::string savedFourth = Header.FourthParameterFileName;
    if (!fromBatch && !ChooseProfiles(additionalFlows)) return;
    KeepEverySecondLine();
    const auto& list = SequenceRunFiles.FileNames;
    if (list.empty()) return;
    ProcessingStatus.Show();
    platform::TBinaryFile report;
    std::int32_t width = kSequenceReportLineWidth;
    WriteSequenceReport(report, width);
    const auto profile = [&](std::size_t k) { return Settings.ImportDirectory + "/" + list[k]; };
    // The header of the first profile is loaded before the step inputs are collected; the loop
    // below sets it again for each run.
    MakeInput(profile(0), noProfileLoaded ? 0 : 2);
    bool abort = false;
    CollectSequenceStepInputs(abort);
    if (abort) {
      report.Close();
      w.RunFailed = true;
      ProcessingStatus.Close();
      return;
    }
    const auto count = static_cast<std::int32_t>(list.size());
    for (std::int32_t i = 1; i <= count; ++i) {
      bool firstStep = true, unused = false;
      MakeInput(profile(static_cast<std::size_t>(i - 1)), i == 1 && noProfileLoaded ? 0 : 2);
      RunProcessingSequence(firstStep, unused, w.RunFailed, ProcessingStatus.CancelRequested, true, i, count,
                            report, true, width);
      // A failure or a cancel stops the remaining profiles, but the clean-up and the report
      // display below still take place.
      if (w.RunFailed || ProcessingStatus.CancelRequested) break;
    }
    ProcessingStatus.Close();
    if (!noProfileLoaded) {
      Header.DataFileNames[1] = savedInput;
      Header.ParameterFileName = savedFourth;
      Header.FourthParameterFileName = savedFourth;
      ReadFileHeaderRecord(1, 2, 3);
    }
    // Closed first, because ShowSequenceReport opens the same file again by name.
    report.Close();
    ShowSequenceReport();
    g.StepName.clear();
  }
  if (!noProfileLoaded) ReplotDataAnalysis();
  // Placed after the block so that the other windows are enabled again; each further run disables
  // them for itself. A failed or cancelled run starts no additional flows.
  if (!w.RunFailed && !ProcessingStatus.CancelRequested) RunAdditionalFlows(additionalFlows);
}
