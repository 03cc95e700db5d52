// "check rays" of the tomography panel: before or after an inversion, the
// straight source-receiver distance and the apparent velocity of every ray
// of the tomography data file go into MODEL/CHECKRAY.REP
// (traveltimes/CheckRayReport), which the window lists until "close".
#include "windows/modelling/ModellingTomographyPanel.h"

#include "model/Settings.h"
#include "modelling/ModelRecord.h"
#include "platform/Paths.h"
#include "traveltimes/CheckRayReport.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingRayPanel.h"
#include "windows/shell/ReportList.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

void TModellingTomographyPanel::BuildCheckRaysControls(QWidget* parent, QGridLayout* grid, int& row) {
  CheckRaysButton = new QPushButton("check rays", parent);
  CheckRaysButton->setObjectName("CheckRaysButton");
  grid->addWidget(CheckRaysButton, row++, 0, 1, 2);
  // The report list spans the window, above the model: its lines are wider
  // than the panel.
  ListBox1 = new QListWidget(form_);
  ListBox1->setObjectName("ListBox1");
  ExitListBox1 = new QPushButton("close", form_);
  ExitListBox1->setObjectName("ExitListBox1");
  if (auto* box = qobject_cast<QBoxLayout*>(form_->layout())) {
    box->addWidget(ListBox1);
    box->addWidget(ExitListBox1, 0, Qt::AlignLeft);
  }
  ListBox1->hide();
  ExitListBox1->hide();
  connect(CheckRaysButton, &QPushButton::clicked, this, [this] { CheckRaysButtonClick(); });
  connect(ExitListBox1, &QPushButton::clicked, this, [this] { ExitListBox1Click(); });
}

void TModellingTomographyPanel::CheckRaysButtonClick() {
  TCheckRayOptions o;
  o.ThreeD = Tomo3DCheck->isChecked();
  const TModellingRayPanel* ray = RayPanel();
  o.YAsDepth = !o.ThreeD && ray && ray->SecCoordBox->currentIndex() == 0;
  o.WaveCode = EnsureModelData().WaveCode;
  o.DistanceUnit = Settings.DefaultDistanceUnitText;
  const std::string report = platform::JoinPath(Settings.ProjectDirectory, "MODEL/CHECKRAY.REP");
  TCheckRayReport r;
  // A data file that cannot be read gives no report and no message.
  if (!WriteCheckRayReport(TomographyDataFileName, report, o, r)) return;
  ShowAsciiFileInList(report, ListBox1, ExitListBox1);
}

void TModellingTomographyPanel::ExitListBox1Click() {
  ListBox1->clear();
  ListBox1->hide();
  ExitListBox1->hide();
}
