/*
 * Keeps the state and logic of a processing panel apart from its widgets: handlers copy edit texts
 * into the header and range globals, and filling routines copy them back. Activation estimates the
 * frequency and, for a newly loaded line, restores geometry and steps from a parameter file. An
 * apply reads the edits, takes the geometry, turns the ticked boxes into a step list, runs it and
 * writes the parameter file. Edits are read before globals change, and CompactPanelEditsLive is
 * off while the panel fills its own geometry edits.
 */
#include "procdialogs/CompactPanel.h"

#include "analysis2d/PlotScaleZoom.h"
#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/FlowList.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "exchange/ImportReaderState.h"
#include "graphics/PlotChecks.h"
#include "graphics/PlotOptionsState.h"
#include "model/EditValues.h"
#include "model/HeaderState.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Ansi.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "processing/SequenceExecutor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

TPanelControl Box(const char* caption, bool checked = false, bool visible = true) {
  TPanelControl c;
  c.Caption = caption;
  c.Checked = checked;
  c.Visible = visible;
  return c;
}

TPanelControl Edit(const char* caption, const char* text = "") {
  TPanelControl c;
  c.Caption = caption;
  c.Text = text;
  return c;
}

// index must be a valid position in items: it is used unchecked to set the text, unlike in
// SetItem. The text is taken from c.Items, because items has been moved from by then.
TPanelControl Radio(const char* caption, std::vector<std::string> items, int index) {
  TPanelControl c;
  c.Caption = caption;
  c.Items = std::move(items);
  c.ItemIndex = index;
  c.Text = c.Items[static_cast<std::size_t>(index)];
  return c;
}

std::string MicroSeconds() { return platform::kMicroSecondsText; }

std::string Number(float value) { return platform::FloatToText(value); }
// Positions keep their digits (survey coordinates are large) but not the
// noise of a single-precision increment multiplied up along the line.
std::string Coordinate(double value) { return platform::FormatGeneral(std::round(value * 1e5) / 1e5, 15); }
std::string Frequency(float value) { return platform::FormatGeneral(value, 7); }

// The value of an edit; an empty edit (or a lone "-", "." or ",") gives
// fallback, any other text that is no number throws EConvertError.
float SingleOf(const TPanelControl& edit, float fallback = 0) {
  float value = fallback;
  TextToSingle(edit.Text, value);
  return value;
}
double DoubleOf(const TPanelControl& edit, double fallback = 0) {
  double value = fallback;
  TextToDouble(edit.Text, value);
  return value;
}
std::int32_t IntegerOf(const TPanelControl& edit, std::int32_t fallback = 0) {
  std::int32_t value = fallback;
  TextToInteger(edit.Text, value);
  return value;
}

// An index outside the list, such as -1 for no choice, is still stored as ItemIndex, but the text
// then stays that of the previous item.
void SetItem(TPanelControl& radio, int index) {
  radio.ItemIndex = index;
  if (index >= 0 && index < static_cast<int>(radio.Items.size()))
    radio.Text = radio.Items[static_cast<std::size_t>(index)];
}

// Decides two things for a line: whether its geometry is taken from the trace headers on loading,
// and whether its time increment is worked out again on an apply.
bool ImportedBySegyOrSeg2() {
  return Settings.ImportFormatName == "SEGY" || Settings.ImportFormatName == "SEG2";
}

