// The step catalogue of the filter dialog on a fixed synthetic header: what
// every step button names, enables, labels and proposes, the spin buttons,
// the trace range, the processing label and typed values.
#include "FilterDialogFixture.h"

#include "datafile/ProfileRange.h"
#include "processing/TraceStatistics.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using filterdialogtest::FilterDialogProject;
using platform::Dialogs;

// Fixture shared by every test here. It fills the header, the settings and the saved increment
// with fixed numbers, so an expected proposal can be worked out by hand from them. A changed
// number moves the expectations in several tests.
class FilterDialogCatalogue : public FilterDialogProject {
protected:
  // The base project comes first, then the dialog, then the numbers. The tests choose their steps
  // only after this, and a proposal is computed from the header at the moment a step is chosen, so
  // a test may still alter a header field before its first SelectFilterStep.
  void SetUp() override {
    FilterDialogProject::SetUp();
    CreateDialog();
    // A fixed GPR header: 300 traces of 512 samples, 0.1 ns apart.
    Header.TraceCount = 300;
    // 512 samples span 511 intervals, and 511 * 0.1 gives the time range of 51.1 set below. Keep
    // the three numbers consistent.
    Header.SamplesPerTrace = 512;
    Header.TimeIncrement = 0.1f;
    Header.TraceIncrement = 0.05f;
    Header.StartTime = 0;
    Header.TimeRange = 51.1f;
    Header.NominalFrequency = 200;
    Header.TimeDimension = "ns";
    Header.FrequencyDimension = "MHZ";
    Header.DistanceDimension = "METER";
    Settings.VelocityDimension = "m/ns";
    Settings.PlotVelocity = 0.1f;
    // A start other than zero lets a proposed start distance be told from an empty field. The end
    // distance becomes 2 + 299 * 0.05 = 16.95, since 300 traces have 299 gaps.
    ProfileRange.ProfileStart = 2;
    // Equal to Header.TimeIncrement, so a test starts with no resampling pending between the two.
    HeaderState.SavedTimeIncrement = 0.1f;
  }

  // Copies the four numbered values into an array, so that a test can index them from 0 or compare
  // them in one go.
  std::array<float, 4> Values() const {
    return {StepGlobals.StepFilterValue1, StepGlobals.StepFilterValue2, StepGlobals.StepFilterValue3,
            StepGlobals.StepFilterValue4};
  }
};

// Guards the size and the uniqueness of the catalogue: the group sizes add up to 13 + 14 + 10 + 15
// + 15 + 7 = 74. A step that is added or moved needs both the group count and the totals adjusted.
TEST_F(FilterDialogCatalogue, HoldsSeventyFourStepsInSixGroups) {
  const std::array<std::size_t, 6> perGroup = {13, 14, 10, 15, 15, 7};
  std::set<std::string> captions, buttons;
  for (std::size_t g = 0; g < perGroup.size(); ++g)
    EXPECT_EQ(FilterStepsOfGroup(static_cast<TFilterDialogVariantIndex>(g)).size(), perGroup[g]) << g;
  // Sets drop duplicates, so a caption or button used twice leaves fewer than 74 entries. The
  // caption limit is reached exactly by "subtract-mean(dewow)" with its 20 characters.
  for (const TFilterStepRow& row : FilterStepCatalogue()) {
    EXPECT_LE(std::string(row.Caption).size(), 20u) << row.Caption;
    captions.insert(row.Caption);
    buttons.insert(row.Button);
  }
  EXPECT_EQ(captions.size(), 74u);
  EXPECT_EQ(buttons.size(), 74u);
}

