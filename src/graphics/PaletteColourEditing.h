// Editing the colours of point-mode plots: the colour column that shows the
// active colour tables and the clicks that remove, change, interpolate or
// drag its colours, the drag pad that stretches and shifts the whole palette,
// new palettes built from the colour dialog's custom colours, storing the
// active colours as a palette, the palette-file buttons and the background
// colours. The plot options dialog and the palette editor bind their
// controls to these routines; what the routines cannot do without a window
// (show the drag controls, refill the palette combo boxes, redraw another
// window) they ask of the hooks those windows install.
//
// The table edits of the palette editor (reorder, remove or export checked
// palettes, load with a safety net) live here too, so they are tested
// without a window.
//
// One instance of the state, `PaletteColourEditing`, and of the hooks,
// `PaletteColourEditingHooks`; tests reset them with `= T...{}`.
#pragma once
#include "graphics/Canvas.h"
#include "graphics/Palettes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int kColorColumnRows = 64;
inline constexpr int kCustomColorCount = 16;
inline constexpr int kDragTrackBarMiddle = 5;
inline constexpr int kDragTrackBarMax = 10;

inline constexpr const char* kMaxPalettesMessage = "max.number of palettes reached";
inline constexpr const char* kResetPalettesQuestion = "reset palettes removes all non standard palettes";
inline constexpr const char* kOverwritePaletteFileQuestion =
    "do you wish to overwrite palette.fil using the new loaded palette?";
inline constexpr const char* kPaletteFileFilter = "palettes(*.fil)|*.fil";
inline constexpr const char* kPaletteFileDefaultExt = "FIL";

using TPaletteColorTables = std::array<std::uint8_t, kPaletteColorsSize>;
using TCustomColors = std::array<TColor, kCustomColorCount>;

enum class TColorEditMode { Remove, Change, Interpolate, Drag };

// What an open or save dialog for palette files is given and gives back.
struct TPaletteFileDialog {
  bool Save = false;
  std::string Filter = kPaletteFileFilter;
  std::string DefaultExt = kPaletteFileDefaultExt;
  std::string InitialDir;
  // The chosen file after OK.
  std::string FileName;
};

struct TPaletteColourEditingGlobals {
  // Copy of the active colour tables taken whenever an edit mode is chosen;
  // every drag step starts from it, so a drag never accumulates.
  TPaletteColorTables SavedPaletteColors{};
  // Two-row picks of the interpolate and drag modes (rows 1..64, 0 none).
  bool ColorEditFirstPicked = false;
  std::int32_t ColorEditFirstRow = 0;
  std::int32_t ColorEditSecondRow = 0;
  // Set when a click or a drag changed the colours, cleared when they are
  // stored into the palette table; "Close" and "update" of the plot options
  // ask for a palette name while it is set.
  bool PaletteColorsChanged = false;
  // The "drag colors" group and its track bar (0..10, 5 = rows in place).
  // The windows show them from these values after DragControlsChanged;
  // setting the position from here must not run DragColorsTrackBarChange.
  bool DragColorsGroupBoxVisible = false;
  bool DragColorsTrackBarVisible = false;
  std::int32_t DragColorsTrackBarPosition = kDragTrackBarMiddle;
  // The colour dialog: the colour it starts with and, after OK, the chosen
  // colour; its 16 custom colours (0x00BBGGRR) as the dialog left them.
  TColor ColorDialogColor = clBlack;
  TCustomColors ColorDialogCustomColors{};
  // The last open or save dialog of palette files.
  TPaletteFileDialog FileDialog;
};

inline TPaletteColourEditingGlobals PaletteColourEditing;

