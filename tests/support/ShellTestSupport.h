// A clean start-up state for the tests of the program's start, main window
// and dialogs: the program "lives" in a temporary folder, the title is
// chosen by the test, the end of the program is recorded instead of ending
// the test, and the working folder and every global touched are restored.
#pragma once
#include "datafile/FileHeader.h"
#include "graphics/Palettes.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "shell/StartupState.h"
#include "support/TempDir.h"
#include "windows/shell/MainWindow.h"
#include "windows/shell/WindowRegistry.h"

#include <string>
#include <vector>

namespace testsupport {

class ShellEnvironment {
public:
  explicit ShellEnvironment(const std::string& title = "Korvex2DLite") : cwd_(platform::CurrentDirectory()) {
    ResetGlobals();
    StartupState.ProgramFilePath = dir.file("korvex2dlite");
    StartupState.ApplicationTitle = title;
    Windows.OnTerminate = [this](int code) { ExitCodes.push_back(code); };
  }
  ~ShellEnvironment() {
    DestroyStartupWindows();
    platform::SetCurrentDirectory(cwd_);
    ResetGlobals();
  }
  ShellEnvironment(const ShellEnvironment&) = delete;
  ShellEnvironment& operator=(const ShellEnvironment&) = delete;

  std::string Program() const { return dir.str(); }
  std::string File(const std::string& name) const { return dir.file(name); }

  TempDir dir;
  std::vector<int> ExitCodes;

private:
  static void ResetGlobals() {
    platform::Dialogs::Reset();
    Windows = TWindowRegistry{};
    Settings = TSettings{};
    platform::SetDecimalSeparator('.');
    Header = THeaderGlobals{};
    PlotSettings = TPlotSettings{};
    Palettes = TPaletteGlobals{};
    StartupState = TStartupGlobals{};
    MainWindowState = TMainWindowGlobals{};
    ProcessingStatus.CancelRequested = false;
  }

  std::string cwd_;
};

} // namespace testsupport