// The hourglass for the time of a run.
class TBusyCursor {
public:
  TBusyCursor() { Set(true); }
  // The destructor also runs when an edit or a step throws, so the cursor does not stay busy after
  // a failed run. Guards are not counted: the end of an inner one would switch the cursor back
  // while an outer one still stands.
  ~TBusyCursor() { Set(false); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
  static void Set(bool busy) {
    if (CompactPanelHooks.SetBusyCursor) CompactPanelHooks.SetBusyCursor(busy);
  }
};

// Every activation starts again from the file as the 2D window opened it;
// without such a file the primary line stays as it is.
void StartFromFileAsOpened() {
  if (!ProjectTree.GeneratedDataFileName.empty()) Header.DataFileNames[1] = ProjectTree.GeneratedDataFileName;
}

// Runs one of the panel's file dialogs, set up with the folder, filter and
// default extension; the chosen name (with the default extension when it
// has none), or "" when cancelled.
std::string RunFileDialog(const char* name, TCompactFileDialog& dialog, const std::string& initialDir,
                          const std::string& filter, const std::string& defaultExt, bool save) {
  dialog.InitialDir = initialDir;
  dialog.Filter = filter;
  dialog.DefaultExt = defaultExt;
  dialog.Save = save;
  // The dialog record is kept between calls. Without the clearing, a name chosen earlier could
  // pass for a new choice.
  dialog.FileName.clear();
  const int result = platform::Dialogs::RunModal(name, [&dialog] {
    // With no hook installed the dialog counts as cancelled, so the callers get an empty name.
    const auto& execute = CompactPanelHooks.ExecuteFileDialog;
    return execute ? execute(dialog) : static_cast<int>(platform::mrCancel);
  });
  if (result != platform::mrOk || dialog.FileName.empty()) return "";
  std::string file = dialog.FileName;
  // defaultExt comes without its dot: with "PAR", the name "line" becomes "line.PAR" while
  // "line.par" stays as it is. An empty default, as for topography files, adds nothing.
  if (!defaultExt.empty() && platform::ExtractFileExt(file).empty()) file += "." + defaultExt;
  return file;
}

std::string ProcdataFolder() { return ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA"); }

constexpr const char* kParameterFileFilter = "parameterfile(*.par)|*.par";

std::string WorkingDirectoryCaption() {
  // A folder of up to 35 characters is shown with the leading words; a longer one is shown alone,
  // to leave it the room.
  const std::string& d = Settings.ProjectDirectory;
  return d.size() <= 35 ? "working directory:" + d : d;
}

// --- activation --------------------------------------------------------------

void ShowFileInformation() {
  TCompactPanelControls& c = CompactPanelControls;
  c.ShowWarningMessage.Checked = CompactPanel.ShowWarningMessages;
  c.FileName.Caption = "file name: " + ProjectNameInputs.ActualLineName;
  c.TraceNumber.Caption = "trace number: " + std::to_string(Header.TraceCount);
  c.SampleNumber.Caption = "sample number: " + std::to_string(Header.SamplesPerTrace);
  c.NominalFrequencyEdit.Text = Frequency(Header.NominalFrequency);
  SetItem(c.WorkingDirectory, Settings.WorkingDirectoryMode);
  c.WorkingDirectory.Caption = WorkingDirectoryCaption();
  c.PlotscaleEdit.Text = PlotScaleZoom.PlotscaleEdit;
}

// SEG-Y and SEG-2 carry the geometry in their trace headers: the shot of
// trace 1 and the span of the receivers.
void TakeReceiverGeometry(const std::string& dataFile) {
  platform::TBinaryFile file(dataFile);
  // A file that cannot be opened leaves the header's geometry as it was.
  if (!file.OpenRead(TraceRecordLength())) {
    file.IOResult();
    return;
  }
  double shotX = 0, shotY = 0, receiverY = 0;
  // The limits start at the opposite extremes so that the first trace sets both. lowest() is
  // needed for the maximum, since min() of a double is the smallest positive value and would hide
  // negative positions.
  double minX = std::numeric_limits<double>::max(), maxX = std::numeric_limits<double>::lowest();
  std::int32_t read = 0;
  for (std::int32_t t = 1; t <= Header.TraceCount; ++t) {
    // Each trace is read into the shared TraceIo buffer and replaces the one before, so the values
    // of trace 1 are copied out as soon as it is read.
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    // A short read ends the scan, but the traces read up to there still count.
    if (TraceIo.TraceReadShort) break;
    const TTraceHeaderRecord& h = TraceIo.TraceHeader();
    const double x = h.ReceiverX;
    if (t == 1) shotX = h.ShotX, shotY = h.ShotY, receiverY = h.ReceiverY;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    ++read;
  }
  file.Close();
  file.IOResult();
  // If not even the first trace could be read, minX and maxX still hold their starting extremes,
  // which must not reach the header.
  if (read == 0) return;
  // A smallest receiver position of 0 is taken as "no coordinates in the trace headers", and the
  // start is then left alone unless the trace increment is missing too. The end is replaced only
  // in the missing case; otherwise the header's own end stays.
  const bool missing = ConversionRun.TraceIncrementMissing;
  if (shotX != 0) Header.ShotPosition = static_cast<float>(shotX);
  if (minX != 0 || missing) {
    Header.XStart = minX;
    if (missing) Header.XEnd = maxX;
    Header.YStart = receiverY;
  }
  // ZStart and ZEnd carry the shot's x and y here. They are set even when these are 0, while
  // ShotPosition keeps its old value for a shot at 0.
  Header.ZStart = shotX;
  Header.ZEnd = shotY;
  Header.ShotLateralOffset = static_cast<float>(shotY);
  // n traces span n - 1 gaps: 101 receivers from 0 to 50 give 50 / 100 = 0.5. A single trace, or
  // receivers that all share one x, give no spacing, so the increment is left as it is.
  if (Header.TraceCount > 1 && missing && maxX - minX > 0)
    Header.TraceIncrement = static_cast<float>((maxX - minX) / (Header.TraceCount - 1));
  // The panel works on ProfileRange, so the header's positions are copied there. Both cross ends
  // get the same value, which makes the line run at a constant lateral offset.
  ProfileRange.ProfileStart = Header.XStart;
  ProfileRange.ProfileEnd = Header.XEnd;
  ProfileRange.ProfileCrossStart = Header.YStart;
  ProfileRange.ProfileCrossEnd = ProfileRange.ProfileCrossStart;
}

// Geometry and nominal frequency of the header globals into the saved
// geometry; the imported time increment is kept unless withTimeIncrement.
void SaveLineGeometry(bool withTimeIncrement) {
  // This snapshot is what PutBackLineGeometry returns to, so it has to be taken for a new line
  // before anything puts it back.
  TSavedLineGeometry& g = CompactPanel.SavedLineGeometry;
  g.ProfileStart = ProfileRange.ProfileStart;
  g.ProfileEnd = ProfileRange.ProfileEnd;
  g.ProfileCrossStart = ProfileRange.ProfileCrossStart;
  g.ProfileCrossEnd = ProfileRange.ProfileCrossEnd;
  g.TraceIncrement = Header.TraceIncrement;
  g.TimeDimension = Header.TimeDimension;
  g.ShotPosition = Header.ShotPosition;
  if (withTimeIncrement) g.ImportedTimeIncrement = Header.TimeIncrement;
  g.NominalFrequency = Header.NominalFrequency;
}

// Restores the globals only; the edits show it after ShowGeometryEdits. The nominal frequency and
// the imported time increment are left out: a geometry reset sets the frequency itself, and after
// reading a project file the frequency in the header stays as the read left it.
void PutBackLineGeometry() {
  const TSavedLineGeometry& g = CompactPanel.SavedLineGeometry;
  ProfileRange.ProfileStart = g.ProfileStart;
  ProfileRange.ProfileEnd = g.ProfileEnd;
  ProfileRange.ProfileCrossStart = g.ProfileCrossStart;
  ProfileRange.ProfileCrossEnd = g.ProfileCrossEnd;
  Header.TraceIncrement = g.TraceIncrement;
  Header.TimeDimension = g.TimeDimension;
  Header.ShotPosition = g.ShotPosition;
}

// A ticked box without a file name counts as off. That state arises when the file dialog was
// cancelled or the chosen file turned out to be missing.
bool ProjectProcessingOn() {
  return CompactPanelControls.ProjectProcessing.Checked && !CompactPanel.ProjectProcessingFileName.empty();
}

// Which file gives the line its geometry and steps: the line file (after
// the question), the project processing file, or none ("").
std::string ChooseRestoreFile(const std::string& lineFile) {
  // Looked up first because the line's own file is also the fallback when the project file is
  // gone. In that fallback it is used without the question.
  const bool lineExists = FileExistsByReset(lineFile);
  if (!ProjectProcessingOn()) {
    if (!lineExists) return "";
    // With the query box unticked the file is used without asking. When asked, any answer but yes
    // gives no file, and the line starts with the geometry it was loaded with.
    if (CompactPanelControls.GeometryFileCheck.Checked &&
        platform::MessageDlg(kGeometryFileQuestion, platform::TMsgDlgType::Information, platform::mbYesNo) !=
            platform::mrYes)
      return "";
    return lineFile;
  }
  // This is a reference to the panel's own name, which is cleared below for a missing file, so it
  // must not be used after that point. The clearing also switches project processing off: the next
  // apply writes to the line's file instead.
  const std::string& projectFile = CompactPanel.ProjectProcessingFileName;
  if (FileExistsByReset(projectFile)) return projectFile;
  platform::ShowInformation(kProjectFileMissingMessage);
  CompactPanel.ProjectProcessingFileName.clear();
  return lineExists ? lineFile : "";
}

// The time cut takes its range in the line's own time unit (a seismic line
// in ms, a radar line in ns), so its caption names that unit.
void ShowTimeUnitCaptions() {
  const std::string& unit = Header.TimeDimension;
  CompactPanelControls.TimeCutEdit.Caption = "max range [" + (unit.empty() ? std::string("ns") : unit) + "]:";
}

// Runs while CompactPanelEditsLive is off, in activation as well as in a geometry reset. Otherwise
// the change handlers of the increment and position edits could write the rounded texts back into
// the globals they came from.
void ShowGeometryEdits() {
  TCompactPanelControls& c = CompactPanelControls;
  c.TraceIncEdit.Text = Number(Header.TraceIncrement);
  c.StartEdit.Text = Coordinate(ProfileRange.ProfileStart);
  c.EndEdit.Text = Coordinate(ProfileRange.ProfileEnd);
  c.ShotPosEdit.Text = Number(Header.ShotPosition);
  c.LatOffsetEdit.Text = Coordinate(ProfileRange.ProfileCrossStart);
  c.StartTimeEdit.Text = Coordinate(Header.StartTime);
  c.NominalFrequencyEdit.Text = Frequency(Header.NominalFrequency);
  c.TimeDimBox.Text = Header.TimeDimension;
}

// Activation step 4: a newly loaded line.
void InitialiseNewLine(const std::string& rememberedFourth) {
  float frequencyScale = 1000;
  // The boxes are unticked first because RestoreCompactPanelSteps only ticks them. The geometry is
  // not reset here: the saved geometry still belongs to the line loaded before and is replaced a
  // few lines below.
  ResetCompactPanel(frequencyScale, true, false);
  // Kept from before any parameter file is read, so that later code uses the trace count of the
  // loaded line, whatever a file brings into the header.
  const std::int32_t traceCount = Header.TraceCount;
  // Has to come before the geometry is saved, so that a later geometry reset returns to the
  // positions found in the trace headers.
  if (ImportedBySegyOrSeg2()) TakeReceiverGeometry(Header.DataFileNames[1]);
  SaveLineGeometry(true);

  const std::string lineFile = CompactLineFileName();
  Header.FourthParameterFileName = lineFile;
  const std::string restoreFile = ChooseRestoreFile(lineFile);
  if (!restoreFile.empty()) {
    // The file to read is handed over in this global. The name the caller remembered is put back
    // at the end.
    Header.FourthParameterFileName = restoreFile;
    ReadFileHeaderRecord(1, 0, 3);
    if (!Header.HeaderReadFailed) {
      // The line's own file holds this line's geometry, so that becomes the saved one; the
      // imported time increment is kept, as RederiveTimeIncrement needs the value from the import.
      // A project file serves many lines: only its steps are wanted, and this line's geometry is
      // put back over what the read left.
      if (restoreFile == lineFile)
        SaveLineGeometry(false);
      else
        PutBackLineGeometry();
      RestoreCompactPanelSteps(Header.ProcessingFlow, traceCount);
    }
  }
  ShowGeometryEdits();
  CompactPanelControls.PlotscaleEdit.Text = CompactPlotScaleText();
  PlotScaleZoom.PlotscaleEdit = CompactPanelControls.PlotscaleEdit.Text;

  // The name is put back and the header read again under it, so that reading the restore file does
  // not leave its name in place. With no name remembered there is nothing to read.
  Header.FourthParameterFileName = rememberedFourth;
  if (!rememberedFourth.empty()) ReadFileHeaderRecord(1, 2, 3);
}

// --- flow building ------------------------------------------------------------

// The values of the panel's edits that the flow and the geometry take,
// read all at once so that a bad edit stops the apply before anything
// changed.
struct TPanelValues {
  // Values of unticked steps stay 0. That does no harm, since the flow builder uses a step's
  // values only when its box is ticked.
  float TraceIncrement = 0, ShotPosition = 0, NominalFrequency = 0;
  double ProfileStart = 0, LateralOffset = 0, StartTime = 0;
  float DcWindow = 0, StackCount = 0, StaticStart = 0, StaticEnd = 0, DewowWindow = 0, TimeCut = 0;
  float CompressX = 0, CompressY = 0;
  float Gain[4] = {};
  float LowerCutoff = 0, UpperCutoff = 0, RunAverage = 0, SubAverage = 0, FkVelocity = 0,
        TopographyVelocity = 0;
  std::int32_t FirstTrace = 0, SecondTrace = 0;
};

// The geometry edits always, the edits of a step only while its box is
// ticked (an unticked step's edit is not read).
TPanelValues ReadPanelValues() {
  const TCompactPanelControls& c = CompactPanelControls;
  TPanelValues v;
  // An empty geometry edit keeps the value in force, while an empty step edit gives 0. The end
  // edit is not read at all: its change handler has already turned it into an increment, and
  // TakeGeometry works the end out again.
  v.TraceIncrement = SingleOf(c.TraceIncEdit, Header.TraceIncrement);
  v.ProfileStart = DoubleOf(c.StartEdit, ProfileRange.ProfileStart);
  v.ShotPosition = SingleOf(c.ShotPosEdit, Header.ShotPosition);
  v.LateralOffset = DoubleOf(c.LatOffsetEdit, ProfileRange.ProfileCrossStart);
  v.StartTime = DoubleOf(c.StartTimeEdit, Header.StartTime);
  v.NominalFrequency = SingleOf(c.NominalFrequencyEdit, Header.NominalFrequency);
  if (c.SubtractDCShift.Checked) v.DcWindow = SingleOf(c.SubtractDCShiftEdit1);
  if (c.StackTraces.Checked) v.StackCount = SingleOf(c.StackTracesEdit1);
  // The pick window is read for the max.phase mode alone; the other two modes take no times from
  // the panel.
  if (c.StaticCorrection.Checked && c.StaticCorrectionGroup.ItemIndex == kStaticMaxPhase) {
    v.StaticStart = SingleOf(c.StaticCorrectionStartTimeEdit);
    v.StaticEnd = SingleOf(c.StaticCorrectionEndTimeEdit);
  }
  if (c.SubtractMean.Checked) v.DewowWindow = SingleOf(c.SubtractMeanEdit1);
  if (c.TimeCut.Checked) v.TimeCut = SingleOf(c.TimeCutEdit);
  if (c.Compress.Checked) {
    v.CompressX = SingleOf(c.CompressEdit1);
    v.CompressY = SingleOf(c.CompressEdit2);
  }
  if (c.GainFunction.Checked) {
    // The order is that of the four filter values in the gain step, so the restore can fill the
    // same edits by index.
    const TPanelControl* gains[4] = {&c.GainFunctionEdit1, &c.GainFunctionEdit2, &c.GainFunctionEdit3,
                                     &c.GainFunctionEdit4};
    for (int k = 0; k < 4; ++k)
      v.Gain[k] = SingleOf(*gains[k]);
  }
  if (c.Bandpassbutterworth.Checked) {
    v.LowerCutoff = SingleOf(c.BandpassbutterworthEdit1);
    v.UpperCutoff = SingleOf(c.BandpassbutterworthEdit2);
  }
  if (c.RunAverage.Checked) v.RunAverage = SingleOf(c.RunAverageEdit1);
  if (c.SubAverage.Checked) v.SubAverage = SingleOf(c.SubAverageEdit1);
  if (c.FKMigration.Checked) v.FkVelocity = SingleOf(c.FKMigrationEdit1);
  if (c.CorrectTopography.Checked) v.TopographyVelocity = SingleOf(c.CorrectTopographyEdit1);
  // Empty edits stand for the whole line: trace 1 up to the last trace.
  if (c.ExtractDataPart.Checked) {
    v.FirstTrace = IntegerOf(c.ExtractDataPartEdit1, 1);
    v.SecondTrace = IntegerOf(c.ExtractDataPartEdit2, Header.TraceCount);
  }
  return v;
}

TProcessingStepRecord StepRecord(const char* name, std::int16_t dialogCode,
                                 std::initializer_list<std::int16_t> options = {},
                                 std::initializer_list<float> values = {}) {
  // The record starts zeroed, so options and values not listed are 0. The lists fill the arrays
  // from the front and must not be longer than these, as nothing here checks it.
  TProcessingStepRecord r{};
  SetStepRecordName(r, name);
  r.DialogCode = dialogCode;
  int k = 0;
  for (std::int16_t o : options)
    r.Options[k++] = o;
  k = 0;
  for (float v : values)
    r.FilterValues[k++] = v;
  return r;
}

// Collects the steps of one apply in running order. It keeps a reference to the values, which must
// outlive it, and goes on from the steps already added, so each builder is good for one Build.
// Building also touches globals: an extract step fills the edit value table and may raise
// Header.XStart, and topography may set a file name.
class TFlowBuilder {
public:
  TFlowBuilder(const TPanelValues& v, bool askTopography) : v_(v), askTopography_(askTopography) {}

  TProcessingFlow Build(std::int32_t& count);

private:
  void Add(const TProcessingStepRecord& r) {
    // Once the flow is full, further steps are not taken and the count stays at its size.
    if (count_ < static_cast<std::int32_t>(flow_.size())) flow_[static_cast<std::size_t>(count_++)] = r;
  }
  // The last sample lies n - 1 increments after the first: 512 samples of 0.2 from 0 end at 102.2.
  // The header must already hold the newly applied start time and increment when this is called.
  float EndTime() const {
    return static_cast<float>(Header.StartTime + (Header.SamplesPerTrace - 1.0) * Header.TimeIncrement);
  }
  float StartTime() const { return static_cast<float>(Header.StartTime); }
  void AddStaticCorrection();
  void AddDewow();
  void AddExtract();
  void AddTopography();

  const TPanelValues& v_;
  bool askTopography_;
  TProcessingFlow flow_{};
  std::int32_t count_ = 0;
};

void TFlowBuilder::AddStaticCorrection() {
  const TCompactPanelControls& c = CompactPanelControls;
  const int mode = c.StaticCorrectionGroup.ItemIndex;
  // The third option tells the step whether to use the mean: 2 for yes, 0 for no.
  const std::int16_t mean = c.StaticCorrectionUseMean.Checked ? 2 : 0;
  const float dt = Header.TimeIncrement;
  // The first option tells the modes apart when the steps are restored: 0 for the first arrival, 1
  // or -1 for the phase with its polarity. The first arrival uses a tenth of the largest amplitude
  // found at activation, so a maximum of 20000 gives 2000. The "read starttime" mode adds no step
  // here; it shows only as the later "move starttime".
  if (mode == kStaticFirstArrival)
    Add(StepRecord("correct max. phase", 10, {0, 2, mean, 1},
                   {0.1f * CompactPanel.MaxAbsAmplitude, 1.5f * Header.NominalFrequency, dt}));
  else if (mode == kStaticMaxPhase)
    Add(StepRecord(
        "correct max. phase", 10,
        {static_cast<std::int16_t>(c.StaticCorrectionPolarity.ItemIndex == 1 ? -1 : 1), 2, mean, 1},
        {v_.StaticStart, v_.StaticEnd, dt, 0}));
}

// With the first-arrival static the dewow runs first when its panel lies
// above the static-correction panel.
void TFlowBuilder::AddDewow() {
  Add(StepRecord("subtract-mean(dewow)", 0, {}, {v_.DewowWindow}));
  const TCompactPanelControls& c = CompactPanelControls;
  // Build calls this directly after AddStaticCorrection, so the last two entries are the static
  // and the dewow, and swapping them is enough. A step added between the two calls would be
  // swapped by mistake.
  if (c.StaticCorrection.Checked && c.StaticCorrectionGroup.ItemIndex == kStaticFirstArrival &&
      CompactPanel.StaticCorrectionBelowDewow && count_ >= 2)
    std::swap(flow_[static_cast<std::size_t>(count_ - 1)], flow_[static_cast<std::size_t>(count_ - 2)]);
}

void TFlowBuilder::AddExtract() {
  TProcessingStepRecord r = StepRecord("extract_2D", 10);
  // The trace range does not travel in the step record but in the shared edit value table, which
  // is emptied first so that it holds this one range.
  ClearEditValueTable();
  AppendEditValue(v_.FirstTrace, static_cast<float>(v_.SecondTrace));
  if (CompactPanelControls.ExtractDataUpdateCoordinates.Checked) {
    // The new start is that of the first trace kept: with start 100, increment 0.5 and first trace
    // 11 it is 100 + 10 * 0.5 = 105. Header.XStart is only moved up to it, not down.
    const double start = ProfileRange.ProfileStart + (v_.FirstTrace - 1.0) * Header.TraceIncrement;
    r.FilterValues[0] = static_cast<float>(start);
    if (Header.XStart < r.FilterValues[0]) Header.XStart = r.FilterValues[0];
  }
  Add(r);
}

void TFlowBuilder::AddTopography() {
  // The file is asked for on a real apply only; a flow that is merely built uses the name already
  // set. Cancelling the dialog leaves out this one step, and the rest of the flow is still run.
  if (askTopography_) {
    const std::string file = RunFileDialog("OpenDialog2", CompactPanel.OpenDialog2, Settings.ProjectDirectory,
                                           kTopographyFilter, "", false);
    if (file.empty()) return;
    ProjectNameInputs.TopographyFileName = file;
  }
  Add(StepRecord("correct 3Dtopography", 10, {0, 0, 0}, {0, 0, 0, v_.TopographyVelocity}));
}

// The order of these tests is the order in which the steps run, whatever order the boxes were
// ticked in. The one exception is the dewow, which may change places with the static correction.
// Times and positions come from the header globals, so an apply must have taken the geometry
// before.
TProcessingFlow TFlowBuilder::Build(std::int32_t& count) {
  const TCompactPanelControls& c = CompactPanelControls;
  const float start = StartTime(), end = EndTime();
  if (c.XFlipProfile.Checked) Add(StepRecord("XFlipProfile", 10));
  // The edit holds the length of the window, the step its end: start time 10 and window 50 are
  // stored as 10 and 60. RestoreCompactPanelSteps subtracts the start time again.
  if (c.SubtractDCShift.Checked)
    Add(StepRecord("subtract-DC-shift", 0, {}, {start, static_cast<float>(v_.DcWindow + Header.StartTime)}));
  // The second value of "stack traces" is its traces per ensemble: the
  // panel stacks neighbouring traces, so it is 0 there (the start time in
  // its place would stack by ensembles on any line starting at 2 or later).
  if (c.StackTraces.Checked) Add(StepRecord("stack traces", 0, {}, {v_.StackCount, 0, end}));
  if (c.StaticCorrection.Checked) AddStaticCorrection();
  if (c.SubtractMean.Checked) AddDewow();
  if (c.TimeCut.Checked) Add(StepRecord("time cut", 10, {}, {v_.TimeCut}));
  if (c.Compress.Checked) Add(StepRecord("compress", 0, {}, {v_.CompressX, v_.CompressY, 1, 1}));
  if (c.GainFunction.Checked)
    Add(StepRecord("gain function", 10, {}, {v_.Gain[0], v_.Gain[1], v_.Gain[2], v_.Gain[3]}));
  // The panel's butterworth box is stored under the frequency bandpass with first option 2, and
  // the restore relies on that option to know it again. The leading 0 puts the cutoffs in the
  // second and third values.
  if (c.Bandpassbutterworth.Checked)
    Add(StepRecord("bandpassfrequency", 0, {2, 2}, {0, v_.LowerCutoff, v_.UpperCutoff}));
  // Added for each mode of the static correction. For "read starttime" it is the only step, and
  // its position after any "correct max. phase" lets the restore tell the modes apart.
  if (c.StaticCorrection.Checked) Add(StepRecord("move starttime", 10));
  if (c.BackgroundRemoval.Checked) {
    // The end is worked out from start and increment: 101 traces of 0.5 from 10 end at 60.
    const double profileEnd = ProfileRange.ProfileStart + (Header.TraceCount - 1.0) * Header.TraceIncrement;
    Add(StepRecord(
        "background removal", 0, {0},
        {start, end, static_cast<float>(ProfileRange.ProfileStart), static_cast<float>(profileEnd)}));
  }
  if (c.RunAverage.Checked) Add(StepRecord("running average", 0, {}, {v_.RunAverage, start, end}));
  if (c.SubAverage.Checked) Add(StepRecord("subtracting average", 0, {}, {v_.SubAverage, start, end}));
  if (c.ExtractDataPart.Checked) AddExtract();
  if (c.FKMigration.Checked)
    Add(StepRecord("fk migration (Stolt)", 0, {1}, {1, v_.FkVelocity, 0, Header.TimeRange}));
  if (c.CorrectTopography.Checked) AddTopography();
  count = count_;
  return flow_;
}

// Apply step 2: the time increment of SEG-Y and SEG-2 files follows the
// time unit chosen in the panel.
void RederiveTimeIncrement() {
  if (!ImportedBySegyOrSeg2()) return;
  // Starts from the increment saved at import and not from the header's current one. Otherwise
  // each further apply would multiply by the factor again.
  float dt = CompactPanel.SavedLineGeometry.ImportedTimeIncrement;
  const std::string& unit = Header.TimeDimension;
  // The chosen unit must already be in Header.TimeDimension. In this branch a SEG-2 increment of
  // 0.0001 becomes 100 for ns, and one of 0.0001 becomes 0.1 for microseconds; other units keep
  // the imported number.
  if (!ConversionRun.SampleIntervalFromFile) {
    if (unit == "ns" && Settings.ImportFormatName == "SEG2")
      dt *= 1000000.0f;
    else if (unit == MicroSeconds())
      dt *= 1000.0f;
  } else if (unit == MicroSeconds()) {
    // In this branch the factors go down from ns: an imported 500 becomes 0.5 in microseconds or
    // 0.0005 in ms, and stays 500 for ns.
    dt *= 0.001f;
  } else if (unit == "ms") {
    dt *= 0.000001f;
  }
  Header.TimeIncrement = dt;
}

// Apply step 3: the geometry of the edits.
void TakeGeometry(const TPanelValues& v) {
  // The increment goes first because the end is computed from it: 101 traces of 0.5 from 10 end at
  // 60. A negative increment gives an end below the start.
  Header.TraceIncrement = v.TraceIncrement;
  ProfileRange.ProfileStart = v.ProfileStart;
  ProfileRange.ProfileEnd = v.ProfileStart + (Header.TraceCount - 1.0) * Header.TraceIncrement;
  Header.ShotPosition = v.ShotPosition;
  ProfileRange.ProfileCrossStart = ProfileRange.ProfileCrossEnd = v.LateralOffset;
  Header.StartTime = v.StartTime;
  Header.NominalFrequency = v.NominalFrequency;
  // The two range setters get the finished start and end, so they come after all the assignments
  // above.
  SetProfileCoordinateRange(ProfileRange.ProfileStart, ProfileRange.ProfileEnd);
  SetConstantCoordinateRange(ProfileRange.ProfileCrossStart, ProfileRange.ProfileCrossEnd);
}

// Apply step 7. A failed or cancelled run leaves the file as opened the
// primary line: the output names may name no file or an older result.
void RunCompactFlow() {
  TSequenceExecutorGlobals& executor = SequenceExecutor;
  // Single processing is switched off for the run and its former value put back before the result
  // is looked at, so a cancelled run restores it too.
  const bool single = executor.SingleProcessing;
  executor.SingleProcessing = false;
  bool firstStep = true, unused = false, stop = false;
  // Cleared before the start, so that a cancel left from an earlier run does not end this one at
  // once.
  ProcessingStatus.CancelRequested = false;
  std::int32_t width = kSequenceReportLineWidth;
  platform::TBinaryFile report;
  RunProcessingSequence(firstStep, unused, stop, ProcessingStatus.CancelRequested, true, 1, 1, report, false,
                        width);
  executor.SingleProcessing = single;
  if (stop || ProcessingStatus.CancelRequested) return;
  // After a good run the output becomes the primary line, and the parameter file names are derived
  // from it before the header is read. The trace distances are loaded last, from the new primary
  // line. The next activation goes back to the file as opened.
  Header.DataFileNames[1] = TraceIo.OutputDataFileName;
  Header.ParameterFileName = ParameterFileNameOf(Header.DataFileNames[1]);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 2, 3);
  std::int32_t recordLength = 0;
  LoadPrimaryTraceDistances(recordLength);
}

} // namespace

