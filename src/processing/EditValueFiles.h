// The edit-value files: a step's points saved as "<project>\<stem>.<ext>"
// (ygain., xgain., correct., muting., ...) or a marker file "<name>.MAR",
// one entry per line, read back by the trace-editing dialog and by the
// sequence runs. Which layout a file has follows the step name: the
// position layout (position, value) for the curve steps, the trace layout
// (trace, value) for the trace steps. Also the periodic trace groups of
// "generate per.groups" and of a flow replay.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class TEditFileLayout { None, Position, Trace };

// The layout of the step's file; None for a step without edit-value file.
TEditFileLayout EditValueFileLayout(const std::string& stepName);

// "<project>\<stem><extension>" for the step (the marker file for
// "markerinterpol"); "" for a step that has no stem.
std::string EditValueFileName(const std::string& stepName, const std::string& extension);

// A real in the fixed 23-character exponent form of the files: sign
// position (blank or "-"), one digit, ".", 14 digits, "E", exponent sign
// and four digits (1.5 -> " 1.50000000000000E+0000").
std::string FormatEditFileReal(double value);

// Writes entries 1..EditValueCount as the step's file. A step without stem
// writes nothing; a file that cannot be created (or an extension that would
// put it outside the project folder) shows "error during opening file " +
// name and leaves the table and the disk as they were. commentTexts, one
// per entry (may be shorter), are appended after a blank to the marker
// lines that have one. Returns true when a file was written.
bool WriteEditValueFile(const std::string& stepName, const std::string& extension,
                        const std::vector<std::string>& commentTexts = {});

// Reads a file into the table, by the layout of the current StepName; see
// the file's rules above. An empty name does nothing. False (after the
// reader's message) when the file cannot be read.
bool ReadEditValueFile(const std::string& fileName);

// Appends the trace groups t .. t + span from start to end distance every
// interval (at least one trace apart), span from the group length (at
// least one); with reset the table is emptied first. A profile without
// trace increment gets no groups.
void GeneratePeriodicEditGroups(bool reset, float startDistance, float endDistance, float interval,
                                float length);

inline constexpr const char* kEditFileOpenError = "error during opening file ";
inline constexpr const char* kEditFileReadError = "error during reading file ";
