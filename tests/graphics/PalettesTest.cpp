// The palette table, PALETTE.FIL and the active colour tables. The expected
// start-up file data/StandardPalettes.fil is generated independently by
// data/make_standard_palettes.py from the control colours.
#include "graphics/Palettes.h"

#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FileFaults.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::Dialogs;

// Holds the channels as int, not bytes, so a stored value such as 300 or -1 is compared as it
// stands and isn't masked first.
struct TRgb {
  int r, g, b;
  bool operator==(const TRgb&) const = default;
};

// Reads the stored table, where the palettes sit in slots from 1 and each ramp has entries 0 to
// 128. Changing the active colours doesn't show here.
TRgb EntryOf(int slot, int i) {
  const TPaletteRecord& p = Palettes.ColorPalettes[slot];
  return {p.Red[i], p.Green[i], p.Blue[i]};
}

// Reads the colour in use through the accessors, so a test sees a table change only after the
// active tables have been set from it.
TRgb ActiveColor(int i) { return {PaletteRed(i), PaletteGreen(i), PaletteBlue(i)}; }

// One palette in the file format; colour i is (base + i, 2 * i, 255 - i)
// unless given; colourLines may cut the palette short.
std::string PaletteText(const std::string& name, int code, int base, int colourLines = 129) {
  std::string text = name + "\r\n" + std::to_string(code) + "\r\n";
  char line[40];
  for (int i = 0; i < colourLines; ++i) {
    std::snprintf(line, sizeof line, "%4d%4d%4d\r\n", base + i, 2 * i, 255 - i);
    text += line;
  }
  return text;
}

// Taken from the source tree through a build macro, so the result doesn't depend on the folder the
// tests run in.
std::string ReferenceFile() {
  return std::string(KORVEX_SOURCE_DIR) + "/tests/graphics/data/StandardPalettes.fil";
}

class PalettesTest : public ::testing::Test {
protected:
  // The tables and settings are process-wide globals, so each test starts from default values.
  // Pointing the program data directory at the temporary folder makes start-up look for
  // PALETTE.FIL there.
  void SetUp() override {
    Palettes = TPaletteGlobals{};
    PlotSettings = TPlotSettings{};
    Settings = TSettings{};
    Settings.ProgramDataDirectory = dir.str();
    Dialogs::Reset();
  }
  void TearDown() override {
    Palettes = TPaletteGlobals{};
    Settings = TSettings{};
    Dialogs::Reset();
  }
  std::string PaletteFile() const { return dir.file("PALETTE.FIL"); }

  // Being a member, it exists before SetUp asks for its path and lasts until after TearDown.
  testsupport::TempDir dir;
};

TEST_F(PalettesTest, StartUpWithoutFileWritesTheSixStandardPalettes) {
  InitPalettesAtStartup();

  ASSERT_TRUE(std::filesystem::exists(PaletteFile()));
  // Compared byte for byte, so spacing and line ends count as well as the colours.
  EXPECT_EQ(testsupport::ReadAllBytes(PaletteFile()), testsupport::ReadAllBytes(ReferenceFile()));
  EXPECT_EQ(Palettes.PaletteCount, 6);
  EXPECT_EQ(Palettes.ColorPaletteIndex, 3);
  EXPECT_EQ(Palettes.ColorPalettes[3].Name, "Gray1");
  // Gray1 is active: entry i = 2i, entry 128 white, entry 0 a copy of entry 1.
  for (int i = 1; i < 128; ++i)
    ASSERT_EQ(ActiveColor(i), (TRgb{2 * i, 2 * i, 2 * i})) << i;
  EXPECT_EQ(ActiveColor(128), (TRgb{255, 255, 255}));
  EXPECT_EQ(ActiveColor(0), ActiveColor(1));
  EXPECT_TRUE(Dialogs::Shown().empty());
}

