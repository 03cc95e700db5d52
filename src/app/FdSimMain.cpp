// korvexfd: the FD wave simulator the modelling window starts. It takes no
// arguments and reads FDEM.DAT in its own folder (a folder given as the one
// argument is read instead, for scripted runs), prints "step N of M" lines
// while it runs, ends with exit code 0 when every output file is complete,
// and otherwise with a one-line message on standard error and a non-zero
// code. SIGTERM and SIGINT stop it cleanly: nothing is put in place.
#include "fdsim/FdSimRun.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

volatile std::sig_atomic_t gStop = 0;

void OnSignal(int) { gStop = 1; }

} // namespace

int main(int argc, char** argv) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  if (ec) folder = std::filesystem::absolute(argv[0]).parent_path();
  if (argc == 2) folder = argv[1];
  if (argc > 2) {
    std::fprintf(stderr, "usage: korvexfd [folder of FDEM.DAT]\n");
    return 64;
  }
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  TFdRunHooks hooks;
  hooks.Progress = [](std::int32_t step, std::int32_t steps) {
    std::printf("step %d of %d\n", step, steps);
    std::fflush(stdout);
  };
  hooks.Cancelled = [] { return gStop != 0; };
  std::string message;
  const int code = RunFdSimulation((folder / "FDEM.DAT").string(), hooks, message);
  if (code != 0) std::fprintf(stderr, "%s\n", message.c_str());
  return code;
}
