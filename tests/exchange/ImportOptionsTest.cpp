/*
 * Drives the import dialog the way a user would and checks what ends up in the shared records. A
 * test picks a value through a change handler or writes straight into the control struct, then
 * looks at Header, Settings, ImportSettings and StartupState, or at the captions, visibility and
 * enabled state of other controls. TakeImportSettings moves box contents into the records and
 * ShowImportSettings moves them back, so a test that edits a box must call the first before it
 * reads a record. Message boxes are recorded by Dialogs, and an answer has to be queued before the
 * handler that asks for it runs.
 */
#include "exchange/ImportOptions.h"

#include "ImportDialogFixture.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportConversion.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "shell/StartupState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using platform::Dialogs;

namespace {

// The dialog lives in globals, so the setup clears them first and then creates the dialog from the
// cleared settings. Dialogs is reset last, which lets a test count messages from zero whatever
// creation did.
class ImportOptionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    importdialogtest::ResetImportDialogGlobals();
    ImportDialogCreate();
    Dialogs::Reset();
  }
  // Drops recorded messages and unused queued answers, which would otherwise be met by the next
  // test in the same process.
  void TearDown() override { Dialogs::Reset(); }

  static void ChooseFormat(const std::string& name) { InputFormatBoxChange(name); }
  // Returns a reference to the global controls, so writes through it are seen by the handlers. It
  // stays valid when a test assigns a fresh struct to DataImportControls.
  static TDataImportControls& D() { return DataImportControls; }
};

// The rows run on one dialog without a reset between them, so each row also shows that the handler
// undoes what the previous data type hid or renamed. The order of the rows therefore matters, and
// the last one repeats the first for this reason.
TEST_F(ImportOptionsTest, CoordinateFieldsFollowTheDataType) {
  struct Case {
    const char* Type;
    bool Directions, XEnd, YStart, YEnd, ZStart, ZEnd, ReadOptions;
    const char* XStartCaption;
    // Expected text of entry 2 in the direction list. Where "Z" is not offered the entry is
    // blanked and not removed, so the index stays valid.
    const char* ThirdDirection;
  };
  const Case cases[] = {
      {"const.offset", true, true, true, true, true, true, true, "XStart:", "Z"},
      {"single shot", false, true, true, false, true, true, true, "rec.start", ""},
      {"several shots", false, false, false, false, false, false, false, "increment", ""},
      {"3D-const.offset", true, false, true, false, true, false, true, "XStart:", "Z"},
      {"timeslice", true, true, false, false, true, true, true, "XStart:", "Z"},
      {"single shot/boreholes", false, false, true, true, true, true, true, "offset", ""},
      {"single shot/VSP", false, false, true, true, true, true, true, "offset", ""},
      // Back to a plain profile: "Z" can be chosen again.
      {"const.offset", true, true, true, true, true, true, true, "XStart:", "Z"},
  };
  for (const Case& c : cases) {
    DataTypeBoxChange(c.Type);
    const auto& d = D();
    EXPECT_EQ(d.ProfDirBox.Visible, c.Directions) << c.Type;
    EXPECT_EQ(d.ProfConstBox.Visible, c.Directions) << c.Type;
    EXPECT_EQ(d.XEndEdit.Visible, c.XEnd) << c.Type;
    EXPECT_EQ(d.XEnd.Visible, c.XEnd) << c.Type;
    EXPECT_EQ(d.YStartEdit.Visible, c.YStart) << c.Type;
    EXPECT_EQ(d.YEndEdit.Visible, c.YEnd) << c.Type;
    EXPECT_EQ(d.ZStartEdit.Visible, c.ZStart) << c.Type;
    EXPECT_EQ(d.ZEndEdit.Visible, c.ZEnd) << c.Type;
    EXPECT_EQ(d.ReadTraceInc.Visible, c.ReadOptions) << c.Type;
    // The start box is shown for every type in the table, but its meaning moves with the caption:
    // a start coordinate, a receiver start, an increment or an offset.
    EXPECT_TRUE(d.XStartEdit.Visible) << c.Type;
    EXPECT_EQ(d.XStart.Caption, c.XStartCaption) << c.Type;
    EXPECT_EQ(d.ProfDirBox.Items[2], c.ThirdDirection) << c.Type;
    // Box and label must carry the same hint, so a change of meaning has to update both.
    EXPECT_EQ(d.XStartEdit.Hint, d.XStart.Hint) << c.Type;
  }
}

// For this type the XStart box edits the trace increment. The typed 0.25 must reach
// Header.TraceIncrement, and showing the settings must fill the box from that field again and not
// from Header.XStart.
TEST_F(ImportOptionsTest, SeveralShotsEditTheTraceIncrementInXStart) {
  DataTypeBoxChange("several shots");
  ASSERT_EQ(Header.DataType, 2);
  D().XStartEdit.Text = "0.25";
  TakeImportSettings();
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.25f);
  ShowImportSettings();
  EXPECT_EQ(D().XStartEdit.Text, "0.25");
  // Both direction boxes are hidden for this type, yet the header still has to hold a usable pair,
  // here X and Y.
  EXPECT_EQ(Header.ProfileDirection, "X");
  EXPECT_EQ(Header.ProfileConstantDirection, "Y");
}