// Checks the table in memory only: with false as its argument the reset fills the six slots but
// writes no file, which the last line confirms.
TEST_F(PalettesTest, StandardPalettesHaveTheDocumentedColours) {
  ResetStandardPalettes(false);
  struct TCase {
    int slot, entry;
    TRgb rgb;
  };
  // Mostly the ends and middles of the ramps (entries 0, 64 and 128), plus some neighbours such as
  // 3/127, where Gray1 is still 2 * 127 = 254 before it jumps to 255.
  const TCase cases[] = {
      {1, 0, {40, 40, 168}},     {1, 64, {252, 168, 0}},   {1, 128, {168, 0, 252}},
      {2, 1, {0, 0, 125}},       {2, 128, {160, 0, 160}},  {3, 127, {254, 254, 254}},
      {3, 128, {255, 255, 255}}, {4, 64, {255, 255, 255}}, {4, 0, {0, 0, 0}},
      {4, 128, {0, 0, 0}},       {5, 64, {0, 0, 0}},       {6, 0, {0, 0, 160}},
      {6, 64, {255, 255, 255}},  {6, 128, {120, 0, 120}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(EntryOf(c.slot, c.entry), c.rgb) << c.slot << "/" << c.entry;
  const char* names[] = {"Rainbow1", "Rainbow2", "Gray1", "Gray2", "Gray3", "BlueGrayRed"};
  for (int slot = 1; slot <= 6; ++slot) {
    EXPECT_EQ(Palettes.ColorPalettes[slot].Name, names[slot - 1]);
    EXPECT_EQ(Palettes.ColorPalettes[slot].Code, slot);
  }
  EXPECT_FALSE(std::filesystem::exists(PaletteFile()));
}

TEST_F(PalettesTest, ReplaceModeTakesTheFilesPalettesAndLeavesTheFile) {
  testsupport::WriteText(PaletteFile(), PaletteText("Mine", 17, 0) + PaletteText("Yours", 18, 10));
  auto before = testsupport::ReadAllBytes(PaletteFile());
  // Starts as true, so the check below passes only if the read clears it.
  bool failed = true;
  ReadPaletteFile(failed, PaletteFile(), true);

  EXPECT_FALSE(failed);
  EXPECT_EQ(Palettes.PaletteCount, 2);
  EXPECT_EQ(Palettes.ColorPalettes[1].Name, "Mine");
  EXPECT_EQ(Palettes.ColorPalettes[2].Code, 18);
  // Base 10 at entry 100 gives 10 + 100, 2 * 100 and 255 - 100.
  EXPECT_EQ(EntryOf(2, 100), (TRgb{110, 200, 155}));
  EXPECT_EQ(testsupport::ReadAllBytes(PaletteFile()), before);
}

// Both palettes of the file are added, in file order, to slots 7 and 8 behind the six standard
// ones, and the count rises from 6 to 8.
TEST_F(PalettesTest, AppendModePutsTheFilesFirstPaletteAfterTheTable) {
  ResetStandardPalettes(false);
  std::string other = dir.file("other.fil");
  testsupport::WriteText(other, PaletteText("Extra", 40, 5) + PaletteText("Extra2", 41, 6));
  bool failed = true;
  ReadPaletteFile(failed, other, false);

  EXPECT_FALSE(failed);
  EXPECT_EQ(Palettes.PaletteCount, 8);
  EXPECT_EQ(Palettes.ColorPalettes[6].Name, "BlueGrayRed");
  EXPECT_EQ(Palettes.ColorPalettes[7].Name, "Extra");
  EXPECT_EQ(Palettes.ColorPalettes[8].Code, 41);
}

// One palette more than fits: the 51st is left out without the read counting as failed, so a
// caller can't tell from the flag that something was dropped.
TEST_F(PalettesTest, TableHoldsAtMostFiftyPalettes) {
  std::string text;
  for (int i = 1; i <= 51; ++i)
    text += PaletteText("P" + std::to_string(i), i, 0);
  testsupport::WriteText(PaletteFile(), text);
  bool failed = true;
  ReadPaletteFile(failed, PaletteFile(), true);
  EXPECT_FALSE(failed);
  EXPECT_EQ(Palettes.PaletteCount, 50);
  EXPECT_EQ(Palettes.ColorPalettes[50].Name, "P50");

  // A full table takes nothing more in append mode.
  ReadPaletteFile(failed, PaletteFile(), false);
  EXPECT_EQ(Palettes.PaletteCount, 50);
  EXPECT_EQ(Palettes.ColorPalettes[50].Name, "P50");
}

TEST_F(PalettesTest, IncompleteLastPaletteIsDropped) {
  struct TCase {
    std::string tail;
  };
  // The three ways to be incomplete: too few colour lines, a name with no code after it, and a
  // colour line that isn't numeric after 50 good ones. In each case the two whole palettes before
  // it must survive.
  const TCase cases[] = {
      {PaletteText("Cut", 9, 0, 100)}, {"OnlyName\r\n"}, {PaletteText("Bad", 9, 0, 50) + "x y z\r\n"}};
  for (const TCase& c : cases) {
    testsupport::WriteText(PaletteFile(), PaletteText("A", 1, 0) + PaletteText("B", 2, 0) + c.tail);
    bool failed = true;
    ReadPaletteFile(failed, PaletteFile(), true);
    EXPECT_FALSE(failed);
    // The count alone marks which slots are valid. Slot 3 still has a name below although it is
    // past the end of the table.
    EXPECT_EQ(Palettes.PaletteCount, 2) << c.tail.substr(0, 10);
    EXPECT_EQ(Palettes.ColorPalettes[2].Name, "B");
    // The slot the cut palette would have taken keeps what it held.
    EXPECT_EQ(Palettes.ColorPalettes[3].Name, "Gray1");
  }
}

TEST_F(PalettesTest, NamesAreCutAndOutOfRangeValuesKeptAsRead) {
  // This line holds colour 0 and the loop adds entries 1 to 128, so the palette has its full 129
  // colours and isn't dropped as incomplete.
  std::string text = "A name longer than twenty characters\r\n5\r\n 300  -1 511\r\n";
  for (int i = 1; i < 129; ++i)
    text += "  10  20  30\r\n";
  testsupport::WriteText(PaletteFile(), text);
  bool failed = true;
  ReadPaletteFile(failed, PaletteFile(), true);
  ASSERT_EQ(Palettes.PaletteCount, 1);
  // Exactly 20 characters remain, the same room the stored record gives a name.
  EXPECT_EQ(Palettes.ColorPalettes[1].Name, "A name longer than t");
  EXPECT_EQ(EntryOf(1, 0), (TRgb{300, -1, 511}));

  // Only the low byte of a ramp value reaches the colour tables.
  TPaletteRamp red{}, green{}, blue{};
  // 300 is 256 + 44, so 44 is left, while -1 and 511 both have the low byte 255.
  red[1] = 300, green[1] = -1, blue[1] = 511;
  SetActiveColorTables(red, green, blue);
  EXPECT_EQ(ActiveColor(1), (TRgb{44, 255, 255}));
}

// Without replace mode there is no fallback: the six palettes loaded before stay, and neither the
// missing file nor PALETTE.FIL is created.
TEST_F(PalettesTest, MissingFileWithoutReplaceOnlyReportsFailure) {
  ResetStandardPalettes(false);
  bool failed = false;
  ReadPaletteFile(failed, dir.file("none.fil"), false);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Palettes.PaletteCount, 6);
  EXPECT_FALSE(std::filesystem::exists(PaletteFile()));
  EXPECT_FALSE(std::filesystem::exists(dir.file("none.fil")));
}

TEST_F(PalettesTest, MissingFileWithReplaceRebuildsAndWrites) {
  testsupport::WriteText(PaletteFile(), PaletteText("Mine", 17, 0));
  bool failed = false;
  ReadPaletteFile(failed, PaletteFile(), true);
  // Makes sure the table holds one palette before the file goes, so the six found later can only
  // come from the rebuild.
  ASSERT_EQ(Palettes.PaletteCount, 1);
  std::filesystem::remove(PaletteFile());

  ReadPaletteFile(failed, PaletteFile(), true);
  // The flag still reports the missing file, even though the table and the file on disk are both
  // good again afterwards.
  EXPECT_TRUE(failed);
  EXPECT_EQ(Palettes.PaletteCount, 6);
  EXPECT_EQ(testsupport::ReadAllBytes(PaletteFile()), testsupport::ReadAllBytes(ReferenceFile()));
}

TEST_F(PalettesTest, WrittenTableReadsBackUnchanged) {
  ResetStandardPalettes(false);
  TPaletteRecord& p = Palettes.ColorPalettes[7];
  p.Name = "Edited";
  p.Code = 1234;
  // -5 and 300 take at most three characters, so they fit their fields and must come back
  // unchanged, sign included.
  p.Red.fill(-5), p.Green.fill(300), p.Blue.fill(7);
  // A value too wide for its 4-character field would run into its
  // neighbour; it is written as the low byte that the display uses.
  TPaletteRecord& wide = Palettes.ColorPalettes[8];
  wide = p;
  wide.Name = "Wide";
  wide.Red[3] = 1000, wide.Green[4] = -300;
  // Slots 7 and 8 were filled directly, which doesn't change the count, so it is raised by hand to
  // have them written.
  Palettes.PaletteCount = 8;
  ASSERT_TRUE(WritePaletteFile(PaletteFile()));
  TPaletteGlobals written = Palettes;
  // 1000 & 0xFF is 232 and, in the next line, -300 & 0xFF is 212. These two cells are the only
  // ones expected to differ from the table in memory.
  written.ColorPalettes[8].Red[3] = 1000 & 0xFF;
  written.ColorPalettes[8].Green[4] = -300 & 0xFF;

  // Emptied first, so that what is compared below comes from the file and not from the table just
  // written.
  Palettes = TPaletteGlobals{};
  bool failed = true;
  ReadPaletteFile(failed, PaletteFile(), true);
  ASSERT_EQ(Palettes.PaletteCount, 8);
  for (int slot = 1; slot <= 8; ++slot) {
    EXPECT_EQ(Palettes.ColorPalettes[slot].Name, written.ColorPalettes[slot].Name);
    EXPECT_EQ(Palettes.ColorPalettes[slot].Code, written.ColorPalettes[slot].Code);
    EXPECT_EQ(Palettes.ColorPalettes[slot].Red, written.ColorPalettes[slot].Red);
    EXPECT_EQ(Palettes.ColorPalettes[slot].Green, written.ColorPalettes[slot].Green);
    EXPECT_EQ(Palettes.ColorPalettes[slot].Blue, written.ColorPalettes[slot].Blue);
  }
}

TEST_F(PalettesTest, FailedWriteIsReportedAndKeepsTheOldFile) {
  ResetStandardPalettes(false);
  // The folder "gone" doesn't exist and the writer must not create it, so the write fails before
  // any file appears. The message has to name the full path.
  std::string missingFolder = dir.file("gone/PALETTE.FIL");
  EXPECT_FALSE(WritePaletteFile(missingFolder));
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Error);
  EXPECT_NE(Dialogs::LastText().find(missingFolder), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(missingFolder));

  // A target that cannot be replaced stays as it was, and no scratch file
  // is left beside it.
  std::filesystem::create_directory(dir.file("blocked"));
  Dialogs::Reset();
  // A file can't be renamed over a directory, so this write fails at its last step, when a scratch
  // file could be left behind.
  EXPECT_FALSE(WritePaletteFile(dir.file("blocked")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("blocked")));
  EXPECT_EQ(Dialogs::Shown().size(), 1u);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
    ++entries;
  // Only "blocked" itself. The earlier failed write left nothing here either.
  EXPECT_EQ(entries, 1);
}

