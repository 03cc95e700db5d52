/*
 * Translates between the texts shown in the FD panel and the codes stored in the FD record. The
 * list functions give the texts for a wave code, and the exchange routines look a text up in such
 * a list or pick the text for a code. Source, signal and boundary codes are list positions, output
 * codes are positions plus 2, and wave types go through a table of their own. Caller and exchange
 * routine must therefore use the list of the same wave code.
 */
#include "modelling/FDParameterLists.h"

namespace {

// Paired by index with FDWaveTypeNames; a change of order in one needs the same change in the
// other.
constexpr std::int32_t kWaveCodes[5] = {0, 5, 10, 11, 12};

// Every entry is compared in turn and the last one that matches counts, so
// repeated entries give the code of the last. An empty text names nothing
// (the empty place of a list is no choice).
std::int32_t MatchingEntry(const std::string& text, const std::vector<std::string>& list, std::size_t first,
                           std::size_t last) {
  std::int32_t code = 0;
  if (text.empty()) return code;
  // The bound `last` is inclusive, and a list shorter than that ends the search early.
  for (std::size_t i = first; i <= last && i < list.size(); ++i)
    if (text == list[i]) code = static_cast<std::int32_t>(i);
  return code;
}

// The signed index is tested before the cast, so a negative code leaves the text alone instead of
// becoming a huge position.
void ShowEntry(std::string& text, const std::vector<std::string>& list, std::int64_t index) {
  if (index >= 0 && index < static_cast<std::int64_t>(list.size())) text = list[static_cast<std::size_t>(index)];
}

} // namespace

const std::vector<std::string>& FDWaveTypeNames() {
  static const std::vector<std::string> names = {"electromagnetic", "radar-velocity", "seismic(elastic)", "acoustic",
                                                 "sh-seismic"};
  return names;
}

std::int32_t FDWaveTypeCodeAt(int index) { return index >= 0 && index < 5 ? kWaveCodes[index] : 0; }

std::vector<std::string> FDSourceTypeList(std::int32_t waveCode) {
  if (waveCode < 10) return {"point source", "plane wave", "exploding reflector"};
  // The third place is kept for code 10 as well, so the position still equals the source code.
  return {"point source", "plane wave", waveCode == 10 ? "" : "exploding reflector"};
}

std::vector<std::string> FDBoundaryConditionList(std::int32_t waveCode) {
  if (waveCode < 10)
    return {"reflecting", "lin.absorbing-range", "exp.absorbing-range", "big lin.absorb.range", "big exp.absorb.range"};
  if (waveCode == 10)
    return {"reflecting", "absorbing-bound. A1", "absorbing-bound. REY.", "absorbing-bound. A2",
            "free surface/borders"};
  // The repeated text matches entries 1, 2 and 3, so a record with code 1 shows it and gets 3 when
  // the text is taken back.
  return {"reflecting", "absorbing-bound. REY.", "absorbing-bound. REY.", "absorbing-bound. REY.",
          "free surface/borders"};
}

const std::vector<std::string>& FDSignalTypeList() {
  static const std::vector<std::string> list = {"Kuepper",
                                                "sine",
                                                "Ricker",
                                                "digitized signal",
                                                "Kuepper 4 Extr. damped",
                                                "Kuepper 6 Extr. damped",
                                                "sine continuous",
                                                "Klauder"};
  return list;
}

const std::vector<std::string>& FDOutputTypeList() {
  static const std::vector<std::string> list = {"total wavefield", "single line", "several single lines",
                                                "ConstantOffset", "CMP"};
  return list;
}

void ExchangeWaveType(std::int32_t& code, std::string& text, int direction) {
  const std::vector<std::string>& names = FDWaveTypeNames();
  if (direction == kIntoRecord) {
    code = 0;
    for (int i = 0; i < 5; ++i)
      if (text == names[static_cast<std::size_t>(i)]) code = kWaveCodes[i];
    return;
  }
  // An unknown code falls back to the first name, whereas the other exchanges leave the text as it
  // was.
  text = names[0];
  for (int i = 0; i < 5; ++i)
    if (code == kWaveCodes[i]) text = names[static_cast<std::size_t>(i)];
}

void ExchangeSourceType(std::int32_t& code, std::string& text, const std::vector<std::string>& list, int direction) {
  if (direction == kIntoRecord)
    code = MatchingEntry(text, list, 0, 2);
  else
    ShowEntry(text, list, code);
}

void ExchangeSignalType(std::int32_t& code, std::string& text, int direction) {
  if (direction == kIntoRecord)
    code = MatchingEntry(text, FDSignalTypeList(), 0, 7);
  else
    ShowEntry(text, FDSignalTypeList(), code);
}

void ExchangeBoundaryCondition(std::int32_t& code, std::string& text, const std::vector<std::string>& list,
                               int direction) {
  // The search can start at 1 because entry 0 and a text without a match both give 0.
  if (direction == kIntoRecord)
    code = MatchingEntry(text, list, 1, 4);
  else if (code == 10)
    ShowEntry(text, list, 1);
  else if (code >= 0 && code <= 4)
    ShowEntry(text, list, code);
}

void ExchangeOutputType(std::int32_t& code, std::string& text, int direction) {
  const std::vector<std::string>& list = FDOutputTypeList();
  if (direction == kIntoRecord) {
    code = 0;
    if (text.empty()) return;
    // "single line" at index 1 becomes 3; no entry yields 0 or 1, so 0 is free to mean no choice.
    for (std::size_t i = 0; i < list.size(); ++i)
      if (text == list[i]) code = static_cast<std::int32_t>(i) + 2;
    return;
  }
  // Widened before the subtraction, so that even the lowest 32-bit code cannot overflow.
  ShowEntry(text, list, static_cast<std::int64_t>(code) - 2);
}

// A frequency of 50 gives a period of 20 and the other way round. Only the target is written; the
// source value stays.
void ExchangePeriodAndFrequency(float& frequency, float& period, int direction) {
  if (direction == kIntoRecord)
    period = frequency > 0 ? 1000.0f / frequency : 0;
  else
    frequency = period > 0 ? 1000.0f / period : 0;
}
