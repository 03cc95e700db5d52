// Program entry of korvexw: the full layout, with the module menu and the
// module buttons of the main window.
#include "app/ProgramEntry.h"

int main(int argc, char** argv) { return RunProgram(argc, argv, kFullLayoutTitle); }
