// The compact panel on small lines: the reset of the step edits, the
// second opening of a line with its question, the restore of the boxes from
// a flow, the flow records the ticked boxes give, the runs of apply with
// their line file, the time unit of SEG-Y and SEG-2 imports, the geometry
// edits and the other controls.
#include "CompactPanelFixture.h"

#include "base/NumberText.h"
#include "datafile/FileNameRoutines.h"
#include "platform/Ansi.h"
#include "platform/FloatText.h"
#include "processing/CompressExpandTraces.h"
#include "processing/RoutineTable.h"

#include <gtest/gtest.h>

using platform::Dialogs;
namespace fs = std::filesystem;

namespace {

using compactpaneltest::Entry;
using compactpaneltest::FlowNames;
using compactpaneltest::TLine;

// Hands out the global itself, so after a test assigns a fresh TCompactPanelControls the same call
// shows the new state.
TCompactPanelControls& Controls() { return CompactPanelControls; }

// The captions come in the order of StepBoxes(), not in the order of ticking or of the flow, so
// expected lists must follow the panel's order. A flow with the bandpass first and the dewow later
// still gives the dewow caption first.
std::vector<std::string> CheckedBoxes() {
  std::vector<std::string> names;
  for (TPanelControl* box : Controls().StepBoxes())
    if (box->Checked) names.push_back(box->Caption);
  return names;
}

// The next run of the named file dialog chooses file.
void ChooseFile(const char* dialog, TCompactFileDialog& state, const std::string& file) {
  // The callback runs later, when the panel opens the dialog. It therefore copies file, but keeps
  // a reference to state, which must still exist at that time; the callers pass dialog states from
  // the global CompactPanel.
  Dialogs::QueueModal(dialog, [&state, file] {
    state.FileName = file;
    return static_cast<int>(platform::mrOk);
  });
}

// One single byte for the micro sign, followed by "s", not a multi-byte UTF-8 sequence.
std::string MicroSeconds() { return std::string(1, platform::kMicroSign) + "s"; }

// Adds lines of known frequency to the project fixture. With 100 in the header the step edits have
// predictable texts; without it the activation estimates the frequency and the texts depend on the
// signal.
class CompactPanelTest : public compactpaneltest::CompactPanelProject {
protected:
  // A line with a nominal frequency of 100 (MHz), opened and activated.
  void ActivateNewLine(TLine line = {}) {
    // A callback the test brought itself is kept, so such a test has to set the nominal frequency
    // on its own if it counts on the texts that follow from 100.
    if (!line.Parameters) line.Parameters = [] { Header.NominalFrequency = 100; };
    OpenNewLine(line);
    CompactPanelActivate();
  }
  // The geometry another apply once wrote for the line: start 10, increment
  // 0.25, shot position 3, and the steps.
  void WriteEarlierLineFile(const std::vector<TProcessingStepRecord>& steps) {
    // Call this after OpenNewLine: the file is written from the current Header with the changes
    // below, and WriteParameterFile puts Header and ProfileRange back afterwards. The earlier
    // geometry thus exists in the file alone.
    WriteParameterFile(LineFile(), steps, [] {
      Header.XStart = 10;
      // Eight traces have seven gaps, so the end is 10 + 7 * 0.25 = 11.75.
      Header.XEnd = 10 + 7 * 0.25;
      Header.TraceIncrement = 0.25f;
      Header.ShotPosition = 3;
    });
  }
};

} // namespace

// The boxes are ticked before the activation to show that it unticks them again. The second half
// changes a box and an edit by hand and expects the reset button to give the same defaults as the
// activation.
TEST_F(CompactPanelTest, ResetProcessingSetsTheStepEditsFromTheNominalFrequency) {
  TLine line;
  line.Parameters = [] { Header.NominalFrequency = 100; };
  OpenNewLine(line);
  for (TPanelControl* box : Controls().StepBoxes())
    box->Checked = true;
  CompactPanelActivate();
  EXPECT_TRUE(CheckedBoxes().empty());
  // The dewow window is one and a half periods in ns: 1.5 * 1000 / 100 MHz = 15.
  EXPECT_EQ(Controls().SubtractMeanEdit1.Text, "15");
  // At 100 MHz the two cutoffs are a quarter of the nominal frequency and four times it.
  EXPECT_EQ(Controls().BandpassbutterworthEdit1.Text, "25");
  EXPECT_EQ(Controls().BandpassbutterworthEdit2.Text, "400");
  EXPECT_EQ(Controls().SubtractDCShiftEdit1.Text, "51.2"); // 64 samples of 0.8
  EXPECT_EQ(Controls().FKMigrationEdit1.Text, "0.1");
  EXPECT_EQ(Controls().CorrectTopographyEdit1.Text, "0.1");
  EXPECT_EQ(Controls().ExtractDataPartEdit1.Text, "1");
  EXPECT_EQ(Controls().ExtractDataPartEdit2.Text, "8");
  EXPECT_EQ(Controls().NominalFrequencyEdit.Text, "100");
  EXPECT_EQ(Controls().FileName.Caption, "file name: LINE1");
  EXPECT_EQ(Controls().TraceNumber.Caption, "trace number: 8");
  EXPECT_EQ(Controls().SampleNumber.Caption, "sample number: 64");
  // The activation uses up the new-line flag and turns the edits live, so that later changes in
  // them write to the header.
  EXPECT_FALSE(CompactPanel.NewLineLoaded);
  EXPECT_TRUE(CompactPanel.CompactPanelEditsLive);

  Controls().TimeCut.Checked = true;
  Controls().SubtractMeanEdit1.Text = "3";
  CompactResetProcClick();
  EXPECT_FALSE(Controls().TimeCut.Checked);
  EXPECT_EQ(Controls().SubtractMeanEdit1.Text, "15");
}

TEST_F(CompactPanelTest, WithoutNominalFrequencyTheActivationTakesTheEstimate) {
  OpenNewLine();
  CompactPanelActivate();
  float shown = 0;
  TextToSingle(Controls().NominalFrequencyEdit.Text, shown);
  EXPECT_NEAR(shown, 100, 10);
  EXPECT_NEAR(CompactPanel.SavedLineGeometry.NominalFrequency, 100, 10);
  // The drift adds to the ringing: at the last sample it alone reaches 20 * 63 * 0.8 = 1008, so
  // the largest amplitude lies above the 1000 of the sine.
  EXPECT_GT(CompactPanel.MaxAbsAmplitude, 1000);
  // The expected text is computed from the saved estimate rather than from a fixed 100, because
  // the estimate is not exact and the default window follows it.
  EXPECT_EQ(Controls().SubtractMeanEdit1.Text,
            platform::FloatToText(1.5f * 1000 / CompactPanel.SavedLineGeometry.NominalFrequency));
}

