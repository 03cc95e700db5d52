// The step selection of the trace-editing dialog: the common sequence of
// every step handler, the gain steps with their option controls, and the
// preview view controls.
#include "procdialogs/TraceEditDialog.h"
#include "procdialogs/TraceEditStepKit.h"

#include "procdialogs/DialogVariants.h"

#include "analysis2d/SlotLoading.h"
#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "model/EditValues.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "procdialogs/TraceEditGrid.h"
#include "procdialogs/FilterStepCatalogue.h"
#include "procdialogs/TraceEditPreview.h"
#include "processing/StepValueChecks.h"
#include "processing/TraceStatistics.h"
#include "signal/DisplayFilters.h"

#include <cstring>
#include <cmath>
#include <cstdlib>
#include <map>

namespace traceedit {

std::string T() { return Header.TimeDimension; }
std::string Dist() { return Header.DistanceDimension; }
std::string Vel() { return Settings.VelocityDimension; }
std::string Freq() { return Header.FrequencyDimension; }

// Three states drive two controls: the image stays visible unless the pane is Hidden, while its
// label appears for Shown alone, so ImageOnly gives the picture without the caption.
void SetReferencePane(TReferencePane pane) {
  TraceEditDialog.Image9View.Visible = pane != TReferencePane::Hidden;
  TraceEditDialog.FilterTraceLabel.Visible = pane == TReferencePane::Shown;
}

// Showing marks the window as existing, and hiding does nothing until that has happened once. The
// flags are set even when no hook is connected, so the state in the globals stays right without a
// window behind it.
void ShowYGainManual(bool show) {
  TTraceEditDialogGlobals& g = TraceEditGlobals;
  if (show) {
    g.YGainManualExists = true;
    g.YGainManualVisible = true;
    if (const auto& f = TraceEditDialogHooks.ShowYGainManual) f(true);
    return;
  }
  if (!g.YGainManualExists) return;
  g.YGainManualVisible = false;
  if (const auto& f = TraceEditDialogHooks.ShowYGainManual) f(false);
}

// The field number is 1-based and the arrays are 0-based. Nothing checks the range, so callers
// must stay within 1 to 4; field 0 would wrap to a huge index.
void Label(int field, const std::string& caption, const std::string& hint) {
  TraceEditDialog.FilterLabels[static_cast<std::size_t>(field - 1)].Caption = caption;
  TraceEditDialog.FilterEdits[static_cast<std::size_t>(field - 1)].Hint = hint;
}

void Preview() { ShowPreviewTrace(TraceEditGlobals.ProcessingAbort); }

// Handlers call this last, after values, labels and marker controls are set, so that layout and
// preview see the finished step. Because it hides the manual y-gain window, a step that needs that
// window must not end here.
void Finish(bool preview) {
  ArrangeStepControls();
  ShowYGainManual(false);
  if (preview) Preview();
}

} // namespace traceedit

