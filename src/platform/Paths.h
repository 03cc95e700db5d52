// The one place where file names are joined, split and looked up. Paths use
// "/" throughout; a "\" is honoured only where a name stored in a file written
// on Windows is taken apart (ExtractStoredFileName). Names of existing files
// are resolved case-blind in their folder when the exact spelling is missing,
// because profiles and their side files arrive from case-blind systems.
#pragma once
#include <string>
#include <vector>

namespace platform {

// dir + "/" + name, without doubling a separator; an empty dir gives name.
std::string JoinPath(const std::string& dir, const std::string& name);

// Name after the last "/" ("" for "a/").
std::string ExtractFileName(const std::string& path);
// Folder without the trailing "/" ("" when there is none, "/" for "/x").
std::string ExtractFileDir(const std::string& path);
// Folder with its trailing "/" ("" when there is none).
std::string ExtractFilePath(const std::string& path);
// Extension of the name part including the dot ("" when there is none).
std::string ExtractFileExt(const std::string& path);
// Replaces the extension of the name part (ext includes the dot or is "").
std::string ChangeFileExt(const std::string& path, const std::string& ext);

// Name part of a name stored by another system: split at the last "/" or "\",
// a drive prefix ("C:") removed.
std::string ExtractStoredFileName(const std::string& stored);

// Reduces a typed or instrument-given name to a single name component so that
// a file built from it stays inside its folder: "../x" gives "x", "a\b" gives
// "b", "/", "..", "." and "" give "".
std::string SafeFileNameComponent(const std::string& name);

// The existing file or folder that path names: the path itself when it
// exists, else the entry whose components match case-blind; when nothing
// matches, path unchanged.
std::string ResolveExisting(const std::string& path);

bool FileExists(const std::string& path);      // a regular file (case-blind)
bool DirectoryExists(const std::string& path); // a folder (case-blind)
bool CreateDirectories(const std::string& path);
bool DeleteFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);

// Absolute, normalised path with links resolved as far as the path exists.
std::string CanonicalPath(const std::string& path);
// True when both names reach the same file (canonical comparison; an
// existing file is also compared by identity, so hard links match).
bool SamePath(const std::string& a, const std::string& b);

// The canonical spelling of the project's fixed folder names: "rohdata"
// gives "ROHDATA", likewise PROCDATA, LINEDATA, ORIGINAL, ASCII; any other
// name is returned unchanged.
std::string CanonicalFolderName(const std::string& name);

// Case-blind glob with "*" and "?" as on the original system ("*.??T").
bool MatchesPattern(const std::string& pattern, const std::string& name);
// Regular files of dir whose names match pattern, sorted by name.
std::vector<std::string> FindFiles(const std::string& dir, const std::string& pattern);

// Current working folder with no trailing "/".
std::string CurrentDirectory();
// Makes path the current working folder; false when it cannot be entered.
bool SetCurrentDirectory(const std::string& path);

} // namespace platform
