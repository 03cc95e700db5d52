/*
 * Holds the state of the trace edit dialog and turns its events into step parameters and a layout
 * for the checked step. A step handler first enables its fields with TraceEditSetParameterFields
 * or TraceEditRestoreParameterFields, then shows them with RefreshParameterFields and picks the
 * visible boxes with ArrangeStepControls. Typed texts and spin clicks go into StepGlobals and, if
 * wanted, on to the preview trace. StepGlobals is shared by all steps and its option slots change
 * meaning from step to step, so several methods write only while the box they belong to is
 * visible.
 */
#include "procdialogs/TraceEditDialog.h"

#include "analysis2d/SlotLoading.h"
#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/SlotHeader.h"
#include "model/DisplayWindows.h"
#include "model/EditValues.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "procdialogs/DialogVariants.h"
#include "procdialogs/FieldNumbers.h"
#include "procdialogs/TraceEditGrid.h"
#include "procdialogs/TraceEditPreview.h"
#include "procdialogs/TraceEditStepKit.h"
#include "processing/TraceEditShared.h"
#include "signal/DisplayFilters.h"

#include <algorithm>
#include <cmath>

namespace {

TTraceEditDialogState& D() { return TraceEditDialog; }
TTraceEditDialogGlobals& G() { return TraceEditGlobals; }

} // namespace

// ------------------------------------------------------------------ grid