// Values typed into end boxes can be overruled by the data type when the settings are taken.
TEST_F(ImportOptionsTest, TakeAppliesTheDataTypeRulesToTheCoordinates) {
  DataTypeBoxChange("single shot/VSP");
  ASSERT_EQ(Header.DataType, 6);
  D().XStartEdit.Text = "3";
  D().XEndEdit.Text = "9";
  D().ZEndEdit.Text = "17.5";
  TakeImportSettings();
  // XEnd follows XStart, so the typed 9 is dropped in favour of 3. ZEnd becomes 0 although its box
  // is visible for this type and holds 17.5.
  EXPECT_EQ(Header.XEnd, 3.0);
  EXPECT_EQ(Header.ZEnd, 0.0);
  EXPECT_EQ(Header.DataTypeName, "single shot/VSP");

  DataTypeBoxChange("single shot");
  D().YStartEdit.Text = "4";
  D().YEndEdit.Text = "8";
  TakeImportSettings();
  // A single shot has one lateral offset for its receivers: YEnd takes the 4 from YStart and the 8
  // in the hidden box is ignored.
  EXPECT_EQ(Header.YEnd, 4.0);
}

// A box holding "-" or nothing means that no number was given, so the value already in the header
// survives. Any code that reads these boxes must keep the two cases apart from real text such as
// "12a", which raises EConvertError.
TEST_F(ImportOptionsTest, NumberBoxesKeepValuesForNoNumberAndRejectText) {
  Header.XStart = 12;
  D().XStartEdit.Text = "-";
  TakeImportSettings();
  EXPECT_EQ(Header.XStart, 12.0);
  D().XStartEdit.Text = "";
  TakeImportSettings();
  EXPECT_EQ(Header.XStart, 12.0);
  D().XStartEdit.Text = "12a";
  EXPECT_THROW(TakeImportSettings(), EConvertError);
}

// The limit is inclusive: 1048576 passes silently. A larger entry is not refused but cut to the
// limit, with one information message.
TEST_F(ImportOptionsTest, MaxTracesPerFileIsLimited) {
  D().MaxTracesLineEdit.Text = "1048576";
  TakeImportSettings();
  EXPECT_EQ(ImportSettings.MaxTracesPerFile, 1048576);
  EXPECT_TRUE(Dialogs::Shown().empty());

  D().MaxTracesLineEdit.Text = "2000000";
  TakeImportSettings();
  EXPECT_EQ(ImportSettings.MaxTracesPerFile, 1048576);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, "max.scans/file is restricted to 1048576");
  EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Information);
  // The box is rewritten as well, so a second take would read the cut value and stay quiet.
  EXPECT_EQ(D().MaxTracesLineEdit.Text, "1048576");
}

// Each memo line owns six header parts of 20 characters: parts 0 to 5 for the first line, 6 to 11
// for the second.
TEST_F(ImportOptionsTest, CommentLinesFillTheTwelveHeaderParts) {
  // 20 + 20 + 80 + 10 gives 130 characters, ten more than six parts can hold. The distinct letters
  // show where each part begins: a fills part 0, b part 1 and c parts 2 to 5.
  const std::string line1 = std::string(20, 'a') + std::string(20, 'b') + std::string(80, 'c') + "0123456789";
  ASSERT_EQ(line1.size(), 130u);
  D().CommentMemo.Items = {line1, "second"};
  TakeImportSettings();
  // The full line is kept here, including the ten digits that find no room in the parts.
  EXPECT_EQ(Header.HeaderComment1, line1);
  EXPECT_EQ(Header.HeaderCommentLines[0], std::string(20, 'a'));
  EXPECT_EQ(Header.HeaderCommentLines[1], std::string(20, 'b'));
  EXPECT_EQ(Header.HeaderCommentLines[5], std::string(20, 'c'));
  EXPECT_EQ(Header.HeaderCommentLines[6], "second");
  EXPECT_EQ(Header.HeaderCommentLines[7], "");
  std::string stored;
  for (int i = 0; i < 6; ++i)
    stored += Header.HeaderCommentLines[static_cast<std::size_t>(i)];
  // Joined together, the six parts give back the first 120 characters without gaps or overlap.
  EXPECT_EQ(stored, line1.substr(0, 120));

  // An empty first line still occupies its six parts, so "x" lands in part 6 and does not move up.
  // Part 0 must also lose its earlier text.
  D().CommentMemo.Items = {"", "x"};
  TakeImportSettings();
  EXPECT_EQ(Header.HeaderCommentLines[0], "");
  EXPECT_EQ(Header.HeaderCommentLines[6], "x");
}

