// The trace-editing dialog headless: variants and layout, parameter fields,
// the gain steps, the grid and the point entry, the preview and the
// gain-curve plot.
#include "TraceEditDialogFixture.h"

#include "model/PlotSettings.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace traceeditdialogtest;
using platform::Dialogs;

// Open clears the flags and sets one, so the second flag is added by hand before activating again.
// The expected result is the interpolation group alone among the five, with the gain group hidden
// again and the earlier "DistanceDecay" check gone.
TEST_F(TraceEditDialogTest, LayoutFollowsTheFirstVariantFlagAndActivationUnchecks) {
  Open(kVariantGain);
  EXPECT_TRUE(TraceEditDialog.StepGroups[kVariantGain].Visible);
  TraceEditDialog.StepButtons["DistanceDecay"].Checked = true;
  // The interpolation item right after the gain item: both flags set, the first one counts.
  TraceEditDialogVariant[kVariantTraceInterpolation] = true;
  // Open does the same before it activates the dialog; this direct activation needs it too, so
  // that no step name is carried over from the gain layout.
  StepGlobals.StepName.clear();
  TraceEditFormActivate(TTraceEditSender::Dialog);
  for (std::size_t g = 0; g < 5; ++g) {
    EXPECT_EQ(TraceEditDialog.StepGroups[g].Visible, g == kVariantTraceInterpolation) << g;
  }
  EXPECT_TRUE(CheckedStepButton().empty());
  EXPECT_EQ(StepGlobals.StepDialogCode, 10);
}

TEST_F(TraceEditDialogTest, ParameterFieldsIgnoreUnfinishedTextAndReportBadText) {
  Open(kVariantGain);
  SelectTraceEditStep("AGCGain");
  // The field number counts from 1 and matches the StepFilterValue suffix, while FilterEdits
  // counts from 0, so field 4 is FilterEdits[3].
  Filter1EditChange(1, "12.5");
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue1, 12.5f);
  // A lone minus sign and an empty field both occur while a number is being typed. They must leave
  // the last good value, 12.5, in place and raise no message.
  Filter1EditChange(1, "-");
  Filter1EditChange(1, "");
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue1, 12.5f);
  EXPECT_TRUE(Dialogs::Shown().empty());
  // Text that cannot become a number also leaves 12.5 standing, but it raises one message quoting
  // the text. The count is asserted first, so that LastText refers to this message.
  Filter1EditChange(1, "12x");
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue1, 12.5f);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::LastText(), "'12x' is not a valid floating point value");
  // "normalize" keeps the window length typed so far and enables field 4.
  TraceEditDialog.AGCNormalize.Checked = true;
  AGCNormalizeClick();
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue1, 12.5f);
  EXPECT_TRUE(TraceEditDialog.FilterEdits[3].Enabled);
  EXPECT_EQ(StepGlobals.StepOption5, 1);
}

// Expected state after one step is selected. Fields[k] and Values[k] belong to parameter field k +
// 1, and Label1 may hold "[T]" as a placeholder for the time unit of the loaded header.
struct TGainCase {
  const char* Button;
  const char* Name;
  std::array<bool, 4> Fields;
  std::array<float, 4> Values;
  const char* Label1;
};

