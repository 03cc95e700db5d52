/*
 * Splits and joins paths as plain strings, and looks names up on disk. The string functions never
 * touch the file system. The lookups go through ResolveExisting, which finds an entry spelt in
 * another case; creating and renaming use the names as given. File system errors are taken as
 * error codes and end in false, an empty or shortened result, or a path less resolved.
 */
#include "platform/Paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace platform {
namespace {

// Compares byte by byte; the casts keep bytes above 127 from reaching toupper as negative values,
// which is undefined.
bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// stat follows links, so a link whose target is gone counts as missing.
bool Exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

bool MatchFrom(const char* p, const char* n) {
  while (*p) {
    if (*p == '*') {
      while (*p == '*')
        ++p;
      if (!*p) return true;
      for (; *n; ++n)
        if (MatchFrom(p, n)) return true;
      return MatchFrom(p, n);
    }
    if (!*n) return false;
    if (*p != '?' &&
        std::toupper(static_cast<unsigned char>(*p)) != std::toupper(static_cast<unsigned char>(*n)))
      return false;
    ++p;
    ++n;
  }
  return *n == 0;
}

} // namespace

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (name.empty()) return dir;
  bool dirSlash = dir.back() == '/';
  bool nameSlash = name.front() == '/';
  // One of the two separators goes: "a/" and "/b" give "a/b". A leading "/" in name does not make
  // the result absolute.
  if (dirSlash && nameSlash) return dir + name.substr(1);
  if (dirSlash || nameSlash) return dir + name;
  return dir + "/" + name;
}

std::string ExtractFileName(const std::string& path) {
  auto pos = path.find_last_of('/');
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string ExtractFileDir(const std::string& path) {
  auto pos = path.find_last_of('/');
  if (pos == std::string::npos) return "";
  if (pos == 0) return "/";
  return path.substr(0, pos);
}

std::string ExtractFilePath(const std::string& path) {
  auto pos = path.find_last_of('/');
  return pos == std::string::npos ? "" : path.substr(0, pos + 1);
}

std::string ExtractFileExt(const std::string& path) {
  // Only the name part is searched, so "a.b/c" has no extension; ".profile" is extension as a
  // whole.
  std::string name = ExtractFileName(path);
  auto pos = name.find_last_of('.');
  return pos == std::string::npos ? "" : name.substr(pos);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  std::string dir = ExtractFilePath(path);
  std::string name = ExtractFileName(path);
  auto pos = name.find_last_of('.');
  if (pos != std::string::npos) name.erase(pos);
  return dir + name + ext;
}

std::string ExtractStoredFileName(const std::string& stored) {
  auto pos = stored.find_last_of("/\\");
  std::string name = pos == std::string::npos ? stored : stored.substr(pos + 1);
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    name.erase(0, 2);
  return name;
}

std::string SafeFileNameComponent(const std::string& name) {
  std::string last = ExtractStoredFileName(name);
  // Tested after the drive prefix is gone, so that "C:.." is caught as well.
  if (last == "." || last == "..") return "";
  return last;
}

std::string ResolveExisting(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  fs::path p(path);
  // Rebuilds the path one component at a time. With DATA/LINE.TXT on disk, "data/Line.txt" first
  // becomes "DATA", then "DATA/LINE.TXT".
  fs::path built = p.is_absolute() ? fs::path("/") : fs::path();
  for (const auto& part : p.relative_path()) {
    fs::path candidate = built / part;
    std::string c = candidate.string();
    // The exact spelling wins, and a folder is listed only when it is missing. Of several entries
    // differing only in case, the first one listed is taken.
    if (!Exists(c)) {
      std::error_code ec;
      bool found = false;
      // An empty path cannot be listed, so "." stands for it here; the result still gets no "./"
      // in front.
      fs::path dir = built.empty() ? fs::path(".") : built;
      for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (EqualsNoCase(it->path().filename().string(), part.string())) {
          candidate = built / it->path().filename();
          found = true;
          break;
        }
      }
      // One unmatched component gives back the whole path as it came, never a half-resolved one.
      if (!found) return path;
    }
    built = candidate;
  }
  return built.string();
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(ResolveExisting(path), ec);
}

bool DirectoryExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(ResolveExisting(path), ec);
}

bool CreateDirectories(const std::string& path) {
  std::error_code ec;
  if (DirectoryExists(path)) return true;
  fs::create_directories(path, ec);
  // Asks for the folder itself, because create_directories also returns false when there was
  // nothing left to create.
  return fs::is_directory(path, ec);
}

bool DeleteFile(const std::string& path) {
  std::error_code ec;
  // Deletes an entry spelt in another case too, and an empty folder as well as a file; false when
  // there was nothing to delete.
  return fs::remove(ResolveExisting(path), ec);
}

bool RenameFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  // Takes both names exactly as spelt; an existing file at the target is replaced.
  fs::rename(from, to, ec);
  return !ec;
}

std::string CanonicalPath(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(ResolveExisting(path), ec);
  if (ec) return path;
  // Resolves links in the part that exists and only normalises the rest; if that fails, the
  // absolute path is tidied as text.
  fs::path c = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal().string() : c.string();
}

bool SamePath(const std::string& a, const std::string& b) {
  std::error_code ec;
  std::string ra = ResolveExisting(a), rb = ResolveExisting(b);
  // Identity needs both files on disk; with either one missing, the canonical names are compared
  // instead.
  if (Exists(ra) && Exists(rb)) return fs::equivalent(ra, rb, ec);
  return CanonicalPath(a) == CanonicalPath(b);
}

std::string CanonicalFolderName(const std::string& name) {
  static const char* kFolders[] = {"ROHDATA", "PROCDATA", "LINEDATA", "ORIGINAL", "ASCII"};
  for (const char* f : kFolders)
    if (EqualsNoCase(name, f)) return f;
  return name;
}

bool MatchesPattern(const std::string& pattern, const std::string& name) {
  return MatchFrom(pattern.c_str(), name.c_str());
}

std::vector<std::string> FindFiles(const std::string& dir, const std::string& pattern) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(ResolveExisting(dir), ec), end; !ec && it != end; it.increment(ec)) {
    // A separate code, so that an entry whose type cannot be read is skipped without ending the
    // listing.
    std::error_code ec2;
    if (it->is_regular_file(ec2) && MatchesPattern(pattern, it->path().filename().string()))
      out.push_back(it->path().filename().string());
  }
  // A folder is listed in no set order; sorting by bytes puts capitals before small letters.
  std::sort(out.begin(), out.end());
  return out;
}

std::string CurrentDirectory() {
  std::error_code ec;
  return fs::current_path(ec).string();
}

bool SetCurrentDirectory(const std::string& path) {
  std::error_code ec;
  if (path.empty()) return false;
  fs::current_path(ResolveExisting(path), ec);
  return !ec;
}

} // namespace platform
