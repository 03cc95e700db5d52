// Start-up of the program: creates the application, runs it, returns the
// exit code.
#pragma once

int RunProgram(int argc, char** argv);