// Each row writes an earlier line file, opens the line and compares the edits with either the
// imported geometry or the file's. The two differ in start, end, increment and shot position, so a
// mix of both would show.
TEST_F(CompactPanelTest, ASecondOpeningAsksWhetherToTakeTheLineFile) {
  struct Case {
    const char* what;
    bool query;
    int answer; // mrNone: no question expected
    bool restored;
  };
  const Case cases[] = {
      {"No keeps the imported geometry and unticks all", true, platform::mrNo, false},
      {"Yes takes geometry and steps", true, platform::mrYes, true},
      {"without the query the file is taken", false, platform::mrNone, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole table, so the globals are cleared here for each row; otherwise
    // ticks, edits and shown dialogs of the row before would count. The directory stays, and its
    // files are written anew.
    compactpaneltest::ResetCompactPanelGlobals();
    Settings.ProjectDirectory = dir.str();
    TLine line;
    line.Parameters = [] { Header.NominalFrequency = 100; };
    OpenNewLine(line);
    WriteEarlierLineFile({Entry("subtract-mean(dewow)", 0, {7}), Entry("time cut", 0, {30})});
    Controls().GeometryFileCheck.Checked = c.query;
    // A tick left from before, for a step the line file does not hold. It must be gone in both
    // outcomes, which shows that a restore replaces the ticks instead of adding to them.
    Controls().XFlipProfile.Checked = true;
    // An answer is queued for the rows that expect a question; the third row leaves the queue
    // alone and checks that no dialog appeared.
    if (c.answer != platform::mrNone) Dialogs::QueueAnswer(c.answer);
    CompactPanelActivate();

    if (c.query) {
      ASSERT_EQ(Dialogs::Shown().size(), 1u);
      EXPECT_EQ(Dialogs::Shown()[0].Text, kGeometryFileQuestion);
      EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Information);
      EXPECT_EQ(Dialogs::Shown()[0].Buttons, platform::mbYesNo);
    } else {
      EXPECT_TRUE(Dialogs::Shown().empty());
    }
    EXPECT_EQ(Controls().StartEdit.Text, c.restored ? "10" : "0");
    // The imported line ends at 0 + 7 * 0.5 = 3.5.
    EXPECT_EQ(Controls().EndEdit.Text, c.restored ? "11.75" : "3.5");
    EXPECT_EQ(Controls().TraceIncEdit.Text, c.restored ? "0.25" : "0.5");
    EXPECT_EQ(Controls().ShotPosEdit.Text, c.restored ? "3" : "0");
    EXPECT_EQ(CheckedBoxes(), c.restored ? (std::vector<std::string>{"subtract-mean(dewow)", "time cut"})
                                         : std::vector<std::string>{});
    if (c.restored) {
      EXPECT_EQ(Controls().SubtractMeanEdit1.Text, "7");
      EXPECT_EQ(Controls().TimeCutEdit.Text, "30");
    }
    // The header globals describe the file as opened again.
    EXPECT_EQ(Header.TraceIncrement, 0.5f);
    EXPECT_EQ(Header.FourthParameterFileName, ParameterFileNameOf(input));

    // "reset geometry" returns to the geometry the panel started from.
    CompactStartEditChange("4");
    // The start was just changed to 4. The reset has to bring back both the text and ProfileRange,
    // and after a restore this means the line file's 10, not the imported 0.
    CompactResetGeomClick();
    EXPECT_EQ(Controls().StartEdit.Text, c.restored ? "10" : "0");
    EXPECT_EQ(ProfileRange.ProfileStart, c.restored ? 10.0 : 0.0);
  }
}

// The file holds one entry for each step the panel knows, with values that differ from the
// defaults, so an edit filled from the wrong entry or the wrong value slot is noticed.
TEST_F(CompactPanelTest, AProjectFileTicksTheBoxesByWholeEntryNames) {
  OpenNewLine();
  const std::string project = Proc("PROJECT.PAR");
  WriteParameterFile(project,
                     {Entry("subtract-DC-shift", 0, {2, 12}), Entry("correct max. phase", -1, {3, 9}),
                      Entry("move starttime"), Entry("subtract-mean(dewow)", 0, {7}),
                      Entry("time cut", 0, {30}), Entry("compress", 0, {2, 3}),
                      Entry("bandpassbutterworth", 0, {50, 200}), Entry("background removal"),
                      Entry("XFlipProfile"), Entry("stack traces", 0, {4}), Entry("running average", 0, {5}),
                      Entry("subtracting average", 0, {6}), Entry("fk migration (Stolt)", 1, {1, 0.08f}),
                      Entry("correct 3Dtopography", 0, {0, 0, 0, 0.09f}),
                      Entry("gain function", 0, {1, 2, 3, 400}), Entry("extract", 0, {1, 2})},
                     [] {
                       // This geometry differs from the line's own start 0 and increment 0.5 on
                       // purpose: the checks at the end would fail if the activation took it over
                       // with the flow.
                       Header.StartTime = 2;
                       Header.XStart = 50;
                       Header.TraceIncrement = 2;
                     });
  // The box and the file name must both be set before the activation, which reads the project file
  // while it fills the panel.
  Controls().ProjectProcessing.Checked = true;
  CompactPanel.ProjectProcessingFileName = project;
  CompactPanelActivate();
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();

  const TCompactPanelControls& c = Controls();
  // Sixteen entries tick fifteen boxes, because "correct max. phase" and "move starttime" both
  // belong to the static correction.
  EXPECT_EQ(CheckedBoxes().size(), 15u);
  // Some edits are not plain copies of the first value. The DC shift shows the length of its
  // window, 12 - 2 = 10. The migration takes the second value and the topography the fourth. The
  // extract range ignores the entry's {1, 2} and covers the whole line, traces 1 to 8.
  const std::vector<std::pair<const TPanelControl*, const char*>> edits = {
      {&c.SubtractDCShiftEdit1, "10"},
      {&c.StaticCorrectionStartTimeEdit, "3"},
      {&c.StaticCorrectionEndTimeEdit, "9"},
      {&c.SubtractMeanEdit1, "7"},
      {&c.TimeCutEdit, "30"},
      {&c.CompressEdit1, "2"},
      {&c.CompressEdit2, "3"},
      {&c.BandpassbutterworthEdit1, "50"},
      {&c.BandpassbutterworthEdit2, "200"},
      {&c.StackTracesEdit1, "4"},
      {&c.RunAverageEdit1, "5"},
      {&c.SubAverageEdit1, "6"},
      {&c.FKMigrationEdit1, "0.08"},
      {&c.CorrectTopographyEdit1, "0.09"},
      {&c.GainFunctionEdit1, "1"},
      {&c.GainFunctionEdit2, "2"},
      {&c.GainFunctionEdit3, "3"},
      {&c.GainFunctionEdit4, "400"},
      {&c.ExtractDataPartEdit1, "1"},
      {&c.ExtractDataPartEdit2, "8"},
  };
  for (const auto& [edit, text] : edits)
    EXPECT_EQ(edit->Text, text) << edit->Caption;
  EXPECT_EQ(c.StaticCorrectionGroup.ItemIndex, kStaticMaxPhase);
  // The polarity comes from the sign of the entry's first option, here -1.
  EXPECT_EQ(c.StaticCorrectionPolarity.Text, "neg.");
  EXPECT_TRUE(c.MaxPhasePanel.Visible);
  // The geometry stays the line's own.
  EXPECT_EQ(c.StartEdit.Text, "0");
  EXPECT_EQ(c.TraceIncEdit.Text, "0.5");
}