// Every button makes its caption the step name, enables its fields and
// stores them as shown flags, from a step chosen before.
TEST_F(FilterDialogCatalogue, EveryStepNamesItselfAndEnablesItsFields) {
  for (const TFilterStepRow& row : FilterStepCatalogue()) {
    if (std::string(row.Caption) == "shaping") continue; // asks for wavelet files
    SCOPED_TRACE(row.Caption);
    // The step chosen before leaves 1 and 512 in the first two values. A step that forgot to clear
    // its unused fields would therefore be caught below instead of passing on zeros that were
    // there already.
    SelectFilterStep("walsh bandpass", TFilterSender::User);
    SelectFilterStep(row.Caption, TFilterSender::User);
    EXPECT_EQ(StepGlobals.StepName, row.Caption);
    EXPECT_EQ(FilterDialog.Controls.CheckedStep, row.Caption);
    EXPECT_EQ(FilterDialog.Controls.FieldEnabled, row.Enabled);
    EXPECT_EQ(StepGlobals.StepFilterValueShown, row.Enabled);
    // The dialog and the predicate have to agree for each step, otherwise the range box would show
    // for a step that ignores it, or be missing for one that uses it.
    EXPECT_EQ(FilterDialog.Controls.RangeVisible, IsTraceRangeStep(row.Caption));
    for (int i = 0; i < 4; ++i) {
      // A disabled field may still carry a proposed value, so zero is demanded only where the row
      // has no default either. The array counts from 0, StepFilterValue from 1.
      if (!row.Enabled[i] && row.Defaults[i] == nullptr) {
        EXPECT_EQ(StepGlobals.StepFilterValue(i + 1), 0.0f) << "field " << i + 1;
      }
    }
  }
}

// One expected proposal. All four values are compared, also those of disabled fields. For labels,
// an empty string demands an empty label, while a null pointer skips the check.
struct TStepCase {
  const char* Step;
  std::array<float, 4> Values;
  std::array<const char*, 4> Labels; // nullptr: not checked
};

TEST_F(FilterDialogCatalogue, ProposesDefaultsAndLabelsWithUnits) {
  // Most numbers follow from the fixture: 51.1 is the time range, 512 the samples per trace, 0.1
  // the time increment or the plot velocity, and 200 the nominal frequency. The dewow window of 5
  // ns is one period at 200 MHz, 1000 / 200. The 5000 MHz of the trace spectrum is the Nyquist
  // frequency, 1 / (2 * 0.1 ns).
  const TStepCase cases[] = {
      // A quarter and four times the nominal frequency of 200.
      {"bandpassbutterworth", {50, 800, 0, 0}, {"lower cutoff [MHZ]", "upper cutoff [MHZ]", nullptr, nullptr}},
      {"notchfilter/frequ.",
       {0, 0, 0, 0},
       {"lower plateau [MHZ]", "lower cutoff [MHZ]", "upper cutoff [MHZ]", "upper plateau [MHZ]"}},
      {"subtract-mean(dewow)", {5, 0, 0, 0}, {"timewindow ns", nullptr, nullptr, nullptr}},
      {"crosscorrelation",
       {0, 51.1f, 1, 0},
       {"start ref.time [ns]", "end ref.time [ns]", "reference trace", nullptr}},
      {"resampling", {0.1f, 0, 0, 0}, {"timeincr. ns", nullptr, nullptr, nullptr}},
      {"walsh bandpass", {1, 512, 0, 0}, {"lower cutoff", "upper cutoff", "lower taper", "upper taper"}},
      {"unwrapping", {1, 32768, 0, 0}, {"scaling factor", "wrapping value", nullptr, nullptr}},
      {"multiplication", {0, 0, 0, 51.1f}, {"mult. value", nullptr, "start time (y)", "end time (y)"}},
      {"trace-spectrum", {0, 51.1f, 0, 5000}, {nullptr, nullptr, nullptr, "max. frequency [MHZ]"}},
      {"add random noise", {20, 200, 0, 0}, {"noise percentage (%)", "nominal freqeuncy", nullptr, nullptr}},
      {"texture attribute", {8, 50, 0, 0}, {"nr. gray levels", "size in samples", "size in traces", ""}},
      {"background removal",
       {0, 51.1f, 2, 2 + 299 * 0.05f},
       {nullptr, nullptr, "start distance [METER]", "end distance [METER]"}},
      {"dilation xy-filter", {1, 1, 0, 51.1f}, {nullptr, nullptr, "start time [ns]", "end time [ns]"}},
      {"Kirchhoff migration", {0, 0.1f, 0, 51.1f}, {"summation width", "velocity m/ns", nullptr, nullptr}},
      {"3D-fk migration", {1, 0.1f, 0, 200}, {"scaling factor", "velocity m/ns", "", ""}},
      {"semblance", {0.1f, 0, 200, 0}, {"velocity m/ns", "width [METER]", "nom.frequ. MHZ", ""}},
      {"extract wavelet",
       {0, 51.1f, 2, 2 + 299 * 0.05f},
       {nullptr, nullptr, "start ref.distance [METER]", nullptr}},
      {"differentiation", {1, 0, 0, 0}, {"degree of differ.", "norm.(0-yes,1-no)", nullptr, nullptr}},
  };
  // The cases run in one dialog without a reset between them, so each step also has to replace the
  // values and labels left by the one before.
  for (const TStepCase& c : cases) {
    SCOPED_TRACE(c.Step);
    SelectFilterStep(c.Step, TFilterSender::User);
    const auto v = Values();
    for (int i = 0; i < 4; ++i) {
      // The tolerance absorbs float rounding in sums such as 2 + 299 * 0.05f.
      EXPECT_NEAR(v[i], c.Values[i], 1e-3) << "value " << i + 1;
      if (c.Labels[i]) {
        EXPECT_EQ(FilterDialog.Controls.Labels[i], c.Labels[i]) << "label " << i + 1;
      }
    }
  }
}

