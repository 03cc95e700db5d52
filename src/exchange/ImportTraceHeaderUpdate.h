// The completion of the trace headers of a profile just imported, as the
// import dialog's "update traceheaders/gps coordinates" group chose it: the
// positions from the file header, the grid conversion, the antenna offset of
// the channel and the distances along the recorded path. Each stage rewrites
// the profile whole or leaves it as it was; a stage that fails sets the
// flag, which the import reports as its own failure.
#pragma once
#include "exchange/ImportRun.h"

#include <functional>

// Sets ImportEngineHooks.UpdateTraceHeadersFromGps.
void ConnectImportTraceHeaderUpdate();

// The update of ProjectTree.ImportDataFileName (header globals = its own).
void UpdateTraceHeadersFromGps(bool& failed);

// Set by a failed update of any profile of the run; cleared at its start.
struct TImportTraceHeaderUpdateState {
  bool Failed = false;
  // The single GPS file of a run ("GPSReadFromoneSingleFile"), asked for on
  // its first instrument file as the modal "OpenGPSDialog1".
  TImportOpenDialog OpenGPSDialog1;
};
inline TImportTraceHeaderUpdateState ImportTraceHeaderUpdate;

struct TImportTraceHeaderUpdateHooks {
  // Production: runs a file dialog on ImportTraceHeaderUpdate.OpenGPSDialog1
  // and returns the modal result; unset: cancelled.
  std::function<int()> ExecuteOpenGpsDialog;
};
inline TImportTraceHeaderUpdateHooks ImportTraceHeaderUpdateHooks;