// The mode is not stored as such but follows from the entries: no phase entry means reading the
// start time, a phase entry with option 0 the first arrival, and 1 or -1 the maximum phase with
// positive or negative polarity.
TEST_F(CompactPanelTest, StaticCorrectionModesComeBackFromTheirEntries) {
  struct Case {
    std::vector<TProcessingStepRecord> flow;
    int mode;
    const char* polarity;
  };
  const Case cases[] = {
      {{Entry("move starttime")}, kStaticReadStartTime, "pos."},
      {{Entry("correct max. phase", 0), Entry("move starttime")}, kStaticFirstArrival, "pos."},
      {{Entry("correct max. phase", 1), Entry("move starttime")}, kStaticMaxPhase, "pos."},
      {{Entry("correct max. phase", -1)}, kStaticMaxPhase, "neg."},
  };
  for (const Case& c : cases) {
    // Fresh controls for each row, so that the mode, polarity and tick seen below come from this
    // flow and not from the row before.
    CompactPanelControls = TCompactPanelControls{};
    TProcessingFlow flow{};
    // The flow has a fixed number of slots; those behind the copied entries stay zeroed and count
    // as unused.
    std::copy(c.flow.begin(), c.flow.end(), flow.begin());
    RestoreCompactPanelSteps(flow, 8);
    EXPECT_TRUE(Controls().StaticCorrection.Checked);
    EXPECT_EQ(Controls().StaticCorrectionGroup.ItemIndex, c.mode);
    EXPECT_EQ(Controls().StaticCorrectionPolarity.Text, c.polarity);
    EXPECT_EQ(Controls().MaxPhasePanel.Visible, c.mode == kStaticMaxPhase);
  }
}

// The panel stores its bandpass as a Butterworth-type "bandpassfrequency":
// that entry ticks the bandpass box again with its cutoffs; a frequency
// bandpass of another type, the extract step (its trace range is not kept in
// the file) and names that only begin like a step's tick nothing.
TEST_F(CompactPanelTest, ThePanelsOwnBandpassComesBackTickedAndItsExtractDoesNot) {
  // For this entry the first option 2 marks the Butterworth type, and the cutoffs sit in the
  // second and third value, behind a 0.
  TProcessingFlow flow{};
  flow[0] = Entry("bandpassfrequency", 2, {0, 25, 400});
  flow[1] = Entry("extract_2D");
  flow[2] = Entry("bandpassbutterworth-x");
  // This entry follows the Butterworth one and has option 1. If the type were not checked, its
  // values would replace the cutoffs 25 and 400 expected below.
  flow[3] = Entry("subtract-mean(dewow)", 0, {15});
  flow[4] = Entry("bandpassfrequency", 1, {10, 20, 300, 500});
  RestoreCompactPanelSteps(flow, 8);
  EXPECT_EQ(CheckedBoxes(), (std::vector<std::string>{"subtract-mean(dewow)", "bandpassbutterworth"}));
  EXPECT_EQ(Controls().BandpassbutterworthEdit1.Text, "25");
  EXPECT_EQ(Controls().BandpassbutterworthEdit2.Text, "400");

  // The ticks of the first restore are taken away, so that the entry of the other type is judged
  // alone.
  for (TPanelControl* box : Controls().StepBoxes())
    box->Checked = false;
  RestoreCompactPanelSteps({flow[4]}, 8);
  EXPECT_TRUE(CheckedBoxes().empty());

  // A line re-opened from the file its apply wrote.
  TLine line;
  line.Parameters = [] { Header.NominalFrequency = 100; };
  OpenNewLine(line);
  WriteParameterFile(LineFile(), {flow[0], flow[1], flow[3]});
  // The line file just written makes this a second opening; the queued Yes answers the question
  // whether to use it.
  Dialogs::QueueAnswer(platform::mrYes);
  CompactPanelActivate();
  EXPECT_EQ(CheckedBoxes(), (std::vector<std::string>{"subtract-mean(dewow)", "bandpassbutterworth"}));
  EXPECT_EQ(Controls().BandpassbutterworthEdit1.Text, "25");
  EXPECT_EQ(Controls().BandpassbutterworthEdit2.Text, "400");
}

