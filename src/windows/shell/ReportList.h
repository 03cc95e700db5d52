// A report or export file shown in a window's list box.
#pragma once
#include <string>

class QListWidget;
class QWidget;

// The most lines ShowAsciiFileInList lists below its heading.
inline constexpr int kMaxListedFileLines = 32759;
inline constexpr const char* kListNotCompleteMessage =
    "data (completely stored) could not be shown completely - use any editor to edit the ASCII-data";

// Shows a report or export file in listBox: the list and the close button
// become visible, the list is cleared, takes the report font and gets the
// heading "output on file <name>" and then the lines of the file, at most
// 32759; when lines were left out, an information box says so. A file that
// cannot be read shows nothing and no message.
void ShowAsciiFileInList(const std::string& fileName, QListWidget* listBox, QWidget* closeButton);
