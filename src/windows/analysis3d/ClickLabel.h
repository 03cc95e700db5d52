// A caption that acts like the button beside it: a left click released over
// the label (while it is enabled) emits clicked, as a button's does.
#pragma once
#include <QLabel>

class TClickLabel : public QLabel {
  Q_OBJECT
public:
  explicit TClickLabel(const QString& caption, QWidget* parent = nullptr);

signals:
  void clicked();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  bool pressed_ = false;
};