namespace {

using namespace traceedit;
using S = TTraceEditSender;

TTraceEditDialogState& D() { return TraceEditDialog; }
TStepGlobals& St() { return StepGlobals; }

const char* const kFactorHint = "enter a multiplication factor for the filtered data";

// ------------------------------------------------------------ gain steps

void AGCGainClick(S sender) {
  auto& d = D();
  const bool replay = Replay(sender);
  // On replay the check box follows the stored option, and it has to do so before the field
  // set-up, which enables field 4 from the box.
  if (replay) d.AGCNormalize.Checked = St().StepOption5 == 1;
  TraceEditSetParameterFields(sender, true, true, true, d.AGCNormalize.Checked,
                              !replay && sender != S::OptionControl);
  // Defaults are written on a fresh selection alone. A replay must keep the stored values, and a
  // click on the normalize box must keep what the user has typed. They follow the set-up call so
  // that they stand whatever that call leaves in the values.
  if (!replay && sender != S::OptionControl) {
    St().StepFilterValue2 = 1;
    St().StepFilterValue3 = 10000;
    St().StepFilterValue4 = 32000;
  }
  if (!replay) St().StepOption5 = d.AGCNormalize.Checked ? 1 : 0;
  Label(1, "window length", "enter the window length for the AGC in " + T());
  Label(2, "scaling value", "enter a multiplication factor for the filtered data");
  Label(3, "max.gain", "enter a value for the maximum value of the gaincurve");
  Label(4, "max. normalize value", "enter the max. amplitude value after the normalization");
  RefreshParameterFields();
  SetReferencePane(TReferencePane::Hidden);
  SetMarkerControls(false, false, false);
  Finish();
}

void EnergyDecayGainClick(S sender) {
  TraceEditSetParameterFields(sender, true, false, false, false, !Replay(sender));
  if (!Replay(sender)) St().StepFilterValue1 = 1;
  Label(1, "scaling value", kFactorHint);
  RefreshParameterFields();
  SetReferencePane(TReferencePane::Shown);
  SetMarkerControls(false, false, false);
  float scale = St().StepFilterValue1;
  // Without a file in entry 1 the count of edit values is set to 0, so that no curve of an earlier
  // file or step remains. Otherwise the curve is computed with the scale just set or replayed; the
  // local copy keeps the call from altering the step value.
  if (Header.DataFileNames[1].empty()) {
    EditValueTable.EditValueCount = 0;
  } else {
    ComputeEnergyDecayCurve(Header.DataFileNames[1], scale);
  }
  Finish();
}

void ApplyGainHeaderClick(S sender) {
  TraceEditSetParameterFields(sender, false, false, false, false, true);
  RefreshParameterFields();
  SetMarkerControls(false, false, false);
  ResetEditGrid(true);
  SetReferencePane(TReferencePane::Hidden);
  Finish();
}

// Goes through the same closing order as Finish, but by hand: Finish would hide the manual gain
// window, which this step has to open between layout and preview.
void YGainInputClick(S sender) {
  TraceEditSetParameterFields(sender, false, false, false, false, true);
  RefreshParameterFields();
  St().StepOption1 = 0;
  SetMarkerControls(false, true, true);
  ResetEditGrid(true);
  ShowStepValues();
  ArrangeStepControls();
  ShowYGainManual(true);
  Preview();
}

void XGainInputClick(S sender) {
  // Manual x-gain and trace header distances exclude each other. The option is switched off, its
  // menu or control is told through the hook, and a loaded file is read again, all before the
  // fields are set up, so that the rest of the handler works on the data in its new geometry. This
  // applies to a replay as well.
  if (PlotSettings.UseTraceHeaderDistances) {
    platform::ShowInformation(
        "manual gain(x) only available with plotoption TraceHeaderDistancies deactivated");
    PlotSettings.UseTraceHeaderDistances = false;
    if (const auto& uncheck = TraceEditDialogHooks.UncheckTraceHeaderDistances) uncheck();
    if (!Header.DataFileNames[1].empty()) LoadDataClick(TDataAnalysisSender::Reset1);
  }
  TraceEditSetParameterFields(sender, true, true, false, false, !Replay(sender));
  Label(1, "start window [" + T() + "]",
        "enter the start time for the scaling window for the option get factors for 3D-file");
  Label(2, "end window [" + T() + "]",
        "enter the end time for the scaling window for the option get factors for 3D-file");
  RefreshParameterFields();
  SetMarkerControls(false, true, true);
  ResetEditGrid(true);
  ShowStepValues();
  Finish();
}

// The fixed-window box decides where value 3 comes from: checked, the user types the mean
// amplitude in field 3; unchecked, the field is disabled and the mean is measured from the loaded
// file.
void GainscalWindowClick(S sender) {
  auto& d = D();
  if (Replay(sender)) {
    ShowStepValues();
    // Controls are filled from the options before the field set-up, since the state of the box
    // decides whether field 3 is enabled.
    d.NormalizeProfilesRadioBox.ItemIndex = St().StepOption1;
    d.FixWindowValue.Checked = St().StepOption5 == 1;
    TraceEditSetParameterFields(sender, true, true, d.FixWindowValue.Checked, false, false);
  } else {
    TraceEditSetParameterFields(sender, true, true, d.FixWindowValue.Checked, false,
                                sender != S::OptionControl);
    St().StepOption5 = d.FixWindowValue.Checked ? 1 : 0;
    // A radio group with no choice has index -1; the maximum turns that into 0, the first entry.
    // The other handlers read their groups in the same way.
    St().StepOption1 = std::max(d.NormalizeProfilesRadioBox.ItemIndex, 0);
  }
  Label(1, "start window [" + T() + "]", "enter the start time for the scaling window");
  Label(2, "end window [" + T() + "]", "enter the end time for the scaling window");
  Label(3, "mean ampl.", "enter the fixed mean amplitude value");
  RefreshParameterFields();
  SetReferencePane(TReferencePane::Hidden);
  SetMarkerControls(false, false, false);
  // The measurement also runs on replay, so with the box unchecked a stored mean gives way to that
  // of the current file. With no file loaded, value 3 keeps what it had.
  if (!d.FixWindowValue.Checked) {
    float mean = St().StepFilterValue3;
    if (Header.DataFileNames[1].empty()) {
      EditValueTable.EditValueCount = 0;
    } else {
      MeanAbsAmplitudeInTimeWindow(Header.DataFileNames[1], mean);
      St().StepFilterValue3 = mean;
    }
  }
  // The fields were refreshed before the mean was known, so the text of field 3 (index 2) is
  // written again here.
  d.FilterEdits[2].Text = platform::FormatGeneral(St().StepFilterValue3, 7);
  Finish();
}

// Copies the deconvolution controls into options 1 to 4. A noise text that is not a number becomes
// 10, so the option always receives a usable integer. The replay branch of TimeDepDecoClick is the
// reverse path, and both must use the same option numbers.
void ReadDecoControls() {
  auto& d = D();
  std::int32_t noise = St().StepOption1;
  try {
    TextToInteger(d.TimeDecoNoiseEdit.Text, noise);
  } catch (const EConvertError&) {
    noise = 10;
  }
  St().StepOption1 = noise;
  St().StepOption2 = d.TimeDecoZeroPhase.Checked ? 1 : 0;
  St().StepOption3 = d.TimeDecoLimit.Checked ? 1 : 0;
  St().StepOption4 = std::max(d.TimeDecoWindowGroup.ItemIndex, 0);
}

void TimeDepDecoClick(S sender) {
  auto& d = D();
  // The last argument is false for every sender here, because this handler sets all four values
  // itself when it is not replaying a step.
  TraceEditSetParameterFields(sender, true, true, true, true, false);
  if (Replay(sender)) {
    d.TimeDecoWindowGroup.ItemIndex = St().StepOption4;
    d.TimeDecoNoiseEdit.Text = std::to_string(St().StepOption1);
    d.TimeDecoZeroPhase.Checked = St().StepOption2 == 1;
    d.TimeDecoLimit.Checked = St().StepOption3 == 1;
  } else {
    St().StepFilterValue1 = 0;
    // The velocity field starts from the current plot velocity, so it changes with the settings
    // each time the step is chosen afresh.
    St().StepFilterValue2 = Settings.PlotVelocity;
    St().StepFilterValue3 = 0;
    St().StepFilterValue4 = 30;
    ReadDecoControls();
  }
  Label(1, "upper cutoff", "enter the upper cutoff frequency in " + Header.FrequencyDimension);
  Label(2, "velocity " + Settings.VelocityDimension,
        "enter the mean velocity in " + Settings.VelocityDimension);
  Label(3, "static factor", "enter the static part of the damping in 1/m");
  Label(4, "quality factor", "enter the quality factor of the damping");
  RefreshParameterFields();
  SetReferencePane(TReferencePane::Hidden);
  SetMarkerControls(false, false, false);
  // This step alone among the handlers here closes without a preview; choosing it changes the
  // layout, and the preview follows when a noise or window control changes with automatic apply
  // on.
  Finish(false);
}

void DistanceDecayClick(S sender) {
  TraceEditSetParameterFields(sender, true, true, false, false, !Replay(sender));
  if (!Replay(sender)) St().StepFilterValue2 = 0.01f;
  Label(1, "decay [db/" + Header.DistanceDimension + "]",
        "enter the value for the decay to be compensated for the shot-receiver distance");
  Label(2, "0-distance scale", "enter the value for the the distance 0 between shot and receiver");
  RefreshParameterFields();
  SetReferencePane(TReferencePane::Hidden);
  SetMarkerControls(false, false, false);
  Finish();
}

void GainFunctionClick(S sender) {
  TraceEditSetParameterFields(sender, true, true, true, true, !Replay(sender));
  if (!Replay(sender)) St().StepFilterValue4 = 10000;
  Label(1, "start time [" + T() + "]", "enter the start time for applying the gain function");
  Label(2, "linear gain[1/pulsewidth]", "enter the value for the linear part of the gainfunction");
  Label(3, "exponent [db/m]", "enter the value for the exponential part of the gainfunction");
  Label(4, "max.gain", "enter a value for the maximum value of the gaincurve");
  RefreshParameterFields();
  SetReferencePane(TReferencePane::ImageOnly);
  SetMarkerControls(false, false, false);
  Finish();
}

void DivergenceCompensationClick(S sender) {
  auto& d = D();
  TraceEditSetParameterFields(sender, true, false, false, false, !Replay(sender));
  if (Replay(sender)) {
    d.DivergenceCompensationRadioGroup.ItemIndex = St().StepOption1;
  } else {
    St().StepFilterValue1 = 1;
    St().StepOption1 = std::max(d.DivergenceCompensationRadioGroup.ItemIndex, 0);
  }
  Label(1, "scaling value", kFactorHint);
  RefreshParameterFields();
  SetReferencePane(TReferencePane::Hidden);
  SetMarkerControls(false, false, false);
  Finish();
}

// Packs two radio groups into one number: the magnitude is the pattern index plus 1, the sign is
// the direction. Pattern index 2 with direction index 1 gives -3. The added 1 is needed because
// pattern 0 could not carry a sign otherwise.
float StripeCode() {
  const auto& d = D();
  const float code = static_cast<float>(std::max(d.RemoveStripesPattern.ItemIndex, 0) + 1);
  return d.RemoveStripesDirection.ItemIndex == 1 ? -code : code;
}

void RemoveStripesClick(S sender) {
  auto& d = D();
  if (Replay(sender)) {
    TraceEditSetParameterFields(sender, true, true, true, false, false);
    const float v4 = St().StepFilterValue4;
    // Undoes StripeCode: -3 has magnitude 3, and the offset of -1 gives pattern index 2, while the
    // negative sign gives direction 1. A stored 0 would lead to -1 and is raised to the first
    // pattern.
    d.RemoveStripesPattern.ItemIndex = std::max(platform::Round32Plus(std::fabs(v4), -1), 0);
    d.RemoveStripesDirection.ItemIndex = v4 < 0 ? 1 : 0;
  } else {
    TraceEditSetParameterFields(sender, true, true, true, false, true);
    // Value 4 has no input field in this step, which leaves it free to carry the pattern code;
    // fields 1 to 3 hold the antenna factors, and a factor of 1 is neutral.
    St().StepFilterValue4 = StripeCode();
    St().StepFilterValue1 = St().StepFilterValue2 = St().StepFilterValue3 = 1;
  }
  Label(1, "scaling factor ant.2", "enter the scaling factor for antenna 2");
  Label(2, "scaling factor ant.3", "enter the scaling factor for antenna 3");
  Label(3, "scaling factor ant.4", "enter the scaling factor for antenna 4");
  RefreshParameterFields();
  SetReferencePane(TReferencePane::ImageOnly);
  Preview();
  SetMarkerControls(false, false, false);
  Finish();
}

// Serves two steps: with profiles true it also manages a trace range in options 3 and 4, with
// option 2 telling whether that range (1) or all traces (0) are used. Option 1 selects between a
// time window (0) and a smoothing range, which changes the meaning of value 2 and the number of
// enabled fields.
void NormalizeClick(S sender, bool profiles) {
  auto& d = D();
  const bool fromRadio = sender == S::OptionControl;
  if (Replay(sender)) {
    d.NormalizeProfilesRadioBox.ItemIndex = St().StepOption1;
    if (profiles) d.NormalizeProfilesAllTraces.Checked = St().StepOption2 != 1;
  } else {
    St().StepOption1 = std::max(d.NormalizeProfilesRadioBox.ItemIndex, 0);
    if (profiles) St().StepOption2 = d.NormalizeProfilesAllTraces.Checked ? 0 : 1;
    St().StepFilterValue1 = 1;
    // Value 2 means different things in the two modes, so each non-replay call, a radio click
    // included, resets it. In window mode the whole record is the default: a start time of 10 and
    // a time range of 200 give a window from 10 to 210.
    if (St().StepOption1 != 0) {
      St().StepFilterValue2 = 0;
    } else {
      St().StepFilterValue2 = static_cast<float>(Header.StartTime);
      St().StepFilterValue3 = static_cast<float>(Header.StartTime + Header.TimeRange);
    }
    // The range starts as the full profile, 1 to the trace count, but a radio click leaves a range
    // the user has already entered.
    if (profiles && !fromRadio) {
      St().StepOption3 = 1;
      St().StepOption4 = Header.TraceCount;
    }
  }
  if (profiles) {
    const bool range = !d.NormalizeProfilesAllTraces.Checked;
    // The range edits are usable only while the all-traces box is unchecked, but they show the
    // stored range in both states.
    d.NormalizeStartTrace.Enabled = range;
    d.NormalizeEndTrace.Enabled = range;
    d.NormalizeStartTrace.Text = std::to_string(St().StepOption3);
    d.NormalizeEndTrace.Text = std::to_string(St().StepOption4);
  }
  // The trace range of the step is its own: the distance range that the
  // field set-up writes into the same two options must not replace it.
  const std::int32_t opt3 = St().StepOption3, opt4 = St().StepOption4;
  Label(1, "scaling value", kFactorHint);
  if (St().StepOption1 != 0) {
    TraceEditSetParameterFields(sender, false, true, false, false, false);
    Label(2, "smooth range [" + T() + "]", "enter the smoothing timerange");
  } else {
    TraceEditSetParameterFields(sender, false, true, true, false, false);
    Label(2, "start window [" + T() + "]", "enter the start time for the scaling timewindow");
    Label(3, "end window [" + T() + "]", "enter the end time for the scaling timewindow");
  }
  if (profiles) St().StepOption3 = opt3, St().StepOption4 = opt4;
  RefreshParameterFields();
  SetReferencePane(TReferencePane::Hidden);
  SetMarkerControls(false, false, false);
  Finish();
}

void TraceNormalizeClick(S sender) {
  TraceEditSetParameterFields(sender, false, false, false, false, !Replay(sender));
  RefreshParameterFields();
  SetReferencePane(TReferencePane::Hidden);
  Finish();
}

// A step of the other groups: the common sequence with no parameter of
// its own yet.
void PlainStepClick(S sender) {
  TraceEditSetParameterFields(sender, false, false, false, false, !Replay(sender));
  RefreshParameterFields();
  ResetEditGrid(true);
  ShowStepValues();
  Finish();
}

using THandler = void (*)(S);

// Searches the table of this file first, then the other step groups, and ends at PlainStepClick,
// so the result is never null and the caller can invoke it unchecked. A name present in both
// places gets the handler from here.
THandler HandlerOf(const std::string& button) {
  static const std::map<std::string, THandler> handlers = {
      {"AGCGain", AGCGainClick},
      {"EnergyDecayGain", EnergyDecayGainClick},
      {"ApplyGainHeader", ApplyGainHeaderClick},
      {"YGainInput", YGainInputClick},
      {"XGainInput", XGainInputClick},
      {"GainscalWindow", GainscalWindowClick},
      {"TimeDepDeco", TimeDepDecoClick},
      {"DistanceDecay", DistanceDecayClick},
      {"GainFunction", GainFunctionClick},
      {"DivergenceCompensation", DivergenceCompensationClick},
      {"RemoveStripes", RemoveStripesClick},
      {"NormalizeProfiles", [](S s) { NormalizeClick(s, true); }},
      {"Normalize3DFile", [](S s) { NormalizeClick(s, false); }},
      {"TraceNormalize", TraceNormalizeClick},
  };
  const auto it = handlers.find(button);
  if (it != handlers.end()) return it->second;
  if (const THandler group = GroupStepHandler(button)) return group;
  return PlainStepClick;
}

// Five positions add one to the factor: 5 gives 2, 10 gives 3. With invertNegative set, a negative
// position takes the reciprocal, so -5 gives 0.5; with it clear, the non-negative ones do.
// Position 0 gives 1 either way.
float ZoomOf(int position, bool invertNegative) {
  float z = static_cast<float>(std::abs(position)) / 5.0f + 1.0f;
  if ((position < 0) == invertNegative) z = 1.0f / z;
  return z > 0 ? z : 1.0f;
}

} // namespace