// No line is opened here: the header values the builder reads are set by hand, with a start time
// of 2 and a profile start of 1 so that a forgotten offset shows in the records. All boxes are
// ticked and their edits filled, and the flow is compared slot by slot.
TEST_F(CompactPanelTest, TickedBoxesGiveTheirStepsInTheFixedOrder) {
  Header.StartTime = 2;
  Header.SamplesPerTrace = 64;
  Header.TimeIncrement = 0.5f;
  // 64 samples of 0.5 give the range 32, which comes back as the last value of the migration
  // entry.
  Header.TimeRange = 32;
  Header.TraceCount = 8;
  Header.TraceIncrement = 0.25f;
  Header.NominalFrequency = 100;
  Header.XStart = 0;
  ProfileRange.ProfileStart = 1;
  CompactPanel.MaxAbsAmplitude = 2000;
  TCompactPanelControls& c = Controls();
  for (TPanelControl* box : c.StepBoxes())
    box->Checked = true;
  CompactStaticCorrectionGroupClick(kStaticFirstArrival);
  c.StaticCorrectionUseMean.Checked = true;
  c.SubtractDCShiftEdit1.Text = "10";
  c.StackTracesEdit1.Text = "3";
  c.SubtractMeanEdit1.Text = "15";
  c.TimeCutEdit.Text = "20";
  c.CompressEdit1.Text = "2";
  c.CompressEdit2.Text = "4";
  c.GainFunctionEdit1.Text = "1";
  c.GainFunctionEdit2.Text = "2";
  c.GainFunctionEdit3.Text = "3";
  c.GainFunctionEdit4.Text = "500";
  c.BandpassbutterworthEdit1.Text = "25";
  c.BandpassbutterworthEdit2.Text = "400";
  c.RunAverageEdit1.Text = "5";
  c.SubAverageEdit1.Text = "7";
  c.FKMigrationEdit1.Text = "0.12";
  c.CorrectTopographyEdit1.Text = "0.09";
  c.ExtractDataPartEdit1.Text = "3";
  c.ExtractDataPartEdit2.Text = "6";
  c.ExtractDataUpdateCoordinates.Checked = true;

  std::int32_t count = 0;
  // Building is more than a query: it also fills EditValueTable and moves Header.XStart when the
  // extract step is ticked, as checked further down.
  const TProcessingFlow flow = BuildCompactProcessingFlow(count);
  struct Row {
    const char* name;
    int dialogCode;
    std::array<std::int16_t, 4> options;
    std::array<float, 4> values;
  };
  // Time of the last sample: the start time plus 63 intervals, 2 + 31.5 = 33.5. Several steps use
  // it as the end of their window.
  const float end = 2 + 63 * 0.5f;
  // Values are derived from the edits and the header. The DC shift window is the start time 2 to 2
  // + 10 = 12. Background removal covers the profile from 1 to 1 + 7 * 0.25 = 2.75. The extract
  // starts at trace 3, which lies at 1 + 2 * 0.25 = 1.5. In the first-arrival mode the phase step
  // and "move starttime" stand apart, with the dewow, gain and bandpass between them.
  const Row want[] = {
      {"XFlipProfile", 10, {}, {}},
      {"subtract-DC-shift", 0, {}, {2, 12}},
      {"stack traces", 0, {}, {3, 0, end}}, // no ensembles, whatever the start time
      {"correct max. phase", 10, {0, 2, 2, 1}, {200, 150, 0.5f}},
      {"subtract-mean(dewow)", 0, {}, {15}},
      {"time cut", 10, {}, {20}},
      {"compress", 0, {}, {2, 4, 1, 1}},
      {"gain function", 10, {}, {1, 2, 3, 500}},
      {"bandpassfrequency", 0, {2, 2}, {0, 25, 400}},
      {"move starttime", 10, {}, {}},
      {"background removal", 0, {0}, {2, end, 1, 2.75f}},
      {"running average", 0, {}, {5, 2, end}},
      {"subtracting average", 0, {}, {7, 2, end}},
      {"extract_2D", 10, {}, {1.5f}},
      {"fk migration (Stolt)", 0, {1}, {1, 0.12f, 0, 32}},
      {"correct 3Dtopography", 10, {}, {0, 0, 0, 0.09f}},
  };
  // The static correction gives two records in this mode, the other boxes one each. The check must
  // be an ASSERT, because count is the limit for indexing want below.
  ASSERT_EQ(count, 16);
  for (int k = 0; k < 40; ++k) {
    const TProcessingStepRecord& r = flow[static_cast<std::size_t>(k)];
    // Slots behind the count have to be unused as well, or a run over the whole flow would meet
    // stray steps.
    if (k >= count) {
      EXPECT_FALSE(StepRecordUsed(r)) << k;
      continue;
    }
    const Row& w = want[k];
    SCOPED_TRACE(w.name);
    EXPECT_EQ(StepRecordName(r), w.name);
    // The unary plus makes a promoted copy, so the macro compares a plain number and binds no
    // reference to the record's field. The same holds for the options and values below.
    EXPECT_EQ(+r.DialogCode, w.dialogCode);
    // The table lists four options; the remaining five of the nine must be 0.
    for (int o = 0; o < 9; ++o)
      EXPECT_EQ(+r.Options[o], o < 4 ? w.options[static_cast<std::size_t>(o)] : 0) << "option " << o + 1;
    for (int v = 0; v < 4; ++v) {
      EXPECT_FLOAT_EQ(+r.FilterValues[v], w.values[static_cast<std::size_t>(v)]) << "value " << v + 1;
      EXPECT_EQ(r.FilterValueShown[v], 0);
    }
  }
  // The extract range is the one entry of the edit-value table; the start
  // coordinate moved to the first extracted trace.
  EXPECT_EQ(EditValueTable.EditValueCount, 1);
  // The extract range is packed into one entry: the first trace in the trace number, and the last
  // trace as a float in the time field.
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[0], 3);
  EXPECT_EQ(EditValueTable.EditValueTimes[0], 6.0f);
  EXPECT_EQ(Header.XStart, 1.5);

  // The max.phase mode takes its time window and polarity.
  CompactStaticCorrectionGroupClick(kStaticMaxPhase);
  // Index 1 is the negative polarity, which arrives in the record as option -1.
  c.StaticCorrectionPolarity.ItemIndex = 1;
  c.StaticCorrectionUseMean.Checked = false;
  c.StaticCorrectionStartTimeEdit.Text = "4";
  c.StaticCorrectionEndTimeEdit.Text = "9";
  // The phase step keeps slot 3, behind the flip, the DC shift and the stacking, so it can be
  // picked by index.
  const TProcessingStepRecord maxPhase = BuildCompactProcessingFlow(count)[3];
  EXPECT_EQ(StepRecordName(maxPhase), "correct max. phase");
  EXPECT_EQ(+maxPhase.Options[0], -1);
  // The third option is 0 with the mean box off; it was 2 in the first flow, where the box was on.
  EXPECT_EQ(+maxPhase.Options[2], 0);
  EXPECT_EQ(+maxPhase.FilterValues[0], 4.0f);
  EXPECT_EQ(+maxPhase.FilterValues[1], 9.0f);
  EXPECT_EQ(+maxPhase.FilterValues[2], 0.5f);
  EXPECT_EQ(+maxPhase.FilterValues[3], 0.0f);
}

