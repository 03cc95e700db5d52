// View > "gps map" of the 2D window: the web map shows the window's lines,
// follows the shown part of the primary line and draws the current picks
// ("#" in the window).
#include "windows/analysis2d/DataAnalysisForm.h"

#include "analysis2d/BoxLayout.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/WindowCommands.h"
#include "geometry/WebMap.h"
#include "windows/geometry/GPSMapForm.h"

#include <QAction>
#include <QMenu>

namespace {

bool GpsMapShown() { return Windows.GPSMapForm && Windows.GPSMapForm->isVisible(); }

} // namespace

void TDataAnalysis::BuildGpsMapCommands() {
  gpsmap1 = new QAction("gps map", View1);
  gpsmap1->setObjectName("gpsmap1");
  gpsmap1->setCheckable(true);
  View1->insertAction(ProcessingFlow1, gpsmap1);
  connect(gpsmap1, &QAction::triggered, this, [this] { gpsmap1Click(); });
  // The hooks reach the map through the registry: they hold on to neither
  // the map nor this window.
  WindowCommandHooks.ViewPicksOnGpsMap = [] {
    if (GpsMapShown()) Windows.GPSMapForm->ViewPicks();
  };
  BoxLayoutServices.ResetGpsMapPosition = [] {
    if (GpsMapShown()) Windows.GPSMapForm->ResetPosition(true);
  };
}

void TDataAnalysis::gpsmap1Click() {
  DataAnalysisState.Controls.gpsmap1 = gpsmap1->isChecked();
  if (!gpsmap1->isChecked()) {
    if (Windows.GPSMapForm) Windows.GPSMapForm->close();
    return;
  }
  if (!Windows.GPSMapForm) Windows.GPSMapForm = new TGPSMapForm(this);
  TGPSMapForm* map = Windows.GPSMapForm;
  // The map may be another window's and outlive this one (the crosshole
  // testing replaces the 2D window): its close then finds no window here.
  const QPointer<TDataAnalysis> self(this);
  map->OnClosed = [self] {
    if (!self) return;
    self->gpsmap1->setChecked(false);
    DataAnalysisState.Controls.gpsmap1 = false;
  };
  map->show();
  if (!map->FormShow(kWebMapModeLines)) {
    map->close();
    gpsmap1->setChecked(false);
    DataAnalysisState.Controls.gpsmap1 = false;
  }
}