// The entry for choosing a step, by click or replay. A name without a button leaves the dialog as
// it was. Otherwise exactly that button ends up checked and the step name is set before the
// handler runs, because option handlers test the checked button and the handler's own calls may
// rely on both.
void SelectTraceEditStep(const std::string& buttonName, TTraceEditSender sender) {
  auto& d = D();
  const auto it = d.StepButtons.find(buttonName);
  if (it == d.StepButtons.end()) return;
  for (auto& [name, control] : d.StepButtons)
    control.Checked = name == buttonName;
  St().StepName = it->second.Caption;
  HandlerOf(buttonName)(sender);
}

void UpDown3Click(int position) {
  // Positions below 0 shrink the trace image, above 0 stretch it.
  TracePreview.TraceImageScales[0].TimeZoom = ZoomOf(position, true);
  Preview();
}

void UpDown4Click(int position) {
  auto& v = TracePreview.TraceImageScales;
  // Samples count from 1. A position of 0 or less keeps the present first sample rather than
  // moving it, and the next line repairs a start value that was never set.
  if (position > 0) v[0].FirstSample = position;
  if (v[0].FirstSample < 1) v[0].FirstSample = 1;
  // Views 0, 1 and 4 share one first sample and must move together; UpDown5Click does the same for
  // views 2 and 3.
  v[1].FirstSample = v[4].FirstSample = v[0].FirstSample;
  Preview();
}