// Checks do not stop at the first problem: the last row expects two messages from one call, in the
// order direction first, unit second. Directions are compared without regard to case, so "x" and
// "X" count as equal. The time unit "s" is refused for type 0 but accepted for type 4.
TEST_F(ImportOptionsTest, HeaderChecksShowEveryFailure) {
  struct Case {
    std::int32_t Type;
    const char* Direction;
    const char* Constant;
    const char* Distance;
    const char* Time;
    std::vector<std::string> Messages;
  };
  const Case cases[] = {
      {0, "X", "Y", "METER", "ns", {}},
      {0, "x", "X", "METER", "ns", {"profile direction = profile constant - please change"}},
      {1, "Z", "Y", "METER", "ns", {"profile direction must be x or y - please change"}},
      {2, "Z", "Y", "METER", "ns", {"profile direction must be x or y - please change"}},
      {0, "X", "Y", "YARD", "ns", {"distance dimension not specified - please change"}},
      {0, "X", "Y", "METER", "s", {"time dimension not specified - please change"}},
      // Depth data: the time axis carries the distance unit.
      {0, "X", "Y", "CM", "CM", {}},
      {4, "X", "Y", "METER", "s", {}},
      {4,
       "Y",
       "Y",
       "FURLONG",
       "s",
       {"profile direction = profile constant - please change",
        "distance dimension not specified - please change"}},
  };
  for (const Case& c : cases) {
    // Without this the messages of earlier rows would add up and the size comparison would fail.
    Dialogs::Reset();
    Header.DataType = c.Type;
    Header.ProfileDirection = c.Direction;
    Header.ProfileConstantDirection = c.Constant;
    Header.DistanceDimension = c.Distance;
    Header.TimeDimension = c.Time;
    // A positive increment keeps the type 2 row free of the increment message, so that the row
    // tests the direction rule alone.
    Header.TraceIncrement = 0.5f;
    bool failed = false;
    CheckImportSettings(failed);
    EXPECT_EQ(failed, !c.Messages.empty()) << c.Type << c.Direction << c.Distance << c.Time;
    // Has to be an assertion, because the loop below indexes the recorded messages by the expected
    // count.
    ASSERT_EQ(Dialogs::Shown().size(), c.Messages.size());
    for (std::size_t i = 0; i < c.Messages.size(); ++i) {
      EXPECT_EQ(Dialogs::Shown()[i].Text, c.Messages[i]);
      EXPECT_EQ(Dialogs::Shown()[i].Type, platform::TMsgDlgType::Error);
    }
  }
  // "several shots" takes the trace increment from its "increment" field:
  // none gives a line the 2D window could not plot.
  for (const float increment : {0.0f, -1.0f}) {
    Dialogs::Reset();
    Header.DataType = 2;
    Header.ProfileDirection = "X";
    Header.ProfileConstantDirection = "Y";
    Header.DistanceDimension = "METER";
    Header.TimeDimension = "ms";
    Header.TraceIncrement = increment;
    bool failed = false;
    CheckImportSettings(failed);
    // Zero and a negative increment are both refused, each with a single message, since the other
    // fields are valid here.
    EXPECT_TRUE(failed) << increment;
    ASSERT_EQ(Dialogs::Shown().size(), 1u);
    EXPECT_EQ(Dialogs::Shown()[0].Text, "traceincrement <= 0 - please enter the increment");
  }
}

// Choosing a geometry sequence while the trace increment is being read leads to a question. The
// answer decides about the check box, not about the sequence.
TEST_F(ImportOptionsTest, GeometrySequencesAskBeforeDroppingTheTraceIncrement) {
  ASSERT_TRUE(D().ReadTraceInc.Checked);
  Dialogs::QueueAnswer(platform::mrNo);
  ConvSequBoxChange("geometry file");
  EXPECT_EQ(Dialogs::LastText(), "option read trace increment will be deactivated - ok?");
  EXPECT_TRUE(D().ReadTraceInc.Checked);
  // After "no" the box stays checked, but the new sequence is taken all the same.
  EXPECT_EQ(StartupState.ConversionSequence, "geometry file");

  Dialogs::QueueAnswer(platform::mrYes);
  ConvSequBoxChange("geometry filelist");
  // After "yes" the box is cleared, and the fixed end coordinate is locked along with it.
  EXPECT_FALSE(D().ReadTraceInc.Checked);
  EXPECT_FALSE(D().FixEndCoordinate.Enabled);

  Dialogs::Reset();
  ConvSequBoxChange("parallel lines");
  EXPECT_TRUE(Dialogs::Shown().empty());
}