// Moving the static panel below the dewow changes the order for the first arrival alone. In the
// max.phase mode the phase step stays in front, and in the start time mode there is no phase step
// to move. "move starttime" comes last in all four rows.
TEST_F(CompactPanelTest, TheDewowPanelAboveTheStaticCorrectionRunsDewowFirst) {
  struct Case {
    const char* what;
    int mode;
    bool moved;
    std::vector<std::string> steps;
  };
  const std::string dewow = "subtract-mean(dewow)", maxPhase = "correct max. phase", move = "move starttime";
  const Case cases[] = {
      {"first arrival, default order", kStaticFirstArrival, false, {maxPhase, dewow, move}},
      {"first arrival, static panel moved down", kStaticFirstArrival, true, {dewow, maxPhase, move}},
      {"max.phase keeps its place", kStaticMaxPhase, true, {maxPhase, dewow, move}},
      {"read starttime has no phase step", kStaticReadStartTime, true, {dewow, move}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CompactPanelControls = TCompactPanelControls{};
    // The order of the two panels is kept in CompactPanel, not in the controls, so both are
    // cleared; otherwise a moved row would affect the next one.
    CompactPanel = TCompactPanelGlobals{};
    Controls().StaticCorrection.Checked = Controls().SubtractMean.Checked = true;
    CompactStaticCorrectionGroupClick(c.mode);
    if (c.moved) CompactSpeedPickDownClick();
    EXPECT_EQ(Controls().SpeedPickUp.Visible, c.moved);
    EXPECT_EQ(Controls().SpeedPickDown.Visible, !c.moved);
    std::int32_t count = 0;
    EXPECT_EQ(FlowNames(BuildCompactProcessingFlow(count)), c.steps);
  }
  // This relies on the last row having left the panel moved down; the click takes it back up and
  // swaps the two arrow buttons.
  CompactSpeedPickUpClick();
  EXPECT_FALSE(CompactPanel.StaticCorrectionBelowDewow);
  EXPECT_TRUE(Controls().SpeedPickDown.Visible);
  EXPECT_FALSE(Controls().SpeedPickUp.Visible);
}

// Follows one apply through its outputs: the processed file and its history, the line file with
// geometry and flow, and the opened file's parameter file with geometry but no flow. The geometry
// is changed through the handlers, which write to the header at once, before the apply.
TEST_F(CompactPanelTest, ApplyRunsTheFlowAndKeepsGeometryAndFlowInTheLineFile) {
  ActivateNewLine();
  Controls().SubtractMean.Checked = true;
  Controls().Bandpassbutterworth.Checked = true;
  CompactStartEditChange("2");
  CompactShotPosEditChange("1.5");
  CompactLatOffsetEditChange("0.3");
  CompactApplyClick();
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();

  const std::string output = Proc("LINE1.00T");
  EXPECT_EQ(Header.DataFileNames[1], output);
  EXPECT_EQ(Header.ParameterFileName, Proc("LINE1.00R"));
  // The Butterworth box is recorded as "bandpassfrequency", so this name and not the box's caption
  // stands in both histories.
  const std::vector<std::string> history = {"subtract-mean(dewow)", "bandpassfrequency"};
  const std::vector<testsupport::TTraceCopy> processed = testsupport::ReadSyntheticProfile(output, true);
  EXPECT_EQ(FlowNames(Header.ProcessingFlow), history);
  ASSERT_EQ(processed.size(), 8u);
  // The drift is gone: the processed trace is nearly mean-free.
  double mean = 0;
  // Samples are counted from 1. Before the dewow the drift alone has a mean of 20 * 0.8 * 31.5 =
  // 504, far above the limit of 100 tested below.
  for (int i = 1; i <= 64; ++i)
    mean += processed[0].Samples[static_cast<std::size_t>(i)] / 64.0;
  EXPECT_LT(std::fabs(mean), 100);

  TProfileRangeGlobals range;
  // The helper puts ProfileRange back after reading, so the file's range has to be handed out
  // through the pointer.
  const THeaderGlobals lineFile = ReadParameterFile(LineFile(), &range);
  EXPECT_EQ(range.ProfileStart, 2.0);
  // The end follows the edited start: 2 + 7 * 0.5 = 5.5.
  EXPECT_EQ(range.ProfileEnd, 5.5);
  EXPECT_FLOAT_EQ(static_cast<float>(range.ProfileCrossStart), 0.3f);
  EXPECT_EQ(lineFile.TraceIncrement, 0.5f);
  EXPECT_EQ(lineFile.ShotPosition, 1.5f);
  EXPECT_EQ(lineFile.NominalFrequency, 100.0f);
  EXPECT_EQ(lineFile.SamplesPerTrace, 64);
  EXPECT_EQ(lineFile.TraceCount, 8);
  EXPECT_EQ(FlowNames(lineFile.ProcessingFlow), history);
  // The file as opened carries the geometry too, not the flow.
  const THeaderGlobals raw = ReadParameterFile(ParameterFileNameOf(input), &range);
  EXPECT_EQ(range.ProfileStart, 2.0);
  EXPECT_TRUE(FlowNames(raw.ProcessingFlow).empty());

  // The next activation starts again from the file as opened.
  CompactPanelActivate();
  EXPECT_EQ(Header.DataFileNames[1], input);
}

// With no box ticked there is nothing to run, but the geometry still has to reach the line file.
// No processed file appears in PROCDATA, and the opened file stays the primary line.
TEST_F(CompactPanelTest, ApplyWithoutTickedStepsWritesTheGeometryAndAnEmptyFlow) {
  ActivateNewLine();
  CompactStartEditChange("5");
  CompactTraceIncEditChange("0.25");
  std::vector<bool> cursor;
  // The hook holds a reference to the local vector, so it must not be called once the test body
  // has ended; TearDown clears the hooks.
  CompactPanelHooks.SetBusyCursor = [&cursor](bool busy) { cursor.push_back(busy); };
  CompactApplyClick();
  // The busy cursor goes on once and off once, also when no step runs.
  EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
  EXPECT_EQ(ProcFiles(), std::vector<std::string>{"LINE1.par"});
  EXPECT_EQ(Header.DataFileNames[1], input);
  TProfileRangeGlobals range;
  const THeaderGlobals lineFile = ReadParameterFile(LineFile(), &range);
  EXPECT_EQ(range.ProfileStart, 5.0);
  // 5 + 7 * 0.25 = 6.75, from the new start and the new increment.
  EXPECT_EQ(range.ProfileEnd, 6.75);
  EXPECT_EQ(lineFile.TraceIncrement, 0.25f);
  EXPECT_TRUE(FlowNames(lineFile.ProcessingFlow).empty());
  EXPECT_EQ(Header.TraceIncrement, 0.25f);
}

// The topography step needs a file, which the apply asks for. Nothing is queued for the dialog at
// first, so it counts as cancelled, and the dewow must still run and write its output.
TEST_F(CompactPanelTest, ACancelledTopographyDialogDropsOnlyThatStep) {
  ActivateNewLine();
  Controls().SubtractMean.Checked = true;
  Controls().CorrectTopography.Checked = true;
  CompactApplyClick();
  EXPECT_EQ(Dialogs::ModalsRun(), std::vector<std::string>{"OpenDialog2"});
  EXPECT_EQ(CompactPanel.OpenDialog2.Filter, kTopographyFilter);
  EXPECT_EQ(CompactPanel.OpenDialog2.InitialDir, dir.str());
  EXPECT_EQ(FlowNames(StepGlobals.SequenceProcessingFlow), std::vector<std::string>{"subtract-mean(dewow)"});
  EXPECT_EQ(Header.DataFileNames[1], Proc("LINE1.00T"));
  EXPECT_TRUE(platform::FileExists(Proc("LINE1.00T")));

  // A chosen file is the topography file and the step stays.
  CompactPanelActivate();
  ChooseFile("OpenDialog2", CompactPanel.OpenDialog2, dir.file("top1.txt"));
  CompactApplyClick();
  // The test does not create this file; it checks that the name is stored and the step kept in the
  // flow, not what the step computes.
  EXPECT_EQ(ProjectNameInputs.TopographyFileName, dir.file("top1.txt"));
  EXPECT_EQ(FlowNames(StepGlobals.SequenceProcessingFlow),
            (std::vector<std::string>{"subtract-mean(dewow)", "correct 3Dtopography"}));
}

TEST_F(CompactPanelTest, ARefusedRunLeavesTheFileAsOpenedThePrimaryLine) {
  ActivateNewLine();
  Controls().StackTraces.Checked = true;
  // A program without the stacking routine refuses the step.
  UnregisterTwoDRoutine("CompressExpandTraces");
  CompactApplyClick();
  // The routine table is not among the globals the fixture resets. The routines are put back right
  // after the apply and before any check, so that later tests find them whatever the checks give.
  AddCompressExpandRoutines(TwoDRoutineTable());
  EXPECT_NE(Dialogs::LastText().find("stack traces"), std::string::npos) << Dialogs::LastText();
  EXPECT_EQ(Header.DataFileNames[1], input);
  EXPECT_FALSE(platform::FileExists(Proc("LINE1.00T")));
  // The line file is there in spite of the refusal, but its flow is empty: steps that did not run
  // are not recorded as history.
  EXPECT_EQ(FlowNames(ReadParameterFile(LineFile()).ProcessingFlow), std::vector<std::string>{});
}

// The apply rescales the imported increment to the unit chosen in the box, by a factor that
// depends on the import format and on whether the file gave the sample interval.
TEST_F(CompactPanelTest, TheTimeUnitOfSegyAndSeg2ImportsScalesTheImportedIncrement) {
  struct Case {
    const char* format;
    bool fromFile;
    std::string unit;
    float increment;
  };
  // All rows start from 0.8. RADAN is left alone. SEGY counts as ns, so microseconds give 0.8 *
  // 1000 = 800. SEG2 without an interval from the file gives 0.8 * 1000000 for ns. With one, ns
  // keeps 0.8, microseconds divide by 1000 and ms by 1000000.
  const Case cases[] = {
      {"RADAN", false, MicroSeconds(), 0.8f},
      {"SEGY", false, MicroSeconds(), 800},
      {"SEGY", false, "ns", 0.8f},
      {"SEG2", false, "ns", 800000},
      {"SEG2", true, MicroSeconds(), 0.0008f},
      {"SEG2", true, "ms", 0.8e-6f},
      {"SEG2", true, "ns", 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.unit + (c.fromFile ? " from file" : ""));
    compactpaneltest::ResetCompactPanelGlobals();
    Settings.ProjectDirectory = dir.str();
    Settings.ImportFormatName = c.format;
    ConversionRun.TraceIncrementMissing = false;
    ConversionRun.SampleIntervalFromFile = c.fromFile;
    ActivateNewLine();
    Controls().TimeDimBox.Text = c.unit;
    CompactApplyClick();
    const THeaderGlobals raw = ReadParameterFile(ParameterFileNameOf(input));
    EXPECT_FLOAT_EQ(raw.TimeIncrement, c.increment);
    EXPECT_EQ(raw.TimeDimension, c.unit);
    // A second apply starts again from the imported increment.
    CompactApplyClick();
    // Scaling the stored result once more would turn the 800 of the second row into 800000.
    EXPECT_FLOAT_EQ(ReadParameterFile(ParameterFileNameOf(input)).TimeIncrement, c.increment);
  }
}

// The receiver and shot coordinates are all different, so the source of each edit can be told: the
// start is the first receiver's x, the shot position the shot's x, and the lateral offset the
// receiver's y 5, not the shot's y 4.
TEST_F(CompactPanelTest, SegyReceiversGiveTheImportedGeometry) {
  struct Case {
    bool incrementMissing;
    const char* start;
    const char* end;
    const char* increment;
  };
  // Receivers run from 10 to 10 + 2 * 7 = 24. When the import had no trace increment, end and
  // increment are taken from them; otherwise only the start changes, and the end 3.5 and increment
  // 0.5 stay as imported.
  const Case cases[] = {{true, "10", "24", "2"}, {false, "10", "3.5", "0.5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.incrementMissing);
    compactpaneltest::ResetCompactPanelGlobals();
    Settings.ProjectDirectory = dir.str();
    Settings.ImportFormatName = "SEGY";
    ConversionRun.TraceIncrementMissing = c.incrementMissing;
    TLine line;
    line.Receiver = [](int t, double& x, double& y) { x = 10 + 2.0 * (t - 1), y = 5; };
    line.Trace = [](int, TTraceHeaderRecord& h) { h.ShotX = 3, h.ShotY = 4; };
    ActivateNewLine(line);
    EXPECT_EQ(Controls().StartEdit.Text, c.start);
    EXPECT_EQ(Controls().EndEdit.Text, c.end);
    EXPECT_EQ(Controls().TraceIncEdit.Text, c.increment);
    EXPECT_EQ(Controls().ShotPosEdit.Text, "3");
    EXPECT_EQ(Controls().LatOffsetEdit.Text, "5");
    EXPECT_EQ(CompactPanel.SavedLineGeometry.ProfileStart, 10.0);
  }
}

// An increment of 0 is replaced by 1 with a message, and the end follows: 0 + 7 * 1 = 7. The
// second half shows that the flip box lifts this rule.
TEST_F(CompactPanelTest, ANonPositiveTraceIncrementWithoutXFlipBecomesOne) {
  ActivateNewLine();
  CompactTraceIncEditChange("0");
  CompactApplyClick();
  ASSERT_FALSE(Dialogs::Shown().empty());
  EXPECT_EQ(Dialogs::Shown()[0].Text, kTraceIncrementNotPositiveMessage);
  EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Information);
  EXPECT_EQ(Dialogs::Shown()[0].Buttons, platform::mbOK);
  EXPECT_EQ(Controls().TraceIncEdit.Text, "1");
  EXPECT_EQ(Controls().EndEdit.Text, "7");
  EXPECT_EQ(ReadParameterFile(LineFile()).TraceIncrement, 1.0f);

  // With the line flipped a negative increment is kept.
  Dialogs::Reset();
  CompactPanelActivate();
  Controls().XFlipProfile.Checked = true;
  CompactTraceIncEditChange("-0.5");
  CompactApplyClick();
  // Other messages are allowed here; just the one about the increment must not appear.
  for (const auto& m : Dialogs::Shown())
    EXPECT_NE(m.Text, kTraceIncrementNotPositiveMessage);
  EXPECT_EQ(Controls().TraceIncEdit.Text, "-0.5");
}

// The first apply succeeds and leaves a line file, which gives the second one something to compare
// with. The same bad text is harmless while its step is unticked and stops the apply once it is
// ticked.
TEST_F(CompactPanelTest, AnEditWithoutANumberStopsTheApplyBeforeAnyFileChanges) {
  ActivateNewLine();
  // The edit of an unticked step is not read.
  Controls().GainFunctionEdit4.Text = "10x";
  CompactApplyClick();
  ASSERT_EQ(ProcFiles(), std::vector<std::string>{"LINE1.par"});

  // The bytes of both parameter files are kept before the failing apply. Comparing whole files
  // catches any write, not just a changed geometry field.
  const std::vector<unsigned char> raw = testsupport::ReadAllBytes(ParameterFileNameOf(input));
  const std::vector<unsigned char> line = testsupport::ReadAllBytes(LineFile());
  Controls().SubtractMean.Checked = true;
  Controls().GainFunction.Checked = true;
  // The new start is already in the header when the apply fails, so a file written before the
  // edits are read would differ from its copy.
  CompactStartEditChange("3");
  EXPECT_THROW(CompactApplyClick(), EConvertError);
  EXPECT_EQ(testsupport::ReadAllBytes(ParameterFileNameOf(input)), raw);
  EXPECT_EQ(testsupport::ReadAllBytes(LineFile()), line);
  // No processed file either, although the dewow's own edit is valid: the edits of all ticked
  // steps are read before the first one runs.
  EXPECT_EQ(ProcFiles(), std::vector<std::string>{"LINE1.par"});
}

// The rows are a sequence, not separate cases: each handler works on the state the row before left
// behind, so their order matters.
TEST_F(CompactPanelTest, GeometryEditsKeepStartEndAndIncrementConsistent) {
  ActivateNewLine(); // 8 traces 0.5 apart from 0
  struct Case {
    const char* what;
    void (*handler)(const std::string&);
    const char* text;
    const char* start;
    const char* end;
    const char* increment;
  };
  // The line has seven gaps. Increment 2 puts the end at 0 + 7 * 2 = 14, and start 1 moves it to
  // 15. End 8 gives (8 - 1) / 7 = 1, and end -6 gives (-6 - 1) / 7 = -1. Unfinished input such as
  // "-" or an empty text stays in its edit and leaves the other two alone.
  const Case cases[] = {
      {"increment moves the end", CompactTraceIncEditChange, "2", "0", "14", "2"},
      {"start moves the end", CompactStartEditChange, "1", "1", "15", "2"},
      {"end gives the increment", CompactEndEditChange, "8", "1", "8", "1"},
      {"an end before the start gives a negative increment", CompactEndEditChange, "-6", "1", "-6", "-1"},
      {"a lone minus changes nothing", CompactStartEditChange, "-", "-", "-6", "-1"},
      {"an empty increment changes nothing", CompactTraceIncEditChange, "", "-", "-6", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.handler(c.text);
    EXPECT_EQ(Controls().StartEdit.Text, c.start);
    EXPECT_EQ(Controls().EndEdit.Text, c.end);
    EXPECT_EQ(Controls().TraceIncEdit.Text, c.increment);
  }
  // The header keeps the last complete numbers, although the start edit shows "-" and the
  // increment edit is empty.
  EXPECT_EQ(Header.TraceIncrement, -1.0f);
  EXPECT_EQ(Header.XStart, 1.0);
  EXPECT_EQ(Header.XEnd, -6.0);

  CompactLatOffsetEditChange("2.5");
  EXPECT_EQ(Header.YStart, 2.5);
  EXPECT_EQ(Header.YEnd, 2.5);
  CompactShotPosEditChange("4");
  CompactStartTimeEditChange("1.5");
  CompactNominalFrequencyEditChange("250");
  EXPECT_EQ(Header.ShotPosition, 4.0f);
  EXPECT_EQ(Header.StartTime, 1.5);
  EXPECT_EQ(Header.NominalFrequency, 250.0f);
  // Unlike a lone minus, text that cannot become a number throws, and the header keeps its former
  // value.
  EXPECT_THROW(CompactShotPosEditChange("4a"), EConvertError);
  EXPECT_EQ(Header.ShotPosition, 4.0f);

  // While the panel fills its edits they do not write back.
  CompactPanel.CompactPanelEditsLive = false;
  CompactStartEditChange("9");
  EXPECT_EQ(ProfileRange.ProfileStart, 1.0);
  EXPECT_EQ(Controls().EndEdit.Text, "-6");
}

// The panel names a project file that does not exist. It reports this once, forgets the name and
// goes on as without a project, so both the steps and the geometry come from the line file.
TEST_F(CompactPanelTest, AMissingProjectFileFallsBackToTheLineFile) {
  TLine line;
  line.Parameters = [] { Header.NominalFrequency = 100; };
  OpenNewLine(line);
  WriteEarlierLineFile({Entry("time cut", 0, {30})});
  Controls().ProjectProcessing.Checked = true;
  CompactPanel.ProjectProcessingFileName = Proc("GONE.PAR");
  CompactPanelActivate();
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, kProjectFileMissingMessage);
  EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Information);
  EXPECT_TRUE(CompactPanel.ProjectProcessingFileName.empty());
  EXPECT_EQ(CheckedBoxes(), std::vector<std::string>{"time cut"});
  EXPECT_EQ(Controls().StartEdit.Text, "10");
}