TEST_F(FilterDialogCatalogue, PanesFollowTheStepAlsoAfterTheDialogIsActivatedAgain) {
  OpenVariant(kVariantMigrationTimeDepth);
  EXPECT_TRUE(FilterDialog.Controls.FilteredTraceVisible);
  SelectFilterStep("Kirchhoff migration", TFilterSender::User);
  // Activation sets up the panes again and must take them from the chosen step. If it fell back to
  // the state of a freshly opened variant, the three panes would reappear.
  FilterDialogActivate();
  EXPECT_FALSE(FilterDialog.Controls.FilteredTraceVisible);
  EXPECT_FALSE(FilterDialog.Controls.FilteredSpectrumVisible);
  EXPECT_FALSE(FilterDialog.Controls.ReferenceVisible);
  OpenVariant(kVariant1DFilter); // the menu clears the step: every pane again
  EXPECT_TRUE(FilterDialog.Controls.ReferenceVisible);
}

// The window is derived from the period of the nominal frequency, 1000 / 200 = 5 in the fixture.
// With a frequency of zero there is no period, so the value has to stay 0 rather than come from a
// division by zero.
TEST_F(FilterDialogCatalogue, DewowProposesNothingWithoutNominalFrequency) {
  Header.NominalFrequency = 0;
  SelectFilterStep("subtract-mean(dewow)", TFilterSender::User);
  // The unary plus passes a plain float value, where EXPECT_EQ would otherwise take the field
  // itself by reference.
  EXPECT_EQ(+StepGlobals.StepFilterValue1, 0.0f);
}

TEST_F(FilterDialogCatalogue, KirchhoffShowsTheTravelTimeOfItsMaxAngle) {
  SelectFilterStep("Kirchhoff migration", TFilterSender::User);
  // The proposed summation width is 0, so there is no aperture and no time to show yet.
  EXPECT_EQ(FilterDialog.Controls.MaxAngleTravelTime, "0ns");
  FilterEditChange(1, "20");
  FilterEditChange(2, "0.1");
  // A width of 20 times the trace increment 0.05 is a distance of 1, and 1 / 0.1 gives 10 ns. The
  // starting angle of 45 degrees has the tangent 1 and leaves the result unchanged.
  EXPECT_EQ(FilterDialog.Controls.MaxAngleTravelTime, "10ns");
  EXPECT_EQ(StepGlobals.StepOption2, 45);
  // 90 and 0 degrees are the limits where the tangent has no finite value or is zero. Both must
  // give a plain "0ns" and not an infinite or undefined number.
  OptionControlChange("KirchhoffMigrationAdaptMaxAngleEdit", 90);
  EXPECT_EQ(FilterDialog.Controls.MaxAngleTravelTime, "0ns");
  OptionControlChange("KirchhoffMigrationAdaptMaxAngleEdit", 0);
  EXPECT_EQ(FilterDialog.Controls.MaxAngleTravelTime, "0ns");
}

