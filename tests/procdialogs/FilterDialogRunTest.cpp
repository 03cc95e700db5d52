// The filter dialog on a real profile: the one-trace preview, Start and
// batch start with what they ask of the other windows, the saving of the
// reference trace, the wavelet reader and the sequence replay.
#include "FilterDialogFixture.h"

#include "datafile/SlotHeader.h"
#include "model/ProcessingStep.h"
#include "processing/DeconvolutionOperators.h"
#include "processing/TraceStatistics.h"
#include "support/SyntheticProfile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using filterdialogtest::FilterDialogProject;
using platform::Dialogs;
namespace fs = std::filesystem;

// Drives the filter dialog's logic on one small raw line without a window and checks output files,
// previews, messages and the calls to the recording hooks. SetUp leaves a created dialog and an
// opened primary line; a typical test then opens a variant, selects a step, enters values and
// starts the run. The order matters, because opening a variant clears the step name. File dialog
// answers are queued before the call that opens the dialog. Everything meets in global state such
// as StepGlobals and Header, so tests that write a further profile load the header of slot 1 again
// before they go on.
class FilterDialogRun : public FilterDialogProject {
protected:
  // The base SetUp replaces FilterDialog by a fresh value, hooks included, so CreateDialog has to
  // come after it or the recording hooks would be lost.
  void SetUp() override {
    FilterDialogProject::SetUp();
    CreateDialog();
    OpenLine();
  }

  // Enters the limits as text through edit fields 1 and 2, as a user would, so they arrive in
  // StepFilterValue1 and StepFilterValue2 by the dialog's own conversion; 50 is typed as
  // "50.000000".
  void ChooseBandpass(float low, float high) {
    OpenVariant(kVariant1DFilter);
    SelectFilterStep("bandpassbutterworth", TFilterSender::User);
    FilterEditChange(1, std::to_string(low));
    FilterEditChange(2, std::to_string(high));
  }

  std::vector<unsigned char> Bytes(const std::string& file) { return testsupport::ReadAllBytes(file); }
};

TEST_F(FilterDialogRun, StartRefusesWithoutStepOrPrimaryLine) {
  OpenVariant(kVariant1DFilter);
  // Forgets what opening the variant may have shown, so that the last text below comes from
  // StartClick.
  Dialogs::Reset();
  StartClick();
  EXPECT_EQ(Dialogs::LastText(), kNoStepChosenMessage);
  EXPECT_EQ(Dialogs::Shown().back().Buttons, platform::mbAbort);
  SelectFilterStep("meanfilter", TFilterSender::User);
  // With a step now chosen the first refusal no longer applies, and the emptied name in slot 1
  // brings up the second one.
  Header.DataFileNames[1].clear();
  StartClick();
  EXPECT_EQ(Dialogs::LastText(), kNoPrimaryFileMessage);
  // Both refusals come before the windows are disabled; a disable without a matching enable would
  // otherwise leave them locked.
  EXPECT_TRUE(enableCalls.empty());
  EXPECT_EQ(ProcFiles(), std::vector<std::string>{});
}

// The output of Start is the output of a direct run of the same step, it
// becomes the second line and is replotted; the windows are enabled again.
TEST_F(FilterDialogRun, StartWritesWhatTheDispatcherWritesAndShowsItAsSecondLine) {
  ChooseBandpass(50, 200);
  StartClick();
  ASSERT_EQ(ProcFiles(), (std::vector<std::string>{"LINE1.00R", "LINE1.00T"}));
  EXPECT_EQ(enableCalls, (std::vector<bool>{false, true}));
  EXPECT_EQ(replots, 1);
  EXPECT_EQ(Header.DataFileNames[2], Proc("LINE1.00T"));
  EXPECT_TRUE(PlotSettings.ShowSecondLine);
  EXPECT_TRUE(DisplayWindows.VerticalSplit);
  EXPECT_FALSE(ProcessingStatus.Visible());
  EXPECT_EQ(Header.SamplesPerTrace, 64); // the primary header again
  // The bytes are taken into memory first, because the direct run below writes a file of the same
  // name.
  const auto fromDialog = Bytes(Proc("LINE1.00T"));
  // Both files go, so that what is read at the end can only come from the direct run.
  fs::remove(Proc("LINE1.00T"));
  fs::remove(Proc("LINE1.00R"));

  bool abort = false, found = true, own = false;
  LoadFileHeaderOfSlot(1);
  RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true, own, nullptr, nullptr, nullptr);
  ASSERT_FALSE(abort);
  // Compares the whole file and not just the samples, so a difference in the trace headers would
  // fail as well.
  EXPECT_EQ(Bytes(Proc("LINE1.00T")), fromDialog);
}

