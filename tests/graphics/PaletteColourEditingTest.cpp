// Colour editing of the active colour tables: the column clicks in the four
// modes, the drag track bar and pad, new palettes from custom colours,
// storing the active colours as a palette, the palette-file buttons, the
// background colours and the palette-table edits of the palette editor.
#include "graphics/PaletteColourEditing.h"

#include "graphics/Palettes.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Dialogs;

// Channels are ints, not bytes, so that a failed comparison prints numbers rather than characters.
// The defaulted operator== is what lets EXPECT_EQ compare whole colours.
struct TRgb {
  int r, g, b;
  bool operator==(const TRgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TRgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

TRgb Entry(int i) { return {PaletteRed(i), PaletteGreen(i), PaletteBlue(i)}; }
// Reads the copy that the drag tools start from. The array holds three blocks of
// kPaletteChannelLength entries in the order blue, green, red, so red sits at 2 *
// kPaletteChannelLength + i.
TRgb Saved(int i) {
  const auto& s = PaletteColourEditing.SavedPaletteColors;
  return {s[2 * kPaletteChannelLength + i], s[kPaletteChannelLength + i], s[i]};
}
// Writes straight into the active tables and does not touch SavedPaletteColors. A test that needs
// the entry in the saved copy must therefore call this before RemoveColorClick, which takes that
// copy. The casts keep only the low eight bits, so channels must lie in 0..255.
void SetEntry(int i, TRgb c) {
  ActiveColorEntry(2, i) = static_cast<std::uint8_t>(c.r);
  ActiveColorEntry(1, i) = static_cast<std::uint8_t>(c.g);
  ActiveColorEntry(0, i) = static_cast<std::uint8_t>(c.b);
}
// Reads the stored palette in a slot, not the active tables that Entry reads. Slots count from 1.
TRgb SlotEntry(int slot, int i) {
  const TPaletteRecord& p = Palettes.ColorPalettes[slot];
  return {p.Red[i], p.Green[i], p.Blue[i]};
}
// Red is in the low byte and blue in the high one, and the shifts bind tighter than the ors.
// Bgr(1, 100, 201) gives 0xC96401.
TColor Bgr(int r, int g, int b) { return static_cast<TColor>(r | g << 8 | b << 16); }

// Entry i is (i, 2i limited to 255, 255 - i): each channel distinct.
void SetDistinctTables() {
  // The tables have 129 entries, 0 to 128. Entry 10 becomes (10, 20, 245), and entry 128 becomes
  // (128, 255, 127), the one place where the green limit acts.
  for (int i = 0; i <= 128; ++i)
    SetEntry(i, {i, std::min(2 * i, 255), 255 - i});
}

int Count(const std::vector<std::string>& names, const std::string& name) {
  return static_cast<int>(std::count(names.begin(), names.end(), name));
}

// The code under test keeps its state in process-wide globals, so the fixture resets them both
// before and after a test. Otherwise a palette, a pending pick or a queued dialog answer would
// leak into the next test.
class PaletteColourEditingTest : public ::testing::Test {
protected:
  // The order matters: the directory and the hooks are set after the assignments that would wipe
  // them, and the six standard palettes are loaded once the tables are fresh.
  void SetUp() override {
    Palettes = TPaletteGlobals{};
    PlotSettings = TPlotSettings{};
    Settings = TSettings{};
    Settings.ProgramDataDirectory = dir.str();
    PaletteColourEditing = TPaletteColourEditingGlobals{};
    PaletteColourEditingHooks = TPaletteColourEditingHooks{};
    // The hooks capture this fixture, which is why TearDown has to replace them before the object
    // is destroyed.
    PaletteColourEditingHooks.RefreshDisplayWindow = [this] { ++refreshes; };
    PaletteColourEditingHooks.RefillPaletteChoices = [this] { ++refills; };
    Dialogs::Reset();
    ResetStandardPalettes(false);
  }
  void TearDown() override {
    Palettes = TPaletteGlobals{};
    PlotSettings = TPlotSettings{};
    Settings = TSettings{};
    PaletteColourEditing = TPaletteColourEditingGlobals{};
    PaletteColourEditingHooks = TPaletteColourEditingHooks{};
    Dialogs::Reset();
  }

  // A click on the middle of row k of the 390-pixel column (h = 6).
  bool ClickRow(int k) { return ColorsImageMouseDown(image, 10, 6 * (k - 1) + 3); }

  // The queued function runs when ColorDialog1 is opened. It leaves its results in the globals, as
  // a user's choice would, and returns mrOk. One call serves one dialog; with nothing queued the
  // dialog counts as cancelled, which several tests rely on. Custom colours that are not given are
  // all zero, which is black.
  void QueueColor(TColor color, TCustomColors custom = {}) {
    Dialogs::QueueModal("ColorDialog1", [color, custom] {
      PaletteColourEditing.ColorDialogColor = color;
      PaletteColourEditing.ColorDialogCustomColors = custom;
      return static_cast<int>(platform::mrOk);
    });
  }
  // Works like QueueColor for the file dialogs. Only FileName is set, so the other dialog fields
  // still hold what the code under test put there.
  void QueueFile(const std::string& dialog, const std::string& file) {
    Dialogs::QueueModal(dialog, [file] {
      PaletteColourEditing.FileDialog.FileName = file;
      return static_cast<int>(platform::mrOk);
    });
  }

  testsupport::TempDir dir;
  // Less a 3-pixel border at the top and the bottom, a height of 390 leaves 384 pixels, exactly 6
  // for each of the 64 rows.
  TImage image{120, 390};
  int refreshes = 0;
  int refills = 0;
};

// At height 390 a y of 5 still selects row 1 and 6 selects row 2, while positions above or below
// the column go to the nearest end row. The last case has a height too small for 64 rows and must
// still yield a valid row.
TEST_F(PaletteColourEditingTest, ClickHeightSelectsRowWithBordersToTheEnds) {
  struct {
    int y, height, row;
  } cases[] = {{0, 390, 1},    {2, 390, 1},     {5, 390, 1},  {6, 390, 2}, {383, 390, 64},
               {389, 390, 64}, {1000, 390, 64}, {-5, 390, 1}, {100, 6, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(ColorColumnRow(c.y, c.height), c.row) << "y " << c.y << " height " << c.height;
}

TEST_F(PaletteColourEditingTest, RemoveWhitensTheRowAndKeepsEntryZero) {
  // RemoveColorClick selects any of the four modes, not just Remove; the argument decides.
  RemoveColorClick(TColorEditMode::Remove);
  SetDistinctTables();
  const TRgb zero = Entry(0), three = Entry(3);
  EXPECT_TRUE(ClickRow(1));
  EXPECT_EQ(Entry(1), (TRgb{255, 255, 255}));
  // Row k stands for entries 2k - 1 and 2k, so row 1 whitens entries 1 and 2. Entries 0 and 3 are
  // its outer neighbours and must keep their colours.
  EXPECT_EQ(Entry(2), (TRgb{255, 255, 255}));
  EXPECT_EQ(Entry(0), zero);
  EXPECT_EQ(Entry(3), three);
  EXPECT_TRUE(PaletteColourEditing.PaletteColorsChanged);
  EXPECT_EQ(refreshes, 1);
}

TEST_F(PaletteColourEditingTest, ChangeSetsTheRowAndItsMidpoint) {
  RemoveColorClick(TColorEditMode::Change);
  SetDistinctTables();
  QueueColor(Bgr(10, 20, 30));
  EXPECT_TRUE(ClickRow(1));
  // Row 1 has no row before it to blend with, so entries 0 and 1 take the chosen colour outright.
  // A midpoint with the old entry 0 would have given red 5 instead of 10.
  for (int i : {0, 1, 2})
    EXPECT_EQ(Entry(i), (TRgb{10, 20, 30})) << i;
  EXPECT_EQ(Entry(3), (TRgb{3, 6, 252}));

  // Row 5: entry 10 takes the colour, entry 9 the midpoint of 8 and 10
  // (halves to even: 8 + round(-0.5 * 7) etc.), entry 11 stays.
  QueueColor(Bgr(1, 100, 201));
  EXPECT_TRUE(ClickRow(5));
  EXPECT_EQ(Entry(10), (TRgb{1, 100, 201}));
  // red: 8 + round(-3.5) = 4; green: 16 + round(42) = 58; blue: 247 + round(-23) = 224.
  EXPECT_EQ(Entry(9), (TRgb{4, 58, 224}));
  EXPECT_EQ(Entry(11), (TRgb{11, 22, 244}));
}

TEST_F(PaletteColourEditingTest, CancelledColourDialogChangesNothing) {
  RemoveColorClick(TColorEditMode::Change);
  SetDistinctTables();
  const auto before = Palettes.PaletteColors;
  // No colour is queued, so the dialog ends as cancelled. The click must then leave the tables,
  // the changed flag and the display alone.
  EXPECT_FALSE(ClickRow(7));
  EXPECT_EQ(Palettes.PaletteColors, before);
  EXPECT_FALSE(PaletteColourEditing.PaletteColorsChanged);
  EXPECT_EQ(refreshes, 0);
}

TEST_F(PaletteColourEditingTest, InterpolateRampsTheRowsBetweenTwoPicks) {
  RemoveColorClick(TColorEditMode::Interpolate);
  SetDistinctTables();
  SetEntry(24, {100, 0, 50}); // row 12
  // An odd colour in entry 0 makes it visible later that interpolation overwrites it with entry 1.
  SetEntry(0, {9, 9, 9});
  const auto before = Palettes.PaletteColors;
  // The rows are picked from high to low, 12 and then 10, so the ramp must not depend on the order
  // of the clicks.
  EXPECT_FALSE(ClickRow(12));
  EXPECT_EQ(Palettes.PaletteColors, before) << "the first pick only marks the row";
  EXPECT_TRUE(PaletteColourEditing.ColorEditFirstPicked);
  // Row 12 starts at y = 6 * 11 + 3 = 69, so x 0 and y 71 lie on its left outline.
  EXPECT_EQ(image.Canvas().Pixel(0, 6 * 11 + 3 + 2), clWhite) << "the pending pick is outlined white";
  EXPECT_TRUE(ClickRow(10));
  EXPECT_EQ(image.Canvas().Pixel(0, 6 * 11 + 3 + 2), clBlack);
  // Entry 22 halfway between entries 20 (20, 40, 235) and 24 (100, 0, 50).
  // Blue: 235 + round(-92.5) = 143 (halves to even).
  EXPECT_EQ(Entry(22), (TRgb{60, 20, 143}));
  // Midpoints: 21 of 20 and 22, 23 of 22 and 24.
  EXPECT_EQ(Entry(21), (TRgb{40, 30, 189}));
  // Blue is 143 + round(-46.5) = 97, since the half goes to the even -46. The odd entries are
  // computed after the even ones, from the new value of entry 22.
  EXPECT_EQ(Entry(23), (TRgb{80, 10, 97}));
  EXPECT_EQ(Entry(0), Entry(1));
  EXPECT_FALSE(PaletteColourEditing.ColorEditFirstPicked);
  EXPECT_EQ(refreshes, 1);
}

TEST_F(PaletteColourEditingTest, InterpolateOfNeighbourRowsOnlyResetsEntryZero) {
  RemoveColorClick(TColorEditMode::Interpolate);
  SetDistinctTables();
  SetEntry(0, {9, 9, 9});
  auto expected = Palettes.PaletteColors;
  ClickRow(10);
  // No row lies between 10 and 11, so there is nothing to ramp. The click returns false and asks
  // for no refresh, although entry 0 is still set to entry 1.
  EXPECT_FALSE(ClickRow(11));
  // Entry 0 of each channel is the first element of its block: blue, then green, then red.
  expected[0] = expected[1];
  expected[kPaletteChannelLength] = expected[kPaletteChannelLength + 1];
  expected[2 * kPaletteChannelLength] = expected[2 * kPaletteChannelLength + 1];
  EXPECT_EQ(Palettes.PaletteColors, expected);
  EXPECT_EQ(refreshes, 0);
}

TEST_F(PaletteColourEditingTest, DragTakesTwoRowsAndShowsTheTrackBarInTheMiddle) {
  int dragNotices = 0;
  PaletteColourEditingHooks.DragControlsChanged = [&] { ++dragNotices; };
  RemoveColorClick(TColorEditMode::Drag);
  EXPECT_TRUE(PaletteColourEditing.DragColorsGroupBoxVisible);
  // A position away from the middle shows that the second pick really moves the bar back to 5.
  PaletteColourEditing.DragColorsTrackBarPosition = 8;
  const auto before = Palettes.PaletteColors;
  EXPECT_FALSE(ClickRow(20));
  EXPECT_FALSE(PaletteColourEditing.DragColorsTrackBarVisible);
  EXPECT_FALSE(ClickRow(10));
  // The rows are kept in the order of the clicks, not sorted, so the code that uses them has to
  // cope with a first row larger than the second.
  EXPECT_EQ(PaletteColourEditing.ColorEditFirstRow, 20);
  EXPECT_EQ(PaletteColourEditing.ColorEditSecondRow, 10);
  EXPECT_TRUE(PaletteColourEditing.DragColorsTrackBarVisible);
  EXPECT_EQ(PaletteColourEditing.DragColorsTrackBarPosition, 5);
  EXPECT_EQ(Palettes.PaletteColors, before);
  EXPECT_GT(dragNotices, 0);
}

TEST_F(PaletteColourEditingTest, TrackBarInTheMiddleRampsBetweenTheRows) {
  SetDistinctTables();
  SetEntry(20, {0, 0, 0});
  SetEntry(40, {200, 100, 50});
  // Choosing the mode copies the tables into SavedPaletteColors, and the track bar works from that
  // copy. The two end colours must therefore be set before this call.
  RemoveColorClick(TColorEditMode::Drag);
  ClickRow(20), ClickRow(10); // picked in reverse order on purpose
  DragColorsTrackBarChange(image, 5);
  EXPECT_EQ(Entry(20), (TRgb{0, 0, 0}));
  EXPECT_EQ(Entry(40), (TRgb{200, 100, 50}));
  EXPECT_EQ(Entry(22), Entry(20)) << "row 11 repeats row 10";
  // Rows 12..19 rise by a tenth of the difference per row up to 8/10.
  for (int row = 12; row <= 19; ++row) {
    // The divisor is the distance between the rows, 20 - 10 = 10, and counting starts at row 11
    // with zero. Row 12 gets 1/10, which is (20, 10, 5), and row 19 gets 8/10, which is (160, 80,
    // 40).
    const int tenths = row - 11;
    EXPECT_EQ(Entry(2 * row), (TRgb{20 * tenths, 10 * tenths, 5 * tenths})) << row;
  }
  EXPECT_EQ(Entry(39), (TRgb{180, 90, 45})) << "midpoint of rows 19 and 20";
  EXPECT_EQ(Entry(0), Entry(1));
  // The two clicks only mark rows, so the single refresh comes from the track bar.
  EXPECT_EQ(refreshes, 1);
}

TEST_F(PaletteColourEditingTest, TrackBarOutsideTheColumnLeavesTheSavedColours) {
  SetDistinctTables();
  RemoveColorClick(TColorEditMode::Drag);
  ClickRow(1), ClickRow(64);
  const auto saved = PaletteColourEditing.SavedPaletteColors;
  SetEntry(50, {1, 2, 3}); // an unsaved change that the step must undo
  refreshes = 0;
  // Positions above 5 move the rows apart, here by two each. Rows 1 and 64 would land on -1 and
  // 66, outside 1..64, so the step only restores the saved copy.
  DragColorsTrackBarChange(image, 7);
  EXPECT_EQ(Palettes.PaletteColors, saved);
  EXPECT_EQ(refreshes, 0);
  // Rows that would cross.
  RemoveColorClick(TColorEditMode::Drag);
  // Choosing the mode again dropped the old picks, so these two clicks start a new pair. Position
  // 3 moves each row two towards the other, which would put 10 at 12 and 12 at 10.
  ClickRow(10), ClickRow(12);
  DragColorsTrackBarChange(image, 3);
  EXPECT_EQ(Palettes.PaletteColors, PaletteColourEditing.SavedPaletteColors);
  EXPECT_EQ(refreshes, 0);
}

TEST_F(PaletteColourEditingTest, TrackBarTowardsEachOtherExtrapolatesTheVacatedRows) {
  // Gray1: entry 2i is 4i below row 64, so the neighbours' trend is linear.
  SetActiveColorTablesFromSlot(3);
  RemoveColorClick(TColorEditMode::Drag);
  ClickRow(10), ClickRow(20);
  DragColorsTrackBarChange(image, 3); // rows 12 and 18
  // Rows 8 and 9 hold 32 and 36, so the trend gives 40, 44 and 48. Row 12 thus shows 48 and not
  // the 40 of the row that was dragged there.
  for (int row : {10, 11, 12})
    EXPECT_EQ(Entry(2 * row).r, 4 * row) << "left continues the trend of rows 8, 9: " << row;
  // The trend runs backwards here: rows 22 and 21 hold 88 and 84, which gives 80, 76 and 72 for
  // rows 20, 19 and 18.
  for (int row : {18, 19, 20})
    EXPECT_EQ(Entry(2 * row).r, 4 * row) << "right continues the trend of rows 21, 22: " << row;
  EXPECT_EQ(Entry(26).r, 40) << "the first interior row repeats row 10's saved colour";
  // The divisor is the distance between the moved rows, 18 - 12 = 6. Row 17 is four rows past row
  // 13, so it gets 40 + round(40 * 4 / 6) = 67.
  EXPECT_EQ(Entry(34).r, 67) << "4/6 of the way from 40 to 80";

  // At the ends the vacated rows turn white.
  RemoveColorClick(TColorEditMode::Drag);
  // Position 4 moves the rows by one, to 2 and 63. Beyond rows 1 and 64 there are no neighbours to
  // take a trend from, so white fills the gap.
  ClickRow(1), ClickRow(64);
  DragColorsTrackBarChange(image, 4);
  EXPECT_EQ(Entry(2), (TRgb{255, 255, 255}));
  EXPECT_EQ(Entry(4), (TRgb{255, 255, 255}));
  EXPECT_EQ(Entry(128), (TRgb{255, 255, 255}));
}

TEST_F(PaletteColourEditingTest, DragPadShiftsAndStretchesFromTheSavedCopy) {
  SetActiveColorTablesFromSlot(3);
  RemoveColorClick(TColorEditMode::Drag);
  const auto saved = PaletteColourEditing.SavedPaletteColors;
  const int W = 100, H = 60;
  DragColorImageMouseMove(image, W / 2, H / 2, W, H, true);
  EXPECT_EQ(Palettes.PaletteColors, saved) << "the centre changes nothing";
  // The last argument tells whether the button is held. This move fails on the button alone, the
  // next one on x = 101 alone, just past the pad's width.
  DragColorImageMouseMove(image, W, H / 2, W, H, false);
  DragColorImageMouseMove(image, W + 1, H / 2, W, H, true);
  EXPECT_EQ(Palettes.PaletteColors, saved) << "no button, or outside the pad";
  EXPECT_FALSE(PaletteColourEditing.PaletteColorsChanged);

  // Far right: contrast 5 around the middle entry; entries 0..51 take
  // entry 0, and the smoothing of equal neighbours softens 50 and 51.
  DragColorImageMouseMove(image, W, H / 2, W, H, true);
  for (int q = 0; q <= 49; ++q)
    EXPECT_EQ(Entry(q), Saved(0)) << q;
  // Entry 77 would read 64 + 5 * 13 = 129 and is limited to 128. The check starts one entry later,
  // clear of the smoothing at that edge.
  for (int q = 78; q <= 128; ++q)
    EXPECT_EQ(Entry(q), Saved(128)) << q;
  // Entry q reads the saved entry 64 + 5 * (q - 64): 52 reads 4, 76 reads 124, and 64 is the fixed
  // point.
  EXPECT_EQ(Entry(52), Saved(4));
  EXPECT_EQ(Entry(64), Saved(64));
  EXPECT_EQ(Entry(76), Saved(124));
  EXPECT_TRUE(PaletteColourEditing.PaletteColorsChanged);
  const auto once = Palettes.PaletteColors;
  DragColorImageMouseMove(image, W, H / 2, W, H, true);
  // Had the move worked on the active tables, repeating it would have multiplied the contrast to
  // 25.
  EXPECT_EQ(Palettes.PaletteColors, once) << "every move starts from the saved copy";

  // Bottom centre: shift by a whole half, the low end takes the middle.
  DragColorImageMouseMove(image, W / 2, H, W, H, true);
  EXPECT_EQ(Entry(0), Saved(64));
  EXPECT_EQ(Entry(127), Saved(127));
}

TEST_F(PaletteColourEditingTest, ModeChoiceSavesTheTablesAndKeepsOneFlag) {
  SetDistinctTables();
  RemoveColorClick(TColorEditMode::Interpolate);
  EXPECT_EQ(PaletteColourEditing.SavedPaletteColors, Palettes.PaletteColors);
  EXPECT_TRUE(PlotSettings.ColorEditInterpolate);
  EXPECT_FALSE(PlotSettings.ColorEditChange || PlotSettings.ColorEditRemove || PlotSettings.ColorEditDrag);
  // Leaves a first pick pending, so that the mode change below has something to clear.
  ClickRow(3);
  RemoveColorClick(TColorEditMode::Drag);
  EXPECT_FALSE(PaletteColourEditing.ColorEditFirstPicked) << "a mode change ends the pending pick";
  EXPECT_TRUE(PaletteColourEditing.DragColorsGroupBoxVisible);
  RemoveColorClick(TColorEditMode::Remove);
  EXPECT_FALSE(PaletteColourEditing.DragColorsGroupBoxVisible);
  EXPECT_TRUE(PlotSettings.ColorEditRemove);
  EXPECT_FALSE(PlotSettings.ColorEditDrag);
}

TEST_F(PaletteColourEditingTest, PaletteChoiceActivatesItAndUnchecksDrag) {
  RemoveColorClick(TColorEditMode::Drag);
  // The list index counts from 0 and the slots from 1, so index 0 activates palette 1. Index 6
  // would mean slot 7, which does not exist here, and is ignored.
  PredefinedPalettesChange(image, 0);
  EXPECT_EQ(Palettes.ColorPaletteIndex, 1);
  EXPECT_EQ(Entry(64), (TRgb{252, 168, 0}));
  EXPECT_FALSE(PlotSettings.ColorEditDrag);
  EXPECT_FALSE(PaletteColourEditing.DragColorsGroupBoxVisible);
  EXPECT_EQ(refreshes, 1);
  PredefinedPalettesChange(image, 6); // beyond the six palettes
  EXPECT_EQ(Palettes.ColorPaletteIndex, 1);
}

TEST_F(PaletteColourEditingTest, NewPaletteFromCustomColours) {
  TCustomColors custom{};
  for (int j = 0; j < 16; ++j)
    custom[j] = Bgr(10 * j, 0, 255 - 10 * j);
  QueueColor(clBlack, custom);
  // Names are cut to 20 characters, and the space that ends up last is kept.
  Dialogs::QueueInput("a very long palette name indeed");
  // The second argument decides whether the palette file is written as well: false is the editor's
  // button, true the dialog's own.
  ASSERT_TRUE(NewPaletteButtonClick(image, false));
  ASSERT_EQ(Palettes.PaletteCount, 7);
  EXPECT_EQ(Palettes.ColorPaletteIndex, 7);
  const TPaletteRecord& p = Palettes.ColorPalettes[7];
  EXPECT_EQ(p.Name, "a very long palette ");
  EXPECT_EQ(p.Code, 7);
  // Custom colours 1..8 at entries 0, 16, ..., 112; 9..16 at 8, 24, ..., 120.
  EXPECT_EQ(SlotEntry(7, 0), (TRgb{0, 0, 255}));
  // For j below 8, custom[j] goes to entry 16j, the others to 16(j - 8) + 8. So custom[1] lands on
  // entry 16, custom[8] on entry 8 and custom[15] on entry 120.
  EXPECT_EQ(SlotEntry(7, 16), (TRgb{10, 0, 245}));
  EXPECT_EQ(SlotEntry(7, 8), (TRgb{80, 0, 175}));
  EXPECT_EQ(SlotEntry(7, 120), (TRgb{150, 0, 105}));
  EXPECT_EQ(SlotEntry(7, 112), (TRgb{70, 0, 185}));
  // Entry 128 continues the step from 112 to 120: 150 + 80, 105 - 80.
  EXPECT_EQ(SlotEntry(7, 128), (TRgb{230, 0, 25}));
  // Entry 4 halfway between entries 0 and 8.
  EXPECT_EQ(SlotEntry(7, 4), (TRgb{40, 0, 215}));
  EXPECT_EQ(Entry(16), (TRgb{10, 0, 245})) << "the new palette is active";
  EXPECT_FALSE(platform::FileExists(PaletteFilePath())) << "the editor's new palette writes no file";
  EXPECT_EQ(refills, 1);
}

TEST_F(PaletteColourEditingTest, NewPaletteAllBlackAndWrittenByTheDialogsButton) {
  QueueColor(clBlack);
  Dialogs::QueueInput("black");
  ASSERT_TRUE(NewPaletteButtonClick(image, true));
  for (int i = 0; i <= 128; ++i)
    EXPECT_EQ(SlotEntry(7, i), (TRgb{0, 0, 0})) << i;
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(PaletteFilePath(), lines));
  // A palette takes 131 lines: the name, the code and the 129 entries. The file holds the six
  // standard palettes and the new one.
  EXPECT_EQ(lines.size(), 7u * 131u);
}

TEST_F(PaletteColourEditingTest, NewPaletteRefusalsChangeNothing) {
  // Cancelled colour dialog, then an empty name.
  EXPECT_FALSE(NewPaletteButtonClick(image, true));
  QueueColor(clBlack);
  Dialogs::QueueInput("");
  EXPECT_FALSE(NewPaletteButtonClick(image, true));
  EXPECT_EQ(Palettes.PaletteCount, 6);
  // A full table.
  Palettes.PaletteCount = 50;
  // Clears the dialog record too, so the count of ColorDialog1 below covers only the next call. It
  // must be 0, because a full table is refused before the user is asked for a colour.
  Dialogs::Reset();
  EXPECT_FALSE(NewPaletteButtonClick(image, true));
  EXPECT_EQ(Dialogs::LastText(), "max.number of palettes reached");
  EXPECT_EQ(Count(Dialogs::ModalsRun(), "ColorDialog1"), 0);
  EXPECT_EQ(Palettes.PaletteCount, 50);
  EXPECT_FALSE(platform::FileExists(PaletteFilePath()));
}

TEST_F(PaletteColourEditingTest, SavingUnderAnExistingNameOverwrites) {
  SetDistinctTables();
  // SetDistinctTables bypasses the editing functions, so the flag is raised by hand to show that
  // saving clears it.
  PaletteColourEditing.PaletteColorsChanged = true;
  Dialogs::QueueInput("Gray2");
  ASSERT_TRUE(SavePaletteClick(image, false));
  // Gray2 already occupies slot 4, so its colours are replaced in place. The count and the code
  // stay, and that slot becomes the active one.
  EXPECT_EQ(Palettes.PaletteCount, 6);
  EXPECT_EQ(Palettes.ColorPaletteIndex, 4);
  EXPECT_EQ(Palettes.ColorPalettes[4].Code, 4);
  EXPECT_EQ(SlotEntry(4, 100), (TRgb{100, 200, 155}));
  EXPECT_FALSE(PaletteColourEditing.PaletteColorsChanged);
  EXPECT_FALSE(platform::FileExists(PaletteFilePath()));
  // A new name adds a palette; the dialog's own button writes the file.
  Dialogs::QueueInput("mine");
  ASSERT_TRUE(SavePaletteClick(image, true));
  EXPECT_EQ(Palettes.PaletteCount, 7);
  EXPECT_EQ(Palettes.ColorPalettes[7].Name, "mine");
  EXPECT_TRUE(platform::FileExists(PaletteFilePath()));
}

TEST_F(PaletteColourEditingTest, SavingTakesTheLastOfEqualNamesAndRefusesTheFiftyFirst) {
  // Slot 3 is already called Gray1, so the name now fits slots 3 and 5, and the higher one is
  // expected to win.
  Palettes.ColorPalettes[5].Name = "Gray1";
  Dialogs::QueueInput("Gray1");
  ASSERT_TRUE(SavePaletteClick(image, false));
  EXPECT_EQ(Palettes.ColorPaletteIndex, 5);

  Palettes.PaletteCount = 50;
  Dialogs::Reset();
  // The full table stops only names that would need a new slot, so the query has to supply one
  // that no palette bears.
  Dialogs::QueueInput("fifty-one");
  EXPECT_FALSE(SavePaletteClick(image, true));
  EXPECT_EQ(Dialogs::LastText(), "max.number of palettes reached");
  EXPECT_EQ(Palettes.PaletteCount, 50);
  // Cancelled query.
  EXPECT_FALSE(SavePaletteClick(image, true));
  EXPECT_FALSE(platform::FileExists(PaletteFilePath()));
}

TEST_F(PaletteColourEditingTest, LoadingAnUnreadableOrForeignFileKeepsTableAndPaletteFile) {
  testsupport::WriteText(PaletteFilePath(), "keep me\r\n");
  // A changed name serves as a marker: it would vanish if a failed load cleared the table or
  // reloaded the standard palettes.
  Palettes.ColorPalettes[2].Name = "edited";
  for (const std::string& file : {dir.file("missing.fil"), dir.file("foreign.fil")}) {
    if (file.find("foreign") != std::string::npos)
      testsupport::WriteText(file, "not a palette\r\nat all\r\n");
    // Needed on every pass, because the check for exactly one message would otherwise count the
    // one from the pass before.
    Dialogs::Reset();
    QueueFile("OpenDialog1", file);
    LoadAllPalettesFromFileClick();
    EXPECT_EQ(Dialogs::Shown().size(), 1u) << file;
    EXPECT_EQ(Dialogs::Shown().front().Type, platform::TMsgDlgType::Error);
    EXPECT_EQ(Palettes.PaletteCount, 6);
    EXPECT_EQ(Palettes.ColorPalettes[2].Name, "edited");
    // "keep me" and its line end are 7 + 2 = 9 bytes.
    EXPECT_EQ(testsupport::ReadAllBytes(PaletteFilePath()).size(), 9u) << "PALETTE.FIL untouched";
  }
  EXPECT_EQ(refills, 0);
}

TEST_F(PaletteColourEditingTest, LoadingAFileReplacesTheTableAndAsksBeforeWritingPaletteFile) {
  ResetStandardPalettes(false);
  Palettes.ColorPalettes[1].Name = "first";
  // WritePaletteFile writes the first PaletteCount palettes, so lowering the count yields a file
  // of two. The reset that follows brings back six, which the load then has to replace.
  Palettes.PaletteCount = 2;
  const std::string file = dir.file("two.fil");
  ASSERT_TRUE(WritePaletteFile(file));
  ResetStandardPalettes(false);
  QueueFile("OpenDialog1", file);
  // Cancel refuses only the overwriting of the palette file; the loaded table stays in use.
  Dialogs::QueueAnswer(platform::mrCancel);
  LoadAllPalettesFromFileClick();
  EXPECT_EQ(Palettes.PaletteCount, 2);
  EXPECT_EQ(Palettes.ColorPalettes[1].Name, "first");
  EXPECT_EQ(Palettes.ColorPaletteIndex, 2) << "the active number stays on a palette of the table";
  EXPECT_EQ(Entry(128), (TRgb{160, 0, 160})) << "and its colours are active";
  EXPECT_EQ(Dialogs::LastText(), "do you wish to overwrite palette.fil using the new loaded palette?");
  EXPECT_FALSE(platform::FileExists(PaletteFilePath()));
  EXPECT_EQ(refills, 1);
  QueueFile("OpenDialog1", file);
  Dialogs::QueueAnswer(platform::mrOk);
  LoadAllPalettesFromFileClick();
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(PaletteFilePath(), lines));
  EXPECT_EQ(lines.size(), 2u * 131u);
}

TEST_F(PaletteColourEditingTest, ResetAndSaveAllPalettes) {
  // The raised count stands in for palettes added by the user, so a cancelled reset can be told
  // from a completed one.
  Palettes.PaletteCount = 9;
  Dialogs::QueueAnswer(platform::mrCancel);
  ResetAllPalettesClick();
  EXPECT_EQ(Palettes.PaletteCount, 9);
  EXPECT_EQ(Dialogs::LastText(), "reset palettes removes all non standard palettes");
  Dialogs::QueueAnswer(platform::mrOk);
  ResetAllPalettesClick();
  EXPECT_EQ(Palettes.PaletteCount, 6);
  EXPECT_TRUE(platform::FileExists(PaletteFilePath()));

  SaveAllPalettesOnFileClick(); // cancelled: nothing written
  EXPECT_FALSE(platform::FileExists(dir.file("all.fil")));
  QueueFile("SaveDialog1", dir.file("all.fil"));
  SaveAllPalettesOnFileClick();
  EXPECT_EQ(PaletteColourEditing.FileDialog.DefaultExt, "FIL");
  EXPECT_EQ(PaletteColourEditing.FileDialog.InitialDir, dir.str());
  // The confirmed reset wrote the six standard palettes to the palette file, and the table has not
  // changed since, so both files must match byte for byte.
  EXPECT_EQ(testsupport::ReadAllBytes(dir.file("all.fil")), testsupport::ReadAllBytes(PaletteFilePath()));
}

TEST_F(PaletteColourEditingTest, BackgroundColours) {
  EXPECT_EQ(BackgroundColorBoxIndexOf(Bgr(205, 220, 250)), 2);
  EXPECT_EQ(BackgroundColorBoxIndexOf(Bgr(192, 192, 192)), 3);
  EXPECT_EQ(BackgroundColorBoxIndexOf(Bgr(192, 220, 192)), 1);
  // Index 0 stands for a colour that is none of the three presets.
  EXPECT_EQ(BackgroundColorBoxIndexOf(Bgr(1, 2, 3)), 0);

  UseBackgroundColorFor0ValueClick(true);
  BackgroundColorBoxChange(1);
  EXPECT_EQ(PlotSettings.TotalBackgroundColor, Bgr(192, 220, 192));
  EXPECT_EQ(Entry(0), (TRgb{192, 220, 192})) << "entry 0 follows the background";
  UseBackgroundColorFor0ValueClick(false);
  EXPECT_EQ(Entry(0), Entry(1));

  PlotSettings.WiggleColor = clBlack;
  PlotSettings.WiggleFillColor = clRed;
  Settings.SymbolFont.Color = clBlack;
  QueueColor(clBlack);
  ASSERT_TRUE(BackgroundColorPanelClick());
  EXPECT_EQ(PlotSettings.BackgroundColor, clBlack);
  // Lines and text that would vanish against the new background switch between black and white.
  // The red fill stays visible on black and is left alone.
  EXPECT_EQ(PlotSettings.WiggleColor, clWhite);
  EXPECT_EQ(PlotSettings.WiggleFillColor, clRed);
  EXPECT_EQ(Settings.SymbolFont.Color, clWhite);
  // The one queued colour is used up, so this second dialog is cancelled.
  EXPECT_FALSE(BackgroundColorPanelClick()) << "cancelled";

  PlotSettings.TotalBackgroundColor = clWhite;
  SetToBackgroundColorClick();
  // The reverse case: white on white would vanish, so the wiggle and the font go back to black.
  EXPECT_EQ(PlotSettings.BackgroundColor, clWhite);
  EXPECT_EQ(PlotSettings.WiggleColor, clBlack);
  EXPECT_EQ(Settings.SymbolFont.Color, clBlack);
}

// Names of slots 1..PaletteCount.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (int i = 1; i <= Palettes.PaletteCount; ++i)
    names.push_back(Palettes.ColorPalettes[i].Name);
  return names;
}

TEST_F(PaletteColourEditingTest, MovingPalettesByInsertAndExchange) {
  using V = std::vector<std::string>;
  // Positions count from 0. With false the record is taken out and inserted at the target, so the
  // ones between move up by one; with true the two records change places.
  ASSERT_TRUE(MovePaletteRecord(0, 3, false));
  EXPECT_EQ(Names(), (V{"Rainbow2", "Gray1", "Gray2", "Rainbow1", "Gray3", "BlueGrayRed"}));
  EXPECT_EQ(Palettes.ColorPalettes[4].Code, 1) << "codes move with their records";
  ResetStandardPalettes(false);
  ASSERT_TRUE(MovePaletteRecord(3, 0, false));
  EXPECT_EQ(Names(), (V{"Gray2", "Rainbow1", "Rainbow2", "Gray1", "Gray3", "BlueGrayRed"}));
  ResetStandardPalettes(false);
  ASSERT_TRUE(MovePaletteRecord(1, 4, true));
  EXPECT_EQ(Names(), (V{"Rainbow1", "Gray3", "Gray1", "Gray2", "Rainbow2", "BlueGrayRed"}));
  // Position 4 is slot 5. Rainbow2's last entry is found there, so the colours have moved with the
  // name.
  EXPECT_EQ(SlotEntry(5, 128), (TRgb{160, 0, 160}));
  ResetStandardPalettes(false);
  // Refused are equal positions, negative ones and 6, which is one past the last of six palettes.
  for (auto [a, b] : std::vector<std::pair<int, int>>{{2, 2}, {-1, 2}, {2, -1}, {2, 6}, {6, 0}})
    EXPECT_FALSE(MovePaletteRecord(a, b, false)) << a << " " << b;
  EXPECT_EQ(Names()[0], "Rainbow1");
}

TEST_F(PaletteColourEditingTest, RemovingCheckedPalettesIncludingNeighbours) {
  using V = std::vector<std::string>;
  // The flags follow the table from position 0. Positions 1 and 2 are neighbours: a removal that
  // moved forward after closing the gap would skip the second.
  EXPECT_EQ(RemoveCheckedPalettes({false, true, true, false, false, true}), 3);
  EXPECT_EQ(Names(), (V{"Rainbow1", "Gray2", "Gray3"}));
  // The list may be shorter than the table; palettes without a flag stay.
  EXPECT_EQ(RemoveCheckedPalettes({true}), 1);
  EXPECT_EQ(Names(), (V{"Gray2", "Gray3"}));
}

TEST_F(PaletteColourEditingTest, ExportWritesTheCheckedPalettesInTableOrder) {
  const std::string file = dir.file("export.fil");
  ASSERT_TRUE(ExportCheckedPalettes(file, {false, true, false, false, true}));
  EXPECT_EQ(Palettes.PaletteCount, 6) << "the table stays whole";
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(file, lines));
  ASSERT_EQ(lines.size(), 2u * 131u);
  EXPECT_EQ(lines[0], "Rainbow2");
  EXPECT_EQ(lines[1], "2");
  EXPECT_EQ(lines[131], "Gray3");
  EXPECT_EQ(lines[131 + 2 + 64], "   0   0   0");
  // Starts as true, so the check below holds only if the read itself clears it. The emptied table
  // likewise makes sure that the count of 2 comes from the file.
  bool failed = true;
  Palettes = TPaletteGlobals{};
  ReadPaletteFile(failed, file, false);
  EXPECT_FALSE(failed);
  EXPECT_EQ(Palettes.PaletteCount, 2);
}

