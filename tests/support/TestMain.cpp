// Test entry: one offscreen QApplication for the whole program, and every
// dialog answered from a queue so that no test ever blocks.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/Dialogs.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::Dialogs::EnableTestMode();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
