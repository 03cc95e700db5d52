// The 2D window's "Edit se&veral FileHeaders": the project file-header
// table, shown modally; afterwards the primary profile is shown again with
// what the table may have saved into its parameter file.
#include "windows/analysis2d/DataAnalysisForm.h"

#include "datafile/FileHeader.h"
#include "windows/geometry/ProjectFileHeadersForm.h"

#include <QAction>

void TDataAnalysis::BuildProjectFileHeadersCommands() {
  connect(ProjectFileHeaders1, &QAction::triggered, this, [this] { ProjectFileHeaders1Click(); });
}

void TDataAnalysis::ProjectFileHeaders1Click() { RunProjectFileHeaders(this); }