TEST_F(FilterDialogRun, PreviewFiltersTheReferenceTraceAsTheRunDoes) {
  ChooseBandpass(50, 200);
  FilterDialog.ReferenceTraceNumber = 5;
  // Starts as true, so the test passes only if the preview clears it.
  bool error = true;
  PreviewFilterOnTrace(error);
  ASSERT_FALSE(error);
  // The preview buffer counts its samples from 1, so this range copies samples 1 to 64. The copy
  // is taken before StartClick, so the comparison does not depend on the buffer staying unchanged
  // during the run.
  std::vector<float> preview(PreviewFilteredTrace() + 1, PreviewFilteredTrace() + 65);
  StartClick();
  const auto traces = testsupport::ReadSyntheticProfile(Proc("LINE1.00T"));
  ASSERT_EQ(traces.size(), 8u);
  // Trace 5 is element 4 of the vector, while Samples counts from 1. The tolerance grows with the
  // value: for a preview sample of 500 it is 0.501, for one of 0 it is 0.001.
  for (int i = 1; i <= 64; ++i)
    EXPECT_NEAR(traces[4].Samples[i], preview[i - 1], 1e-3f * (1 + std::abs(preview[i - 1]))) << i;
}

TEST_F(FilterDialogRun, PreviewClampsTheReferenceTraceAndDrawsTraceAndSpectra) {
  ChooseBandpass(50, 200);
  // Pairs of the number entered and the number expected: 0 and -4 rise to the first trace, 99
  // falls to 8, the last trace of the line, and 3 stays. The clamped number is written back to the
  // dialog.
  for (const auto& c : {std::pair{0, 1}, std::pair{-4, 1}, std::pair{99, 8}, std::pair{3, 3}}) {
    FilterDialog.ReferenceTraceNumber = c.first;
    bool error = true;
    PreviewFilterOnTrace(error);
    EXPECT_FALSE(error);
    EXPECT_EQ(FilterDialog.ReferenceTraceNumber, c.second) << c.first;
  }
  // Every image holds a drawn curve (black pixels on aqua).
  for (int k : {0, 1, 2, 3}) {
    const auto& pixels = FilterDialog.Images[k].Pixels;
    EXPECT_TRUE(std::count(pixels.begin(), pixels.end(), kColorBlack) > 10) << "image " << k + 1;
  }
  // A text that is no number shows 0 and previews trace 1.
  TraceNumberChange("abc");
  EXPECT_EQ(FilterDialog.Controls.TraceNumber, "0");
  EXPECT_EQ(FilterDialog.ReferenceTraceNumber, 1);
}

TEST_F(FilterDialogRun, TraceSpectrumPreviewsHalfTheSamples) {
  OpenVariant(kVariantComplexTraceSpectral);
  SelectFilterStep("trace-spectrum", TFilterSender::User);
  bool error = true;
  PreviewFilterOnTrace(error);
  EXPECT_FALSE(error);
  EXPECT_FALSE(FilterDialog.Controls.FilteredSpectrumVisible);
  // Image 2 spans 32 spectrum bins of the 64-sample transform.
  const TTraceImageScale& v = TracePreview.TraceImageScales[1];
  // The bin spacing is 1000 / (64 * 0.8) = 19.53 MHz, so 32 bins span 625 MHz. The image height
  // less 10 pixels has to cover just that range.
  EXPECT_NEAR((FilterDialog.Images[1].Height - 10) * v.YUnitsPerPixel, 32 * 1000 / (64 * 0.8), 1e-2);
}

