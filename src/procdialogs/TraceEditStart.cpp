// Start, batch start, the fk spectrum, the second line, the reference
// trace and the label and trace spin edits of the trace-editing dialog.
#include "procdialogs/TraceEditDialog.h"

#include "analysis2d/SlotLoading.h"
#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceRecord.h"
#include "graphics/PlotChecks.h"
#include "model/DisplayWindows.h"
#include "model/EditValues.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "procdialogs/FieldNumbers.h"
#include "procdialogs/TraceEditGrid.h"
#include "procdialogs/TraceEditPreview.h"
#include "processing/EditValueFiles.h"
#include "processing/OutputNaming.h"
#include "processing/SecondaryFiles.h"
#include "processing/SequenceExecutor.h"
#include "processing/TimeSliceFilter3D.h"
#include "processing/TraceEditDispatcher.h"
#include "processing/TraceEditShared.h"
#include "signal/VelocityFile1D.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// Runs the chosen step on the primary file and does the work around it: batch runs, the filter
// spectrum, the choice of second lines and the saving of the reference trace. A start checks names
// and fields, copies the controls into StepGlobals and TraceEditDialogControls, calls the engine
// and plots the output as second line. The batch start puts one file after the other into slot 1
// of Header.DataFileNames and calls that same start. The abort and cancel flags are global, and
// the engine reports its result through them.
TTraceEditDialogState& D() { return TraceEditDialog; }
TTraceEditDialogGlobals& G() { return TraceEditGlobals; }

// The module windows and the dialog are enabled again however the run ends.
class TRunWindowsGuard {
public:
  // The lifetime of the object is the time the windows are locked, so an early return or an
  // exception unlocks them too.
  TRunWindowsGuard() { Enable(false); }
  ~TRunWindowsGuard() { Enable(true); }
  // A copy would enable the windows in its own destructor while the run is still going on.
  TRunWindowsGuard(const TRunWindowsGuard&) = delete;
  TRunWindowsGuard& operator=(const TRunWindowsGuard&) = delete;

private:
  static void Enable(bool enabled) {
    D().Enabled = enabled;
    // The hook may be empty, in which case just the dialog itself is switched.
    if (const auto& f = TraceEditDialogHooks.EnableModuleWindows) f(enabled);
  }
};

// Compares with the step name the engine works with, such as "remove", whereas StepChecked is
// asked with button names such as "FKFilter". The two kinds of name cannot be exchanged.
bool StepIsOneOf(std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (StepGlobals.StepName == n) return true;
  return false;
}

bool FkFilterChecked() {
  return StepChecked("FKFilter") || StepChecked("FKFilterLineParts") || StepChecked("Walsh2DFilter");
}

