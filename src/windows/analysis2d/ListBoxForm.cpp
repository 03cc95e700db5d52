/*
 * Shows lines of text in a list window that opens in the middle of the primary screen. Each
 * filling replaces the lines before it.
 */
#include "windows/analysis2d/ListBoxForm.h"

#include "platform/QtValues.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

TListBoxForm::TListBoxForm(QWidget* parent) : TShellForm("ListBoxForm", "ListBoxForm", parent) {
  setWindowFlag(Qt::Tool);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  layout->addWidget(ListBox1);
  resize(590, 356);
  // Without a screen the position is left to the system. Otherwise the window's own centre is
  // subtracted, since move sets the top left corner.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TListBoxForm::FormClose() { ListBox1->clear(); }

void TListBoxForm::SetLines(const std::vector<std::string>& lines) {
  ListBox1->clear();
  for (const std::string& line : lines)
    ListBox1->addItem(platform::AnsiToQString(line));
}

void TListBoxForm::ShowLines(const std::vector<std::string>& lines) {
  SetLines(lines);
  show();
}
