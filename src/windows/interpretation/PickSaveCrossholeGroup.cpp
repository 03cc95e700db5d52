// The pick-save dialog in the crosshole layout: the two-format choice that
// takes the place of the format list, and "view graph", which shows the
// velocity-depth curve of a tomography save in the single-chart window.
#include "windows/interpretation/PickSaveForm.h"

#include "interpretation/PickSaveDialog.h"
#include "model/Settings.h"
#include "windows/analysis2d/SingleChartForm.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <initializer_list>

// Creates the controls only; ConnectCrossholeControls needs them to exist and so has to run later.
void TPickSave::BuildCrossholeControls(QBoxLayout* main, QLayout* column) {
  Crosshole_FormatGroupBox = new QGroupBox("format", this);
  Crosshole_FormatGroupBox->setObjectName("Crosshole_FormatGroupBox");
  auto* items = new QVBoxLayout(Crosshole_FormatGroupBox);
  Crosshole_FormatGroup = new QButtonGroup(this);
  Crosshole_FormatGroup->setObjectName("Crosshole_FormatGroup");
  int id = 0;
  // The id is at once the button's id, its index in CrossholeFormatItems and the value kept in
  // CrossholeFormatIndex: 0 for tomography, 1 for the other format.
  for (const char* caption : {"ASCII-3D tomography", "Korvex Win"}) {
    auto* item = new QRadioButton(caption, Crosshole_FormatGroupBox);
    item->setObjectName(QString("Crosshole_FormatGroupItem%1").arg(id));
    Crosshole_FormatGroup->addButton(item, id);
    CrossholeFormatItems[static_cast<std::size_t>(id++)] = item;
    items->addWidget(item);
  }
  main->insertWidget(1, Crosshole_FormatGroupBox);
  ViewGraph = new QCheckBox("view graph", this);
  ViewGraph->setObjectName("ViewGraph");
  column->addWidget(ViewGraph);
}

void TPickSave::ConnectCrossholeControls() {
  connect(Crosshole_FormatGroup, &QButtonGroup::idClicked, this,
          [this](int id) { Crosshole_FormatGroupClick(id); });
  // Listens to clicked, so the setChecked in SyncCrossholeControls does not write back into the
  // controls.
  connect(ViewGraph, &QCheckBox::clicked, this, [](bool on) { PickSaveControls.ViewGraph = on; });
  // The hook keeps a pointer to this dialog and may be called only while the dialog exists.
  PickSaveHooks.ShowVelocityDepth = [this](const std::vector<float>& velocities,
                                           const std::vector<float>& depths) {
    TSingleChartForm* chart = SingleChartForm(this);
    chart->FormShow(TSingleChartSender::SavePick);
    chart->show();
    // The range runs to the last velocity, 0 to 4 for five values, so there must be at least as
    // many depths.
    chart->ShowSingleChart02(0, static_cast<int>(velocities.size()) - 1, velocities, depths, "velocity depth",
                             false);
  };
}

// The index is stored first because the sync that follows reads it from there.
void TPickSave::Crosshole_FormatGroupClick(int index) {
  PickSaveControls.CrossholeFormatIndex = index;
  UpdatePickSaveFileLabel();
  SyncControls();
}

// Runs last in SyncControls: in the crosshole layout only the choice's own
// controls stay.
void TPickSave::SyncCrossholeControls() {
  const bool crosshole = Settings.CrossholeLayout;
  FormatGroupBox->setVisible(!crosshole);
  Crosshole_FormatGroupBox->setVisible(crosshole);
  // Hidden up front so that the normal layout, which returns next, never shows it.
  ViewGraph->setVisible(false);
  if (!crosshole) return;
  const auto& c = PickSaveControls;
  // Every index but 1 counts as tomography, so an unset one still selects a button.
  const bool tomography = c.CrossholeFormatIndex != 1;
  CrossholeFormatItems[tomography ? 0 : 1]->setChecked(true);
  ViewGraph->setChecked(c.ViewGraph);
  // Everything is hidden first, including the Korvex group and the backup box, which the last
  // lines show again for that format. Moving those lines above the loop would lose them.
  for (QWidget* w : std::initializer_list<QWidget*>{
           KorvexGroupBox, ColumsGroupBox, Ascii_FreeFormat_GroupBox, SeparatorGroupBox, AsciiPanel,
           KMLGroupBox, KMLDepthGroupBox, DXFGroupBox, TomographyGroupBox, VelmorGroupBox, VMMigGroupBox,
           VmMigOutputPath, SetOutputPath, BackupFile})
    w->setVisible(false);
  FileNameEdit->setEnabled(true);
  FileNameLabel->setEnabled(true);
  ViewGraph->setVisible(tomography);
  KorvexGroupBox->setVisible(!tomography);
  BackupFile->setVisible(!tomography);
}
