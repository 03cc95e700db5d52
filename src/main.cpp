// Program entry of Korvex2DLite.
#include "shell/ProgramEntry.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