TEST_F(FilterDialogRun, SpectrumClickFillsTheLastFocusedField) {
  ChooseBandpass(50, 200);
  // Makes field 2 the last focused one; the click below has no other way to know which field to
  // fill.
  FilterEditEnter(2);
  const TTraceImageScale& v = TracePreview.TraceImageScales[2];
  InputSpectrumClick(45);
  // Repeats the conversion from pixel to frequency with the scale the preview left for image 3, so
  // the test holds for whatever axis the drawing chose. The cast to float allows the exact
  // comparison below.
  const float f = static_cast<float>((45 - v.XOriginPixel) * v.XUnitsPerPixel + v.XOriginValue);
  EXPECT_GT(f, 0.0f);
  EXPECT_EQ(+StepGlobals.StepFilterValue2, f);
  EXPECT_NEAR(StepGlobals.StepFilterValue1, 50, 1e-4);
  // With a step that takes no frequencies the click changes nothing.
  SelectFilterStep("meanfilter", TFilterSender::User);
  // Zeroed after the step is selected, so that a value set by the selection cannot be mistaken for
  // one set by the click.
  StepGlobals.StepFilterValue2 = 0;
  InputSpectrumClick(45);
  EXPECT_EQ(+StepGlobals.StepFilterValue2, 0.0f);
}

TEST_F(FilterDialogRun, AFailedRunEnablesTheWindowsAndRestoresTheHeader) {
  ChooseBandpass(50, 200);
  FilterDialog.Controls.CloseAfterProcessing = true;
  // The data file cannot be read: it is a folder now.
  fs::remove(input);
  // A folder under the same name keeps the primary name in the header valid, so Start gets past
  // its refusals and fails when it reads.
  fs::create_directories(input);
  Dialogs::Reset();
  StartClick();
  // The enabling call has to come on the failure path too, or the other windows would stay
  // disabled.
  EXPECT_EQ(enableCalls, (std::vector<bool>{false, true}));
  EXPECT_EQ(replots, 0);
  EXPECT_FALSE(Dialogs::Shown().empty());
  // A failed run must not register an output as the second line, since there is no file to show.
  EXPECT_TRUE(Header.DataFileNames[2].empty());
  EXPECT_EQ(Header.SamplesPerTrace, 64);
  EXPECT_EQ(closes, 1); // "close after processing" also after a failure
}

TEST_F(FilterDialogRun, ACancelledRunIsNotReplotted) {
  compactpaneltest::TLine line;
  line.Traces = 120; // long enough to report progress
  OpenLine(line);
  ChooseBandpass(50, 200);
  // Requests the cancel from inside the run, at the moment it handles messages. The 8 traces of
  // the usual line could end before that happens, hence the 120.
  ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelRequested = true; };
  StartClick();
  EXPECT_EQ(replots, 0);
  EXPECT_EQ(enableCalls, (std::vector<bool>{false, true}));
}

TEST_F(FilterDialogRun, VelocityStepsAskForTheirModelAndRunNothingWithoutOne) {
  OpenVariant(kVariantMigrationTimeDepth);
  SelectFilterStep("Kirchhoff 2D-veloc", TFilterSender::User);
  Dialogs::Reset();
  AnswerFiles("OpenFileDialog1", {}); // confirmed without a name
  StartClick();
  ASSERT_FALSE(fileDialogs.empty());
  EXPECT_EQ(fileDialogs.front(), "2D-models(*.2DM)|*.2DM");
  EXPECT_TRUE(Dialogs::Shown().empty());
  EXPECT_EQ(ProcFiles(), std::vector<std::string>{});
  // The windows were disabled and enabled again although nothing ran, so a run given up for want
  // of a model still has to pass the enabling call.
  EXPECT_EQ(enableCalls, (std::vector<bool>{false, true}));
}

