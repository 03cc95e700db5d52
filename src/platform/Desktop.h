// What the program asks of the desktop: the capabilities of the screen, the
// program's own mouse cursor, and opening a help page. Help topics are local
// HTML pages beside the program ("help/<book>/<context>.html"); a topic
// that is not there opens nothing.
#pragma once
#include <cstdint>
#include <string>

class QCursor;

namespace platform {

struct TDisplayCapabilities {
  std::int32_t Planes = 1;
  std::int32_t BitsPerPixel = 32;
  std::int32_t WidthPixels = 0;
  std::int32_t HeightPixels = 0;
  // -1 stands for "more than 8 bits per pixel", as the screen reports it.
  std::int32_t ColorCount = -1;
};

// The primary screen; without one the values of a 32-bit screen of size 0.
TDisplayCapabilities ReadScreenCapabilities();

// Registers the program's cursor (a thin cross with a hollow centre) as
// cursor number 1; ProgramCursorRegistered tells whether that happened.
void RegisterProgramCursor();
bool ProgramCursorRegistered();
// That cursor, or null before it is registered.
const QCursor* ProgramCursor();

// The help page of a book (the help file's name without folder and
// extension, "Korvex2DLite") at a context number:
// <programDirectory>/help/<book>/<context>.html.
std::string HelpPagePath(const std::string& programDirectory, const std::string& helpFile, int context);
// Opens that page with the desktop's viewer; false (and nothing opened)
// when the page is absent.
bool OpenHelpPage(const std::string& programDirectory, const std::string& helpFile, int context);

} // namespace platform