// A failed write costs only the file: one error message is shown, and the standard table and
// active colours are set up in memory all the same.
TEST_F(PalettesTest, StartUpWriteFailureIsReportedAndStartUpGoesOn) {
  Settings.ProgramDataDirectory = dir.file("not-there");
  EXPECT_FALSE(ResetStandardPalettes(true));
  EXPECT_EQ(Dialogs::Shown().size(), 1u);

  Dialogs::Reset();
  // Clears what the first reset left, so the six palettes below must come from start-up itself.
  Palettes = TPaletteGlobals{};
  InitPalettesAtStartup();
  EXPECT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Palettes.PaletteCount, 6);
  EXPECT_EQ(Palettes.ColorPaletteIndex, 3);
  EXPECT_EQ(ActiveColor(10), (TRgb{20, 20, 20}));
}

TEST_F(PalettesTest, ExistingFileAtStartUpMakesItsThirdPaletteActive) {
  testsupport::WriteText(PaletteFile(),
                         PaletteText("A", 1, 0) + PaletteText("B", 2, 0) + PaletteText("C", 3, 50));
  // Start-up must override this choice with slot 3, so it can't pass by leaving the index alone.
  Palettes.ColorPaletteIndex = 1;
  InitPalettesAtStartup();
  EXPECT_EQ(Palettes.PaletteCount, 3);
  EXPECT_EQ(Palettes.ColorPaletteIndex, 3);
  // Entry 5 of the palette with base 50: 50 + 5, 2 * 5 and 255 - 5.
  EXPECT_EQ(ActiveColor(5), (TRgb{55, 10, 250}));
  EXPECT_EQ(ActiveColor(0), ActiveColor(1));
}

