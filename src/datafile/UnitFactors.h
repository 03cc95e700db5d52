// Factors between the units a profile's header names (`TimeDimension`,
// `DistanceDimension`) and the units velocities, slownesses and spectra are
// shown in, the texts of those display units, the depth-axis and
// reduction-velocity titles, and the reset of a window's plot range to the
// whole profile. Unit comparisons are exact and case-sensitive on the stored
// text; "µs" is the ANSI byte 181 followed by 's'. Unknown units never fail:
// they leave the factors at 1 and the unit texts unchanged.
#pragma once
#include <string>

// factor turns a velocity in the display unit into header units (distance
// unit per time unit): header = display x factor; with headerFromDisplay
// false the reciprocal is returned. timeUnitsPerBase: header time units per
// second ("m/s", "ft/s") or per nanosecond ("m/ns", "ft/ns"). Sets the
// velocity unit text and `FrequencyDimension`.
void GetVelocityUnitFactor(float& factor, float& timeUnitsPerBase, std::string& velocityUnit,
                           bool headerFromDisplay);
// The same factors for slownesses; writes the slowness unit into
// `Settings.VelocityDimension`.
void GetSlownessUnitFactor(float& factor, float& timeUnitsPerBase, bool headerFromDisplay);

// Single-unit factors of the current header units.
void GetDistanceUnitsPerMeter(float& f);
void GetDistanceUnitsPerBaseUnit(float& f);
void GetTimeUnitsPerBaseUnit(float& f);
void GetSubUnitTimeFactor(float& f);
void GetFrequencyUnitFactor(float& f);
void GetFrequencyScaleFactor(float& f);
float GetDistanceUnitsPerMeter();
float GetDistanceUnitsPerBaseUnit();
float GetTimeUnitsPerBaseUnit();
float GetSubUnitTimeFactor();
float GetFrequencyUnitFactor();
float GetFrequencyScaleFactor();

// Appends " at Vred=<PlotVelocity>[<unit>]" (German " mit Vred=...").
void AppendReductionVelocityText(std::string& title);
// The title of a depth axis; axisKind 1 allows the elevation title.
void BuildDepthAxisTitle(std::string& title, bool withVelocity, int axisKind);
// `DepthAxisName` rebuilt for the current header (after a header read or a
// change of the y-axis title).
void RebuildDepthAxisName();
// The characters after the last path separator (the whole text without one).
void ExtractNameAfterLastBackslash(const std::string& path, std::string& name);

// Plot range of display window w (1..12) := the whole profile of
// dataFileName, half a trace spacing beyond the first and last trace.
void SetFullPlotRangeOfWindow(int w, std::string& dataFileName);
