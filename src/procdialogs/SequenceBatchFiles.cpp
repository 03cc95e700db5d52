/*
 * Writes and shows the run report, and creates and runs batch files that start sequence runs
 * without further questions about label or profiles. A batch file is plain text holding directory,
 * flow file and label, then one data file name per line; GenerateBatchFileClick writes that layout
 * and ReadBatchFile relies on it. StartBatchFileClick copies each batch into Settings, StepGlobals
 * and SequenceRunFiles and then hands over to StartSeveralLinesClick. The report has a fixed line
 * width, is left open for the run that follows, and can be read back by name once that run has
 * closed it.
 */
#include "base/NumberText.h"
#include "base/TextRoutines.h"
#include "datafile/FileNameRoutines.h"
#include "graphics/WindowRoutines.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/TextFile.h"
#include "procdialogs/SequenceWindow.h"
#include "processing/ProcessingFlowFiles.h"
#include "processing/SequenceExecutor.h"
#include "processing/SequenceStepPreparation.h"

#include <algorithm>

namespace {

// Pads 0 to 9 with a leading zero, so 7 gives "07"; 12 and negative numbers are written as they
// are.
std::string TwoDigits(std::int32_t label) {
  return (label >= 0 && label < 10 ? "0" : "") + std::to_string(label);
}

// One report line of exactly width + 2 bytes: a longer text is cut so that
// the line keeps its width.
void WriteLine(platform::TBinaryFile& report, std::string line, std::int32_t width) {
  // The cut comes before the padding, so the text handed over is never longer than width and
  // tooLong needs no check afterwards.
  if (static_cast<std::int32_t>(line.size()) > width) line.resize(static_cast<std::size_t>(width));
  bool tooLong = false;
  PadLineWithCrLf(line, width, tooLong);
  report.WriteBytes(line.data(), static_cast<std::int64_t>(line.size()));
}

// Writer and reader both build the path here, so ShowSequenceReport opens the file that
// WriteSequenceReport created.
std::string ReportName() { return Settings.ProjectDirectory + "/" + kSequenceReportName; }

std::string StepLine(const TProcessingStepRecord& e) {
  std::string line = StepRecordName(e);
  for (int k = 0; k < 4; ++k)
    if (e.FilterValueShown[k] != 0) line += " / " + platform::FloatToText(e.FilterValues[k]);
  return line;
}

// With SingleProcessing each step gets its own label, counted up from the current one and held at
// 99. Starting at 98 with four steps the line reads "labels: 98 99 99 99". Otherwise the one label
// stands for the whole flow.
std::string LabelsLine() {
  const TStepGlobals& g = StepGlobals;
  std::string line = "labels: " + TwoDigits(g.ProcessingLabel);
  if (!SequenceExecutor.SingleProcessing) return line;
  std::int32_t label = g.ProcessingLabel;
  for (std::int32_t k = 2; k <= g.ProcessingFlowStepCount; ++k) {
    label = std::min(label + 1, 99);
    line += " " + TwoDigits(label);
  }
  return line;
}

// Reads a batch file into the run's globals; false when it cannot be read.
bool ReadBatchFile(const std::string& name, std::string& flowFile, std::vector<std::string>& profiles,
                   std::string& directory, std::string& label) {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(name, lines) || lines.size() < 3) return false;
  directory = lines[0];
  flowFile = lines[1];
  label = lines[2];
  profiles.clear();
  // Names start at the fourth line and reading stops without a message at kMaxSequenceFiles. A
  // file of just three lines is valid and yields an empty profile list.
  for (std::size_t k = 3; k < lines.size() && profiles.size() < static_cast<std::size_t>(kMaxSequenceFiles);
       ++k) {
    std::string p = lines[k].substr(0, 80);
    RemoveBlanks(p);
    profiles.push_back(p);
  }
  return true;
}

// Appends to what the list already holds; SequenceExitListBox1Click is what empties it.
void ShowLines(const std::vector<std::string>& lines) {
  TSequenceWindowState& w = SequenceWindow;
  w.ListBox1.insert(w.ListBox1.end(), lines.begin(), lines.end());
  w.ListBox1Visible = true;
  if (SequenceWindowHooks.Redisplay) SequenceWindowHooks.Redisplay();
}

} // namespace

// Needs ProcessingFlowStepCount, the run's file names and the label to be set beforehand, because
// all of them are printed here. The report stays open on return, and the caller has to close it.
void WriteSequenceReport(platform::TBinaryFile& report, std::int32_t& lineWidth) {
  // Set before the file is created, so the caller has a valid width even when creation fails.
  lineWidth = kSequenceReportLineWidth;
  report.Assign(ReportName());
  if (!report.Create(1)) return;
  const TStepGlobals& g = StepGlobals;
  const auto line = [&](const std::string& text) { WriteLine(report, text, lineWidth); };
  line(SequenceExecutor.SingleProcessing ? "single-processing - report to "
                                         : "sequence-processing - report to ");
  line(ReportName());
  line("");
  line("Processing-flow: ");
  for (std::int32_t i = 1; i <= g.ProcessingFlowStepCount && i <= kMaxFlowSteps; ++i)
    line(StepLine(g.SequenceProcessingFlow[static_cast<std::size_t>(i - 1)]));
  line("");
  line("for the following files: ");
  for (const std::string& f : SequenceRunFiles.FileNames)
    line(f);
  line("");
  line(LabelsLine());
  line("");
}

void ShowSequenceReport() {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(ReportName(), lines)) return;
  // The padding is the report's, not the text's.
  for (std::string& l : lines)
    while (!l.empty() && l.back() == ' ')
      l.pop_back();
  ShowLines(lines);
}

