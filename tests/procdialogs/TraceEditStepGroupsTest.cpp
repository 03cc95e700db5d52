// The steps of the interpolation, trace-range, correction and fk groups of
// the trace-editing dialog: name = caption, the fields each enables, the
// defaults of a fresh selection, what a replay keeps, and the option
// encodings of their controls.
#include "procdialogs/TraceEditDialogFixture.h"

#include "procdialogs/CompactPanelFixture.h"

#include "datafile/ProfileRange.h"
#include "model/EditValues.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "processing/TraceEditShared.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace traceeditdialogtest;
using platform::Dialogs;

constexpr float kAny = std::numeric_limits<float>::quiet_NaN();

// One row of the table below. Index 0 of Fields and Values belongs to field 1. Label1 is the
// caption of field 1 with placeholders for units, "[T]", "%V" and "%F", which the loop fills in
// from Header and Settings before it compares.
struct TStepCase {
  std::size_t Variant;
  const char* Button;
  const char* Name;
  std::array<bool, 4> Fields;
  std::array<float, 4> Values;
  const char* Label1;
};

// The helpers work on the global dialog and step state, so whatever one call sets stays until the
// next selection or reset. A fresh selection reads the option controls and writes the step values;
// ReplayStep goes the other way and starts from stored values. That is why the order of setting
// and selecting matters in each case.
class TraceEditStepGroupsTest : public TraceEditDialogTest {
protected:
  void SetUp() override {
    TraceEditDialogTest::SetUp();
    // Clears messages left from the base set-up, so that checks on Dialogs::Shown() count only
    // what the test itself causes.
    Dialogs::Reset();
  }
  // Gives access to the control itself. Tests that need the dialog to react to a changed control
  // call TraceEditOptionClick or select the step afterwards.
  static TImportControl& Opt(const char* name) { return TraceEditDialog.StepOptions[name]; }
  // Takes all four enabled states at once, so a single comparison also catches a field that is
  // wrongly left enabled.
  static std::array<bool, 4> Enabled() {
    std::array<bool, 4> e{};
    for (std::size_t k = 0; k < 4; ++k)
      e[k] = TraceEditDialog.FilterEdits[k].Enabled;
    return e;
  }
  // Writes only the step values, with index 0 going to value 1. After a fresh selection it
  // overrides the defaults; before a replay it plays the part of the stored step.
  static void Values(std::array<float, 4> v) {
    for (int k = 1; k <= 4; ++k)
      StepGlobals.StepFilterValue(k) = v[static_cast<std::size_t>(k - 1)];
  }
  // The sender tells the dialog that the values come from a stored sequence, so most defaults must
  // not overwrite them.
  static void ReplayStep(const char* button) {
    SelectTraceEditStep(button, TTraceEditSender::SequenceProcessing);
  }
};

