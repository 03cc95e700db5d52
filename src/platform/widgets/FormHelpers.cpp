#include "platform/widgets/FormHelpers.h"

#include "platform/Ansi.h"
#include "platform/Dialogs.h"
#include "platform/FontMetrics.h"

#include <QApplication>
#include <QLayout>
#include <QAbstractButton>
#include <QColorDialog>
#include <QEvent>
#include <QFontDialog>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {
constexpr const char* kFontColorProperty = "fontColor";
}

std::string EditText(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }

void SetEditText(QLineEdit* edit, const std::string& ansi) { edit->setText(AnsiToQString(ansi)); }

std::string EditPath(const QLineEdit* edit) { return QStringToPath(edit->text()); }

void SetEditPath(QLineEdit* edit, const std::string& path) { edit->setText(PathToQString(path)); }

void SetFontColor(QWidget* control, std::uint32_t color) {
  QPalette p = control->palette();
  p.setColor(QPalette::ButtonText, ToQColor(color));
  p.setColor(QPalette::WindowText, ToQColor(color));
  control->setPalette(p);
  control->setProperty(kFontColorProperty, QVariant::fromValue(color));
}

std::uint32_t FontColor(const QWidget* control) {
  const QVariant stored = control->property(kFontColorProperty);
  if (stored.isValid()) return stored.value<std::uint32_t>();
  return FromQColor(control->palette().color(QPalette::ButtonText));
}

void FillBackground(QWidget* control, const QColor& color) {
  QPalette p = control->palette();
  p.setColor(QPalette::Window, color);
  control->setPalette(p);
  control->setAutoFillBackground(true);
}

void MirrorCheck(QAbstractButton* button, bool& setting) {
  QObject::connect(button, &QAbstractButton::toggled, button,
                   [&setting](bool checked) { setting = checked; });
}

void MirrorEdit(QLineEdit* edit, std::string& setting) {
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, &setting] { setting = EditText(edit); });
}

bool RunColorDialog(QWidget* parent, std::uint32_t& color) {
  const int result = Dialogs::RunModal("ColorDialog1", [parent, &color] {
    const QColor chosen = QColorDialog::getColor(ToQColor(color), parent);
    if (!chosen.isValid()) return static_cast<int>(mrCancel);
    color = FromQColor(chosen);
    return static_cast<int>(mrOk);
  });
  return result == mrOk;
}

bool RunFontDialog(QWidget* parent, TFontValue& font) {
  const int result = Dialogs::RunModal("FontDialog1", [parent, &font] {
    QFontDialog dialog(ToQFont(font), parent);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(mrCancel);
    font = FromQFont(dialog.selectedFont(), font);
    return static_cast<int>(mrOk);
  });
  return result == mrOk;
}

QStringList FileDialogNameFilters(const std::string& filter) {
  const QStringList parts = AnsiToQString(filter).split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    filters << parts[i] + " (" + patterns + ")";
  }
  return filters;
}

QScrollArea* PlacePanelOverScrollBox(QWidget* window, QWidget* panel, QWidget* content,
                                     const char* scrollBoxName) {
  auto* scrollBox = new QScrollArea(window);
  scrollBox->setObjectName(scrollBoxName);
  scrollBox->setWidget(content);
  auto* column = new QVBoxLayout(window);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(panel);
  column->addWidget(scrollBox, 1);
  return scrollBox;
}

bool BecameActive(const QEvent* event, const QWidget* window) {
  return event->type() == QEvent::ActivationChange && window->isActiveWindow();
}

} // namespace platform