// In project mode the flow goes to the project file and no line file is written. The apply
// replaces the file's "time cut" with the steps ticked now.
TEST_F(CompactPanelTest, ProjectProcessingKeepsTheFlowJustBuiltInTheProjectFile) {
  ActivateNewLine();
  const std::string project = Proc("PROJECT.PAR");
  WriteParameterFile(project, {Entry("time cut", 0, {30})}, [] { Header.XStart = 50; });

  // The name is chosen without an extension; the panel completes it to PROJECT.PAR, as the next
  // checks show.
  ChooseFile("OpenDialog1", CompactPanel.OpenDialog1, Proc("PROJECT"));
  CompactProjectProcessingClick(true);
  EXPECT_EQ(CompactPanel.OpenDialog1.InitialDir, dir.file("PROCDATA"));
  EXPECT_EQ(CompactPanel.ProjectProcessingFileName, project);
  EXPECT_TRUE(Controls().ProjectProcessingLabel.Visible);
  EXPECT_EQ(Controls().ProjectProcessingLabel.Caption, "PROJECT.PAR");
  EXPECT_EQ(CheckedBoxes(), std::vector<std::string>{"time cut"});

  Controls().TimeCut.Checked = false;
  Controls().SubtractMean.Checked = true;
  Controls().Bandpassbutterworth.Checked = true;
  CompactApplyClick();
  TProfileRangeGlobals range;
  const THeaderGlobals written = ReadParameterFile(project, &range);
  EXPECT_EQ(FlowNames(written.ProcessingFlow),
            (std::vector<std::string>{"subtract-mean(dewow)", "bandpassfrequency"}));
  // The project file keeps its own start of 50: the apply exchanges its flow and does not put the
  // line's geometry into it.
  EXPECT_EQ(range.ProfileStart, 50.0);
  EXPECT_FALSE(platform::FileExists(LineFile()));
  EXPECT_EQ(Header.DataFileNames[1], Proc("LINE1.00T"));

  CompactProjectProcessingClick(false);
  EXPECT_TRUE(CompactPanel.ProjectProcessingFileName.empty());
  EXPECT_FALSE(Controls().ProjectProcessingLabel.Visible);
  // Unticking the box also leaves the processed file and makes the opened one the primary line
  // again.
  EXPECT_EQ(Header.DataFileNames[1], input);
}