// ---------------------------------------------------------------------------

TCompactPanelControls::TCompactPanelControls() {
  // Box also serves for buttons, labels and panels, where just the caption and the visibility
  // count. Edits made without a text are filled by activation or by a reset, from the header and
  // the settings.
  Geometry = Box("Geometry/Plotoptions");
  FileInformation = Box("file information");
  ControlPanel = Box("");
  FilterSpecification = Box("filter specification");

  StartEdit = Edit("start:");
  EndEdit = Edit("end:");
  TraceIncEdit = Edit("trace-incr.:");
  ShotPosEdit = Edit("shot pos.:");
  LatOffsetEdit = Edit("lat. offset");
  StartTimeEdit = Edit("start time:", "0");
  // Filling the panel sets only the text of this box and an apply reads only the text, so
  // ItemIndex need not match the unit shown.
  TimeDimBox = Radio("", {"ns", MicroSeconds(), "ms"}, 0);
  ResetGeom = Box("reset geometry");
  ShowTraceHeaderTabella = Box("trace coordinates");
  PlotscaleEdit = Edit("plotscale:");
  SpinButton1 = Box("");
  Options1SpeedButton = Box("enter plot options");

  FileName = Box("file name: ");
  TraceNumber = Box("trace number: ");
  SampleNumber = Box("sample number: ");
  NominalFrequencyEdit = Edit("nominal frequency:");
  GeometryFileCheck = Box("show query if geometry file exists", true);
  ShowWarningMessage = Box("show warning messages", true);

  ApplyButton = Box("apply");
  CloseButton = Box("apply/close");
  ResetProc = Box("reset processing");
  SaveProc = Box("save act.processing");
  ProjectProcessing = Box("project processing");
  ProjectProcessingLabel = Box("", false, false);
  // The item order is the meaning of Settings.WorkingDirectoryMode: 0 is the program directory, 1
  // the data directory.
  WorkingDirectory = Radio("working directory", {"program directory", "data directory"}, 0);

  XFlipProfile = Box("XFlipProfile");
  SubtractDCShift = Box("subtract-DC-shift");
  SubtractDCShiftEdit1 = Edit("time window");
  StackTraces = Box("stack traces");
  StackTracesEdit1 = Edit("trace number", "1");
  StaticCorrection = Box("static correction");
  // The items must stay in the order of the kStatic constants, since ItemIndex is compared with
  // these when the flow is built and set from them when it is restored.
  StaticCorrectionGroup = Radio("", {"read starttime", "first arrival", "max.phase"}, kStaticReadStartTime);
  StaticCorrectionUseMean = Box("use mean");
  // Hidden at first because its times and polarity apply to the max.phase mode;
  // CompactStaticCorrectionGroupClick shows it for that mode.
  MaxPhasePanel = Box("", false, false);
  StaticCorrectionStartTimeEdit = Edit("start time", "0");
  StaticCorrectionEndTimeEdit = Edit("end time", "0");
  StaticCorrectionPolarity = Radio("", {"pos.", "neg."}, 0);
  // One arrow of the pair is visible at a time. Their click handlers change the visibility
  // together with StaticCorrectionBelowDewow, which the flow builder reads.
  SpeedPickDown = Box("down");
  SpeedPickDown.Hint = "static correction after subtract-mean(dewow)";
  SpeedPickUp = Box("up", false, false);
  SpeedPickUp.Hint = "static correction before subtract-mean(dewow)";
  SubtractMean = Box("subtract-mean(dewow)");
  SubtractMeanEdit1 = Edit("time window");
  TimeCut = Box("time cut");
  TimeCutEdit = Edit("max range [ns]:", "0");
  Compress = Box("compress");
  CompressEdit1 = Edit("factor (x-dir.)", "1");
  CompressEdit2 = Edit("factor (y-dir.)", "1");
  GainFunction = Box("gain function");
  GainFunctionEdit1 = Edit("start time", "0");
  GainFunctionEdit2 = Edit("linear gain [1/pulsewidth]", "0");
  GainFunctionEdit3 = Edit("exp.damping [db/m]", "0");
  GainFunctionEdit4 = Edit("max. gain", "10000");
  Bandpassbutterworth = Box("bandpassbutterworth");
  BandpassbutterworthEdit1 = Edit("lower cutoff");
  BandpassbutterworthEdit2 = Edit("upper cutoff");
  BackgroundRemoval = Box("background removal");
  RunAverage = Box("running average");
  RunAverageEdit1 = Edit("average traces", "1");
  SubAverage = Box("subtracting average");
  SubAverageEdit1 = Edit("average traces", "1");
  FKMigration = Box("fk migration (Stolt)");
  FKMigrationEdit1 = Edit("velocity [m/ns]:");
  CorrectTopography = Box("correct topography");
  CorrectTopographyEdit1 = Edit("velocity [m/ns]:");
  ExtractDataPart = Box("extract datapart");
  ExtractDataPartEdit1 = Edit("1.tracenr.", "1");
  ExtractDataPartEdit2 = Edit("2.tracenr.", "1");
  ExtractDataUpdateCoordinates = Box("update start coordinate");
}