TEST_F(TraceEditStepGroupsTest, EveryStepOfTheFourGroupsSetsItsNameFieldsAndDefaults) {
  // The sizes can be recognised in the expected defaults: the profile ends at 799 * 0.5 = 399.5,
  // the last sample lies at 511 * 0.25 = 127.75, and the fk ranges run to 800 traces and 512
  // samples.
  MakeInput({.Samples = 512, .Traces = 800, .TraceIncrement = 0.5f, .TimeIncrement = 0.25f});
  // This velocity comes back as the 0.1 default of the steps that take a velocity, such as
  // "fk-antenna char." and "correct 3Dtopography".
  Settings.PlotVelocity = 0.1f;
  const float range = Header.TimeRange;
  // Each row is button, name, enabled fields, default values and caption of field 1. A disabled
  // field can still have a default or a caption: "fk filter-lineparts" enables only field 2 but
  // fills all four values, and "move starttime" labels field 1 without enabling it.
  const TStepCase cases[] = {
      {kVariantTraceInterpolation,
       "TraceResampling",
       "traceincr-resampling",
       {1, 0, 0, 0},
       {0, 0, 0, 0},
       "trace increment"},
      {kVariantTraceInterpolation, "XFlipProfile", "XFlipProfile", {0, 0, 0, 0}, {0, 0, 0, 0}, ""},
      {kVariantTraceInterpolation, "ResortFileHeader", "resort-traceheader", {0, 0, 0, 0}, {0, 0, 0, 0}, ""},
      {kVariantTraceInterpolation,
       "ResortGroup",
       "resort-group",
       {1, 1, 0, 0},
       {0, 0, 0, 0},
       "nr. of traces"},
      {kVariantTraceInterpolation,
       "MakeEquidistantTraces",
       "make equidist.traces",
       {1, 1, 1, 0},
       {0, 0, 399.5f, 0},
       "trace incr."},
      {kVariantTraceInterpolation,
       "XFlip3DFile",
       "XFlip-3DFile",
       {1, 0, 0, 0},
       {1, 0, 0, 0},
       "Flip mode (0,1,2)"},
      {kVariantTraceInterpolation,
       "markerinterpol",
       "markerinterpol",
       {1, 1, 1, 1},
       {0.5f, 0, 0, 0},
       "trace increment"},
      {kVariantTraceInterpolation,
       "Create_3D_Ensembles",
       "create 3D-ensembles",
       {1, 0, 0, 0},
       {0, 0, 0, 0},
       "nr. of traces"},
      {kVariantTraceInterpolation,
       "Shift3DFile",
       "Shift-3DFile",
       {1, 1, 0, 0},
       {1, 0, 0, 0},
       "Shift mode (0,1,2)"},
      {kVariantTraceInterpolation,
       "YoYoSection",
       "Yo-Yo section",
       {1, 1, 1, 1},
       {0, 0, 0, 0},
       "midpoint [METER]"},
      {kVariantTraceInterpolation,
       "FixProfileLength",
       "fix profile length",
       {1, 0, 0, 0},
       {399.5f, 0, 0, 0},
       "profile length [METER]"},
      {kVariantTraceInterpolation, "FileSplit", "split file", {0, 0, 0, 0}, {0, 0, 0, 0}, ""},
      {kVariantTraceInterpolation, "XYExchange", "XY-Exchange", {0, 0, 0, 0}, {0, 0, 0, 0}, ""},
      {kVariantTraceInterpolation,
       "CorridorStack",
       "VSP corridor stack",
       {1, 1, 0, 0},
       {127.75f, 0, 0, 0},
       "corridor width [T]"},
      {kVariantEditTraces, "InterpolateTraces", "interpolate", {1, 1, 1, 1}, {0, 0, 0, 0}, "start distance"},
      {kVariantEditTraces, "ReplaceTraces", "replace", {0, 0, 0, 0}, {0, 0, 0, 0}, ""},
      {kVariantEditTraces, "ExtractTraces", "extract", {1, 1, 1, 1}, {0, 0, 0, 0}, "start x-coord."},
      {kVariantEditTraces, "RemoveFrontBack", "remove range", {1, 1, 1, 0}, {0, 0, 0, 0}, "front range"},
      {kVariantEditTraces,
       "RemoveIdleTraces",
       "remove idle traces",
       {1, 0, 0, 0},
       {20, 0, 0, 0},
       "max. trace diff.[%]"},
      {kVariantEditTraces, "MergeFiles", "merge files", {0, 0, 0, 0}, {0, 0, 0, 0}, ""},
      {kVariantStaticCorrectionMuting,
       "StaticCorrection",
       "static correction",
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       ""},
      {kVariantStaticCorrectionMuting,
       "DynamicCorrection",
       "dynamic correction",
       {1, 1, 0, 0},
       {2, 0, 0, 0},
       "S/R-distance [m]"},
      {kVariantStaticCorrectionMuting,
       "muting",
       "muting",
       {1, 1, 0, 0},
       {0, range, 0, 0},
       "taper window [T]"},
      {kVariantStaticCorrectionMuting,
       "TimeCut",
       "time cut",
       {1, 1, 0, 0},
       {range, 0, 0, 0},
       "max. range [T]"},
      {kVariantStaticCorrectionMuting,
       "MoveStartTime",
       "move starttime",
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       "move time [T]"},
      {kVariantStaticCorrectionMuting,
       "CorrectMaxPhase",
       "correct max. phase",
       {1, 1, 0, 1},
       {0, 0, 0, 0},
       "start window [T]"},
      {kVariantStaticCorrectionMuting,
       "CorrectMaxPhaseWithDataWrapping",
       "corr.max.phase/wrap",
       {1, 1, 0, 1},
       {0, 0, 0, 0},
       "start window [T]"},
      {kVariantStaticCorrectionMuting,
       "Correct2Layers",
       "correct for 2 layers",
       {1, 1, 1, 0},
       {0, 0, 0, 0},
       "min.time [T]"},
      {kVariantStaticCorrectionMuting,
       "PickStaticCorrection",
       "correct picked phase",
       {1, 0, 0, 0},
       {0, 0, 0, 0},
       "target time [T]"},
      {kVariantStaticCorrectionMuting,
       "CorrectFor3DFile",
       "correct 3Dtopography",
       {1, 1, 0, 1},
       {0, 0, 0, 0.1f},
       "x-reference [m]"},
      {kVariantStaticCorrectionMuting,
       "SuppressMultiples",
       "suppress multiples",
       {1, 1, 1, 1},
       {0, 0, 1, 0},
       "time range [T]"},
      {kVariantStaticCorrectionMuting,
       "SurgicalMuting",
       "surgical muting",
       {1, 1, 1, 1},
       {0, 0, 0, 0},
       "taper window [T]"},
      {kVariantFkAnalysisFusion, "FKFilter", "fk filter", {1, 1, 1, 1}, {1, 800, 1, 512}, "first trace"},
      {kVariantFkAnalysisFusion,
       "FKFilterLineParts",
       "fk filter-lineparts",
       {0, 1, 0, 0},
       {1, 800, 1, 512},
       "first trace"},
      {kVariantFkAnalysisFusion, "FKSpectrum", "fk spectrum", {1, 1, 1, 1}, {1, 800, 1, 512}, "first trace"},
      {kVariantFkAnalysisFusion,
       "FKAntennaCharact",
       "fk-antenna char.",
       {1, 0, 0, 0},
       {0.1f, 0, 0, 0},
       "velocity %V"},
      {kVariantFkAnalysisFusion,
       "ProjectionFilter3D",
       "3D-project/reconstr.",
       {1, 1, 1, 1},
       {200, 0.1f, 1.5f, 2},
       "nom.frequ. %F"},
      {kVariantFkAnalysisFusion,
       "Walsh2DSpectrum",
       "2D-Walsh spectrum",
       {1, 1, 1, 1},
       {1, 800, 1, 512},
       "first trace"},
      {kVariantFkAnalysisFusion, "SpeckleFilter", "speckle filter", {1, 1, 0, 0}, {9, 3, 0, 0}, "cell size"},
      {kVariantFkAnalysisFusion,
       "FKDispersionCurve",
       "dispersion curve",
       {1, 1, 1, 1},
       {50, 1000, 10, 600},
       "min. phase velocity"},
      {kVariantFkAnalysisFusion, "DataFusion", "data fusion", {1, 1, 1, 1}, {20, 50, 0, 0}, "damping in db"},
      {kVariantFkAnalysisFusion, "MixProfile", "mix profile", {0, 0, 0, 0}, {0, 0, 0, 0}, ""},
  };
  for (const TStepCase& c : cases) {
    SCOPED_TRACE(c.Button);
    Open(c.Variant);
    // Both header values must be set before the selection, which turns them into defaults: 200 is
    // the nominal frequency of the 3D projection and 2 the distance of "dynamic correction".
    Header.NominalFrequency = 200;
    Header.SRDistance = 2;
    // No row expects a 7, so a value that the selection fails to set or clear shows up as a
    // difference.
    Values({7, 7, 7, 7});
    SelectTraceEditStep(c.Button);
    EXPECT_EQ(StepGlobals.StepName, c.Name);
    EXPECT_EQ(TraceEditDialog.StepButtons[c.Button].Caption, c.Name);
    // A step name may have at most 20 characters. Several names use all of them, for example
    // "3D-project/reconstr.", so a longer wording would fail here.
    EXPECT_LE(StepGlobals.StepName.size(), 20u);
    EXPECT_EQ(Enabled(), c.Fields);
    for (int k = 1; k <= 4; ++k)
      if (!std::isnan(c.Values[static_cast<std::size_t>(k - 1)]))
        EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue(k), c.Values[static_cast<std::size_t>(k - 1)]) << k;
    std::string label = c.Label1;
    // Only the letter between the brackets is replaced, hence at + 1 and length 1: with the unit
    // "ns", "corridor width [T]" becomes "corridor width [ns]".
    if (const auto at = label.find("[T]"); at != std::string::npos)
      label.replace(at + 1, 1, Header.TimeDimension);
    // This placeholder has two characters and no brackets in the table, so the whole of "%V" is
    // replaced by the unit as it stands in Settings.
    if (const auto at = label.find("%V"); at != std::string::npos)
      label.replace(at, 2, Settings.VelocityDimension);
    if (const auto at = label.find("%F"); at != std::string::npos)
      label.replace(at, 2, Header.FrequencyDimension);
    EXPECT_EQ(TraceEditDialog.FilterLabels[0].Caption, label);
    EXPECT_TRUE(TraceEditDialog.StepGroups[c.Variant].Visible);
  }
  // Selecting a step must not raise a message for any row; the text of the last one is printed if
  // it does.
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
}

