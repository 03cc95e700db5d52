// The one entry through which every window loads pick files: binary files
// of every form and the text kinds (two columns, tomography 3D and 2D,
// shot-receiver matrix, columns, pick differences, the free ASCII
// format). After a text kind the set
// is made consistent with the current profile: units and trace numbers.
#pragma once
#include "model/PickSets.h"

#include <cstdint>
#include <functional>
#include <string>

// Kinds as the open-file dialogs number them; every value outside 2..8 is a
// binary file.
enum TPickFileKind : std::int32_t {
  kPickKindBinary = 1,
  kPickKindTwoColumns = 2,
  kPickKindTomo3D = 3,
  kPickKindTomo2D = 4,
  kPickKindMatrix = 5,
  kPickKindColumns = 6,
  kPickKindDifference = 7,
  kPickKindFreeFormat = 8,
};

// What the reader asks of the windows above it; unset members give 0, false
// and do nothing.
struct TPickReadingHooks {
  // The velocity the 2D window gives new picks.
  std::function<float()> PickVelocity;
  // The panel "pick tracenos do not match tracenumbers of the profile",
  // shown modally after a binary file whose trace numbers disagree.
  std::function<void()> ShowPickTraceCheck;
  // The free ASCII layout was reloaded from its settings file (the
  // pick-save dialog shows it again).
  std::function<void()> FreeFormatLoaded;
};
inline TPickReadingHooks PickReadingHooks;

// Reads fileName (full path) into picks. replace empties the set once the
// file is open, else the picks are appended; showName puts the file's name
// into the pick-save dialog's file-name box; headerOnly reads only the header
// of a binary file; useDataFile relates the picks to the profile in slot 1.
// error: true after an empty name, a failed open or a failed coordinate read.
void ReadPickFile(std::int32_t& count, TotalLineGraphRecord& picks, bool& error, const std::string& fileName,
                  bool replace, bool showName, bool headerOnly, std::int32_t kind, bool useDataFile);

// True when the first line of the file holds fewer than eight numbers (a 2D
// tomography file); ok false when the file cannot be opened (shown).
bool IsTomo2DFile(const std::string& fileName, bool& ok);

// The trace whose shot, then receiver position is nearest (first on a tie);
// the arrays hold the trace-header coordinates of traces 1..n at [0..n-1].
std::int32_t FindTraceOfPickPositions(const TPickRecord& pick, const std::vector<double>& shotX,
                                      const std::vector<double>& shotY, const std::vector<double>& shotZ,
                                      const std::vector<double>& recX, const std::vector<double>& recY,
                                      const std::vector<double>& recZ);

// The pick-kind of a 2D window's open-file dialog filter index (1-based).
std::int32_t PickKindOfFilterIndex(std::int32_t filterIndex);
