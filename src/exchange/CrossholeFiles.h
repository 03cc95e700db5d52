// Crosshole depth files: a profile combined from the instrument files of
// a crosshole survey (one file per source depth, its traces carrying the
// file's number in the list as ensemble number) split by receiver channel
// into one profile per channel, <name><suffix>_C<cc>.DAT/.PAR, whose
// traces carry the source depth as position; and the file list's depth
// column (generated, sorted).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TCrossholeEntry {
  std::string Name; // upper case, without folder, at most 80 characters
  float Position = 0;
};

// The chosen files sorted by name regardless of case, each at position 0.
std::vector<TCrossholeEntry> CrossholeEntriesOf(const std::vector<std::string>& chosen);
// start + (i - 1) x increment for entry i.
void GenerateCrossholeDepths(std::vector<TCrossholeEntry>& entries, float start, float increment);
// Ascending by position; equal positions keep their order.
void SortCrossholeByDepths(std::vector<TCrossholeEntry>& entries);

enum class TCrossholeExcitation { Plus, Minus, PWave };
// "_plus", "_minus", "_p-wave".
std::string CrossholeSuffix(TCrossholeExcitation e);

struct TCrossholeSplit {
  std::string ConvertedProfile;
  std::vector<float> Depths; // depth of file k at [k - 1]
  TCrossholeExcitation Excitation = TCrossholeExcitation::Plus;
  float ReceiverOffset = 0; // "offset:"
  std::string Folder;       // where the depth files go
  std::string Name;         // "filename:"
  // Both or neither: the deviated holes of source and receiver.
  std::string SourceTrajectory, ReceiverTrajectory;
  // "start time:" of the depth files; unset keeps the combined profile's.
  std::optional<double> StartTime;
};

struct TCrossholeSplitResult {
  bool Failed = true;
  std::vector<std::string> DepthFiles; // by channel
  std::int32_t TracesOutsideList = 0;  // ensemble numbers without a file
  std::vector<std::string> Memo;       // the lines the panel's memo shows
};

// Splits the converted profile by channel (at most 20: more are said once
// and left out). Every failure is shown; the depth files written before it
// stay complete pairs. A profile that holds fewer traces than its parameter
// file counts is refused before any depth file is written.
TCrossholeSplitResult SplitCrossholeChannels(const TCrossholeSplit& split);
