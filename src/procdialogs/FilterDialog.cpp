/*
 * Keeps the state behind the filter dialog and carries it from a chosen step to a finished run.
 * SelectFilterStep is the hub: it sets the step name, enables the fields, loads defaults and
 * earlier typed values into the shared StepGlobals, and refreshes controls and preview. Edits,
 * spin buttons and option controls write to the same StepGlobals. StartClick checks the fields,
 * then the run prepares input files, executes the step and plots the result as the second line;
 * BatchStartClick repeats that for several files. A stored sequence record is replayed through
 * SelectFilterStep twice, with the record's values loaded in between.
 */
#include "procdialogs/FilterDialog.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/InteractionModes.h"
#include "base/NumberText.h"
#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "graphics/PlotChecks.h"
#include "graphics/PlotOptionsState.h"
#include "interpretation/AdaptationFiles.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "procdialogs/FieldNumbers.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/SequenceExecutor.h"
#include "processing/TraceStatistics.h"
#include "processing/VelocityFile2D.h"
#include "signal/VelocityFile1D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

TFilterDialogControls& C() { return FilterDialog.Controls; }

void Changed() {
  if (FilterDialog.Hooks.ControlsChanged) FilterDialog.Hooks.ControlsChanged();
}

bool OneOf(const std::string& s, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (s == n) return true;
  return false;
}

std::string FormatGeneral7(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  return buf;
}

// An unset hook counts as a cancelled dialog, so callers treat a missing window like a user who
// chose nothing.
int RunFileDialog(TFilterFileDialog& dialog) {
  return platform::Dialogs::RunModal(dialog.Name, [&dialog] {
    return FilterDialog.Hooks.ExecuteFileDialog ? FilterDialog.Hooks.ExecuteFileDialog(dialog)
                                                : static_cast<int>(platform::mrCancel);
  });
}

std::string ProjectFolder(const char* sub) {
  return platform::JoinPath(Settings.ProjectDirectory, sub) + "/";
}

// The value rounded to a power-of-two ratio of the reference increment;
// NextPowerOfTwo never gives less than 2, so a value that differs from the
// reference ends at least a factor of 2 away from it.
float PowerOfTwoRatio(float value, float reference) {
  // Without a positive reference there is no ratio to round, and a value of zero or less would
  // give a meaningless one or a division by zero, so the value goes back as it came.
  if (reference <= 0 || value <= 0) return value;
  if (value > reference) {
    const auto n = static_cast<std::int32_t>(std::nearbyint(value / reference));
    return static_cast<float>(NextPowerOfTwo(n)) * reference;
  }
  // The ratio is inverted here so that the rounding again works on a number of at least 1. With a
  // reference of 0.8 and a value of 0.7 the ratio 1.14 rounds to 1, NextPowerOfTwo raises that to
  // 2, and the result is 0.4.
  if (value < reference) {
    const auto n = static_cast<std::int32_t>(std::nearbyint(reference / value));
    return reference / static_cast<float>(NextPowerOfTwo(n));
  }
  return value;
}

bool FrequencyResampling() { return C().CheckedStep == "resampling" && StepGlobals.StepOption1 == 1; }

// The option control's value as its step option holds it, and back.
void StoreOptionControl(const TOptionControl& control) {
  // Several check boxes can share one step option, each owning a bit; the other controls own the
  // whole option, shifted by their offset. With an offset of 1, the third radio item, index 2, is
  // stored as 3, and RestoreOptionControl turns the 3 back into 2.
  const int value = C().Options[control.Name];
  std::int32_t& option = StepGlobals.StepOption(control.Option);
  if (control.Bit >= 0)
    SetBitOfInteger(option, value ? 1 : 0, control.Bit);
  else
    option = value + control.Offset;
}

void RestoreOptionControl(const TOptionControl& control) {
  const std::int32_t option = StepGlobals.StepOption(control.Option);
  int value = option - control.Offset;
  if (control.Bit >= 0) value = GetBitOfWord(option, control.Bit);
  // A check box without a bit of its own counts as ticked for the stored value 1 alone; its offset
  // plays no part here.
  if (control.Kind == TOptionKind::Check && control.Bit < 0) value = option == 1 ? 1 : 0;
  // A stored option can lie outside the item list, for instance when a replayed record holds an
  // unexpected number. It is drawn to the nearest item, and an empty list gives index 0.
  if (control.Kind == TOptionKind::Radio)
    value = std::clamp(value, 0, std::max(0, static_cast<int>(control.Items.size()) - 1));
  C().Options[control.Name] = value;
}

void ForEachStepControl(const std::string& step, const std::function<void(const TOptionControl&)>& f) {
  for (const TOptionPane* pane : OptionPanesOfStep(step))
    for (const TOptionControl& control : pane->Controls)
      f(control);
}

void ApplyOptionEnabling() {
  auto& c = C();
  // The set is rebuilt from the current option values at every call, so a control becomes usable
  // again simply by not being inserted. Call this after changing the options it reads.
  c.DisabledOptions.clear();
  if (!c.Options["KirchhoffMigrationAdaptSummationWidth"])
    c.DisabledOptions.insert("KirchhoffMigrationAdaptMaxAngleEdit");
  if (!c.Options["PrestackMigrationAdaptSummationWidth"])
    c.DisabledOptions.insert("PrestackMigrationAdaptMaxAngleEdit");
  if (c.Options["TopographicMigrationGroupBox1"] >= 2)
    c.DisabledOptions.insert("TopographicMigrationGroupBox2");
  if (c.Options["PrestackMigrationTraveltimes"] >= 2) c.DisabledOptions.insert("PrestackMigrationType");
  const int type = c.Options["BandpassfrequencyRadioGroup"];
  if (type < 2) c.DisabledOptions.insert("BandpassfrequencyOrder");
}

