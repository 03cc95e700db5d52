// A temporary project for import runs: ROHDATA for the profiles, ORIGINAL
// for the instrument files, and every unit the engine uses reset to the
// defaults the import tests (and the fuzz targets) start from.
#pragma once
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportHeaderCompletion.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "shell/StartupState.h"
#include "support/SyntheticProfile.h"

#include <filesystem>

namespace importtest {

inline void ResetImportProject(const std::filesystem::path& dir) {
  testsupport::ResetProfileGlobals();
  ConversionRun = TConversionRun{};
  ImportSettings = TImportSettings{};
  ImportEngineHooks = TImportEngineHooks{};
  ImportCompletionHooks = TImportCompletionHooks{};
  StartupState.ConversionSequence = "no";
  StartupState.ImportCaller = 0;
  ProjectTree = TProjectTreeGlobals{};
  ProjectNameInputs = TProjectNameInputs{};
  ProcessingStatus = TProcessingStatusChannel{};
  StepGlobals = TStepGlobals{};
  std::filesystem::create_directories(dir / "ROHDATA");
  std::filesystem::create_directories(dir / "ORIGINAL");
  Settings.ProjectDirectory = dir.string();
  Settings.ImportDirectory = (dir / "ORIGINAL").string();
  ProjectTree.RawDataDirectory = (dir / "ROHDATA").string();
  Header.FileNameSpecification = "original name";
  Header.DataFormatCode = 3;
  Header.TimeDimension = "ns";
  Header.DistanceDimension = "METER";
  Header.SamplesPerTrace = 4;
  Header.TimeIncrement = 0.5f;
  Header.XStart = 0;
  Header.XEnd = 10;
  Settings.FreeFileHeaderSize = 0;
  Settings.FreeTraceHeaderSize = 0;
  ImportSettings.CheckExistingFiles = false;
}

} // namespace importtest
