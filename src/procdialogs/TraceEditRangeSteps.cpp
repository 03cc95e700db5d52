// The steps of the group "EditTraces/TraceRanges": traces and ranges picked
// in the 2D window edited, the primary line combined with a second line or
// with secondary lines, and ranges, zero and idle traces removed.
#include "procdialogs/TraceEditStepKit.h"

#include "model/StepGlobals.h"
#include "procdialogs/TraceEditGrid.h"

namespace traceedit {

namespace {

// Serves a whole group of editing steps from one table, keyed by the name of the step's button.
// The two functions at the end register the handlers: a layout handler shows, hides and renames
// controls, and a click handler fills fields, labels, grid and preview. Settings live in
// StepGlobals and the controls in TraceEditDialog; a click copies from one to the other, and a
// replay turns the direction round. No trace is changed here, only the settings and the dialog are
// prepared.
TStepGlobals& St() { return StepGlobals; }
TTraceEditDialogState& D() { return TraceEditDialog; }

// One row of the table. Grid and SingleTraces are handed to SetMarkerControls, while Fields goes
// to TraceEditSetParameterFields.
struct TRangeStep {
  // Index 0 belongs to parameter field 1 and index 3 to field 4. An empty {} in the table leaves
  // all four false, so such a step uses no parameter field.
  std::array<bool, 4> Fields;
  bool Grid;
  bool SingleTraces;
  // Edit-value files may be saved and loaded.
  bool LoadSave;
};

// Built once, on the first call. The callers look up with at(), which throws for an unknown name,
// so a new step needs its row here as well as its name in AddTraceRangeSteps.
const std::map<std::string, TRangeStep>& RangeSteps() {
  static const std::map<std::string, TRangeStep> steps = {
      {"InterpolateTraces", {{true, true, true, true}, true, false, true}},
      {"ReplaceTraces", {{}, true, false, false}},
      {"DuplicateTraces", {{}, true, true, false}},
      {"MoveTraces", {{}, true, true, true}},
      {"InsertProfile", {{}, true, false, false}},
      {"ExtractTraces", {{true, true, true, true}, true, false, true}},
      {"CombineProfilesForCMP", {{}, false, false, false}},
      {"RemoveTraces", {{}, true, false, true}},
      {"ReverseTraces", {{}, true, false, true}},
      {"MergeFiles", {{}, false, false, false}},
      {"InsertZeroTraces", {{}, true, true, true}},
      {"SetToZeroTraces", {{}, true, false, true}},
      {"RemoveFrontBack", {{true, true, true, false}, true, false, false}},
      {"MergeFilesInTimeDirection", {{}, false, false, false}},
      {"RemoveZeroTraces", {{}, false, false, false}},
      {"SwapTraces", {{}, true, false, true}},
      {"RemoveIdleTraces", {{true, false, false, false}, false, false, false}},
  };
  return steps;
}

// The labels have to agree with the Fields flags of the table: RemoveFrontBack, for example, has
// three flags set and three labels. The distance unit is asked for on each call, so the hints
// follow its current value.
void Labels(const std::string& button) {
  const std::string d = Dist();
  if (button == "InterpolateTraces") {
    Label(1, "start distance",
          "enter the start distance for generating the interpolation trace groups in " + d);
    Label(2, "end distance", "enter the end distance for generating the interpolation trace groups in " + d);
    Label(3, "group interval", "enter the interval distance between the single groups in " + d);
    Label(4, "group length", "enter the length of each individual group in " + d);
  } else if (button == "ExtractTraces") {
    const std::string tail = " for generating the extract range from the traceheader coordinates";
    Label(1, "start x-coord.", "enter the start x-coordinate in " + d + tail);
    Label(2, "end x-coord.", "enter the end x-coordinate in " + d + tail);
    Label(3, "start y-coord.", "enter the start y-coordinate in " + d + tail);
    Label(4, "end y-coord.", "enter the end y-coordinate in " + d + tail);
  } else if (button == "RemoveFrontBack") {
    Label(1, "front range", "enter the range to be removed at the beginning of the file in " + d);
    Label(2, "back range", "enter the range to be removed at the end of the file in " + d);
    Label(3, "upd.coord.(0-yes)",
          "enter 0 if the starting and ending coordinates are automatically changed based on the entered "
          "remove ranges");
  } else if (button == "RemoveIdleTraces") {
    Label(1, "max. trace diff.[%]",
          "enter max. trace difference in percentage from the mean trace difference");
  }
}

// With replay the stored options tick the boxes, otherwise the boxes set the options. StepOption3
// has two meanings: KeepMarkers for RemoveTraces and ShiftProfileStartCoordinate for
// ExtractTraces, so it can be read only together with the step.
void OptionBoxes(const std::string& button, bool replay) {
  auto& d = D();
  std::int32_t& o2 = St().StepOption2;
  std::int32_t& o3 = St().StepOption3;
  if (button == "RemoveTraces") {
    // Just the value 1 ticks a box; any other number left in the option clears it.
    if (replay)
      d.UseLineParts.Checked = o2 == 1, d.KeepMarkers.Checked = o3 == 1;
    else
      o2 = d.UseLineParts.Checked ? 1 : 0, o3 = d.KeepMarkers.Checked ? 1 : 0;
  } else if (button == "ReverseTraces") {
    if (replay)
      d.UseLineParts.Checked = o2 == 1;
    else
      o2 = d.UseLineParts.Checked ? 1 : 0;
  } else if (button == "ExtractTraces") {
    if (replay)
      d.UseLineParts.Checked = o2 == 1, d.ShiftProfileStartCoordinate.Checked = o3 == 1;
    else
      o2 = d.UseLineParts.Checked ? 1 : 0, o3 = d.ShiftProfileStartCoordinate.Checked ? 1 : 0;
  }
}

void ShowStepControls(const std::string& button) {
  auto& d = D();
  const TRangeStep& r = RangeSteps().at(button);
  d.LoadEditValues.Enabled = r.LoadSave;
  d.SaveEditValues.Enabled = r.LoadSave;
  // Assigned for every step, not only switched on, so that a box of the step chosen before
  // disappears.
  d.UseLineParts.Visible = button == "RemoveTraces" || button == "ReverseTraces" || button == "ExtractTraces";
  d.KeepMarkers.Visible = button == "RemoveTraces";
  d.ShiftProfileStartCoordinate.Visible = button == "ExtractTraces";
  // Two steps share this box and this button under different captions, so each branch has to set
  // both texts before showing them. Nothing here hides them again for the remaining steps.
  if (button == "InterpolateTraces") {
    d.InterpolateGroups.Caption = "generate per.groups";
    d.GetZeroTracesButton.Caption = "get 0 traces";
    d.InterpolateGroups.Visible = d.GetZeroTracesButton.Visible = true;
  } else if (button == "ExtractTraces") {
    d.InterpolateGroups.Caption = "from xy-tracecoord.";
    d.InterpolateGroups.Hint =
        "if activated the traces to be extracted are automatically taken from the given xy-traceheader range";
    d.GetZeroTracesButton.Caption = "read marker";
    d.InterpolateGroups.Visible = d.GetZeroTracesButton.Visible = true;
  }
  if (button == "ReplaceTraces" || button == "InsertProfile") d.EditSecondProfileButtonBox.Visible = true;
  d.AttachSecondProfile.Visible = d.TrueDistanceSecondLine.Visible = button == "InsertProfile";
  if (button == "RemoveFrontBack") d.StringGrid1.Visible = false;
}

// The order matters: fields and options are set first, then labels and grid follow, and the values
// are shown after the grid was reset. The button must have a row in RangeSteps.
void RangeStepClick(const std::string& button, TSender s) {
  const TRangeStep& r = RangeSteps().at(button);
  const bool replay = Replay(s);
  TraceEditSetParameterFields(s, r.Fields[0], r.Fields[1], r.Fields[2], r.Fields[3], !replay);
  OptionBoxes(button, replay);
  // A fresh choice starts with a limit of 20 percent of the mean trace difference. It is set after
  // the parameter fields, which could otherwise replace it, and before the values are shown; a
  // replay keeps its stored value.
  if (!replay && button == "RemoveIdleTraces") St().StepFilterValue1 = 20;
  Labels(button);
  RefreshParameterFields();
  SetMarkerControls(false, r.Grid || button == "RemoveFrontBack", r.SingleTraces);
  ResetEditGrid(true);
  ShowStepValues();
  // These two steps draw the preview before the controls are arranged, the others at the very end.
  // The flag is tested twice so that each click draws exactly once.
  const bool previewFirst = button == "DuplicateTraces" || button == "InsertZeroTraces";
  if (previewFirst) Preview();
  ArrangeStepControls();
  if (button == "MergeFiles") St().StepOption1 = Item("MergeProfileGroupBox");
  if (button == "MergeFilesInTimeDirection") St().StepOption1 = Item("MergeTimeDirGroupBox");
  ShowYGainManual(false);
  if (!previewFirst) Preview();
}

} // namespace

// The name is copied into the lambda because the handler is called long after the loop variable is
// gone. insert leaves a handler already registered under the same name in place.
void AddTraceRangeLayouts(std::map<std::string, TLayoutHandler>& layouts) {
  for (const auto& [button, step] : RangeSteps())
    layouts.insert({button, [name = button] { ShowStepControls(name); }});
}

// The button is looked up when the handler runs, not when it is registered, so it must already be
// checked by then.
void AddTraceRangeSteps(std::map<std::string, TStepHandler>& steps,
                        std::map<std::string, TOptionHandler>& options) {
  static const char* const names[] = {"InterpolateTraces",     "ReplaceTraces",
                                      "DuplicateTraces",       "MoveTraces",
                                      "InsertProfile",         "ExtractTraces",
                                      "CombineProfilesForCMP", "RemoveTraces",
                                      "ReverseTraces",         "MergeFiles",
                                      "InsertZeroTraces",      "SetToZeroTraces",
                                      "RemoveFrontBack",       "MergeFilesInTimeDirection",
                                      "RemoveZeroTraces",      "SwapTraces",
                                      "RemoveIdleTraces"};
  // The handlers are plain function pointers: one dispatch by the checked
  // button serves the whole group.
  for (const char* n : names)
    steps[n] = [](TSender s) { RangeStepClick(CheckedStepButton(), s); };
  // Keeps the options up to date when a box is changed after the step was chosen. The option
  // numbers have to match those in OptionBoxes, or a replay would tick the wrong box.
  options.insert({
      {"UseLineParts", [] { St().StepOption2 = D().UseLineParts.Checked ? 1 : 0; }},
      {"KeepMarkers", [] { St().StepOption3 = D().KeepMarkers.Checked ? 1 : 0; }},
      {"ShiftProfileStartCoordinate",
       [] { St().StepOption3 = D().ShiftProfileStartCoordinate.Checked ? 1 : 0; }},
      {"MergeProfileGroupBox", [] { St().StepOption1 = Item("MergeProfileGroupBox"); }},
      {"MergeTimeDirGroupBox", [] { St().StepOption1 = Item("MergeTimeDirGroupBox"); }},
  });
}

} // namespace traceedit