TEST_F(PaletteColourEditingTest, AddingPalettesBeyondFiftyIsRefused) {
  const std::string file = dir.file("six.fil");
  ASSERT_TRUE(WritePaletteFile(file));
  bool failed = false;
  LoadPalettesFromChosenFile(failed, file, false);
  EXPECT_FALSE(failed);
  // Unlike LoadAllPalettesFromFileClick, this load appends: 6 + 6 = 12.
  EXPECT_EQ(Palettes.PaletteCount, 12);
  Palettes.PaletteCount = 50;
  LoadPalettesFromChosenFile(failed, file, false);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "max.number of palettes reached");
  EXPECT_EQ(Palettes.PaletteCount, 50);
}

TEST_F(PaletteColourEditingTest, ColumnShowsEvenEntriesWithLabels) {
  SetDistinctTables();
  // The list names the rows to outline in white; the others get black.
  DrawColorColumn(image, {5});
  const TCanvas& c = image.Canvas();
  // Row i spans y = round((i - 1) * 6) + 3 .. round(i * 6) + 3, x 0 .. 60.
  EXPECT_EQ(c.Pixel(30, 3 + 3), Bgr(2, 4, 253)) << "row 1 shows entry 2";
  EXPECT_EQ(c.Pixel(30, 6 * 63 + 6), Bgr(128, 255, 127)) << "row 64 shows entry 128";
  EXPECT_EQ(c.Pixel(0, 6 * 9 + 3 + 2), clBlack) << "row 10 outlined black";
  EXPECT_EQ(c.Pixel(0, 6 * 4 + 3 + 2), clWhite) << "row 5 outlined white";
  EXPECT_EQ(c.Pixel(100, 1), clBtnFace);
  EXPECT_EQ(c.Pixel(30, 1), clBtnFace) << "the 3-pixel border above row 1";
}

TEST_F(PaletteColourEditingTest, DragPadIsBlueWithAWhiteCross) {
  TImage pad(100, 60);
  DrawDragColorPad(pad);
  const TCanvas& c = pad.Canvas();
  EXPECT_EQ(c.Pixel(0, 0), clWhite);
  EXPECT_EQ(c.Pixel(99, 59), clWhite);
  // Red is the low byte of a colour value, so 0xFF0000 is pure blue.
  EXPECT_EQ(c.Pixel(5, 5), static_cast<TColor>(0xFF0000));
  for (auto [x, y] : std::vector<std::pair<int, int>>{{40, 30}, {50, 30}, {59, 30}, {50, 20}, {50, 39}})
    EXPECT_EQ(c.Pixel(x, y), clWhite) << x << " " << y;
  // This point lies between the arms of the cross, so it tells a cross from a filled square.
  EXPECT_EQ(c.Pixel(45, 25), static_cast<TColor>(0xFF0000));
}

} // namespace
