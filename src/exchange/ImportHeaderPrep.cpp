/*
 * Answers questions about import formats from fixed code lists and readies one input file at a
 * time. PrepareInputFile closes the previous input, resets the fields of ConversionRun that belong
 * to a file, opens the new file when the reader leaves that to the engine, runs the reader's
 * header phase and then limits what that phase left in Header. The list and channel number helpers
 * work on names alone and open no file.
 */
#include "exchange/ImportHeaderPrep.h"

#include "datafile/FileHeader.h"
#include "exchange/ImportTraceDecoding.h"
#include "platform/Dialogs.h"

#include <algorithm>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <std::size_t N> bool OneOf(std::int32_t code, const std::int32_t (&codes)[N]) {
  return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

} // namespace

bool HasSeparateHeaderFile(std::int32_t formatCode) {
  constexpr std::int32_t codes[] = {5, 6, 8, 10, 14, 22, 48};
  return OneOf(formatCode, codes);
}

std::string ImportBaseName(const std::string& entry) {
  const std::size_t dot = entry.find('.');
  if (dot != std::string::npos) return entry.substr(0, dot);
  return entry.empty() ? entry : entry.substr(0, entry.size() - 1);
}

void ReduceToBaseNames(std::vector<std::string>& list, std::int32_t& count) {
  const std::size_t n = std::min(list.size(), static_cast<std::size_t>(std::max(count, 0)));
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string base = ImportBaseName(list[i]);
    bool later = false;
    for (std::size_t j = i + 1; j < n && !later; ++j)
      later = ImportBaseName(list[j]) == base;
    if (!later && !list[i].empty()) kept.push_back(list[i]);
  }
  list = kept;
  count = static_cast<std::int32_t>(kept.size());
}

void ChannelNumberFromLineName(const std::string& lineName, std::int32_t formatCode) {
  const int n = static_cast<int>(lineName.size());
  // units is the position of the units digit. For LINE12.dat n is 10 and units 6, so positions 6
  // and 5 give 2 + 10 = 12. Without a digit there Header.ChannelNumber keeps its value.
  int units = n - 4;
  if (formatCode == 19) units = 4;
  if (formatCode == 48) units = n - 5;
  // Positions count from 1.
  auto at = [&](int pos) { return pos >= 1 && pos <= n ? lineName[static_cast<std::size_t>(pos - 1)] : ' '; };
  if (!IsDigit(at(units))) return;
  float number = static_cast<float>(at(units) - '0');
  if (IsDigit(at(units - 1))) number += 10.0f * static_cast<float>(at(units - 1) - '0');
  if (formatCode == 8) number += 1;
  Header.ChannelNumber = number;
}

bool KeepsDialogTimeIncrement(std::int32_t formatCode) {
  constexpr std::int32_t codes[] = {2, 23, 25, 41, 42, 30, 31, 50};
  return OneOf(formatCode, codes);
}

bool IsTextImportFormat(std::int32_t formatCode) {
  constexpr std::int32_t codes[] = {30, 31, 32, 34, 35, 37, 39, 49};
  return OneOf(formatCode, codes);
}

bool IsMultichannelFormat(std::int32_t formatCode) {
  constexpr std::int32_t codes[] = {1, 8, 16, 36, 38, 45, 51};
  return OneOf(formatCode, codes);
}

bool IsSplittableFormat(std::int32_t formatCode) {
  constexpr std::int32_t codes[] = {1, 5, 8, 19, 20};
  return OneOf(formatCode, codes);
}

void PrepareInputFile(const TImportFormatReader& reader, std::int32_t formatCode,
                      const std::string& inputFileName, bool& failed) {
  failed = false;
  TConversionRun& run = ConversionRun;
  run.InputFile.Close();
  run.TextInput.Close();
  run.ImportFileName = inputFileName;
  run.ChannelCount = 1;
  run.ChannelTimeIncrements.fill(0);
  if (reader.EngineOpensInput) {
    // The name must be assigned before the binary file is opened; the comma expression does both
    // and yields the result of OpenRead.
    const bool opened = IsTextImportFormat(formatCode)
                            ? run.TextInput.Open(inputFileName)
                            : (run.InputFile.Assign(inputFileName), run.InputFile.OpenRead(1));
    if (!opened) {
      platform::ShowError("error during assigning import file " + inputFileName);
      failed = true;
      return;
    }
    // The readers take the file in records of a trace or less.
    run.InputFile.UseBlockBuffer(1 << 20);
  }
  if (reader.ReadHeader) reader.ReadHeader(inputFileName, failed);
  if (failed) return;
  const std::int32_t limit = IsFreeBinaryFormat(formatCode) ? kFreeBinaryMaxSamples : kImportMaxSamples;
  // Limited only after the header phase, because the reader may fill in the sample count;
  // TimeRange is then computed from the limited count.
  Header.SamplesPerTrace = std::clamp(Header.SamplesPerTrace, 0, limit);
  Header.TimeRange = static_cast<float>(Header.SamplesPerTrace) * Header.TimeIncrement;
  // A channel count out of range falls back to 1, not to the nearest limit.
  if (run.ChannelCount > kMaxImportChannels || run.ChannelCount < 1) run.ChannelCount = 1;
}
