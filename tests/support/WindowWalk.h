// The walk through every window and panel a layout of the program offers:
// the module windows made through the main window's buttons, the panels
// their buttons, tabs and menu items show, the dialogs made for one modal
// run, with small lines, a 3D file and a line set in the program's
// temporary folder. The dead-control test checks the controls at each
// state the walk reaches; the random-use soak starts from where it ends.
#pragma once
#include "support/ShellTestSupport.h"

#include <functional>
#include <set>
#include <string>

namespace testsupport {

// Runs in env after CreateStartupWindows(); atEachState is called at every
// state of the windows the walk reaches; opened collects the names of the
// windows and modes it opened.
void WalkEveryWindow(ShellEnvironment& env, std::set<std::string>& opened, const std::function<void()>& atEachState);

} // namespace testsupport