void UpDown5Click(int position) {
  auto& v = TracePreview.TraceImageScales;
  if (position > 0) v[2].FirstSample = position;
  if (v[2].FirstSample < 1) v[2].FirstSample = 1;
  v[3].FirstSample = v[2].FirstSample;
  Preview();
}

// The grid is emptied first and then copied, so the edit values lose the old polygon too; in the
// other order they would keep it.
void ResetFKPolygonClick() {
  ResetEditGrid(true);
  TransferGridToEditValues();
}

// Runs the handler again as an option control, which re-enables field 4 to match the box without
// resetting the typed values. While another step is checked the click has no effect on the step
// values.
void AGCNormalizeClick() {
  if (StepChecked("AGCGain")) AGCGainClick(S::OptionControl);
}

void FixWindowValueClick() {
  if (StepChecked("GainscalWindow")) GainscalWindowClick(S::OptionControl);
}

// Option 1 is stored whichever step is checked, since the scaling-window step reads the same radio
// box. The two normalize steps also need their handler again, because the choice changes their
// fields, labels and defaults.
void NormalizeProfilesRadioGroupBoxClick() {
  St().StepOption1 = std::max(D().NormalizeProfilesRadioBox.ItemIndex, 0);
  if (StepChecked("Normalize3DFile"))
    NormalizeClick(S::OptionControl, false);
  else if (StepChecked("NormalizeProfiles"))
    NormalizeClick(S::OptionControl, true);
}

