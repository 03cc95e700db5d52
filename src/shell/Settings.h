// Global settings of the program: the values of the settings file and the
// live states of the global-settings dialog that other units read. One
// instance, `Settings`; a test resets it with `Settings = TSettings{}`.
// Start-up values are those the program begins with before the settings file
// is read.
#pragma once
#include "platform/FontValue.h"

#include <cstdint>
#include <string>

struct TSettings {
  // Number format: the first character of the "decimal separator" key.
  // Kept in step with platform::SetDecimalSeparator by SetDecimalSeparatorSetting.
  char DecimalSeparator = '.';
  // Axis words: 0 English, 1 German.
  std::int32_t AxisLanguage = 0;
  bool AxisLanguageEnglish = true;
  // Name of the selected import format ("RADAN", "SEGY", ...).
  std::string ImportFormatName;
  // Velocity used for depth axes, in metres per nanosecond of the velocity unit.
  float PlotVelocity = 0.1f;
  std::string VelocityDimension = "m/ns";
  // Largest pixel count of an off-screen bitmap.
  std::int32_t BitmapSizeLimit = 4000000;
  std::int32_t MaxBitmapPixels = 1000000;
  // "filefilter check" and the name filters of the file choices.
  std::int32_t FileFilterCheck = 0;
  std::string FileNameFilter;
  std::string SecondFileNameFilter;
  // Fonts of the settings file.
  platform::TFontValue TextFont{"Arial", 7, 0, 0};
  platform::TFontValue NumberFont{"Arial", 7, 0, 0};
  platform::TFontValue ReportFont{"Arial", 7, 0, 0};
  // The "check disk space" box of the global settings dialog: read directly
  // by every writer of parameter files, trace records and bitmaps.
  bool CheckDiskSpace = false;
  // Project and program folders (absolute, no trailing "/").
  std::string ProjectDirectory;
  std::string ProgramDirectory;
  std::string ProgramDataDirectory;
};

inline TSettings Settings;

// Sets the decimal separator of the settings and of every float conversion.
void SetDecimalSeparatorSetting(char separator);
