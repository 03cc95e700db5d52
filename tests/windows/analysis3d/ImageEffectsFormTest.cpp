// The "Image Effects" window through its real controls: every check box and
// spin edit changes what the cut renderer applies, the light is placed on
// its picture and put back by "set to middle", and the window is shown and
// closed the way the 3D window's Effects button does it.
#include "graphics/Canvas.h"
#include "volume3d/CutImageEffects.h"
#include "windows/analysis3d/ImageEffectsForm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QWidget>

namespace {

// Operates the effects window through its controls and checks the shared ImageEffectsSettings that
// the cut filter is given. SetUp resets those settings before it shows the window, because the
// controls take their state from them on showing. The callback passed in there counts the reported
// changes. The last test follows a chosen effect through to the pixels of a picture.
class ImageEffectsFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    ImageEffectsSettings = TImageEffects{};
    form = SetImageEffectsWindowShown(&window3D, true, [this] { ++changes; });
    ASSERT_NE(form, nullptr);
  }
  void TearDown() override { ImageEffectsSettings = TImageEffects{}; }
  // Looks a control up by its object name, so renaming one in the form breaks these tests. It
  // returns a value, which rules out an ASSERT inside; a missing control is reported and null
  // comes back, so callers have to check before using it.
  template <typename T> T* Find(const char* name) {
    T* w = form->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QWidget window3D;
  TKor3dEffectsForm* form = nullptr;
  int changes = 0;
};

TEST_F(ImageEffectsFormTest, EveryCheckBoxSwitchesItsEffect) {
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Image Effects");
  TImageEffects& e = ImageEffectsSettings;
  const struct {
    const char* name;
    // A pointer to member lets one loop check a different flag for each box.
    bool TImageEffects::*flag;
  } boxes[] = {{"Erosion", &TImageEffects::Erosion},
               {"Dilation", &TImageEffects::Dilation},
               {"Dilation_Erosion", &TImageEffects::Dilation_Erosion},
               {"Erosion_Dilation", &TImageEffects::Erosion_Dilation},
               {"Median", &TImageEffects::Median},
               {"Blur", &TImageEffects::Blur},
               {"WallisFilter", &TImageEffects::WallisFilter},
               {"Bumpmapping", &TImageEffects::Bumpmapping},
               {"Embossing", &TImageEffects::Embossing}};
  for (const auto& b : boxes) {
    QCheckBox* box = Find<QCheckBox>(b.name);
    ASSERT_NE(box, nullptr);
    const int before = changes;
    // A check box reacts only on its indicator and text, so the click goes near the left edge and
    // not to the centre.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    EXPECT_TRUE(e.*b.flag) << b.name;
    // The count keeps growing through the loop, so it is compared with its value just before this
    // click.
    EXPECT_EQ(changes, before + 1) << b.name;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    EXPECT_FALSE(e.*b.flag) << b.name;
  }
}

TEST_F(ImageEffectsFormTest, SpinEditsSetWindowAndIntensity) {
  const struct {
    const char* name;
    std::int32_t TImageEffects::*value;
    const char* typed;
    int want;
  } spins[] = {{"ErosionDilationWindow", &TImageEffects::ErosionDilationWindow, "7", 7},
               {"BumpmappingStrength", &TImageEffects::BumpmappingStrength, "80", 80}};
  for (const auto& s : spins) {
    QSpinBox* spin = Find<QSpinBox>(s.name);
    ASSERT_NE(spin, nullptr);
    spin->setFocus();
    // Selecting the old number makes the typed digits replace it instead of being added to it.
    spin->selectAll();
    QTest::keyClicks(spin, s.typed);
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_EQ(ImageEffectsSettings.*s.value, s.want) << s.name;
    // The arrow key steps on from the typed number, 7 to 8 and 80 to 81.
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(ImageEffectsSettings.*s.value, s.want + 1) << s.name;
  }
}

TEST_F(ImageEffectsFormTest, LightPickedOnItsPictureAndSetToMiddle) {
  QWidget* light = Find<QWidget>("LightPositionImage");
  ASSERT_NE(light, nullptr);
  QTest::mouseClick(light, Qt::LeftButton, {}, QPoint(light->width() * 3 / 4, light->height() / 4));
  // The offset is the share of the picture's side minus one half: 0.75 - 0.5 = 0.25 across and
  // 0.25 - 0.5 = -0.25 down, so the middle is 0, 0 and up is negative.
  EXPECT_FLOAT_EQ(ImageEffectsSettings.LightOffsetX, 0.25f);
  EXPECT_FLOAT_EQ(ImageEffectsSettings.LightOffsetY, -0.25f);
  // One click sets both offsets but reports a single change.
  EXPECT_EQ(changes, 1);
  QTest::mouseClick(Find<QPushButton>("SetToMiddle"), Qt::LeftButton);
  EXPECT_FLOAT_EQ(ImageEffectsSettings.LightOffsetX, 0.0f);
  EXPECT_FLOAT_EQ(ImageEffectsSettings.LightOffsetY, 0.0f);
  EXPECT_EQ(changes, 2);
}

TEST_F(ImageEffectsFormTest, TheButtonUpClosesAndDownShowsTheSameWindow) {
  QCheckBox* median = Find<QCheckBox>("Median");
  QTest::mouseClick(median, Qt::LeftButton, {}, QPoint(6, median->height() / 2));
  // Hiding returns the same window, which stays in existence with its callback and can be shown
  // again.
  EXPECT_EQ(SetImageEffectsWindowShown(&window3D, false), form);
  EXPECT_FALSE(form->isVisible());
  // Settings made elsewhere show when the window comes back.
  ImageEffectsSettings.Blur = true;
  EXPECT_EQ(SetImageEffectsWindowShown(&window3D, true), form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(Find<QCheckBox>("Blur")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("Median")->isChecked());
  EXPECT_EQ(ImageEffectsWindowOf(&window3D), form);
  // Another 3D window has none until its button is pressed.
  QWidget other;
  EXPECT_EQ(ImageEffectsWindowOf(&other), nullptr);
  // Asking to hide a window that was never made returns null and does not create one.
  EXPECT_EQ(SetImageEffectsWindowShown(&other, false), nullptr);
}

TEST_F(ImageEffectsFormTest, TheChosenEffectReachesTheCutPicture) {
  TImage image(20, 20), original(20, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      // The same number in all three colour bytes gives a grey: x 1, y 1 is 37 + 11 = 48, or
      // 0x303030. Neighbours differ strongly, so erosion has something to change; an even area
      // would look the same afterwards.
      const TColor c = static_cast<TColor>(((x * 37 + y * 11) % 256) * 0x010101);
      image.Canvas().SetPixel(x, y, c);
      original.Canvas().SetPixel(x, y, c);
    }
  const TRect rect{2, 2, 18, 18};
  ApplyImageFilterToCutImage(rect, image, ImageEffectsSettings, true);
  // This first pass without an effect shows that the filter call alone alters no pixel, so the
  // difference found below comes from the erosion.
  EXPECT_EQ(image.Canvas().Picture(), original.Canvas().Picture()) << "nothing chosen";
  QCheckBox* erosion = Find<QCheckBox>("Erosion");
  QTest::mouseClick(erosion, Qt::LeftButton, {}, QPoint(6, erosion->height() / 2));
  ApplyImageFilterToCutImage(rect, image, ImageEffectsSettings, true);
  EXPECT_NE(image.Canvas().Picture(), original.Canvas().Picture());
}

} // namespace
