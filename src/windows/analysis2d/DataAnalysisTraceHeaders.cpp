// The 2D window's items that open the trace-header windows on its primary
// profile.
#include "windows/analysis2d/DataAnalysisForm.h"

#include "datafile/FileHeader.h"
#include "geometry/TraceHeaderUpdate.h"
#include "platform/Dialogs.h"
#include "windows/geometry/TraceHeaderForm.h"

#include <QAction>
#include <QMenu>

void TDataAnalysis::BuildTraceHeaderCommands() {
  TraceHeaderMenu1 = new QAction("TraceHeaderMenu", File1);
  TraceHeaderMenu1->setObjectName("TraceHeaderMenu1");
  File1->insertAction(printer1, TraceHeaderMenu1);
  connect(TraceHeaderMenu1, &QAction::triggered, this, [this] { TraceHeaderMenu1Click(); });
}

void TDataAnalysis::TraceHeaderMenu1Click() {
  TraceHeaderWindow.InputDataFileName = Header.DataFileNames[1];
  if (TraceHeaderWindow.InputDataFileName.empty()) {
    platform::ShowError("no file loaded");
    return;
  }
  if (!Windows.TraceHeaderForm) Windows.TraceHeaderForm = new TTraceHeaderForm(this);
  Windows.TraceHeaderForm->show();
  Windows.TraceHeaderForm->FormShow();
}