namespace {

// shrink: a window that sizes itself to its content is made no larger than
// the screen; a size the program or the user gave it stays.
// The frame of a window: known once the window manager has framed it; until
// then that of another shown window (the main window), else none.
QSize FrameOf(const QWidget* window) {
  QSize frame = window->frameGeometry().size() - window->size();
  if (!frame.isNull() || window->isVisible()) return frame;
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (w != window && w->isVisible() && w->isWindow() && w->frameGeometry().size() != w->size())
      return w->frameGeometry().size() - w->size();
  return frame;
}

void FitOnScreen(QWidget* window, bool shrink, bool givenSizeToo = false) {
  const QScreen* screen = window->screen();
  if (!screen || !window->isWindow()) return;
  const QRect free = screen->availableGeometry();
  // A window that is not yet framed counts as having no frame, unless it is
  // made to fit whatever its size: then it takes the frame of a shown one.
  const QSize frame = givenSizeToo ? FrameOf(window) : window->frameGeometry().size() - window->size();
  QSize most = free.size() - frame;
  // A frame taken from another window may be narrower than this one's
  // (window managers add handles to large windows): room to spare.
  if (givenSizeToo && !window->isVisible()) most = most * 0.95;
  if (shrink && (givenSizeToo || !window->testAttribute(Qt::WA_Resized)) &&
      (window->width() > most.width() || window->height() > most.height()))
    window->resize(window->size().boundedTo(most).expandedTo(window->minimumSize()));
  // A window not shown yet is placed by the window manager, frame and all.
  if (!window->isVisible()) return;
  const QRect at = window->frameGeometry();
  const int x = std::max(free.left(), std::min(at.left(), free.right() + 1 - at.width()));
  const int y = std::max(free.top(), std::min(at.top(), free.bottom() + 1 - at.height()));
  if (x != at.left() || y != at.top()) window->move(x, y);
}

void MoveInsideParent(QWidget* control) {
  const QWidget* parent = control->parentWidget();
  if (!parent) return;
  const int x = std::max(0, std::min(control->x(), parent->width() - control->width()));
  const int y = std::max(0, std::min(control->y(), parent->height() - control->height()));
  if (x != control->x() || y != control->y()) control->move(x, y);
}

class TInsideKeeper : public QObject {
public:
  TInsideKeeper(QWidget* control) : QObject(control), control_(control) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if ((watched == control_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) ||
        (watched == control_->parentWidget() && event->type() == QEvent::Resize))
      MoveInsideParent(control_);
    return false;
  }

private:
  QWidget* control_;
};

class TPanelWidener : public QObject {
public:
  TPanelWidener(QWidget* window) : QObject(window), window_(window) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) Widen();
    return false;
  }
  void Widen() {
    if (!window_->layout()) return;
    window_->layout()->activate();
    const int need = window_->layout()->minimumSize().width();
    if (window_->width() >= need) return;
    int most = need;
    if (const QScreen* screen = window_->screen())
      most = screen->availableGeometry().width() - (window_->frameGeometry().width() - window_->width());
    window_->resize(std::min(need, std::max(window_->width(), most)), window_->height());
  }

private:
  QWidget* window_;
};

// A window whose layout grows it after it is shown, or that the window
// manager places (frame and all) where part of it lies past the screen's
// edge, is moved back onto the screen. The window manager's frame is known
// for certain only once the window has been framed and activated: the
// activation fits it again.
class TScreenKeeper : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(watched);
    const QEvent::Type t = event->type();
    if (w && w->isVisible() && (t == QEvent::Resize || t == QEvent::Move || t == QEvent::WindowActivate))
      FitOnScreen(w, false);
    return false;
  }
};

} // namespace

void platform::KeepInsideParent(QWidget* control) {
  if (!control || !control->parentWidget()) return;
  auto* keeper = new TInsideKeeper(control);
  control->installEventFilter(keeper);
  control->parentWidget()->installEventFilter(keeper);
  MoveInsideParent(control);
}

void platform::WidenForShownPanels(QWidget* window, const std::vector<QWidget*>& panels) {
  if (!window) return;
  auto* widener = new TPanelWidener(window);
  for (QWidget* p : panels)
    if (p) p->installEventFilter(widener);
}

QSize platform::ScreenRoomOf(const QWidget* window) {
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return window->size();
  return (screen->availableGeometry().size() - FrameOf(window)).expandedTo(QSize(1, 1));
}

void platform::ShrinkOntoScreen(QWidget* window) {
  if (window) FitOnScreen(window, true, true);
}

void platform::KeepWindowOnScreen(QWidget* window) {
  if (!window->isWindow()) return;
  // Without a meta-object of its own the keeper is found by its name.
  static const QString name = QStringLiteral("ScreenKeeper");
  if (!window->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) {
    auto* keeper = new TScreenKeeper(window);
    keeper->setObjectName(name);
    window->installEventFilter(keeper);
  }
  FitOnScreen(window, true);
}