TEST_F(FilterDialogRun, TopographyMigrationAsksForTheTopographyFile) {
  OpenVariant(kVariantMigrationTimeDepth);
  SelectFilterStep("topography migration", TFilterSender::User);
  // Pins the option value under which the topography file is asked for; a changed default shows up
  // here and not as a puzzling failure further down.
  ASSERT_EQ(StepGlobals.StepOption4, 0);
  // The file is not created: the test is about the question and the stored name, not about the
  // outcome of the migration.
  AnswerFiles("OpenFileDialog1", {dir.file("top1.txt")});
  StartClick();
  ASSERT_FALSE(fileDialogs.empty());
  EXPECT_EQ(fileDialogs.front(), "3D-topography(top*.*)|top*.*");
  EXPECT_EQ(ProjectNameInputs.TopographyFileName, dir.file("top1.txt"));
}

TEST_F(FilterDialogRun, PrestackWithConstantVelocityFromTheHeaderAsksForNoFile) {
  OpenVariant(kVariantMigrationTimeDepth);
  SelectFilterStep("prestack migration", TFilterSender::User);
  OptionControlChange("PrestackMigrationTopography", 3); // altitudes/header
  // These two checks state the combination that needs no file: velocity from a constant and
  // altitudes from the header.
  ASSERT_EQ(StepGlobals.StepOption1, 0);                 // const.velocity
  ASSERT_EQ(StepGlobals.StepOption8, 3);
  Dialogs::Reset();
  StartClick();
  EXPECT_TRUE(Dialogs::ModalsRun().empty());
  EXPECT_EQ(enableCalls, (std::vector<bool>{false, true}));
}

TEST_F(FilterDialogRun, TextureAttributeSwitchesPlotOptionsToEachFileHeader) {
  OpenVariant(kVariantComplexTraceSpectral);
  SelectFilterStep("texture attribute", TFilterSender::User);
  Dialogs::Reset();
  StartClick();
  ASSERT_FALSE(Dialogs::Shown().empty());
  // The notice has to be the first message, ahead of whatever the run itself may report.
  EXPECT_EQ(Dialogs::Shown().front().Text, kTextureAttributeNotice);
  EXPECT_TRUE(PlotOptionsGlobals.PlotOptionsFromEachFileHeader);
}

TEST_F(FilterDialogRun, BatchStartRunsEachChosenFileAndRestoresThePrimaryLine) {
  ChooseBandpass(50, 200);
  compactpaneltest::TLine second;
  second.Folder = dir.file("PROCDATA");
  second.Name = "OTHER.03T";
  testsupport::WriteSyntheticProfile(second);
  LoadFileHeaderOfSlot(1);
  AnswerFiles("OpenFileDialog1", {Proc("OTHER.03T")});
  BatchStartClick();
  ASSERT_EQ(fileDialogs.size(), 1u);
  EXPECT_EQ(fileDialogs[0], "proc data (*.??T)|*.??T");
  EXPECT_TRUE(FilterDialog.OpenFileDialog1.Multiple);
  EXPECT_TRUE(fs::exists(Proc("OTHER.04T")) || fs::exists(Proc("OTHER.00T")))
      << ::testing::PrintToString(ProcFiles());
  // The batch ran on another file, so the primary name and its parameter file name have to be back
  // at the line that was open before.
  EXPECT_EQ(Header.DataFileNames[1], input);
  EXPECT_EQ(Header.ParameterFileName, ParameterFileNameOf(input));
}

