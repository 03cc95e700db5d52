#pragma once
// A tool row that wraps onto further rows when the window is narrower than
// its buttons. Windows add their buttons to one row from many places, so it
// stays a QHBoxLayout for them (insertWidget, count, addStretch keep working);
// only the placing changes: items flow left to right and start a new row
// when the next one would pass the right edge. Stretches are left out of the
// flow, hidden widgets take no room.
#include <QHBoxLayout>

namespace platform {

class TWrappingRowLayout : public QHBoxLayout {
public:
  using QHBoxLayout::QHBoxLayout;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

private:
  // Places (or, with apply false, only measures) the items inside rect and
  // returns the height they take, margins included.
  int Arrange(const QRect& rect, bool apply) const;
};

} // namespace platform
