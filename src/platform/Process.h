// Running an external program and waiting for it. The program is given as
// its path and a list of arguments, each passed on as it is (no shell, no
// quoting rules), with the working folder set; nothing of the caller's
// window system runs while the program works.
#pragma once
#include <string>
#include <vector>

namespace platform {

struct TProcessResult {
  // False when the program could not be started (missing, not executable).
  bool Started = false;
  // The program's exit code; a program that crashed counts as exit code -1.
  int ExitCode = -1;
};

TProcessResult RunProgramAndWait(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& workingDir);

// Starts a program without a shell and without waiting for it: no
// arguments, the given working folder. False when it could not be started.
bool StartProgramDetached(const std::string& program, const std::string& workingDir);

} // namespace platform
