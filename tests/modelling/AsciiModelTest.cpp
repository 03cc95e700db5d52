/*
 * Tests layer models as text. AsciiModelLines writes one line per point with layer number, X, Z,
 * three parameters and three gradients, and ParseAsciiModelLines reads such lines into a record
 * and returns the range it met, which FitAsciiModelRange then applies to the model.
 * ModelTableCsvLines samples the boundaries at a fixed step instead. Layers and points count from
 * 1. With WaveCode 0 the reader converts velocities; with 10 it keeps them.
 */
#include "modelling/AsciiModel.h"

#include "platform/FloatText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void SetPoint(TModelRecord& m, int l, float x, float z, float v, float p2 = 0, float p3 = 0, float g = 0) {
  // Raising the count first makes it the index of the new point, since points count from 1. The
  // third gradient gets the opposite sign of the first, so a mix-up of the two would show.
  TModelPointRecord& p = Pt(m.Layers[l], ++m.Layers[l].Count);
  p.X = x, p.Z = z, p.Par[0] = v, p.Par[1] = p2, p.Par[2] = p3, p.Grad[0] = g, p.Grad[2] = -g;
}

TEST(AsciiModel, WrittenAndReadBackGivesTheModelToSevenDigits) {
  auto m = NewModelRecord();
  m->WaveCode = 10;
  SetPoint(*m, 1, 0, 0, 1500.25f, 800.5f, 2.1f, 0.01f);
  SetPoint(*m, 1, 123.4567f, 1.25e-3f, 1600, 900, 2.2f);
  SetPoint(*m, 3, -5.5f, 40.0625f, 2500, 1200, 2.4f, 0.5f);
  SetPoint(*m, 3, 250000.1f, 41, 2600, 1300, 2.5f);
  // A user with "," as separator still gets "." in the file.
  platform::SetDecimalSeparator(',');
  const std::vector<std::string> lines = AsciiModelLines(*m);
  EXPECT_EQ(platform::DecimalSeparator(), ',');
  // The separator is shared by the whole process, so it is put back for later tests.
  platform::SetDecimalSeparator('.');
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "1 0 0 1500.25 800.5 2.1 0.01 0 -0.01");
  // Index 2 is already layer 3: layer 1 gives two lines and the empty layer 2 none.
  EXPECT_EQ(lines[2], "3 -5.5 40.0625 2500 1200 2.4 0.5 0 -0.5");

  auto back = NewModelRecord();
  back->WaveCode = 10;
  const TAsciiModelRead r = ParseAsciiModelLines(lines, *back, 0.3f);
  EXPECT_FALSE(r.PointsDropped);
  EXPECT_EQ(back->Layers[2].Count, 0);
  for (int l : {1, 3}) {
    ASSERT_EQ(back->Layers[l].Count, 2);
    EXPECT_EQ(back->Layers[l].LayerNumber, l);
    for (int i = 1; i <= 2; ++i)
      for (int k = 0; k < 10; ++k) {
        const float want = PointValue(Pt(m->Layers[l], i), k), got = PointValue(Pt(back->Layers[l], i), k);
        // The tolerance follows the value, as the text keeps about seven digits: 1600 may be off
        // by 0.0016. The small constant only matters where the expected value is 0.
        EXPECT_NEAR(got, want, std::fabs(want) * 1e-6 + 1e-12) << l << " " << i << " " << k;
      }
  }
  EXPECT_EQ(r.XMin, -5.5f);
  EXPECT_EQ(r.XMax, 250000.1f);
}

TEST(AsciiModel, ReadingPassesOverBadLinesAndStartsARepeatedLayerAgain) {
  auto m = NewModelRecord();
  m->WaveCode = 10;
  // Tabs, semicolons, commas and blanks all separate fields. Empty lines and lines whose layer is
  // 0, 501 or not a number are passed over.
  const std::vector<std::string> lines = {
      "1 0 0 100", "1\t10;2,110", "", "0 5 5 5", "501 5 5 5", "x 1 1 1", "2 0 20 200", "2 10 zz 210",
      "1 3 1 120", // the layer comes again: written anew from point 1
  };
  const TAsciiModelRead r = ParseAsciiModelLines(lines, *m, 0.3f);
  ASSERT_EQ(m->Layers[1].Count, 1);
  EXPECT_EQ(Pt(m->Layers[1], 1).X, 3);
  EXPECT_EQ(Pt(m->Layers[1], 1).Par[0], 120);
  ASSERT_EQ(m->Layers[2].Count, 2);
  EXPECT_EQ(Pt(m->Layers[2], 2).Z, 0); // a field that does not parse stays 0
  EXPECT_EQ(Pt(m->Layers[2], 2).Par[0], 210);
  for (int l = 3; l <= kModelLayers; ++l) ASSERT_EQ(m->Layers[l].Count, 0) << l;
  // The range of an empty header comes from the points, 10 % deeper.
  FitAsciiModelRange(*m, r);
  // The points span X from 0 to 10. The deepest Z is 20, and 10 % more gives 22.
  EXPECT_EQ(m->XMin, 0);
  EXPECT_EQ(m->XMax, 10);
  EXPECT_EQ(m->ZMin, 0);
  EXPECT_FLOAT_EQ(m->ZMax, 22);
}