// What the windows provide. Every hook may be left empty: a missing dialog
// counts as cancelled, a missing redraw or refill does nothing.
struct TPaletteColourEditingHooks {
  // The colour dialog, fully expanded, starting with color; on OK the
  // chosen colour goes to color, the custom colours to custom. Run through
  // the dialog facade as "ColorDialog1".
  std::function<bool(TColor& color, TCustomColors& custom)> ShowColorDialog;
  // An open or save dialog of palette files ("OpenDialog1"/"SaveDialog1");
  // fills dialog.FileName and returns true when a file was chosen.
  std::function<bool(TPaletteFileDialog& dialog)> ShowFileDialog;
  // Refreshes the display window named by the plot options' caller code
  // after the colours changed (palette recreated, colour bar or replot).
  std::function<void()> RefreshDisplayWindow;
  // The plot options dialog redraws its own colour column (no refresh).
  std::function<void()> RedrawPlotOptionsColors;
  // The plot options dialog fills its palette combo boxes from the table.
  std::function<void()> RefillPaletteChoices;
  // The mode flags in PlotSettings changed: the radio buttons follow.
  std::function<void()> ColorEditModeChanged;
  // The drag group or track bar state above changed: the windows follow.
  std::function<void()> DragControlsChanged;
};

inline TPaletteColourEditingHooks PaletteColourEditingHooks;

// --- dialogs ---------------------------------------------------------------

// The colour dialog starting with color; true with PaletteColourEditing
// .ColorDialogColor (and the custom colours) set on OK. A test queues a
// modal "ColorDialog1" that sets those fields and returns mrOk.
bool RunPaletteColorDialog(TColor color);
// The open (save false) or save dialog of palette files, starting in
// ProgramDataDirectory; true with PaletteColourEditing.FileDialog.FileName
// set to a non-empty name. Tests queue "OpenDialog1" or "SaveDialog1".
bool RunPaletteFileDialog(bool save);

// --- the colour column -----------------------------------------------------

// Channel c (0 blue, 1 green, 2 red) of entry i of the active tables.
std::uint8_t& ActiveColorEntry(int channel, int i);
// Entry i of the active tables as a colour (0x00BBGGRR).
TColor ActiveColor(int i);
// Row 1..64 under height y of a colour column of the given image height:
// trunc(y / ((height - 6) / 64)) + 1, limited to 1..64.
int ColorColumnRow(int y, int imageHeight);
// Draws the 64 rows (row i in the colour of entry 2i) and their labels into
// the image; outlineRows are drawn white instead of black. Repaints it.
void DrawColorColumn(TImage& ColorsImage, const std::vector<int>& outlineRows = {});

// Draws the colour column into ColorsImage (the plot options' own image or
// the palette editor's). With Show false a click at height y (x unused) is
// first applied in the current edit mode: remove whitens the row; change
// asks the colour dialog for the row's colour; interpolate takes two rows
// and ramps the rows between; drag takes the two rows for the track bar.
// PaletteColorsChanged is set when the click changed the tables. When
// ColorChangeDone is given or produced by the click, the display window is
// refreshed through the hook. Returns that final ColorChangeDone.
bool ShowOrChangeColors(TImage& ColorsImage, bool Show, bool ColorChangeDone, int x, int y);
// A click on the plot options' colour column.
bool ColorsImageMouseDown(TImage& ColorsImage, int x, int y);

// --- edit modes and drag ---------------------------------------------------

// One of the four mode radio buttons: the drag controls hide, the active
// tables are saved, the mode flag is set (the others cleared), for drag the
// group is shown (the window then draws the pad), the first pick ends.
void RemoveColorClick(TColorEditMode mode);
// The current mode; false when no mode flag is set.
bool CurrentColorEditMode(TColorEditMode& mode);
// Hides the drag group and track bar and forgets both picks ("Close").
void ClearColorEditPicks();

// The drag pad: blue with a white outline, a white cross with arrow heads
// and the texts "+ contr.", "- contr.", "move to -", "move to +".
void DrawDragColorPad(TImage& DragColorImage);
// The track bar moved to position (0..10): the two picked rows move apart
// (position above 5) or together, the rows between become a ramp between
// their saved colours; ColorsImage is redrawn and the display refreshed.
void DragColorsTrackBarChange(TImage& ColorsImage, int position);
// Mouse move over the drag pad of size W x H at (X, Y): while the left
// button is down and the mouse is inside, the saved palette is shifted
// (vertical) and its contrast changed (horizontal); redraws ColorsImage,
// refreshes the display and sets PaletteColorsChanged.
void DragColorImageMouseMove(TImage& ColorsImage, int X, int Y, int W, int H, bool leftButtonDown);

// --- palette choice and palette buttons ------------------------------------