// In the frequency mode a typed increment is moved to one that differs from the original 0.1 by a
// power of two. For 0.3 the ratio is 3, whose base-2 logarithm 1.58 goes to 2, giving 4 * 0.1 =
// 0.4. For 0.07 the logarithm of 0.7 is -0.51 and goes to -1, giving 0.05.
TEST_F(FilterDialogCatalogue, FrequencyResamplingKeepsPowerOfTwoRatios) {
  SelectFilterStep("resampling", TFilterSender::User);
  OptionControlChange("ResamplingGroupBoxRadio", 1);
  EXPECT_EQ(StepGlobals.StepOption1, 1);
  const std::pair<const char*, float> cases[] = {
      {"0.3", 0.4f}, {"0.05", 0.05f}, {"0.07", 0.05f}, {"0.03", 0.025f}};
  for (const auto& [text, expected] : cases) {
    FilterEditChange(1, text);
    EXPECT_NEAR(StepGlobals.StepFilterValue1, expected, 1e-6) << text;
    // The corrected increment is written to the header as well as to the step value, so the two
    // must not drift apart. Each case therefore starts from the header the previous one left.
    EXPECT_NEAR(Header.TimeIncrement, expected, 1e-6) << text;
  }
  // The spin button of the frequency range doubles and halves.
  SpinButtonClick(1, true);
  // The last case left 0.025, and one click up doubles it.
  EXPECT_NEAR(StepGlobals.StepFilterValue1, 0.05f, 1e-6);
}

// The size of a spin step depends on the step and on the field. The cases show steps of one (5 to
// 6 or 4), of a fifth of the value (100 to 120 or 80), and doubling or halving (8 to 16 or 4).
// Equal numbers in a row mean that the button has no effect there.
TEST_F(FilterDialogCatalogue, SpinButtonsStepByTheClassOfTheStep) {
  struct TSpinCase {
    const char* Step;
    int Field;
    float Start, Up, Down;
  };
  const TSpinCase cases[] = {
      {"meanfilter", 1, 5, 6, 4},
      {"bandpassbutterworth", 2, 100, 120, 80},
      {"mov.window spectrum", 2, 8, 16, 4},
      {"mov.window spectrum", 1, 8, 9, 7},
      {"crosscorrelation", 3, 4, 5, 3},
      {"crosscorrelation", 4, 4, 4, 4},
      {"running average", 4, 4, 4, 4},
      {"median xy-filter", 3, 10, 12, 8},
      {"square", 1, 3, 3, 3},
  };
  for (const TSpinCase& c : cases) {
    SCOPED_TRACE(std::string(c.Step) + " field " + std::to_string(c.Field));
    SelectFilterStep(c.Step, TFilterSender::User);
    StepGlobals.StepFilterValue(c.Field) = c.Start;
    SpinButtonClick(c.Field, true);
    EXPECT_NEAR(StepGlobals.StepFilterValue(c.Field), c.Up, 1e-4);
    // The click up has changed the value, so the start is restored. Otherwise the click down would
    // be measured from the wrong number, for example 120 instead of 100.
    StepGlobals.StepFilterValue(c.Field) = c.Start;
    SpinButtonClick(c.Field, false);
    EXPECT_NEAR(StepGlobals.StepFilterValue(c.Field), c.Down, 1e-4);
  }
}

// Option 8 is 0 while all traces are taken and 1 once a range is chosen. Options 3 and 4 then hold
// the first and last trace.
TEST_F(FilterDialogCatalogue, TraceRangeFollowsAllTraces) {
  SelectFilterStep("bandpassbutterworth", TFilterSender::User);
  EXPECT_TRUE(FilterDialog.Controls.RangeAll);
  EXPECT_EQ(FilterDialog.Controls.RangeLast, 300);
  EXPECT_EQ(StepGlobals.StepOption8, 0);
  DistanceRangeCompleteClick(false);
  EXPECT_EQ(StepGlobals.StepOption8, 1);
  EXPECT_TRUE(FilterDialog.Controls.RangeSpinsEnabled);
  DistanceRangeFirstTraceChange(20);
  DistanceRangeLastTraceChange(40);
  EXPECT_EQ(StepGlobals.StepOption3, 20);
  EXPECT_EQ(StepGlobals.StepOption4, 40);
  // A step without the box keeps its options from the range spins.
  SelectFilterStep("crosscorrelation", TFilterSender::User);
  // Read after the step is chosen, because choosing it may set the options itself. Only the effect
  // of the two range spins is compared. Other steps use options 3 and 4 for settings of their own,
  // which a stray write would destroy.
  const std::int32_t option3 = StepGlobals.StepOption3, option4 = StepGlobals.StepOption4;
  DistanceRangeFirstTraceChange(7);
  DistanceRangeLastTraceChange(9);
  EXPECT_EQ(StepGlobals.StepOption3, option3);
  EXPECT_EQ(StepGlobals.StepOption4, option4);
}