// Each gain step: its name is its caption, the fields it enables, the
// defaults of a fresh selection and its first label.
TEST_F(TraceEditDialogTest, GainStepsSetNameFieldsAndDefaults) {
  MakeInput({.Samples = 6, .Traces = 10, .TimeIncrement = 1, .StartTime = 0});
  Settings.PlotVelocity = 0.1f;
  Open(kVariantGain);
  const TGainCase cases[] = {
      {"AGCGain", "AGC-Gain", {true, true, true, false}, {0, 1, 10000, 32000}, "window length"},
      {"EnergyDecayGain", "energy decay", {true, false, false, false}, {1, 0, 0, 0}, "scaling value"},
      {"ApplyGainHeader", "remove header gain", {false, false, false, false}, {0, 0, 0, 0}, ""},
      {"YGainInput", "manual gain (y)", {false, false, false, false}, {0, 0, 0, 0}, ""},
      {"XGainInput", "manual gain (x)", {true, true, false, false}, {0, 0, 0, 0}, "start window [T]"},
      {"GainscalWindow",
       "scaled windowgain(x)",
       {true, true, false, false},
       {0, 0, 0, 0},
       "start window [T]"},
      {"TimeDepDeco", "timedependent decon.", {true, true, true, true}, {0, 0.1f, 0, 30}, "upper cutoff"},
      {"DistanceDecay",
       "x-distance decay(db)",
       {true, true, false, false},
       {0, 0.01f, 0, 0},
       "decay [db/METER]"},
      {"GainFunction", "gain function", {true, true, true, true}, {0, 0, 0, 10000}, "start time [T]"},
      {"DivergenceCompensation",
       "div. compensation",
       {true, false, false, false},
       {1, 0, 0, 0},
       "scaling value"},
      {"RemoveStripes",
       "compensate stripes",
       {true, true, true, false},
       {1, 1, 1, 1},
       "scaling factor ant.2"},
      {"NormalizeProfiles", "normalize profiles", {false, true, true, false}, {1, 0, 6, 0}, "scaling value"},
      {"Normalize3DFile", "normalize 3D-file", {false, true, true, false}, {1, 0, 6, 0}, "scaling value"},
      {"TraceNormalize", "trace normalize", {false, false, false, false}, {0, 0, 0, 0}, ""},
  };
  // The cases run one after another on the same dialog, so their order matters: a step that does
  // not reset its parameters sees what the case before it left behind.
  for (const TGainCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string label = c.Label1;
    // The match position is that of the bracket, so the T sits one further on. In "start window
    // [T]" the bracket is at 13 and the character at 14 is replaced; with a time unit of ns the
    // label becomes "start window [ns]".
    if (const auto at = label.find("[T]"); at != std::string::npos)
      label.replace(at + 1, 1, Header.TimeDimension);
    // The normalize steps never reset: what they do not set stays.
    const bool keeps = std::string(c.Button).rfind("Normalize", 0) == 0;
    SelectTraceEditStep(c.Button);
    EXPECT_EQ(StepGlobals.StepName, c.Name);
    EXPECT_EQ(TraceEditDialog.StepButtons[c.Button].Caption, c.Name);
    // Step names may have at most 20 characters. "x-distance decay(db)", "scaled windowgain(x)"
    // and "timedependent decon." use all 20, so lengthening one of these captions fails here.
    EXPECT_LE(StepGlobals.StepName.size(), 20u);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(TraceEditDialog.FilterEdits[static_cast<std::size_t>(k)].Enabled,
                c.Fields[static_cast<std::size_t>(k)])
          << k;
    }
    // The values of "GainscalWindow" are not compared, so the zeros in its table row carry no
    // expectation. For the normalize steps the fourth value is left out, because it may still be
    // that of an earlier step, such as the 1 set by "RemoveStripes".
    if (std::string(c.Button) != "GainscalWindow") {
      for (int k = 1; k <= (keeps ? 3 : 4); ++k) {
        EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue(k), c.Values[static_cast<std::size_t>(k - 1)]) << k;
      }
    }
    EXPECT_EQ(TraceEditDialog.FilterLabels[0].Caption, label);
    if (!keeps) {
      EXPECT_EQ(StepGlobals.StepOption8, 0);
    }
  }
  EXPECT_EQ(TraceEditDialog.FilterEdits[1].Text, "0");
}