void NormalizeProfilesAllTracesClick() { UpdateNormalizeRangeControls(); }

void NormalizeTraceChange() {
  auto& d = D();
  std::int32_t v = 0;
  // Each number is stored as soon as it is read. An unreadable start leaves both options as they
  // were; an unreadable end still keeps the new start. Errors are swallowed because half-typed
  // text is normal while editing.
  try {
    TextToInteger(d.NormalizeStartTrace.Text, v);
    St().StepOption3 = v;
    TextToInteger(d.NormalizeEndTrace.Text, v);
    St().StepOption4 = v;
  } catch (const EConvertError&) {
  }
}

void TimeDecoNoiseEditChange(const std::string& text) {
  auto& d = D();
  d.TimeDecoNoiseEdit.Text = text;
  // The text is kept in any case, but an empty edit is not treated as an error, so the user can
  // clear it before typing a new number. Nothing is applied while the group box is hidden or
  // automatic apply is off.
  if (!d.TimeDecoGroupBox.Visible || text.empty() || !d.ApplyFilterParameterChange.Checked) return;
  std::int32_t v = 0;
  try {
    TextToInteger(text, v);
    St().StepOption1 = v;
  } catch (const EConvertError&) {
    // Unlike the trace range edits, a bad number here is replaced at once, in the option and in
    // the edit, so that the two agree before the preview is drawn.
    St().StepOption1 = 10;
    d.TimeDecoNoiseEdit.Text = "10";
    ShowStepValues();
  }
  Preview();
}