// A cancelled dialog must leave PROCDATA empty. A chosen name gets the extension PAR, and the line
// file is written along with the chosen file.
TEST_F(CompactPanelTest, SaveActualProcessingWritesTheFlowToTheChosenFile) {
  ActivateNewLine();
  Controls().SubtractMean.Checked = true;
  CompactSaveProcClick(); // cancelled
  EXPECT_TRUE(ProcFiles().empty());

  ChooseFile("SaveDialog1", CompactPanel.SaveDialog1, Proc("MYFLOW"));
  CompactSaveProcClick();
  EXPECT_TRUE(CompactPanel.SaveDialog1.Save);
  EXPECT_EQ(CompactPanel.SaveDialog1.DefaultExt, "PAR");
  EXPECT_EQ(FlowNames(ReadParameterFile(Proc("MYFLOW.PAR")).ProcessingFlow),
            std::vector<std::string>{"subtract-mean(dewow)"});
  EXPECT_TRUE(platform::FileExists(LineFile()));
}

TEST_F(CompactPanelTest, TraceCoordinatesTakeTheEditsAndTellTheTableIsMissing) {
  ActivateNewLine();
  // The texts are set without the handlers, so the header still has the old geometry until the
  // click reads the edits.
  Controls().TraceIncEdit.Text = "0.2";
  Controls().StartEdit.Text = "3";
  Controls().EndEdit.Text = "99";
  Controls().ShotPosEdit.Text = "1";
  CompactShowTraceHeaderTabellaClick();
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, kTraceCoordinateTableMissingMessage);
  EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Information);
  // The 99 is not used: the end is computed anew as 3 + 7 * 0.2 = 4.4.
  EXPECT_EQ(Controls().EndEdit.Text, "4.4");
  EXPECT_EQ(Header.XStart, 3.0);
  EXPECT_FLOAT_EQ(static_cast<float>(Header.XEnd), 4.4f);

  // The table, once there, may change the coordinates; the edits follow.
  CompactPanelHooks.ShowTraceCoordinateTable = [] { Header.XStart = 7, Header.XEnd = 9; };
  // Clears the message of the first click, which would otherwise still be listed and fail the next
  // check.
  Dialogs::Reset();
  CompactShowTraceHeaderTabellaClick();
  EXPECT_TRUE(Dialogs::Shown().empty());
  EXPECT_EQ(Controls().StartEdit.Text, "7");
  EXPECT_EQ(Controls().EndEdit.Text, "9");
}