void RecomputeMaxAngleTime() {
  float f = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(f, perBase, unit, true);
  const int angle = C().Options["KirchhoffMigrationAdaptMaxAngleEdit"];
  // The angle is written to the step option as well as used for the display, so calling this
  // changes the parameters of the step and not just the label.
  StepGlobals.StepOption2 = angle;
  const float a = TanSafe(static_cast<float>(angle * M_PI / 180.0));
  float t = 0;
  // Half the summation width, taken as traces times the trace increment, divided by the tangent
  // gives the depth at which the angle is reached; twice that depth over the velocity is the
  // travel time. With 20 traces, an increment of 0.1, 45 degrees, a velocity of 0.1 and a unit
  // factor of 1, the depth is 20 * 0.1 * 0.5 / 1 = 1 and the time 2 / 0.1 = 20. A tangent or
  // velocity that is not positive leaves the time at 0.
  if (a > 0) {
    const float h = StepGlobals.StepFilterValue1 * Header.TraceIncrement * 0.5f / a;
    if (StepGlobals.StepFilterValue2 * f > 0) t = 2 * h / (StepGlobals.StepFilterValue2 * f);
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.5g", static_cast<double>(t));
  C().MaxAngleTravelTime = std::string(buf) + Header.TimeDimension;
}

void Preview() {
  bool error = false;
  PreviewFilterOnTrace(error);
}

void PreviewWhenApplied() {
  if (C().ApplyOnExample) Preview();
}

void UpdateTraceRangeVisibility() { C().RangeVisible = IsTraceRangeStep(C().CheckedStep); }

void RestoreTraceRangeControls() {
  auto& c = C();
  // Steps without a trace range use options 3, 4 and 8 for other purposes, such as the conversion
  // type in option 3 of "timedepth conversion". Reading them as a range would show nonsense, so a
  // hidden range is left alone.
  if (!c.RangeVisible) return;
  c.RangeFirst = StepGlobals.StepOption3;
  c.RangeLast = StepGlobals.StepOption4;
  c.RangeAll = StepGlobals.StepOption8 != 1;
  c.RangeSpinsEnabled = !c.RangeAll;
}

// The fields a step uses, by its stored options (replay) or its controls.
std::array<bool, 4> EnablePattern(const TFilterStepRow& row, TFilterSender sender) {
  const std::string step = row.Caption;
  auto& o = C().Options;
  // During a replay the stored options decide, because they describe the recorded step; otherwise
  // the controls decide, because SelectFilterStep copies them to the step options only after the
  // fields have been set up.
  const bool replay = sender == TFilterSender::Sequence;
  if (step == "bandpassfrequency") {
    const int type = replay ? StepGlobals.StepOption1 : o["BandpassfrequencyRadioGroup"];
    if (type >= 2) return {false, true, true, false};
  }
  if (step == "timedepth conversion") {
    const int type = replay ? StepGlobals.StepOption3 : o["TimeDepthConversionRadioBox"];
    if (type == 1) return {false, false, true, false};
  }
  if (step == "3D-fk migration") {
    const int type = replay ? StepGlobals.StepOption2 : o["Migration3DFKRadio"];
    if (type == 1) return {true, true, true, true};
  }
  // For the interactive case RadioGroup1Click switches the fourth field of this step by the radio
  // index, so this branch is needed for the replay alone.
  if (step == "subtracting average" && replay && StepGlobals.StepOption1 == 2)
    return {true, true, true, true};
  return row.Enabled;
}

void SetLabels(const TFilterStepRow& row) {
  auto& c = C();
  const TFilterStepHints* hints = FindFilterStepHints(row.Caption);
  for (int i = 0; i < 4; ++i) {
    // A null label on an enabled field leaves the text already there, so the label of the step
    // shown before can remain in use.
    if (row.Labels[i] != nullptr) c.Labels[i] = ExpandFieldLabel(row.Labels[i]);
    // A field the step leaves unnamed and unused shows no other step's name.
    if (row.Labels[i] == nullptr && !c.FieldEnabled[static_cast<std::size_t>(i)]) c.Labels[i].clear();
    // A field that has a label but no hint gets an empty hint, which removes the hint of an
    // earlier step. A field with neither keeps what it had.
    if (row.Labels[i] != nullptr || (hints && hints->Fields[i]))
      c.Hints[i] = hints && hints->Fields[i] ? ExpandFieldLabel(hints->Fields[i]) : std::string();
  }
  if (std::string(row.Caption) == "bandpassfrequency" && c.Options["BandpassfrequencyRadioGroup"] >= 2) {
    c.Labels = {"", ExpandFieldLabel("lower cutoff [{f}]"), ExpandFieldLabel("upper cutoff [{f}]"), ""};
    c.Hints = {
        "", ExpandFieldLabel("enter the lower cutoff frequency in {f} or click in the original spectrum"),
        ExpandFieldLabel("enter the upper cutoff frequency in {f} or click in the original spectrum"), ""};
  }
  if (std::string(row.Caption) == "3D-fk migration" && c.Options["Migration3DFKRadio"] != 1) {
    // The labels of fields 3 and 4 belong to "semblance" only.
    c.Labels[2] = c.Labels[3] = "";
  }
}

void ApplyDefaults(const TFilterStepRow& row) {
  const std::string step = row.Caption;
  if (step == "3D-fk migration") {
    if (FilterDialog.FreshStepSelection) {
      StepGlobals.StepFilterValue1 = 1;
      StepGlobals.StepFilterValue2 = Settings.PlotVelocity;
    }
    // The nominal frequency is refreshed from the header even when the step is chosen again, while
    // fields 1 and 2 then keep their values.
    StepGlobals.StepFilterValue4 = Header.NominalFrequency;
    return;
  }
  if (!FilterDialog.FreshStepSelection && OneOf(step, {"bandpassfrequency"})) return;
  // A null default leaves the value as SetParameterFields left it, which is 0 after a fresh
  // selection.
  for (int i = 0; i < 4; ++i)
    if (row.Defaults[i] != nullptr) StepGlobals.StepFilterValue(i + 1) = row.Defaults[i]();
  // The wavelet length is known in samples and the fields hold it in time units: 64 samples at an
  // increment of 0.5 give 32 in both fields. ReadShapingWavelets must therefore have run first.
  if (step == "shaping") {
    StepGlobals.StepFilterValue1 = StepGlobals.StepFilterValue2 =
        static_cast<float>(FilterDialog.DesiredWaveletLength) * Header.TimeIncrement;
  }
}

void PrepareWaveletBuffers(int last) {
  // The buffers are counted from 1, so entry 0 is left untouched. Each one is refilled with zeros
  // over its full length plus one element, which discards any wavelet read before.
  for (int k = 1; k <= last; ++k)
    FilterDialog.WaveletBuffers[k].assign(kMaxWaveletSamples + 1, 0.0);
}

// Reads both wavelets of "shaping"; false when the desired wavelet is too
// long for the trace buffers (the message has been shown).
bool ReadShapingWavelets() {
  PrepareWaveletBuffers(6);
  ReadExternalTraceFile(6, 0);
  ReadExternalTraceFile(5, 1);
  // The desired wavelet and one trace must together stay below the limit. A sum equal to the limit
  // is already refused, and the shaping length is then left as it was.
  if (FilterDialog.DesiredWaveletLength + Header.SamplesPerTrace >= kMaxWaveletSamples) {
    platform::MessageDlg("max. number of " + std::to_string(kMaxWaveletSamples) +
                             " reached - please reduce sample number",
                         platform::TMsgDlgType::Error, platform::mbOK);
    return false;
  }
  FilterDialog.ShapingWaveletLength = FilterDialog.DesiredWaveletLength;
  return true;
}

void RememberUserValue(int field) {
  const std::string& step = C().CheckedStep;
  // The values are kept per step caption and per field, so a field the user never changed stays
  // empty in the record and later falls back to its default.
  if (step.empty() || field < 1 || field > 4) return;
  FilterDialog.UserValues[step][static_cast<std::size_t>(field - 1)] = StepGlobals.StepFilterValue(field);
}

// The values typed earlier for the step, over its defaults; "resampling"
// keeps its own rule, its value 1 being tied to the line's increment.
void RestoreUserValues(const TFilterStepRow& row) {
  const auto it = FilterDialog.UserValues.find(row.Caption);
  if (it == FilterDialog.UserValues.end() || std::string(row.Caption) == "resampling") return;
  // A disabled field is skipped even if a value was remembered for it, for instance one typed
  // while another option had the field enabled.
  for (int i = 0; i < 4; ++i)
    if (C().FieldEnabled[static_cast<std::size_t>(i)] && it->second[static_cast<std::size_t>(i)])
      StepGlobals.StepFilterValue(i + 1) = *it->second[static_cast<std::size_t>(i)];
}

void SetPanes(const TFilterStepRow& row) {
  auto& c = C();
  // A negative entry means that the step has no opinion on the pane, and its visibility stays as
  // the previous step or the activation left it.
  if (row.FilteredTrace >= 0) c.FilteredTraceVisible = row.FilteredTrace == 1;
  if (row.FilteredSpectrum >= 0) c.FilteredSpectrumVisible = row.FilteredSpectrum == 1;
  if (row.ReferencePane >= 0) c.ReferenceVisible = row.ReferencePane == 1;
  c.DesiredVisible = std::string(row.Caption) == "shaping";
  if (std::string(row.Caption) == "deconvolution/shap." && StepGlobals.StepOption1 == 3)
    c.ReferenceVisible = true;
}

} // namespace