TEST_F(PalettesTest, BackgroundOptionColoursTheZeroValue) {
  ResetStandardPalettes(false);
  PlotSettings.UseBackgroundColorFor0Value = true;
  PlotSettings.TotalBackgroundColor = 0x00332211; // 0x00BBGGRR
  // The option is read when the tables are set, so it has to be in place before this call. Only
  // entry 0 takes the background, with red from the lowest byte.
  SetActiveColorTablesFromSlot(1);
  EXPECT_EQ(ActiveColor(0), (TRgb{0x11, 0x22, 0x33}));
  EXPECT_EQ(ActiveColor(1), EntryOf(1, 1));
}

TEST_F(PalettesTest, AppPaletteMapsColourIndexesToEntriesFromTen) {
  ResetStandardPalettes(false);
  SetActiveColorTablesFromSlot(1);
  TDIBSurface surface(4, 4);
  std::unique_ptr<TPalette> app;
  CreateAppPalette(app, 0, &surface);
  ASSERT_TRUE(app);
  const auto& e = app->LogPalette.palPalEntry;
  // 236 colours fill entries 10 to 245. With ten entries below and ten above, that makes 256, so
  // colour indexes over 235 have no entry of their own.
  for (int c = 0; c <= 235; ++c) {
    ASSERT_EQ(e[10 + c], (TPaletteEntry{PaletteRed(c), PaletteGreen(c), PaletteBlue(c), PC_RESERVED})) << c;
  }
  EXPECT_EQ(e[10 + 64], (TPaletteEntry{252, 168, 0, PC_RESERVED}));
  EXPECT_EQ(e[0], (TPaletteEntry{255, 255, 255, PC_RESERVED}));
  const auto& sys = SystemPaletteEntries();
  for (int i = 1; i <= 9; ++i)
    EXPECT_EQ(e[i], sys[i]) << i;
  for (int i = 246; i <= 255; ++i)
    EXPECT_EQ(e[i], sys[i]) << i;
  // The surface's colour table stores blue first, so the (252, 168, 0) of entry 74 appears
  // reversed.
  EXPECT_EQ(surface.ColorTable()[10 + 64], (TRGBQuad{0, 168, 252, PC_RESERVED}));

  // A second call replaces the palette object.
  TPalette* first = app.get();
  SetActiveColorTablesFromSlot(3);
  CreateAppPalette(app, 0);
  EXPECT_NE(app.get(), first);
  // Slot 3 is Gray1, where colour 20 is 2 * 20 = 40 in all channels.
  EXPECT_EQ(app->LogPalette.palPalEntry[10 + 20], (TPaletteEntry{40, 40, 40, PC_RESERVED}));
}

