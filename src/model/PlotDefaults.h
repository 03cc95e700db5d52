// The default plot and print settings: the start-up code puts them in place
// before the settings file overrides what it stores, and the 3D
// interpretation window puts them back when it resets.
#pragma once

// Pixels of wiggle deflection per unit of amplitude at start.
inline constexpr float kDefaultWiggleScale = 0.01f;

// The plot settings (of PlotSettings and the display globals kept with the
// profile header) to their defaults.
void SetDefaultPlotSettings();
// The print settings of a run to their defaults, printer job title
// "korvexw output".
void SetDefaultPrintSettings();