void ResetFilterDialog() {
  // The hooks connect the dialog to its window and must outlive the reset, so they are moved out
  // before the state is replaced and put back afterwards.
  TFilterDialogHooks hooks = std::move(FilterDialog.Hooks);
  FilterDialog = TFilterDialogGlobals{};
  FilterDialog.Hooks = std::move(hooks);
}

void FilterDialogCreate() {
  auto& c = C();
  StepGlobals.StepName.clear();
  StepGlobals.ProcessingLabel = 0;
  for (int k = 1; k <= 8; ++k)
    StepGlobals.StepOption(k) = 0;
  for (int k = 1; k <= 4; ++k)
    StepGlobals.StepFilterValue(k) = 0;
  c.RangeAll = true;
  FilterDialog.ReferenceTraceNumber = 1;
  c.FieldEnabled = {};
  c.Labels = {};
  // The start values have to be in place before ApplyOptionEnabling, which decides from them which
  // controls are disabled.
  for (const TOptionPane& pane : FilterOptionPanes())
    for (const TOptionControl& control : pane.Controls)
      c.Options[control.Name] = control.Start;
  ApplyOptionEnabling();
  const std::array<std::pair<int, int>, 6> sizes = {std::pair{100, 260}, std::pair{100, 260},
                                                    std::pair{260, 120}, std::pair{260, 120},
                                                    std::pair{100, 260}, std::pair{100, 260}};
  for (int i = 0; i < 6; ++i) {
    // An image that already has a width keeps its size, so creating the dialog state again does
    // not shrink or clear a picture that is in use.
    if (FilterDialog.Images[i].Width == 0) FilterDialog.Images[i].SetSize(sizes[i].first, sizes[i].second);
  }
  ShowProcessingParameters();
  ResetPreviewView();
  Changed();
}

void FilterDialogActivate() {
  auto& c = C();
  LoadFileHeaderOfSlot(1);
  c.Caption = "Korvexw - 1D filter processing";
  c.FilteredTraceVisible = c.FilteredSpectrumVisible = c.ReferenceVisible = true;
  static constexpr std::array<const char*, 6> captions = {"1D-Filter",
                                                          "Declipping/arithmetic functions",
                                                          "Complex traceanalysis/spectral analysis",
                                                          "Korvexw - 2D filter processing",
                                                          "Korvexw - migration",
                                                          "Korvexw - deconvolution/shaping"};
  static constexpr std::array<int, 6> help = {11100, 11400, 11500, 11800, 12000, 11450};
  const std::size_t variant = FirstVariant(FilterDialogVariant);
  // When no flag is on, FirstVariant returns the array size; the visible groups and the help
  // context then stay as they were, with the general caption set above.
  if (variant < FilterDialogVariant.size()) {
    for (std::size_t i = 0; i < c.GroupVisible.size(); ++i)
      c.GroupVisible[i] = i == variant;
    c.Caption = captions[variant];
    c.HelpContext = help[variant];
  }
  if (FilterDialog.Hooks.ShowSequenceWindow) FilterDialog.Hooks.ShowSequenceWindow(c.SequenceProcessing);
  ResetAllFilterChecked();
  // A step still chosen keeps the panes its handler showed: the window may
  // become active again after the click that chose the step.
  if (const TFilterStepRow* row = FindFilterStep(c.CheckedStep)) SetPanes(*row);
  ShowProcessingParameters();
  Preview();
  StepGlobals.StepDialogCode = 0;
  Changed();
}

void ResetAllFilterChecked() {
  // A chosen step protects the dialog from being cleared, because activation also runs when the
  // window merely regains the focus. ReplayStepIntoFilterDialog empties the step name first in
  // order to get past this check.
  if (!StepGlobals.StepName.empty()) return;
  auto& c = C();
  c.CheckedStep.clear();
  // No step chosen: no field of the step shown before, nor its values.
  c.FieldEnabled = {};
  c.Labels = {};
  c.Hints = {};
  RadioGroup1Click(0);
  Changed();
}

void SetParameterFields(std::array<bool, 4> enabled) {
  auto& c = C();
  c.FieldEnabled = enabled;
  StepGlobals.StepFilterValueShown = enabled;
  // Values of unused fields are set to 0, so that no number from the step before remains in a
  // field the user cannot see or change.
  for (int i = 0; i < 4; ++i)
    if (!enabled[i]) StepGlobals.StepFilterValue(i + 1) = 0;
  if (FilterDialog.FreshStepSelection) {
    for (int k = 1; k <= 4; ++k)
      StepGlobals.StepFilterValue(k) = 0;
    StepGlobals.StepOption8 = 0;
    c.RangeAll = true;
  }
  c.RangeFirst = 1;
  c.RangeLast = Header.TraceCount;
  // The range limits must be set before this call, since it copies them into the step options when
  // the step works on a trace range.
  DistanceRangeCompleteClick(c.RangeAll);
}

void RestoreParameterFields(std::array<bool, 4> enabled, TFilterSender sender) {
  // Unlike SetParameterFields this leaves the four values alone, which a replay needs because the
  // record's values are already loaded.
  C().FieldEnabled = enabled;
  StepGlobals.StepFilterValueShown = enabled;
  if (sender == TFilterSender::Sequence) {
    UpdateTraceRangeVisibility();
    RestoreTraceRangeControls();
  }
}

