/*
 * Builds six built-in palettes from sparse control colours, converts palettes to and from a text
 * file and a fixed-size record, and loads one palette into the active colour tables. A palette
 * travels from control colours or file lines into a slot of the shared `Palettes` table, from
 * there into `PaletteColors`, and finally into the 256-entry palette handed to a window. Changing
 * a slot does not touch the active tables, so SetActiveColorTables or its slot variant must run
 * afterwards, and CreateAppPalette after that. Reading falls back on the built-in palettes when a
 * replacing load cannot open its file.
 */
#include "graphics/Palettes.h"

#include "base/ShortString.h"
#include "datafile/RectRoutines.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/ProfileCommit.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kStandardPaletteCount = 6;
// 17 control points spaced 8 entries apart span the whole ramp: the last lands on 16 * 8 = 128,
// the final index of 129 entries.
constexpr int kControlColorCount = 17;

struct TControlColor {
  int r, g, b;
};
using TControlColors = std::array<TControlColor, kControlColorCount>;

// Components are on a scale that BuildRamp multiplies by 4, so 63 becomes 252.
constexpr TControlColors kRainbow1{{{10, 10, 42},
                                    {10, 10, 42},
                                    {10, 10, 63},
                                    {0, 42, 63},
                                    {0, 42, 21},
                                    {0, 63, 21},
                                    {42, 63, 21},
                                    {63, 63, 0},
                                    {63, 42, 0},
                                    {63, 42, 42},
                                    {63, 21, 21},
                                    {63, 0, 0},
                                    {63, 21, 63},
                                    {63, 0, 42},
                                    {42, 0, 42},
                                    {42, 0, 63},
                                    {42, 0, 63}}};

constexpr TControlColors kRainbow2{{{0, 0, 30},
                                    {0, 0, 40},
                                    {0, 0, 55},
                                    {10, 20, 60},
                                    {0, 30, 0},
                                    {0, 40, 0},
                                    {20, 50, 0},
                                    {40, 50, 5},
                                    {60, 60, 10},
                                    {60, 50, 10},
                                    {60, 30, 20},
                                    {60, 15, 0},
                                    {60, 0, 10},
                                    {60, 0, 40},
                                    {60, 0, 60},
                                    {50, 0, 50},
                                    {40, 0, 40}}};

// The blue and red ends of "BlueGrayRed"; C4 to C12 are the grey ramp of
// "Gray2".
constexpr std::array<TControlColor, 4> kBlueEnd{{{0, 0, 40}, {0, 0, 50}, {5, 10, 55}, {10, 20, 60}}};
// Indexed with j - 13, so its four colours cover control points 13 to 16.
constexpr std::array<TControlColor, 4> kRedEnd{{{60, 0, 60}, {50, 0, 50}, {40, 0, 40}, {30, 0, 30}}};

TControlColor Gray(int v) { return {v, v, v}; }
// Rises from 0 to 64 at j = 8 and falls back to 0 at j = 16; for example j = 9 gives 128 - 72 =
// 56.
int Gray2Level(int j) { return j <= 8 ? 8 * j : 128 - 8 * j; }

// Slots count from 1, and any slot outside 1 to 5 gets the blue-grey-red colours, which is how
// slot 6 is reached.
TControlColors ControlColorsOf(int slot) {
  TControlColors c{};
  for (int j = 0; j < kControlColorCount; ++j) {
    switch (slot) {
    case 1:
      c[j] = kRainbow1[j];
      break;
    case 2:
      c[j] = kRainbow2[j];
      break;
    case 3:
      c[j] = Gray(4 * j);
      break;
    case 4:
      c[j] = Gray(Gray2Level(j));
      break;
    case 5:
      // The reverse of Gray2Level: 64 at both ends and 0 at j = 8.
      c[j] = Gray(j <= 8 ? 64 - 8 * j : 8 * j - 64);
      break;
    default:
      // The grey middle runs from 32 at j = 4 through 64 at j = 8 back to 32 at j = 12.
      c[j] = j <= 3 ? kBlueEnd[j] : j >= 13 ? kRedEnd[j - 13] : Gray(Gray2Level(j));
      break;
    }
  }
  return c;
}

