// Taking apart and building file names of profiles and their side files,
// testing files and free space, and stepping through the processed profiles
// of a folder. Paths use "/"; an extension is looked for in the name part
// only, so dots in folder names never count.
#pragma once
#include <cstdint>
#include <string>

// The upper-cased text after the last "." of the name part; "" when there is
// none or it is longer than 4 characters.
void ExtractUpperExtension(const std::string& name, std::string& ext);
inline std::string ExtractUpperExtension(const std::string& name) {
  std::string e;
  ExtractUpperExtension(name, e);
  return e;
}
// The same without the 4-character limit.
void ExtractUpperExtensionAnyLength(const std::string& name, std::string& ext);
// Removes "." and an extension of 1 to 4 characters; any other name (no
// extension, a trailing ".", a longer extension) stays unchanged.
void RemoveFileExtension(std::string& name);
// The same for an extension of any length.
void RemoveFileExtensionAnyLength(std::string& name);
// A processed data file <name>.<nn>T (either case).
bool IsProcessedDataExtension(const std::string& name);
// For the raw-data folder text ("/ROHDATA/" or the older "\rohdata\", either
// case): the extension is DAT; for any other folder text: a processed data file.
bool IsDataFileForDirectory(const std::string& name, const std::string& directoryText);

// The upper-cased name after the last "/" ("" for an empty path).
void ExtractFileNameUpper(const std::string& path, std::string& name);
inline std::string ExtractFileNameUpper(const std::string& path) {
  std::string n;
  ExtractFileNameUpper(path, n);
  return n;
}
// The folder part before the last "/", with that "/" when withSeparator;
// "" for a path without "/".
void ExtractDirectoryPart(const std::string& path, bool withSeparator, std::string& dir);
inline std::string ExtractDirectoryPart(const std::string& path, bool withSeparator) {
  std::string d;
  ExtractDirectoryPart(path, withSeparator, d);
  return d;
}
// subdir := upper-cased name of the folder holding the file, base := the path
// above that folder without its "/" ("/proj/PROCDATA/line1.00T" gives
// "/proj" and "PROCDATA"); both "" for a path without "/".
void SplitParentDirectory(const std::string& path, std::string& base, std::string& subdir);

// True when the file can be opened for reading; nothing is shown.
bool FileExistsByReset(const std::string& name);
// True unless check is set and the filesystem that will hold name has less
// than bytes free (or its free space cannot be determined); then "not enough
// space on disk for file <name>" is shown (error box, Abort).
bool CheckDiskSpaceForFile(const std::string& name, std::int32_t bytes, bool check);
// Deletes the data file and its parameter file; missing files are ignored.
void DeleteDataAndHeaderFile(const std::string& dataName);
// Replaces name by the next (forward) or previous processed data file of its
// folder in name order, among the files matching the pattern of modeText
// ("procf"/"int.": FileNameFilter, "secondprocf": SecondFileNameFilter,
// "*.pck", else "*.??T"); unchanged when there is no such neighbour.
void StepToNeighbourDataFile(std::string& name, const std::string& modeText, bool forward);
