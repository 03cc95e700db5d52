// The image save dialog the windows' "File" copies share: the picture's
// file and format chosen among those platform/ImageFiles writes.
#pragma once
#include <string>

class QWidget;

namespace platform {

// The modal dialog "SaveImageEnDialog1" in folder with the formats of
// kImageSaveFilter; on OK fileName and filterIndex (from 1) take the choice.
// Returns the modal result.
int RunImageSaveDialog(QWidget* parent, const std::string& folder, std::string& fileName, int& filterIndex);

} // namespace platform
