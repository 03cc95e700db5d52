/*
 * Suggests a PDF path in the project folder; a name left empty by SafeFileNameComponent gives just
 * the folder and a slash.
 */
#include "graphics/printing/PrintSetupState.h"

#include "model/Settings.h"
#include "platform/Paths.h"

std::string PdfFileSuggestion(const std::string& printedName) {
  const std::string& folder = Settings.ProjectDirectory;
  if (folder.empty()) return {};
  const std::string name = platform::SafeFileNameComponent(printedName);
  if (name.empty()) return folder + "/";
  return platform::JoinPath(folder, name + ".pdf");
}