// Makes a step the current one, for a click, a changed option or a replay. The three cases differ
// in direction: a replay fills the controls from the step options, while the other two fill the
// step options from the controls. An unknown caption changes nothing.
void SelectFilterStep(const std::string& caption, TFilterSender sender) {
  const TFilterStepRow* row = FindFilterStep(caption);
  if (row == nullptr) return;
  auto& c = C();
  const bool replay = sender == TFilterSender::Sequence;
  const bool rerun3DFk = caption == "3D-fk migration" && StepGlobals.StepName == caption && !replay;
  // The wavelets are read before the step name changes, so a wavelet that is too long leaves the
  // earlier step fully in force.
  if (caption == "shaping" && !ReadShapingWavelets()) {
    // The step stays what it was, and so does its button.
    c.CheckedStep = StepGlobals.StepName;
    Changed();
    return;
  }
  if (caption == "deconvolution/shap.") PrepareWaveletBuffers(1);
  // Choosing this step again while it is current must not wipe its values, so the flag is lowered
  // for the set-up and raised again before the preview.
  if (rerun3DFk) FilterDialog.FreshStepSelection = false;
  c.CheckedStep = caption;
  // The stored name is cut to the length limit, whereas CheckedStep keeps the whole caption for
  // the table lookups.
  StepGlobals.StepName = caption.substr(0, kMaxStepNameLength);
  UpdateTraceRangeVisibility();
  const TRadioGroupSpec spec = RadioGroupSpecOf(caption);
  if (replay) {
    ForEachStepControl(caption, RestoreOptionControl);
    if (spec.Option > 0) c.RadioGroupIndex = StepGlobals.StepOption(spec.Option);
    RestoreParameterFields(EnablePattern(*row, sender), sender);
  } else {
    // When an option of "bandpassfrequency" changes, the fields are enabled anew without being
    // zeroed first; the other steps go through the full reset.
    if (caption == "bandpassfrequency" && sender == TFilterSender::OptionControl)
      RestoreParameterFields(EnablePattern(*row, sender), sender);
    else
      SetParameterFields(EnablePattern(*row, sender));
    // The order gives the priorities: defaults first, then the values typed earlier over them, and
    // last the option controls into the step options.
    ApplyDefaults(*row);
    RestoreUserValues(*row);
    ForEachStepControl(caption, StoreOptionControl);
  }
  // These fixed settings come after both branches, so they also override what a replayed record
  // held. Here value 2 becomes the largest absolute amplitude found in the primary file.
  if (caption == "declipping/max.value")
    GetMaxAbsAmplitudeOfFile(Header.DataFileNames[1], StepGlobals.StepFilterValue2);
  if (caption == "declipping/plateau") StepGlobals.StepFilterValue2 = 0;
  if (caption == "3D-semblance") StepGlobals.StepOption3 = 1;
  if (caption == "semblance" || caption == "topography migration") StepGlobals.StepOption3 = 0;
  if (caption == "3D-fk migration") StepGlobals.StepOption1 = c.RadioGroupIndex;
  ApplyOptionEnabling();
  SetLabels(*row);
  ShowProcessingParameters();
  SetPanes(*row);
  if (OneOf(caption, {"Kirchhoff migration", "diffraction stack"})) RecomputeMaxAngleTime();
  if (rerun3DFk) FilterDialog.FreshStepSelection = true;
  Preview();
  if (caption == "deconvolution/shap." && StepGlobals.StepOption1 == 3) ReadExternalTraceFile(5, 0);
  Changed();
}

void ShowProcessingParameters() {
  auto& c = C();
  auto& g = StepGlobals;
  // The refresh also enforces the rule for frequency resampling, whose new increment has to stand
  // in a power-of-two ratio to the saved one. The rounded value goes into the header too, so field
  // and header agree.
  if (FrequencyResampling()) {
    const float saved = HeaderState.SavedTimeIncrement;
    if (saved > 0 && g.StepFilterValue1 > 0 && saved != g.StepFilterValue1) {
      g.StepFilterValue1 = PowerOfTwoRatio(g.StepFilterValue1, saved);
      Header.TimeIncrement = g.StepFilterValue1;
    }
  }
  for (int i = 0; i < 4; ++i)
    c.Edits[i] = c.CheckedStep.empty() ? std::string() : FormatGeneral7(g.StepFilterValue(i + 1));
  c.TraceNumber = std::to_string(FilterDialog.ReferenceTraceNumber);
  c.ProcessingLabel = std::to_string(g.ProcessingLabel);
  c.Panes.clear();
  const TRadioGroupSpec spec = RadioGroupSpecOf(c.CheckedStep);
  c.RadioGroupVisible = !spec.Items.empty();
  if (c.RadioGroupVisible) {
    // The index is kept over the change of items and clicked again below, so that the step option
    // and the enabled fields follow the group now shown. An index of 4 kept from a longer group
    // falls back to 0 when the new group has three items.
    const int keep = c.RadioGroupIndex;
    c.RadioGroupItems = spec.Items;
    c.RadioGroupCaption = spec.Caption;
    const bool quiet = OneOf(c.CheckedStep, {"background removal", "subtracting average"});
    // With the flag lowered, the repeated click does not read the external trace again; otherwise
    // every refresh of "background removal" with index 4 would do so.
    if (quiet) FilterDialog.FreshStepSelection = false;
    RadioGroup1Click(keep < static_cast<int>(spec.Items.size()) ? keep : 0);
    if (quiet) FilterDialog.FreshStepSelection = true;
  }
  for (const TOptionPane* pane : OptionPanesOfStep(c.CheckedStep))
    c.Panes.insert(pane->Name);
  if (!spec.Pane.empty()) c.Panes.insert(spec.Pane);
  UpdateTraceRangeVisibility();
  c.LoadWaveletsVisible =
      c.CheckedStep == "shaping" || (c.CheckedStep == "background removal" && c.RadioGroupIndex == 4);
}

void RadioGroup1Click(int index) {
  auto& c = C();
  c.RadioGroupIndex = index;
  // The group is looked up by the stored step name, and the fields below change only if the
  // checked step agrees with it. During a change of step this keeps one step's rule from altering
  // another step's fields.
  const TRadioGroupSpec spec = RadioGroupSpecOf(StepGlobals.StepName);
  if (spec.Option > 0) StepGlobals.StepOption(spec.Option) = index;
  if (spec.ClearsOption1) StepGlobals.StepOption1 = 0;
  if (StepGlobals.StepName == "subtracting average" && c.CheckedStep == "subtracting average")
    c.FieldEnabled[3] = index == 2;
  if (StepGlobals.StepName == "background removal" && c.CheckedStep == "background removal") {
    c.LoadWaveletsVisible = index == 4;
    // Indexes 2 and 3 need all four fields, 0 and 1 the first two. Index 4 takes its data from an
    // external trace and needs none, so the pattern is cleared again.
    c.FieldEnabled = {true, true, index == 2 || index == 3, index == 2 || index == 3};
    if (index == 4) {
      c.FieldEnabled = {};
      if (FilterDialog.FreshStepSelection) ReadExternalTraceFile(5, 0);
    }
  }
  Changed();
}

