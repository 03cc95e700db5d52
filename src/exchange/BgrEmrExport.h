// The BGREMR writer of the export: every trace becomes a ".BIN" file of its
// own, a 1024-byte header block taken from the profile's companion ".BGE"
// file of the project's ROHDATA folder (one block per record) with the
// time values of the profile written in, then the 16-bit samples. The file
// names come from the blocks, so the existing ones are known only once all
// blocks are read: the user is asked once before any is replaced, and the
// files are put in place only when all of them were written.
#pragma once
#include "exchange/BinaryExportFrame.h"

#include <string>

inline constexpr const char* kBgrEmrOverwriteQuestion = "outputdatafiles *.BIN already exist - overwrite?";

// The companion file of input in the project: the ten characters before the
// input's last three, after "<project>/ROHDATA", with "BGE" ("" when the
// name is too short).
std::string BgrEmrCompanionName(const std::string& projectDirectory, const std::string& input);
// Writes the .BIN files of input into outputDirectory; the number written
// goes to written. False when nothing could be written, with a log line or
// an error box saying why.
bool ExportBgrEmr(const std::string& input, const std::string& projectDirectory,
                  const std::string& outputDirectory, const TExportHooks& hooks, int& written);
