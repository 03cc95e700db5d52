// The report options of the layer-show dialog kept between sessions in the
// program's data directory as "LayerShowReportParameters.txt": 24 lines of
// one integer each, the 19 check boxes (1 = checked) in their fixed order,
// then the number of digits, the decimal places, the amplitude
// normalisation, the separator and the summary kind.
#pragma once
#include <array>
#include <cstdint>
#include <string>

inline constexpr int kReportSettingsChecks = 19;

// The check boxes by their line (0-based index = line - 1).
enum TReportSettingsCheck : int {
  kReportThickness,
  kReportAmplitudes,
  kReportVelocity,
  kReportTravelTimes,
  kReportCoreData,
  kReportMarkerComments,
  kReportStatisticSummary,
  kReportComments,
  kReverseChainage,
  kReportConstructionData,
  kSummaryConstructionData,
  kSummaryConstructionCalculateThicknesses,
  kDepthThicknessInMM,
  kCheckForAmplitudes,
  kXYZCoordinates,
  kQualityControl,
  kReportLayerCodes,
  kSummaryConstructionRezero,
  kSummaryConstructionCheckForSingleValues,
};

struct TLayerShowReportSettings {
  std::array<bool, kReportSettingsChecks> Checks{};
  std::int32_t Digits = 9;
  std::int32_t Decimals = 3;
  std::int32_t AmplitudeOutput = 0;
  std::int32_t Separator = 0;
  std::int32_t SummaryAverage = 0;
};

std::string LayerShowReportSettingsFile();

// false when the file cannot be written (the old file stays).
bool SaveLayerShowReportSettings(const std::string& path, const TLayerShowReportSettings& s);
// false when the file cannot be opened or is not 24 integer lines; then s
// is as it was. Only the value 1 checks a box.
bool ReadLayerShowReportSettings(const std::string& path, TLayerShowReportSettings& s);