void OptionControlChange(const std::string& name, int value) {
  const TOptionControl* control = FindOptionControl(name);
  if (control == nullptr) return;
  auto& c = C();
  c.Options[name] = value;
  StoreOptionControl(*control);
  // From traveltime choice 2 on, the migration type has no effect and its control is disabled, so
  // both the control and its step option return to 0.
  if (name == "PrestackMigrationTraveltimes" && value >= 2) {
    c.Options["PrestackMigrationType"] = 0;
    StepGlobals.StepOption3 = 0;
  }
  ApplyOptionEnabling();
  // Switching to frequency resampling rounds the increment already in the field at once, without
  // waiting for the next edit.
  if (name == "ResamplingGroupBoxRadio" && FrequencyResampling() && StepGlobals.StepFilterValue1 > 0) {
    StepGlobals.StepFilterValue1 =
        PowerOfTwoRatio(StepGlobals.StepFilterValue1, HeaderState.SavedTimeIncrement);
    Header.TimeIncrement = StepGlobals.StepFilterValue1;
    c.Edits[0] = FormatGeneral7(StepGlobals.StepFilterValue1);
  }
  if (name == "KirchhoffMigrationAdaptMaxAngleEdit") RecomputeMaxAngleTime();
  if (name == "DekoRadioGroup" && value == 2) {
    c.ReferenceVisible = true;
    ReadExternalTraceFile(5, 0);
  }
  // Some options change which fields the step uses, so the whole selection runs again. Values
  // typed by the user come back through RestoreUserValues.
  if (control->Rerun) {
    const bool fresh = name == "TimeDepthConversionRadioBox";
    SelectFilterStep(c.CheckedStep, fresh ? TFilterSender::User : TFilterSender::OptionControl);
  }
  if (control->Preview) PreviewWhenApplied();
  Changed();
}

void DistanceRangeCompleteClick(bool allTraces) {
  auto& c = C();
  c.RangeAll = allTraces;
  UpdateTraceRangeVisibility();
  // Options 3, 4 and 8 are written only for a step that has a trace range. Traces 10 to 50 become
  // option 3 = 10, option 4 = 50 and option 8 = 1; "all traces" sets option 8 to 0 and still
  // stores the limits.
  if (c.RangeVisible) {
    c.RangeSpinsEnabled = !allTraces;
    StepGlobals.StepOption8 = allTraces ? 0 : 1;
    StepGlobals.StepOption3 = c.RangeFirst;
    StepGlobals.StepOption4 = c.RangeLast;
  }
  Changed();
}

void DistanceRangeFirstTraceChange(std::int32_t value) {
  C().RangeFirst = value;
  // The control remembers the number in either case, but option 3 belongs to something else when
  // the step has no range.
  if (C().RangeVisible) StepGlobals.StepOption3 = value;
}

void DistanceRangeLastTraceChange(std::int32_t value) {
  C().RangeLast = value;
  if (C().RangeVisible) StepGlobals.StepOption4 = value;
}

void FilterEditChange(int field, const std::string& text) {
  if (field < 1 || field > 4) return;
  auto& c = C();
  // The text is stored before it is converted, so the edit keeps what the user is typing, such as
  // "1e", while the step keeps its last valid number.
  c.Edits[field - 1] = text;
  float value = StepGlobals.StepFilterValue(field);
  if (!TakeTypedValue(text, value)) return;
  StepGlobals.StepFilterValue(field) = value;
  if (field == 1 && FrequencyResampling() && value > 0) {
    StepGlobals.StepFilterValue1 = PowerOfTwoRatio(value, HeaderState.SavedTimeIncrement);
    Header.TimeIncrement = StepGlobals.StepFilterValue1;
    c.Edits[0] = FormatGeneral7(StepGlobals.StepFilterValue1);
  }
  // Remembered after the rounding above, so the value that returns later is the one the step
  // really used.
  RememberUserValue(field);
  if (c.Panes.count("KirchhoffmigrationBox") ||
      OneOf(c.CheckedStep, {"Kirchhoff migration", "diffraction stack"}))
    RecomputeMaxAngleTime();
  PreviewWhenApplied();
  Changed();
}

void FilterEditEnter(int field) {
  // A field number outside 1 to 4 matches no entry and so marks all four edits as not focused.
  for (int i = 0; i < 4; ++i)
    FilterDialog.FilterEditFocused[i] = i == field - 1;
}

void SpinButtonClick(int field, bool up) {
  if (field < 1 || field > 4) return;
  float& value = StepGlobals.StepFilterValue(field);
  if (field == 1 && FrequencyResampling()) {
    // Doubling and halving keep the power-of-two ratio that a fixed step would break: 0.5 goes up
    // to 1 and down to 0.25.
    value = up ? value * 2 : value * 0.5f;
    Header.TimeIncrement = value;
  } else {
    value = SpinValue(SpinStepOf(C().CheckedStep, field), value, up);
  }
  RememberUserValue(field);
  ShowProcessingParameters();
  PreviewWhenApplied();
  Changed();
}

void ProcessingLabelChange(const std::string& text) {
  // An empty text is what remains while the user replaces the number, so it leaves the label
  // unchanged.
  if (text.empty()) return;
  std::int32_t label = StepGlobals.ProcessingLabel;
  try {
    TextToInteger(text, label);
  } catch (const EConvertError&) {
    StepGlobals.ProcessingLabel = 0;
    ShowProcessingParameters();
    Changed();
    return;
  }
  // Labels have at most two digits: "120" becomes 99 and "-3" becomes 0, and the edit then shows
  // the corrected number. A text that is no number sets the label to 0.
  StepGlobals.ProcessingLabel = std::clamp(label, 0, 99);
  C().ProcessingLabel = std::to_string(StepGlobals.ProcessingLabel);
  Changed();
}

void ProcessingLabelEnter() {
  auto& c = C();
  // The used labels are scanned when the list opens; entering the edit again while it is open does
  // not repeat the scan.
  if (c.LabelListVisible) return;
  TUsedLabelFlags flags{};
  ScanUsedProcdataExtensions(flags);
  // The position in the list is the label itself, so a used label 7 appears as "7" in entry 7 and
  // an unused one leaves its entry blank.
  for (std::size_t n = 0; n < c.LabelList.size(); ++n)
    c.LabelList[n] = flags[n] ? std::to_string(n) : std::string();
  c.LabelListVisible = true;
  Changed();
}

void ProcessingLabelExit() {
  C().LabelListVisible = false;
  Changed();
}