TEST_F(FilterDialogRun, BatchStartRefusesStepsThatCannotRunInABatch) {
  StepGlobals.StepName = "combine files f.CMP";
  Dialogs::Reset();
  BatchStartClick();
  EXPECT_EQ(Dialogs::LastText(), "processing step combine files f.CMP not availabe for batch processing");
  // The refusal comes before the file dialog, so the user does not choose files in vain.
  EXPECT_TRUE(fileDialogs.empty());
}

TEST_F(FilterDialogRun, ReferenceTraceIsSavedAsAProfileOfOneTrace) {
  OpenVariant(kVariant1DFilter);
  SelectFilterStep("crosscorrelation", TFilterSender::User);
  EXPECT_TRUE(FilterDialog.Controls.ReferenceVisible);
  AnswerFiles("SaveDialog1", {Proc("REF.00t")});
  SaveReferenceTraceClick();
  EXPECT_EQ(fileDialogs.back(), "reference trace(*.00t)|*.00t");
  const auto traces = testsupport::ReadSyntheticProfile(Proc("REF.00t"), true);
  EXPECT_EQ(traces.size(), 1u);
  EXPECT_TRUE(fs::exists(Proc("REF.00R")));
  // Saving gives a pair, the parameter file REF.00R and the samples REF.00t, and nothing else in
  // PROCDATA.
  EXPECT_EQ(ProcFiles(), (std::vector<std::string>{"REF.00R", "REF.00t"}));
}

TEST_F(FilterDialogRun, AFailedReferenceTraceWriteLeavesNoParameterFile) {
  OpenVariant(kVariant1DFilter);
  SelectFilterStep("crosscorrelation", TFilterSender::User);
  Dialogs::Reset();
  // The folder does not exist, so the write has to fail; the checks below see that it is not
  // created on the way and that no half of the pair is left.
  AnswerFiles("SaveDialog1", {dir.file("NOFOLDER/REF.00t")});
  SaveReferenceTraceClick();
  EXPECT_FALSE(Dialogs::Shown().empty());
  EXPECT_FALSE(fs::exists(dir.file("NOFOLDER")));
  EXPECT_EQ(ProcFiles(), std::vector<std::string>{});
}

TEST_F(FilterDialogRun, AWaveletOfHalfTheIncrementIsResampledToThePrimaryIncrement) {
  compactpaneltest::TLine wavelet;
  wavelet.Folder = dir.file("PROCDATA");
  wavelet.Name = "WAVE.00T";
  wavelet.Samples = 40;
  wavelet.Traces = 1;
  wavelet.TimeIncrement = 0.4f; // the primary line has 0.8
  wavelet.Sample = nullptr;
  testsupport::WriteSyntheticProfile(wavelet);
  LoadFileHeaderOfSlot(1);
  bool error = false;
  // Run for its side effect: afterwards SavedTimeIncrement holds the primary line's 0.8, the
  // increment the wavelet is to be resampled to.
  PreviewFilterOnTrace(error);
  ASSERT_NEAR(HeaderState.SavedTimeIncrement, 0.8f, 1e-6);
  AnswerFiles("OpenFileDialog1", {Proc("WAVE.00T")});
  ReadExternalTraceFile(5, 1);
  // 40 samples at 0.4 ns last 16 ns, which makes 20 samples at 0.8 ns.
  EXPECT_EQ(FilterDialog.InputWaveletLength, 20);
  EXPECT_NEAR(FilterDialog.InputWaveletIncrement, 0.8f, 1e-6);
  // Sample 2 at 0.8 ns is sample 3 of the wavelet (t * 100 + i).
  EXPECT_NEAR(FilterDialog.WaveletBuffers[2][2], 103, 1e-3);
  EXPECT_EQ(Header.SamplesPerTrace, 64); // the primary header again
}

