#include "model/Settings.h"

#include "model/HeaderGlobals.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

void SetDecimalSeparatorSetting(char separator) {
  // A character that is part of numbers themselves (a digit, a sign, the
  // exponent's letter) or no visible character cannot separate decimals:
  // every float written would read back as another number or none. The
  // separator stays as it was.
  const auto c = static_cast<unsigned char>(separator);
  if (separator != 0 && (c <= ' ' || c == 0x7F || (c >= '0' && c <= '9') || separator == '+' || separator == '-' ||
                         separator == 'e' || separator == 'E'))
    return;
  Settings.DecimalSeparator = separator ? separator : '.';
  platform::SetDecimalSeparator(Settings.DecimalSeparator);
}

void ClearShortWindowHeights() {
  for (std::int32_t* height :
       {&Settings.DataAnalysis.DataAnalysisWindowHeight,
        &Settings.ThreeDInterpretation.ThreeDInterpretationWindowHeight,
        &Settings.VelocityAnalysis.VelocityAnalysisWindowHeight, &Settings.Modelling.ModellingWindowHeight,
        &Settings.TravelTime.TravelTimeWindowHeight, &Settings.FixedArray.FixedArrayWindowHeight})
    if (*height < 200) *height = 0;
}

std::string ProgramDataFile(const std::string& name) {
  if (!Settings.ProgramDataDirectory.empty()) return platform::JoinPath(Settings.ProgramDataDirectory, name);
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) folder = "/tmp";
  folder /= "Korvex2DLite-" + std::to_string(static_cast<long>(::getpid()));
  // Never destroyed, so that the handler that removes the folder when the
  // process ends (the folder is the process's own) still finds its name.
  static const std::string* const made = [&folder] {
    auto* name = new std::string(folder.string());
    std::atexit([] {
      std::error_code r;
      std::filesystem::remove_all(*made, r);
    });
    return name;
  }();
  std::filesystem::create_directories(*made, ec);
  return platform::JoinPath(*made, name);
}

void UpdateMaxBitmapPixels() {
  std::int32_t bytesPerPixel = Settings.ScreenBitsPerPixel / 8;
  if (bytesPerPixel < 1) bytesPerPixel = 1;
  Settings.MaxBitmapPixels = Settings.BitmapSizeLimit / bytesPerPixel;
}

void SelectDefaultDistanceDimension(std::int32_t item) {
  if (item != 0 && item != 1) return;
  Settings.Dialog.ModDefDistDim = item;
  if (item == 1) {
    Settings.DefaultDistanceUnitText = "ft";
    Settings.LightVelocity = 0.762f;
  } else {
    Settings.DefaultDistanceUnitText = "m";
    Settings.LightVelocity = 0.3f;
  }
}

void InitGlobalSettingsControls() {
  if (Header.DistanceDimension == "FOOT") SelectDefaultDistanceDimension(1);
  if (Settings.PickSymbol >= 0 && Settings.PickSymbol <= 2) Settings.Dialog.PickSymbols = Settings.PickSymbol;
  if (Settings.MarkerType == 0 || Settings.MarkerType == 1) Settings.Dialog.MarkerType = Settings.MarkerType;
}
