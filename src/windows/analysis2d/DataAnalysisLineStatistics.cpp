// The 2D window's Analysis > "2D-lines statistics": opens the project
// statistics window, in which the user loads the lines to compare.
#include "windows/analysis2d/DataAnalysisForm.h"

#include "windows/geometry/LineStatisticsForm.h"

#include <QAction>
#include <QMenu>

void TDataAnalysis::BuildLineStatisticsCommands() {
  N2Dlinesstatistics1 = new QAction("2D-lines statistics", Analysis1);
  N2Dlinesstatistics1->setObjectName("N2Dlinesstatistics1");
  Analysis1->addAction(N2Dlinesstatistics1);
  connect(N2Dlinesstatistics1, &QAction::triggered, this, [this] { N2Dlinesstatistics1Click(); });
}

void TDataAnalysis::N2Dlinesstatistics1Click() {
  TProjectStatisticsForm* form = ProjectStatisticsForm(this);
  form->show();
  form->raise();
  form->FormShow();
}
