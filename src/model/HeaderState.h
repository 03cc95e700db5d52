// The saved header state: one slot holding the dimensions of a profile
// while its header globals are borrowed for another file. Many routines
// read the saved values directly as the dimensions of the profile before
// the change, and the whole-profile readers set `SavedSamples` and
// `SavedTraces` themselves. Only these eight values are kept (coordinates,
// units, texts and the flow are not). One instance, `HeaderState`.
#pragma once
#include <cstdint>
#include <string>

struct THeaderState {
  float SavedTraceIncrement = 0;
  float SavedTimeIncrement = 0;
  std::int32_t SavedSamples = 0;
  std::int32_t SavedTraces = 0;
  double SavedStartTime = 0;
  std::int32_t SavedDataFormatCode = 0;
  // Short strings of at most 20 characters.
  std::string SavedProfileDirection;
  std::string SavedProfileConstantDirection;
};

inline THeaderState HeaderState;

// Copies the eight values from the header globals into the slot; a second
// call overwrites the first.
void SaveHeaderState();
// Copies them back into the header globals.
void RestoreHeaderState();
