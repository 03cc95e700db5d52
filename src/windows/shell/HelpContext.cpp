#include "windows/shell/HelpContext.h"

#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Desktop.h"

#include <QEvent>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kHelpContextProperty = "helpContext";

// Sees F1 when it reaches the window, from whichever control had the focus
// and did not use the key itself; it needs no active window to work.
class THelpKey : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 ||
        static_cast<QKeyEvent*>(event)->modifiers() != Qt::NoModifier)
      return false;
    platform::OpenHelpPage(Settings.ProgramDirectory, StartupState.HelpFileName,
                           HelpContextOf(static_cast<QWidget*>(watched)));
    return true;
  }
};

} // namespace

void SetHelpContext(QWidget* window, int context) {
  window->setProperty(kHelpContextProperty, context);
  auto* key = new THelpKey(window);
  key->setObjectName("HelpKey");
  window->installEventFilter(key);
}

int HelpContextOf(const QWidget* window) { return window->property(kHelpContextProperty).toInt(); }