TEST_F(TraceEditDialogTest, GainOptionEncodings) {
  Open(kVariantGain);
  // Pattern "12341234..." in y direction is -6, and a replay restores both.
  TraceEditDialog.RemoveStripesPattern.ItemIndex = 5;
  // Both choices are packed into one number: the pattern index plus one gives the size, and the
  // direction gives the sign. Index 5 with direction 1 is therefore -(5 + 1) = -6.
  TraceEditDialog.RemoveStripesDirection.ItemIndex = 1;
  SelectTraceEditStep("RemoveStripes");
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue4, -6.0f);
  // The controls are moved away from the stored choice first. A replay has to rebuild them from
  // StepFilterValue4, whereas a fresh selection would encode the controls as they stand now.
  TraceEditDialog.RemoveStripesPattern.ItemIndex = 0;
  TraceEditDialog.RemoveStripesDirection.ItemIndex = 0;
  SelectTraceEditStep("RemoveStripes", TTraceEditSender::SequenceProcessing);
  EXPECT_EQ(TraceEditDialog.RemoveStripesPattern.ItemIndex, 5);
  EXPECT_EQ(TraceEditDialog.RemoveStripesDirection.ItemIndex, 1);
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue4, -6.0f);
  // The positive case decodes the same way: 3 gives pattern index 3 - 1 = 2 and direction 0.
  StepGlobals.StepFilterValue4 = 3;
  SelectTraceEditStep("RemoveStripes", TTraceEditSender::SequenceProcessing);
  EXPECT_EQ(TraceEditDialog.RemoveStripesPattern.ItemIndex, 2);
  EXPECT_EQ(TraceEditDialog.RemoveStripesDirection.ItemIndex, 0);
  // A replayed distance decay keeps its stored value.
  StepGlobals.StepFilterValue2 = 0.2f;
  // A fresh selection of this step would set the second value to its default of 0.01, so finding
  // 0.2 afterwards shows that the sender decides whether defaults are applied.
  SelectTraceEditStep("DistanceDecay", TTraceEditSender::SequenceProcessing);
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue2, 0.2f);
  // A replayed AGC with normalize keeps all four values.
  StepGlobals.StepOption5 = 1;
  // These values differ from the defaults of a fresh AGC selection (0, 1, 10000, 32000), so a
  // reset during the replay would show. StepOption5 has to be set before the selection, since the
  // normalize box is restored from it.
  StepGlobals.StepFilterValue1 = 5, StepGlobals.StepFilterValue2 = 2, StepGlobals.StepFilterValue3 = 1000,
  StepGlobals.StepFilterValue4 = 500;
  SelectTraceEditStep("AGCGain", TTraceEditSender::SequenceProcessing);
  EXPECT_TRUE(TraceEditDialog.AGCNormalize.Checked);
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue3, 1000.0f);
  EXPECT_TRUE(TraceEditDialog.FilterEdits[3].Enabled);
  // The manual y gain always starts from zero factors and option 1 = 0.
  SelectTraceEditStep("YGainInput");
  // Selecting the step again while it is already active must give the same zero start. Cell takes
  // the column first, so (2, 1) is the factor in the first data row and (1, 0) is a heading.
  SelectTraceEditStep("YGainInput");
  EXPECT_EQ(StepGlobals.StepOption1, 0);
  EXPECT_EQ(Cell(2, 1), "0");
  EXPECT_EQ(Cell(1, 0), "time [ns]");
  EXPECT_TRUE(TraceEditGlobals.YGainManualVisible);
  SelectTraceEditStep("AGCGain");
  EXPECT_FALSE(TraceEditGlobals.YGainManualVisible);
}

TEST_F(TraceEditDialogTest, PreviewZoomFactors) {
  // The positive positions fit 1 + position / 5: 3 gives 1.6 and 10 gives 3. Position -5 halves
  // the scale.
  const std::pair<int, float> time[] = {{-5, 0.5f}, {0, 1}, {3, 1.6f}, {10, 3}};
  for (const auto& [position, zoom] : time) {
    UpDown3Click(position);
    EXPECT_FLOAT_EQ(TracePreview.TraceImageScales[0].TimeZoom, zoom) << position;
  }
  // This control runs the other way round from the time zoom: -5 doubles the scale and 5 halves
  // it. UpDown1 below again grows with its position.
  UpDown2Click(-5);
  EXPECT_FLOAT_EQ(TracePreview.TraceImageScales[1].TimeZoom, 2.0f);
  UpDown2Click(5);
  EXPECT_FLOAT_EQ(TracePreview.TraceImageScales[4].TimeZoom, 0.5f);
  UpDown1Click(-5);
  EXPECT_FLOAT_EQ(TracePreview.TraceImageScales[2].TimeZoom, 0.5f);
  UpDown1Click(5);
  EXPECT_FLOAT_EQ(TracePreview.TraceImageScales[3].TimeZoom, 2.0f);
  // Samples count from 1. The field starts at 0 here so that the 1 found afterwards must come from
  // the clamp on position 0.
  TracePreview.TraceImageScales[0].FirstSample = 0;
  UpDown4Click(0);
  EXPECT_EQ(TracePreview.TraceImageScales[0].FirstSample, 1);
  UpDown4Click(7);
  EXPECT_EQ(TracePreview.TraceImageScales[4].FirstSample, 7);
}

