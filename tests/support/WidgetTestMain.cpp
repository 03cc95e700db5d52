// Test entry of the window tests: one offscreen QApplication for the whole
// program with the widget dialogs installed, and test mode on, so that every
// dialog is answered from a queue and no test ever blocks. An exception a
// handler lets out is named with its receiver and fails the test.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/Dialogs.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/WidgetDialogs.h"

int main(int argc, char** argv) {
  // Offscreen always; a CTest entry may give the offscreen screen a size.
  if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen")) qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::TApplication app(argc, argv);
  platform::TApplication::PassEscapesOn(true);
  platform::InstallWidgetDialogs();
  platform::Dialogs::EnableTestMode();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