std::string TEditGrid::Cell(std::int32_t col, std::int32_t row) const {
  // Reading outside the grid gives an empty text, so callers need no range check.
  if (row < 0 || row >= RowCount || col < 0 || col >= ColCount) return "";
  return Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

// Writing past the edge enlarges the grid: in a grid of 3 columns and 10 rows, column 4 of row 12
// makes it 5 by 13. Negative indices are ignored.
void TEditGrid::SetCell(std::int32_t col, std::int32_t row, const std::string& text) {
  if (row < 0 || col < 0) return;
  if (row >= RowCount) SetRowCount(row + 1);
  if (col >= ColCount) SetColCount(col + 1);
  Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = text;
}

void TEditGrid::SetRowCount(std::int32_t rows) {
  // At least one row remains, also for 0 or a negative count. Added rows get ColCount empty cells
  // and rows beyond the new end are dropped with their texts.
  RowCount = std::max(rows, 1);
  Cells.resize(static_cast<std::size_t>(RowCount),
               std::vector<std::string>(static_cast<std::size_t>(ColCount)));
}

void TEditGrid::SetColCount(std::int32_t cols) {
  // Each existing row is resized along with the count, because Cell and SetCell check against
  // ColCount and then index the row directly.
  ColCount = std::max(cols, 1);
  for (auto& row : Cells)
    row.resize(static_cast<std::size_t>(ColCount));
}

// -------------------------------------------------------- step buttons

const std::vector<TTraceEditStepButton>& TraceEditStepButtons() {
  // Each entry gives the variant, the control name and the caption. The name is the key for
  // StepButtons and the handler maps. Step names compared elsewhere, such as "energy decay" or
  // "suppress multiples", are spelled like these captions, so a changed caption needs a look at
  // those places. As a local static the table is ready at the first call, even from a constructor
  // that runs during static initialization.
  static const std::vector<TTraceEditStepButton> buttons = {
      {kVariantTraceInterpolation, "TraceResampling", "traceincr-resampling"},
      {kVariantTraceInterpolation, "YFlipProfile", "YFlipProfile"},
      {kVariantTraceInterpolation, "XFlipProfile", "XFlipProfile"},
      {kVariantTraceInterpolation, "ResortFileHeader", "resort-traceheader"},
      {kVariantTraceInterpolation, "ResortGroup", "resort-group"},
      {kVariantTraceInterpolation, "MakeEquidistantTraces", "make equidist.traces"},
      {kVariantTraceInterpolation, "Traceinterpol3DFile", "Traceinterpol-3DFile"},
      {kVariantTraceInterpolation, "XFlip3DFile", "XFlip-3DFile"},
      {kVariantTraceInterpolation, "markerinterpol", "markerinterpol"},
      {kVariantTraceInterpolation, "Create_3D_Ensembles", "create 3D-ensembles"},
      {kVariantTraceInterpolation, "Shift3DFile", "Shift-3DFile"},
      {kVariantTraceInterpolation, "YoYoSection", "Yo-Yo section"},
      {kVariantTraceInterpolation, "FixProfileLength", "fix profile length"},
      {kVariantTraceInterpolation, "FileSplit", "split file"},
      {kVariantTraceInterpolation, "XYExchange", "XY-Exchange"},
      {kVariantTraceInterpolation, "CorridorStack", "VSP corridor stack"},
      {kVariantEditTraces, "InterpolateTraces", "interpolate"},
      {kVariantEditTraces, "ReplaceTraces", "replace"},
      {kVariantEditTraces, "DuplicateTraces", "duplicate"},
      {kVariantEditTraces, "MoveTraces", "move"},
      {kVariantEditTraces, "InsertProfile", "insert profile"},
      {kVariantEditTraces, "ExtractTraces", "extract"},
      {kVariantEditTraces, "CombineProfilesForCMP", "combine files f.CMP"},
      {kVariantEditTraces, "RemoveTraces", "remove"},
      {kVariantEditTraces, "ReverseTraces", "reverse polarity"},
      {kVariantEditTraces, "MergeFiles", "merge files"},
      {kVariantEditTraces, "InsertZeroTraces", "insert zero traces"},
      {kVariantEditTraces, "SetToZeroTraces", "set to zero"},
      {kVariantEditTraces, "RemoveFrontBack", "remove range"},
      {kVariantEditTraces, "MergeFilesInTimeDirection", "merge in timedir."},
      {kVariantEditTraces, "RemoveZeroTraces", "remove zero traces"},
      {kVariantEditTraces, "SwapTraces", "swap 2 timeblocks"},
      {kVariantEditTraces, "RemoveIdleTraces", "remove idle traces"},
      {kVariantGain, "AGCGain", "AGC-Gain"},
      {kVariantGain, "EnergyDecayGain", "energy decay"},
      {kVariantGain, "ApplyGainHeader", "remove header gain"},
      {kVariantGain, "YGainInput", "manual gain (y)"},
      {kVariantGain, "XGainInput", "manual gain (x)"},
      {kVariantGain, "GainscalWindow", "scaled windowgain(x)"},
      {kVariantGain, "TimeDepDeco", "timedependent decon."},
      {kVariantGain, "DistanceDecay", "x-distance decay(db)"},
      {kVariantGain, "GainFunction", "gain function"},
      {kVariantGain, "DivergenceCompensation", "div. compensation"},
      {kVariantGain, "RemoveStripes", "compensate stripes"},
      {kVariantGain, "NormalizeProfiles", "normalize profiles"},
      {kVariantGain, "Normalize3DFile", "normalize 3D-file"},
      {kVariantGain, "TraceNormalize", "trace normalize"},
      {kVariantStaticCorrectionMuting, "StaticCorrection", "static correction"},
      {kVariantStaticCorrectionMuting, "DynamicCorrection", "dynamic correction"},
      {kVariantStaticCorrectionMuting, "muting", "muting"},
      {kVariantStaticCorrectionMuting, "TimeCut", "time cut"},
      {kVariantStaticCorrectionMuting, "MoveStartTime", "move starttime"},
      {kVariantStaticCorrectionMuting, "CorrectMaxPhase", "correct max. phase"},
      {kVariantStaticCorrectionMuting, "Correct2Layers", "correct for 2 layers"},
      {kVariantStaticCorrectionMuting, "PickStaticCorrection", "correct picked phase"},
      {kVariantStaticCorrectionMuting, "CorrectFor3DFile", "correct 3Dtopography"},
      {kVariantStaticCorrectionMuting, "SuppressMultiples", "suppress multiples"},
      {kVariantStaticCorrectionMuting, "CorrectMaxPhaseWithDataWrapping", "corr.max.phase/wrap"},
      {kVariantStaticCorrectionMuting, "SurgicalMuting", "surgical muting"},
      {kVariantFkAnalysisFusion, "FKFilter", "fk filter"},
      {kVariantFkAnalysisFusion, "FKFilterLineParts", "fk filter-lineparts"},
      {kVariantFkAnalysisFusion, "FKSpectrum", "fk spectrum"},
      {kVariantFkAnalysisFusion, "FKAntennaCharact", "fk-antenna char."},
      {kVariantFkAnalysisFusion, "ProjectionFilter3D", "3D-project/reconstr."},
      {kVariantFkAnalysisFusion, "Walsh2DSpectrum", "2D-Walsh spectrum"},
      {kVariantFkAnalysisFusion, "Walsh2DFilter", "2D-Walsh filter"},
      {kVariantFkAnalysisFusion, "SpeckleFilter", "speckle filter"},
      {kVariantFkAnalysisFusion, "FKDispersionCurve", "dispersion curve"},
      {kVariantFkAnalysisFusion, "DataFusion", "data fusion"},
      {kVariantFkAnalysisFusion, "MixProfile", "mix profile"},
  };
  return buttons;
}

namespace {

// Boxes of single steps, used as keys of OtherOptionBoxes. They start hidden, and CommonLayout
// hides them again before each arrangement.
const char* const kOtherOptionBoxes[] = {"MakeEquidistTracesGroupBox",
                                         "MutingGroupBox",
                                         "CorrectionGroupBox",
                                         "CorrectMaxPhaseGroupBox",
                                         "TimeSliceFilter",
                                         "SpeckleRadioGroup",
                                         "ProjectionFilter3DBox",
                                         "FKAntennaCharactBox",
                                         "MoveStartTimeGroupBox",
                                         "PickStaticCorrectionBox",
                                         "SurgicalMuteGroupBox",
                                         "SuppressMultiplesGroupBox",
                                         "MarkerInterpolPanel",
                                         "RadioGroup1",
                                         "RadioGroup2",
                                         "RadioGroup3",
                                         "RadioGroup4",
                                         "DispersionCurveGroupBox",
                                         "ResortTraceHeaderBox",
                                         "FKSpectrumGroupBox1",
                                         "TraceIncrResamplingGroupBox",
                                         "CorridorStackGroupBox",
                                         "Correct3DFileGroupBox",
                                         "DataFusionGroupBox",
                                         "CMPCombineButtonBox",
                                         "MixProfileGroupBox",
                                         "MergeProfileGroupBox",
                                         "MergeTimeDirGroupBox",
                                         "MixProfileWorkingRange"};

void SetCaption(TImportControl& c, const char* caption) { c.Caption = caption; }

} // namespace

// Sets the captions, items and defaults the controls have before any step is chosen. Texts and
// items that depend on the step are set again by the layout functions, so a change here alone may
// not be seen.
TTraceEditDialogState::TTraceEditDialogState() {
  static const char* const groupCaptions[] = {"trace interpolation/resorting", "EditTraces/TraceRanges",
                                              "Gain", "Static corrections/muting", "fk analysis/data-fusion"};
  // The position of a group is its variant number, since ArrangeStepControls compares the index
  // with TraceEditVariant; the captions must keep that order and be as many as the groups.
  for (std::size_t g = 0; g < StepGroups.size(); ++g) {
    StepGroups[g].Caption = groupCaptions[g];
    StepGroups[g].Visible = false;
  }
  for (const TTraceEditStepButton& b : TraceEditStepButtons())
    StepButtons[b.Name].Caption = b.Caption;
  for (const char* name : kOtherOptionBoxes)
    OtherOptionBoxes[name].Visible = false;
  // The option table can name boxes that are not in the list above; the access by name creates
  // them, hidden as well.
  for (const TStepOptionControl& c : TraceEditStepOptionControls()) {
    OtherOptionBoxes[c.Box].Visible = false;
    TImportControl& o = StepOptions[c.Name];
    o.Caption = c.Caption;
    o.Items = c.Items;
    // A control with items starts at the first one, a control without items at -1 for no
    // selection.
    o.ItemIndex = c.Items.empty() ? -1 : 0;
    o.Checked = c.Checked;
    o.Text = c.Text;
  }
  SetCaption(GroupBox1, "Filter parameter");
  FilterChangePercent.Text = "10";
  SetCaption(ApplyFilterParameterChange, "apply on example trace");
  SetCaption(ApplyOnOriginalData, "apply on original data");
  SetCaption(ApplyOnAllShots, "apply on whole line");
  SetCaption(ActualizeProfile, "ActualizeProfile");
  ShowCoordinates.Items = {"x:", "y:"};
  ShowCoordinates1.Items = {"x:", "y:"};
  SetCaption(RemoveMarker, "Remove");
  SetCaption(InsertMarker, "Insert");
  // Insert is the marker mode at the start; TraceEditFormActivate copies the state of this button
  // and of Remove into the globals.
  InsertMarker.Checked = true;
  SetCaption(ChangeMarker, "Change");
  SetCaption(ResetFKPolygon, "reset");
  ResetFKPolygon.Hint = "resets the actual edit input";
  SetCaption(LoadEditValues, "load");
  SetCaption(SaveEditValues, "save");
  SetCaption(LoadPickData, "load pick data");
  SetCaption(MarkerInterpolIgnoreTraceNumbers, "ignore tracenr.");
  SetCaption(MarkerInterpolViewOnly, "view only");
  SetCaption(GetZeroTracesButton, "get 0 traces");
  SetCaption(InterpolateGroups, "generate per.groups");
  SetCaption(GetFactorsFor3DFile, "get factors for 3D-file");
  SetCaption(EditTracesButton, "EditTraces");
  EditTracesButton.Checked = true;
  SetCaption(EditTraceRangesButton, "EditTraceRanges");
  SetCaption(EditTraceButton, "EditTrace");
  SetCaption(AttachSecondProfile, "Attach at end");
  SetCaption(TrueDistanceSecondLine, "use coordinates");
  SetCaption(ReadMarker, "read marker");
  SetCaption(SkipTracesLabel, "skip traces");
  SkipTracesSpinEdit.Hint = "enter the number to be skipped after a marker has been found";
  SetCaption(BatchSaveMarkerFile, "batch save");
  SetCaption(CalcMarkerInc, "calc.markerincr.");
  SetCaption(CommentMarker, "comment marker");
  SetCaption(FirstTraceMarker, "first trace fix");
  SetCaption(LastTraceMarker, "last trace fix");
  SetCaption(FixEndCoordinate, "fix end coordinate");
  SetCaption(UseLineParts, "use line parts");
  SetCaption(ShiftProfileStartCoordinate, "shift start coordinate");
  SetCaption(KeepMarkers, "keep markers");
  UpDown3.Hint = "zoom time axis of the traces";
  UpDown4.Hint = "move trace up and downwards";
  UpDown5.Hint = "move start position of frequency spectrum";
  SetCaption(TraceGroupBox, "trace preview");
  SetCaption(FilterTraceLabel, "reference trace");
  SetCaption(SaveReferenceTrace, "save reference trace");
  UpDown2.Hint = "zoom time axis of the traces";
  UpDown1.Hint = "zoom frequency axis of the spectrum";
  SetCaption(SecondLineGroupBox, "second line");
  SetCaption(LoadSecondLine, "Load");
  SetCaption(Start, "Start");
  SetCaption(Exit, "Close");
  SetCaption(SequenceProcessingCheck, "SequenceProc.");
  SetCaption(CloseAfterProcessing, "close after processing");
  SetCaption(BatchStart, "batch start");
  ProcLabelsMemo.Visible = false;
  SetCaption(GenerateSpectrum, "generate fk-spectrum");
  SetCaption(CancelStop, "cancel/stop");
  FKFilterBox1.Visible = false;
  SetCaption(DistanceRangeGroupBox, "distance range");
  SetCaption(DistanceRangeComplete, "all traces");
  DistanceRangeComplete.Checked = true;
  SetCaption(AGCGainGroupBox, "AGC Gain");
  SetCaption(AGCNormalize, "normalize");
  SetCaption(ScaledWindowGainGroupBox, "scaled window gain");
  SetCaption(FixWindowValue, "fix meanvalue");
  SetCaption(NormalizeProfilesGroupBox, "normalize");
  NormalizeProfilesRadioBox.Items = {"constant normalizing factor", "time-dependent normalizing curve"};
  NormalizeProfilesRadioBox.ItemIndex = 0;
  SetCaption(NormalizeProfilesAllTraces, "all traces");
  NormalizeProfilesAllTraces.Checked = true;
  SetCaption(TimeDecoGroupBox, "timedependent decon.");
  SetCaption(TimeDecoNoiseEdit, "noise(1/10000)");
  TimeDecoNoiseEdit.Text = "10";
  SetCaption(TimeDecoZeroPhase, "zero phase");
  SetCaption(TimeDecoLimit, "limit to 1 per.");
  SetCaption(TimeDecoWindowGroup, "window");
  TimeDecoWindowGroup.Items = {"cos", "sqrt(cos)", "cos-plateau"};
  TimeDecoWindowGroup.ItemIndex = 0;
  SetCaption(DivergenceCompensationRadioGroup, "divergence");
  DivergenceCompensationRadioGroup.Items = {"*t", "*sqrt(t)"};
  DivergenceCompensationRadioGroup.ItemIndex = 0;
  SetCaption(RemoveStripesGroupBox, "compensate stripes");
  SetCaption(RemoveStripesPattern, "pattern");
  RemoveStripesPattern.Items = {"12121212...", "12211221...", "22112211...", "21122111...",
                                "11221112...", "12341234...", "12344321..."};
  RemoveStripesPattern.ItemIndex = 0;
  RemoveStripesDirection.Items = {"x-direction", "y-direction"};
  RemoveStripesDirection.ItemIndex = 0;
  // Placeholders until TraceEditSetParameterFields writes the full sample range of the line for
  // this step.
  RemoveStripesFirstSample.Text = "1";
  RemoveStripesLastSample.Text = "1";
  for (auto* box : {&DistanceRangeGroupBox, &AGCGainGroupBox, &ScaledWindowGainGroupBox,
                    &NormalizeProfilesGroupBox, &TimeDecoGroupBox, &DivergenceCompensationRadioGroup,
                    &RemoveStripesGroupBox, &SecondLineGroupBox, &TraceGroupBox})
    box->Visible = false;
}

// ----------------------------------------------------------- variants

std::size_t TraceEditVariant() { return FirstVariant(TraceEditDialogVariant); }

// Returns the first checked button in the order of the container, or an empty text if none is
// checked. The handlers rely on one button being checked at a time.
std::string CheckedStepButton() {
  for (const auto& [name, control] : D().StepButtons)
    if (control.Checked) return name;
  return "";
}

// Uses find instead of access by name, so asking for an unknown button gives false and adds no
// entry.
bool StepChecked(const std::string& buttonName) {
  const auto it = D().StepButtons.find(buttonName);
  return it != D().StepButtons.end() && it->second.Checked;
}

namespace {

// Compares the step name in StepGlobals, whereas StepChecked looks at the button. Two buttons can
// share one handler that sets different names, so the two tests are not interchangeable.
bool StepIs(const char* name) { return StepGlobals.StepName == name; }

void ShowBox(TImportControl& c, bool visible) { c.Visible = visible; }

// Shows the trace preview and the filter parameters and hides the edit grid; GridLayout is the
// counterpart with grid and parameters but no preview.
void PreviewLayout() {
  auto& d = D();
  d.TraceGroupBox.Visible = true;
  d.EditTraceGroupBox.Visible = false;
  d.GroupBox1.Visible = true;
  d.SecondLineGroupBox.Visible = false;
  d.EditTracesButtonBox.Visible = false;
}

void GridLayout() {
  auto& d = D();
  d.TraceGroupBox.Visible = false;
  d.EditTraceGroupBox.Visible = true;
  d.GroupBox1.Visible = true;
  d.EditTracesButtonBox.Visible = true;
  d.SecondLineGroupBox.Visible = false;
}

// Sets the common starting point, so that nothing shown or renamed for the previous step survives.
// It has to run before the other layout functions, which only state where they differ; run later,
// it would undo them.
void CommonLayout() {
  auto& d = D();
  for (auto* c :
       {&d.EditTraceGroupBox, &d.ControlPanel, &d.ActualizeProfile, &d.LoadSavePanel, &d.RemoveSetPanel})
    c->Visible = true;
  // The marker panel's own controls; the static correction and the muting
  // show the panel with "read marker" alone.
  for (auto* c : {&d.ReadMarker, &d.SkipTracesLabel, &d.SkipTracesSpinEdit, &d.BatchSaveMarkerFile,
                  &d.CalcMarkerInc, &d.CommentMarker, &d.FirstTraceMarker, &d.LastTraceMarker})
    c->Visible = true;
  // Steps that do not allow loading or saving disable these buttons after ArrangeStepControls,
  // because each arrangement enables them here.
  d.LoadEditValues.Enabled = true;
  d.SaveEditValues.Enabled = true;
  d.ReadMarker.Caption = "read marker";
  d.ApplyOnAllShots.Caption = "apply on whole line";
  d.ApplyOnAllShots.Hint = "The actual choosen muting points (starting at trace 1) are periodically repeated "
                           "for the complete line";
  d.GetZeroTracesButton.Caption = "get 0 traces";
  PlotSettings.StripePreviewActive = false;
  // The stripe step alone enables this box again in GainLayout. While it is disabled,
  // StripePreviewFromControls and the spin button ignore its check mark, so a mark left over from
  // the stripe step has no effect on other steps.
  d.ApplyOnOriginalData.Enabled = false;
  for (auto& [name, box] : d.OtherOptionBoxes)
    box.Visible = false;
  for (auto* c : {&d.DistanceRangeGroupBox, &d.AGCGainGroupBox, &d.ScaledWindowGainGroupBox,
                  &d.NormalizeProfilesGroupBox, &d.TimeDecoGroupBox, &d.DivergenceCompensationRadioGroup,
                  &d.RemoveStripesGroupBox, &d.ApplyOnAllShots, &d.InterpolateGroups, &d.GetZeroTracesButton,
                  &d.GetFactorsFor3DFile, &d.MarkerInterpolIgnoreTraceNumbers, &d.MarkerInterpolViewOnly,
                  &d.UseLineParts, &d.ShiftProfileStartCoordinate, &d.KeepMarkers, &d.LoadPickData})
    c->Visible = false;
}

// Picks the layout by the checked gain button; a button without a branch of its own gets the plain
// preview. The distance range is shown first and taken away again for the steps that work without
// it.
void GainLayout() {
  auto& d = D();
  d.ReadMarker.Visible = false;
  d.SkipTracesPanel.Visible = false;
  d.EditSpinTracesBox.Visible = false;
  d.DistanceRangeGroupBox.Visible = true;
  if (StepChecked("AGCGain")) {
    d.AGCGainGroupBox.Visible = true;
    d.ChangeMarker.Enabled = false;
    d.EditSecondProfileButtonBox.Visible = false;
    PreviewLayout();
  } else if (StepChecked("XGainInput")) {
    d.ChangeMarker.Enabled = false;
    d.EditSecondProfileButtonBox.Visible = false;
    GridLayout();
    d.GetFactorsFor3DFile.Caption = "get factors for 3D-file";
    d.GetFactorsFor3DFile.Visible = true;
  } else if (StepChecked("YGainInput")) {
    // The manual y gain hides the filter parameters and the trace preview, and it is the one gain
    // step here that enables the change of markers.
    d.ChangeMarker.Enabled = true;
    d.EditTraceGroupBox.Visible = true;
    for (auto* c : {&d.TraceGroupBox, &d.EditSecondProfileButtonBox, &d.EditTracesButtonBox,
                    &d.EditSpinTracesBox, &d.GroupBox1, &d.SecondLineGroupBox, &d.ActualizeProfile})
      c->Visible = false;
  } else if (StepChecked("NormalizeProfiles") || StepChecked("Normalize3DFile")) {
    PreviewLayout();
    d.NormalizeProfilesGroupBox.Visible = true;
    // The window gain step puts other items into this same radio box, so the items are written on
    // each arrangement and not just in the constructor.
    d.NormalizeProfilesRadioBox.Items = {"constant normalizing factor", "time-dependent normalizing curve"};
    const bool profiles = StepChecked("NormalizeProfiles");
    // The trace range is hidden for a 3D-file, so a range left from the profile step is switched
    // off. UpdateNormalizeRangeControls then stores 0 in StepOption2.
    if (!profiles) d.NormalizeProfilesAllTraces.Checked = true;
    for (auto* c : {&d.NormalizeProfilesAllTraces, &d.NormalizeStartTrace, &d.NormalizeEndTrace})
      c->Visible = profiles;
    d.DistanceRangeGroupBox.Visible = false;
  } else if (StepChecked("GainscalWindow")) {
    d.ScaledWindowGainGroupBox.Visible = true;
    d.NormalizeProfilesGroupBox.Visible = true;
    // The radio box is borrowed from the normalize steps with its own items; the trace range in
    // the same group is hidden.
    d.NormalizeProfilesRadioBox.Items = {"whole profile", "line parts"};
    for (auto* c : {&d.NormalizeProfilesAllTraces, &d.NormalizeStartTrace, &d.NormalizeEndTrace})
      c->Visible = false;
    d.DistanceRangeGroupBox.Visible = false;
    PreviewLayout();
  } else if (StepChecked("TimeDepDeco")) {
    d.TimeDecoGroupBox.Visible = true;
    PreviewLayout();
  } else if (StepChecked("DivergenceCompensation")) {
    d.DivergenceCompensationRadioGroup.Visible = true;
    PreviewLayout();
  } else if (StepChecked("RemoveStripes")) {
    d.RemoveStripesGroupBox.Visible = true;
    d.ApplyOnOriginalData.Enabled = true;
    // CommonLayout has just switched the stripe preview off, so it is taken from the check box
    // again.
    PlotSettings.StripePreviewActive = d.ApplyOnOriginalData.Checked;
    // The stripe step works with an explicit range, so the box is unchecked and the click handler
    // called to enable both trace fields and store their numbers. StepOption8 stays as it is,
    // since the handler leaves it alone for this step.
    d.DistanceRangeComplete.Checked = false;
    TraceEditDistanceRangeCompleteClick();
    PreviewLayout();
  } else {
    PreviewLayout();
  }
}

// The parts of the other variants' layouts that do not depend on their
// steps; the steps add their own boxes.
void OtherVariantLayout(std::size_t variant) {
  auto& d = D();
  switch (variant) {
  case kVariantTraceInterpolation:
    d.GroupBox1.Visible = true;
    d.ReadMarker.Visible = true;
    d.SkipTracesPanel.Visible = true;
    // Among the layouts here the interpolation variant alone shows this control, and CommonLayout
    // does not touch it, so ShowTopographyReader hides it itself.
    d.FixEndCoordinate.Visible = true;
    d.ChangeMarker.Enabled = false;
    for (auto* c : {&d.EditTracesButtonBox, &d.EditSecondProfileButtonBox, &d.TraceGroupBox,
                    &d.EditSpinTracesBox, &d.SecondLineGroupBox})
      c->Visible = false;
    d.EditTracesButton.Checked = true;
    break;
  case kVariantEditTraces:
    d.ChangeMarker.Enabled = false;
    for (auto* c : {&d.ReadMarker, &d.SkipTracesPanel, &d.GroupBox1, &d.TraceGroupBox, &d.EditSpinTracesBox})
      c->Visible = false;
    d.EditTraceGroupBox.Visible = true;
    // The buttons for editing the second profile belong to "insert profile" alone within this
    // variant.
    d.EditSecondProfileButtonBox.Visible = StepChecked("InsertProfile");
    d.EditTracesButtonBox.Visible = true;
    break;
  // Both variants show the edit grid together with the filter parameters. SkipTracesPanel is
  // hidden here, and the static correction and the muting bring it back through their additions.
  case kVariantStaticCorrectionMuting:
  case kVariantFkAnalysisFusion:
    d.ChangeMarker.Enabled = false;
    for (auto* c : {&d.SkipTracesPanel, &d.EditSpinTracesBox, &d.TraceGroupBox, &d.EditSecondProfileButtonBox,
                    &d.EditTracesButtonBox, &d.SecondLineGroupBox})
      c->Visible = false;
    d.EditTraceGroupBox.Visible = true;
    d.GroupBox1.Visible = true;
    break;
  default:
    break;
  }
}

// The boxes of the checked step's own option controls, the second-line box
// of the steps that take a second line, and the two phases of the fk and
// Walsh filters.
void StepOptionLayout() {
  // Runs after the variant layout, which hides the second-line box; in the reverse order the steps
  // below would lose it. Without a checked button the step name is empty and none of the
  // comparisons match.
  auto& d = D();
  const std::string step = CheckedStepButton();
  for (const std::string& box : TraceEditStepOptionBoxes(step))
    d.OtherOptionBoxes[box].Visible = true;
  for (const char* second : {"ReplaceTraces", "InsertProfile", "CombineProfilesForCMP", "MergeFiles",
                             "MergeFilesInTimeDirection", "MixProfile", "DataFusion"})
    if (step == second) d.SecondLineGroupBox.Visible = true;
  // Before the spectrum is generated FKFilterBox1 is shown, afterwards FKSpectrumGroupBox1. For
  // other steps both are hidden, whatever FkSpectrumGenerated says.
  const bool twoPhase = step == "FKFilter" || step == "FKFilterLineParts" || step == "Walsh2DFilter";
  const bool generated = twoPhase && G().FkSpectrumGenerated;
  d.FKFilterBox1.Visible = twoPhase && !generated;
  d.OtherOptionBoxes["FKSpectrumGroupBox1"].Visible = generated;
  // Item 5 of the input choice has no use for range and tapers, so these four controls are hidden
  // for it and shown for the other items.
  const bool noise = d.StepOptions["FKSpectrumInput"].ItemIndex == 5;
  for (const char* c :
       {"FKSpectrumFilterRange", "FKSpectrumTaper", "FKSpectrumTaperFEdit", "FkSpectrumTaperkEdit"})
    d.StepOptions[c].Visible = !noise;
}

} // namespace

// Builds the layout from general to special: common state, variant, options of the step, then its
// registered addition. Each stage may override the one before, so the order must stay. Handlers
// that set a control against the layout have to do it after this call.
void ArrangeStepControls() {
  auto& d = D();
  CommonLayout();
  const std::size_t variant = TraceEditVariant();
  for (std::size_t g = 0; g < d.StepGroups.size(); ++g) {
    d.StepGroups[g].Visible = g == variant;
    d.StepGroups[g].Enabled = g == variant;
  }
  if (variant == kVariantGain)
    GainLayout();
  else
    OtherVariantLayout(variant);
  StepOptionLayout();
  // A step without a registered addition, or no checked step at all, gives a null pointer and is
  // passed over.
  if (const auto* additions = traceedit::StepLayoutAdditions(CheckedStepButton())) (*additions)();
  // Follows the final visibility, so it comes after the additions. UpdateNormalizeRangeControls is
  // last for the same reason, as it tests whether its box is visible.
  d.TraceGroupBox.Enabled = d.TraceGroupBox.Visible;
  UpdateNormalizeRangeControls();
}

void UpdateNormalizeRangeControls() {
  auto& d = D();
  // StepOption2 has other meanings in other steps, for example the time correction of the max.
  // phase, so it is written only while the normalize box is shown.
  if (!d.NormalizeProfilesGroupBox.Visible) return;
  const bool all = d.NormalizeProfilesAllTraces.Checked;
  // 0 stands for all traces, 1 for the range in the two trace fields, which can be typed in only
  // in that case.
  StepGlobals.StepOption2 = all ? 0 : 1;
  d.NormalizeStartTrace.Enabled = !all;
  d.NormalizeEndTrace.Enabled = !all;
}

void ResetTraceEditStepsChecked() {
  // A step name means that a step is in use, and its button must stay checked. Only without a name
  // are the buttons cleared, together with the name of the second file.
  if (!StepGlobals.StepName.empty()) return;
  for (auto& [name, control] : D().StepButtons)
    control.Checked = false;
  D().SecondFileNameLabel.Caption.clear();
}

// Copies the values from StepGlobals into the texts and writes nothing back. All four fields are
// filled, also those the step does not use, so texts cleared by a reset do not stay empty once
// this runs.
void ShowStepValues() {
  auto& d = D();
  const TStepGlobals& s = StepGlobals;
  for (int k = 1; k <= 4; ++k)
    d.FilterEdits[static_cast<std::size_t>(k - 1)].Text = platform::FormatGeneral(s.StepFilterValue(k), 7);
  const std::string trace = std::to_string(G().ReferenceTraceNumber);
  d.TraceNumberSpinEdit.Text = trace;
  d.TraceNumberSpinEdit1.Text = trace;
  d.ProcessingLabelSpinEdit.Text = std::to_string(s.ProcessingLabel);
  // The field shows StepOption1 for each step, also where that option is not a number of traces to
  // skip.
  d.SkipTracesSpinEdit.Text = std::to_string(s.StepOption1);
}

// Turns a pixel of the plot into position and time by the scale of window 1. With a start of 10, a
// left margin of 50 and 0.1 per pixel, x = 250 gives 10 + 200 * 0.1 = 30.
void SetTraceEditClickFromPixel(int x, int y) {
  const TDisplayWindows& w = DisplayWindows;
  const double position =
      w.WindowDistanceStart[1] + (x - w.AxisMarginLeft) * static_cast<double>(w.WindowXPerPixel[1]);
  const double time =
      w.WindowTimeStart[1] + (y - w.AxisMarginTop) * static_cast<double>(w.WindowYPerPixel[1]);
  // Trace 1 is the answer when the trace increment is 0, which would otherwise be a division by
  // zero, and also for a click left of the profile start.
  std::int32_t trace = 1;
  if (Header.TraceIncrement != 0)
    trace =
        std::max(platform::Round32Plus((position - ProfileRange.ProfileStart) / Header.TraceIncrement, 1), 1);
  SetTraceEditClick(trace, static_cast<float>(position), static_cast<float>(time));
}

// A single click is a range whose first and last trace are the same.
void SetTraceEditClick(std::int32_t trace, float position, float time) {
  SetTraceEditClick(trace, trace, position, time);
}

// The first trace becomes the reference trace shown in the spin edits, the last one goes into
// ClickedTraceNumber; the order of the two numbers is not checked.
void SetTraceEditClick(std::int32_t firstTrace, std::int32_t lastTrace, float position, float time) {
  G().ReferenceTraceNumber = firstTrace;
  G().ClickedTraceNumber = lastTrace;
  G().ClickedPosition = position;
  G().ClickedTime = time;
}

// ---------------------------------------------------------- life cycle

void TraceEditFormCreate() {
  // Clears name, label, all eight options and all four values, so nothing from an earlier use of
  // the shared StepGlobals reaches the dialog. The empty name also lets ResetTraceEditStepsChecked
  // uncheck the buttons later.
  TStepGlobals& s = StepGlobals;
  s.StepName.clear();
  s.ProcessingLabel = 0;
  for (int k = 1; k <= 8; ++k)
    s.StepOption(k) = 0;
  for (int k = 1; k <= 4; ++k)
    s.StepFilterValue(k) = 0;
  auto& d = D();
  d.DistanceRangeComplete.Checked = true;
  // Traces count from 1. The number must be set before ShowStepValues, which writes it into both
  // trace fields.
  G().ReferenceTraceNumber = 1;
  for (std::size_t k = 0; k < 4; ++k) {
    d.FilterEdits[k].Enabled = false;
    d.FilterLabels[k].Enabled = false;
    d.FilterLabels[k].Caption.clear();
  }
  ShowStepValues();
  // All five preview scales start at 0, so no scale or origin from an earlier preview is left.
  for (std::size_t k = 0; k < 5; ++k) {
    TTraceImageScale& v = TracePreview.TraceImageScales[k];
    v.XUnitsPerPixel = v.YUnitsPerPixel = v.XOriginValue = v.YOriginValue = v.XOriginPixel = v.YOriginPixel =
        0;
  }
}

// Sets up the grid with headings in row 0, running numbers 1 to 9 in column 0 and "0" in the
// remaining cells. Values from an earlier showing are overwritten.
void TraceEditFormShow() {
  TEditGrid& g = D().StringGrid1;
  g.SetColCount(3);
  g.SetRowCount(10);
  g.SetCell(1, 0, "trace nr.");
  g.SetCell(2, 0, "marker inc.");
  for (int r = 1; r <= 9; ++r) {
    g.SetCell(0, r, std::to_string(r));
    for (int c = 1; c < g.ColCount; ++c)
      g.SetCell(c, r, "0");
  }
  g.FirstColumnWidth = 35;
  // A step chosen before the dialog is shown (the fk menu item chooses
  // "fk filter") keeps the headings of its grid.
  if (!CheckedStepButton().empty()) ResetEditGrid(false);
}

// Brings the dialog up to date each time it becomes active: the header of the loaded line first,
// then layout and marker modes, and at the end the texts and the preview, which build on all of
// these.
void TraceEditFormActivate(TTraceEditSender sender) {
  auto& d = D();
  // The header is read again because the following steps use its values; without a loaded line the
  // present header stays.
  if (!Header.DataFileNames[1].empty()) LoadFileHeaderOfSlot(1);
  ArrangeStepControls();
  ResetTraceEditStepsChecked();
  // The modes are taken from the buttons, so the globals match what the dialog shows even if they
  // were changed while it was inactive.
  G().MarkerRemoveMode = d.RemoveMarker.Checked;
  G().MarkerInsertMode = d.InsertMarker.Checked;
  d.Image9View.Visible = true;
  d.FilterTraceLabel.Visible = true;
  d.ActualizeProfile.Visible = true;
  d.TraceNumberSpinEdit.Visible = true;
  // Only an activation from the data window brings a clicked point; for other senders the
  // reference trace stays.
  if (sender == TTraceEditSender::DataAnalysis) TakeClickedPoint();
  if (StepChecked("markerinterpol")) UpdateCumulativeMarkers();
  // The hook may be unset, in which case the sequence window is left as it is.
  if (const auto& show = TraceEditDialogHooks.ShowSequenceWindow) show(d.SequenceProcessingCheck.Checked);
  ShowStepValues();
  ShowPreviewTrace(G().ProcessingAbort);
  StepGlobals.StepDialogCode = 10;
}

void TraceEditExitClick() {
  // Forgets the generated spectrum, so that the filter starts again with the phase of generating
  // it when the dialog is next used.
  if (StepChecked("FKFilter") || StepChecked("FKFilterLineParts")) {
    G().FkSpectrumGenerated = false;
    G().FkSpectrumShown = false;
  }
  // The edit values belong to the step just left; clearing them keeps them from being applied by
  // the next one. The closing hook comes last, after the state is cleaned up.
  ClearEditValueTable();
  if (const auto& show = TraceEditDialogHooks.ShowSequenceWindow) show(false);
  if (const auto& close = TraceEditDialogHooks.CloseDialog) close();
}

void TraceEditFormClose() {
  if (G().YGainManualExists && TraceEditDialogHooks.ShowYGainManual)
    TraceEditDialogHooks.ShowYGainManual(false);
  // The stripe preview changes the plot of the data window, so the flag must not outlive the
  // dialog that controls it.
  PlotSettings.StripePreviewActive = false;
  // "update actual picks" asks for one run of the dialog; a later flow must
  // not find it set and write over the shown line's picks.
  traceedit::Option("MarkerInterpolUpdatePicks").Checked = false;
  TraceEditDialogControls.MarkerInterpolUpdatePicks = false;
}

// ---------------------------------------------------- parameter fields

namespace {

// A text of an edit as a number; a text that is not one is reported through
// the dialog facade and the old value stays. A text still being typed ("",
// "-", "1e") is no number yet.
bool TextToValue(const std::string& text, float& value) { return TakeTypedValue(text, value); }

// Turns the conversion error into false, so a text that is no integer is passed over without a
// message. Callers use the value only after true.
bool TextToInt(const std::string& text, std::int32_t& value) {
  try {
    TextToInteger(text, value);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

// For the energy decay the first value scales a curve, which is computed anew whenever that value
// changes. The scale is handed over as a local copy, so StepFilterValue1 keeps the number the user
// entered.
void FieldSideEffects(int field) {
  TStepGlobals& s = StepGlobals;
  if (field == 1 && StepIs("energy decay")) {
    float scale = s.StepFilterValue1;
    if (!Header.DataFileNames[1].empty()) ComputeEnergyDecayCurve(Header.DataFileNames[1], scale);
  }
}

void StripePreviewFromControls() {
  const auto& d = D();
  // Both tests are needed: the check mark can remain from the stripe step, while the layout
  // enables the box for that step alone.
  if (!d.ApplyOnOriginalData.Checked || !d.ApplyOnOriginalData.Enabled) return;
  // The flag is set before the reset of the plot, so the reset already finds the new state.
  PlotSettings.StripePreviewActive = StepChecked("RemoveStripes") && d.ApplyOnOriginalData.Checked;
  Reset1Click(TDataAnalysisSender::SpeedButton6);
}

} // namespace

void Filter1EditEnter(int field) {
  // At most one field has the focus, so all marks are cleared first. A number outside 1 to 4
  // leaves none marked.
  G().FilterEditFocused.fill(false);
  if (field >= 1 && field <= 4) G().FilterEditFocused[static_cast<std::size_t>(field - 1)] = true;
}

// The text is kept exactly as typed, also while it is no number yet, but the step value changes
// only when it can be read. So typing "-5" keeps the old value at "-" and takes -5 at the next
// key.
void Filter1EditChange(int field, const std::string& text) {
  if (field < 1 || field > 4) return;
  D().FilterEdits[static_cast<std::size_t>(field - 1)].Text = text;
  float value = StepGlobals.StepFilterValue(field);
  if (TextToValue(text, value)) {
    StepGlobals.StepFilterValue(field) = value;
    FieldSideEffects(field);
    if (D().ApplyFilterParameterChange.Checked) ShowPreviewTrace(G().ProcessingAbort);
  }
  StripePreviewFromControls();
}

// Normally changes the value by the given percentage: with 10, a value of 100 goes up to 110 or
// down to 90, and 0 stays 0. An unreadable percentage counts as 0 and leaves such values
// unchanged. The new value goes straight into StepGlobals.
void TraceEditSpinButtonClick(int field, bool up) {
  if (field < 1 || field > 4) return;
  auto& d = D();
  PlotSettings.StripePreviewActive = StepChecked("RemoveStripes") && d.ApplyOnOriginalData.Checked;
  float percent = 0;
  if (!TextToValue(d.FilterChangePercent.Text, percent)) percent = 0;
  float& v = StepGlobals.StepFilterValue(field);
  const float factor = up ? 1 + percent / 100 : 1 - percent / 100;
  // These fields hold counts, so they move by 1. The test uses the step name and the field number
  // together, because the same field is a time or a velocity in other steps.
  const bool counted = (field == 3 && (StepIs("suppress multiples") || StepIs("normalize profiles"))) ||
                       (field == 4 && (StepIs("correct max. phase") || StepIs("corr.max.phase/wrap") ||
                                       StepIs("normalize profiles")));
  // Below 1 a further step down scales field 3 instead of subtracting 1, so it does not become
  // negative: 1.5 goes to 0.5 and then, with 10 percent, to 0.45, while 0 stays 0.
  if (counted && field == 3 && !up && v < 1)
    v = v * factor;
  else if (counted)
    v += up ? 1.0f : -1.0f;
  else
    v = v * factor;
  FieldSideEffects(field);
  ShowStepValues();
  if (d.ApplyFilterParameterChange.Checked) ShowPreviewTrace(G().ProcessingAbort);
  if (d.ApplyOnOriginalData.Checked && d.ApplyOnOriginalData.Enabled)
    Reset1Click(TDataAnalysisSender::SpeedButton6);
}

// Prepares the fields for a newly chosen step. With reset all four values become 0, also those in
// use, so callers set their defaults afterwards. Without reset values and texts stay and only the
// enabled state changes, but the trace range is set to the whole line in both cases.
void TraceEditSetParameterFields(TTraceEditSender sender, bool use1, bool use2, bool use3, bool use4,
                                 bool reset) {
  auto& d = D();
  TStepGlobals& s = StepGlobals;
  const std::array<bool, 4> use{use1, use2, use3, use4};
  for (std::size_t k = 0; k < 4; ++k) {
    d.FilterEdits[k].Enabled = use[k];
    d.FilterLabels[k].Enabled = use[k];
    s.StepFilterValueShown[k] = use[k];
  }
  if (reset) {
    for (std::size_t k = 0; k < 4; ++k) {
      if (use[k]) continue;
      d.FilterLabels[k].Caption.clear();
      d.FilterEdits[k].Text.clear();
      d.FilterEdits[k].Hint.clear();
    }
    for (int k = 1; k <= 4; ++k)
      s.StepFilterValue(k) = 0;
    // StepOption8 and the box for all traces belong together for the steps with a distance range,
    // so they are reset as a pair. A step using StepOption8 for something else must store it after
    // this call.
    s.StepOption8 = 0;
    d.DistanceRangeComplete.Checked = true;
  }
  // The texts are written before the click handler is called, because it copies them into
  // StepOption3 and StepOption4 when the range is visible.
  d.DistanceRangeFirstTrace.Text = "1";
  d.DistanceRangeLastTrace.Text = std::to_string(Header.TraceCount);
  TraceEditDistanceRangeCompleteClick();
  // The stripe step also needs a sample range, which starts as the whole trace.
  if (StepChecked("RemoveStripes")) {
    d.RemoveStripesFirstSample.Text = "1";
    d.RemoveStripesLastSample.Text = std::to_string(Header.SamplesPerTrace);
    RemoveStripesFirstSampleChange();
  }
  (void)sender;
}

// Counterpart of TraceEditSetParameterFields for stored steps: it sets which fields are enabled
// and leaves values, labels and options as they are.
void TraceEditRestoreParameterFields(TTraceEditSender sender, bool use1, bool use2, bool use3, bool use4) {
  auto& d = D();
  const std::array<bool, 4> use{use1, use2, use3, use4};
  for (std::size_t k = 0; k < 4; ++k) {
    d.FilterEdits[k].Enabled = use[k];
    d.FilterLabels[k].Enabled = use[k];
    StepGlobals.StepFilterValueShown[k] = use[k];
  }
  // The options are read as a trace range only if the range box is visible, since steps without it
  // store other things there; the static correction, for one, uses StepOption3 for its trace delay
  // box.
  if (sender == TTraceEditSender::SequenceProcessing && d.DistanceRangeGroupBox.Visible) {
    d.DistanceRangeFirstTrace.Text = std::to_string(StepGlobals.StepOption3);
    d.DistanceRangeLastTrace.Text = std::to_string(StepGlobals.StepOption4);
    // 1 marks a partial range and unchecks the box, in line with what
    // TraceEditDistanceRangeCompleteClick stores.
    d.DistanceRangeComplete.Checked = StepGlobals.StepOption8 != 1;
  }
}

void RefreshParameterFields() {
  auto& d = D();
  // The hint is held by the edit and copied, so label and edit show the same one.
  for (std::size_t k = 0; k < 4; ++k)
    d.FilterLabels[k].Hint = d.FilterEdits[k].Hint;
  ShowStepValues();
  std::string prompt;
  // A prompt is needed only if the grid can really be seen, which takes both the grid and its box.
  // Otherwise the empty prompt clears the one of the previous step.
  if (d.StringGrid1.Visible && d.EditTraceGroupBox.Visible)
    prompt = d.EditTraceRangesButton.Checked ? "Choose zoom range in primary line"
                                             : "Choose single trace in primary line";
  DataAnalysisState.Controls.WorkingInfo = prompt;
  if (const auto& set = TraceEditDialogHooks.SetWorkingInfo) set(prompt);
}

// Sets the marker controls enabled or disabled but not visible or hidden; visibility is the task
// of the layout. A later ArrangeStepControls can enable them again through a step addition.
void SetMarkerControls(bool markerControls, bool gridVisible, bool singleTracesOnly) {
  auto& d = D();
  d.ReadMarker.Enabled = markerControls;
  d.SkipTracesLabel.Enabled = markerControls;
  d.SkipTracesSpinEdit.Enabled = markerControls;
  d.StringGrid1.Visible = gridVisible;
  // Trace ranges are deselected as well as locked, otherwise a range mode chosen earlier would
  // stay active. Unlocking leaves the present choice alone.
  if (singleTracesOnly) {
    d.EditTracesButton.Checked = true;
    d.EditTraceRangesButton.Checked = false;
    d.EditTraceRangesButton.Enabled = false;
  } else {
    d.EditTraceRangesButton.Enabled = true;
  }
}

void TraceEditDistanceRangeCompleteClick() {
  auto& d = D();
  d.DistanceRangeFirstTrace.Enabled = !d.DistanceRangeComplete.Checked;
  d.DistanceRangeLastTrace.Enabled = !d.DistanceRangeComplete.Checked;
  // The range is offered to all gain steps and to two steps of the static corrections. GainLayout
  // hides it again for the normalize and window gain steps.
  d.DistanceRangeGroupBox.Visible =
      TraceEditVariant() == kVariantGain || StepChecked("SurgicalMuting") || StepChecked("SuppressMultiples");
  // Leaving here protects StepOption3, 4 and 8, which steps without a range use for their own
  // settings.
  if (!d.DistanceRangeGroupBox.Visible) return;
  TStepGlobals& s = StepGlobals;
  // The stripe step is excepted, so its StepOption8 is not overwritten by the state of this box.
  if (!StepChecked("RemoveStripes")) s.StepOption8 = d.DistanceRangeComplete.Checked ? 0 : 1;
  DistanceRangeTraceChange();
  if (d.ApplyOnOriginalData.Checked && d.ApplyOnOriginalData.Enabled) {
    // The flag is set before the plot is reset, as in StripePreviewFromControls.
    PlotSettings.StripePreviewActive = StepChecked("RemoveStripes");
    Reset1Click(TDataAnalysisSender::SpeedButton6);
  }
}

// Copies the two trace fields into StepOption3 and StepOption4. Each is taken by itself: if one
// text is no integer, its stored number stays while the other is still updated.
void DistanceRangeTraceChange() {
  auto& d = D();
  if (!d.DistanceRangeGroupBox.Visible) return;
  std::int32_t first = StepGlobals.StepOption3, last = StepGlobals.StepOption4;
  if (TextToInt(d.DistanceRangeFirstTrace.Text, first)) StepGlobals.StepOption3 = first;
  if (TextToInt(d.DistanceRangeLastTrace.Text, last)) StepGlobals.StepOption4 = last;
}