TEST_F(FilterDialogRun, ShapingRefusesAWaveletTooLongForTheBuffers) {
  OpenVariant(kVariantDeconvolutionShaping);
  // Gives the dialog a valid step to return to when shaping is refused; the last two checks depend
  // on it.
  SelectFilterStep("deconvolution", TFilterSender::User);
  compactpaneltest::TLine wavelet;
  wavelet.Folder = dir.file("PROCDATA");
  wavelet.Name = "LONG.00T";
  // Still below the 65000 of the message, so a comparison of the bare sample count with that
  // number would let this wavelet pass.
  wavelet.Samples = 64990;
  wavelet.Traces = 1;
  testsupport::WriteSyntheticProfile(wavelet);
  LoadFileHeaderOfSlot(1);
  HeaderState.SavedTimeIncrement = 0;
  Dialogs::Reset();
  AnswerFiles("OpenFileDialog1", {Proc("LONG.00T")});
  AnswerFiles("OpenFileDialog1", {Proc("LONG.00T")});
  SelectFilterStep("shaping", TFilterSender::User);
  EXPECT_EQ(Dialogs::LastText(), "max. number of 65000 reached - please reduce sample number");
  EXPECT_EQ(StepGlobals.StepName, "deconvolution");
  EXPECT_NE(FilterDialog.Controls.CheckedStep, "shaping");
}

TEST_F(FilterDialogRun, ShapingRunsWithTheWaveletsLoadedInTheDialog) {
  for (const char* name : {"DESIRED.00T", "INPUT.00T"}) {
    compactpaneltest::TLine wavelet;
    wavelet.Folder = dir.file("PROCDATA");
    wavelet.Name = name;
    wavelet.Samples = 12;
    wavelet.Traces = 1;
    testsupport::WriteSyntheticProfile(wavelet);
  }
  LoadFileHeaderOfSlot(1);
  OpenVariant(kVariantDeconvolutionShaping);
  // Answers are used in the order they are queued: the desired wavelet is asked for first, the
  // input wavelet second.
  AnswerFiles("OpenFileDialog1", {Proc("DESIRED.00T")});
  AnswerFiles("OpenFileDialog1", {Proc("INPUT.00T")});
  SelectFilterStep("shaping", TFilterSender::User);
  ASSERT_EQ(StepGlobals.StepName, "shaping");
  EXPECT_EQ(Shaping.DesiredWaveletLength, 12);
  EXPECT_EQ(Shaping.InputWaveletLength, 12);
  // The first value becomes the length of the wavelet in time, 12 samples * 0.8 ns = 9.6.
  EXPECT_NEAR(StepGlobals.StepFilterValue1, 12 * 0.8f, 1e-4);
  EXPECT_TRUE(FilterDialog.Controls.DesiredVisible);
  Dialogs::Reset();
  StartClick();
  EXPECT_TRUE(fs::exists(Proc("LINE1.00T"))) << Dialogs::LastText();
  EXPECT_EQ(replots, 1);
}

TEST_F(FilterDialogRun, BackgroundRemovalAsksForItsExternalTraceOnlyWhenChosen) {
  compactpaneltest::TLine trace;
  trace.Folder = dir.file("PROCDATA");
  trace.Name = "BACK.00T";
  trace.Traces = 1;
  testsupport::WriteSyntheticProfile(trace);
  LoadFileHeaderOfSlot(1);
  OpenVariant(kVariant2DFilter);
  SelectFilterStep("background removal", TFilterSender::User);
  RadioGroup1Click(2);
  EXPECT_EQ(FilterDialog.Controls.FieldEnabled, (std::array<bool, 4>{true, true, true, true}));
  // Enabled and shown are separate states: with this choice four fields can be edited, but just
  // the first two values count as shown.
  EXPECT_EQ(StepGlobals.StepFilterValueShown, (std::array<bool, 4>{true, true, false, false}));
  Dialogs::Reset();
  AnswerFiles("OpenFileDialog1", {Proc("BACK.00T")});
  // Choice 4 takes the background from a file, so it asks at once and the four fields are locked.
  RadioGroup1Click(4);
  EXPECT_EQ(FilterDialog.Controls.FieldEnabled, (std::array<bool, 4>{}));
  EXPECT_TRUE(FilterDialog.Controls.LoadWaveletsVisible);
  EXPECT_EQ(BackgroundRemoval.ExternalBackgroundLength, 64);
  ShowProcessingParameters(); // rebuilds the list: no second question
  // Still the one question since the reset; rebuilding the list sets the radio group again and
  // must not be taken for a click.
  EXPECT_EQ(Dialogs::ModalsRun().size(), 1u);
}