// Type 2 needs only the two middle fields. The outer two are disabled but not cleared, so
// switching back to type 0 brings 100, 200, 300 and 400 back. The time-depth conversion, in
// contrast, resets its values on a switch.
TEST_F(FilterDialogCatalogue, BandpassTypeSwitchesFieldsAndKeepsValues) {
  SelectFilterStep("bandpassfrequency", TFilterSender::User);
  for (int k = 1; k <= 4; ++k)
    StepGlobals.StepFilterValue(k) = 100.0f * k;
  OptionControlChange("BandpassfrequencyRadioGroup", 2);
  EXPECT_EQ(StepGlobals.StepOption1, 2);
  EXPECT_EQ(FilterDialog.Controls.FieldEnabled, (std::array<bool, 4>{false, true, true, false}));
  EXPECT_EQ(FilterDialog.Controls.DisabledOptions.count("BandpassfrequencyOrder"), 0u);
  OptionControlChange("BandpassfrequencyRadioGroup", 0);
  EXPECT_EQ(FilterDialog.Controls.FieldEnabled, (std::array<bool, 4>{true, true, true, true}));
  EXPECT_EQ(Values(), (std::array<float, 4>{100, 200, 300, 400}));
  EXPECT_EQ(StepGlobals.StepOption5, 1); // zero padding checked at start
}

TEST_F(FilterDialogCatalogue, RadioGroupStoresIntoTheOptionOfTheStep) {
  SelectFilterStep("3D-Kirchh. 2D-vel.", TFilterSender::User);
  EXPECT_EQ(FilterDialog.Controls.RadioGroupItems.size(), 4u);
  // A value other than zero is planted, so that the check for 0 below proves that the click clears
  // option 1 while it stores the index in option 2.
  StepGlobals.StepOption1 = 7;
  RadioGroup1Click(2);
  EXPECT_EQ(StepGlobals.StepOption2, 2);
  EXPECT_EQ(StepGlobals.StepOption1, 0);
  SelectFilterStep("subtracting average", TFilterSender::User);
  // Index 2 opens the fourth field and the taper box. Index 1 has to close the field again, so the
  // enabling must work in both directions.
  RadioGroup1Click(2);
  EXPECT_TRUE(FilterDialog.Controls.FieldEnabled[3]);
  EXPECT_TRUE(FilterDialog.Controls.Panes.count("TaperGroupBox"));
  RadioGroup1Click(1);
  EXPECT_FALSE(FilterDialog.Controls.FieldEnabled[3]);
}

// Labels are limited to 0 to 99: 150 becomes 99 and -3 becomes 0. Text that is no number counts as
// 0, and the control is rewritten to show the value that was stored.
TEST_F(FilterDialogCatalogue, ProcessingLabelIsHeldWithinItsRange) {
  const std::pair<const char*, int> cases[] = {{"150", 99}, {"-3", 0}, {"42", 42}, {"x", 0}};
  for (const auto& [text, label] : cases) {
    // Starting from 5 makes sure that an expected 0 was really stored and is not left from the
    // case before.
    StepGlobals.ProcessingLabel = 5;
    ProcessingLabelChange(text);
    EXPECT_EQ(StepGlobals.ProcessingLabel, label) << text;
    EXPECT_EQ(FilterDialog.Controls.ProcessingLabel, std::to_string(label)) << text;
  }
  ProcessingLabelChange("");
  EXPECT_EQ(StepGlobals.ProcessingLabel, 0);
}