TEST_F(TraceEditStepGroupsTest, EveryTraceRangeSelectionEmptiesTheTableAndTheGrid) {
  MakeInput({.Traces = 20});
  Open(kVariantEditTraces);
  // Goes through the dialog's own list of buttons, so a button added to this group is tested
  // without a change here.
  for (const TTraceEditStepButton& b : TraceEditStepButtons()) {
    if (b.Group != kVariantEditTraces) continue;
    SCOPED_TRACE(b.Name);
    // Table and grid are filled anew before each selection, since the previous one has emptied
    // them and the check would pass without any effect.
    EditValueTable.EditValueCount = 3;
    TraceEditDialog.StringGrid1.SetCell(1, 1, "5");
    SelectTraceEditStep(b.Name);
    EXPECT_EQ(EditValueTable.EditValueCount, 0);
    EXPECT_EQ(TraceEditDialog.StringGrid1.Cell(1, 1), "");
  }
  // Single traces only for "duplicate", "move" and "insert zero traces".
  SelectTraceEditStep("MoveTraces");
  EXPECT_FALSE(TraceEditDialog.EditTraceRangesButton.Enabled);
  // Row 0 holds the column titles, so this checks the title of column 2 and not a value.
  EXPECT_EQ(TraceEditDialog.StringGrid1.Cell(2, 0), "time [" + Header.TimeDimension + "]");
  SelectTraceEditStep("RemoveTraces");
  EXPECT_TRUE(TraceEditDialog.EditTraceRangesButton.Enabled);
  // This step takes its ranges from fields 1 to 3, so it has no use for the grid.
  SelectTraceEditStep("RemoveFrontBack");
  EXPECT_FALSE(TraceEditDialog.StringGrid1.Visible);
}