TEST(AsciiModel, RadarVelocitiesBecomePermittivitiesAndLongLayersAreCut) {
  auto m = NewModelRecord();
  m->WaveCode = 0;
  std::vector<std::string> lines = {"1 0 0 0.1", "1 5 0 0", "1 8 0 4"};
  for (int i = 0; i < 300; ++i) lines.push_back("2 " + std::to_string(i) + " 10 0.12");
  const TAsciiModelRead r = ParseAsciiModelLines(lines, *m, 0.3f);
  // The third argument, 0.3, is divided by the velocity and squared: (0.3 / 0.1)^2 = 9. The values
  // 0 and 4 below pass through unchanged.
  EXPECT_NEAR(Pt(m->Layers[1], 1).Par[0], 9, 1e-5);
  EXPECT_EQ(Pt(m->Layers[1], 2).Par[0], 0);
  EXPECT_EQ(Pt(m->Layers[1], 3).Par[0], 4);
  EXPECT_TRUE(r.PointsDropped);
  EXPECT_EQ(m->Layers[2].Count, kLayerPoints);
  // The 300 points have X from 0 to 299. The first 250 are kept, so the last one stored has X =
  // 249.
  EXPECT_EQ(Pt(m->Layers[2], kLayerPoints).X, 249);
  EXPECT_EQ(Pt(m->Layers[3], 1).X, 0); // nothing written past the layer
  EXPECT_EQ(m->Layers[3].Count, 0);
  EXPECT_EQ(AsciiModelLines(*m)[0], "1 0 0 9 0 0 0 0 0");
}

TEST(AsciiModel, CsvTableAgainstInterpolationByHand) {
  auto m = NewModelRecord();
  m->XMin = 0, m->XMax = 10, m->AltitudeReference = 100;
  SetPoint(*m, 1, 0, 1, 100);
  SetPoint(*m, 1, 10, 3, 100);
  SetPoint(*m, 2, 0, 4, 1000);
  SetPoint(*m, 2, 5, 6, 2000);
  std::vector<std::string> lines;
  ASSERT_TRUE(ModelTableCsvLines(*m, 2.5, 2, 7, 2, lines));
  ASSERT_EQ(lines.size(), 6u);
  // The depth of layer 1 is that of boundary 2, its lower edge. The last layer has no boundary
  // below it and gets only a velocity column.
  EXPECT_EQ(lines[0], "position ,depth surface,velocity layer 1,depth layer 1,velocity layer 2");
  // x = 2.5: surface 1 + 0.25 * 2, boundary 2 halfway between 4 and 6.
  EXPECT_EQ(lines[2], "   2.50,   1.50, 100.00,   5.00,1500.00");
  // x = 5 lies on the last point of boundary 2; x = 7.5 right of it gives 0.
  EXPECT_EQ(lines[3], "   5.00,   2.00, 100.00,   6.00,2000.00");
  EXPECT_EQ(lines[4], "   7.50,   2.50, 100.00,   0.00,   0.00");
  EXPECT_EQ(lines[5], "  10.00,   3.00, 100.00,   0.00,   0.00");

  // Altitudes are AltitudeReference minus depth. At x = 2.5 the surface is at 100 - 1.5 = 98.5 and
  // boundary 2 at 100 - 5 = 95, while its depth below the surface is 5 - 1.5 = 3.5.
  m->Altitude = 1;
  ASSERT_TRUE(ModelTableCsvLines(*m, 2.5, 2, 7, 2, lines));
  EXPECT_EQ(lines[0], "position ,depth surface,altitude surface,velocity layer 1,depth layer 1,altitude layer 1,"
                      "velocity layer 2");
  // The surface depth column is 0; depths below it are relative to it.
  EXPECT_EQ(lines[2], "   2.50,   0.00,  98.50, 100.00,   3.50,  95.00,1500.00");
  // Where boundary 2 has ended, its altitude is also written as 0 and not as the reference of 100.
  EXPECT_EQ(lines[4], "   7.50,   0.00,  97.50, 100.00,   0.00,   0.00,   0.00");

  // No increment, or one that never ends, writes nothing.
  for (double d : {0.0, -1.0, std::nan(""), 1e-30}) {
    // A step of 1e-30 would need 1e31 rows for a range of 10. The list still holds rows from the
    // call before, so finding it empty shows that a refused call clears it.
    EXPECT_FALSE(ModelTableCsvLines(*m, d, 2, 7, 2, lines)) << d;
    EXPECT_TRUE(lines.empty());
  }
}

} // namespace