// A processing reset unticks the boxes through this list, so a new step must be added here or its
// box stays ticked. The pointers lead into this object and are good only as long as it lives.
std::vector<TPanelControl*> TCompactPanelControls::StepBoxes() {
  return {&XFlipProfile, &SubtractDCShift, &StackTraces,  &StaticCorrection,    &SubtractMean,
          &TimeCut,      &Compress,        &GainFunction, &Bandpassbutterworth, &BackgroundRemoval,
          &RunAverage,   &SubAverage,      &FKMigration,  &CorrectTopography,   &ExtractDataPart};
}

// Shows one of four stored scales, chosen by plot mode and trace normalizing.
// CompactPlotscaleEditChange writes to the same four by the same choice, so both must be changed
// together.
std::string CompactPlotScaleText() {
  const bool normalized = PlotSettings.TraceNormalize;
  if (Header.PlotMode == "Wigglemode")
    return Number(normalized ? static_cast<float>(Header.WiggleScaleNorm) : Header.WiggleScale);
  return Number(normalized ? PlotSettings.PlotScaleNorm : Header.PlotScale);
}

// The name follows from the working directory and the line name, not from the data file. Two lines
// of the same name in one directory therefore share a file, and after a change of directory
// another file is looked for.
std::string CompactLineFileName() {
  return platform::JoinPath(ProcdataFolder(),
                            platform::SafeFileNameComponent(ProjectNameInputs.ActualLineName) + ".par");
}

