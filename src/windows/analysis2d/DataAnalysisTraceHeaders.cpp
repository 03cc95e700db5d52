// The 2D window's items that open the trace-header windows on its primary
// profile.
#include "windows/analysis2d/DataAnalysisForm.h"

#include "datafile/FileHeader.h"
#include "geometry/TraceHeaderUpdate.h"
#include "platform/Dialogs.h"
#include "windows/geometry/TraceHeaderForm.h"
#include "windows/geometry/TraceHeaderTabellaForm.h"

#include <QAction>
#include <QMenu>

void TDataAnalysis::BuildTraceHeaderCommands() {
  TraceHeaderMenu1 = new QAction("TraceHeaderMenu", File1);
  TraceHeaderMenu1->setObjectName("TraceHeaderMenu1");
  File1->insertAction(printer1, TraceHeaderMenu1);
  connect(TraceHeaderMenu1, &QAction::triggered, this, [this] { TraceHeaderMenu1Click(); });
  TraceHeaderTabella1 = new QAction("TraceHeaderTabella", File1);
  TraceHeaderTabella1->setObjectName("TraceHeaderTabella1");
  File1->insertAction(printer1, TraceHeaderTabella1);
  connect(TraceHeaderTabella1, &QAction::triggered, this, [this] { TraceHeaderTabella1Click(); });
}

void TDataAnalysis::TraceHeaderTabella1Click() {
  if (Header.DataFileNames[1].empty()) {
    platform::ShowError("no file loaded");
    return;
  }
  OpenTraceHeaderTable(this, 2, true, false);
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