void SequenceProcessingCheckClick(bool checked) {
  C().SequenceProcessing = checked;
  if (FilterDialog.Hooks.ShowSequenceWindow) FilterDialog.Hooks.ShowSequenceWindow(checked);
}

void ApplyFilterParameterChangeClick(bool checked) { C().ApplyOnExample = checked; }
void CloseAfterProcessingClick(bool checked) { C().CloseAfterProcessing = checked; }

void TraceNumberChange(const std::string& text) {
  if (text.empty()) return;
  std::int32_t number = FilterDialog.ReferenceTraceNumber;
  try {
    TextToInteger(text, number);
  } catch (const EConvertError&) {
    // Text that is no number selects trace 0 and is replaced in the edit, whereas a valid number
    // keeps the text exactly as typed.
    FilterDialog.ReferenceTraceNumber = 0;
    ShowProcessingParameters();
    Preview();
    Changed();
    return;
  }
  FilterDialog.ReferenceTraceNumber = number;
  C().TraceNumber = text;
  Preview();
  Changed();
}

void ExitClick() {
  // The sequence window is hidden before the dialog closes, so it does not stay behind alone on
  // the screen.
  if (FilterDialog.Hooks.SequenceWindowVisible && FilterDialog.Hooks.SequenceWindowVisible() &&
      FilterDialog.Hooks.ShowSequenceWindow)
    FilterDialog.Hooks.ShowSequenceWindow(false);
  if (FilterDialog.Hooks.Close) FilterDialog.Hooks.Close();
}

// ---------------------------------------------------------------------------
// Start and batch start

namespace {

// The windows Start disabled are enabled again on every way out.
class TWindowsDisabled {
public:
  TWindowsDisabled() { Set(false); }
  ~TWindowsDisabled() { Set(true); }
  // A copy would enable the windows at its own destruction, while the run is still going on, so
  // copying is ruled out.
  TWindowsDisabled(const TWindowsDisabled&) = delete;
  TWindowsDisabled& operator=(const TWindowsDisabled&) = delete;

private:
  static void Set(bool enabled) {
    if (FilterDialog.Hooks.EnableWindows) FilterDialog.Hooks.EnableWindows(enabled);
  }
};

bool NeedsVelocityInput() {
  const auto& g = StepGlobals;
  const std::string& s = g.StepName;
  // Type 1 of the conversion works with the number in field 3, as EnablePattern shows, and so asks
  // for no velocity file.
  if (s == "timedepth conversion") return g.StepOption3 != 1;
  if (OneOf(s, {"Kirchhoff 2D-veloc", "diffraction 2D-veloc", "FD-migration", "3D-Kirchh. 2D-vel."}))
    return true;
  if (s == "prestack migration") return g.StepOption1 >= 1 && g.StepOption1 <= 3;
  return false;
}

bool NeedsTopographyFile() {
  const auto& g = StepGlobals;
  if (g.StepName == "topography migration") return g.StepOption4 == 0 || g.StepOption4 == 1;
  if (g.StepName == "prestack migration") return g.StepOption8 == 1 || g.StepOption8 == 2;
  return false;
}

void ChooseTopographyFile() {
  TFilterFileDialog& d = FilterDialog.OpenFileDialog1;
  d.Title.clear();
  d.InitialDir = Settings.ProjectDirectory;
  d.Filter = "3D-topography(top*.*)|top*.*";
  d.DefaultExt.clear();
  d.Save = d.Multiple = false;
  d.FileName.clear();
  // A cancelled dialog keeps the topography file chosen earlier, and the run goes on with that
  // name.
  if (RunFileDialog(d) == platform::mrOk && !d.FileName.empty())
    ProjectNameInputs.TopographyFileName = d.FileName;
}

// The velocity source the user chose, read before the step runs; a
// cancelled or empty choice runs nothing.
bool ChooseVelocityInput(std::string& file) {
  const auto& g = StepGlobals;
  const bool threeD = g.StepName == "3D-Kirchh. 2D-vel.";
  TFilterFileDialog& d = FilterDialog.OpenFileDialog1;
  d.Title.clear();
  d.InitialDir = ProjectFolder("ROHDATA");
  d.Save = d.Multiple = false;
  d.FileName.clear();
  // Option 2 names the source: 0 a model list, 1 adaptations, anything else a finished velocity
  // file. The 3D step has no such file among its choices 2 and 3, which stand for models and
  // adaptations once more.
  if (g.StepOption2 == 0 || (threeD && g.StepOption2 == 2)) {
    d.Filter = "2D-models(*.2DM)|*.2DM";
    d.DefaultExt = "2DM";
  } else if (g.StepOption2 == 1 || (threeD && g.StepOption2 == 3)) {
    d.Filter = "adaptations(*.hyp)|*.hyp";
    d.DefaultExt = "HYP";
  } else {
    d.Filter = "Korvex velocity file(*.??t)|*.??t";
    d.DefaultExt = "??t";
  }
  if (RunFileDialog(d) != platform::mrOk || d.FileName.empty()) return false;
  file = d.FileName;
  return true;
}

// Reads the chosen velocity source and makes the 2D velocity file of the
// step; failed when the step must not run (a read error, a failed or
// cancelled preparation).
void PrepareVelocityInput(bool& failed) {
  // The branches here must match the file types offered in ChooseVelocityInput, because the chosen
  // file is read by the same values of option 2.
  const auto& g = StepGlobals;
  const std::string& step = g.StepName;
  const bool threeD = step == "3D-Kirchh. 2D-vel.";
  std::string file;
  if (!ChooseVelocityInput(file)) {
    failed = true;
    return;
  }
  const bool raster = g.StepOption2 == 2 || g.StepOption2 == 3;
  if (g.StepOption2 == 0 || (threeD && g.StepOption2 == 2)) {
    auto& models = VelocityFunctions;
    ReadModelListFile2D(models.TwoDModelFileNames, models.TwoDModelFileCount, file, failed);
  } else if (g.StepOption2 == 1 || (threeD && g.StepOption2 == 3)) {
    // The file's adaptations replace the window's; the velocities are made
    // from them as from adaptations picked by hand.
    float xWeight = Adaptation.AdaptationValue7;
    ReadAdaptationFile(file, failed, xWeight, true);
    // The weight is read into a local copy and taken over after success, so a file that cannot be
    // read does not change the adaptation setting.
    if (!failed) Adaptation.AdaptationValue7 = xWeight;
  } else {
    ProjectNameInputs.SecondDataFileName = file;
  }
  if (failed) return;
  const std::string velocityFile = DefaultVelocityFile2DName();
  TStatusMemo& memo = ProcessingStatus.Memo1;
  auto announce = [&] {
    memo.Clear();
    ProcessingStatus.StatusMemoLine = 0;
    memo.Add("generate 2D-velocity file");
    memo.Add("from input file: " + Header.DataFileNames[1]);
    memo.Add("velocity file: " + velocityFile);
    ProcessingStatus.StatusMemoLine += 3;
  };
  if (!raster) {
    // "prestack migration" gets no 2D velocity file from models or adaptations here; reading them
    // in above is its whole preparation.
    if (step != "prestack migration") {
      announce();
      GenerateVelocityFile2D(velocityFile, g.StepOption2, memo, true, 1, true, true, step != "FD-migration");
    }
  } else if (step == "FD-migration") {
    // The header and profile range are put back after the conversion whether it succeeded or not,
    // so the migration works with the geometry of the line and not with anything the conversion
    // left there.
    const THeaderGlobals input = Header;
    const TProfileRangeGlobals range = ProfileRange;
    const bool converted = ConvertVelocityModel2DToDataGrid(
        file, velocityFile, Header.TraceCount, ProfileRange.ProfileStart, 0, Header.TraceIncrement,
        Header.TimeIncrement, Header.SamplesPerTrace, Header.TimeDimension);
    Header = input;
    ProfileRange = range;
    if (!converted)
      failed = true;
    else
      ShowVelocityFile2D(1, velocityFile);
  } else if (threeD) {
    announce();
    // Taking 2 off maps the choices 2 and 3 of the 3D step to 0 and 1, the same source numbers
    // that the other steps use: 3 becomes 1, adaptations.
    GenerateVelocityFile2D(velocityFile, g.StepOption2 - 2, memo, true, 1, true, true, true);
  } else {
    ShowVelocityFile2D(step == "prestack migration" ? 2 : 1, file);
  }
  // The step clears the cancel flag when it starts: a Cancel pressed while
  // the velocities were made must stop here.
  if (ProcessingStatus.CancelRequested) failed = true;
  LoadFileHeaderOfSlot(1);
}

void ReplotSecondLine(bool& failed) {
  ProcessingStatus.Memo1.Add("plotting data");
  Header.DataFileNames[2] = TraceIo.OutputDataFileName;
  PlotSettings.ShowSecondLine = true;
  // Point mode needs a split window to show two lines, so a vertical split is switched on unless
  // the user has already chosen a split.
  if (Header.PlotMode == "Pointmode" && !DisplayWindows.HorizontalSplit && !DisplayWindows.VerticalSplit)
    DisplayWindows.VerticalSplit = true;
  CheckPlotParameters(failed, Header.DataFileNames[2], 2);
  // The cached bitmap shows the earlier plot; it is dropped so that the next drawing is not taken
  // from it.
  if (DataAnalysisState.CachedPlotValid) {
    DataAnalysisState.CachedPlotBitmap.reset();
    DataAnalysisState.CachedPlotValid = false;
  }
  if (!failed && FilterDialog.Hooks.Replot) FilterDialog.Hooks.Replot();
}

void RestorePrimaryHeader() {
  Header.ParameterFileName = ParameterFileNameOf(Header.DataFileNames[1]);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 2, 3);
}