// The StepOption numbers mean something different for each step, so they are written only under
// the check for the step they belong to. The engine controls at the end are copied whatever the
// step.
void ReadOptionsFromControls() {
  auto& d = D();
  TStepGlobals& s = StepGlobals;
  if (StepChecked("TimeDepDeco")) {
    // The conversion works on a copy, so a text that is no number leaves the former noise value in
    // force.
    std::int32_t noise = s.StepOption1;
    try {
      TextToInteger(d.TimeDecoNoiseEdit.Text, noise);
    } catch (const EConvertError&) {
    }
    s.StepOption1 = noise;
    s.StepOption2 = d.TimeDecoZeroPhase.Checked ? 1 : 0;
    s.StepOption3 = d.TimeDecoLimit.Checked ? 1 : 0;
    // A group without a selection has index -1, which is raised to 0 and so counts as its first
    // item.
    s.StepOption4 = std::max(d.TimeDecoWindowGroup.ItemIndex, 0);
  }
  auto option = [&d](const char* name) -> TImportControl& { return d.StepOptions[name]; };
  auto item = [&option](const char* name) { return std::max(option(name).ItemIndex, 0); };
  if (StepChecked("StaticCorrection")) {
    // The negative shift is tested first and gives 1, the positive one gives 2, and with neither
    // checked the option is 0.
    s.StepOption1 = option("MovetoNegativeShift").Checked ? 1 : option("MoveToPositive").Checked ? 2 : 0;
    s.StepOption2 = option("StaticCorrectionUseAutomaticName").Checked ? 1 : 0;
    // Stored the other way round from its neighbours: a ticked box gives 0 and an empty one 1.
    s.StepOption3 = option("StaticCorrectionUpdateTraceDelay").Checked ? 0 : 1;
  }
  if (StepChecked("muting")) s.StepOption1 = option("MuteBelow").Checked ? 1 : 0;
  if (StepChecked("FKFilter") || StepChecked("FKFilterLineParts") || StepChecked("Walsh2DFilter")) {
    s.StepOption3 = item("FKSpectrumFilterRange");
    s.StepOption4 = item("FKSpectrumTaper");
    s.StepOption5 = item("FKSpectrumInput");
    s.StepOption7 = G().FkTaperWidthF;
    s.StepOption8 = G().FkTaperWidthK;
    // The slice spectrum replaced the 3D file as primary file: the slice
    // filter runs on the 3D file again.
    if (StepChecked("Walsh2DFilter") && option("TimeSliceCheckBox").Checked) RestoreOriginalInputFile();
  }
  // The controls the engine reads itself.
  TTraceEditDialogControls& c = TraceEditDialogControls;
  c.CMPCombineButtonBox = item("CMPCombineButtonBox");
  c.FKAntennaCharactGroupBox = item("FKAntennaCharactGroupBox");
  c.FKAntennaCheckBox1 = option("FKAntennaCheckBox1").Checked;
  c.SpeckleRadioGroup = item("SpeckleRadioGroup");
  c.TimeSliceCheckBox = option("TimeSliceCheckBox").Checked;
  c.MarkerInterpolUpdatePicks = option("MarkerInterpolUpdatePicks").Checked;
  c.TrueDistanceSecondLine = d.TrueDistanceSecondLine.Checked;
  c.AttachSecondProfile = d.AttachSecondProfile.Checked;
}

// Both flags are references to the globals, so what the engine sets is what TraceEditStartClick
// reads after the call.
void RunEngine(bool& stepFound) {
  auto& d = D();
  bool& abort = G().ProcessingAbort;
  bool& cancel = ProcessingStatus.CancelRequested;
  RunTraceEditStep(abort, cancel, stepFound, &d.Image1, &d.Image2, &d.Image3, &d.Image4, true, true);
}

void ReplotFullExtent() {
  PlotSettings.StripePreviewActive = false;
  Reset1Click(TDataAnalysisSender::StaticCorrectionmuting1);
}

} // namespace

// The 1D velocity function the corridor stack takes its first arrivals from.
static bool AskVspVelocityFile() {
  // The dialog object is shared with the other file choices here, so title, folder, filter and
  // selection mode are all set again. Cancelling keeps the former model file name, and the caller
  // then gives up the start.
  TTraceEditFileDialog& dialog = D().OpenFileDialog1;
  dialog.Title = "1D-velocity file";
  dialog.InitialDir = platform::JoinPath(Settings.ProjectDirectory, "ROHDATA");
  dialog.Filter = "1D-velocity file(*.vel)|*.vel";
  dialog.MultiSelect = false;
  if (RunTraceEditFileDialog(dialog, "OpenFileDialog1") != platform::mrOk) return false;
  VelocityFunctions.ModelFileName = dialog.FileName;
  return true;
}

// Every field the step uses holds the value it runs with; false (the
// conversion error shown) when one holds no number yet.
static bool FieldsShowTheirValues() {
  auto& d = D();
  // Disabled fields are skipped, whatever text they hold. Array index 0 goes to
  // StepFilterValue(1), index 3 to StepFilterValue(4). The loop ends at the first bad field, when
  // the fields before it have already been taken over.
  for (std::size_t k = 0; k < 4; ++k)
    if (d.FilterEdits[k].Enabled && !TakeStartValue(d.FilterEdits[k].Text, StepGlobals.StepFilterValue(int(k) + 1)))
      return false;
  return true;
}