void CompactPanelCreate() { CompactPanel.ProjectProcessingFileName.clear(); }

// A newly loaded line gets its steps and geometry set up afresh; later activations keep the ticked
// boxes and refresh just the information, the amplitude and the captions. The file as opened is
// put back first, because the estimate below reads the primary line.
void CompactPanelActivate() {
  CompactPanel.CompactPanelEditsLive = false;
  StartFromFileAsOpened();
  // Taken before InitialiseNewLine points this global to other files.
  const std::string rememberedFourth = Header.FourthParameterFileName;

  float frequency = 0, meanAbs = 0;
  std::int32_t samplesPerPeriod = 0;
  // The largest amplitude is refreshed at each activation, since the first-arrival static takes
  // its threshold from it.
  EstimateFileDominantFrequency(Header.DataFileNames[1], frequency, CompactPanel.MaxAbsAmplitude, meanAbs,
                                samplesPerPeriod);
  // The estimate stands in only when the header has no frequency. It goes into the saved geometry
  // as well, so that a geometry reset does not bring back the missing value.
  if (Header.NominalFrequency <= 0) {
    Header.NominalFrequency = frequency;
    CompactPanel.SavedLineGeometry.NominalFrequency = frequency;
  }
  ShowFileInformation();
  if (CompactPanel.NewLineLoaded && !Header.DataFileNames[1].empty()) InitialiseNewLine(rememberedFourth);
  // Comes after the new line is set up, because reading its parameter file may change the time
  // unit.
  ShowTimeUnitCaptions();

  CompactPanel.CompactPanelEditsLive = true;
  // The mark is used up here, so the next activation does not ask about the geometry file again or
  // undo the user's ticks.
  CompactPanel.NewLineLoaded = false;
}