// Choice 1 takes the import directory and choice 0 the program directory. Two separate temporary
// directories are used so that the results can be told apart.
TEST_F(CompactPanelTest, WorkingDirectoryChoosesTheProjectDirectory) {
  testsupport::TempDir data;
  Settings.ProgramDirectory = dir.str();
  Settings.ImportDirectory = data.str();
  CompactWorkingDirectoryClick(1);
  EXPECT_EQ(Settings.ProjectDirectory, data.str());
  EXPECT_EQ(Settings.WorkingDirectoryMode, 1);
  EXPECT_TRUE(fs::is_directory(data.path() / "PROCDATA"));
  const std::string caption = Controls().WorkingDirectory.Caption;
  // The length of a temporary path depends on the machine, so both forms are accepted by the same
  // limit: up to 35 characters the path has a prefix, beyond that it stands alone.
  EXPECT_EQ(caption, data.str().size() <= 35 ? "working directory:" + data.str() : data.str());
  CompactWorkingDirectoryClick(0);
  EXPECT_EQ(Settings.ProjectDirectory, dir.str());
  EXPECT_EQ(Controls().WorkingDirectory.Text, "program directory");
}

// Plot mode and normalisation together choose one of four scales, and the edit and the spin button
// must work on the one chosen.
TEST_F(CompactPanelTest, PlotScaleFollowsThePlotModeAndTheSpinSteps) {
  struct Case {
    const char* mode;
    bool normalize;
    const char* text;
    const char* afterUp;
  };
  // One step up adds a fifth in the first three rows, such as 3 to 3.6. The normalised wiggle
  // scale holds whole numbers and goes from 7 to 8.
  const Case cases[] = {
      {"Pointmode", false, "3", "3.6"},
      {"Pointmode", true, "5", "6"},
      {"Wigglemode", false, "2", "2.4"},
      {"Wigglemode", true, "7", "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.normalize ? " normalised" : ""));
    Header.PlotMode = c.mode;
    PlotSettings.TraceNormalize = c.normalize;
    CompactPlotscaleEditChange(c.text);
    EXPECT_EQ(CompactPlotScaleText(), c.text);
    EXPECT_EQ(PlotScaleZoom.PlotscaleEdit, c.text);
    CompactSpinButton1Click(true);
    EXPECT_EQ(Controls().PlotscaleEdit.Text, c.afterUp);
    EXPECT_EQ(PlotScaleZoom.PlotscaleEdit, c.afterUp);
  }
  // This depends on the last row, which left Wigglemode and normalisation switched on.
  EXPECT_THROW(CompactPlotscaleEditChange("1.5"), EConvertError); // the normalised wiggle scale is whole
}

TEST_F(CompactPanelTest, WithoutAFileAsOpenedThePrimaryLineStays) {
  OpenNewLine();
  // With no opened file to return to, the activation has to keep the primary line and still read
  // its header, which gives the 8 traces.
  ProjectTree.GeneratedDataFileName.clear();
  CompactPanelActivate();
  EXPECT_EQ(Header.DataFileNames[1], input);
  EXPECT_EQ(Controls().TraceNumber.Caption, "trace number: 8");
}

// The click comes before the activation on purpose: the choice is kept in CompactPanel, and the
// activation sets the box from it rather than the other way round.
TEST_F(CompactPanelTest, WarningMessagesFollowTheirBox) {
  CompactShowWarningMessageClick(false);
  EXPECT_FALSE(CompactPanel.ShowWarningMessages);
  OpenNewLine();
  CompactPanelActivate();
  EXPECT_FALSE(Controls().ShowWarningMessage.Checked);
}
