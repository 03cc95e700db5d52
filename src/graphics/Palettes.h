// The colour palettes of point-mode plots: a table of up to 50 named
// palettes of 129 colours each, kept in the text file PALETTE.FIL of the
// program's data folder, six standard palettes the program builds itself,
// and the active colour tables that trace drawing indexes and from which the
// windows build their 8-bit application palettes. One instance, `Palettes`;
// `Palettes = TPaletteGlobals{}` gives an empty table.
#pragma once
#include "graphics/DIBSurface.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

inline constexpr int kMaxColorPalettes = 50;
inline constexpr int kPaletteRampLength = 129;
// Size of one palette record in its stored form: a 20-character short
// string, the code and three ramps of 129 16-bit values.
inline constexpr int kPaletteRecordSize = 799;
inline constexpr int kPaletteChannelLength = 257;
inline constexpr int kPaletteColorsSize = 3 * kPaletteChannelLength;
inline constexpr int kPaletteNameLength = 20;
inline constexpr int kPaletteFileLinesPerPalette = 2 + kPaletteRampLength;
inline constexpr const char* kPaletteFileName = "PALETTE.FIL";

// Entries 0..128 of one colour channel, each normally 0..255.
using TPaletteRamp = std::array<std::int16_t, kPaletteRampLength>;

struct TPaletteRecord {
  std::string Name; // at most 20 characters
  std::int32_t Code = 0;
  TPaletteRamp Red{};
  TPaletteRamp Green{};
  TPaletteRamp Blue{};
};

using TPaletteRecordBytes = std::array<unsigned char, kPaletteRecordSize>;
void EncodePaletteRecord(const TPaletteRecord& palette, TPaletteRecordBytes& bytes);
TPaletteRecord DecodePaletteRecord(const TPaletteRecordBytes& bytes);

struct TPaletteGlobals {
  // Slots 1..50 by their number, element 0 unused; slots 1..PaletteCount
  // are in use.
  std::array<TPaletteRecord, kMaxColorPalettes + 1> ColorPalettes{};
  std::int32_t PaletteCount = 0;
  // Slot of the active palette (the "color palette" setting).
  std::int32_t ColorPaletteIndex = 3;
  // The active colour tables, channel by channel: blue at 0..256, green at
  // 257..513, red at 514..770. Entries 1..128 hold the active palette's
  // colours, entry 0 the colour of the value 0.
  std::array<std::uint8_t, kPaletteColorsSize> PaletteColors{};
};

inline TPaletteGlobals Palettes;

inline std::uint8_t PaletteBlue(int i) { return Palettes.PaletteColors[static_cast<std::size_t>(i)]; }
inline std::uint8_t PaletteGreen(int i) {
  return Palettes.PaletteColors[static_cast<std::size_t>(kPaletteChannelLength + i)];
}
inline std::uint8_t PaletteRed(int i) {
  return Palettes.PaletteColors[static_cast<std::size_t>(2 * kPaletteChannelLength + i)];
}

// ProgramDataDirectory + "/PALETTE.FIL".
std::string PaletteFilePath();

// Loads palettes from a palette file. With replace the table is rebuilt
// from the file (the standard palettes are set up first); without it the
// file's palettes are appended. failed is set when the file cannot be
// opened; with replace the standard palettes then stand and PALETTE.FIL is
// written anew. A palette cut short by the end of the file (or by a line
// that holds no numbers where numbers belong) is dropped together with the
// rest of the file; palettes beyond the 50th are ignored.
void ReadPaletteFile(bool& failed, const std::string& fileName, bool replace);

// Writes slots 1..PaletteCount (131 lines each) through a scratch file, so
// a failed write leaves the old file whole; a failure shows a message and
// returns false.
bool WritePaletteFile(const std::string& fileName);

// The six standard palettes in slots 1..6, PaletteCount 6, palette 3 active
// (ColorPaletteIndex 3); with writeFile the table is written to
// PaletteFilePath(). False only when that write failed (message shown).
bool ResetStandardPalettes(bool writeFile);

// Copies the low bytes of the ramps into PaletteColors; entry 0 then takes
// entry 1, or the total background colour when the plot options use it for
// the value 0.
void SetActiveColorTables(const TPaletteRamp& red, const TPaletteRamp& green, const TPaletteRamp& blue);
// SetActiveColorTables with the ramps of palette slot (1..50).
void SetActiveColorTablesFromSlot(int slot);

// Start-up: PALETTE.FIL read in replace mode (created with the standard
// palettes when it cannot be opened), then palette 3 active.
void InitPalettesAtStartup();

// The application palette of the drawing windows: a new 256-entry palette
// in the caller's reference whose entry c + 10 (c = 0..235) has the colour of
// element c of the active colour tables, entry 0 white and entries 1-9 and
// 246-255 as a new palette has them; every entry set here carries
// PC_RESERVED. code is not used. When a surface is given it takes the new
// palette.
void CreateAppPalette(std::unique_ptr<TPalette>& palette, std::int32_t code, TDIBSurface* surface = nullptr);
