// The 2D window's pick mode: entering and leaving it, loading primary and
// secondary picks from pick files of every kind, reset, sort, removing
// double picks, mirroring, codes, re-reading the files, and the pick
// overlays of box 1. The window's pick panel calls these; the routines read
// and set the panel's states in `PickPanel`.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TPickPanelState {
  // `SpeedPick` is down: the mode is on.
  bool SpeedPickDown = false;
  // "sec.picks" (`LoadSecPicks`) is down.
  bool LoadSecPicksDown = false;
  // "sec.files" (`PickAutoLoadSecFiles`) is checked.
  bool PickAutoLoadSecFiles = false;
  // "difference pick" is the chosen pick kind.
  bool DifferencePick = false;
  // While false the reset question is not asked.
  bool ConfirmPickActions = true;
  // The range boxes "min.dist." and "max.dist." of "set pick code to range".
  std::string MinRangeEdit = "0";
  std::string MaxRangeEdit = "0";
  // The filter index the open dialog was left with.
  std::int32_t PickFilterIndex = 1;
  // "autom.load": a newly opened line brings its own pick file
  // LINEDATA/<NAME><post>.PCK, post the text of `PickAutoLoadPostPosition`.
  bool PickAutoLoad = false;
  std::string PickAutoLoadPostPosition;
};
inline TPickPanelState PickPanelState;

// What the pick mode asks of the window; unset members do nothing.
struct TPickCommandHooks {
  // Shows and enables (or hides) the pick panel and lays the boxes out.
  std::function<void(bool shown)> ShowPickPanel;
  // The panel's controls follow PickPanel again (a button released).
  std::function<void()> SyncPickPanel;
  // Opens the pick-save dialog (not modal).
  std::function<void()> ShowPickSave;
  // The pick-save dialog shows its state again after the automatic save.
  std::function<void()> SyncPickSave;
  // The replot with the current zoom (`SpeedButton6Click`).
  std::function<void()> Replot;
};
inline TPickCommandHooks PickCommandHooks;

// `SpeedPick` / "&Pick": down enters the mode, up leaves it (the primary
// picks are discarded).
void SpeedPickClick(bool down);
// "load": picks of the chosen kind from one or several files into box 1.
void LoadPickClick();
// "sec.picks": down loads secondary picks, up discards them.
void LoadSecPicksClick(bool down);
// "reset": asks, then discards the primary picks.
void ResetPickClick();
// "sort": by code with code-separated picking, else by trace number.
void SortPicksButtonClick();
// "control": removes picks that repeat a trace, then redraws.
void RemoveDoublePicksButtonClick();
// "x-flip": mirrors the picks along the line.
void XFlipPicksClick();
// "set pick code to all" and "set pick code to range".
void PickCodeApplyOnAllClick();
void PickCodeApplyOnRangeClick();
// "refresh": reads the pick files of the last loads again.
void RefreshPickClick();
// "sec.files": the secondary lines' own pick files come with them.
void PickAutoLoadSecFilesClick(bool checked);
// "save": hands the picks to the pick-save dialog.
void SavePickClick();

// With the pick-save dialog's "automatic save": asks, then saves the current
// picks under the automatic name in the formats it names (leaving the mode,
// opening another primary line).
void AutoSavePicks();
// After a new primary line: with "autom.load" (and the pick mode on, when
// pickingOnly) its pick file is read as the actual picks when it exists,
// else the picks are emptied.
void AutoLoadLinePicks(bool pickingOnly);
// The pick file "autom.load" reads for the primary line, and the one
// "sec.files" reads for the line of slot 2, 3 or 4.
std::string AutoLoadPickFile();
std::string AutoLoadPickFileOfSlot(int slot);
// The same name for the line of dataFile with the text after the line name.
std::string AutoLoadPickFileOfLine(const std::string& dataFile, const std::string& postPosition);

// The pick files read one after the other into the actual picks (the first
// replaces them, the others add to them; an unreadable one is reported by
// the reader and skipped): after each file the set takes the panel's colour
// (with "use layershow-col." the panel the layer-show colour of the set's
// code or layer) and the follower's button is released; each file read
// without error is sorted by trace and drawn by redraw.
void ReadActualPickFiles(const std::vector<std::string>& files, std::int32_t kind, bool useDataFile,
                         const std::function<void()>& redraw);
// The same into the secondary picks; without "use code" each file's picks
// take the code of its set's layer number - 1.
void ReadSecondaryPickFiles(const std::vector<std::string>& files, std::int32_t kind, bool useDataFile);

// Box 1 restored from its work copy with every primary pick drawn on it.
void RedrawActualPicks();

// A new pick code: the pick colour is the layer-show colour of the code
// with "use code" and "use layershow-col." on, else the pick colour of the
// settings; the picks are drawn again.
void PickCodeEditChange(std::int32_t code);
// "use code": edits and colours tell the current code from the others.
void PickUseCodeBoxClick(bool checked);
// "use layershow-col.": picks of other codes take their layer-show colour.
void PickUseLayerShowColorsBoxClick(bool checked);
// The pick panel's "color" chose a colour for the current picks: with "use
// code" and "use layershow-col." the layer-show colour of the current code,
// else (without "use code") the pick colour of the settings. Returns the
// colour the button shows.
std::uint32_t PickColorChosen(std::uint32_t color);
// "change pick code": asks for the new code; the current code's picks take
// it and the window replots. Nothing for an empty answer; a text that is no
// integer is reported.
void ChangePickCodeClick();
// "remove non double picks": only picks in pairs on one trace stay, in
// trace order; box 1 shows them.
void PickRemoveNonDoublePicksClick();

// The pick overlays of box n after its profile was drawn: secondary picks
// (kept in the work copy), then the primary picks over it.
void DrawPickOverlays(int n);
// The pick overlays of box 2, 3 or 4: the secondary picks, or with
// "sec.files" and "autom.load" the pick file of that box's own line read as
// the secondary picks (kept in the work copy); else the primary picks when
// the setting "plot picks on 2.line" asks for them.
void DrawSecondLinePickOverlays(int n);

// The off-screen renderer's travel-time pictures draw the current picks.
void InstallPickOverlayHooks();
// The window that set the pick hooks is gone: they do nothing again.
void ReleasePickHooks();

// The open-file filter of the pick loads.
inline constexpr const char* kPickFileFilter =
    "pick data (*.PCK,*.TRV)|*.PCK;*.TRV|ASCII-2Colums (*.*)|*.*|Tomo-coordinates (*.*)|*.TOM|"
    "ASCII-free format (*.PCK)|*.PCK|ASCII-colums (*.PCK)|*.PCK|ASCII-pick diff. (*.PCK)|*.PCK";
