// Test entry of the headless tests: one offscreen QGuiApplication (fonts and
// images for the drawing canvas, no widgets), and every dialog answered from
// a queue so that no test ever blocks.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "platform/Dialogs.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  platform::Dialogs::EnableTestMode();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