void TimeDecoWindowGroupClick() {
  if (!D().ApplyFilterParameterChange.Checked) return;
  St().StepOption4 = std::max(D().TimeDecoWindowGroup.ItemIndex, 0);
  Preview();
}

void DivergenceCompensationRadioGroupClick() {
  St().StepOption1 = std::max(D().DivergenceCompensationRadioGroup.ItemIndex, 0);
}

namespace {
void StripePreview() {
  const auto& d = D();
  // Previewing on the original data costs a redraw of the section, so it happens only while the
  // box is both checked and enabled; otherwise the flag stays untouched.
  if (!d.ApplyOnOriginalData.Checked || !d.ApplyOnOriginalData.Enabled) return;
  PlotSettings.StripePreviewActive = StepChecked("RemoveStripes") && d.ApplyOnOriginalData.Checked;
  if (!Header.DataFileNames[1].empty()) Reset1Click(TDataAnalysisSender::SpeedButton6);
}
} // namespace

void RemoveStripesPatternClick() {
  St().StepFilterValue4 = StripeCode();
  ShowStepValues();
  StripePreview();
}

void RemoveStripesFirstSampleChange() {
  auto& d = D();
  std::int32_t v = 0;
  try {
    TextToInteger(d.RemoveStripesFirstSample.Text, v);
    St().StepOption1 = v;
    TextToInteger(d.RemoveStripesLastSample.Text, v);
    St().StepOption2 = v;
  } catch (const EConvertError&) {
  }
  // The preview runs even after unreadable text, with whatever part of the sample range was
  // stored.
  StripePreview();
}