TEST_F(TraceEditDialogTest, PreviewClampsTheTraceAndDrawsWithoutTheGainWindow) {
  MakeInput();
  Open(kVariantGain);
  SelectTraceEditStep("YGainInput");
  TraceEditGlobals.YGainManualExists = false;
  TraceEditGlobals.ReferenceTraceNumber = 0;
  // The flag starts as true, so the call itself has to clear it for a trace it can draw.
  bool abort = true;
  ShowPreviewTrace(abort);
  EXPECT_FALSE(abort);
  EXPECT_EQ(TraceEditGlobals.ReferenceTraceNumber, 1);
  EXPECT_GT(TraceEditDialog.Image1.Width, 0);
  // Comparing with an image of the same size filled with aqua shows that at least one pixel was
  // drawn over that colour.
  EXPECT_NE(TraceEditDialog.Image1.Pixels,
            std::vector<std::uint32_t>(TraceEditDialog.Image1.Pixels.size(), kColorAqua));
  // The default test profile has 10 traces, so 99 is pulled back to 10, just as 0 was raised to 1.
  // The corrected number is written back to the shared dialog state.
  TraceEditGlobals.ReferenceTraceNumber = 99;
  ShowPreviewTrace(abort);
  EXPECT_EQ(TraceEditGlobals.ReferenceTraceNumber, 10);
  // Without a file name in entry 1 there is no profile to read the trace from, and the preview
  // reports this through the abort flag.
  Header.DataFileNames[1].clear();
  ShowPreviewTrace(abort);
  EXPECT_TRUE(abort);
}

TEST_F(TraceEditDialogTest, ReadoutFormats) {
  TTraceImageScale& v = TracePreview.TraceImageScales[2];
  // With zero units per pixel the readout equals the origin value, whatever pixel is passed. Image
  // 3 uses scale entry 2, as the image number counts from 1. The same number is shown with two
  // decimals on x and three on y.
  v.XUnitsPerPixel = 0, v.XOriginValue = 150.256;
  v.YUnitsPerPixel = 0, v.YOriginValue = 150.256;
  std::string x, y;
  PreviewReadout(3, 7, 9, x, y);
  EXPECT_EQ(x, "150.26 MHZ");
  EXPECT_EQ(y, "150.256");
  PreviewReadout(1, 7, 9, x, y);
  EXPECT_EQ(x, "0.00000");
  EXPECT_EQ(y, "0.00000 ns");
}

