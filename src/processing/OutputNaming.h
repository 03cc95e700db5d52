// Names of a processing step's output profile and the return to a step's
// saved input. A step never changes its input: it writes
// <project>/PROCDATA/<BASE>.<nn>T with the parameter file <BASE>.<nn>R,
// <BASE> being the input's name up to its first "." and <nn> the
// processing label.
#pragma once
#include <cstdint>
#include <string>

// The label as exactly two characters: "0" put in front of a single digit,
// a longer text cut to its first two characters (100 gives "10").
std::string ProcessingLabelText(std::int32_t label);

// The path with its file name (the part after the last "/") upper-cased,
// letters a to z only; the folders keep their spelling, because on this
// system a folder differing in case is another folder.
std::string UpperCaseFileNamePart(const std::string& path);

// Reads DataFileNames[1], ProcessingLabel and ProjectDirectory; upper-cases
// the file name of DataFileNames[1] in place and sets DataFileBaseName,
// OutputDataFileName and OutputParameterFileName. When a file of the output
// names exists in another case it is that file that is named (no second
// file differing only in case is ever made).
void MakeProcessedFileName();

// True when a step would write its output over its own input: both names
// reach the same file (canonical comparison).
bool OutputNameEqualsInput(const std::string& inputDataFile, const std::string& outputDataFile);

// The message with which steps refuse to write over their input.
inline constexpr const char* kInputEqualsOutputMessage =
    "inputfile name = output file name - please change processing label";

// When a saved input exists (SavedInputDataFileName), makes it the current
// input (DataFileNames[1]) and reads its parameter file into the header
// globals (slot 1, decode mode 1, file 0). The saved name is kept.
void RestoreOriginalInputFile();
