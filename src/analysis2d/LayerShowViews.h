// The layer-show views of the 2D window beyond the one profile with its
// layer image: up to four layer shows side by side ("view 1.-4."), a second
// line with its own layer show ("2. line/lay"), and the colour, thickness
// and dash table of the layer codes with its *.lco file ("colors").
#pragma once
#include "graphics/LayerShowDrawing.h"

#include <string>

// The drawing options the layer-show panel's controls say (screen and
// print draw with them).
TLayerShowDrawOptions LayerShowPanelOptions();

// "colors": the colour box shown exactly while the button is down.
void LayerShowColorClick(bool down);
// Shows entry n of the table in the colour box (n outside 1..100 ignored).
void LayerShowColorEditChange(int n);
// "color": the colour dialog for the entry shown; "thick" and "dash" set
// its flags.
void LayerShowColorAClick();
void LayerShowThickAClick(bool on);
void LayerShowDashAClick(bool on);
// "save" / "load": the table as a *.lco file in the project directory; a
// file of another size is refused and the table stays as it was.
void LayerShowColorSaveClick();
void LayerShowColorLoadClick();

// "view 1.-4.": pressed, the chosen layer shows (by name, at most four)
// each in a box in the frame of box 1; reuseChoice takes the last choice
// instead of asking (a replot while the button is down). Released: replot.
void Load1To4LayerShowsClick(bool down, bool reuseChoice);
// "2. line/lay": pressed, a processed profile into box 3 and its layer show
// drawn into box 4; without a layer show the button is released.
void LoadSecLineAndLayerShowClick(bool down);

// Draws the layer shows of the views above into their boxes; false when
// neither view is on (the caller draws the one layer show instead).
bool DrawLayerShowViews();
// Layer show name over the profile of box source and as the layer image in
// box target, with the trace markers of dataFile (its header loaded).
void DrawLayerShowIntoBoxes(const std::string& name, int source, int target, const std::string& dataFile);