TEST_F(FilterDialogCatalogue, BadTextInAFieldIsReportedAndKeepsTheValue) {
  SelectFilterStep("bandpassbutterworth", TFilterSender::User);
  FilterEditChange(1, "20");
  // Clears the recorded messages, so the count of 1 below belongs to the bad text alone.
  Dialogs::Reset();
  FilterEditChange(1, "2x0");
  // The text is rejected as a whole. Its leading 2 must not be taken as the number, and the
  // earlier 20 stays in force.
  EXPECT_EQ(+StepGlobals.StepFilterValue1, 20.0f);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::LastText(), "'2x0' is not a valid floating point value");
  // What the user is still typing is no number and no error.
  FilterEditChange(1, "-");
  EXPECT_EQ(Dialogs::Shown().size(), 1u);
}

TEST_F(FilterDialogCatalogue, VariantShowsOneGroupWithCaptionAndHelp) {
  struct TVariantCase {
    TFilterDialogVariantIndex Variant;
    const char* Caption;
    int Help;
  };
  const TVariantCase cases[] = {
      {kVariant1DFilter, "1D-Filter", 11100},
      {kVariantDeclippingArithmetic, "Declipping/arithmetic functions", 11400},
      {kVariantComplexTraceSpectral, "Complex traceanalysis/spectral analysis", 11500},
      {kVariant2DFilter, "Korvexw - 2D filter processing", 11800},
      {kVariantMigrationTimeDepth, "Korvexw - migration", 12000},
      {kVariantDeconvolutionShaping, "Korvexw - deconvolution/shaping", 11450},
  };
  // Chooses a step first, so that opening the first variant has a name, a checked button and a
  // dialog code to clear.
  SelectFilterStep("rotate 2 components", TFilterSender::User);
  for (const TVariantCase& c : cases) {
    OpenVariant(c.Variant);
    EXPECT_EQ(FilterDialog.Controls.Caption, c.Caption);
    EXPECT_EQ(FilterDialog.Controls.HelpContext, c.Help);
    // The number of a variant is also the index of its group. Reordering the enumeration without
    // the groups would show the wrong buttons.
    for (std::size_t g = 0; g < 6; ++g)
      EXPECT_EQ(FilterDialog.Controls.GroupVisible[g], g == c.Variant) << c.Caption;
    EXPECT_TRUE(StepGlobals.StepName.empty());
    EXPECT_TRUE(FilterDialog.Controls.CheckedStep.empty());
    EXPECT_EQ(StepGlobals.StepDialogCode, 0);
  }
}

// The second value is the largest absolute amplitude found in the samples of the open line, which
// is why this test needs a real file in addition to the synthetic header. The field stays
// disabled, so the user does not see that it can hold a value.
TEST_F(FilterDialogCatalogue, DeclippingMaxValueCarriesTheLargestSampleUnseen) {
  OpenLine();
  float maximum = 0;
  GetMaxAbsAmplitudeOfFile(input, maximum);
  // Without this check, a line holding only zeros would let the comparison below pass with 0 on
  // both sides.
  ASSERT_GT(maximum, 0.0f);
  SelectFilterStep("declipping/max.value", TFilterSender::User);
  EXPECT_EQ(+StepGlobals.StepFilterValue2, maximum);
  EXPECT_FALSE(FilterDialog.Controls.FieldEnabled[1]);
}

} // namespace