TEST_F(FilterDialogRun, UsedLabelsAreListedWhileTheLabelHasTheFocus) {
  ChooseBandpass(50, 200);
  StepGlobals.ProcessingLabel = 3;
  StartClick();
  ProcessingLabelEnter();
  EXPECT_TRUE(FilterDialog.Controls.LabelListVisible);
  // The index in the list is the label itself: the run with label 3 fills entry 3, and unused
  // labels such as 0 stay empty.
  EXPECT_EQ(FilterDialog.Controls.LabelList[3], "3");
  EXPECT_EQ(FilterDialog.Controls.LabelList[0], "");
  ProcessingLabelExit();
  EXPECT_FALSE(FilterDialog.Controls.LabelListVisible);
}

TEST_F(FilterDialogRun, ReplayShowsTheStoredStepWithItsValues) {
  EXPECT_EQ(ReplayGroupOf("bandpassbutterworth"), kVariant1DFilter);
  EXPECT_EQ(ReplayGroupOf("deconvolution/shap.x"), kVariantDeconvolutionShaping);
  EXPECT_EQ(ReplayCaptionOf("deconvolution/shap.x"), "deconvolution/shap.");
  // kFilterGroupCount is one past the last group and stands for "belongs to no group".
  EXPECT_EQ(ReplayGroupOf("spectral whiteningX"), kFilterGroupCount);
  EXPECT_EQ(ReplayGroupOf("fk filter"), kFilterGroupCount);

  ReplayStepIntoFilterDialog(compactpaneltest::Entry("bandpassbutterworth", 0, {20, 250}));
  EXPECT_TRUE(FilterDialog.Controls.GroupVisible[kVariant1DFilter]);
  EXPECT_EQ(FilterDialog.Controls.CheckedStep, "bandpassbutterworth");
  EXPECT_EQ(FilterDialog.Controls.Edits[0], "20");
  EXPECT_EQ(FilterDialog.Controls.Edits[1], "250");
  EXPECT_TRUE(FilterDialog.Controls.SequenceProcessing);

  // A band-pass of type 2 comes back with its fields, order and values.
  TProcessingStepRecord entry = compactpaneltest::Entry("bandpassfrequency", 2, {10, 20, 300, 400});
  entry.Options[1] = 4;
  ReplayStepIntoFilterDialog(entry);
  // Type 2 opens just the two middle fields, yet the check of Edits below finds the four stored
  // values in place.
  EXPECT_EQ(FilterDialog.Controls.FieldEnabled, (std::array<bool, 4>{false, true, true, false}));
  EXPECT_EQ(FilterDialog.Controls.Options["BandpassfrequencyOrder"], 4);
  EXPECT_EQ(FilterDialog.Controls.Options["BandpassfrequencyRadioGroup"], 2);
  EXPECT_EQ(FilterDialog.Controls.Edits, (std::array<std::string, 4>{"10", "20", "300", "400"}));

  // An unknown step has to clear the group and the checked step left by the replay before it.
  ReplayStepIntoFilterDialog(compactpaneltest::Entry("no such step"));
  EXPECT_EQ(FilterDialog.Controls.GroupVisible, (std::array<bool, 6>{}));
  EXPECT_TRUE(FilterDialog.Controls.CheckedStep.empty());
}

} // namespace