// Several sequences share the same boxes under different captions, so each change has to restore
// what the one before it renamed or unlocked.
TEST_F(ImportOptionsTest, SequenceFieldsFollowTheSequence) {
  ChooseFormat("IDS");
  ConvSequBoxChange("multichannel");
  EXPECT_TRUE(D().LineDistanceEdit.Enabled);
  // The line distance box serves as the swath offset here, and the trace increment box as the
  // antenna offset.
  EXPECT_EQ(D().LineDistanceLabel.Caption, "swath offset:");
  EXPECT_EQ(D().TraceIncrementLabel.Caption, "antenna offset");
  EXPECT_TRUE(D().TraceIncrementEdit.Enabled);
  EXPECT_FALSE(D().TraceNrPer2DLineEdit.Enabled);
  EXPECT_TRUE(D().Meandering.Enabled);
  EXPECT_TRUE(D().UseCorrectOffsetFile.Visible);

  ConvSequBoxChange("3D-file equidistant");
  // Leaving multichannel must bring the ordinary caption back, or the user would enter a distance
  // under the wrong name.
  EXPECT_EQ(D().LineDistanceLabel.Caption, "line distance:");
  EXPECT_TRUE(D().TraceNrPer2DLineEdit.Enabled);
  EXPECT_FALSE(D().Meandering.Enabled);
  EXPECT_FALSE(D().UseCorrectOffsetFile.Visible);

  // The data type is set before the sequence, as the move boxes for shots and receivers are
  // expected to open for this pair of choices.
  DataTypeBoxChange("single shot");
  ConvSequBoxChange("inline lines");
  EXPECT_TRUE(D().MoveReceivers.Enabled);
  EXPECT_TRUE(D().MoveShots.Enabled);
  EXPECT_FALSE(D().TraceIncrementEdit.Enabled);

  ConvSequBoxChange("no");
  EXPECT_FALSE(D().LineDistanceEdit.Enabled);
  EXPECT_FALSE(D().MoveReceivers.Enabled);

  ChooseFormat("SEG2");
  ConvSequBoxChange("combine lines/shots");
  EXPECT_TRUE(D().CheckTraceLength.Enabled);
  // Changing just the format closes the trace length box although the sequence is the same, so the
  // format handler has to update the fields that depend on both.
  ChooseFormat("SEGY");
  EXPECT_FALSE(D().CheckTraceLength.Enabled);
}

// The format can overrule the sequence, and the stored sequence and the text in the box must then
// agree.
TEST_F(ImportOptionsTest, FormatsThatFixTheSequence) {
  ConvSequBoxChange("parallel lines");
  ChooseFormat("FD-total wavefield");
  // "parallel lines" was chosen before, so the format change itself must reset the sequence to
  // "no" and lock the box.
  EXPECT_EQ(StartupState.ConversionSequence, "no");
  EXPECT_EQ(D().ConvSequBox.Text, "no");
  EXPECT_FALSE(D().ConvSequBox.Enabled);

  ChooseFormat("3D-Radar");
  EXPECT_TRUE(D().ConvSequBox.Enabled);
  ConvSequBoxChange("several lines");
  // For this format "several lines" is replaced by "multichannel" in both places, while "parallel
  // lines" below is taken as chosen.
  EXPECT_EQ(StartupState.ConversionSequence, "multichannel");
  EXPECT_EQ(D().ConvSequBox.Text, "multichannel");
  ConvSequBoxChange("parallel lines");
  EXPECT_EQ(StartupState.ConversionSequence, "parallel lines");
  EXPECT_EQ(D().SwapBytesBoolean.Caption, "3dr-format");
  EXPECT_FALSE(D().UpdateTraceHeaders.Enabled);
  EXPECT_FALSE(D().FixEndCoordinate.Enabled);
}

// The two marker boxes double as scaler inputs for SEGY and show up only while the file's
// coordinate scaler is ignored.
TEST_F(ImportOptionsTest, SegyScalerBoxes) {
  ChooseFormat("SEGY");
  EXPECT_TRUE(D().IgnoreCoordinateScaler.Visible);
  EXPECT_FALSE(D().MinMarkerEdit.Visible);
  EXPECT_EQ(D().ReadCoordinates.Caption, "calculate tracincr.");
  EXPECT_TRUE(D().ManualSampleNumber.Visible);
  EXPECT_FALSE(D().SampleNumberEdit.Enabled);

  // Leaves a stale value in the hidden box, so the "1" expected below proves that checking the
  // option overwrites it with a neutral scaler.
  D().MinMarkerEdit.Text = "7";
  SetImportCheckBox(D().IgnoreCoordinateScaler, true);
  EXPECT_TRUE(D().MinMarkerEdit.Visible);
  EXPECT_TRUE(D().MaxMarkerLabel.Visible);
  EXPECT_EQ(D().MinMarkerEdit.Text, "1");
  EXPECT_EQ(D().MaxMarkerEdit.Text, "1");
  // A refresh must keep the boxes visible and under their scaler captions, not fall back to the
  // marker meaning.
  ShowImportSettings();
  EXPECT_EQ(D().MinMarkerLabel.Caption, "coord.scaler");
  EXPECT_EQ(D().MaxMarkerLabel.Caption, "elevat.scaler");
  EXPECT_TRUE(D().MinMarkerEdit.Visible);

  SetImportCheckBox(D().IgnoreCoordinateScaler, false);
  EXPECT_FALSE(D().MinMarkerEdit.Visible);
  EXPECT_FALSE(D().MaxMarkerEdit.Visible);

  // The state is set directly and the click handler called afterwards, since writing to Checked
  // alone runs no handler.
  D().ManualSampleNumber.Checked = true;
  ManualSampleNumberClick();
  EXPECT_TRUE(D().SampleNumberEdit.Enabled);
}

