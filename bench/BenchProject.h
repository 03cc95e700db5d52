// A temporary project (ROHDATA, PROCDATA) for one benchmark run, removed
// when the run ends.
#pragma once
#include <filesystem>
#include <random>
#include <string>

class TBenchProject {
public:
  explicit TBenchProject(const std::string& tag) {
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() / ("korvex-" + tag + "-" + std::to_string(rd()));
    std::filesystem::create_directories(root_ / "ROHDATA");
    std::filesystem::create_directories(root_ / "PROCDATA");
  }
  ~TBenchProject() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TBenchProject(const TBenchProject&) = delete;
  TBenchProject& operator=(const TBenchProject&) = delete;

  std::string Root() const { return root_.string(); }
  // A file or folder of the project by its path inside it.
  std::string File(const std::string& relative) const { return (root_ / relative).string(); }

private:
  std::filesystem::path root_;
};