TEST_F(TraceEditDialogTest, GainCurvePlotFrame) {
  // Eleven samples at increment 1 cover times 0 to 10. In an image 280 wide, gains -20 to 100 span
  // pixels 40 to 280, two pixels per unit, which leaves a band of 40 pixels for the time labels.
  MakeInput({.Samples = 11, .TimeIncrement = 1});
  TTraceImage curve, trace, gained;
  curve.SetSize(280, 240);
  const TGainPlotFrame f = GainPlotFrame(curve);
  EXPECT_EQ(f.X(-20), 40);
  EXPECT_EQ(f.X(100), 280);
  EXPECT_EQ(f.Y(10), 240);
  // Zoom 2 halves the time range shown, so time 5 lands on the bottom edge where time 10 was. The
  // zoom goes back to 1 afterwards because the frame f, computed at zoom 1, is used to locate
  // pixels further down.
  TracePreview.TraceImageScales[0].TimeZoom = 2;
  EXPECT_EQ(GainPlotFrame(curve).Y(5), 240);
  TracePreview.TraceImageScales[0].TimeZoom = 1;
  // Points typed out of order are sorted by sample before they are drawn.
  Open(kVariantGain);
  SelectTraceEditStep("YGainInput");
  // The arguments are sample number, gain and time. At increment 1 time 8 is sample 8 / 1 + 1 = 9
  // and time 2 is sample 3. The later point goes in first, so that plotting has to sort the table
  // and refresh the grid rows.
  AppendEditValue(9, 20, 8);
  AppendEditValue(3, -20, 2);
  PlotGainCurve(curve, trace, gained, true);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[0], 3);
  EXPECT_EQ(curve.Pixel(f.X(-20), f.Y(2)), kColorBlack);
  EXPECT_EQ(Cell(1, 1), "2");
  EXPECT_EQ(Cell(2, 2), "20");
  EXPECT_GT(gained.Width, 0);
  // The axes carry their numbers: "50" above the gain axis, a time left of
  // the time axis; without the axes both bands stay white.
  auto inked = [&](int x0, int x1, int y0, int y1) {
    // The upper bounds are exclusive. The image is captured by reference, so the same check sees
    // the redrawn plot after the second call.
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (curve.Pixel(x, y) != 0xFFFFFFFFu) return true;
    return false;
  };
  EXPECT_TRUE(inked(f.X(50) - 12, f.X(50) + 12, 0, 36));
  EXPECT_TRUE(inked(0, 36, f.Y(5) - 6, f.Y(5) + 6));
  // The same image is drawn again, so labels left over from the first plot would also fail the two
  // checks below.
  PlotGainCurve(curve, trace, gained, false);
  EXPECT_FALSE(inked(f.X(50) - 12, f.X(50) + 12, 0, 36));
  EXPECT_FALSE(inked(0, 36, f.Y(5) - 6, f.Y(5) + 6));
}

// ------------------------------------------------------------ the grid

TEST_F(TraceEditDialogTest, ClicksAppendAndRemoveRows) {
  // At increment 0.5 trace 3 lies at (3 - 1) * 0.5 = 1 and trace 9 at (9 - 1) * 0.5 = 4, which are
  // the positions passed with the clicks. A new row starts with factor 1, so it changes no
  // amplitude.
  MakeInput({.Traces = 20, .TraceIncrement = 0.5f});
  Open(kVariantGain);
  SelectTraceEditStep("XGainInput");
  Click(3, 1.0f, 0);
  Click(9, 4.0f, 0);
  ASSERT_EQ(EditValueTable.EditValueCount, 2);
  EXPECT_EQ(Cell(1, 1), "1");
  EXPECT_EQ(Cell(1, 2), "4");
  EXPECT_EQ(Cell(2, 2), "1");
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[1], 9);
  // A right click only refreshes.
  TraceEditFormActivate(TTraceEditSender::DataAnalysisImage);
  EXPECT_EQ(EditValueTable.EditValueCount, 2);
  // With "Remove" the row nearest to the click goes; the row count stays.
  const int rows = TraceEditDialog.StringGrid1.RowCount;
  TraceEditDialog.RemoveMarker.Checked = true;
  TraceEditDialog.InsertMarker.Checked = false;
  // Position 1.5 is 0.5 away from the row at 1 and 2.5 away from the row at 4, so the first row
  // goes although trace 4 has no row of its own.
  Click(4, 1.5f, 0);
  ASSERT_EQ(EditValueTable.EditValueCount, 1);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[0], 9);
  EXPECT_EQ(TraceEditDialog.StringGrid1.RowCount, rows);
  // The row-number column deletes its row the same way.
  StringGrid1MouseDown(0, 1);
  EXPECT_EQ(EditValueTable.EditValueCount, 0);
  EXPECT_EQ(TraceEditDialog.StringGrid1.RowCount, rows);
}

TEST_F(TraceEditDialogTest, MoveOverwritesTheRowOfItsTrace) {
  MakeInput({.Traces = 20});
  Open(kVariantEditTraces);
  SelectTraceEditStep("MoveTraces");
  // In this step the trace number is the key of a row. The third click finds trace 5 again and
  // replaces its time 10 by 30 in place, so the row of trace 8 stays second.
  Click(5, 2, 10);
  Click(8, 3.5f, 20);
  Click(5, 2, 30);
  ASSERT_EQ(EditValueTable.EditValueCount, 2);
  EXPECT_EQ(Cell(1, 1), "5");
  EXPECT_EQ(Cell(2, 1), "30");
  EXPECT_EQ(Cell(1, 2), "8");
}

