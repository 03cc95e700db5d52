/*
 * One pass over the items answers both questions a parent layout asks: without applying, it gives
 * the height for a width; with applying, it places the items. The reported height therefore
 * matches the rows that are then laid out, as long as item sizes and margins stay the same between
 * the two calls.
 */
#include "platform/widgets/WrappingRowLayout.h"

#include <QWidget>
#include <algorithm>

namespace platform {

namespace {

bool TakesPart(QLayoutItem* item) {
  return item != nullptr && item->spacerItem() == nullptr && !item->isEmpty();
}

} // namespace

int TWrappingRowLayout::heightForWidth(int width) const { return Arrange(QRect(0, 0, width, 0), false); }

QSize TWrappingRowLayout::minimumSize() const {
  // As narrow as the widest single item: everything else wraps.
  QSize widest(0, 0);
  for (int i = 0; i < count(); ++i) {
    QLayoutItem* item = itemAt(i);
    if (TakesPart(item)) widest = widest.expandedTo(item->minimumSize());
  }
  const QMargins m = contentsMargins();
  return widest + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void TWrappingRowLayout::setGeometry(const QRect& rect) {
  // The box layout's own placing is skipped on purpose: it would squeeze the
  // buttons into one row.
  QLayout::setGeometry(rect);
  Arrange(rect, true);
}

int TWrappingRowLayout::Arrange(const QRect& rect, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.marginsRemoved(m);
  const int gap = std::max(0, spacing());
  int x = area.x();
  int y = area.y();
  int rowHeight = 0;
  for (int i = 0; i < count(); ++i) {
    QLayoutItem* item = itemAt(i);
    if (!TakesPart(item)) continue;
    const QSize size = item->sizeHint().boundedTo(item->maximumSize()).expandedTo(item->minimumSize());
    // QRect::right() is x + width - 1, hence the + 1: in an area from 0 with width 100, an item
    // ending at exactly 100 still fits. The first item of a row is placed however wide it is, so
    // no empty row arises.
    if (x > area.x() && x + size.width() > area.right() + 1) {
      x = area.x();
      y += rowHeight + gap;
      rowHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), size));
    x += size.width() + gap;
    rowHeight = std::max(rowHeight, size.height());
  }
  return y + rowHeight - rect.y() + m.bottom();
}

} // namespace platform