// All checks that can refuse the start come before the windows are locked and the status window
// opens, so a refusal leaves nothing to undo.
void TraceEditStartClick(TTraceEditSender sender) {
  auto& d = D();
  PlotSettings.StripePreviewActive = false;
  if (StepGlobals.StepName.empty()) {
    platform::ShowError(kNoStepChosenMessage);
    return;
  }
  if (Header.DataFileNames[1].empty()) {
    platform::ShowError(kNoPrimaryFileMessage);
    return;
  }
  if (!FieldsShowTheirValues()) return;
  // Asked ahead of the guard because the file dialog belongs to the dialog that the guard
  // disables.
  if (StepGlobals.StepName == "VSP corridor stack" && !AskVspVelocityFile()) return;
  {
    // The block around the guard ends before the dialog may be closed at the bottom, so the
    // windows are enabled again by then.
    TRunWindowsGuard windows;
    // These steps take their ranges or values from the grid, which must reach the edit-value table
    // before the engine runs. For other steps the table is left as it is.
    if (StepIsOneOf({"markerinterpol", "split file", "remove", "reverse polarity", "interpolate", "extract",
                     "duplicate", "replace", "swap 2 timeblocks", "manual gain (x)", "manual gain (y)",
                     "insert zero traces", "static correction", "correct for 2 layers", "muting",
                     "create 3D-ensembles"}))
      TransferGridToEditValues();
    ReadOptionsFromControls();
    ProcessingStatus.CancelRequested = false;
    ProcessingStatus.Show();
    // Has to follow ReadOptionsFromControls, which may have put another primary file back into
    // place for the Walsh filter.
    LoadFileHeaderOfSlot(1);
    // Records in the header which gain file was used: the bare file name in upper case, cut to 20
    // characters.
    if (StepGlobals.StepName == "manual gain (y)" && StepGlobals.StepOption1 == 1) {
      std::string name = ExtractFileNameUpper(d.OpenFileDialog1.FileName);
      if (name.size() > 20) name.resize(20);
      Header.ProcessingAuxFileName = name;
    }
    // Starts as true; the engine clears it when it does not know the step. The abort flag is then
    // set by hand so that the code below treats the run as failed and plots nothing.
    bool found = true;
    RunEngine(found);
    if (!found) {
      platform::ShowError("processing step " + StepGlobals.StepName + " not available");
      G().ProcessingAbort = true;
    }
    ProcessingStatus.Memo1.Add("plotting data");
    // An engine error leaves no output to show; after a cancel the output
    // counts only when it was written with its parameter file.
    const bool failed = G().ProcessingAbort;
    const bool cancelled = ProcessingStatus.CancelRequested;
    const std::string output = TraceIo.OutputDataFileName;
    // The empty name is tested first, so the file checks run on a real name only. Both the data
    // file and its parameter file must exist, as the plot needs the two together.
    const bool outputThere = !output.empty() && std::filesystem::exists(ParameterFileNameOf(output)) &&
                             std::filesystem::exists(output);
    // A step that wrote nothing (a refused split, a question cancelled)
    // shows no second line either.
    const bool show = !failed && outputThere;
    (void)cancelled;
    // The result goes into slot 2, so the primary line stays loaded and a further step can be run
    // on it.
    if (show) {
      Header.DataFileNames[2] = output;
      PlotSettings.ShowSecondLine = true;
      // In point mode the second line needs a window of its own, so a vertical split is chosen
      // unless the windows are split already.
      if (Header.PlotMode == "Pointmode" && !DisplayWindows.HorizontalSplit && !DisplayWindows.VerticalSplit)
        DisplayWindows.VerticalSplit = true;
      bool plotFailed = false;
      CheckPlotParameters(plotFailed, Header.DataFileNames[2], 2);
    }
    // The cached bitmap is dropped after a failed run as well; its flag and the track bar that
    // goes with it have to change together.
    if (DataAnalysisState.CachedPlotValid) {
      DataAnalysisState.CachedPlotBitmap.reset();
      DataAnalysisState.CachedPlotValid = false;
      DataAnalysisState.Controls.TrackBar1Visible = false;
    }
    ProcessingStatus.Close();
    // Choosing the step again sets up the dialog anew after a filter run. The count is zeroed
    // afterwards, so that the filter range just used is not carried into the next run.
    if (FkFilterChecked()) {
      SelectTraceEditStep(CheckedStepButton(), TTraceEditSender::Dialog);
      EditValueTable.EditValueCount = 0;
    }
    if (show) ReplotFullExtent();
  }
  if (d.CloseAfterProcessing.Checked) TraceEditExitClick();
  (void)sender;
}

