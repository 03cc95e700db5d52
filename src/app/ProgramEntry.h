// The program entry: the two-instance rule, the application title, the
// windows of the start-up table, the message loop and the way down.
//
// Two programs share this entry: korvex2dlite starts with the title
// "Korvex2DLite" (the compact layout), korvexw with "Korvexw" (the full
// layout with the module menu and buttons).
//
// Environment, for tests and special starts:
// - KORVEX_TITLE: the title in place of the program's own (a second instance
//   appends "_"); the title chooses the main window's layout.
// - KORVEX_RUNTIME_DIR: the folder of the instance locks.
// - KORVEX_AUTOQUIT_MS: after that many milliseconds the program closes its
//   windows the way a user would (the modal window first), so an unattended
//   run always ends.
#pragma once

inline constexpr const char* kSecondStartOnlyMessage =
    "sorry - it is only allowed to start the program a second time";
// Exit code of a start refused because two instances already run.
inline constexpr int kExitThirdStartRefused = 3;

// The title of the full layout, which the program korvexw starts with.
inline constexpr const char* kFullLayoutTitle = "Korvexw";

// Runs the program; title (the program name "Korvex2DLite" when null) is the
// application title unless KORVEX_TITLE names another.
int RunProgram(int argc, char** argv, const char* title = nullptr);
