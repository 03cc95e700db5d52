// The steps of the group "Static corrections/muting": static corrections
// from edit values, picks, topography or a flattened phase, dynamic
// correction, time cut, start-time shift, muting and multiple suppression.
#include "procdialogs/TraceEditStepKit.h"

#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/FloatText.h"
#include "procdialogs/TraceEditGrid.h"
#include "processing/TraceStatistics.h"

namespace traceedit {

namespace {

TStepGlobals& St() { return StepGlobals; }
TTraceEditDialogState& D() { return TraceEditDialog; }

// "read marker" reads a topography file for the static correction and the
// muting: the marker panel shows it without the marker controls.
void ShowTopographyReader() {
  // ArrangeStepControls runs this as a step addition after the variant layout has hidden
  // SkipTracesPanel, so the panel has to be shown again here before its button can be seen.
  auto& d = D();
  d.SkipTracesPanel.Visible = true;
  d.ReadMarker.Visible = true;
  // StaticCorrectionClick and MutingClick call SetMarkerControls(false, ...), which disables this
  // button, and then ArrangeStepControls, which comes back here and enables it. With the two calls
  // swapped the button would stay disabled.
  d.ReadMarker.Enabled = true;
  for (auto* c : {&d.SkipTracesLabel, &d.SkipTracesSpinEdit, &d.BatchSaveMarkerFile, &d.CalcMarkerInc,
                  &d.CommentMarker, &d.FirstTraceMarker, &d.LastTraceMarker, &d.FixEndCoordinate})
    c->Visible = false;
}

void Fields(TSender s, bool a, bool b, bool c, bool d, bool reset) {
  TraceEditSetParameterFields(s, a, b, c, d, reset);
}
void Restore(TSender s, bool a, bool b, bool c, bool d) { TraceEditRestoreParameterFields(s, a, b, c, d); }

// Shared ending for several steps: grid decides whether the edit grid is shown and reset, single
// whether the editing is locked to single traces. The step's labels, values and enabled fields
// must be set before, since RefreshParameterFields shows them.
void Close(bool grid, bool single) {
  RefreshParameterFields();
  SetMarkerControls(false, grid, single);
  if (grid) ResetEditGrid(true);
  Finish();
}

// The index is the value of StepOption1 for this step: on a replay 0, 1 or 2 checks the button at
// that position, and SelectMoveButton counts the same way. Reordering the names would change the
// meaning of stored flows.
const char* const kMoveButtons[] = {"MoveToNegative", "MovetoNegativeShift", "MoveToPositive"};

// A replay puts the stored options back into the controls; a new choice leaves the check boxes as
// they are and only clears the parameter fields, as this step uses none of the four.
void StaticCorrectionClick(TSender s) {
  if (Replay(s)) {
    Restore(s, false, false, false, false);
    for (int k = 0; k < 3; ++k)
      Option(kMoveButtons[k]).Checked = St().StepOption1 == k;
    Option("StaticCorrectionUseAutomaticName").Checked = St().StepOption2 == 1;
    // The option is stored inverted: 1 means the box is unchecked, while 0, the value after
    // TraceEditFormCreate, shows it checked.
    Option("StaticCorrectionUpdateTraceDelay").Checked = St().StepOption3 != 1;
  } else {
    Fields(s, false, false, false, false, true);
  }
  RefreshParameterFields();
  // With automatic names the values come from a file, so the edit grid is hidden; this is why a
  // click on that box runs the step again.
  SetMarkerControls(false, !Option("StaticCorrectionUseAutomaticName").Checked, true);
  ResetEditGrid(true);
  ArrangeStepControls();
  Option("StaticCorrectionUseAutomaticName").Hint =
      "if activated the correction values are automatically read from a file name correct with "
      "extension=profilefilename";
  ShowYGainManual(false);
  Preview();
}

void DynamicCorrectionClick(TSender s) {
  if (Replay(s)) {
    Restore(s, true, true, false, false);
  } else {
    Fields(s, true, true, false, false, true);
    // The defaults follow Fields because its reset writes 0 into all four filter values; set
    // earlier they would be lost.
    St().StepFilterValue1 = Header.SRDistance;
    St().StepFilterValue2 = 0;
  }
  Label(1, "S/R-distance [" + Header.DistanceUnitLabel + "]",
        "enter the distance between source and receiver");
  Label(2, "v[" + Vel() + "]:", "enter the velocity for the dynamic correction in " + Vel());
  Close(false, false);
}

// StepOption1 is 1 for muting below and anything else for above. A new choice keeps the buttons as
// they stand and starts with no taper and a muting window over the whole time range.
void MutingClick(TSender s) {
  if (Replay(s)) {
    Restore(s, true, true, false, false);
    Option("MuteBelow").Checked = St().StepOption1 == 1;
    Option("MuteAbove").Checked = St().StepOption1 != 1;
  } else {
    Fields(s, true, true, false, false, true);
    St().StepFilterValue1 = 0;
    St().StepFilterValue2 = Header.TimeRange;
  }
  Label(1, "taper window [" + T() + "]", "enter the timewindow for a smooth muting");
  Label(2, "muting window [" + T() + "]", "enter the timewindow for applying the muting");
  RefreshParameterFields();
  SetMarkerControls(false, true, true);
  ResetEditGrid(true);
  ArrangeStepControls();
  ShowYGainManual(false);
  Preview();
}

// The new range starts at the full time range of the line, so an unedited value neither cuts nor
// extends. The fill mode stays at the 0 left by the reset, which the label explains as filling
// with zeros.
void TimeCutClick(TSender s) {
  if (Replay(s)) {
    Restore(s, true, true, false, false);
  } else {
    Fields(s, true, true, false, false, true);
    St().StepFilterValue1 = Header.TimeRange;
  }
  Label(1, "max. range [" + T() + "]", "enter the max. time (y) range each trace will be cut to or extended");
  Label(2, "fill for ext.times (0,1)",
        "enter the fill mode - 0: fill with zero values - 1: fill with last original values");
  Close(false, false);
}

// There are three ways in: a replay, a click in the option box and a new choice. The first two use
// Restore, which leaves the filter values alone; the new choice resets them. Field 1 can be edited
// only for option 1.
void MoveStartTimeClick(TSender s) {
  const bool fromBox = s == TSender::OptionControl;
  if (Replay(s) || fromBox) {
    if (fromBox) St().StepOption1 = Item("MoveStartTimeGroupBox");
    if (St().StepOption1 == 1) {
      Restore(s, true, false, false, false);
    } else {
      Restore(s, false, false, false, false);
      // For the other options the time is not a free input: the start time of the present line
      // replaces the stored value, on a replay as well.
      St().StepFilterValue1 = static_cast<float>(Header.StartTime);
    }
    Option("MoveStartTimeGroupBox").ItemIndex = St().StepOption1;
  } else {
    St().StepOption1 = Item("MoveStartTimeGroupBox");
    Fields(s, St().StepOption1 == 1, false, false, false, true);
    St().StepFilterValue1 = static_cast<float>(Header.StartTime);
  }
  Label(1, "move time [" + T() + "]", "enter the time for each trace to be shifted in " + T());
  Close(false, false);
}

// Maps the radio items to the stored codes: item 0 gives 1, item 1 gives -1, item 2 and above give
// 0. CorrectMaxPhaseClick holds the reverse mapping for replays, so both must change together.
std::int32_t PolarityOption() {
  static const std::int32_t codes[] = {1, -1, 0};
  return codes[std::min(Item("PolarityRadioGroup"), 2)];
}

// Serves both max. phase buttons and also runs again when one of their radio groups changes. Such
// a group change keeps the step name and the typed values; its option handler has already stored
// the new option, so nothing is read from the controls here.
void CorrectMaxPhaseClick(TSender s) {
  const bool fromTime = s == TSender::TimeCorrectGroup;
  const bool fromPolarity = s == TSender::PolarityGroup;
  if (!fromTime && !fromPolarity)
    St().StepName =
        StepChecked("CorrectMaxPhaseWithDataWrapping") ? "corr.max.phase/wrap" : "correct max. phase";
  if (Replay(s)) {
    Option("PolarityRadioGroup").ItemIndex = St().StepOption1 == 1 ? 0 : St().StepOption1 == -1 ? 1 : 2;
    Option("TimeCorrectRadioGroup").ItemIndex = St().StepOption2;
    Option("MeanCorrectRadioGroup").ItemIndex = St().StepOption3;
    Option("ZeroCrossingCheckBox").Checked = St().StepOption4 == 1;
    ShowStepValues();
  }
  // Only a new choice zeroes the values and reads all four options from the controls. A replay has
  // its options from the flow, a group change from the option handler.
  const bool reset = !fromTime && !fromPolarity && !Replay(s);
  if (reset) {
    for (int k = 1; k <= 4; ++k)
      St().StepFilterValue(k) = 0;
    St().StepOption1 = PolarityOption();
    St().StepOption2 = Item("TimeCorrectRadioGroup");
    St().StepOption3 = Item("MeanCorrectRadioGroup");
    St().StepOption4 = Flag("ZeroCrossingCheckBox");
  }
  // StepOption3 of 1 or 2 disables field 4, the number of traces. Field 3 can be typed only for
  // StepOption2 of 2; for 1 it shows a computed mean time.
  const bool useMean = St().StepOption3 == 1 || St().StepOption3 == 2;
  const bool manual = St().StepOption2 == 2;
  Fields(s, true, true, manual, !useMean, reset);
  if (manual)
    Label(3, "target time [" + T() + "]", "enter the target time for the phase to be corrected for");
  else
    Label(3, St().StepOption2 == 1 ? "mean time [" + T() + "]" : "", "");
  if (St().StepOption1 != 0) {
    Label(1, "start window [" + T() + "]", "enter the start time for the scaling window");
    Label(2, "end window [" + T() + "]", "enter the end time for the scaling window");
  } else {
    // Field 2 changes its meaning with the polarity, from end of the window to nominal frequency,
    // so a window time left there would be wrong. A replay or a change in the other groups keeps
    // the value.
    if (reset || fromPolarity) St().StepFilterValue2 = Header.NominalFrequency;
    Label(1, "threshold", "enter the threshold amplitude value for determining the first significant onset");
    Label(2, "nom.frequency [" + Freq() + "]", "enter the nominal frequency in the given frequencydimension");
  }
  if (St().StepOption3 != 1)
    Label(4, "average(traces)",
          "enter the number of traces over which the median timeshift is calculated for each trace");
  else
    Label(4, "", "");
  RefreshParameterFields();
  SetMarkerControls(false, false, false);
  // The mean needs a loaded line and the values of fields 1 and 2, so it is computed after those
  // are settled. The result comes back in the local variable and replaces value 3.
  if (St().StepOption2 == 1 && !Header.DataFileNames[1].empty()) {
    float mean = St().StepFilterValue3;
    FindMaxPhaseTimes(Header.DataFileNames[1], St().StepFilterValue1, St().StepFilterValue2, false, true,
                      mean, St().StepOption4, St().StepOption1);
    St().StepFilterValue3 = mean;
  }
  // RefreshParameterFields wrote the texts before the mean was known, so field 3 is written once
  // more. FilterEdits counts from 0, hence index 2.
  if (St().StepOption2 != 0) D().FilterEdits[2].Text = platform::FormatGeneral(St().StepFilterValue3, 7);
  Finish();
}

// The layer boundary comes from the edit grid, so the grid is shown and only single traces can be
// chosen. After a new choice the minimum time and both velocities are 0 until the user enters
// them.
void Correct2LayersClick(TSender s) {
  if (Replay(s))
    Restore(s, true, true, true, false);
  else
    Fields(s, true, true, true, false, true);
  Label(
      1, "min.time [" + T() + "]",
      "enter the min. time for the correction - time should be smaller than the min.time of the edit values");
  Label(2, "1.velocity [" + Vel() + "]",
        "enter the velocity for the 1.layer (above the edit values) in " + Vel());
  Label(3, "2.velocity [" + Vel() + "]",
        "enter the velocity for the 2.layer (below the edit values) in " + Vel());
  RefreshParameterFields();
  SetMarkerControls(false, true, true);
  ResetEditGrid(true);
  ArrangeStepControls();
  ShowYGainManual(false);
  Preview();
}

void PickStaticCorrectionClick(TSender s) {
  if (Replay(s)) {
    Option("CorrectPickPhaseRadioGroup").ItemIndex = St().StepOption1;
  } else {
    St().StepOption1 = Item("CorrectPickPhaseRadioGroup");
    St().StepFilterValue1 = 0;
  }
  const std::int32_t mode = St().StepOption1;
  // Option 0 uses the target time alone, 1 the wavelength alone and 2 both. The wavelength is an
  // upper cutoff for option 1 but a lower one for option 2, as the labels below tell.
  Fields(s, mode == 0 || mode == 2, mode == 1 || mode == 2, false, false, !Replay(s));
  if (!Replay(s)) St().StepFilterValue1 = 0;
  Label(1, "target time [" + T() + "]", "enter the target time for the picked phase to be corrected for");
  if (mode == 1)
    Label(2, "wavelength [" + Dist() + "]",
          "enter the upper cutoff wavelength in the given distancedimension");
  else if (mode == 2)
    Label(2, "wavelength [" + Dist() + "]",
          "enter the lower cutoff wavelength in the given distancedimension");
  else
    Label(2, "", "");
  Close(false, false);
}

// Two controls of this step run it again: ManualReference only changes which fields are enabled,
// TopographySource also stores the options anew but keeps the typed values. A new choice starts
// with references of 0 and the velocity of the plot settings.
void CorrectFor3DFileClick(TSender s) {
  std::array<float, 4> kept{};
  for (int k = 1; k <= 4; ++k)
    kept[static_cast<std::size_t>(k - 1)] = St().StepFilterValue(k);
  const bool manualRef = s == TSender::ManualReference;
  const bool fromSource = s == TSender::TopographySource;
  if (Replay(s)) {
    Option("RadioGroup1").ItemIndex = St().StepOption1;
    Option("RadioGroup3").ItemIndex = St().StepOption2;
    Option("RadioGroup4").ItemIndex = St().StepOption3;
    Option("Correct3DFileGroupBox1").ItemIndex = St().StepOption4;
    Option("Correct3DFileProjectXAxis").Checked = St().StepOption5 == 1;
    Option("Correct3DFileMakeEquidistant").Checked = St().StepOption6 == 1;
    Option("Correct3DFilePureProjection").Checked = St().StepOption7 == 1;
    Option("Correct3DManualReference").Checked = St().StepOption8 == 1;
  }
  const bool ascii = Item("RadioGroup3") == 0;
  const bool manualZ = Option("Correct3DManualReference").Checked;
  // The x and y reference are inputs only for item 0 of RadioGroup3, the z reference only with the
  // manual box checked, and the velocity in each case. The reset is left out for the two controls
  // that run the step again.
  Fields(s, ascii, ascii, manualZ, true, !Replay(s) && !manualRef && !fromSource);
  if (!Replay(s) && !manualRef) {
    // RadioGroup1 and RadioGroup4 return to their preset items on a change of source as well, not
    // just on a new choice.
    Option("RadioGroup1").ItemIndex = 0;
    Option("RadioGroup4").ItemIndex = Header.DataType == 3 ? 1 : 0;
    if (fromSource) {
      for (int k = 1; k <= 4; ++k)
        St().StepFilterValue(k) = kept[static_cast<std::size_t>(k - 1)];
    } else {
      St().StepFilterValue1 = St().StepFilterValue2 = St().StepFilterValue3 = 0;
      St().StepFilterValue4 = Settings.PlotVelocity;
    }
    // The options are stored after Fields, because its reset clears StepOption8, which holds the
    // manual reference here.
    St().StepOption1 = Item("RadioGroup1");
    St().StepOption2 = Item("RadioGroup3");
    St().StepOption3 = Item("RadioGroup4");
    St().StepOption4 = Item("Correct3DFileGroupBox1");
    St().StepOption5 = Flag("Correct3DFileProjectXAxis");
    St().StepOption6 = Flag("Correct3DFileMakeEquidistant");
    St().StepOption7 = Flag("Correct3DFilePureProjection");
    St().StepOption8 = Flag("Correct3DManualReference");
  }
  // Equidistant traces can be chosen only together with the projection on the x-axis; the handlers
  // of the two projection boxes keep the same rule.
  Option("Correct3DFileMakeEquidistant").Enabled = Option("Correct3DFileProjectXAxis").Checked;
  const std::string dl = Header.DistanceUnitLabel;
  Label(1, "x-reference [" + dl + "]", "enter the x-reference point");
  Label(2, "y-reference [" + dl + "]", "enter the y-reference point");
  Label(3, "z-reference [" + dl + "]", "enter the z-reference point");
  Label(4, "velocity " + Vel(),
        "enter the velocity for transforming the topography-values into 2-way traveltimes");
  RefreshParameterFields();
  SetReferencePane(TReferencePane::Hidden);
  SetMarkerControls(false, false, false);
  ArrangeStepControls();
  // This has to follow ArrangeStepControls, whose common layout enables both load and save.
  D().LoadEditValues.Enabled = ascii;
  D().SaveEditValues.Enabled = false;
  ShowYGainManual(false);
  Preview();
}

void SuppressMultiplesClick(TSender s) {
  if (Replay(s)) {
    Option("SuppressMultiplePrimaryPhase").Checked = St().StepOption1 == 1;
    Fields(s, true, true, true, true, false);
  } else {
    St().StepOption1 = Flag("SuppressMultiplePrimaryPhase");
    Fields(s, true, true, true, true, true);
    St().StepFilterValue1 = 0;
    St().StepFilterValue2 = 0;
    // One multiple is the smallest useful start; the spin button moves this field by whole numbers
    // instead of percent.
    St().StepFilterValue3 = 1;
    St().StepFilterValue4 = 0;
  }
  Label(1, "time range [" + T() + "]", "enter the time range for applying the multiple suppression");
  Label(2, "time lag [" + T() + "]",
        "enter the time lag before the picked phase the filter shall be applied");
  Label(3, "nr. of multiples", "enter the number of multiples to be suppressed");
  Label(4, "nr. of traces", "enter the number of traces for suppressing the multiples");
  RefreshParameterFields();
  SetMarkerControls(false, true, true);
  ResetEditGrid(true);
  ArrangeStepControls();
  ShowYGainManual(false);
  Preview();
}

// A click in the option box keeps the typed values, because Restore changes only which fields are
// enabled. Options 1 and 2 need one velocity, so field 4 is disabled; with 0 or 3 all four fields
// are open.
void SurgicalMutingClick(TSender s) {
  const bool keep = Replay(s) || s == TSender::OptionControl;
  if (keep) {
    const bool topOrBottom = St().StepOption1 == 1 || St().StepOption1 == 2;
    Restore(s, true, true, true, !topOrBottom);
    Option("SurgicalMuteGroupBox").ItemIndex = St().StepOption1;
  } else {
    St().StepOption1 = Item("SurgicalMuteGroupBox");
    const bool topOrBottom = St().StepOption1 == 1 || St().StepOption1 == 2;
    Fields(s, true, true, true, !topOrBottom, true);
    // Field 2 is a muting window for options 1 and 2 and starts at the full time range. For option
    // 0 it is a time shift and for 3 a window around the trajectories, both starting at 0.
    St().StepFilterValue2 = topOrBottom ? Header.TimeRange : 0;
    St().StepFilterValue1 = 0;
  }
  const std::int32_t mode = St().StepOption1;
  Label(1, "taper window [" + T() + "]", "enter the timewindow for a smooth muting");
  if (mode == 3)
    Label(2, "muting window [" + T() + "]",
          "enter the timewindow for applying the muting around the trajectories");
  else if (mode == 1 || mode == 2)
    Label(2, "muting window [" + T() + "]", "enter the timewindow for applying the muting");
  else
    Label(2, "time shift [" + T() + "]", "enter a time shift for the lower velocity muting curve");
  Label(3, "1.velocity [" + Vel() + "]", "enter the 1. velocity for the muting in " + Vel());
  Label(4, "2.velocity [" + Vel() + "]", "enter the 2. velocity for the muting in " + Vel());
  RefreshParameterFields();
  SetMarkerControls(false, true, true);
  ResetEditGrid(true);
  ArrangeStepControls();
  ShowYGainManual(false);
  Preview();
}

// The three move buttons are one choice, taken by Start.
void SelectMoveButton(int chosen) {
  for (int k = 0; k < 3; ++k)
    Option(kMoveButtons[k]).Checked = k == chosen;
}

// Keeps exactly one of the two buttons checked, then updates the profile. StepOption1 is not
// written here.
void SelectMuteButton(bool below) {
  Option("MuteBelow").Checked = below;
  Option("MuteAbove").Checked = !below;
  ActualizeProfileClick();
}

// Runs the checked one of the two max. phase steps again. With neither checked nothing happens
// beyond the option already stored by the caller.
void MaxPhaseStep(TSender s) {
  if (StepChecked("CorrectMaxPhase"))
    SelectTraceEditStep("CorrectMaxPhase", s);
  else if (StepChecked("CorrectMaxPhaseWithDataWrapping"))
    SelectTraceEditStep("CorrectMaxPhaseWithDataWrapping", s);
}

// The StepOption slots are shared by all steps, so a click is stored only while this step is the
// checked one; otherwise it would change an option of another step.
void Correct3DOption(std::int32_t& option, const char* control) {
  if (StepChecked("CorrectFor3DFile")) option = Item(control);
}

} // namespace

void AddCorrectionLayouts(std::map<std::string, TLayoutHandler>& layouts) {
  // The static corrections take their values from picks or trace delays.
  const auto delays = [] {
    // The common layout hides both controls and restores the caption for the whole line, so
    // visibility, caption and hint are set on each arrangement.
    D().LoadPickData.Visible = true;
    D().ApplyOnAllShots.Visible = true;
    D().ApplyOnAllShots.Caption = "load trace delays";
    D().ApplyOnAllShots.Hint =
        "the static correction values will be read from the traceheader timedelay values";
  };
  // The keys are button names as returned by CheckedStepButton. The handlers are kept in the map
  // after this function has returned, hence the capture of delays by value.
  layouts.insert({{"StaticCorrection",
                   [delays] {
                     delays();
                     ShowTopographyReader();
                   }},
                  {"Correct2Layers", delays},
                  {"muting",
                   [] {
                     // Unlike the static corrections, muting keeps the caption "apply on whole
                     // line" from the common layout, because here the points really are repeated
                     // along the line.
                     D().ApplyOnAllShots.Visible = true;
                     D().LoadPickData.Visible = true;
                     ShowTopographyReader();
                   }},
                  {"SuppressMultiples", [] { D().EditTraceGroupBox.Visible = false; }},
                  {"SurgicalMuting", [] { D().EditTraceGroupBox.Visible = false; }}});
}

void AddCorrectionSteps(std::map<std::string, TStepHandler>& steps,
                        std::map<std::string, TOptionHandler>& options) {
  // The keys must match the names in TraceEditStepButtons. Both max. phase buttons share one
  // handler, which tells them apart by the checked button. insert leaves an entry alone that
  // already exists under a key.
  steps.insert({{"StaticCorrection", StaticCorrectionClick},
                {"DynamicCorrection", DynamicCorrectionClick},
                {"muting", MutingClick},
                {"TimeCut", TimeCutClick},
                {"MoveStartTime", MoveStartTimeClick},
                {"CorrectMaxPhase", CorrectMaxPhaseClick},
                {"CorrectMaxPhaseWithDataWrapping", CorrectMaxPhaseClick},
                {"Correct2Layers", Correct2LayersClick},
                {"PickStaticCorrection", PickStaticCorrectionClick},
                {"CorrectFor3DFile", CorrectFor3DFileClick},
                {"SuppressMultiples", SuppressMultiplesClick},
                {"SurgicalMuting", SurgicalMutingClick}});
  options.insert({
      {"MoveToNegative", [] { SelectMoveButton(0); }},
      {"MovetoNegativeShift", [] { SelectMoveButton(1); }},
      {"MoveToPositive", [] { SelectMoveButton(2); }},
      {"StaticCorrectionUseAutomaticName",
       [] {
         // Running the step again shows or hides the edit grid to suit the new state of the box.
         if (StepChecked("StaticCorrection")) SelectTraceEditStep("StaticCorrection", TSender::OptionControl);
       }},
      {"MuteAbove", [] { SelectMuteButton(false); }},
      {"MuteBelow", [] { SelectMuteButton(true); }},
      {"MoveStartTimeGroupBox",
       [] {
         if (StepChecked("MoveStartTime")) SelectTraceEditStep("MoveStartTime", TSender::OptionControl);
       }},
      {"PolarityRadioGroup",
       [] {
         // The option must be stored before the step runs, since CorrectMaxPhaseClick does not
         // read the radio groups for this sender.
         St().StepOption1 = PolarityOption();
         MaxPhaseStep(TSender::PolarityGroup);
       }},
      {"TimeCorrectRadioGroup",
       [] {
         St().StepOption2 = Item("TimeCorrectRadioGroup");
         MaxPhaseStep(TSender::TimeCorrectGroup);
       }},
      {"MeanCorrectRadioGroup",
       [] {
         St().StepOption3 = Item("MeanCorrectRadioGroup");
         // Sent as TimeCorrectGroup so that the typed values stay; PolarityGroup would put the
         // nominal frequency into field 2 when StepOption1 is 0.
         MaxPhaseStep(TSender::TimeCorrectGroup);
       }},
      {"ZeroCrossingCheckBox", [] { St().StepOption4 = Flag("ZeroCrossingCheckBox"); }},
      {"CorrectPickPhaseRadioGroup",
       [] {
         St().StepOption1 = Item("CorrectPickPhaseRadioGroup");
         if (StepChecked("PickStaticCorrection"))
           SelectTraceEditStep("PickStaticCorrection", TSender::StepButton);
       }},
      {"RadioGroup1", [] { Correct3DOption(St().StepOption1, "RadioGroup1"); }},
      {"RadioGroup3",
       [] {
         Correct3DOption(St().StepOption2, "RadioGroup3");
         if (StepChecked("CorrectFor3DFile"))
           SelectTraceEditStep("CorrectFor3DFile", TSender::TopographySource);
       }},
      {"RadioGroup4", [] { Correct3DOption(St().StepOption3, "RadioGroup4"); }},
      {"Correct3DFileGroupBox1", [] { St().StepOption4 = Item("Correct3DFileGroupBox1"); }},
      {"Correct3DFileProjectXAxis",
       [] {
         // A pure projection includes the projection on the x-axis, so unchecking that box is
         // undone while the pure projection is checked.
         if (Option("Correct3DFilePureProjection").Checked)
           Option("Correct3DFileProjectXAxis").Checked = true;
         Option("Correct3DFileMakeEquidistant").Enabled = Option("Correct3DFileProjectXAxis").Checked;
         St().StepOption5 = Flag("Correct3DFileProjectXAxis");
       }},
      {"Correct3DFileMakeEquidistant", [] { St().StepOption6 = Flag("Correct3DFileMakeEquidistant"); }},
      {"Correct3DFilePureProjection",
       [] {
         // A click on the pure projection, on or off, checks both dependent boxes, and their
         // options are stored here too so that controls and StepOption5 and 6 agree.
         Option("Correct3DFileProjectXAxis").Checked = true;
         Option("Correct3DFileMakeEquidistant").Checked = true;
         Option("Correct3DFileMakeEquidistant").Enabled = true;
         St().StepOption5 = St().StepOption6 = 1;
         St().StepOption7 = Flag("Correct3DFilePureProjection");
       }},
      {"Correct3DManualReference",
       [] {
         St().StepOption8 = Flag("Correct3DManualReference");
         if (StepChecked("CorrectFor3DFile"))
           SelectTraceEditStep("CorrectFor3DFile", TSender::ManualReference);
       }},
      {"SuppressMultiplePrimaryPhase", [] { St().StepOption1 = Flag("SuppressMultiplePrimaryPhase"); }},
      {"SurgicalMuteGroupBox",
       [] {
         // Stored first, because SurgicalMutingClick takes the option from StepGlobals for this
         // sender and sets the box from it.
         St().StepOption1 = Item("SurgicalMuteGroupBox");
         if (StepChecked("SurgicalMuting")) SelectTraceEditStep("SurgicalMuting", TSender::OptionControl);
       }},
  });
}

} // namespace traceedit
