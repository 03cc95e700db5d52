// The outside sources of the trace-header update after an import: the file
// beside the instrument file (or in the project's ASCII folder) that the
// chosen source reads, found by the candidate names each instrument writes,
// and the import of the geometry subsystem that reads it.
#pragma once
#include <string>
#include <vector>

// The names tried for a source item (2..17 of the dialog's list) of the
// instrument file importFile, in order; gpsFolder and asciiFolder end with
// "/". Empty for items without candidates.
std::vector<std::string> SourceCandidates(int item, const std::string& importFile, const std::string& format,
                                          const std::string& gpsFolder, const std::string& asciiFolder);

// The first candidate that exists, else the last one as it is.
std::string ChooseSourceFile(const std::vector<std::string>& candidates);

// Runs source item on dataFile; false when the import it called failed
// (its message shown).
bool UpdateFromSource(int item, const std::string& dataFile);

// The IDS acquisition times from INFO<characters 5..8>.txt in the project's
// ASCII folder; false when their import failed.
bool UpdateIdsAcquisitionTimes(const std::string& dataFile);