TEST_F(ImportOptionsTest, SegySwapFollowsTheCheckedBinaryHeader) {
  // Binary header read and checked: the samples are big-endian.
  D().ReadFileHeader.Checked = true;
  D().ControlFormatBoolean.Checked = true;
  // Starts from false so that a checked swap box can come only from the rule and not from the
  // stored setting. The header boxes above must be set before the format is chosen, because the
  // format change evaluates them.
  ImportSettings.SwapDataBytes = false;
  ChooseFormat("SEGY");
  EXPECT_TRUE(D().SwapBytesBoolean.Checked);
  EXPECT_TRUE(D().IEEEBoolean.Visible);
  EXPECT_TRUE(D().IEEEBoolean.Enabled);

  // Without the check the box keeps the last choice; the IBM box goes.
  SetImportCheckBox(D().ControlFormatBoolean, false);
  SetImportCheckBox(D().SwapBytesBoolean, false);
  // Put to false once more, as the refresh below fills the swap box from this setting when the
  // header check is off.
  ImportSettings.SwapDataBytes = false;
  ShowImportSettings();
  EXPECT_FALSE(D().SwapBytesBoolean.Checked);
  EXPECT_FALSE(D().IEEEBoolean.Visible);
  EXPECT_FALSE(D().SwapHeader.Checked);
}

// Marker values run up to 65535 on screen but are stored in signed 16-bit fields. 57471 is held as
// -8065 and 61184 as -4352, and the boxes must show the unsigned reading.
TEST_F(ImportOptionsTest, RadanMarkerRangeKeepsSixteenBitValues) {
  Settings.MinMarkerValue = static_cast<std::int16_t>(57471);
  Settings.MaxMarkerValue = static_cast<std::int16_t>(61184);
  ChooseFormat("RADAN");
  EXPECT_TRUE(D().MinMarkerEdit.Visible);
  EXPECT_EQ(D().MinMarkerEdit.Text, "57471");
  EXPECT_EQ(D().MaxMarkerEdit.Text, "61184");
  EXPECT_EQ(D().ReadMarkerEvent.Caption, "marker autodetect");
  EXPECT_EQ(D().SwapBytesBoolean.Caption, "single header");
  D().MaxMarkerEdit.Text = "61000";
  TakeImportSettings();
  // Compared as unsigned, because 61000 sits in the field as -4536 and a direct comparison would
  // fail.
  EXPECT_EQ(static_cast<std::uint16_t>(Settings.MaxMarkerValue), 61000);
  EXPECT_EQ(static_cast<std::uint16_t>(Settings.MinMarkerValue), 57471);
}

// For UTSI the minimum marker box holds a character instead of a number. Taking the settings must
// not try to convert "M", and the stored marker value has to stay as it was.
TEST_F(ImportOptionsTest, HiddenMarkerBoxesAreNotTaken) {
  ChooseFormat("UTSI");
  EXPECT_TRUE(D().MinMarkerEdit.Visible);
  EXPECT_EQ(D().MinMarkerLabel.Caption, "dist.marker");
  D().MinMarkerEdit.Text = "M";
  // Read after the format is chosen, so a change made by the format itself would not count against
  // the take.
  const std::int16_t before = Settings.MinMarkerValue;
  TakeImportSettings();
  EXPECT_EQ(Settings.MinMarkerValue, before);
  // Another format hides the box with the marker character in it: the
  // dialog goes on working.
  EXPECT_NO_THROW(ChooseFormat("ABEM"));
  EXPECT_NO_THROW(TakeImportSettings());
  EXPECT_EQ(Settings.MinMarkerValue, before);
}