namespace {

TEST_F(FilterDialogCatalogue, MigrationOptionsSwitchFieldsAndComeBackOnReplay) {
  // "timedepth conversion": const.velocity takes field 3 only, values reset.
  SelectFilterStep("timedepth conversion", TFilterSender::User);
  EXPECT_EQ(FilterDialog.Controls.FieldEnabled, (std::array<bool, 4>{true, true, false, false}));
  // A value other than zero, so that the reset after the switch to constant velocity can be seen.
  StepGlobals.StepFilterValue2 = 9;
  OptionControlChange("TimeDepthConversionRadioBox", 1);
  EXPECT_EQ(StepGlobals.StepOption3, 1);
  EXPECT_EQ(FilterDialog.Controls.FieldEnabled, (std::array<bool, 4>{false, false, true, false}));
  // The empty braces stand for four zeros.
  EXPECT_EQ(Values(), (std::array<float, 4>{}));

  // "3D-fk migration": semblance keeps values 1 and 2, opens 3 and 4.
  SelectFilterStep("3D-fk migration", TFilterSender::User);
  StepGlobals.StepFilterValue1 = 3;
  StepGlobals.StepFilterValue2 = 0.12f;
  OptionControlChange("Migration3DFKRadio", 1);
  EXPECT_EQ(FilterDialog.Controls.FieldEnabled, (std::array<bool, 4>{true, true, true, true}));
  EXPECT_EQ(+StepGlobals.StepFilterValue1, 3.0f);
  EXPECT_EQ(+StepGlobals.StepFilterValue2, 0.12f);
  // Opening the fourth field also proposes its value, the nominal frequency of 200.
  EXPECT_EQ(+StepGlobals.StepFilterValue4, 200.0f);

  // "prestack migration": curved rays force depth migration and grey the type.
  SelectFilterStep("prestack migration", TFilterSender::User);
  // Option 5 holds the check boxes as bits: 1 for Kirchhoff, 2 for smooth and 4 for semblance.
  // Checked at start are 1 + 2 = 3.
  EXPECT_EQ(StepGlobals.StepOption5, 3); // "Kirchhoff" and "smooth" checked at start
  // The type is set to 1 first, so that the 0 found afterwards shows that the choice of travel
  // times has overruled it.
  OptionControlChange("PrestackMigrationType", 1);
  OptionControlChange("PrestackMigrationTraveltimes", 3);
  EXPECT_EQ(StepGlobals.StepOption3, 0);
  EXPECT_TRUE(FilterDialog.Controls.DisabledOptions.count("PrestackMigrationType"));
  // 5 is 4 + 1, semblance and Kirchhoff without smooth. The replay has to unpack the stored bits
  // and must not return to the 3 proposed to a user.
  StepGlobals.StepOption5 = 5;
  SelectFilterStep("prestack migration", TFilterSender::Sequence);
  EXPECT_EQ(FilterDialog.Controls.Options["PrestackMigrationKirchhoff"], 1);
  EXPECT_EQ(FilterDialog.Controls.Options["PrestackMigrationSmooth"], 0);
  // This key is written with a capital S in "PreStack", unlike its neighbours, and has to match
  // exactly.
  EXPECT_EQ(FilterDialog.Controls.Options["PreStackMigrationSemblance"], 1);

  // "topography migration" from the header: no coordinate source to choose.
  SelectFilterStep("topography migration", TFilterSender::User);
  OptionControlChange("TopographicMigrationGroupBox1", 2);
  EXPECT_EQ(StepGlobals.StepOption4, 2);
  EXPECT_TRUE(FilterDialog.Controls.DisabledOptions.count("TopographicMigrationGroupBox2"));

  // A replayed semblance enables all four fields and shows the stored values.
  StepGlobals.StepFilterValue1 = 0.08f;
  StepGlobals.StepFilterValue2 = 4;
  StepGlobals.StepFilterValue3 = 150;
  SelectFilterStep("3D-semblance", TFilterSender::Sequence);
  EXPECT_EQ(FilterDialog.Controls.FieldEnabled, (std::array<bool, 4>{true, true, true, true}));
  EXPECT_EQ(FilterDialog.Controls.Edits[0], "0.08");
  EXPECT_EQ(FilterDialog.Controls.Edits[2], "150");
}

// The same option means different things from step to step. For the moving window spectrum,
// options 1 and 2 are the resampling and the each-trace box. For the subtracted average, option 1
// is the radio index and options 2 and 3 are the taper widths.
TEST_F(FilterDialogCatalogue, ReplayOfSpectraKeepsTheStoredOptions) {
  StepGlobals.StepOption1 = 3;
  StepGlobals.StepOption2 = 1;
  SelectFilterStep("mov.window spectrum", TFilterSender::Sequence);
  EXPECT_EQ(FilterDialog.Controls.Options["TraceSpectrumResampling"], 3);
  EXPECT_EQ(FilterDialog.Controls.Options["MovSpectrumEachTrace"], 1);
  StepGlobals.StepOption1 = 2;
  StepGlobals.StepOption2 = 5;
  StepGlobals.StepOption3 = 7;
  SelectFilterStep("subtracting average", TFilterSender::Sequence);
  EXPECT_EQ(FilterDialog.Controls.Options["StartTaperWidthValue"], 5);
  EXPECT_EQ(FilterDialog.Controls.Options["EndTaperWidthValue"], 7);
  EXPECT_EQ(FilterDialog.Controls.RadioGroupIndex, 2);
  EXPECT_TRUE(FilterDialog.Controls.FieldEnabled[3]);
  // Setting the radio group during the replay must not act like a click by the user and overwrite
  // the stored taper width.
  EXPECT_EQ(StepGlobals.StepOption2, 5);
}

// Pane numbers count from 1 and the scales from 0, so pane 3 reads scale 2. The pointer at 15, 105
// gives x = 100 + (15 - 5) * 2 = 120 and y = (105 - 115) * -0.5 = 5. The negative y factor turns
// the downward pixel axis into an upward one.
TEST_F(FilterDialogCatalogue, ReadOutAndZoomFollowTheViews) {
  TTraceImageScale& v = TracePreview.TraceImageScales[2];
  v.XUnitsPerPixel = 2;
  v.XOriginPixel = 5;
  v.XOriginValue = 100;
  v.YUnitsPerPixel = -0.5;
  v.YOriginPixel = 115;
  PreviewMouseMove(3, 15, 105);
  EXPECT_EQ(FilterDialog.Controls.Coordinates[0], "120.00 MHZ");
  EXPECT_EQ(FilterDialog.Controls.Coordinates[1], "5.00000");
  // Position -5 gives a zoom of 2 and position 5 its reciprocal, 0.5. Scales of different panes
  // are checked in turn, because the zoom applies across the views.
  UpDownClick(2, -5);
  EXPECT_FLOAT_EQ(TracePreview.TraceImageScales[0].TimeZoom, 2.0f);
  EXPECT_FLOAT_EQ(TracePreview.TraceImageScales[4].TimeZoom, 2.0f);
  UpDownClick(2, 5);
  EXPECT_FLOAT_EQ(TracePreview.TraceImageScales[1].TimeZoom, 0.5f);
  // The first button must leave the time zoom alone, so the 0.5 from the click before is still
  // expected.
  UpDownClick(1, -5);
  EXPECT_FLOAT_EQ(TracePreview.TraceImageScales[3].TimeZoom, 0.5f);
  UpDownClick(4, 0);
  EXPECT_EQ(TracePreview.TraceImageScales[0].FirstSample, 1);
}

} // namespace

