// The shown cut written as a PNG and read back: the cut's pixels, the
// colour bar to its right, the file name from the volume and the cut's
// caption, and a picture that cannot be written reported.
#include "graphics/Canvas.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"
#include "volume3d/CutPngExport.h"

#include <QImage>

#include <filesystem>

#include <gtest/gtest.h>

namespace {

using platform::Dialogs;

void Pattern(TImage& image) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) image.Canvas().SetPixel(x, y, static_cast<TColor>((x * 5) | (y * 3) << 8));
}

struct TPngExport : ::testing::Test {
  testsupport::TempDir Dir;
  TImage Cut{60, 40};
  TCutPngExport E;
  void SetUp() override {
    Dialogs::EnableTestMode();
    Dialogs::Reset();
    std::filesystem::create_directories(Dir.path() / "ASCII");
    Pattern(Cut);
    E.Image = &Cut;
    E.Volume3DFileName = Dir.file("procdata/cube.05t");
    E.ActualCutName = "x: 12.5, t/2";
    E.ProjectDirectory = Dir.str();
  }
};

TEST_F(TPngExport, NameFromTheVolumeAndTheCut) {
  EXPECT_EQ(CutPngFileName(E), Dir.file("ASCII") + "/CUBE_x_ 12_5_ t_2.png");
}

TEST_F(TPngExport, ReadBackEqualsTheCutAndItsColourBar) {
  for (bool bars : {false, true}) {
    TImage bar(30, 20);
    E.ShowColorBars = bars;
    E.ColorBarImage = &bar;
    const std::string file = ExportActualCutToPng(E);
    ASSERT_FALSE(file.empty());
    QImage back(QString::fromStdString(file));
    ASSERT_FALSE(back.isNull());
    back = back.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(back.width(), bars ? 60 + 30 + 20 : 60);
    EXPECT_EQ(back.height(), 40);
    const QImage cut = Cut.Canvas().Picture().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(back.copy(0, 0, 60, 40), cut) << bars;
    if (bars) {
      // The bar as it was drawn, vertically centred at the right edge; white between.
      const QImage drawn = bar.Canvas().Picture().convertToFormat(QImage::Format_RGB32);
      EXPECT_EQ(back.copy(80, 10, 30, 20), drawn);
      EXPECT_EQ(back.pixel(70, 20), qRgb(255, 255, 255));
      EXPECT_EQ(back.pixel(85, 2), qRgb(255, 255, 255));
    }
  }
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(TPngExport, AFailedWriteIsReported) {
  std::filesystem::remove_all(Dir.path() / "ASCII");
  testsupport::WriteText(Dir.file("ASCII"), "a file where the folder should be");
  EXPECT_EQ(ExportActualCutToPng(E), "");
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::LastText(), "error during writing image file " + CutPngFileName(E));
}

} // namespace
