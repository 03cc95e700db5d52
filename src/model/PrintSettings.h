// The global print settings that the print setup edits and every print
// routine reads. They are not kept in the settings file: each run starts
// from the defaults of SetDefaultPrintSettings. Lengths are centimetres on
// paper. One instance, `PrintSettings`; `PrintSettings = TPrintSettings{}`
// gives the defaults.
#pragma once
#include <cstdint>
#include <string>

struct TPrintSettings {
  // Print scales 1:n, used while the matching scale output is on.
  float PrintXScale = 1000;
  float PrintYScale = 1000;
  // Printed axis lengths (with page blocking: the x length per page).
  float PrintXAxisLength = 10;
  float PrintYAxisLength = 8;
  // Distance of the plot from the top and the left of the physical page;
  // computed instead of entered under automatic centring.
  float PrintUpperBorder = 1;
  float PrintLeftBorder = 1.5f;
  // Profile length (distance units) printed on one page with page blocking.
  float PageBlockLength = 200;
  bool PrintComment = false;
  bool PrintGeneralComment = false;
  bool PrintFrame = false;
  bool PrintFileName = true;
  bool PrintLandscape = false;
  bool PrintAutomaticCenter = true;
  bool PrintXScaleOutput = false;
  bool PrintYScaleOutput = false;
  bool PageBlocking = false;
  bool PrintWithHeaderBoxes = false;
  // The user confirmed the print (set by the print setup, read by the caller).
  bool PrintAccepted = false;
  // Most traces in one print bitmap.
  std::int32_t MaxScansPerPartition = 32000;
  // Title of the print job as the printer queue shows it.
  std::string PrinterJobTitle = "korvexw output";
};

inline TPrintSettings PrintSettings;