// Runs the step on each chosen file through TraceEditStartClick, so a batch file is treated just
// like a single one. Every early return lies before the first change to the header.
void TraceEditBatchStartClick() {
  auto& d = D();
  TTraceEditFileDialog& dialog = d.OpenFileDialog1;
  dialog.Title.clear();
  dialog.InitialDir = platform::JoinPath(Settings.ProjectDirectory, "PROCDATA");
  dialog.Filter = "proc data (*.??T)|*.??T";
  dialog.MultiSelect = true;
  const std::string remembered = Header.DataFileNames[1];
  bool excluded = false;
  // Steps barred from a processing sequence are barred from the batch as well.
  IsStepExcludedFromSequence(StepGlobals.StepName, excluded, false);
  if (excluded) {
    platform::ShowErrorOk("processing step " + StepGlobals.StepName + " not availabe for batch processing");
    return;
  }
  if (!FieldsShowTheirValues()) return;
  // For these two steps each primary file needs its own partner, whose name is built from the
  // primary name and the characters asked for here. Without an answer no partner could be named,
  // so the batch ends.
  std::string suffix;
  const bool second = StepIsOneOf({"insert profile", "mix profile"});
  if (second) {
    const auto answer =
        platform::Dialogs::InputQuery("additional character(s) for the secondary profile to be inserted",
                                      "enter the additional character(s) for the profile to be inserted", "");
    if (!answer || answer->empty()) return;
    suffix = *answer;
  }
  if (RunTraceEditFileDialog(dialog, "OpenFileDialog1") != platform::mrOk) return;
  // The loop walks a copy of the list because the start may open the same dialog again, for the
  // velocity file, and change its contents.
  for (const std::string& file : std::vector<std::string>(dialog.Files)) {
    // The names must be in the header before the record is read, since the read takes the file
    // from slot 1.
    Header.DataFileNames[1] = file;
    Header.ParameterFileName = ParameterFileNameOf(file);
    Header.FourthParameterFileName = Header.ParameterFileName;
    ReadFileHeaderRecord(1, 0, 0);
    if (second) {
      // With the characters "b", "LINE1.00t" is split into "LINE1" and ".00t", and the partner
      // becomes "LINE1b.00T". The stem keeps its case; the extension is put in upper case.
      std::string stem = file;
      const std::string ext = platform::ExtractFileExt(file);
      stem.resize(stem.size() - ext.size());
      std::string upper = ext;
      std::transform(upper.begin(), upper.end(), upper.begin(),
                     [](unsigned char c) { return std::toupper(c); });
      ProjectNameInputs.SecondDataFileName = stem + suffix + upper;
      ProjectNameInputs.SecondDataParameterFileName =
          ParameterFileNameOf(ProjectNameInputs.SecondDataFileName);
    }
    TraceEditStartClick(TTraceEditSender::Dialog);
  }
  // Puts the primary file from before the batch back. Its header is read again only if there was
  // one; otherwise the names just become empty.
  Header.DataFileNames[1] = remembered;
  Header.ParameterFileName = remembered.empty() ? "" : ParameterFileNameOf(remembered);
  Header.FourthParameterFileName = Header.ParameterFileName;
  if (!remembered.empty()) ReadFileHeaderRecord(1, 0, 0);
}