TEST_F(PalettesTest, StoredRecordIs799BytesInFieldOrder) {
  TPaletteRecord p;
  p.Name = "Rainbow1";
  p.Code = 0x01020304;
  // The three ramps get different values, so a swapped or shifted ramp shows up, and all of them
  // fit a signed 16-bit field.
  for (int i = 0; i < kPaletteRampLength; ++i)
    p.Red[i] = i, p.Green[i] = 1000 + i, p.Blue[i] = -i;
  TPaletteRecordBytes bytes{};
  EncodePaletteRecord(p, bytes);
  // 1 length byte, 20 for the name, 4 for the code and three ramps of 129 two-byte values: 25 + 3
  // * 258 = 799.
  EXPECT_EQ(bytes.size(), 799u);
  EXPECT_EQ(bytes[0], 8);
  EXPECT_EQ(bytes[1], 'R');
  // The code is stored low byte first, so 0x04 comes at 21 and 0x01 at 24.
  EXPECT_EQ(bytes[21], 0x04);
  EXPECT_EQ(bytes[24], 0x01);
  EXPECT_EQ(bytes[25 + 2 * 5], 5);                     // red[5]
  EXPECT_EQ(bytes[25 + 258], 1000 & 0xFF);             // green[0]
  EXPECT_EQ(bytes[25 + 516 + 2 * 128], (-128) & 0xFF); // blue[128], low byte
  // The high byte of blue[128]: -128 is 0xFF80 in 16 bits. Decoding must extend the sign to get
  // -128 back.
  EXPECT_EQ(bytes[798], 0xFF);

  TPaletteRecord back = DecodePaletteRecord(bytes);
  EXPECT_EQ(back.Name, p.Name);
  EXPECT_EQ(back.Code, p.Code);
  EXPECT_EQ(back.Red, p.Red);
  EXPECT_EQ(back.Green, p.Green);
  EXPECT_EQ(back.Blue, p.Blue);
}