// A palette chosen in "act.Palette" (itemIndex 0-based; -1 none): the
// dialog first takes its controls into the settings and afterwards marks
// the plot options changed. Here: ColorPaletteIndex, active tables, drag
// controls hidden and unchecked, column redrawn with refresh.
void PredefinedPalettesChange(TImage& ColorsImage, int itemIndex);

// "NewPalette": colour dialog (its 16 custom colours become the palette's
// control colours), name query, a new palette that becomes active. With
// writeFile (the plot options' own button) PALETTE.FIL is written; the
// palette editor passes false. False when nothing was added.
bool NewPaletteButtonClick(TImage& ColorsImage, bool writeFile);
// The palette built from 16 custom colours (entries 8j interpolated).
void BuildPaletteFromCustomColors(const TCustomColors& custom, TPaletteRecord& palette);

// "save act.palettes": name query with the current name; the active colours
// are stored into the palette of that name (the last match) or a new one.
// With writeFile (the dialog's own button) PALETTE.FIL is written; the
// dialog's close and the editor's "duplicate" pass false. False when
// nothing was stored.
bool SavePaletteClick(TImage& ColorsImage, bool writeFile);
// The storing part of SavePaletteClick, without the query.
bool StoreActiveColorsAsPalette(const std::string& name);

// "ResetAllPalettes": after the confirmation the six standard palettes,
// written to PALETTE.FIL; the choices refilled.
void ResetAllPalettesClick();
// Save dialog, then the whole table into the chosen file.
void SaveAllPalettesOnFileClick();
// Open dialog, the chosen file replaces the table (an unreadable or empty
// file changes nothing), choices refilled, then the question whether
// PALETTE.FIL is to be overwritten.
void LoadAllPalettesFromFileClick();

// Reads a chosen palette file into the table (replace or append). A file
// that cannot be opened or adds no complete palette, or an append to a full
// table, leaves the table (and PALETTE.FIL) as they were and is reported;
// failed tells the caller. After a replace the active number names an
// existing palette.
void LoadPalettesFromChosenFile(bool& failed, const std::string& fileName, bool replace);

// --- background colours ----------------------------------------------------

inline constexpr int kBackgroundColorCount = 4;
// "white", "green", "blue", "grey" and their colours (0x00BBGGRR).
extern const std::array<const char*, kBackgroundColorCount> kBackgroundColorNames;
extern const std::array<TColor, kBackgroundColorCount> kBackgroundColors;
// The item of BackgroundColorBox that shows color; 0 ("white") for others.
int BackgroundColorBoxIndexOf(TColor color);
// An item chosen: TotalBackgroundColor, and the current palette made active
// again (entry 0 follows the background). The dialog colours its label and
// marks the plot options changed.
void BackgroundColorBoxChange(int itemIndex);
// The "back color" panel: colour dialog; on OK BackgroundColor, and black
// or white wiggle, fill and symbol colours swapped to stay visible. True on
// OK (the dialog shows the settings and marks the options changed).
bool BackgroundColorPanelClick();
// "set background color": BackgroundColor := TotalBackgroundColor, with the
// same swaps of wiggle, fill and symbol colours.
void SetToBackgroundColorClick();
// "background for 0 values": the box state, and the current palette made
// the active tables again.
void UseBackgroundColorFor0ValueClick(bool checked);

// --- palette table edits of the palette editor -----------------------------

// Moves the palette at list index picked (0-based) to drop: exchange swaps
// the two records, otherwise the picked one is taken out and put at drop.
// False (nothing changed) when either is outside 0..PaletteCount-1 or both
// are equal.
bool MovePaletteRecord(int picked, int drop, bool exchange);
// Removes every palette whose list index is checked; returns how many.
int RemoveCheckedPalettes(const std::vector<bool>& checked);
// Writes the checked palettes in table order in the palette file format;
// false when the file could not be written (the editor does not report it).
bool ExportCheckedPalettes(const std::string& fileName, const std::vector<bool>& checked);
// Renames palette ColorPaletteIndex (first 20 characters kept).
void RenameActivePalette(const std::string& name);
// Stores the active colour tables into palette ColorPaletteIndex.
void StoreActiveColorsIntoActivePalette();
