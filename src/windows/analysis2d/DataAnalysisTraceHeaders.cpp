// The 2D window's items that open the trace-header windows on its primary
// profile.
#include "windows/analysis2d/DataAnalysisForm.h"

#include "datafile/FileHeader.h"
#include "geometry/CmpGeometry.h"
#include "geometry/TraceHeaderUpdate.h"
#include "platform/Dialogs.h"
#include "windows/geometry/TraceHeaderForm.h"
#include "windows/geometry/TraceHeaderTabellaForm.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QToolButton>

// Adds two File menu entries ahead of printer1 and a checkable button on Panel1, and carries out
// their commands. Each command first checks that Header.DataFileNames[1] names a file. The two
// that use the shared Windows.TraceHeaderForm pass that name on in
// TraceHeaderWindow.InputDataFileName before they call its FormShow, and whichever runs first
// creates the form. The single-trace button also needs CmpGeometry to match the file, so it may
// read the geometry before it opens the form.
void TDataAnalysis::BuildTraceHeaderCommands() {
  TraceHeaderMenu1 = new QAction("TraceHeaderMenu", File1);
  TraceHeaderMenu1->setObjectName("TraceHeaderMenu1");
  File1->insertAction(printer1, TraceHeaderMenu1);
  connect(TraceHeaderMenu1, &QAction::triggered, this, [this] { TraceHeaderMenu1Click(); });
  TraceHeaderTabella1 = new QAction("TraceHeaderTabella", File1);
  TraceHeaderTabella1->setObjectName("TraceHeaderTabella1");
  File1->insertAction(printer1, TraceHeaderTabella1);
  connect(TraceHeaderTabella1, &QAction::triggered, this, [this] { TraceHeaderTabella1Click(); });
  ShowSingleTrace = new QToolButton(Panel1);
  ShowSingleTrace->setObjectName("ShowSingleTrace");
  ShowSingleTrace->setText("edit single traces");
  ShowSingleTrace->setCheckable(true);
  auto* row = static_cast<QBoxLayout*>(Panel1->layout());
  // Index count - 1 puts the button in front of the layout's last item: with five items it goes in
  // at index 4 and the last one moves to 5. The cast above requires Panel1 to have a box layout.
  row->insertWidget(row->count() - 1, ShowSingleTrace);
  connect(ShowSingleTrace, &QToolButton::toggled, this, [this](bool down) { ShowSingleTraceClick(down); });
}

void TDataAnalysis::ShowSingleTraceClick(bool down) {
  if (!down) {
    if (Windows.TraceHeaderForm && Windows.TraceHeaderForm->isVisible()) Windows.TraceHeaderForm->close();
    return;
  }
  const std::string& file = Header.DataFileNames[1];
  if (file.empty()) {
    platform::ShowError("no file loaded");
    // Without the blocker, unchecking would emit toggled and run this method again with down
    // false, which closes a trace-header form that is already visible.
    const QSignalBlocker block(ShowSingleTrace);
    ShowSingleTrace->setChecked(false);
    return;
  }
  TraceHeaderWindow.InputDataFileName = file;
  // The geometry of another profile (or none yet) is read from the trace
  // headers; edits of this profile's geometry are kept.
  if (CmpGeometry.DataFile != file || CmpGeometry.Count() != Header.TraceCount) {
    bool handled = false;
    if (!ReadGeometryFromTraceHeaders(file, CmpGeometry, &handled)) {
      // The general message appears only if the reader has not set handled.
      if (!handled) platform::ShowError("error during opening input file " + file);
      const QSignalBlocker block(ShowSingleTrace);
      ShowSingleTrace->setChecked(false);
      return;
    }
    // Only a freshly read geometry is numbered here; one that is kept keeps the numbers it has.
    CreateCmpSortNumbers(CmpGeometry, Header.CmpBinSize, Header.OffsetBinSize);
  }
  if (!Windows.TraceHeaderForm) Windows.TraceHeaderForm = new TTraceHeaderForm(this);
  Windows.TraceHeaderForm->show();
  Windows.TraceHeaderForm->FormShow(false, true);
  Windows.TraceHeaderForm->raise();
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