// A writer killed between its scratch file and the rename, again and again:
// each next write takes the earlier killed write's scratch file away, so
// at most one lies beside PALETTE.FIL, and the table stays whole.
TEST(PaletteFileKills, AKilledWriteLeavesAtMostOneScratchFile) {
  testsupport::TempDir dir;
  const std::string file = dir.file("PALETTE.FIL");
  ResetStandardPalettes(false);
  ASSERT_TRUE(WritePaletteFile(file));
  // Opens the file anew on each call and in binary, so it returns the exact bytes on disk at that
  // moment.
  const auto text = [&file] {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  };
  const std::string whole = text();
  // Counts names that begin with the scratch prefix: rfind from position 0 can match only at the
  // start, and each true adds 1.
  const auto scratchFiles = [&dir] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      n += e.path().filename().string().rfind("PALETTE.FIL.~", 0) == 0;
    return n;
  };
  for (int kill = 1; kill <= 5; ++kill) {
    SCOPED_TRACE(kill);
    // The child has its own copy of the globals, so the fault hook and the renamed palette set
    // there never reach the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Killed when the new table is written and about to replace the old.
      platform::faults::SetFaultHook([](platform::faults::TFileOp op, const std::string&) {
        // SIGKILL can't be caught, so the writer gets no chance to tidy up and its scratch file
        // stays behind.
        if (op == platform::faults::TFileOp::Rename) ::raise(SIGKILL);
        return false;
      });
      // Makes the child's table differ from the one on disk, so a write that got through would
      // show in the comparison with the old text.
      Palettes.ColorPalettes[1].Name = "killed";
      WritePaletteFile(file);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the hook never fired, the child would leave through _exit and fail here, so the counts
    // below can't pass without a real kill.
    ASSERT_TRUE(WIFSIGNALED(status));
    // Still 1 in the fifth round, not 5, because each new write removes the file of the one killed
    // before.
    EXPECT_EQ(scratchFiles(), 1);
    EXPECT_EQ(text(), whole);
  }
  // A write that completes leaves none.
  ASSERT_TRUE(WritePaletteFile(file));
  EXPECT_EQ(scratchFiles(), 0);
  // The parent's table was never changed, so a complete write gives the same text again.
  EXPECT_EQ(text(), whole);
}

} // namespace