TEST_F(TraceEditDialogTest, GridRowsWithLettersAreSkippedAndTheLimitHolds) {
  MakeInput();
  Open(kVariantEditTraces);
  SelectTraceEditStep("RemoveTraces");
  TEditGrid& g = TraceEditDialog.StringGrid1;
  g.SetCell(1, 1, "3"), g.SetCell(2, 1, "4");
  g.SetCell(1, 2, "a7"), g.SetCell(2, 2, "8");
  g.SetCell(1, 3, "9"), g.SetCell(2, 3, "9");
  // The row with "a7" is dropped as a whole, and the valid row after it moves up, so trace 9 ends
  // at index 1 instead of 2.
  TransferGridToEditValues();
  ASSERT_EQ(EditValueTable.EditValueCount, 2);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[1], 9);
  // The fk polygon keeps its drawing order, so the limit is seen without the sort.
  Open(kVariantFkAnalysisFusion);
  SelectTraceEditStep("FKFilter");
  // The row count includes the heading, so four more rows are filled than the table can hold. The
  // transfer has to stop at the capacity instead of writing past it.
  g.SetRowCount(kEditValueCapacity + 5);
  for (int r = 1; r < g.RowCount; ++r)
    g.SetCell(1, r, std::to_string(r)), g.SetCell(2, r, "1");
  TransferGridToEditValues();
  EXPECT_EQ(EditValueTable.EditValueCount, kEditValueCapacity);
}

TEST_F(TraceEditDialogTest, CumulativeMarkersAndMarkerIncrements) {
  Header.TraceIncrement = 0.5f;
  Open(kVariantTraceInterpolation);
  SelectTraceEditStep("markerinterpol");
  TEditGrid& g = TraceEditDialog.StringGrid1;
  // The cumulative distances sit in column 3, so the checks below need this fourth column to
  // exist.
  ASSERT_EQ(g.ColCount, 4);
  g.SetCell(1, 1, "1"), g.SetCell(2, 1, "10");
  g.SetCell(1, 2, "11"), g.SetCell(2, 2, "10");
  g.SetCell(1, 3, "31"), g.SetCell(2, 3, "20");
  // A row's total is the previous total plus the previous row's increment: 0, then 0 + 10 = 10,
  // then 10 + 10 = 20. The increment 20 of the last row enters no total.
  UpdateCumulativeMarkers();
  EXPECT_EQ(Cell(3, 1), "0");
  EXPECT_EQ(Cell(3, 2), "10");
  EXPECT_EQ(Cell(3, 3), "20");
  // Increments are recomputed from the trace distance to the next marker: (11 - 1) * 0.5 = 5 and
  // (31 - 11) * 0.5 = 10. The last marker has no successor and keeps its 20.
  CalcMarkerIncClick();
  EXPECT_EQ(Cell(2, 1), "5");
  EXPECT_EQ(Cell(2, 2), "10");
  EXPECT_EQ(Cell(2, 3), "20");
}

TEST_F(TraceEditDialogTest, SaveAndLoadGoThroughTheirButtons) {
  MakeInput({.Samples = 40, .TimeIncrement = 0.5f});
  Open(kVariantGain);
  SelectTraceEditStep("YGainInput");
  TEditGrid& g = TraceEditDialog.StringGrid1;
  g.SetCell(1, 1, "10"), g.SetCell(2, 1, "6");
  // The answer to the name prompt must be queued before the save asks for it; "A1" becomes the
  // extension of the ygain file. The point was entered in the grid alone, so saving also has to
  // pick up the cells.
  Dialogs::QueueInput(std::string("A1"));
  SaveEditValuesClick();
  ASSERT_TRUE(std::filesystem::exists(dir_.file("ygain.A1")));
  // Selecting the step again empties the table, so the point found after loading can only come
  // from the file.
  SelectTraceEditStep("YGainInput");
  EXPECT_EQ(EditValueTable.EditValueCount, 0);
  // The hook stands in for the user's choice in the file dialog, and the queued modal below runs
  // it when the load opens that dialog. It also checks that the filter is the one for ygain files.
  TraceEditDialogHooks.ExecuteFileDialog = [this](TTraceEditFileDialog& d) {
    EXPECT_EQ(d.Filter, "ygain(ygain.*)|ygain.*");
    d.FileName = dir_.file("ygain.A1");
    return static_cast<int>(platform::mrOk);
  };
  Dialogs::QueueModal("OpenFileDialog1",
                      [] { return TraceEditDialogHooks.ExecuteFileDialog(TraceEditDialog.OpenFileDialog1); });
  LoadEditValuesClick();
  ASSERT_EQ(EditValueTable.EditValueCount, 1);
  // The sample number follows from the time: 10 / 0.5 + 1 = 21.
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[0], 21);
  EXPECT_EQ(Cell(1, 1), "10");
  EXPECT_EQ(StepGlobals.StepOption1, 1);
  // A cancelled name writes nothing.
  Dialogs::QueueInput(std::nullopt);
  SaveEditValuesClick();
  EXPECT_FALSE(std::filesystem::exists(dir_.file("ygain.001")));
}

