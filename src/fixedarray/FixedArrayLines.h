// The line set of the fixed-array viewer: the header of one line, the order
// by cross position and the load of the files a user chose, with its checks
// (equal sampling and trace spacing, a positive line spacing).
#pragma once
#include <string>
#include <vector>

// The choice the open commands offer: raw lines, processed lines, or
// processed lines through a name filter.
enum class TFixedArrayLineKind { Raw, Processed, ProcessedFiltered };

// The dialog filter of a choice; for the filtered choice the filter text
// (empty: the plain processed filter).
std::string FixedArrayOpenFilter(TFixedArrayLineKind kind, const std::string& nameFilter);
// The folder the dialog starts in: ROHDATA or PROCDATA of the project.
std::string FixedArrayOpenFolder(TFixedArrayLineKind kind);

// Reads the parameter file of line n into the header globals and keeps its
// cross position. Header.HeaderReadFailed tells a failure (reported by the
// reader).
void ReadHeaderOfFixedArrayLine(int n);
// Orders lines 1..FixedArrayLineCount by ascending cross position (a
// selection sort: lines of equal position are not exchanged with each
// other), reading each header once.
void SortLinesByCrossPosition();

// Takes the chosen files as the new line set (at most 128, the first of the
// list): sorted, headers read, the set checked. An inconsistent set (other
// sampling, trace count or spacing, or a parameter file that cannot be read)
// is reported and leaves the set loaded before (and the header globals) as
// they were; a spacing that is not
// positive is reported and set to 1. The cursor and the slice-set times are
// reset. Returns whether lines are loaded.
bool LoadFixedArrayLineSet(const std::vector<std::string>& chosenFiles);

inline constexpr const char* kInconsistentLinesMessage =
    "number of samples and scans as well as timeincrement and traceincrement must be the same for all 2d-lines";
// Followed by the spacing and, a line each, the lines that lie off the
// equal steps with their cross position and the one they are drawn at.
inline constexpr const char* kLinesOffTheirPlaceMessage =
    "the lines are not equidistant (a line missing?) - they are drawn at the mean spacing of ";
inline constexpr const char* kLineSpacingMessage =
    "rasterincrement in transverse direction wrong - a value of 1 has been assumed";
