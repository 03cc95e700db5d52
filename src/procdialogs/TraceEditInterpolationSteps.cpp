// The steps of the group "trace interpolation/resorting": resampling,
// resorts, flips, 3D ensembles, file splitting and the VSP corridor stack.
#include "procdialogs/TraceEditStepKit.h"

#include "datafile/ProfileRange.h"
#include "datafile/TraceHeaderArrays.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "procdialogs/TraceEditGrid.h"
#include "processing/TraceEditShared.h"
#include "base/NumberText.h"

#include <cmath>

namespace traceedit {

// The trace and marker increments of the last "markerinterpol" or
// "Traceinterpol-3DFile" run, shown by the next "markerinterpol" selection.
float LastInterpolTraceIncrement = 0;
// Unlike the trace increment above, this one has no fallback: until a run sets it, a fresh
// "markerinterpol" selection puts 0 into the second value.
float LastInterpolMarkerIncrement = 0;

namespace {

// The numbered slots in here are shared by the steps, and each step gives them its own meaning:
// StepOption1 is a radio index for "TraceResampling" but a check state for
// "MakeEquidistantTraces". A handler therefore has to fill the slots it uses on every fresh
// selection.
TStepGlobals& St() { return StepGlobals; }
TTraceEditDialogState& D() { return TraceEditDialog; }

// The flags a to d line up with the field numbers 1 to 4 that Label takes. Handlers usually pass
// !Replay(s) as reset, so a replay shows the stored values, and they write their own defaults
// after this call, not before it.
void Fields(TSender s, bool a, bool b, bool c, bool d, bool reset) {
  TraceEditSetParameterFields(s, a, b, c, d, reset);
}

std::string IncrementHint() { return "enter the wanted trace increment after interpolation in " + Dist(); }

// The closing steps of a selection without a grid.
void NoGrid() {
  // Has to be the last call of a handler, since the fields are refreshed from the labels and
  // values set before it. Steps that use the edit grid spell out their own closing sequence
  // instead.
  RefreshParameterFields();
  SetMarkerControls(false, false, false);
  Finish();
}

void TraceResamplingClick(TSender s) {
  Fields(s, true, false, false, false, !Replay(s));
  // The pattern of most handlers here: on replay the stored option sets the control, otherwise the
  // control is read into the option.
  if (Replay(s))
    Option("TraceIncrResamplingRadioGroup").ItemIndex = St().StepOption1;
  else
    St().StepOption1 = Item("TraceIncrResamplingRadioGroup");
  Label(1, "trace increment", IncrementHint());
  NoGrid();
}

// No fields and a reset on every selection, also on replay.
void ResetOnlyClick(TSender s) {
  Fields(s, false, false, false, false, true);
  NoGrid();
}

void ResortFileHeaderClick(TSender s) {
  // Copied before Fields because this step asks for the reset on replay as well. The box is then
  // set from the copy, and reading the box back below puts the same index into StepOption1 again.
  const std::int32_t stored = St().StepOption1;
  Fields(s, false, false, false, false, true);
  if (Replay(s)) Option("ResortTraceHeaderBox").ItemIndex = stored;
  St().StepOption1 = Item("ResortTraceHeaderBox");
  NoGrid();
}

void ResortGroupClick(TSender s) {
  Fields(s, true, true, false, false, !Replay(s));
  Label(1, "nr. of traces", "enter the number of traces to be combined");
  Label(2, "trace difference", "enter the trace number difference of the traces to be combined");
  NoGrid();
}

void MakeEquidistantTracesClick(TSender s) {
  // True when the "no interpolation" box was toggled and ReselectIf selected the step again. The
  // reset and the reading of the distance range are then skipped, so that increment, start and end
  // already entered are kept.
  const bool fromBox = s == TSender::OptionControl;
  if (Replay(s)) {
    Option("MakeEquidistTracesNoInterpolation").Checked = St().StepOption1 == 1;
    Option("MakeEquidistTracesUseTraceDelays").Checked = St().StepOption2 == 1;
  }
  // Read only after the replay branch has restored the box, because it decides whether field 4,
  // the stacking bin, is offered.
  const bool noInterpolation = Option("MakeEquidistTracesNoInterpolation").Checked;
  Fields(s, true, true, true, noInterpolation, !Replay(s) && !fromBox);
  if (!Replay(s)) {
    St().StepOption1 = Flag("MakeEquidistTracesNoInterpolation");
    St().StepOption2 = Flag("MakeEquidistTracesUseTraceDelays");
  }
  // Only a fresh selection fills start and end distance from the primary data file. Without a file
  // name the range is not read at all and the attempt counts as failed.
  if (!Replay(s) && !fromBox) {
    TTraceEditDialogGlobals& g = TraceEditGlobals;
    g.ProcessingAbort = false;
    double first = 0, last = 0;
    bool failed = Header.DataFileNames[1].empty();
    if (!failed) GetTraceDistanceRange(Header.DataFileNames[1], first, last, failed);
    // A range from 0 to 0 is taken as headers without distances: their use is switched off and the
    // user is told. A profile that merely starts at 0, such as 0 to 50, passes.
    if (!failed && first == 0 && last == 0) {
      PlotSettings.UseTraceHeaderDistances = false;
      platform::ShowInformation("all traceheader distancies 0 - reset");
      failed = true;
    }
    // Ends up true for a missing file name, a failed read or an all-zero range. In these cases the
    // two distance values are not written here and stay as Fields left them.
    g.ProcessingAbort = failed;
    if (!failed) {
      St().StepFilterValue2 = static_cast<float>(first);
      St().StepFilterValue3 = static_cast<float>(last);
    }
  }
  Label(1, "trace incr.", "enter the wanted trace increment in " + Dist());
  Label(2, "start distance", "enter the start distance in " + Dist());
  Label(3, "end distance", "enter the end distance in " + Dist());
  Label(4, noInterpolation ? "bin for stacking" : "",
        noInterpolation ? "enter the range over which a horizontal stacking will be done in " + Dist() : "");
  NoGrid();
}

void Traceinterpol3DFileClick(TSender s) {
  Fields(s, true, true, false, false, !Replay(s));
  Label(1, "trace increment", IncrementHint());
  Label(2, "profile length", "enter the length of each profile lines of the 3D file in " + Dist());
  NoGrid();
}

void XFlip3DFileClick(TSender s) {
  Fields(s, true, false, false, false, !Replay(s));
  // Set after Fields so that the reset cannot overwrite it. The preset 1 flips every second
  // ensemble, beginning with the second.
  if (!Replay(s)) St().StepFilterValue1 = 1;
  Label(1, "Flip mode (0,1,2)",
        "enter the flip mode - 0: flip every ensemble - 1: flip every 2. ensemble starting at 2 - 2: flip "
        "every "
        "2. ensemble starting at 1");
  NoGrid();
}

// Packs the two boxes into one number: 1 for the last trace, 2 for the first, 3 for both, 0 for
// neither. The result is kept as a float in StepFilterValue3, and SetFixBoxes is the inverse, so
// both must change together.
std::int32_t FixCode() {
  return (D().LastTraceMarker.Checked ? 1 : 0) + (D().FirstTraceMarker.Checked ? 2 : 0);
}

void SetFixBoxes(float value3) {
  // Rounded because the code is stored as a float. For example, 3 checks both boxes and 2 only the
  // first-trace box; a value outside 1 to 3 clears both.
  const std::int32_t code = platform::Round32(value3);
  D().LastTraceMarker.Checked = code == 1 || code == 3;
  D().FirstTraceMarker.Checked = code == 2 || code == 3;
}

// Call this before the check boxes are read into the slots: it overwrites StepOption1 and
// StepFilterValue4, which "markerinterpol" afterwards sets from its controls.
void MarkerDefaults() {
  St().StepOption1 = 4;
  St().StepOption3 = 2;
  St().StepOption4 = 4;
  St().StepFilterValue4 = 0;
}

void MarkerinterpolClick(TSender s) {
  auto& d = D();
  // With the marker flag set in the header, fields 3 and 4 are switched off and their labels left
  // empty. Otherwise they take the time range in which markers are searched.
  const bool headerMarkers = Header.MarkerFlag != 0;
  Fields(s, true, true, !headerMarkers, !headerMarkers, !Replay(s));
  if (Replay(s)) {
    Option("KeepAllDistanceMarkers").Checked = St().StepOption1 == 1;
    d.CommentMarker.Checked = St().StepOption2 == 1;
    d.FixEndCoordinate.Checked = platform::Round32(St().StepFilterValue4) == 1;
    SetFixBoxes(St().StepFilterValue3);
  } else {
    // Without an earlier run the increment of the file header is used. It is written back to the
    // variable, so later fresh selections start from it and do not ask the header again.
    if (LastInterpolTraceIncrement <= 0) LastInterpolTraceIncrement = Header.TraceIncrement;
    St().StepFilterValue1 = LastInterpolTraceIncrement;
    St().StepFilterValue2 = LastInterpolMarkerIncrement;
    MarkerDefaults();
    St().StepFilterValue3 = 0;
    // With the box disabled, StepOption1 keeps the 4 from MarkerDefaults. As only 1 counts as
    // checked, a replay of that value leaves the box unchecked.
    if (Option("KeepAllDistanceMarkers").Enabled) St().StepOption1 = Flag("KeepAllDistanceMarkers");
    St().StepFilterValue3 = static_cast<float>(FixCode());
    St().StepFilterValue4 = d.FixEndCoordinate.Checked ? 1 : 0;
    St().StepOption2 = d.CommentMarker.Checked ? 1 : 0;
  }
  Label(1, "trace increment", IncrementHint());
  Label(2, "marker increment", "enter the marker increment in " + Dist());
  Label(3, headerMarkers ? "" : "1. time " + T(),
        headerMarkers ? "" : "enter the start time of the time range for searching the markers");
  Label(4, headerMarkers ? "" : "2. time " + T(),
        headerMarkers ? "" : "enter the end time of the time range for searching the markers");
  RefreshParameterFields();
  SetMarkerControls(true, true, false);
  ResetEditGrid(true);
  ShowStepValues();
  ArrangeStepControls();
  Preview();
}

void Create3DEnsemblesClick(TSender s) {
  // Worked out before Fields because it decides whether field 1 is offered. Index 1 is the manual
  // choice, without a trace count; on replay it comes from the stored option, since the radio
  // group is only restored further down.
  const bool manual = Replay(s) ? St().StepOption1 == 1 : Item("RadioGroup2") == 1;
  Fields(s, !manual, false, false, false, !Replay(s));
  if (Replay(s)) {
    Option("RadioGroup2").ItemIndex = St().StepOption1;
  } else {
    St().StepOption1 = Item("RadioGroup2");
    St().StepFilterValue1 = 0;
  }
  Label(1, "nr. of traces",
        "enter the number of traces of the individual ensembles the file shall be subdivided into");
  RefreshParameterFields();
  SetMarkerControls(false, manual, false);
  ResetEditGrid(true);
  ShowStepValues();
  ArrangeStepControls();
  ShowYGainManual(false);
  Preview();
}

void Shift3DFileClick(TSender s) {
  Fields(s, true, true, false, false, !Replay(s));
  // Presets after the reset: every second ensemble beginning with the second, with a shift range
  // of 0.
  if (!Replay(s)) St().StepFilterValue1 = 1, St().StepFilterValue2 = 0;
  Label(
      1, "Shift mode (0,1,2)",
      "enter the shift mode - 0: shift every ensemble - 1: shift every 2. ensemble starting at 2 - 2: shift "
      "every 2. ensemble starting at 1");
  Label(2, "shift range [" + Dist() + "]", "enter the range for the shift of each 2. ensemble in " + Dist());
  NoGrid();
}

void YoYoSectionClick(TSender s) {
  Fields(s, true, true, true, true, !Replay(s));
  Label(1, "midpoint [" + Dist() + "]", "enter the midpoint for creating the yo-yo section");
  Label(2, "binsize [" + Dist() + "]",
        "enter the binsize for the cutting point of the rays to be considered");
  Label(3, "trace number", "");
  Label(4, "velocity " + Vel(), "enter the velocity for defining the timeshifts");
  NoGrid();
}

void FixProfileLengthClick(TSender s) {
  Fields(s, true, false, false, false, !Replay(s));
  // The preset is the present length of the profile, so a range from 10 to 110 gives 100. On
  // replay the stored length stays.
  if (!Replay(s))
    St().StepFilterValue1 = static_cast<float>(ProfileRange.ProfileEnd - ProfileRange.ProfileStart);
  Label(1, "profile length [" + Dist() + "]",
        "enter the new length of the profile (the old traceincrement will be kept)");
  NoGrid();
}

void FileSplitClick(TSender s) {
  auto& d = D();
  // This step offers no numeric fields. StepFilterValue3 carries only the code of the two fix
  // boxes, and StepOption2 the comment-marker box.
  Fields(s, false, false, false, false, !Replay(s));
  if (Replay(s)) {
    SetFixBoxes(St().StepFilterValue3);
    d.CommentMarker.Checked = St().StepOption2 == 1;
  } else {
    MarkerDefaults();
    St().StepFilterValue3 = static_cast<float>(FixCode());
    St().StepOption2 = d.CommentMarker.Checked ? 1 : 0;
  }
  RefreshParameterFields();
  SetMarkerControls(true, true, false);
  ResetEditGrid(true);
  ShowStepValues();
  ArrangeStepControls();
  ShowYGainManual(false);
  Preview();
}

void CorridorStackClick(TSender s) {
  Fields(s, true, true, false, false, !Replay(s));
  if (Replay(s)) {
    Option("CorridorStackRadioGroup").ItemIndex = St().StepOption1;
    Option("CorridorStackDuplicatedTraces").Text = std::to_string(St().StepOption3);
    Option("CorridorStackMuteAbove").Checked = St().StepOption2 == 1;
    // Stored inverted: 0 means that the same file name is used, 1 that it is not. The fresh branch
    // below and the option handler both write 1 minus the flag to match.
    Option("CorridorStackUseSameFilenameForVelocityFile").Checked = St().StepOption4 == 0;
    Option("CorridorStackUpgoingFilter").Checked = St().StepOption5 == 1;
  } else {
    St().StepOption1 = Item("CorridorStackRadioGroup");
    // Starts at 0, and a conversion error is swallowed, so unreadable text in the control does not
    // stop the selection.
    std::int32_t duplicated = 0;
    try {
      TextToInteger(Option("CorridorStackDuplicatedTraces").Text, duplicated);
    } catch (const EConvertError&) {
    }
    St().StepOption3 = duplicated;
    // The corridor is preset to the whole time window, from the first to the last sample: 512
    // samples at an increment of 0.5 give 511 * 0.5 = 255.5.
    St().StepFilterValue1 = static_cast<float>(Header.SamplesPerTrace - 1) * Header.TimeIncrement;
    St().StepOption2 = Flag("CorridorStackMuteAbove");
    St().StepOption4 = 1 - Flag("CorridorStackUseSameFilenameForVelocityFile");
    St().StepOption5 = Flag("CorridorStackUpgoingFilter");
  }
  Label(1, "corridor width [" + T() + "]", "enter the timewindow for applying the stacking");
  Label(2, "taper window [" + T() + "]", "enter the timewindow for a smooth muting");
  NoGrid();
}

// ----------------------------------------------------- option controls

void ReselectIf(const char* button) {
  // Does nothing unless the step is the checked one. The OptionControl sender lets the handler
  // tell a changed option from a press of the step button; MakeEquidistantTracesClick depends on
  // this to keep the entered values.
  if (StepChecked(button)) SelectTraceEditStep(button, TSender::OptionControl);
}

// The option is passed by reference, so one routine serves several controls, each with its own
// slot and fallback. Text that is not a number puts the fallback into both slot and control: "abc"
// in "MarkerExtremaNr" becomes 2.
void MarkerNumberChange(const char* control, std::int32_t& option, std::int32_t fallback) {
  const std::string text = Option(control).Text;
  // An emptied field is left alone, without fallback or preview, so that the user can clear it and
  // type a new number.
  if (text.empty()) return;
  std::int32_t v = 0;
  try {
    TextToInteger(text, v);
    option = v;
  } catch (const EConvertError&) {
    option = fallback;
    Option(control).Text = std::to_string(fallback);
    ShowStepValues();
  }
  Preview();
}

} // namespace

// The handlers only show, hide or caption controls; values are the business of the step handlers.
// The keys must match the step names in AddInterpolationSteps, and insert leaves an entry alone if
// its key is already in the map.
void AddInterpolationLayouts(std::map<std::string, TLayoutHandler>& layouts) {
  layouts.insert({{"markerinterpol",
                   [] {
                     auto& d = D();
                     for (TImportControl* c : {&d.MarkerInterpolIgnoreTraceNumbers, &d.MarkerInterpolViewOnly,
                                               &d.BatchSaveMarkerFile, &d.CalcMarkerInc})
                       c->Visible = true;
                     Option("MarkerInterpolUpdatePicks").Visible = true;
                     // Checked each time the layout is applied, so the box can be used only if
                     // picks exist at that moment.
                     Option("MarkerInterpolUpdatePicks").Enabled = PickSets.ActualPickCount > 0;
                   }},
                  {"Create_3D_Ensembles", [] { D().SkipTracesPanel.Visible = false; }},
                  {"FileSplit", [] {
                     auto& d = D();
                     // The button is shared with another function and gets a caption for this step
                     // here, so a layout that shows it for something else has to set its own.
                     d.GetFactorsFor3DFile.Caption = "read ensembles";
                     d.GetFactorsFor3DFile.Visible = true;
                     // Two of these, CalcMarkerInc and BatchSaveMarkerFile, are made visible by
                     // the "markerinterpol" layout and have to be hidden explicitly here.
                     for (TImportControl* c : {&d.CalcMarkerInc, &d.FixEndCoordinate, &d.BatchSaveMarkerFile})
                       c->Visible = false;
                     Option("MarkerInterpolUpdatePicks").Visible = false;
                   }}});
}

void AddInterpolationSteps(std::map<std::string, TStepHandler>& steps,
                           std::map<std::string, TOptionHandler>& options) {
  // The keys are the names under which steps are looked up and selected, as in the StepChecked and
  // SelectTraceEditStep calls of this file. The three flips and exchanges without parameters share
  // one handler.
  steps.insert({{"TraceResampling", TraceResamplingClick},
                {"YFlipProfile", ResetOnlyClick},
                {"XFlipProfile", ResetOnlyClick},
                {"XYExchange", ResetOnlyClick},
                {"ResortFileHeader", ResortFileHeaderClick},
                {"ResortGroup", ResortGroupClick},
                {"MakeEquidistantTraces", MakeEquidistantTracesClick},
                {"Traceinterpol3DFile", Traceinterpol3DFileClick},
                {"XFlip3DFile", XFlip3DFileClick},
                {"markerinterpol", MarkerinterpolClick},
                {"Create_3D_Ensembles", Create3DEnsemblesClick},
                {"Shift3DFile", Shift3DFileClick},
                {"YoYoSection", YoYoSectionClick},
                {"FixProfileLength", FixProfileLengthClick},
                {"FileSplit", FileSplitClick},
                {"CorridorStack", CorridorStackClick}});
  // Each entry writes a changed control back into its slot, and must use the same slot and coding
  // as the step handler that restores it on replay. The two trace-marker boxes each recompute the
  // whole fix code, as they share one value.
  options.insert({
      {"TraceIncrResamplingRadioGroup", [] { St().StepOption1 = Item("TraceIncrResamplingRadioGroup"); }},
      {"ResortTraceHeaderBox", [] { St().StepOption1 = Item("ResortTraceHeaderBox"); }},
      {"MakeEquidistTracesNoInterpolation",
       [] {
         // Stored first, then the step is selected again, because this box decides whether the
         // field for the stacking bin appears.
         St().StepOption1 = Flag("MakeEquidistTracesNoInterpolation");
         ReselectIf("MakeEquidistantTraces");
       }},
      {"MakeEquidistTracesUseTraceDelays",
       [] { St().StepOption2 = Flag("MakeEquidistTracesUseTraceDelays"); }},
      {"KeepAllDistanceMarkers", [] { St().StepOption1 = Flag("KeepAllDistanceMarkers"); }},
      {"CommentMarker", [] { St().StepOption2 = D().CommentMarker.Checked ? 1 : 0; }},
      {"MarkerExtremaNr", [] { MarkerNumberChange("MarkerExtremaNr", St().StepOption3, 2); }},
      {"MarkerDiffScale", [] { MarkerNumberChange("MarkerDiffScale", St().StepOption4, 5); }},
      {"LastTraceMarker", [] { St().StepFilterValue3 = static_cast<float>(FixCode()); }},
      {"FirstTraceMarker", [] { St().StepFilterValue3 = static_cast<float>(FixCode()); }},
      {"FixEndCoordinate", [] { St().StepFilterValue4 = D().FixEndCoordinate.Checked ? 1 : 0; }},
      {"MarkerInterpolUpdatePicks",
       [] {
         // Kept with the dialog controls and not in a step slot, so the step handlers here neither
         // store nor restore it.
         TraceEditDialogControls.MarkerInterpolUpdatePicks = Option("MarkerInterpolUpdatePicks").Checked;
       }},
      {"RadioGroup2",
       [] {
         // The choice switches between trace count and manual entry, so the step is selected again
         // as if by its button. Outside a replay, the handler then rereads the index and sets the
         // trace count back to 0.
         if (StepChecked("Create_3D_Ensembles"))
           SelectTraceEditStep("Create_3D_Ensembles", TSender::StepButton);
       }},
      {"CorridorStackRadioGroup", [] { St().StepOption1 = Item("CorridorStackRadioGroup"); }},
      {"CorridorStackMuteAbove", [] { St().StepOption2 = Flag("CorridorStackMuteAbove"); }},
      {"CorridorStackDuplicatedTraces",
       [] {
         // Starts from the stored number, not from 0 as on a fresh selection. A conversion error
         // is swallowed here too, so half-typed text raises no message.
         std::int32_t v = St().StepOption3;
         try {
           TextToInteger(Option("CorridorStackDuplicatedTraces").Text, v);
         } catch (const EConvertError&) {
         }
         St().StepOption3 = v;
       }},
      {"CorridorStackUseSameFilenameForVelocityFile",
       [] { St().StepOption4 = 1 - Flag("CorridorStackUseSameFilenameForVelocityFile"); }},
      {"CorridorStackUpgoingFilter", [] { St().StepOption5 = Flag("CorridorStackUpgoingFilter"); }},
  });
}

} // namespace traceedit