TEST_F(TraceEditStepGroupsTest, OptionEncodingsOfTheTraceRangeAndFkGroups) {
  MakeInput({.Traces = 20});
  Open(kVariantEditTraces);
  TraceEditDialog.UseLineParts.Checked = true;
  TraceEditDialog.KeepMarkers.Checked = false;
  // A fresh selection copies the boxes to the step: UseLineParts goes to option 2 and KeepMarkers
  // to option 3.
  SelectTraceEditStep("RemoveTraces");
  EXPECT_EQ(StepGlobals.StepOption2, 1);
  EXPECT_EQ(StepGlobals.StepOption3, 0);
  // Both options are set opposite to the boxes, so the replay has to change both of them to pass.
  StepGlobals.StepOption2 = 0, StepGlobals.StepOption3 = 1;
  ReplayStep("RemoveTraces");
  EXPECT_FALSE(TraceEditDialog.UseLineParts.Checked);
  EXPECT_TRUE(TraceEditDialog.KeepMarkers.Checked);
  Opt("MergeProfileGroupBox").ItemIndex = 4;
  SelectTraceEditStep("MergeFiles");
  // The item index is stored unchanged as option 1. The merge in time direction below uses the
  // same option but reads its own group box.
  EXPECT_EQ(StepGlobals.StepOption1, 4);
  Opt("MergeTimeDirGroupBox").ItemIndex = 1;
  SelectTraceEditStep("MergeFilesInTimeDirection");
  EXPECT_EQ(StepGlobals.StepOption1, 1);
  StepGlobals.StepFilterValue1 = 35;
  ReplayStep("RemoveIdleTraces");
  // A fresh selection would give the default of 20; the replay has to leave the stored 35.
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue1, 35);

  Open(kVariantFkAnalysisFusion);
  Opt("MixProfileGroupBox").ItemIndex = 3;
  SelectTraceEditStep("MixProfile");
  EXPECT_EQ(StepGlobals.StepOption1, 3);
  EXPECT_EQ(StepGlobals.StepOption8, 0);
  EXPECT_TRUE(TraceEditDialog.SecondLineGroupBox.Visible);
  SelectTraceEditStep("DataFusion");
  // A fresh "data fusion" starts with options 4 to 7 cleared, so the 1 found in option 7 below can
  // only come from the click on the bandpass box.
  for (int k = 4; k <= 7; ++k)
    EXPECT_EQ(StepGlobals.StepOption(k), 0) << k;
  Opt("DataFusionBandpass").Checked = true;
  TraceEditOptionClick("DataFusionBandpass");
  EXPECT_EQ(StepGlobals.StepOption7, 1);
  EXPECT_EQ(StepGlobals.StepOption6, 0);
  // A replay of the fk filter keeps its stored range.
  Values({10, 400, 5, 256});
  // The profile has only 20 traces, so a reset to the full range would replace 400 by 20 and the
  // check would notice it.
  ReplayStep("FKFilter");
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue2, 400);
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue4, 256);
  // "fk filter-lineparts" sets its values on every selection.
  ReplayStep("FKFilterLineParts");
  // The 20 is the trace count: in contrast to "fk filter", the replay has overwritten the stored
  // 400 with the full range.
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue2, 20);
}

