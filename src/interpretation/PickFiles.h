// Binary pick files: a 145-byte set header followed by pick records of one
// form (84-byte current, 80-byte old, 52-byte short, 44-byte plane), and the
// two header-less older forms that are only read (28-byte compact records,
// 64,137-byte blocks with an amplitude companion *.AMP). Counts are taken
// from the bytes a file really holds, never from its header, so a damaged
// header cannot size a set.
#pragma once
#include "model/PickSets.h"

#include <cstdint>
#include <string>

inline constexpr std::int64_t kPickHeaderBytes = 145;
inline constexpr std::int64_t kPickBlockBytes = 64137;
inline constexpr std::int64_t kCompactPickBytes = 28;
inline constexpr std::int32_t kPickBlockEntries = 4000;

struct TPickFileGlobals {
  // The full path of the pick file written or loaded last ("refresh"
  // rereads it).
  std::string LastPickFileName;
  // The first file the secondary picks came from.
  std::string SecondaryPickFileName;
};
inline TPickFileGlobals PickFiles;

// What the writers read of the pick-save dialog while they run; the dialog
// mirrors its controls here (Exists stays false until it is created).
struct TPickSaveLink {
  bool Exists = false;
  bool OldFormat = false;
  // The dialog's file-name box (readers with "show name" fill it).
  std::string FileName;
};
inline TPickSaveLink PickSaveLink;

// All thirteen fields of pick index (1-based) set to zero.
void ClearPickRecord(TotalLineGraphRecord& picks, std::int32_t index);

// Writes picks 1..count as <ProjectDirectory>/LINEDATA/<name>.PCK (the
// project directory itself in crosshole mode outside its test mode) in the
// current form, or the old one when the pick-save dialog asks for it. The
// path goes to LastPickFileName. The old file is replaced only by a whole new
// one; every failure is shown and sets error.
void WritePickFile(std::int32_t& count, TotalLineGraphRecord& picks, bool& error, const std::string& name);
// The same in the 52-byte short form, always into LINEDATA, path not kept.
void WritePickFileShort(std::int32_t& count, TotalLineGraphRecord& picks, bool& error,
                        const std::string& name);

// The file a writer puts name into ("" for an empty name).
std::string PickFilePath(const std::string& name, bool followCrosshole);

// How the binary branch of the general reader ended.
enum class TBinaryPickRead { WithHeader, BlockOrCompact, Failed };

// Reads a binary pick file of any form, chosen by its size as the forms
// dictate. replace empties the set once the file is open; headerOnly takes
// the header alone.
TBinaryPickRead ReadBinaryPickFile(std::int32_t& count, TotalLineGraphRecord& picks, bool& error,
                                   const std::string& name, bool replace, bool headerOnly);
void ReadBlockPickFile(std::int32_t& count, TotalLineGraphRecord& picks, bool& error, bool replace,
                       const std::string& name);
void ReadCompactPickFile(std::int32_t& count, TotalLineGraphRecord& picks, bool& error, bool replace,
                         const std::string& name);

// True when every trace number agrees with the current profile's spacing
// (always with trace-header distances; an empty set matches).
bool PickTraceNumbersMatch(std::int32_t count, const TotalLineGraphRecord& picks);

// Adds one pick the way every reader does: the count grows up to
// kMaxPicksPerSet, beyond it the pick overwrites the last one.
void StoreReadPick(TotalLineGraphRecord& picks, std::int32_t& count, const TPickRecord& pick);