// The processing and the geometry halves are independent and each runs only when asked for.
// frequencyScale goes in as a start value and may come back changed.
void ResetCompactPanel(float& frequencyScale, bool resetProcessing, bool resetGeometry) {
  TCompactPanelControls& c = CompactPanelControls;
  if (resetProcessing) {
    GetFrequencyScaleFactor(frequencyScale);
    const float f = Header.NominalFrequency;
    // With a scale factor of 1000 and a frequency of 100 the dewow window becomes 1.5 * 1000 / 100
    // = 15 and the cutoffs 25 and 400. Without a positive frequency these edits keep their texts,
    // which also avoids a division by zero.
    if (f > 0) {
      c.SubtractMeanEdit1.Text = Number(1.5f * frequencyScale / f);
      c.BandpassbutterworthEdit1.Text = Number(f / 4);
      c.BandpassbutterworthEdit2.Text = Number(f * 4);
    }
    c.SubtractDCShiftEdit1.Text = Number(Header.TimeRange);
    c.FKMigrationEdit1.Text = Number(Settings.PlotVelocity);
    c.CorrectTopographyEdit1.Text = Number(Settings.PlotVelocity);
    c.ExtractDataPartEdit1.Text = "1";
    c.ExtractDataPartEdit2.Text = std::to_string(Header.TraceCount);
    // Only the ticks are removed. Edits not set above, such as gain, stacking and compression,
    // keep what was typed, as does the mode of the static correction.
    for (TPanelControl* box : c.StepBoxes())
      box->Checked = false;
  }
  if (!resetGeometry) return;
  CompactPanel.CompactPanelEditsLive = false;
  // The nominal frequency is set separately, since PutBackLineGeometry leaves it out. The edits
  // are not live meanwhile, so that refilling them does not write back.
  PutBackLineGeometry();
  Header.NominalFrequency = CompactPanel.SavedLineGeometry.NominalFrequency;
  ShowGeometryEdits();
  CompactPanel.CompactPanelEditsLive = true;
}

// Turns stored steps back into ticks and edit texts, the reverse of TFlowBuilder::Build: step
// names and value positions in the two must agree. It never unticks, so the caller clears the
// boxes first, and entries with other names are passed over. If a step occurs twice, the later one
// sets the texts.
void RestoreCompactPanelSteps(const TProcessingFlow& flow, std::int32_t traceCount) {
  TCompactPanelControls& c = CompactPanelControls;
  for (const TProcessingStepRecord& e : flow) {
    const std::string name = StepRecordName(e);
    // The record is packed as stored: its values are copied out, not read in place.
    std::array<float, 4> v{};
    std::memcpy(v.data(), &e.FilterValues, sizeof v);
    if (name == "subtract-DC-shift") {
      c.SubtractDCShift.Checked = true;
      // The step stores the end of the window, the edit shows its length: an end of 60 with start
      // time 10 gives 50. The start time must be that of the file the flow was read from.
      c.SubtractDCShiftEdit1.Text = Number(static_cast<float>(v[1] - Header.StartTime));
    } else if (name == "correct max. phase") {
      c.StaticCorrection.Checked = true;
      const std::int16_t option1 = e.Options[0];
      // Goes through the click handler so that the max-phase panel is shown or hidden along with
      // the mode.
      CompactStaticCorrectionGroupClick(option1 == 0 ? kStaticFirstArrival : kStaticMaxPhase);
      if (option1 == -1) SetItem(c.StaticCorrectionPolarity, 1);
      if (option1 == 1) SetItem(c.StaticCorrectionPolarity, 0);
      c.StaticCorrectionStartTimeEdit.Text = Number(v[0]);
      c.StaticCorrectionEndTimeEdit.Text = Number(v[1]);
    } else if (name == "move starttime") {
      // This step follows each kind of static correction. It means "read starttime" only if no
      // "correct max. phase" came before it; otherwise the mode already found is kept.
      if (!c.StaticCorrection.Checked) {
        c.StaticCorrection.Checked = true;
        CompactStaticCorrectionGroupClick(kStaticReadStartTime);
      }
    } else if (name == "subtract-mean(dewow)") {
      c.SubtractMean.Checked = true;
      c.SubtractMeanEdit1.Text = Number(v[0]);
    } else if (name == "time cut") {
      c.TimeCut.Checked = true;
      c.TimeCutEdit.Text = Number(v[0]);
    } else if (name == "compress") {
      c.Compress.Checked = true;
      c.CompressEdit1.Text = Number(v[0]);
      c.CompressEdit2.Text = Number(v[1]);
    } else if (name == "bandpassbutterworth") {
      c.Bandpassbutterworth.Checked = true;
      c.BandpassbutterworthEdit1.Text = Number(v[0]);
      c.BandpassbutterworthEdit2.Text = Number(v[1]);
    } else if (name == "bandpassfrequency" && e.Options[0] == 2) {
      // The panel's own bandpass is stored as a Butterworth-type frequency
      // bandpass (cutoffs in values 2 and 3): a line re-opened with its own
      // file brings it back ticked, so that the next apply keeps it.
      c.Bandpassbutterworth.Checked = true;
      c.BandpassbutterworthEdit1.Text = Number(v[1]);
      c.BandpassbutterworthEdit2.Text = Number(v[2]);
    } else if (name == "background removal") {
      c.BackgroundRemoval.Checked = true;
    } else if (name == "XFlipProfile") {
      c.XFlipProfile.Checked = true;
    } else if (name == "stack traces") {
      c.StackTraces.Checked = true;
      // Just the trace number comes back. The other values of the step are set anew from the
      // header at the next build.
      c.StackTracesEdit1.Text = Number(v[0]);
    } else if (name == "running average") {
      c.RunAverage.Checked = true;
      c.RunAverageEdit1.Text = Number(v[0]);
    } else if (name == "subtracting average") {
      c.SubAverage.Checked = true;
      c.SubAverageEdit1.Text = Number(v[0]);
    } else if (name == "fk migration (Stolt)") {
      c.FKMigration.Checked = true;
      // The velocity is the second value; the first is a fixed 1 in the panel's own step.
      c.FKMigrationEdit1.Text = Number(v[1]);
    } else if (name == "correct 3Dtopography") {
      c.CorrectTopography.Checked = true;
      // The panel writes three zeros before the velocity, hence the fourth value.
      c.CorrectTopographyEdit1.Text = Number(v[3]);
    } else if (name == "gain function") {
      c.GainFunction.Checked = true;
      TPanelControl* edits[4] = {&c.GainFunctionEdit1, &c.GainFunctionEdit2, &c.GainFunctionEdit3,
                                 &c.GainFunctionEdit4};
      for (int k = 0; k < 4; ++k)
        edits[k]->Text = Number(v[k]);
    } else if (name == "extract") {
      c.ExtractDataPart.Checked = true;
      c.ExtractDataPartEdit1.Text = "1";
      c.ExtractDataPartEdit2.Text = std::to_string(traceCount);
    }
  }
}

