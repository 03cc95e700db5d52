/*
 * Keeps the recent-file list in the settings, turns it into menu captions and back into paths, and
 * derives a project folder from a profile path. A menu click runs the other way round:
 * OldFilesClick cuts the path out of the caption and passes it to LoadDataClick.
 */
#include "analysis2d/RecentFiles.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/SlotLoading.h"
#include "model/Settings.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

} // namespace

void OldFileAct(const std::string& Datei) {
  if (Settings.CompactLayout) return;
  auto& files = Settings.DataAnalysis.RecentFiles;
  // With A, B, C, D in the list, C gives C, A, B, D and a new X gives X, A, B, C. Datei must not
  // refer to an entry of the list itself, because entries are overwritten before it is stored.
  if (Datei != files[0]) {
    // The entries above the one the file held move down by one; a file not
    // in the list pushes the fourth entry out.
    if (Datei != files[1]) {
      if (Datei != files[2]) files[3] = files[2];
      files[2] = files[1];
    }
    files[1] = files[0];
    files[0] = Datei;
  }
  if (DataAnalysisHooks.RebuildRecentFileMenu) DataAnalysisHooks.RebuildRecentFileMenu();
}

std::vector<std::string> RecentFileMenuCaptions() {
  std::vector<std::string> captions;
  const auto& files = Settings.DataAnalysis.RecentFiles;
  for (std::size_t i = 0; i < files.size(); ++i)
    if (!files[i].empty()) captions.push_back("&" + std::to_string(i + 1) + " " + files[i]);
  return captions;
}

std::string RecentFileOfCaption(const std::string& caption) {
  // Skips "&", one digit and the space, so the entry number must stay a single digit.
  return caption.size() > 3 ? caption.substr(3) : std::string();
}

void OldFilesClick(const std::string& caption) {
  LoadDataClick(TDataAnalysisSender::RecentFile, RecentFileOfCaption(caption));
}

std::string ProjectDirectoryOfProfile(const std::string& dataFile) {
  const std::string folder = platform::ExtractFileDir(dataFile);
  const std::string folderName = Upper(platform::ExtractFileName(folder));
  if (folderName == "ROHDATA" || folderName == "PROCDATA") return platform::ExtractFileDir(folder);
  return folder;
}
