// The layer-show mode of the 2D window: the profile in box 1 and its layer
// image in box 2 of a vertical split, the panel's commands "create",
// "create report", "create velocity", "load", "colors", the velocity and
// legend edits and the drawing options, and the drawing of the loaded layer
// show whenever the window plots.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The layer-show panel's controls as the routines read them.
struct TLayerShowPanelState {
  bool SpeedLayerShowDown = false;
  // The toggle that tells the dialog its task.
  bool CreateDown = false;
  bool CreateReportDown = false;
  bool CreateVelocityDown = false;
  bool ColorsDown = false;
  bool DistAxis = true;
  bool ShowPicks = true;
  bool Grid = false;
  bool UseColors = true;
  bool Fill = false;
  bool FillWithVelocities = false;
  std::int32_t LegendPosition = 0;
  std::string LegendName;
  std::string VelocityText;
  std::int32_t LegendSize = 10;
  std::int32_t LegendRows = 3;
  // "view 1.-4.": up to four layer shows, one per box, and the files of the
  // last choice (sorted by name).
  bool Load1To4Down = false;
  std::vector<std::string> Load1To4Files;
  // "2. line/lay": a second line in box 3 with its layer show in box 4.
  bool SecLineDown = false;
};
inline TLayerShowPanelState LayerShowPanelState;

// What the commands ask of the window.
struct TLayerShowModeHooks {
  // Shows and enables (or hides) the layer-show panel and lays the boxes out.
  std::function<void(bool shown)> ShowLayerShowPanel;
  // Hides the pick panel (the picks stay).
  std::function<void()> HidePickPanel;
  // Runs the layer-show dialog modally (its task by the toggle that is down).
  std::function<void()> RunLayerShowDialog;
  // The controls follow the state again.
  std::function<void()> Sync;
  // The colour dialog on color; true with the choice in color.
  std::function<bool(std::uint32_t& color)> RunColorDialog;
};
inline TLayerShowModeHooks LayerShowModeHooks;

// "enable layer show" / "&Layer-Show": enters or leaves the mode; a rotated,
// flipped or reduced display is refused and the button released.
void SpeedLayerShowClick(bool down);
// "create", "create report", "create velocity": the dialog while down.
void CreateButtonClick();
void CreateLayerReportClick();
void CreateLayerVelocityClick();
// "load": a layer show from LINEDATA, drawn at full extent; false when
// none was chosen.
bool LoadLayerShowClick();
// "x-flip": the loaded layer show mirrored at a distance into a new one,
// which is then drawn.
void XFlipLayerShowClick();
// The velocity edit: empty or "-" ignored, else the velocity.
void VelocityEditChange(const std::string& text);
// The legend size: empty or a lone "-", "." or "," ignored.
void LegendSizeEditChange(const std::string& text);

// Draws the loaded layer show into boxes 1 and 2 when the mode is on;
// called by the plot of the window after box 1 is drawn.
void DrawLayerShowOfWindow();
