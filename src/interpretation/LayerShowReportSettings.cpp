/*
 * Keeps the report dialog's options as plain text, one integer per line. Saving writes the check
 * boxes and then the five numbers; reading picks the values out by line index, so a change of
 * order or count has to be made in both functions. Reading fills a local copy and hands it over
 * only when all lines have parsed.
 */
#include "interpretation/LayerShowReportSettings.h"

#include "model/Settings.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <charconv>
#include <vector>

namespace {

constexpr std::size_t kLines = kReportSettingsChecks + 5;

// Blanks, tabs and a carriage return around the number are dropped, but the rest must be one whole
// integer: " 12\r" gives 12, while "12a", "3.5", an empty line or an overflowing number fails.
bool IntegerOf(std::string text, std::int32_t& value) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return false;
  text = text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size();
}

} // namespace

std::string LayerShowReportSettingsFile() {
  return platform::JoinPath(Settings.ProgramDataDirectory, "LayerShowReportParameters.txt");
}

bool SaveLayerShowReportSettings(const std::string& path, const TLayerShowReportSettings& s) {
  std::vector<std::string> lines;
  for (bool checked : s.Checks)
    lines.push_back(checked ? "1" : "0");
  for (std::int32_t v : {s.Digits, s.Decimals, s.AmplitudeOutput, s.Separator, s.SummaryAverage})
    lines.push_back(std::to_string(v));
  return platform::WriteTextLines(path, lines);
}

bool ReadLayerShowReportSettings(const std::string& path, TLayerShowReportSettings& s) {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(path, lines) || lines.size() < kLines) return false;
  std::array<std::int32_t, kLines> v{};
  for (std::size_t i = 0; i < kLines; ++i)
    if (!IntegerOf(lines[i], v[i])) return false;
  TLayerShowReportSettings read = s;
  for (std::size_t i = 0; i < kReportSettingsChecks; ++i)
    read.Checks[i] = v[i] == 1;
  read.Digits = v[kReportSettingsChecks];
  read.Decimals = v[kReportSettingsChecks + 1];
  read.AmplitudeOutput = v[kReportSettingsChecks + 2];
  read.Separator = v[kReportSettingsChecks + 3];
  read.SummaryAverage = v[kReportSettingsChecks + 4];
  s = read;
  return true;
}
