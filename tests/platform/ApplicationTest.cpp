#include "platform/Dialogs.h"
#include "platform/widgets/Application.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform;

namespace {

// A button whose handler lets a conversion error out, as a typed ".." did.
struct TThrowingButton : QPushButton {
  using QPushButton::QPushButton;
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("'..' is not a valid floating point value");
    return QPushButton::event(e);
  }
};

class ApplicationTest : public ::testing::Test {
protected:
  void TearDown() override {
    TApplication::PassEscapesOn(true);
    Dialogs::Reset();
  }
};

} // namespace

TEST_F(ApplicationTest, AnEscapedExceptionIsShownAndTheProgramGoesOn) {
  ASSERT_NE(dynamic_cast<TApplication*>(QCoreApplication::instance()), nullptr);
  QWidget window;
  window.setObjectName("SomeForm");
  auto* button = new TThrowingButton("go", &window);
  button->setObjectName("GoButton");
  TApplication::PassEscapesOn(false);
  QEvent event(QEvent::User);
  EXPECT_FALSE(QCoreApplication::sendEvent(button, &event));
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, "'..' is not a valid floating point value");
  EXPECT_EQ(Dialogs::Shown()[0].Type, TMsgDlgType::Error);
  // Tests let it pass on, so that it fails the test it escaped in.
  TApplication::PassEscapesOn(true);
  EXPECT_THROW(QCoreApplication::sendEvent(button, &event), std::runtime_error);
  EXPECT_EQ(ReceiverPath(button), "SomeForm/GoButton");
}