TEST_F(TraceEditStepGroupsTest, SwitchingEdgeCasesOfTheCorrectionGroup) {
  MakeInput({.Samples = 40, .Traces = 8, .TimeIncrement = 0.5f});
  Open(kVariantStaticCorrectionMuting);
  // "corr.max.phase/wrap" keeps its name when the polarity changes, and
  // "first onset" takes the header's nominal frequency.
  SelectTraceEditStep("CorrectMaxPhaseWithDataWrapping");
  // The frequency changes after the step was selected, so the click on the polarity has to read
  // the header again to arrive at 250.
  Header.NominalFrequency = 250;
  Opt("PolarityRadioGroup").ItemIndex = 2;
  TraceEditOptionClick("PolarityRadioGroup");
  EXPECT_EQ(StepGlobals.StepName, "corr.max.phase/wrap");
  // For this step option 1 stays 0 although item 2 is chosen, so the item index is not simply
  // copied here.
  EXPECT_EQ(StepGlobals.StepOption1, 0);
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue2, 250);
  EXPECT_EQ(TraceEditDialog.FilterLabels[0].Caption, "threshold");
  EXPECT_EQ(TraceEditDialog.FilterLabels[1].Caption, "nom.frequency [" + Header.FrequencyDimension + "]");
  // "manual" enables field 3 as the target time; "auto" shows the mean time.
  Opt("TimeCorrectRadioGroup").ItemIndex = 2;
  // Item 2 is "manual" and item 1 "auto". Field 3 has a caption in both cases, but only the manual
  // time can be typed in.
  TraceEditOptionClick("TimeCorrectRadioGroup");
  EXPECT_TRUE(TraceEditDialog.FilterEdits[2].Enabled);
  EXPECT_EQ(TraceEditDialog.FilterLabels[2].Caption, "target time [" + Header.TimeDimension + "]");
  Opt("TimeCorrectRadioGroup").ItemIndex = 1;
  TraceEditOptionClick("TimeCorrectRadioGroup");
  EXPECT_FALSE(TraceEditDialog.FilterEdits[2].Enabled);
  EXPECT_EQ(TraceEditDialog.FilterLabels[2].Caption, "mean time [" + Header.TimeDimension + "]");
  // "use mean": "yes" leaves field 4 without label, "lineparts" labels it.
  Opt("MeanCorrectRadioGroup").ItemIndex = 1;
  TraceEditOptionClick("MeanCorrectRadioGroup");
  // Field 4 is closed for both items tested here, so only its caption tells "yes" from
  // "lineparts".
  EXPECT_FALSE(TraceEditDialog.FilterEdits[3].Enabled);
  EXPECT_EQ(TraceEditDialog.FilterLabels[3].Caption, "");
  Opt("MeanCorrectRadioGroup").ItemIndex = 2;
  TraceEditOptionClick("MeanCorrectRadioGroup");
  EXPECT_FALSE(TraceEditDialog.FilterEdits[3].Enabled);
  EXPECT_EQ(TraceEditDialog.FilterLabels[3].Caption, "average(traces)");

  // Surgical muting by mute type.
  const struct {
    // Item is the index in the mute type box, and Value2 the default of field 2 after a fresh
    // selection. Item 1 starts with the whole time range, the other two with 0.
    int Item;
    std::array<bool, 4> Fields;
    float Value2;
    const char* Label2;
  } mutes[] = {{1, {1, 1, 1, 0}, Header.TimeRange, "muting window"},
               {3, {1, 1, 1, 1}, 0, "muting window"},
               {0, {1, 1, 1, 1}, 0, "time shift"}};
  for (const auto& m : mutes) {
    SCOPED_TRACE(m.Item);
    Opt("SurgicalMuteGroupBox").ItemIndex = m.Item;
    // The mute type is read during the selection, so selecting the same step again is enough to
    // apply the new item and its defaults.
    SelectTraceEditStep("SurgicalMuting");
    EXPECT_EQ(Enabled(), m.Fields);
    EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue2, m.Value2);
    EXPECT_EQ(TraceEditDialog.FilterLabels[1].Caption,
              std::string(m.Label2) + " [" + Header.TimeDimension + "]");
  }
  // Depends on item 0 being the last row of the loop: only with that type is field 2 a time shift.
  EXPECT_EQ(TraceEditDialog.FilterEdits[1].Hint, "enter a time shift for the lower velocity muting curve");

  // "correct picked phase" with "lowpass" enables only field 2.
  Opt("CorrectPickPhaseRadioGroup").ItemIndex = 1;
  SelectTraceEditStep("PickStaticCorrection");
  // With the first choice of this box, field 1 is the enabled one, as in the table of all steps;
  // the lowpass moves the input to field 2.
  EXPECT_EQ(Enabled(), (std::array<bool, 4>{false, true, false, false}));
  // "use automatic filename" hides the grid of "static correction".
  Opt("StaticCorrectionUseAutomaticName").Checked = true;
  SelectTraceEditStep("StaticCorrection");
  EXPECT_FALSE(TraceEditDialog.StringGrid1.Visible);
  // "move starttime" with "manual input" enables field 1 at the start time.
  Opt("MoveStartTimeGroupBox").ItemIndex = 1;
  SelectTraceEditStep("MoveStartTime");
  EXPECT_TRUE(TraceEditDialog.FilterEdits[0].Enabled);
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue1, static_cast<float>(Header.StartTime));
  // A topography switch to "z-tracecoord." keeps the four values.
  Header.DataType = 3;
  // The data type has to be in the header before the selection, which then sets RadioGroup4 to
  // item 1 by itself.
  SelectTraceEditStep("CorrectFor3DFile");
  EXPECT_EQ(Opt("RadioGroup4").ItemIndex, 1);
  // Written after the selection, because a fresh selection puts its own defaults into all four
  // values. The numbers differ from each other, so a kept value cannot be mistaken for a
  // neighbour.
  Values({1, 2, 3, 4});
  Opt("RadioGroup3").ItemIndex = 1;
  TraceEditOptionClick("RadioGroup3");
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue2, 2);
  EXPECT_FALSE(TraceEditDialog.FilterEdits[0].Enabled);
  EXPECT_FALSE(TraceEditDialog.FilterEdits[1].Enabled);
}

