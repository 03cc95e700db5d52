/*
 * Lets the user edit an eight by two table of texts in a modal grid. FormShow fills the widget
 * from FillGainValuesGrid, and must run before the modal loop starts. "END" collects the cells
 * into a fresh grid and passes it to ReadGainValuesGrid before accepting, while "CANCEL" rejects
 * without reading any cell.
 */
#include "windows/geometry/GainValuesForm.h"

#include "geometry/GainValues.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/OwnedModalRun.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using platform::AnsiToQString;
using platform::QStringToAnsi;

TGainValuesMenu::TGainValuesMenu(QWidget* parent) : TShellForm("GainValuesMenu", "GainValues", parent) {
  auto* layout = new QVBoxLayout(this);
  // The fixed first row and column are the grid's headers.
  GainValuesGrid = MakeNamed<QTableWidget>(this, "GainValuesGrid");
  GainValuesGrid->setRowCount(8);
  GainValuesGrid->setColumnCount(2);
  layout->addWidget(GainValuesGrid);
  auto* row = new QHBoxLayout;
  EndGainValues = MakeNamed<QPushButton>(this, "EndGainValues");
  EndGainValues->setText("END");
  CancelGainValues = MakeNamed<QPushButton>(this, "CancelGainValues");
  CancelGainValues->setText("CANCEL");
  row->addWidget(EndGainValues);
  row->addWidget(CancelGainValues);
  layout->addLayout(row);
  connect(EndGainValues, &QPushButton::clicked, this, [this] { EndGainValuesClick(); });
  connect(CancelGainValues, &QPushButton::clicked, this, [this] { reject(); });
}

void TGainValuesMenu::FormShow() {
  const TGainValuesGrid g = FillGainValuesGrid();
  GainValuesGrid->setHorizontalHeaderLabels({AnsiToQString(g[0][1]), AnsiToQString(g[0][2])});
  QStringList rows;
  // Row 0 and column 0 of g are captions, so g[r][c] belongs to table cell (r - 1, c - 1): g[8][2]
  // lands in row 7, column 1. The table owns its items and deletes the one that setItem replaces.
  for (std::size_t r = 1; r <= 8; ++r) {
    rows << AnsiToQString(g[r][0]);
    for (int c = 1; c <= 2; ++c)
      GainValuesGrid->setItem(static_cast<int>(r) - 1, c - 1,
                              new QTableWidgetItem(AnsiToQString(g[r][static_cast<std::size_t>(c)])));
  }
  GainValuesGrid->setVerticalHeaderLabels(rows);
}

void TGainValuesMenu::EndGainValuesClick() {
  TGainValuesGrid g; // every cell an empty string
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 2; ++c) {
      // A table cell without an item yields null here and is taken as an empty text.
      const QTableWidgetItem* item = GainValuesGrid->item(r - 1, c - 1);
      g[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = item ? QStringToAnsi(item->text()) : "";
    }
  ReadGainValuesGrid(g);
  accept();
}

void ShowGainValuesMenu(QWidget* owner) {
  auto* form = new TGainValuesMenu(owner);
  form->FormShow();
  platform::RunOwnedModal("GainValuesMenu", form);
}