// The order must match the cases of ControlColorsOf, because BuildStandardPalette takes the name
// at slot - 1.
constexpr std::array<const char*, kStandardPaletteCount> kStandardNames{
    "Rainbow1", "Rainbow2", "Gray1", "Gray2", "Gray3", "BlueGrayRed"};

// One channel: control value Cj at entry 8j (times 4), the seven entries
// between two control values interpolated in single precision and rounded
// halves-to-even, everything limited to 0..255 (a control value of 64 would
// give 256).
void BuildRamp(TPaletteRamp& ramp, const std::array<int, kControlColorCount>& control) {
  ramp.fill(255);
  for (int j = 0; j < kControlColorCount; ++j)
    ramp[8 * j] = static_cast<std::int16_t>(4 * control[j]);
  for (int j = 1; j < kControlColorCount; ++j) {
    float lower = 4.0f * static_cast<float>(control[j - 1]);
    float upper = 4.0f * static_cast<float>(control[j]);
    for (int k = 1; k <= 7; ++k) {
      // Example from the blue channel of kRainbow1, j = 2: lower is 168 and upper 252, so k = 1
      // gives 178.5, which is stored in entry 9 as 178.
      float v = (upper - lower) * static_cast<float>(k) / 8.0f + lower;
      v = std::clamp(v, 0.0f, 255.0f);
      ramp[8 * (j - 1) + k] = static_cast<std::int16_t>(platform::Round32(v));
    }
  }
  // The control entries were stored without a limit. A 256 left here would become 0 when
  // SetActiveColorTables keeps only the low byte, turning the brightest grey black.
  for (auto& e : ramp)
    e = std::clamp<std::int16_t>(e, 0, 255);
}

TPaletteRecord BuildStandardPalette(int slot) {
  TControlColors c = ControlColorsOf(slot);
  std::array<int, kControlColorCount> r{}, g{}, b{};
  for (int j = 0; j < kControlColorCount; ++j)
    r[j] = c[j].r, g[j] = c[j].g, b[j] = c[j].b;
  TPaletteRecord p;
  p.Name = kStandardNames[slot - 1];
  p.Code = slot;
  BuildRamp(p.Red, r);
  BuildRamp(p.Green, g);
  BuildRamp(p.Blue, b);
  return p;
}

// Reads the leading (optionally signed) integer of a line after blanks;
// false when there is none.
bool ReadInteger(const std::string& line, std::size_t& pos, long& value) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
    ++pos;
  std::size_t start = pos;
  if (pos < line.size() && (line[pos] == '-' || line[pos] == '+')) ++pos;
  std::size_t digits = pos;
  while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9')
    ++pos;
  // Eleven characters hold a sign and ten digits, enough for every 32-bit value; longer runs are
  // rejected. On success pos stands just behind the number, so the next call on the same line
  // continues there.
  if (pos == digits || pos - start > 11) return false;
  value = std::strtol(line.substr(start, pos - start).c_str(), nullptr, 10);
  return true;
}

// Limits instead of wrapping: 70000 becomes 32767.
std::int16_t RampValue(long v) {
  return static_cast<std::int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX));
}

// One palette of 131 lines; false when the file ends (or stops making
// sense) before the palette is complete.
bool ReadOnePalette(platform::TTextReader& reader, TPaletteRecord& p) {
  std::string name = reader.ReadLine();
  if (name.size() > static_cast<std::size_t>(kPaletteNameLength)) name.resize(kPaletteNameLength);
  p = TPaletteRecord{};
  p.Name = name;
  // A name with nothing after it, such as a last stray line, is not a palette.
  if (reader.Eof()) return false;
  std::size_t pos = 0;
  long code = 0;
  if (!ReadInteger(reader.ReadLine(), pos, code)) return false;
  p.Code = static_cast<std::int32_t>(std::clamp<long>(code, INT32_MIN, INT32_MAX));
  for (int i = 0; i < kPaletteRampLength; ++i) {
    if (reader.Eof()) return false;
    std::string line = reader.ReadLine();
    long r = 0, g = 0, b = 0;
    pos = 0;
    if (!ReadInteger(line, pos, r) || !ReadInteger(line, pos, g) || !ReadInteger(line, pos, b)) return false;
    p.Red[i] = RampValue(r), p.Green[i] = RampValue(g), p.Blue[i] = RampValue(b);
  }
  return true;
}