// Each format decides which header fields the user has to supply. The rows share one dialog, so a
// field opened by one format must be closed again by the next one that does not need it.
TEST_F(ImportOptionsTest, FormatOptionCaptionsAndHeaderFields) {
  struct Case {
    const char* Format;
    bool TimeIncrement, SampleNumber, FreeHeaders, CommentMemo, MaxTraces;
  };
  const Case cases[] = {
      {"FREE XXBIT", true, true, true, true, false},    {"BITMAP", true, false, false, true, false},
      {"ASCII-1COLUM", true, true, false, true, false}, {"ASCII-MATRIX", true, false, true, true, false},
      {"TRS2000", true, false, false, true, false},     {"PULSEEKKO", false, false, false, false, true},
      {"ABEM", false, false, false, true, false},       {"DECOD", false, false, false, true, true},
  };
  for (const Case& c : cases) {
    ChooseFormat(c.Format);
    EXPECT_EQ(D().TimeIncrementEdit.Enabled, c.TimeIncrement) << c.Format;
    EXPECT_EQ(D().TimeIncrementLabel.Enabled, c.TimeIncrement) << c.Format;
    EXPECT_EQ(D().SampleNumberEdit.Enabled, c.SampleNumber) << c.Format;
    EXPECT_EQ(D().FileHeaderEdit.Enabled, c.FreeHeaders) << c.Format;
    EXPECT_EQ(D().TraceHeaderEdit.Enabled, c.FreeHeaders) << c.Format;
    EXPECT_EQ(D().CommentMemo.Enabled, c.CommentMemo) << c.Format;
    EXPECT_EQ(D().MaxTracesLineEdit.Enabled, c.MaxTraces) << c.Format;
  }
  // TRS2000 asks for a trace length in the time increment box. Going on to FREE XXBIT must restore
  // the normal caption.
  ChooseFormat("TRS2000");
  EXPECT_EQ(D().TimeIncrementLabel.Caption, "trace length[ns]");
  EXPECT_EQ(D().SwapBytesBoolean.Caption, "auto mode");
  ChooseFormat("FREE XXBIT");
  EXPECT_TRUE(D().FreeBitGroup.Visible);
  EXPECT_EQ(D().TimeIncrementLabel.Caption, "time increment");
  ChooseFormat("PULSEEKKO");
  EXPECT_EQ(D().ReadTraceHeader.Caption, "16 bit data");
  EXPECT_TRUE(D().ReadTraceHeader.Enabled);
  EXPECT_FALSE(D().FreeBitGroup.Visible);
  ChooseFormat("ASCII-MATRIX");
  // The stored size and the box are both checked, as a box showing 0 over an old size would still
  // change what a later read skips.
  EXPECT_EQ(Settings.FreeFileHeaderSize, 0);
  EXPECT_EQ(D().FileHeaderEdit.Text, "0");
  ChooseFormat("UTSI");
  // The format writes its sample count straight into the header, without a take in between.
  EXPECT_EQ(Header.SamplesPerTrace, 256);
  ChooseFormat("RADAN_TAPE");
  // The tape format turns the start button into the entry to another menu and locks the output
  // choices. Switching to RADAN afterwards has to undo all of this.
  EXPECT_EQ(D().StartConversion.Caption, "open SCSI-menu");
  EXPECT_FALSE(D().ConversionMode.Visible);
  EXPECT_FALSE(D().OutputFormatBox.Enabled);
  ChooseFormat("RADAN");
  EXPECT_EQ(D().StartConversion.Caption, "Convert to Korvex");
  EXPECT_TRUE(D().ConversionMode.Visible);
  EXPECT_TRUE(D().OutputFormatBox.Enabled);
}

// Reading coordinates and reading the trace increment exclude each other for IDS: checking one
// clears the other. The file header box depends on the coordinates, and the swap box in turn on
// the file header.
TEST_F(ImportOptionsTest, IdsCouplesCoordinatesAndTheOldSystemBox) {
  ChooseFormat("IDS");
  SetImportCheckBox(D().ReadCoordinates, false);
  EXPECT_FALSE(D().ReadFileHeader.Enabled);
  SetImportCheckBox(D().ReadCoordinates, true);
  EXPECT_TRUE(D().ReadFileHeader.Enabled);
  EXPECT_FALSE(D().ReadTraceInc.Checked);
  SetImportCheckBox(D().ReadFileHeader, true);
  EXPECT_TRUE(D().SwapBytesBoolean.Enabled);
  SetImportCheckBox(D().ReadFileHeader, false);
  EXPECT_FALSE(D().SwapBytesBoolean.Enabled);
  SetImportCheckBox(D().ReadTraceInc, true);
  EXPECT_FALSE(D().ReadCoordinates.Checked);
  EXPECT_TRUE(D().FixEndCoordinate.Enabled);
}