// Header markers 5, 120 (a comment marker) and 7 at traces 10, 20 and 30.
TEST_F(TraceEditDialogTest, ReadMarkerWithAndWithoutCommentMarkers) {
  testsupport::TSyntheticProfile p;
  p.Folder = RawFolder();
  p.Traces = 40;
  p.Trace = [](int t, TTraceHeaderRecord& h) { h.Marker = t == 10 ? 5 : t == 20 ? 120 : t == 30 ? 7 : 0; };
  p.Parameters = [] { Header.MarkerFlag = 1; };
  LoadInput(testsupport::WriteSyntheticProfile(p));
  std::string comments;
  for (int k = 1; k <= 20; ++k)
    comments += (k == 20 ? "culvert" : "line " + std::to_string(k)) + "\r\n";
  testsupport::WriteText(dir_.file("COMMENT.FIL"), comments);
  Open(kVariantTraceInterpolation);
  SelectTraceEditStep("markerinterpol");
  StepGlobals.StepOption1 = 4;
  // This value becomes the increment in column 2 of the rows that are read.
  StepGlobals.StepFilterValue2 = 2.5f;
  ReadMarkerClick();
  ASSERT_EQ(EditValueTable.EditValueCount, 2);
  EXPECT_EQ(Cell(1, 1), "10");
  EXPECT_EQ(Cell(1, 2), "30");
  EXPECT_EQ(Cell(2, 2), "2.5");
  TraceEditDialog.CommentMarker.Checked = true;
  // Reading again replaces the rows rather than appending to them: the count is 3, not 2 + 3. The
  // comment marker at trace 20 takes its place between the others as row 2, with its text in the
  // row-number column.
  ReadMarkerClick();
  ASSERT_EQ(EditValueTable.EditValueCount, 3);
  EXPECT_EQ(Cell(0, 2), "2 culvert");
  EXPECT_EQ(TraceEditDialog.StringGrid1.FirstColumnWidth, 105);
  // For "extract" the second column repeats the trace.
  Open(kVariantEditTraces);
  SelectTraceEditStep("ExtractTraces");
  GetZeroTracesButtonClick();
  ASSERT_GE(EditValueTable.EditValueCount, 2);
  EXPECT_EQ(Cell(2, 1), Cell(1, 1));
  EXPECT_EQ(Cell(2, 2), Cell(1, 2));
}

TEST_F(TraceEditDialogTest, PeriodicGroupsFillTheGrid) {
  MakeInput({.Traces = 20, .TraceIncrement = 1});
  Open(kVariantEditTraces);
  SelectTraceEditStep("InterpolateTraces");
  // The values act as start, end and spacing. Positions 0, 2, 4, 6, 8 and 10 give 10 / 2 + 1 = 6
  // rows with the end included. At increment 1 position 10 is trace 11, and the row's second
  // column holds 12.
  StepGlobals.StepFilterValue1 = 0, StepGlobals.StepFilterValue2 = 10, StepGlobals.StepFilterValue3 = 2;
  InterpolateGroupsClick();
  ASSERT_EQ(EditValueTable.EditValueCount, 6);
  EXPECT_EQ(Cell(1, 6), "11");
  EXPECT_EQ(Cell(2, 6), "12");
}

} // namespace