// A value needs a blank before it to stay apart from its neighbour in the
// 4-character fields; one that does not fit is written as its low byte,
// the part the colour tables take, so the file reads back whole.
int FieldValue(std::int16_t v) { return v >= -99 && v <= 999 ? v : (v & 0xFF); }

void AppendPaletteText(std::string& text, const TPaletteRecord& p) {
  text += p.Name.substr(0, kPaletteNameLength) + "\r\n";
  text += std::to_string(p.Code) + "\r\n";
  char line[40];
  for (int i = 0; i < kPaletteRampLength; ++i) {
    // FieldValue leaves at most three characters per number, so each 4-wide field starts with a
    // blank and ReadInteger can separate them. A value of 1000 is written as 232, -100 as 156.
    std::snprintf(line, sizeof line, "%4d%4d%4d\r\n", FieldValue(p.Red[i]), FieldValue(p.Green[i]),
                  FieldValue(p.Blue[i]));
    text += line;
  }
}

} // namespace

// Layout: length byte and 20 characters at 0, code at 21, then red, green and blue from 25. The
// ramps take 3 * 129 * 2 = 774 bytes, which ends exactly at 799.
void EncodePaletteRecord(const TPaletteRecord& palette, TPaletteRecordBytes& bytes) {
  bytes.fill(0);
  StoreShortString(bytes.data(), kPaletteNameLength, palette.Name);
  PutField<std::int32_t>(bytes.data(), 21, palette.Code);
  const TPaletteRamp* ramps[3] = {&palette.Red, &palette.Green, &palette.Blue};
  std::size_t offset = 25;
  for (const TPaletteRamp* ramp : ramps)
    for (std::int16_t v : *ramp)
      PutField<std::int16_t>(bytes.data(), offset, v), offset += 2;
}

// Offsets and ramp order must stay the same as in EncodePaletteRecord.
TPaletteRecord DecodePaletteRecord(const TPaletteRecordBytes& bytes) {
  TPaletteRecord p;
  p.Name = LoadShortString(bytes.data(), kPaletteNameLength);
  p.Code = GetField<std::int32_t>(bytes.data(), 21);
  TPaletteRamp* ramps[3] = {&p.Red, &p.Green, &p.Blue};
  std::size_t offset = 25;
  for (TPaletteRamp* ramp : ramps)
    for (std::int16_t& v : *ramp)
      v = GetField<std::int16_t>(bytes.data(), offset), offset += 2;
  return p;
}

std::string PaletteFilePath() { return platform::JoinPath(Settings.ProgramDataDirectory, kPaletteFileName); }

// Only entries 0 to 128 of each 257-entry channel are written; the rest keep their contents.
void SetActiveColorTables(const TPaletteRamp& red, const TPaletteRamp& green, const TPaletteRamp& blue) {
  auto& pc = Palettes.PaletteColors;
  constexpr int n = kPaletteChannelLength;
  for (int i = 0; i < kPaletteRampLength; ++i) {
    pc[i] = static_cast<std::uint8_t>(blue[i] & 0xFF);
    pc[n + i] = static_cast<std::uint8_t>(green[i] & 0xFF);
    pc[2 * n + i] = static_cast<std::uint8_t>(red[i] & 0xFF);
  }
  // Must follow the loop, which has just filled entry 0 from the ramps.
  pc[0] = pc[1], pc[n] = pc[n + 1], pc[2 * n] = pc[2 * n + 1];
  if (PlotSettings.UseBackgroundColorFor0Value) {
    std::uint32_t rgb = ColorToRGB(PlotSettings.TotalBackgroundColor);
    // The colour is 0x00BBGGRR, so its low byte is red and goes to the third channel.
    pc[2 * n] = static_cast<std::uint8_t>(rgb & 0xFF);
    pc[n] = static_cast<std::uint8_t>((rgb >> 8) & 0xFF);
    pc[0] = static_cast<std::uint8_t>((rgb >> 16) & 0xFF);
  }
}

