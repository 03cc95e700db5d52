// The 3-component panel's number field and the save of the polarisation of
// a three-component profile as two new profiles: the angle in degrees
// (<NAME>_ang.dat) and the linearity in percent (<NAME>_lin.dat) in the
// project's ROHDATA folder, one trace per station.
#pragma once
#include <string>

// "analysis window" text into ThreeCompAnalysisWindow (empty, "-", "." or
// "," keep the value; other non-numbers throw EConvertError) and back.
void ThreeCompConvertTextToInput(const std::string& analysisLength);
std::string ThreeCompEnableOrDisableOptions();

// The two output data files of the primary profile.
std::string ThreeComponentAngleFileName(const std::string& primaryFile);
std::string ThreeComponentLinearityFileName(const std::string& primaryFile);

// Computes angle and linearity of every station of primaryFile with the
// panel's plane, window and options (PlotWindowState) and puts both profiles
// with their parameter files in place together: a third of the traces, three
// times the trace increment, point mode. Planes "xy" and "xz" take the
// headers of the first trace of each station, "yz" those of the second.
// Every failure is reported, leaves no output behind and keeps earlier
// outputs; the header globals describe slot 1 again afterwards. false on
// failure.
bool SaveThreeComponentPolarisation(const std::string& primaryFile);