// Gives the flow of the present ticks without running it and without a file dialog. The geometry
// edits are checked but not taken: times and positions come from the globals as they are. An
// extract step still fills the edit value table, and a bad edit throws.
TProcessingFlow BuildCompactProcessingFlow(std::int32_t& count) {
  const TPanelValues values = ReadPanelValues();
  return TFlowBuilder(values, false).Build(count);
}

void ApplyCompactProcessing() {
  if (Header.DataFileNames[1].empty()) return;
  // Read once and used for both the geometry and the steps, so handlers that run in between cannot
  // mix old and new values.
  const TPanelValues values = ReadPanelValues();
  // The unit is cut to 20 characters and set before the time increment is worked out, which
  // depends on it.
  Header.TimeDimension = CompactPanelControls.TimeDimBox.Text.substr(0, 20);
  SetDefaultYAxisName();
  RederiveTimeIncrement();
  TakeGeometry(values);

  // The geometry goes into the parameter file of the file as opened.
  Header.ParameterFileName = ParameterFileNameOf(Header.DataFileNames[1]);
  Header.FourthParameterFileName = Header.ParameterFileName;
  SaveHeaderState();
  // A copy of its own is needed, because the steps of a run save over the shared HeaderState.
  const THeaderState lineState = HeaderState;
  Header.OutputParameterFileName = Header.FourthParameterFileName;
  WriteFileHeaderRecord(false);

  StepGlobals.ProcessingLabel = 0;
  ClearProcessingFlow(StepGlobals.SequenceProcessingFlow);
  ClearProcessingFlow(Header.ProcessingFlow);
  StepGlobals.ProcessingFlowStepCount = 0;
  std::int32_t count = 0;
  // A topography dialog appears here, after the geometry was written, so cancelling it does not
  // undo the geometry. The flow goes into the global that the sequence run works from, with its
  // count set before the run starts.
  StepGlobals.SequenceProcessingFlow = TFlowBuilder(values, true).Build(count);
  StepGlobals.ProcessingFlowStepCount = count;
  if (count > 0) RunCompactFlow();

  if (ProjectProcessingOn()) {
    // The header is read from the project file and its flow then replaced by the steps just built,
    // before it is written back to the same file.
    Header.FourthParameterFileName = CompactPanel.ProjectProcessingFileName;
    ReadFileHeaderRecord(1, 2, 3);
    Header.ProcessingFlow = StepGlobals.SequenceProcessingFlow;
    Header.OutputParameterFileName = CompactPanel.ProjectProcessingFileName;
  } else {
    Header.OutputParameterFileName = CompactLineFileName();
    // The run's steps save header states of their own.
    HeaderState = lineState;
    RestoreHeaderState();
    // The start typed in the panel is set once more, so that it is the one written, whatever the
    // restored state holds.
    ProfileRange.ProfileStart = values.ProfileStart;
    SetProfileCoordinateRange(ProfileRange.ProfileStart, ProfileRange.ProfileEnd);
  }
  WriteFileHeaderRecord(false);
  // With no steps there was no run to load the distances for the new geometry, so it is done here.
  if (count == 0) {
    std::int32_t recordLength = 0;
    LoadPrimaryTraceDistances(recordLength);
  }
}

// --- handlers -----------------------------------------------------------------

void CompactApplyClick() {
  ReadPanelValues(); // a bad edit stops here, before anything changed
  TCompactPanelControls& c = CompactPanelControls;
  // Taken ahead of the apply so that it can be checked; an empty edit checks the increment in the
  // header. With XFlipProfile ticked, zero and negative increments are let through.
  Header.TraceIncrement = SingleOf(c.TraceIncEdit, Header.TraceIncrement);
  if (Header.TraceIncrement <= 0 && !c.XFlipProfile.Checked) {
    platform::ShowInformation(kTraceIncrementNotPositiveMessage);
    Header.TraceIncrement = 1;
    FitProfileEndToLength(false);
    // The corrected value must also go into the edit, because the apply reads the edits again and
    // would otherwise take the refused increment.
    c.TraceIncEdit.Text = Number(Header.TraceIncrement);
    c.EndEdit.Text = Coordinate(ProfileRange.ProfileEnd);
  }
  // Set after the message, so that the hourglass does not stand over a box waiting for an answer.
  const TBusyCursor busy;
  ApplyCompactProcessing();
  bool failed = false;
  CheckPlotParameters(failed, Header.DataFileNames[1], 1);
}

// Sets the step edits back to values derived from the header and unticks the steps; the geometry
// stays as typed. The scale handed back is not needed here.
void CompactResetProcClick() {
  float frequencyScale = 1000;
  ResetCompactPanel(frequencyScale, true, false);
}

// Returns to the geometry saved when the line was loaded and drops what was typed since, which the
// edit handlers may already have put into the globals. The ticked steps stay.
void CompactResetGeomClick() {
  float frequencyScale = 1000;
  ResetCompactPanel(frequencyScale, false, true);
}

namespace {

// A geometry edit writes back only while the panel is not filling it,
// and not for an empty text (or a lone "-" where a sign may follow).
bool TakesGeometryText(const std::string& text) {
  return CompactPanel.CompactPanelEditsLive && !text.empty() && text != "-";
}

} // namespace

// The text is stored in any case, so that the panel state matches what is typed; the globals
// follow only while the edits are live. The start is held and the end moves with the new
// increment.
void CompactTraceIncEditChange(const std::string& text) {
  TCompactPanelControls& c = CompactPanelControls;
  c.TraceIncEdit.Text = text;
  if (text.empty() || !CompactPanel.CompactPanelEditsLive) return;
  TextToSingle(text, Header.TraceIncrement);
  FitProfileEndToLength(false);
  c.EndEdit.Text = Coordinate(ProfileRange.ProfileEnd);
}

void CompactStartEditChange(const std::string& text) {
  TCompactPanelControls& c = CompactPanelControls;
  c.StartEdit.Text = text;
  if (!TakesGeometryText(text)) return;
  TextToDouble(text, ProfileRange.ProfileStart);
  // The increment is held and the end follows: start 5 with 11 traces of 2 gives 25. Writing the
  // end's text directly does not go through CompactEndEditChange, which would work the increment
  // out again.
  ProfileRange.ProfileEnd = ProfileRange.ProfileStart + (Header.TraceCount - 1.0) * Header.TraceIncrement;
  SetProfileCoordinateRange(ProfileRange.ProfileStart, ProfileRange.ProfileEnd);
  c.EndEdit.Text = Coordinate(ProfileRange.ProfileEnd);
}

void CompactEndEditChange(const std::string& text) {
  TCompactPanelControls& c = CompactPanelControls;
  c.EndEdit.Text = text;
  if (!TakesGeometryText(text)) return;
  TextToDouble(text, ProfileRange.ProfileEnd);
  SetProfileCoordinateRange(ProfileRange.ProfileStart, ProfileRange.ProfileEnd);
  // Here start and trace count are held and the increment follows from the range, which must be
  // set first. The sign is given afterwards: for a line from 50 to 0, a computed 0.5 becomes -0.5.
  ComputeSlopedTraceIncrement();
  if (ProfileRange.ProfileStart > ProfileRange.ProfileEnd) Header.TraceIncrement = -Header.TraceIncrement;
  c.TraceIncEdit.Text = Number(Header.TraceIncrement);
}