TEST_F(TraceEditStepGroupsTest, InterpolationGroupEdgeCases) {
  MakeInput({.Traces = 20});
  Open(kVariantTraceInterpolation);
  // Both fix boxes give code 3; a replay of 2 checks only "first trace fix".
  TraceEditDialog.LastTraceMarker.Checked = TraceEditDialog.FirstTraceMarker.Checked = true;
  // The code adds up from the two boxes: "first trace fix" alone is 2, both together are 3. The
  // replay has to decode the 2 again and clear the box for the last trace.
  SelectTraceEditStep("markerinterpol");
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue3, 3);
  StepGlobals.StepFilterValue3 = 2;
  ReplayStep("markerinterpol");
  EXPECT_FALSE(TraceEditDialog.LastTraceMarker.Checked);
  EXPECT_TRUE(TraceEditDialog.FirstTraceMarker.Checked);
  // Automatic to manual ensembles: value 1 back to 0 and the grid shown.
  SelectTraceEditStep("Create_3D_Ensembles");
  // A value other than 0 is needed here, otherwise the switch to manual ensembles would have
  // nothing to clear.
  StepGlobals.StepFilterValue1 = 12;
  Opt("RadioGroup2").ItemIndex = 1;
  TraceEditOptionClick("RadioGroup2");
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue1, 0);
  EXPECT_TRUE(TraceEditDialog.StringGrid1.Visible);
  EXPECT_FALSE(TraceEditDialog.FilterEdits[0].Enabled);
  // "no interpolation" keeps the distance range and enables the bin.
  SelectTraceEditStep("MakeEquidistantTraces");
  // The end of the distance range is read before the click, so the check compares it with the
  // value the selection itself had set.
  const float end = StepGlobals.StepFilterValue3;
  Opt("MakeEquidistTracesNoInterpolation").Checked = true;
  TraceEditOptionClick("MakeEquidistTracesNoInterpolation");
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue3, end);
  // Field 4 is closed after a plain selection of this step and opens only with this option.
  EXPECT_TRUE(TraceEditDialog.FilterEdits[3].Enabled);
  EXPECT_EQ(StepGlobals.StepOption1, 1);
  // "XY-Exchange" clears the four values also on replay.
  Values({1, 2, 3, 4});
  // This step uses none of the four values, so even a replay does not keep what was stored.
  ReplayStep("XYExchange");
  for (int k = 1; k <= 4; ++k)
    EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue(k), 0) << k;
  // Marker numbers that are no number fall back to 2 and 5.
  SelectTraceEditStep("markerinterpol");
  TraceEditOptionChange("MarkerExtremaNr", "x");
  // Each of the two inputs has a fallback of its own, 2 for the extrema number and 5 for the
  // difference scale, instead of keeping the previous number or refusing the text.
  EXPECT_EQ(StepGlobals.StepOption3, 2);
  TraceEditOptionChange("MarkerDiffScale", "y");
  EXPECT_EQ(StepGlobals.StepOption4, 5);
}