// One Latitude column covers both hemisphere boxes, for GPS and for UTM, because they must appear
// and vanish together.
TEST_F(ImportOptionsTest, GpsSourceOptions) {
  struct Case {
    const char* Source;
    bool NoDegree, BlankLines, Latitude, SingleFile;
  };
  const Case cases[] = {
      {"no", false, false, false, false},         {"Geode-GPS", false, false, true, false},
      {"IDS-GPS", true, true, true, false},       {"GPS-times", true, true, true, false},
      {"WSKTRANS-GPS", false, false, true, true}, {"ASCII-file", false, false, false, false},
      {"Marker-GPS", true, false, true, false},
  };
  for (const Case& c : cases) {
    // The handler takes no argument and reads the chosen source from the control, so the text has
    // to be set first.
    D().UpdateTraceHeaders.Text = c.Source;
    UpdateTraceHeadersChange();
    EXPECT_EQ(D().NoDegreeConversion.Visible, c.NoDegree) << c.Source;
    EXPECT_EQ(D().ConsiderBlankGPSLines.Visible, c.BlankLines) << c.Source;
    EXPECT_EQ(D().GPSLatitudeCoordinate.Visible, c.Latitude) << c.Source;
    EXPECT_EQ(D().UTMLatitudeCoordinate.Visible, c.Latitude) << c.Source;
    EXPECT_EQ(D().GPSReadFromoneSingleFile.Visible, c.SingleFile) << c.Source;
    EXPECT_TRUE(D().UTMConversion.Enabled) << c.Source;
  }
  D().UpdateTraceHeaders.Text = "GPS-times";
  UpdateTraceHeadersChange();
  // The blank line box is reused for GPS-times, where it allows a time deviation instead.
  EXPECT_EQ(D().ConsiderBlankGPSLines.Caption, "max.dev.time 1s");

  D().UpdateTraceHeaders.Text = "fileheader";
  // The data type is written directly to the header, which runs no handler. The source handler
  // must therefore be called again after each change for the offset box to follow.
  Header.DataType = 1;
  UpdateTraceHeadersChange();
  EXPECT_TRUE(D().OffsetOnXPostition.Visible);
  Header.DataType = 0;
  UpdateTraceHeadersChange();
  EXPECT_FALSE(D().OffsetOnXPostition.Visible);

  D().UTMLatitudeCoordinate.ItemIndex = 0;
  UTMLatitudeCoordinateClick();
  // The item index itself is stored as the code, so reordering the entries would change the
  // meaning of saved settings.
  EXPECT_EQ(Settings.LatLongStoreCode, 0);
  EXPECT_EQ(D().UTMConversion.Items.back(), "Swiss CH1903+_LV03");
  EXPECT_EQ(D().UTMConversion.Items.size(), 7u);
}

// The request is turned down by clearing the box again and giving a message. The same click
// succeeds without a message once the sequence is multichannel.
TEST_F(ImportOptionsTest, OffsetCorrectionIsRefusedForEquidistant3DFiles) {
  ConvSequBoxChange("3D-file equidistant");
  SetImportCheckBox(D().CorrectForOffset, true);
  EXPECT_FALSE(D().CorrectForOffset.Checked);
  EXPECT_EQ(Dialogs::LastText(),
            "correct for offset not supported for conversion sequence 3D-file equidistant - "
            "please change to e.g. multichannel");
  Dialogs::Reset();
  ConvSequBoxChange("multichannel");
  SetImportCheckBox(D().CorrectForOffset, true);
  EXPECT_TRUE(D().CorrectForOffset.Checked);
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(ImportOptionsTest, FileNameSpecificationFields) {
  FileNameSpecBoxChange("original name");
  EXPECT_EQ(D().FileNameLabel.Caption, "prefix:");
  EXPECT_TRUE(D().FileNameEdit.Enabled);
  EXPECT_FALSE(D().FileNameFactorEdit.Enabled);
  FileNameSpecBoxChange("automatic name");
  EXPECT_FALSE(D().FileNameEdit.Enabled);
  EXPECT_TRUE(D().FileNameFactorEdit.Enabled);
  // A typed name is a manual name.
  FileNameSpecBoxChange("LINE7");
  // Text that is not one of the known choices switches the mode to manual, and the name is copied
  // to the edit box and to the output name input.
  EXPECT_EQ(Header.FileNameSpecification, "manual input");
  EXPECT_EQ(D().FileNameEdit.Text, "LINE7");
  EXPECT_EQ(ProjectNameInputs.OutputNameInput, "LINE7");
}

// "distance-dim." is no unit of its own. It is resolved at once to the current distance unit, so
// the distance box must be set to CM first for the time unit to become CM.
TEST_F(ImportOptionsTest, UnitBoxesAndTimeRange) {
  DistDimBoxChange("CM");
  EXPECT_EQ(Header.DistanceDimension, "CM");
  TimeDimBoxChange("distance-dim.");
  EXPECT_EQ(Header.TimeDimension, "CM");
  TimeDimBoxChange("ms");
  EXPECT_EQ(Header.TimeDimension, "ms");

  SampleNumberEditChange("512");
  TimeIncrementEditChange("0.1");
  EXPECT_EQ(Header.SamplesPerTrace, 512);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.1f);
  // Samples times increment: 512 x 0.1 = 51.2. The label is refreshed by the edit handlers,
  // without taking the settings.
  EXPECT_EQ(D().TimeRangeLabel.Caption, "timerange: 51.2");
  TimeIncrementEditChange("-");
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.1f);
}

