// Choosing an item of a combo box the way a user does: a click on the box
// (on its text when it is editable) opens the list, the keys move to the
// item and Return takes it. The list ignores a mouse release for a moment
// after it opens, so the item is reached by keys rather than a second click.
#pragma once
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace widgettest {

// Opens the list with a click; false when no list came up.
inline bool ClickOpensList(QComboBox* box) {
  QWidget* target = box->isEditable() ? static_cast<QWidget*>(box->lineEdit()) : box;
  QTest::mouseClick(target, Qt::LeftButton);
  return box->view()->isVisible();
}

// Chooses the item with this text; false when the list did not open or has
// no such item (the list is closed again then).
inline bool ChooseFromList(QComboBox* box, const QString& text) {
  if (!ClickOpensList(box)) return false;
  QAbstractItemView* view = box->view();
  const int row = box->findText(text, Qt::MatchExactly);
  if (row < 0) {
    box->hidePopup();
    return false;
  }
  QTest::keyClick(view, Qt::Key_Home);
  for (int i = 0; i < row; ++i)
    QTest::keyClick(view, Qt::Key_Down);
  QTest::keyClick(view, Qt::Key_Return);
  return !view->isVisible();
}

} // namespace widgettest