// Runs the current step from start to plot. The windows are disabled by the first local object,
// which is destroyed last, so they stay disabled until the header is restored and the status
// window is closed.
void RunCurrentStep() {
  TWindowsDisabled disabled;
  // The cancel flag is cleared before the inputs are prepared, because PrepareVelocityInput checks
  // it at its end to notice a Cancel pressed meanwhile.
  ProcessingStatus.CancelRequested = false;
  ProcessingStatus.Show();
  LoadFileHeaderOfSlot(1);
  bool failed = false;
  if (NeedsTopographyFile()) ChooseTopographyFile();
  // This step needs the plot options of each file, so the setting is switched over with a notice,
  // and it stays switched after the run.
  if (StepGlobals.StepName == "texture attribute" && !PlotOptionsGlobals.PlotOptionsFromEachFileHeader) {
    platform::ShowInformation(kTextureAttributeNotice);
    PlotOptionsGlobals.PlotOptionsFromEachFileHeader = true;
    PlotOptionsGlobals.PlotOptionsFromPrimaryFileHeader = false;
  }
  if (NeedsVelocityInput()) PrepareVelocityInput(failed);
  if (!failed) {
    bool stepFound = true;
    RunFilterStep(failed, ProcessingStatus.CancelRequested, stepFound, true, true,
                  FilterDialog.NormaliseFilteredTrace, &FilterDialog.Images[4], &FilterDialog.Images[1],
                  &FilterDialog.Images[0]);
    if (!failed && !ProcessingStatus.CancelRequested) ReplotSecondLine(failed);
  }
  // Reached after success, failure and cancel alike: the step and the plot check work on the
  // shared header, which must describe the primary line again.
  RestorePrimaryHeader();
  ProcessingStatus.Close();
}

} // namespace

// Every field the step uses holds the value it runs with; false (the
// conversion error shown) when one holds no number yet.
static bool FieldsShowTheirValues() {
  const auto& c = C();
  // The check stops at the first bad field, so one message appears; fields before it have already
  // been taken over.
  for (int i = 0; i < 4; ++i)
    if (c.FieldEnabled[i] && !TakeStartValue(c.Edits[i], StepGlobals.StepFilterValue(i + 1))) return false;
  return true;
}

void StartClick() {
  if (StepGlobals.StepName.empty()) {
    platform::ShowError(kNoStepChosenMessage);
    return;
  }
  if (Header.DataFileNames[1].empty()) {
    platform::ShowError(kNoPrimaryFileMessage);
    return;
  }
  if (!FieldsShowTheirValues()) return;
  RunCurrentStep();
  if (C().CloseAfterProcessing) ExitClick();
}