TEST_F(TraceEditStepGroupsTest, FkInputModesAndTaperWidths) {
  MakeInput({.Samples = 64, .Traces = 32});
  Open(kVariantFkAnalysisFusion);
  SelectTraceEditStep("FKFilter");
  // Both flags are set by hand, so the input modes can be tested as if a spectrum were on display,
  // without computing one.
  TraceEditGlobals.FkSpectrumGenerated = TraceEditGlobals.FkSpectrumShown = true;
  // "random noise suppression": only field 4, "exponential power", 1.
  Opt("FKSpectrumInput").ItemIndex = 5;
  // The expected state differs from the plain filter, which enables all four fields as its range.
  TraceEditOptionClick("FKSpectrumInput");
  EXPECT_EQ(Enabled(), (std::array<bool, 4>{false, false, false, true}));
  EXPECT_EQ(TraceEditDialog.FilterLabels[3].Caption, "exponential power");
  EXPECT_EQ(TraceEditDialog.FilterEdits[3].Text, "1");
  EXPECT_FALSE(Opt("FKSpectrumTaper").Visible);
  // "pos. kx": the half plane of positive wavenumbers as four corners.
  Opt("FKSpectrumInput").ItemIndex = 3;
  TraceEditOptionClick("FKSpectrumInput");
  // ASSERT stops the test here if the table is not filled, as the next check reads its third
  // entry.
  ASSERT_EQ(EditValueTable.EditValueCount, 4);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[2], Header.TraceCount);
  EXPECT_TRUE(Opt("FKSpectrumTaper").Visible);
  // Taper widths: "" and "-" wait, bad text is refused with its message.
  TraceEditOptionChange("FKSpectrumTaperFEdit", "3");
  // The two taper widths are kept apart: this input sets the one for F, the last input of the test
  // the one for K.
  EXPECT_EQ(TraceEditGlobals.FkTaperWidthF, 3);
  // Both texts occur while a number is being typed, so they must neither raise a message nor
  // change the width.
  TraceEditOptionChange("FKSpectrumTaperFEdit", "-");
  TraceEditOptionChange("FKSpectrumTaperFEdit", "");
  EXPECT_TRUE(Dialogs::Shown().empty());
  // Only whole numbers are accepted: "2.5" is not rounded, the width stays at 3 and exactly one
  // message appears.
  TraceEditOptionChange("FKSpectrumTaperFEdit", "2.5");
  EXPECT_EQ(TraceEditGlobals.FkTaperWidthF, 3);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  TraceEditOptionChange("FkSpectrumTaperkEdit", "4");
  EXPECT_EQ(TraceEditGlobals.FkTaperWidthK, 4);
}

