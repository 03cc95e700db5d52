/*
 * Exercises the helpers that carry values between Qt widgets and the program's own types:
 * single-byte Windows-1252 text, colours packed into 32 bits and settings bound to controls. Text
 * and colours are sent there and back, so a loss in either direction shows. The dialog cases are
 * driven by handlers queued in Dialogs, static state that has to be emptied after each test.
 */
#include "platform/Dialogs.h"
#include "platform/widgets/FormHelpers.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform;

namespace {

class FormHelpersTest : public ::testing::Test {
protected:
  // An answer left in the queue would otherwise be taken by a later test.
  void TearDown() override { Dialogs::Reset(); }
};

} // namespace

TEST_F(FormHelpersTest, AnsiTextReachesControlsAndComesBack) {
  QLineEdit edit;
  SetEditText(&edit, "t [\xB5s]");
  EXPECT_EQ(edit.text(), QString::fromUtf8("t [\xC2\xB5s]"));
  EXPECT_EQ(EditText(&edit), "t [\xB5s]");
  // The character U+4E2D has no Windows-1252 code, so one question mark stands for all three of
  // its UTF-8 bytes.
  EXPECT_EQ(QStringToAnsi(QString::fromUtf8("\xE4\xB8\xAD")), "?");
  // Byte 80 is the euro sign in Windows-1252 but a control character in Latin-1, so a plain
  // Latin-1 conversion would fail here.
  EXPECT_EQ(AnsiToQString("\x80"), QString::fromUtf8("\xE2\x82\xAC"));
}

TEST_F(FormHelpersTest, ColoursAreHeldAsBlueGreenRed) {
  // The lowest byte is red: 0x00336699 splits into blue 33, green 66 and red 99.
  const QColor c = ToQColor(0x00336699);
  EXPECT_EQ(c.red(), 0x99);
  EXPECT_EQ(c.green(), 0x66);
  EXPECT_EQ(c.blue(), 0x33);
  for (std::uint32_t v : {0x00000000u, 0x00FFFFFFu, 0x000000FFu, 0x00FF0000u, 0x00123456u})
    EXPECT_EQ(FromQColor(ToQColor(v)), v) << std::hex << v;
}

TEST_F(FormHelpersTest, FontColourIsKeptWithTheControl) {
  QPushButton button("color");
  EXPECT_EQ(FontColor(&button), FromQColor(button.palette().color(QPalette::ButtonText)));
  SetFontColor(&button, 0x0000FF00);
  EXPECT_EQ(FontColor(&button), 0x0000FF00u);
  EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(0, 255, 0));
  EXPECT_EQ(button.palette().color(QPalette::WindowText), QColor(0, 255, 0));
  // A style may resolve another caption colour; the colour set still counts.
  QPalette p = button.palette();
  p.setColor(QPalette::ButtonText, Qt::black);
  button.setPalette(p);
  EXPECT_EQ(FontColor(&button), 0x0000FF00u);
}

TEST_F(FormHelpersTest, FilledBackground) {
  QWidget panel;
  FillBackground(&panel, QColor(192, 220, 192));
  EXPECT_TRUE(panel.autoFillBackground());
  EXPECT_EQ(panel.palette().color(QPalette::Window), QColor(192, 220, 192));
}

TEST_F(FormHelpersTest, MirroredSettingsFollowTheirControls) {
  bool flag = false;
  std::string text = "old";
  QCheckBox box;
  QLineEdit edit;
  // The mirrors write into flag and text when the controls change, so both variables are declared
  // first and outlive the controls.
  MirrorCheck(&box, flag);
  MirrorEdit(&edit, text);
  box.setChecked(true);
  EXPECT_TRUE(flag);
  box.setChecked(false);
  EXPECT_FALSE(flag);
  edit.setText(QString::fromUtf8("5 \xC2\xB5s"));
  EXPECT_EQ(text, "5 \xB5s");
}

TEST_F(FormHelpersTest, ColourAndFontDialogsTakeOnlyAnAcceptedChoice) {
  std::uint32_t color = 0x00112233;
  Dialogs::QueueModal("ColorDialog1", [] { return int(mrCancel); });
  EXPECT_FALSE(RunColorDialog(nullptr, color));
  EXPECT_EQ(color, 0x00112233u);
  EXPECT_FALSE(RunColorDialog(nullptr, color)); // nothing queued: cancelled
  Dialogs::QueueModal("ColorDialog1", [] { return int(mrOk); });
  EXPECT_TRUE(RunColorDialog(nullptr, color));

  TFontValue font{"Arial", 7, fsBold, 0xFF};
  Dialogs::QueueModal("FontDialog1", [] { return int(mrCancel); });
  EXPECT_FALSE(RunFontDialog(nullptr, font));
  EXPECT_EQ(font.Name, "Arial");
  Dialogs::QueueModal("FontDialog1", [] { return int(mrOk); });
  EXPECT_TRUE(RunFontDialog(nullptr, font));
  // The run without a queued handler is recorded too, which makes three colour entries.
  EXPECT_EQ(Dialogs::ModalsRun(), (std::vector<std::string>{"ColorDialog1", "ColorDialog1", "ColorDialog1",
                                                            "FontDialog1", "FontDialog1"}));
}

TEST_F(FormHelpersTest, PanelOverScrollBoxLayout) {
  QWidget window;
  // Neither widget is deleted here: the window's layout and the scroll area take them over, and
  // they go when the window does.
  auto* panel = new QLabel("panel");
  auto* content = new QWidget;
  QScrollArea* box = PlacePanelOverScrollBox(&window, panel, content, "ScrollBox1");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->objectName(), "ScrollBox1");
  EXPECT_EQ(box->widget(), content);
  QLayout* layout = window.layout();
  ASSERT_NE(layout, nullptr);
  ASSERT_EQ(layout->count(), 2);
  EXPECT_EQ(layout->itemAt(0)->widget(), panel);
  EXPECT_EQ(layout->itemAt(1)->widget(), box);
  EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
  EXPECT_EQ(layout->spacing(), 0);
}

TEST_F(FormHelpersTest, OnlyTheActivationOfTheActiveWindowCounts) {
  QWidget window;
  // Qt sends ActivationChange both on gaining and on losing activation, so the event type alone
  // cannot tell that the window became active.
  const QEvent activation(QEvent::ActivationChange);
  const QEvent other(QEvent::FontChange);
  EXPECT_FALSE(BecameActive(&activation, &window)); // never shown, so not active
  EXPECT_FALSE(BecameActive(&other, &window));
}