void BatchStartClick() {
  TFilterFileDialog& d = FilterDialog.OpenFileDialog1;
  d.Title.clear();
  d.InitialDir = ProjectFolder("PROCDATA");
  d.Filter = "proc data (*.??T)|*.??T";
  d.DefaultExt.clear();
  d.Save = false;
  d.Multiple = true;
  d.FileName.clear();
  d.FileNames.clear();
  // The primary file name is borrowed for every batch file below, so it is kept here and put back
  // at the end.
  const std::string remembered = Header.DataFileNames[1];
  bool excluded = false;
  IsStepExcludedFromSequence(StepGlobals.StepName, excluded, false);
  if (excluded) {
    platform::ShowErrorOk("processing step " + StepGlobals.StepName + " not availabe for batch processing");
    return;
  }
  // Checking the fields before the file dialog means that a bad number stops the batch at once,
  // before any file is chosen.
  if (!FieldsShowTheirValues()) return;
  std::string extra;
  const bool insert = OneOf(StepGlobals.StepName, {"insert profile", "mix profile"});
  if (insert) {
    auto answer =
        platform::Dialogs::InputQuery("additional character(s) for the secondary profile to be inserted",
                                      "enter the additional character(s) for the profile to be inserted", "");
    // An empty addition would make the secondary file the same as the primary one, so it ends the
    // batch like a cancel.
    if (!answer || answer->empty()) return;
    extra = *answer;
  }
  if (RunFileDialog(d) != platform::mrOk) return;
  std::vector<std::string> files = d.FileNames;
  // A dialog that fills the single name and not the list is accepted as a choice of one file.
  if (files.empty() && !d.FileName.empty()) files.push_back(d.FileName);
  for (const std::string& file : files) {
    Header.DataFileNames[1] = file;
    Header.ParameterFileName = ParameterFileNameOf(file);
    Header.FourthParameterFileName = Header.ParameterFileName;
    ReadFileHeaderRecord(1, 0, 0);
    if (insert) {
      // The addition goes between the name and the extension: "line1.00T" with "b" gives
      // "line1b.00T" as the secondary profile.
      const std::size_t dot = file.rfind('.');
      const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
      const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot + 1);
      ProjectNameInputs.SecondDataFileName = stem + extra + "." + ext;
      ProjectNameInputs.SecondDataParameterFileName =
          ParameterFileNameOf(ProjectNameInputs.SecondDataFileName);
    }
    StartClick();
  }
  Header.DataFileNames[1] = remembered;
  Header.ParameterFileName = ParameterFileNameOf(remembered);
  Header.FourthParameterFileName = Header.ParameterFileName;
  // Without a primary file before the batch there is no header to read back.
  if (!remembered.empty()) ReadFileHeaderRecord(1, 0, 0);
}

// ---------------------------------------------------------------------------
// Sequence replay

namespace {

struct TReplayRow {
  const char* Name;
  int Group; // variant index
  bool Prefix;
};

const std::vector<TReplayRow>& ReplayTable() {
  static const std::vector<TReplayRow> rows = [] {
    std::vector<TReplayRow> r;
    for (const char* n :
         {"bandpassfrequency", "meanfilter", "medianfilter", "bandpassbutterworth", "filter/timedependent",
          "notchfilter/frequ.", "spectrum spikes", "subtract-mean(dewow)", "subtract-DC-shift",
          "crosscorrelation", "autocorrelation", "resampling", "walsh bandpass"})
      r.push_back({n, kVariant1DFilter, true});
    // The longer "deconvolution/shap." must stand before "deconvolution": these rows match by
    // prefix and the first hit wins, so in the other order the shorter row would catch both names.
    for (const char* n : {"deconvolution/shap.", "deconvolution", "shaping", "extract wavelet"})
      r.push_back({n, kVariantDeconvolutionShaping, true});
    r.push_back({"spectral whitening", kVariantDeconvolutionShaping, false});
    for (const char* n : {"declipping/max.value", "declipping/plateau", "declipping/threshold", "unwrapping",
                          "addition", "multiplication", "square", "root", "natural log", "absolute", "exp x",
                          "reciprocal (1/value)", "set ampl.range to 0", "conv. v to epsilon"})
      r.push_back({n, kVariantDeclippingArithmetic, false});
    for (const char* n :
         {"envelope", "instant.frequency", "instant.phase/2Pi", "instant.phase/cont.", "trace-spectrum",
          "mov.window spectrum", "differentiation", "integration", "rotate 2 components", "add random noise",
          "trace phase-spectrum", "texture attribute"})
      r.push_back({n, kVariantComplexTraceSpectral, false});
    for (const char* n :
         {"diffraction stack", "Kirchhoff migration", "fk migration (Stolt)", "topography migration",
          "diffraction 2D-veloc", "Kirchhoff 2D-veloc", "FD-migration", "timedepth conversion", "semblance",
          "prestack migration", "3D-diffraction stack", "3D-Kirchh. migration", "3D-fk migration",
          "3D-Kirchh. 2D-vel.", "3D-semblance"})
      r.push_back({n, kVariantMigrationTimeDepth, false});
    // Rows in this group need the whole name, since "compress" and "expand" are also the
    // beginnings of the 3D-file steps.
    for (const char* n : {"running average", "subtracting average", "background removal", "compress",
                          "expand", "stack traces", "subtract traces", "compress 3D-file", "expand 3D-file",
                          "average 3D-filter", "average xy-filter", "median xy-filter", "dilation xy-filter",
                          "erosion xy-filter", "constrain borders"})
      r.push_back({n, kVariant2DFilter, false});
    return r;
  }();
  return rows;
}

const TReplayRow* FindReplayRow(const std::string& name) {
  for (const TReplayRow& row : ReplayTable()) {
    const std::string n = row.Name;
    // A prefix row accepts a stored name with more text after the caption, so "meanfilter" also
    // finds "meanfilter 5". A name shorter than the caption does not match.
    if (row.Prefix ? name.compare(0, n.size(), n) == 0 : name == n) return &row;
  }
  return nullptr;
}

} // namespace

int ReplayGroupOf(const std::string& stepName) {
  const TReplayRow* row = FindReplayRow(stepName);
  return row ? row->Group : kFilterGroupCount;
}

std::string ReplayCaptionOf(const std::string& stepName) {
  const TReplayRow* row = FindReplayRow(stepName);
  // The caption of the row is returned, not the stored name, because a prefix match can carry
  // extra text that the step lookup would not find.
  return row ? row->Name : std::string();
}

void ReplayStepIntoFilterDialog(const TProcessingStepRecord& entry) {
  auto& c = C();
  const std::string stepName = StepRecordName(entry);
  // The name is emptied first because ResetAllFilterChecked does nothing while a step is chosen.
  StepGlobals.StepName.clear();
  ResetAllFilterChecked();
  FilterDialogVariant.fill(false);
  c.SequenceProcessing = true;
  const TReplayRow* row = FindReplayRow(stepName);
  if (row != nullptr) {
    FilterDialogVariant[static_cast<std::size_t>(row->Group)] = true;
    // This first pass sets the step up like a click, with defaults. It must come before the record
    // is copied in, because it overwrites the step options and values.
    SelectFilterStep(row->Name, TFilterSender::User);
  }
  FilterDialogActivate();
  // A step this dialog does not know shows no group at all, though its options and values are
  // still loaded below.
  if (row == nullptr) c.GroupVisible.fill(false);
  std::int16_t options[8];
  // The bytes are copied into properly typed local arrays, which works whatever the alignment or
  // declared type of the record's fields.
  std::memcpy(options, entry.Options, sizeof options);
  for (int k = 1; k <= 8; ++k)
    StepGlobals.StepOption(k) = options[k - 1];
  float values[4];
  std::memcpy(values, entry.FilterValues, sizeof values);
  for (int k = 1; k <= 4; ++k)
    StepGlobals.StepFilterValue(k) = values[k - 1];
  // The second pass takes the other direction: it sets the option controls, the trace range and
  // the enabled fields from the record's data just loaded.
  if (row != nullptr) SelectFilterStep(row->Name, TFilterSender::Sequence);
  Changed();
}