void ApplyOnOriginalDataClick() {
  // Unchecking the box has to clear the flag here, since StripePreview returns before reaching it
  // in that state. No redraw is started from this handler.
  PlotSettings.StripePreviewActive = StepChecked("RemoveStripes") && D().ApplyOnOriginalData.Checked;
}

// Brings back the manual gain window without choosing the step again, which would reset the edit
// grid.
void YGainInputDblClick() {
  if (StepChecked("YGainInput")) ShowYGainManual(true);
}

void InsertMarkerClick() {
  TraceEditGlobals.MarkerRemoveMode = D().RemoveMarker.Checked;
  TraceEditGlobals.MarkerInsertMode = D().InsertMarker.Checked;
  TraceEditGlobals.MarkerChangeMode = D().ChangeMarker.Checked;
}

// Rebuilds the dialog from a stored step in a fixed order: find the button by caption, activate
// the dialog with only that button's group, load options and values, then select the step as a
// replay so that its handler fills the controls from them.
void ReplayStepIntoTraceEditDialog(const TProcessingStepRecord& entry) {
  const std::string name = StepRecordName(entry);
  StepGlobals.StepName.clear();
  ResetTraceEditStepsChecked();
  TraceEditDialogVariant.fill(false);
  const TTraceEditStepButton* button = nullptr;
  for (const TTraceEditStepButton& b : TraceEditStepButtons())
    if (name == b.Caption) {
      button = &b;
      break;
    }
  if (button) TraceEditDialogVariant[button->Group] = true;
  // Activation comes before the stored numbers are copied, so anything it writes into the step
  // values is overwritten by the record.
  TraceEditFormActivate(TTraceEditSender::Dialog);
  D().SequenceProcessingCheck.Checked = true;
  // The stored record is packed: its fields are copied out, not bound.
  std::int16_t options[8];
  std::memcpy(options, entry.Options, sizeof options);
  for (int k = 1; k <= 8; ++k)
    StepGlobals.StepOption(k) = options[k - 1];
  float values[4];
  std::memcpy(values, entry.FilterValues, sizeof values);
  for (int k = 1; k <= 4; ++k)
    StepGlobals.StepFilterValue(k) = values[k - 1];
  // A record whose name matches no button still has its options and values loaded, but no step is
  // selected.
  if (!button) return;
  const std::string buttonName = button->Name;
  if (buttonName == "FKFilterLineParts") {
    // Only the spectrum of the current line is computed and shown.
    for (auto& [n, control] : D().StepButtons)
      control.Checked = n == buttonName;
    StepGlobals.StepName = button->Caption;
    GenerateSpectrumClick(TTraceEditSender::Dialog);
    return;
  }
  SelectTraceEditStep(buttonName, TTraceEditSender::SequenceProcessing);
  // The filter step is selected normally and then needs the spectrum as well; the line-parts step
  // above bypasses its handler and therefore sets the checks and the step name itself.
  if (buttonName == "FKFilter") GenerateSpectrumClick(TTraceEditSender::Dialog);
}

void ChooseTraceEditFkFilter() {
  ResetTraceEditStepsChecked();
  // A successful selection replaces this name with the button's caption; it remains only if no
  // such button exists.
  StepGlobals.StepName = "fk filter";
  SelectTraceEditStep("FKFilter", TTraceEditSender::StepButton);
}

namespace {

// The refusal of unusable step values names the field as the dialogs label
// it: the filter dialog's steps by their catalogue, the trace-editing steps
// by the labels this dialog shows while its step is checked.
const bool kStepFieldLabelsConnected = [] {
  StepFieldLabel = [](const std::string& step, int field) -> std::string {
    if (field < 1 || field > 4) return "";
    if (const TFilterStepRow* row = FindFilterStep(step)) {
      const char* label = row->Labels[static_cast<std::size_t>(field - 1)];
      return label ? ExpandFieldLabel(label) : "";
    }
    if (CheckedStepButton().empty()) return "";
    return TraceEditDialog.FilterLabels[static_cast<std::size_t>(field - 1)].Caption;
  };
  return true;
}();

} // namespace
