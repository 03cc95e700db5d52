// The "&Processing" menu of the 2D data-analysis window: each item opens
// the filter dialog or the trace-editing dialog in one of their variants
// (no step chosen, the other dialog closed), the sequence window, or the
// external wave-simulation program ("RunNet").
#pragma once
#include <string>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class TDataAnalysis;

// The program "RunNet" starts: a setting, as the wave-simulation program is
// not part of this system and lies wherever it was installed.
struct TProcessingMenuSettings {
  std::string RunNetProgram = "/opt/korvex/fdsimulation/RunNet";
};
inline TProcessingMenuSettings ProcessingMenuSettings;

inline constexpr const char* kRunNetMissingMessage = "external wave-simulation program not found: ";

// Builds the menu into the window's menu bar before `before` and connects
// its items; returns the menu.
QMenu* BuildProcessingMenu(TDataAnalysis* window, QMenuBar* bar, QAction* before);

// The 2D window runs modally; a window it opens beside itself (the
// processing dialogs, the sequence and status windows) takes input only as
// its transient child. Unlike a child widget it stays enabled while the 2D
// window is disabled during a run.
void KeepAboveDataAnalysis(QWidget* window);

// The items' handlers, by the item's object name ("N1DFilter1", "Gain1",
// ...); an unknown name does nothing.
void ProcessingMenuItemClick(const std::string& item);
