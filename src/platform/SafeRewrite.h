// Every rewrite of an existing file goes through here: the new content is
// written to a scratch file of its own in the same folder and renamed over
// the target only when it is complete. A failed or abandoned pass leaves the
// target exactly as it was.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// A unique scratch name beside target ("<target>.~<pid>-<n>").
std::string UniqueScratchName(const std::string& target);

// Replaces target by the finished scratch file (atomic rename in one folder).
// On failure the scratch file is removed and target is untouched.
bool CommitScratchFile(const std::string& scratch, const std::string& target);

// Writes bytes to target through a scratch file; false when anything failed.
// A mode (permission bits such as 0600) is given to the scratch file before
// anything is written into it, so the content is never readable beyond it;
// -1 keeps the permissions new files get.
bool WriteFileSafely(const std::string& target, std::string_view bytes, int mode = -1);

} // namespace platform
