// The CMP panel's ensemble list: "use ensemble list" shows the check-list of
// every ensemble of the chosen sorting over box 1, with "save", "load",
// "view", "clear" and "take over"; the ticks choose the ensembles that
// "view", the stacks and "velocity analysis" take.
#include "velocity/CmpPanel.h"
#include "geometry/CmpGeometry.h"
#include "platform/QtValues.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolButton>

// Builds the hidden box with the check-list and its buttons, and keeps the list and
// CmpPanel.EnsembleTicks in step. Row i of the list belongs to element i of the ticks, which is
// ensemble i + 1. A tick set by the user goes from the list into the vector through itemChanged.
// Code that changes the vector as a whole, as "load" and "take over" do, must call
// SyncEnsembleListTicks afterwards to bring the list up to date. A refill starts again with no
// ensemble ticked.
void TDataAnalysis::BuildCmpEnsembleList() {
  auto* box = new QGroupBox("ensemble list", this);
  box->setObjectName("CMPVelocityEnsembleListGroupBox");
  CMPVelocityEnsembleListGroupBox = box;
  auto* rows = new QVBoxLayout(box);
  rows->setContentsMargins(4, 4, 4, 4);
  CMPVelocityEnsembleList = new QListWidget(box);
  CMPVelocityEnsembleList->setObjectName("CMPVelocityEnsembleList");
  rows->addWidget(CMPVelocityEnsembleList);
  auto* buttons = new QHBoxLayout;
  rows->addLayout(buttons);
  const auto button = [&](const char* name, const char* caption) {
    auto* b = new QToolButton(box);
    b->setObjectName(name);
    b->setText(caption);
    buttons->addWidget(b);
    return b;
  };
  CMPVelocityEnsembleListSave = button("CMPVelocityEnsembleListSave", "save");
  CMPVelocityEnsembleListLoad = button("CMPVelocityEnsembleListLoad", "load");
  CMPVelocityEnsembleListView = button("CMPVelocityEnsembleListView", "view");
  CMPVelocityEnsembleListClear = button("CMPVelocityEnsembleListClear", "clear");
  CMPVelocityEnsembleListTakeOver = button("CMPVelocityEnsembleListTakeOver", "take over");
  box->resize(280, 220);
  box->hide();

  connect(CMPVelocityEnsembleList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const int row = CMPVelocityEnsembleList->row(item);
    std::vector<bool>& ticks = CmpPanel.EnsembleTicks;
    if (row >= 0 && static_cast<std::size_t>(row) < ticks.size())
      ticks[static_cast<std::size_t>(row)] = item->checkState() == Qt::Checked;
  });
  connect(CMPVelocityEnsembleListSave, &QToolButton::clicked, this,
          [] { SaveEnsembleList(CmpPanel.Sorting, CmpPanel.EnsembleTicks); });
  // The file is read into the tick vector, not into the list, so the rows have to be synchronised
  // afterwards.
  connect(CMPVelocityEnsembleListLoad, &QToolButton::clicked, this, [this] {
    LoadEnsembleList(CmpPanel.Sorting, CmpPanel.EnsembleTicks);
    SyncEnsembleListTicks();
  });
  connect(CMPVelocityEnsembleListView, &QToolButton::clicked, this, [this] { ShowCMPClick(true); });
  connect(CMPVelocityEnsembleListClear, &QToolButton::clicked, this, [this] { GenerateCMPVelocityEnsembleList(); });
  // The refill comes first and drops the old ticks, so the range of first, last and step ensemble
  // is laid on an empty list. If the panel's texts cannot be converted, the list stays unticked.
  connect(CMPVelocityEnsembleListTakeOver, &QToolButton::clicked, this, [this] {
    GenerateCMPVelocityEnsembleList();
    if (!CMPConvertTextToInput()) return;
    const TCmpPanelGlobals& p = CmpPanel;
    TakeOverEnsembleRange(CmpPanel.EnsembleTicks, p.CmpFirstEnsemble, p.CmpLastEnsemble, p.CmpEnsembleStep);
    SyncEnsembleListTicks();
  });
}

void TDataAnalysis::CMPVelocityUseEnsembleListClick() {
  const bool shown = CMPVelocityUseEnsembleList->isChecked();
  const bool wasShown = CMPVelocityEnsembleListGroupBox->isVisibleTo(this);
  CMPVelocityEnsembleListGroupBox->setVisible(shown);
  // The list is refilled just on the change from hidden to shown, and that drops earlier ticks.
  // Hiding the box leaves the ticks in CmpPanel as they are.
  if (shown && !wasShown) {
    PlaceCmpOverlays();
    CMPVelocityEnsembleListGroupBox->raise();
    GenerateCMPVelocityEnsembleList();
  }
}

void TDataAnalysis::GenerateCMPVelocityEnsembleList() {
  const std::int32_t sorting = CmpPanel.Sorting;
  const TSortNumberRange r = SortingRange(sorting, CmpGeometry);
  // Without a sorting the list is empty, and a negative highest number counts as none. A highest
  // number of 12 gives 12 unticked rows, with ensemble 1 in row 0.
  const std::int32_t count = sorting == kNoSorting ? 0 : std::max(r.Highest, 0);
  CmpPanel.EnsembleTicks.assign(static_cast<std::size_t>(count), false);
  const QSignalBlocker quiet(CMPVelocityEnsembleList);
  CMPVelocityEnsembleList->clear();
  for (std::int32_t n = 1; n <= count; ++n) {
    auto* item = new QListWidgetItem(platform::AnsiToQString(EnsembleListEntryText(sorting, n)));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    CMPVelocityEnsembleList->addItem(item);
  }
}

void TDataAnalysis::SyncEnsembleListTicks() {
  // setCheckState on a listed item emits itemChanged, whose handler would write into the very
  // vector being read here.
  const QSignalBlocker quiet(CMPVelocityEnsembleList);
  const std::vector<bool>& ticks = CmpPanel.EnsembleTicks;
  for (int i = 0; i < CMPVelocityEnsembleList->count(); ++i) {
    // A row beyond the end of the vector is shown unticked instead of reading past it.
    const bool on = static_cast<std::size_t>(i) < ticks.size() && ticks[static_cast<std::size_t>(i)];
    CMPVelocityEnsembleList->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
}
