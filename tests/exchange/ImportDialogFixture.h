// The import dialog's tests (its form, its options and its run): the reset
// of every unit the dialog reads or writes, and a temporary project folder.
#pragma once
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportOptions.h"
#include "exchange/ImportRun.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "shell/StartupState.h"
#include "support/TempDir.h"

#include <filesystem>
#include <initializer_list>

namespace importdialogtest {

// Every global the dialog, its options and its run share, back to its
// start-up state; the dialogs answered from the queue.
inline void ResetImportDialogGlobals() {
  platform::Dialogs::Reset();
  Settings = TSettings{};
  Header = THeaderGlobals{};
  ImportSettings = TImportSettings{};
  StartupState = TStartupGlobals{};
  ProjectNameInputs = TProjectNameInputs{};
  DataImportControls = TDataImportControls{};
  ImportDialogHooks = TImportDialogHooks{};
  ImportRunState = TImportRunGlobals{};
  ImportRunHooks = TImportRunHooks{};
}

// Makes dir the current project with the given sub-folders.
inline void MakeProject(const testsupport::TempDir& dir, std::initializer_list<const char*> folders) {
  Settings.ProjectDirectory = dir.str();
  for (const char* f : folders)
    std::filesystem::create_directories(dir.path() / f);
}

} // namespace importdialogtest
