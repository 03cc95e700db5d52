#include "datafile/FileNameRoutines.h"

#include "datafile/FileHeader.h"

#include "base/TextRoutines.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/Paths.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t kMaxExtensionLength = 4;
const char* const kProcessedPattern = "*.??T";

// Index of the "." that starts the extension of the name part, npos when none.
std::size_t ExtensionDot(const std::string& name) {
  auto dot = name.find_last_of('.');
  auto slash = name.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
  return dot;
}

void UpperExtension(const std::string& name, std::string& ext, std::size_t maxLength) {
  ext.clear();
  auto dot = ExtensionDot(name);
  if (dot == std::string::npos || name.size() - dot - 1 > maxLength) return;
  UpperCaseAnsi(name.substr(dot + 1), ext);
}

void RemoveExtension(std::string& name, std::size_t maxLength) {
  std::string ext;
  UpperExtension(name, ext, maxLength);
  if (!ext.empty()) name.erase(name.size() - ext.size() - 1);
}

bool IsRawDataName(const std::string& name) {
  return name.size() >= 2 && (name[name.size() - 2] == 'A' || name[name.size() - 2] == 'a');
}

bool IsRawDataFolderText(const std::string& directoryText) {
  std::string t = directoryText;
  while (!t.empty() && (t.front() == '/' || t.front() == '\\'))
    t.erase(0, 1);
  while (!t.empty() && (t.back() == '/' || t.back() == '\\'))
    t.pop_back();
  return SameTextIgnoringCase(t, "ROHDATA");
}

std::string NeighbourPattern(const std::string& name, const std::string& modeText) {
  std::string pattern = kProcessedPattern;
  if (IsRawDataName(name))
    pattern = kProcessedPattern;
  else if (modeText == "secondprocf")
    pattern = Settings.SecondFileNameFilter;
  else if (modeText == "procf" || modeText == "int.")
    pattern = Settings.FileNameFilter;
  else if (modeText == "*.pck")
    pattern = "*.pck";
  return pattern.empty() ? kProcessedPattern : pattern;
}

// Processed data files of dir matching pattern, in case-blind name order; a
// name that differs from an earlier one only in case is left out. "*.??T"
// alone would also match "x.DAT" or "notes.txt", which are no profiles to
// step to.
std::vector<std::string> ProcessedNeighbours(const std::string& dir, const std::string& pattern) {
  std::vector<std::string> names;
  for (const auto& f : platform::FindFiles(dir.empty() ? "." : dir, pattern))
    if (IsProcessedDataExtension(f)) names.push_back(f);
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return UpperCaseAnsi(a) < UpperCaseAnsi(b);
  });
  names.erase(
      std::unique(names.begin(), names.end(),
                  [](const std::string& a, const std::string& b) { return SameTextIgnoringCase(a, b); }),
      names.end());
  return names;
}

// The parameter file beside a data file: <name>.DAT has <name>.PAR,
// <name>.<nn>T has <name>.<nn>R. Only called for names of 3 or more characters.

} // namespace

void ExtractUpperExtension(const std::string& name, std::string& ext) {
  UpperExtension(name, ext, kMaxExtensionLength);
}

void ExtractUpperExtensionAnyLength(const std::string& name, std::string& ext) {
  UpperExtension(name, ext, std::string::npos);
}

void RemoveFileExtension(std::string& name) { RemoveExtension(name, kMaxExtensionLength); }

void RemoveFileExtensionAnyLength(std::string& name) { RemoveExtension(name, std::string::npos); }

bool IsProcessedDataExtension(const std::string& name) {
  std::string ext;
  ExtractUpperExtension(name, ext);
  return ext.size() == 3 && ext[0] >= '0' && ext[0] <= '9' && ext[1] >= '0' && ext[1] <= '9' && ext[2] == 'T';
}

bool IsDataFileForDirectory(const std::string& name, const std::string& directoryText) {
  if (IsRawDataFolderText(directoryText)) return ExtractUpperExtension(name) == "DAT";
  return IsProcessedDataExtension(name);
}

void ExtractFileNameUpper(const std::string& path, std::string& name) {
  UpperCaseAnsi(platform::ExtractFileName(path), name);
}

void ExtractDirectoryPart(const std::string& path, bool withSeparator, std::string& dir) {
  dir.clear();
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return;
  dir = path.substr(0, withSeparator ? slash + 1 : slash);
}

void SplitParentDirectory(const std::string& path, std::string& base, std::string& subdir) {
  base.clear();
  subdir.clear();
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return;
  const std::string folder = path.substr(0, slash);
  auto above = folder.find_last_of('/');
  if (above == std::string::npos) {
    UpperCaseAnsi(folder, subdir);
    return;
  }
  UpperCaseAnsi(folder.substr(above + 1), subdir);
  base = folder.substr(0, above);
}

bool FileExistsByReset(const std::string& name) {
  if (name.empty()) return false;
  platform::TBinaryFile f(name);
  const bool ok = f.OpenRead(128);
  f.Close();
  f.IOResult();
  return ok;
}

// Free space is that of the filesystem that will hold the file (its nearest
// existing folder), since there are no drive letters to name a drive by.
bool CheckDiskSpaceForFile(const std::string& name, std::int32_t bytes, bool check) {
  if (!check) return true;
  const auto free = platform::FreeSpaceBytes(name);
  if (free && (bytes <= 0 || *free >= static_cast<std::uint64_t>(bytes))) return true;
  platform::ShowError("not enough space on disk for file " + name);
  return false;
}

void DeleteDataAndHeaderFile(const std::string& dataName) {
  if (dataName.empty()) return;
  platform::DeleteFile(dataName);
  // A name too short to carry a suffix has no parameter file to delete.
  if (dataName.size() < 3) return;
  const std::string parameterName = ParameterFileNameOf(dataName);
  if (!platform::SamePath(parameterName, dataName)) platform::DeleteFile(parameterName);
}

// The "filefilter check" setting is not applied here: the directory search
// has matched the pattern already, and the extra containment test would
// drop names of prefixed filters ("line*.??t") that do match.
void StepToNeighbourDataFile(std::string& name, const std::string& modeText, bool forward) {
  std::string dir;
  ExtractDirectoryPart(name, true, dir);
  const std::string current = ExtractFileNameUpper(name);
  const auto list = ProcessedNeighbours(dir, NeighbourPattern(name, modeText));
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const std::string& n) { return UpperCaseAnsi(n) == current; });
  if (it == list.end()) return;
  if (forward && it + 1 != list.end())
    name = dir + *(it + 1);
  else if (!forward && it != list.begin())
    name = dir + *(it - 1);
}