// Writes a parameter file first and then wipes the header, so that the 333 samples seen later can
// only have come from the file. The stored comment must not be carried over into a new import.
TEST_F(ImportOptionsTest, ShowingReadsMessRohParAsDefaults) {
  testsupport::TempDir dir;
  Settings.ProjectDirectory = dir.str();
  // The directory has to exist before the record is written into it.
  std::filesystem::create_directories(dir.path() / "ROHDATA");
  Header.SamplesPerTrace = 333;
  Header.TimeIncrement = 0.5f;
  Header.HeaderComment1 = "old comment";
  Header.ParameterFileName = dir.file("ROHDATA/MESSROH.PAR");
  Header.SecondParameterFileName.clear();
  ASSERT_TRUE(WriteFileHeaderRecord(true));

  Header = THeaderGlobals{};
  Settings.LatLongStoreCode = 1;
  ImportDialogShowInteractive();
  EXPECT_EQ(ProjectTree.RawDataDirectory, dir.file("ROHDATA"));
  EXPECT_EQ(Header.SamplesPerTrace, 333);
  EXPECT_EQ(Header.HeaderComment1, "");
  EXPECT_EQ(Header.MarkerFlag, 1);
  // One stored code feeds both hemisphere boxes.
  EXPECT_EQ(D().UTMLatitudeCoordinate.ItemIndex, 1);
  EXPECT_EQ(D().GPSLatitudeCoordinate.ItemIndex, 1);
  ImportDialogActivate();
  EXPECT_EQ(D().SampleNumberEdit.Text, "333");
  // 333 samples x 0.5 = 166.5, worked out from the values that were read from the file.
  EXPECT_EQ(D().TimeRangeLabel.Caption, "timerange: 166.5");
}

// Closing goes back to the profile on display: the parameter file belonging to the data file in
// slot 1 is read again, which replaces the values left by the import.
TEST_F(ImportOptionsTest, ClosingRereadsTheShownProfileAndEndsADirectImport) {
  testsupport::TempDir dir;
  Header.SamplesPerTrace = 77;
  Header.ParameterFileName = dir.file("LINE1.PAR");
  Header.SecondParameterFileName.clear();
  ASSERT_TRUE(WriteFileHeaderRecord(true));
  // Differs from the 77 in the file, so the later check can tell a real read from a header left
  // alone.
  Header.SamplesPerTrace = 5;
  Header.DataFileNames[1] = dir.file("LINE1.DAT");
  ImportSettings.DirectImportFormatCode = 20;
  // The hook must be in place before the close. With the analysis window visible, the direct
  // import code goes from 20 to 0; with it hidden, the 7 set below is left alone.
  ImportDialogHooks.DataAnalysisVisible = [] { return true; };
  D().SampleNumberEdit.Text = "5";
  ImportDialogClose();
  EXPECT_EQ(Header.SamplesPerTrace, 77);
  EXPECT_EQ(Header.FourthParameterFileName, dir.file("LINE1.PAR"));
  EXPECT_EQ(ImportSettings.DirectImportFormatCode, 0);

  ImportSettings.DirectImportFormatCode = 7;
  ImportDialogHooks.DataAnalysisVisible = [] { return false; };
  ImportDialogClose();
  EXPECT_EQ(ImportSettings.DirectImportFormatCode, 7);
}

TEST_F(ImportOptionsTest, CreationInTheCompactLayout) {
  Settings.CompactLayout = true;
  Settings.ImportSwapBytes = true;
  // The fixture has already created the dialog with the default layout. A fresh struct makes sure
  // that the states checked below come from the second creation.
  DataImportControls = TDataImportControls{};
  ImportDialogCreate();
  EXPECT_FALSE(ImportSettings.CheckExistingFiles);
  EXPECT_FALSE(D().CheckExistingFilesButton.Checked);
  EXPECT_FALSE(D().ControlFormatBoolean.Checked);
  EXPECT_TRUE(D().ReadMarkerEvent.Checked);
  EXPECT_TRUE(D().SwapBytesBoolean.Checked);
  EXPECT_TRUE(D().ReadTraceInc.Checked);
  EXPECT_TRUE(D().PrimaryFile.Checked);
  PrimaryFileClick(false);
  // Switching the primary choice off selects slot 2 and checks its counterpart, so one of the two
  // is still chosen.
  EXPECT_EQ(ImportSettings.ImportedFileSlot, 2);
  EXPECT_TRUE(D().SecondaryFile.Checked);
}

TEST_F(ImportOptionsTest, EngineSeesTheDialogControls) {
  ChooseFormat("SEGY");
  D().Meandering.Checked = true;
  D().UpdateTraceHeaders.Text = "no";
  D().SEGYDataFormat.ItemIndex = 4;
  D().UnsignedBoolean.Checked = true;
  // Must come before the copy: it brings the settings up to date with the boxes, and the copy then
  // hands the control states to the conversion run.
  TakeImportSettings();
  CopyImportControlsForEngine();
  EXPECT_TRUE(ImportSettings.Meandering);
  // The dialog's "no" reaches the engine as an empty string, so engine code has to test for empty
  // and not for the word.
  EXPECT_EQ(ImportSettings.UpdateTraceHeaders, "");
  EXPECT_EQ(ConversionRun.Dialog.SEGYDataFormat, 4);
  EXPECT_TRUE(ConversionRun.Dialog.UnsignedBoolean);
  EXPECT_EQ(ConversionRun.SwapBytesFlag, ImportSettings.SwapDataBytes);
}

} // namespace