// Computes the spectrum into a scratch file and makes it the primary file, so that the filter
// range can be chosen in it. From the sequence window nothing is computed and just the filter
// panels are hidden.
void GenerateSpectrumClick(TTraceEditSender sender) {
  ProcessingStatus.CancelRequested = false;
  if (sender == TTraceEditSender::SequenceProcessing) {
    D().ControlPanel.Visible = false;
    D().FKFilterBox1.Visible = false;
    return;
  }
  if (Header.DataFileNames[1].empty()) {
    platform::ShowError(kNoPrimaryFileMessage);
    return;
  }
  // The engine chooses its work by the step name, which is replaced below for the spectrum run and
  // has to be put back at the end.
  const std::string rememberedStep = StepGlobals.StepName;
  {
    TRunWindowsGuard windows;
    ProcessingStatus.Show();
    Header.ParameterFileName = ParameterFileNameOf(Header.DataFileNames[1]);
    Header.FourthParameterFileName = Header.ParameterFileName;
    ReadFileHeaderRecord(1, 1, 0);
    // Notes the input file before slot 1 is given the spectrum.
    ProjectNameInputs.SavedInputDataFileName = Header.DataFileNames[1];
    TraceIo.OutputDataFileName = platform::JoinPath(Settings.ProjectDirectory, "DUMMYFK.DAT");
    Header.OutputParameterFileName = platform::JoinPath(Settings.ProjectDirectory, "DUMMYFK.PAR");
    StepGlobals.StepName = rememberedStep == "2D-Walsh filter" ? "2D-Walsh spectrum" : "fk spectrum";
    bool found = true;
    auto& d = D();
    // On a 3D file the spectrum is that of its first time slice.
    const bool slice = rememberedStep == "2D-Walsh filter" && d.StepOptions["TimeSliceCheckBox"].Checked;
    if (slice && UseFirstTimeSliceAsSpectrumInput(ProcessingStatus.CancelRequested)) {
      ShowStepValues();
      // Both names are set again so that the output still goes to the scratch files, whatever
      // preparing the slice did to them.
      TraceIo.OutputDataFileName = platform::JoinPath(Settings.ProjectDirectory, "DUMMYFK.DAT");
      Header.OutputParameterFileName = platform::JoinPath(Settings.ProjectDirectory, "DUMMYFK.PAR");
    }
    // Preparing the slice can set the cancel flag. The engine is then skipped and found stays
    // true, so no message about a missing step appears.
    if (!ProcessingStatus.CancelRequested)
      RunTraceEditStep(G().ProcessingAbort, ProcessingStatus.CancelRequested, found, &d.Image1, &d.Image2,
                       &d.Image3, &d.Image4, false, true);
    if (found && !G().ProcessingAbort && !ProcessingStatus.CancelRequested) {
      ProcessingStatus.Memo1.Add("plotting data");
      // Unlike the result of a normal start, the spectrum takes slot 1 and is plotted there as the
      // primary line.
      Header.DataFileNames[1] = TraceIo.OutputDataFileName;
      bool failed = false;
      CheckPlotParameters(failed, Header.DataFileNames[1], 1);
      Reset1Click(TDataAnalysisSender::None);
      G().FkSpectrumShown = true;
      // Only the first spectrum clears the four values and the grid. Later ones keep what was
      // entered, so a spectrum can be generated again without losing the filter range.
      if (!G().FkSpectrumGenerated) {
        for (int k = 1; k <= 4; ++k)
          StepGlobals.StepFilterValue(k) = 0;
        ResetEditGrid(true);
      }
      G().FkSpectrumGenerated = true;
    } else if (!found) {
      platform::ShowError("processing step " + StepGlobals.StepName + " not available");
    }
    // Follows whatever slot 1 holds by now: the spectrum after success, otherwise the file the run
    // left there. The header is read again in both cases.
    Header.ParameterFileName = ParameterFileNameOf(Header.DataFileNames[1]);
    Header.FourthParameterFileName = Header.ParameterFileName;
    ReadFileHeaderRecord(1, 2, 3);
    ProcessingStatus.Close();
  }
  // Restores the filter step, with its name limited to 20 characters; a shorter name comes back
  // unchanged.
  StepGlobals.StepName = rememberedStep.substr(0, 20);
}