void CompactLatOffsetEditChange(const std::string& text) {
  CompactPanelControls.LatOffsetEdit.Text = text;
  if (!TakesGeometryText(text)) return;
  // Read into a local first, so that a text that is no number throws before either end is changed
  // and the two cannot differ.
  double offset = ProfileRange.ProfileCrossStart;
  TextToDouble(text, offset);
  ProfileRange.ProfileCrossStart = ProfileRange.ProfileCrossEnd = offset;
  SetConstantCoordinateRange(ProfileRange.ProfileCrossStart, ProfileRange.ProfileCrossEnd);
}

// Shot position, start time and nominal frequency are written back even while the panel is being
// filled, unlike the increment and the positions along and across the line. An empty text leaves
// the value as it is.
void CompactShotPosEditChange(const std::string& text) {
  CompactPanelControls.ShotPosEdit.Text = text;
  if (!text.empty()) TextToSingle(text, Header.ShotPosition);
}

void CompactStartTimeEditChange(const std::string& text) {
  CompactPanelControls.StartTimeEdit.Text = text;
  if (!text.empty()) TextToDouble(text, Header.StartTime);
}

void CompactNominalFrequencyEditChange(const std::string& text) {
  CompactPanelControls.NominalFrequencyEdit.Text = text;
  if (!text.empty()) TextToSingle(text, Header.NominalFrequency);
}

void CompactPlotscaleEditChange(const std::string& text) {
  CompactPanelControls.PlotscaleEdit.Text = text;
  // Picks the scale that CompactPlotScaleText shows. The normalized wiggle scale is a whole
  // number, hence its integer conversion.
  if (Header.PlotMode != "Wigglemode")
    TextToSingle(text, PlotSettings.TraceNormalize ? PlotSettings.PlotScaleNorm : Header.PlotScale);
  else if (PlotSettings.TraceNormalize)
    TextToInteger(text, Header.WiggleScaleNorm);
  else
    TextToSingle(text, Header.WiggleScale);
  // Follows the conversion, so a text that throws does not reach the shared plotscale text or the
  // clip range. The sync comes last because it works from the new scale.
  PlotScaleZoom.PlotscaleEdit = text;
  SyncPlotScaleAndClipRange(false);
}

void CompactSpinButton1Click(bool up) {
  StepPlotScale(up ? 0.2f : -0.2f);
  // The text is read back from the scale after the step, so edit and scale agree however the step
  // was rounded or limited.
  PlotScaleZoom.PlotscaleEdit = CompactPlotScaleText();
  CompactPanelControls.PlotscaleEdit.Text = PlotScaleZoom.PlotscaleEdit;
}

void CompactWorkingDirectoryClick(int item) {
  TCompactPanelControls& c = CompactPanelControls;
  SetItem(c.WorkingDirectory, item);
  // The mode is stored even when no import directory is known; the project directory then stays as
  // it was. Subdirectories are created for the data directory only, and the caption is refreshed
  // last to show the folder in force.
  Settings.WorkingDirectoryMode = item;
  if (item == 0) {
    Settings.ProjectDirectory = Settings.ProgramDirectory;
  } else if (item == 1 && !Settings.ImportDirectory.empty()) {
    Settings.ProjectDirectory = Settings.ImportDirectory;
    CreateProjectSubdirectories(Settings.ProjectDirectory);
  }
  c.WorkingDirectory.Caption = WorkingDirectoryCaption();
}

void CompactProjectProcessingClick(bool checked) {
  TCompactPanelControls& c = CompactPanelControls;
  c.ProjectProcessing.Checked = checked;
  if (checked) {
    // A cancelled dialog leaves the box ticked with an empty name, which ProjectProcessingOn
    // treats as off.
    CompactPanel.ProjectProcessingFileName = RunFileDialog(
        "OpenDialog1", CompactPanel.OpenDialog1, ProcdataFolder(), kParameterFileFilter, "PAR", false);
    c.ProjectProcessingLabel.Visible = true;
  } else {
    CompactPanel.ProjectProcessingFileName.clear();
    c.ProjectProcessingLabel.Visible = false;
  }
  StartFromFileAsOpened();
  // Marking the line as new makes the activation restore geometry and steps again, this time from
  // the chosen project file, or from the line's own file when the box was unticked.
  CompactPanel.NewLineLoaded = true;
  CompactPanelActivate();
  // Set after the activation, which clears the name if the file does not exist; the label then
  // does not show a file that is not used.
  c.ProjectProcessingLabel.Caption = ExtractFileNameUpper(CompactPanel.ProjectProcessingFileName);
}

// Saving carries out a full apply, so the primary line may change as well. The file is asked for
// first, and cancelling leaves everything as it was.
void CompactSaveProcClick() {
  const std::string file = RunFileDialog("SaveDialog1", CompactPanel.SaveDialog1, ProcdataFolder(),
                                         kParameterFileFilter, "PAR", true);
  if (file.empty()) return;
  ReadPanelValues();
  {
    const TBusyCursor busy;
    ApplyCompactProcessing();
  }
  // The header as the apply left it is written a second time, now under the chosen name.
  Header.OutputParameterFileName = file;
  WriteFileHeaderRecord(false);
}

void CompactShowTraceHeaderTabellaClick() {
  TCompactPanelControls& c = CompactPanelControls;
  // All three edits are read before any global is set, so that a bad one throws with the geometry
  // untouched.
  const float increment = SingleOf(c.TraceIncEdit, Header.TraceIncrement);
  const double start = DoubleOf(c.StartEdit, ProfileRange.ProfileStart);
  const float shot = SingleOf(c.ShotPosEdit, Header.ShotPosition);
  Header.TraceIncrement = increment;
  ProfileRange.ProfileStart = start;
  ProfileRange.ProfileEnd = start + (Header.TraceCount - 1.0) * increment;
  Header.ShotPosition = shot;
  SetProfileCoordinateRange(ProfileRange.ProfileStart, ProfileRange.ProfileEnd);
  if (CompactPanelHooks.ShowTraceCoordinateTable)
    CompactPanelHooks.ShowTraceCoordinateTable();
  else
    platform::ShowInformation(kTraceCoordinateTableMissingMessage);
  // The table may have changed the range, so it is fetched again and the edits are filled from it;
  // increment and shot are shown from the header for the same reason.
  GetProfileCoordinateRange(ProfileRange.ProfileStart, ProfileRange.ProfileEnd);
  c.TraceIncEdit.Text = Number(Header.TraceIncrement);
  c.StartEdit.Text = Coordinate(ProfileRange.ProfileStart);
  c.EndEdit.Text = Coordinate(ProfileRange.ProfileEnd);
  c.ShotPosEdit.Text = Number(Header.ShotPosition);
}

// Takes effect when the flow is next built, and there only for the first-arrival mode with both
// steps ticked.
void CompactSpeedPickDownClick() {
  CompactPanel.StaticCorrectionBelowDewow = true;
  CompactPanelControls.SpeedPickDown.Visible = false;
  CompactPanelControls.SpeedPickUp.Visible = true;
}

void CompactSpeedPickUpClick() {
  CompactPanel.StaticCorrectionBelowDewow = false;
  CompactPanelControls.SpeedPickUp.Visible = false;
  CompactPanelControls.SpeedPickDown.Visible = true;
}

// Also used when steps are restored, so that the mode and the visibility of its panel change
// together.
void CompactStaticCorrectionGroupClick(int item) {
  SetItem(CompactPanelControls.StaticCorrectionGroup, item);
  CompactPanelControls.MaxPhasePanel.Visible = item == kStaticMaxPhase;
}

void CompactShowWarningMessageClick(bool checked) {
  CompactPanelControls.ShowWarningMessage.Checked = checked;
  // The panel state keeps the choice; ShowFileInformation sets the box from it at each activation,
  // so both have to be updated.
  CompactPanel.ShowWarningMessages = checked;
}