void SequenceExitListBox1Click() {
  SequenceWindow.ListBox1.clear();
  SequenceWindow.ListBox1Visible = false;
  if (SequenceWindowHooks.Redisplay) SequenceWindowHooks.Redisplay();
}

void GenerateBatchFileClick() {
  std::string answer;
  if (!InputQueryAnsi("sequence ASCII-batchfile name", "enter the filename for the batch sequence", answer) ||
      answer.empty())
    return;
  const std::string batchFile = Settings.ProjectDirectory + "/" + answer + ".SEQ";
  // Brings ProcessingLabel in line with the window's text first, since it becomes the default
  // answer of the label question below.
  SequenceLabelSpinEditChange();
  if (!LoadSequenceClick()) return;
  FormatSequenceStepList(1);
  const std::string flowFile = ProcessingFlowFiles.OpenDialog1.FileName;
  if (flowFile.empty()) return;
  TFlowFileDialog& d = ProcessingFlowFiles.OpenFileDialog1;
  d.Multiple = true;
  d.Title = "choose the datafiles to be processed";
  d.DefaultExt.clear();
  if (SequenceWindow.FilepathText == "rawdata") {
    d.InitialDir = ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA") + "/";
    d.Filter = "rohdata(*.dat)|*.dat|ASCII-table|*.*";
  } else {
    std::string& filter = Settings.FileNameFilter;
    if (filter.empty() || (filter.back() != 't' && filter.back() != 'T')) filter = "*.??t";
    d.InitialDir = ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA") + "/";
    d.Filter = "procdata - filter |" + filter + "|ASCII-table|*.*";
  }
  if (!RunSequenceFileDialog("OpenFileDialog1", d)) return;
  std::string directory = ExtractDirectoryPart(d.FileNames.front(), false);
  // The size test keeps a lone "/" intact, so the root directory does not turn into an empty text.
  while (directory.size() > 1 && directory.back() == '/')
    directory.pop_back();
  Settings.ImportDirectory = directory;
  // The label is asked before anything is written, so that a wrong answer
  // leaves no batch file behind.
  std::string label = std::to_string(StepGlobals.ProcessingLabel);
  // Cancelling or clearing the question keeps the current label and still writes the batch file;
  // only text that is no integer ends the handler.
  if (InputQueryAnsi("processing label", "enter the processing label for the processed datafiles", label) &&
      !label.empty()) {
    std::int32_t value = 0;
    if (!platform::ParseInteger(label, value, true)) {
      platform::ShowError("'" + label + "' is not a valid integer value");
      return;
    }
    StepGlobals.ProcessingLabel = value;
  }
  // The order must match ReadBatchFile: directory, flow file, label, then the names. The names go
  // in without their directory because the first line already holds it.
  std::vector<std::string> lines = {directory, flowFile, std::to_string(StepGlobals.ProcessingLabel)};
  for (const std::string& f : d.FileNames)
    lines.push_back(ExtractFileNameUpper(f));
  if (!platform::WriteTextLines(batchFile, lines)) {
    platform::ShowError("error during writing file " + batchFile);
    return;
  }
  // Shows what was read back from disk, not the lines held in memory.
  std::vector<std::string> written;
  if (platform::ReadTextLines(batchFile, written)) ShowLines(written);
}

void StartBatchFileClick() {
  TFlowFileDialog& d = ProcessingFlowFiles.OpenDialog1;
  d.InitialDir = Settings.ProjectDirectory;
  d.Filter = "batchfile(*.seq)|*.seq";
  d.Title = "multi batchfilechoice";
  d.DefaultExt.clear();
  d.Multiple = true;
  if (!RunSequenceFileDialog("OpenDialog1", d)) return;
  // A copy is needed because OpenDialog1 is shared: the runs started below can use it again to ask
  // for step files, which would overwrite its file names in the middle of the loop.
  std::vector<std::string> batches = d.FileNames;
  // Batches run in name order regardless of upper and lower case, not in the order of selection.
  std::sort(batches.begin(), batches.end(),
            [](const std::string& a, const std::string& b) { return UpperCaseAnsi(a) < UpperCaseAnsi(b); });
  for (const std::string& batch : batches) {
    std::string flowFile, directory, label;
    std::vector<std::string> profiles;
    // An unreadable batch file is reported and skipped, whereas an unreadable flow file further
    // down marks the run as failed and ends all remaining batches.
    if (!ReadBatchFile(batch, flowFile, profiles, directory, label)) {
      platform::ShowError("error during opening input file " + batch);
      continue;
    }
    Settings.ImportDirectory = directory;
    platform::TBinaryFile flow(flowFile);
    // Read into a local record first, so a failed read leaves the current flow untouched.
    TProcessingFlow record{};
    if (!flow.OpenRead(static_cast<std::int64_t>(sizeof(TProcessingFlow))) ||
        flow.ReadRecords(&record, 1) != 1) {
      platform::ShowError("error during opening input file " + flowFile);
      SequenceWindow.RunFailed = true;
      return;
    }
    StepGlobals.SequenceProcessingFlow = record;
    FormatSequenceStepList(1);
    std::int32_t value = 0;
    TextToInteger(label, value);
    // A batch run skips ConfirmLabel and with it the parsing of LabelText, so the number has to be
    // set here as well as the text.
    StepGlobals.ProcessingLabel = value;
    SequenceWindow.LabelText = label;
    SequenceRunFiles.FileNames = profiles;
    if (SequenceWindowHooks.Redisplay) SequenceWindowHooks.Redisplay();
    // Passing true skips the label confirmation and the profile dialog; directory, flow, label and
    // names must therefore be in place by now.
    if (!profiles.empty()) StartSeveralLinesClick(true);
  }
}