// Sorts by name without regard to case and, if the user agrees, by length as well. By name alone
// "P10" comes before "P9"; sorting by length then gives "P9", "P10", the order of the numbers.
std::vector<std::string> SortSecondaryLines(std::vector<std::string> files) {
  const auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  std::stable_sort(files.begin(), files.end(),
                   [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
  // For an empty list all_of never calls the lambda, so front() is not touched and the list is
  // returned as it is.
  const bool sameLength = std::all_of(files.begin(), files.end(),
                                      [&](const std::string& f) { return f.size() == files.front().size(); });
  if (files.empty() || sameLength) return files;
  if (!platform::AskYesNo(
          "filenames have different lengths - sorting may be incorrect - resort based on filenamelengths?"))
    return files;
  // The sort has to be stable: names of equal length keep the alphabetical order from the first
  // pass.
  std::stable_sort(files.begin(), files.end(),
                   [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  return files;
}

void LoadSecondLineClick() {
  auto& d = D();
  TTraceEditFileDialog& dialog = d.OpenFileDialog1;
  dialog.InitialDir = Settings.ProjectDirectory;
  dialog.Filter = "data(*.??t)|*.??t";
  // Merging in time direction takes several files only with the second item of its group, index 1.
  // With another item there is no file to choose and the function returns further down without a
  // dialog.
  const bool multi =
      StepChecked("CombineProfilesForCMP") || StepChecked("MergeFiles") ||
      (StepChecked("MergeFilesInTimeDirection") && d.StepOptions["MergeTimeDirGroupBox"].ItemIndex == 1);
  if (multi) {
    dialog.Title = "multi files choice";
    dialog.MultiSelect = true;
    if (RunTraceEditFileDialog(dialog, "OpenFileDialog1") != platform::mrOk) return;
    // Sorted before it is copied, because the order in SecondaryFileList is the order the steps
    // get the lines in.
    dialog.Files = SortSecondaryLines(dialog.Files);
    // The merge and combine steps read the chosen lines from here.
    SecondaryFileList = dialog.Files;
    d.SecondFileNameLabel.Caption = std::to_string(dialog.Files.size()) + " files loaded";
    return;
  }
  if (StepChecked("MergeFilesInTimeDirection")) return;
  dialog.Title = "single file choice";
  dialog.MultiSelect = false;
  // Cleared before the question, so cancelling leaves no second line chosen instead of the former
  // one.
  ProjectNameInputs.SecondDataFileName.clear();
  if (RunTraceEditFileDialog(dialog, "OpenFileDialog1") != platform::mrOk) return;
  ProjectNameInputs.SecondDataFileName = dialog.FileName;
  d.SecondFileNameLabel.Caption = platform::ExtractFileName(dialog.FileName);
  ProjectNameInputs.SecondDataParameterFileName = ParameterFileNameOf(dialog.FileName);
}

// Writes the reference trace as a data file of its own with one trace, together with its parameter
// file.
void TraceEditSaveReferenceTraceClick() {
  auto& d = D();
  TTraceEditFileDialog& dialog = d.SaveDialog1;
  dialog.InitialDir = platform::JoinPath(Settings.ProjectDirectory, "procdata");
  dialog.Filter = "reference trace(*.00t)|*.00t";
  dialog.DefaultExt = "DAT";
  dialog.Save = true;
  dialog.MultiSelect = false;
  if (RunTraceEditFileDialog(dialog, "SaveDialog1") != platform::mrOk) return;
  // The preview reads the reference trace into TraceIo, and the record written below is taken from
  // there. Without this call the buffers could hold another trace.
  ShowPreviewTrace(G().ProcessingAbort);
  if (G().ProcessingAbort) return;
  const std::string name = dialog.FileName;
  // The last letter of the extension is exchanged: "REF.00T" gets the parameter file "REF.00R".
  const std::string parameters = name.substr(0, name.size() - 1) + "R";
  const std::int32_t traces = Header.TraceCount;
  // The trace is written under a scratch name and takes its final name only when complete, so a
  // failed write does not damage an existing file.
  const std::string scratch = name + ".part";
  platform::TBinaryFile file(scratch);
  bool failed = !file.Create(TraceRecordLength());
  if (!failed) {
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, Header.SamplesPerTrace,
                     scratch, TraceRecordLength(), failed);
    file.Close();
  }
  if (failed) {
    std::filesystem::remove(scratch);
    platform::ShowError(std::string(kEditFileOpenError) + name);
    return;
  }
  // The parameter file is written from the header, which for this moment has to describe one trace
  // and the new parameter name. Both values are put back afterwards, since the header still
  // belongs to the primary file.
  Header.TraceCount = 1;
  const std::string savedOutput = Header.OutputParameterFileName;
  Header.OutputParameterFileName = parameters;
  CommitDataWithParameterFile(scratch, name, parameters);
  Header.OutputParameterFileName = savedOutput;
  Header.TraceCount = traces;
}

// An empty text leaves the label as it was, so the field can be cleared while typing. Other text
// is brought into 0..99: "150" gives 99 and "abc" gives 0.
void ProcessingLabelSpinEditChange(const std::string& text) {
  auto& d = D();
  d.ProcessingLabelSpinEdit.Text = text;
  if (text.empty()) return;
  std::int32_t v = 0;
  try {
    TextToInteger(text, v);
  } catch (const EConvertError&) {
    v = 0;
  }
  StepGlobals.ProcessingLabel = std::clamp(v, 0, 99);
  // Compares the text, not the number: "07" gives label 7 but differs from "7", so the values are
  // shown again in that case too.
  if (std::to_string(StepGlobals.ProcessingLabel) != text) ShowStepValues();
}

void ProcessingLabelSpinEditEnter() {
  auto& d = D();
  // Entering the field again while the list is open does not repeat the scan.
  if (d.ProcLabelsMemo.Visible) return;
  d.ProcLabelsMemo.Visible = true;
  TUsedLabelFlags flags{};
  if (!Header.DataFileNames[1].empty()) ScanUsedProcdataExtensions(flags);
  // Each label has a row of its own, left empty when unused, so label 7 stands in row 7 counted
  // from 0. Without a primary file there is no scan and all rows remain empty.
  d.ProcLabelsMemo.Items.assign(kProcessingLabelCount, "");
  for (int n = 0; n < kProcessingLabelCount; ++n)
    if (flags[static_cast<std::size_t>(n)])
      d.ProcLabelsMemo.Items[static_cast<std::size_t>(n)] = std::to_string(n);
}

void ProcessingLabelSpinEditExit() { D().ProcLabelsMemo.Visible = false; }

// Text that is no number gives 0, which the preview moves to the first trace, as it keeps the
// number within 1..TraceCount. The values are shown after the preview so that the field gets the
// corrected number.
void TraceNumberSpinEditChange(const std::string& text) {
  if (text.empty()) return;
  std::int32_t v = 0;
  try {
    TextToInteger(text, v);
    G().ReferenceTraceNumber = v;
  } catch (const EConvertError&) {
    G().ReferenceTraceNumber = 0;
  }
  ShowPreviewTrace(G().ProcessingAbort);
  ShowStepValues();
}

void TraceEditSequenceProcessingCheckClick() {
  // The hook may be unset; the check box then has no further effect here.
  if (const auto& f = TraceEditDialogHooks.ShowSequenceWindow) f(D().SequenceProcessingCheck.Checked);
}