// A double click in the sequence window: "fk filter" selects its button,
// runs its handler and shows the spectrum of the line; "fk filter-lineparts"
// only generates the spectrum; a name in no group opens no group.
TEST_F(TraceEditStepGroupsTest, ReplayOfTheFkStepsAndOfANameInNoGroup) {
  MakeInput({.Samples = 16, .Traces = 8});
  // The four values are a stored range inside the small profile: traces 2 to 6 of 8 and samples 1
  // to 16.
  ReplayStepIntoTraceEditDialog(compactpaneltest::Entry("fk filter", 0, {2, 6, 1, 16}));
  EXPECT_TRUE(TraceEditDialog.StepButtons["FKFilter"].Checked);
  EXPECT_TRUE(TraceEditDialog.StepGroups[kVariantFkAnalysisFusion].Visible);
  EXPECT_TRUE(TraceEditGlobals.FkSpectrumShown);
  EXPECT_TRUE(TraceEditGlobals.FkSpectrumGenerated);
  EXPECT_EQ(StepGlobals.StepName, "fk filter");

  // The dialog is global, so it is reset between the replays; a button or group left from the
  // previous one would otherwise affect the checks.
  ResetDialog();
  MakeInput({.Samples = 16, .Traces = 8});
  ReplayStepIntoTraceEditDialog(compactpaneltest::Entry("fk filter-lineparts", 0, {1, 4, 1, 16}));
  EXPECT_TRUE(TraceEditDialog.StepButtons["FKFilterLineParts"].Checked);
  EXPECT_TRUE(TraceEditGlobals.FkSpectrumShown);
  // Its handler did not run: field 2 has no label of its own.
  EXPECT_EQ(TraceEditDialog.FilterLabels[1].Caption, "");

  ResetDialog();
  // An unknown name must pass through without an error and leave the dialog with no group open and
  // no button checked.
  ReplayStepIntoTraceEditDialog(compactpaneltest::Entry("no such step"));
  for (const TImportControl& g : TraceEditDialog.StepGroups)
    EXPECT_FALSE(g.Visible);
  EXPECT_EQ(CheckedStepButton(), "");
}

// "single velocity" on a spectrum of wavenumbers -5..5 and frequencies
// 0..10: two fans closed at the origin, each with the spectrum's corner
// where one line leaves through the top and the other through the side.
TEST_F(TraceEditStepGroupsTest, SingleVelocityFanOnTheSpectrum) {
  // The sizes fit the axes set below: wavenumbers -5 to 5 in steps of 0.5 need 10 / 0.5 + 1 = 21
  // traces, and frequencies 0 to 10 in steps of 1 need 11 samples.
  MakeInput({.Samples = 11, .Traces = 21});
  Open(kVariantFkAnalysisFusion);
  SelectTraceEditStep("FKFilter");
  TraceEditGlobals.FkSpectrumGenerated = TraceEditGlobals.FkSpectrumShown = true;
  // From here the header is rewritten to describe a spectrum: the profile axis becomes the
  // wavenumber and the time axis the frequency. This has to be done before the click, which
  // computes the corners from these values.
  ProfileRange.ProfileStart = -5;
  ProfileRange.ProfileEnd = 5;
  Header.TraceIncrement = 0.5f;
  Header.TimeIncrement = 1;
  Header.StartTime = 0;
  Header.TimeDimension = "HZ";
  StepGlobals.StepFilterValue4 = 1;
  Opt("FKSpectrumInput").ItemIndex = 4;
  TraceEditOptionClick("FKSpectrumInput");
  // Trace numbers count from 1, so trace 1 is wavenumber -5, trace 11 is 0 and trace 21 is 5. Each
  // fan takes five entries, and its last point repeats the first to close it.
  const std::vector<int> traces = {11, 1, 1, 11, 11, 11, 11, 21, 21, 11};
  // The sloping line reaches frequency 5 at wavenumber 5, which is velocity 1, and so leaves
  // through the side. The other line runs straight up at wavenumber 0 to the top at 10. The corner
  // between them is trace 1 or 21 at frequency 10.
  const std::vector<float> times = {0, 5, 10, 10, 0, 0, 10, 10, 5, 0};
  // Must hold before the loop, which reads ten entries from the table.
  ASSERT_EQ(EditValueTable.EditValueCount, 10);
  for (std::size_t i = 0; i < traces.size(); ++i) {
    EXPECT_EQ(EditValueTable.EditValueTraceNumbers[i], traces[i]) << i;
    EXPECT_FLOAT_EQ(EditValueTable.EditValueTimes[i], times[i]) << i;
  }
  // The array counts from 0, so index 3 holds the 1 that was set as step value 4 before the click.
  EXPECT_FLOAT_EQ(TraceEditGlobals.FkFanFilterValues[3], 1);
}

} // namespace