namespace {

// The units in the tooltips come from the header and the settings, as in the labels: MHZ, m/ns and
// ns.
TEST_F(FilterDialogCatalogue, FieldsCarryTheirTooltipsWithUnits) {
  SelectFilterStep("bandpassbutterworth", TFilterSender::User);
  EXPECT_EQ(FilterDialog.Controls.Hints[0],
            "enter the lower cutoff frequency in MHZ or click in the original spectrum");
  SelectFilterStep("Kirchhoff migration", TFilterSender::User);
  EXPECT_EQ(FilterDialog.Controls.Hints[1], "enter the velocity for performing the migration in m/ns");
  EXPECT_EQ(FilterDialog.Controls.Hints[3], "enter the end time for applying the migration in ns");
  SelectFilterStep("FD-migration", TFilterSender::User);
  // A field the step does not use must lose both its label and its tooltip, or those of the
  // Kirchhoff migration chosen before would remain.
  EXPECT_EQ(FilterDialog.Controls.Labels[1], "");
  EXPECT_EQ(FilterDialog.Controls.Hints[1], "");
  // Not every step has tooltips, and a step that has them may leave single fields null, so both
  // are skipped. The texts that exist must not contain a double quote.
  for (const TFilterStepRow& row : FilterStepCatalogue()) {
    const TFilterStepHints* hints = FindFilterStepHints(row.Caption);
    if (hints == nullptr) continue;
    for (const char* h : hints->Fields) {
      if (h) {
        EXPECT_EQ(std::string(h).find('"'), std::string::npos) << row.Caption;
      }
    }
  }
}

} // namespace