// A slot outside 1 to 50 leaves the active tables as they are. The check does not look at
// PaletteCount.
void SetActiveColorTablesFromSlot(int slot) {
  if (slot < 1 || slot > kMaxColorPalettes) return;
  const TPaletteRecord& p = Palettes.ColorPalettes[static_cast<std::size_t>(slot)];
  SetActiveColorTables(p.Red, p.Green, p.Blue);
}

bool WritePaletteFile(const std::string& fileName) {
  // The complete text is assembled in memory before the file system is touched.
  std::string text;
  int count = std::clamp(Palettes.PaletteCount, 0, kMaxColorPalettes);
  for (int slot = 1; slot <= count; ++slot)
    AppendPaletteText(text, Palettes.ColorPalettes[slot]);
  platform::RemoveStaleScratchFilesOf(platform::ResolveExisting(fileName));
  if (platform::WriteFileSafely(fileName, text)) return true;
  platform::ShowError("error writing the palette file " + fileName);
  return false;
}

// Records above slot 6 are not erased; the lowered PaletteCount just takes them out of use.
bool ResetStandardPalettes(bool writeFile) {
  for (int slot = 1; slot <= kStandardPaletteCount; ++slot)
    Palettes.ColorPalettes[slot] = BuildStandardPalette(slot);
  Palettes.PaletteCount = kStandardPaletteCount;
  Palettes.ColorPaletteIndex = 3;
  SetActiveColorTablesFromSlot(3);
  return !writeFile || WritePaletteFile(PaletteFilePath());
}

void ReadPaletteFile(bool& failed, const std::string& fileName, bool replace) {
  failed = false;
  // Besides serving as the fallback, this fills slots 1 to 6, so slot 3 still has colours when the
  // file holds fewer than three palettes.
  if (replace) ResetStandardPalettes(false);
  platform::TTextReader reader;
  if (!reader.Open(fileName)) {
    failed = true;
    // Writes to PaletteFilePath(), whichever fileName was asked for.
    if (replace) ResetStandardPalettes(true);
    return;
  }
  // Cleared only once the file is open, so a failed open keeps the count of six.
  if (replace) Palettes.PaletteCount = 0;
  while (!reader.Eof() && Palettes.PaletteCount < kMaxColorPalettes) {
    TPaletteRecord p;
    if (!ReadOnePalette(reader, p)) break;
    // Only complete palettes get here, and the count is raised first because slots start at 1.
    Palettes.ColorPalettes[static_cast<std::size_t>(++Palettes.PaletteCount)] = p;
  }
  reader.Close();
}

void InitPalettesAtStartup() {
  bool failed = false;
  ReadPaletteFile(failed, PaletteFilePath(), true);
  Palettes.ColorPaletteIndex = 3;
  // The tables still hold the built-in palette 3 from the reset inside ReadPaletteFile, so they
  // are loaded again from what the file put in slot 3.
  SetActiveColorTablesFromSlot(3);
}

void CreateAppPalette(std::unique_ptr<TPalette>& palette, std::int32_t code, TDIBSurface* surface) {
  // Frees the palette the caller held before, so pointers into it become invalid.
  palette = std::make_unique<TPalette>();
  auto& entries = palette->LogPalette.palPalEntry;
  // The last ramp colour, element 128, lands in entry 138; later entries take elements that
  // SetActiveColorTables does not write.
  for (int i = 10; i <= 245; ++i)
    entries[i] = TPaletteEntry{PaletteRed(i - 10), PaletteGreen(i - 10), PaletteBlue(i - 10), PC_RESERVED};
  entries[0] = TPaletteEntry{255, 255, 255, PC_RESERVED};
  if (surface) surface->SetPalette(palette->LogPalette);
}
