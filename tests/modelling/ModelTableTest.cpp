/*
 * Checks how the point grid, the template grid and the edit fields of the global ModelTable turn
 * into layers of a model record, and how layers are loaded from and stored to text files. The
 * functions under test work on the shared globals ModelTable, Settings and Modelling as well as on
 * the record passed in, so the fixture resets these first. A test puts text into cells or fields,
 * calls the function behind a button, then looks at the layer and the last dialog text. Grids are
 * refilled before text is typed, so that a refill cannot replace the typed values.
 */
#include "modelling/ModelTable.h"

#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

using platform::Dialogs;
using testsupport::TempDir;

// Owns the model record through m. Modelling.ActualLayer selects the layer that the table
// functions read and write; it is 1 unless a test or a placed object moves it.
class ModelTableTest : public ::testing::Test {
protected:
  void SetUp() override {
    ModelTable = TModelTableGlobals{};
    Settings = TSettings{};
    Modelling.ActualLayer = 1;
    Modelling.TableLayer = 0;
    Modelling.ParameterTemplate = TModelPointRecord{};
    Dialogs::Reset();
    m = NewModelRecord();
    // The wave code has to be set before the grids are filled, because column titles and default
    // values depend on it: code 10 gives "vp[m/s]" in column 3.
    m->WaveCode = 10;
    ActualizeStringGrid1(*m, true);
    ActualizeStringGrid2(*m);
  }
  // Types the rows into the point grid (x, z, vp, vs, density).
  void Type(const std::vector<std::vector<std::string>>& rows) {
    // Row 0 holds the titles and column 0 the row numbers and marks, hence the + 1: rows[0][2]
    // lands in At(3, 1), the vp cell of point 1. A short row leaves its remaining cells as the
    // last refill made them.
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < rows[r].size(); ++c)
        ModelTable.Grid1.At(static_cast<int>(c) + 1, static_cast<int>(r) + 1) = rows[r][c];
  }
  const TModelLayerRecord& L(int l = 1) const { return m->Layers[l]; }
  std::unique_ptr<TModelRecord> m;
};

TEST_F(ModelTableTest, TitlesDefaultsAndCounts) {
  EXPECT_EQ(ModelTable.Grid1.At(1, 0), "x [m]");
  EXPECT_EQ(ModelTable.Grid1.At(3, 0), "vp[m/s]");
  EXPECT_EQ(ModelTable.Grid1.At(5, 0), "den.[g/cm\xB3]");
  EXPECT_EQ(ParameterColumnTitle(4, 11), "");
  EXPECT_EQ(ParameterColumnTitle(8, 0), "ds/dz");
  EXPECT_EQ(ParameterColumnTitle(3, 5), "");
  EXPECT_EQ(ParameterColumnTitle(6, 50), "dOhmMeter/dz");
  EXPECT_EQ(ModelTable.Grid2.At(1, 0), "vp[m/s] x");
  struct TCase {
    float value;
    int parameter;
    // When set, a zero is kept instead of being replaced by the default: vp 0 with wave code 10
    // gives 0, not 1000.
    bool zeroSmall;
    std::int32_t wave;
    float expected;
  };
  // The default depends on parameter and wave code together. With code 10, zeros become 1000, 500
  // and 1 for parameters 1 to 3. 1e-9 counts as zero and becomes 500 too, whereas 2000 passes
  // unchanged. With code 0, parameter 3 also has an upper limit, so 150 comes back as 99.999.
  const TCase cases[] = {{0, 1, false, 10, 1000}, {0, 1, true, 10, 0},    {0, 2, false, 10, 500},
                         {0, 3, false, 10, 1},    {0, 2, false, 11, 0},   {0, 1, false, 12, 0},
                         {0, 1, false, 0, 1},     {0, 3, false, 0, 0},    {150, 3, false, 0, 99.999f},
                         {0, 1, false, 5, 0.1f},  {0, 1, false, 50, 0},   {1e-9f, 2, false, 10, 500},
                         {2000, 1, false, 10, 2000}};
  for (const TCase& c : cases) {
    // The check changes its argument in place, so it gets a copy of the constant table value.
    float v = c.value;
    CheckPointParameter(v, c.parameter, c.zeroSmall, c.wave);
    EXPECT_EQ(v, c.expected) << c.value << " par " << c.parameter << " wave " << c.wave;
  }
}

TEST_F(ModelTableTest, TableRowsBecomeTheLayer) {
  struct TCase {
    const char* name;
    std::vector<std::vector<std::string>> rows;
    // Runs after the refill and before typing, so it can set edit fields or spoil the layer
    // without the grid showing it.
    std::function<void()> setup;
    std::function<void(const TModelLayerRecord&)> check;
  };
  const TCase cases[] = {
      {"values in rows 1 to 4 give four points, the other slots cleared",
       {{"0", "1", "1500"}, {"10", "2", "1600"}, {"20", "3"}, {"30", "4"}},
       [this] { Pt(m->Layers[1], 9).X = 77, m->Layers[1].Count = 9; },
       [](const TModelLayerRecord& l) {
         // The setup gave the layer nine points after the grid had been filled. Reading four rows
         // must therefore replace the count and also wipe slot 9, or its 77 would survive behind
         // the new end.
         ASSERT_EQ(l.Count, 4);
         EXPECT_EQ(Pt(l, 2).Par[0], 1600);
         EXPECT_EQ(Pt(l, 9).X, 0);
       }},
      {"an empty row between rows with values is skipped",
       {{"0", "1"}, {"", "-"}, {"20", "3"}},
       [] {},
       [](const TModelLayerRecord& l) {
         // Both an empty cell and "-" mean no value. The points close up over the gap, so grid row
         // 3 becomes point 2.
         ASSERT_EQ(l.Count, 2);
         EXPECT_EQ(Pt(l, 2).X, 20);
       }},
      {"density 0 and 250 are stored as 100",
       {{"0", "1"}},
       [] { ModelTable.RandomLayer = true, ModelTable.RandomDensity = "250", ModelTable.RandomCorrX = "12"; },
       [](const TModelLayerRecord& l) {
         EXPECT_EQ(l.RandomLayer, 1);
         EXPECT_EQ(l.RandomDensity, 100);
         EXPECT_EQ(l.CorrLengthX, 12);
       }},
      {"density 0",
       {{"0", "1"}},
       [] { ModelTable.RandomLayer = true, ModelTable.RandomDensity = "0"; },
       [](const TModelLayerRecord& l) { EXPECT_EQ(l.RandomDensity, 100); }},
      {"a valid density stays; transition zone taken",
       {{"0", "1"}},
       [] {
         ModelTable.RandomLayer = true, ModelTable.RandomDensity = "40";
         ModelTable.TransitionZoneBoolean = true, ModelTable.TransitionZoneEdit = "2.5";
       },
       [](const TModelLayerRecord& l) {
         EXPECT_EQ(l.RandomDensity, 40);
         EXPECT_EQ(l.TransitionZone, 1);
         EXPECT_EQ(l.TransitionSize, 2.5f);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one record and one set of globals, so the layer and both switches are put
    // back first; otherwise a random layer or transition zone would leak into the next case.
    ClearModelLayer(m->Layers[1]);
    ModelTable.RandomLayer = ModelTable.TransitionZoneBoolean = false;
    ActualizeStringGrid1(*m, true);
    c.setup();
    Type(c.rows);
    ASSERT_TRUE(GetParametersFromStringGrid1(*m, false));
    c.check(L());
  }
}

TEST_F(ModelTableTest, ACellThatIsNoNumberLeavesTheLayerAsItWas) {
  Type({{"0", "1"}, {"10", "2"}});
  ASSERT_TRUE(GetParametersFromStringGrid1(*m, false));
  ActualizeStringGrid1(*m, true);
  Type({{"0", "5"}, {"1o", "6"}, {"20", "7"}});
  EXPECT_FALSE(GetParametersFromStringGrid1(*m, false));
  EXPECT_EQ(Dialogs::LastText(), "'1o' is not a valid floating point value");
  ASSERT_EQ(L().Count, 2);
  // Row 1 of the second input was valid and held z 5. That z is still 1 shows that nothing is
  // stored until every row has been converted.
  EXPECT_EQ(Pt(L(), 1).Z, 1);
  EXPECT_EQ(Pt(L(), 2).X, 10);
}

TEST_F(ModelTableTest, UpdateAndTakeOverGiveDefaultsAndTemplates) {
  // Typed in descending x on purpose: after the update the row with x 20 is point 2, and its vp 0
  // is the one that turns into 1000.
  Type({{"20", "1", "0"}, {"10", "2", "1800"}});
  UpdateButtonClick(*m);
  ASSERT_EQ(L().Count, 2);
  EXPECT_EQ(Pt(L(), 1).X, 10) << "sorted by x";
  EXPECT_EQ(Pt(L(), 2).Par[0], 1000) << "vp 0 becomes 1000";
  EXPECT_EQ(Pt(L(), 2).Par[1], 500);
  // With network ray tracing a small value stays 0.
  ModelTable.ZeroSmall = true;
  ActualizeStringGrid1(*m, true);
  ModelTable.Grid1.At(3, 1) = "0";
  UpdateButtonClick(*m);
  EXPECT_EQ(Pt(L(), 1).Par[0], 0);
  ModelTable.ZeroSmall = false;
  // Nothing marked, "take over all" off: nothing changes.
  ModelTable.Grid2.At(1, 1) = "3333";
  TakeOverButtonClick(*m);
  EXPECT_EQ(Pt(L(), 2).Par[0], 1000);
  // A marked row takes the template, x and z stay.
  ToggleTakeOverMark(*m, 2);
  EXPECT_EQ(ModelTable.Grid1.At(0, 2), "2 x");
  ModelTable.Grid2.At(1, 1) = "3333";
  TakeOverButtonClick(*m);
  EXPECT_EQ(Pt(L(), 2).Par[0], 3333);
  EXPECT_EQ(Pt(L(), 2).X, 20);
  // This vp was left at 0 while ZeroSmall was on. With the switch off again, taking over applies
  // the default to an unmarked row as well, though not the template value 3333.
  EXPECT_EQ(Pt(L(), 1).Par[0], 1000);
  EXPECT_EQ(ModelTable.Grid1.At(0, 2), "2") << "marks cleared";
  ModelTable.TakeOverAll = true;
  ActualizeStringGrid2(*m);
  ModelTable.Grid2.At(1, 1) = "2500";
  TakeOverButtonClick(*m);
  EXPECT_EQ(Pt(L(), 1).Par[0], 2500);
  EXPECT_EQ(Pt(L(), 2).Par[0], 2500);
}

TEST_F(ModelTableTest, ObjectsAndTheirMessages) {
  ModelTable.LayerType = ltCircle;
  ActualizeStringGrid2(*m);
  EXPECT_EQ(ModelTable.LengthLabel, "radius[m]");
  EXPECT_EQ(ModelTable.SlopeLabel, "nr.of points");
  EXPECT_EQ(ModelTable.Grid2.At(0, 2), "out(below)");
  ModelTable.Grid2.At(1, 1) = "2000", ModelTable.Grid2.At(1, 2) = "3000";
  // For a circle the slope field carries the number of points: 5 gives 2 * 5 + 1 = 11 points on
  // each of the two boundaries.
  ModelTable.LengthEdit = "10", ModelTable.SlopeEdit = "5";
  ModelTable.CenterXEdit = "50", ModelTable.CenterZEdit = "20";
  // Layer 1 is given two points so that it counts as used; the object then goes into layers 2 and
  // 3, and the second of them becomes the actual layer.
  Pt(m->Layers[1], 1).X = 0, Pt(m->Layers[1], 2).X = 100, m->Layers[1].Count = 2;
  PlaceObjectClick(*m);
  ASSERT_EQ(m->Layers[2].Count, 11);
  ASSERT_EQ(m->Layers[3].Count, 11);
  EXPECT_EQ(Modelling.ActualLayer, 3);
  for (int l : {2, 3})
    for (int i = 1; i <= 11; ++i) {
      const TModelPointRecord& p = Pt(m->Layers[l], i);
      ASSERT_NEAR(std::hypot(p.X - 50, p.Z - 20), 10, 1e-4);
      // Row 1 of the template grid supplies the upper boundary and row 2 the lower one.
      ASSERT_EQ(p.Par[0], l == 2 ? 2000 : 3000);
    }
  // The upper boundary runs over the top (smaller z).
  for (int i = 1; i <= 11; ++i) EXPECT_LE(Pt(m->Layers[2], i).Z, 20.0001f);
  ModelTable.LayerType = ltLens;
  ActualizeStringGrid2(*m);
  ModelTable.LengthEdit = "30", ModelTable.WidthEdit = "8", ModelTable.SlopeEdit = "20";
  PlaceObjectClick(*m);
  ASSERT_EQ(m->Layers[4].Count, 21);
  ASSERT_EQ(m->Layers[5].Count, 21);
  for (int i = 1; i <= 21; ++i) {
    // The length counts from the centre to one end, so 30 around x 50 spans 20 to 80, and 20
    // intervals make steps of 60 / 20 = 3.
    EXPECT_NEAR(Pt(m->Layers[4], i).X, 20 + (i - 1) * 3.0, 1e-4);
    EXPECT_NEAR(Pt(m->Layers[5], i).X, 20 + (i - 1) * 3.0, 1e-4);
  }
  // The width is the full thickness: 8 around z 20 puts the middle points at 16 and 24.
  EXPECT_NEAR(Pt(m->Layers[4], 11).Z, 16, 1e-4);
  EXPECT_NEAR(Pt(m->Layers[5], 11).Z, 24, 1e-4);
  struct TCase {
    std::int32_t type;
    const char *length, *width;
    const char* message;
  };
  const TCase refusals[] = {{ltCircle, "0", "1", "radius <= 0 - please change"},
                            {ltRectangle, "5", "0", "length and/or width <= 0 - please change"},
                            {ltTriangle, "-1", "5", "length and/or width <= 0 - please change"},
                            {ltLens, "5", "0", "length/width <= 0 - please change"}};
  for (const TCase& c : refusals) {
    SCOPED_TRACE(c.message);
    ModelTable.LayerType = c.type;
    // The circle has a valid width and a zero length, so its refusal rests on the radius alone.
    ModelTable.LengthEdit = c.length, ModelTable.WidthEdit = c.width;
    Dialogs::Reset();
    PlaceObjectClick(*m);
    EXPECT_EQ(Dialogs::LastText(), c.message);
    EXPECT_EQ(m->Layers[6].Count, 0);
  }
  // An object needs two layers after the highest used one. With 499 in use just 500 remains, and
  // the call is refused although layers 6 to 498 are empty.
  m->Layers[499].Count = 1;
  ModelTable.LayerType = ltRectangle;
  ModelTable.LengthEdit = "5", ModelTable.WidthEdit = "5";
  Dialogs::Reset();
  PlaceObjectClick(*m);
  EXPECT_EQ(Dialogs::LastText(), "max. number of layeres reached");
  EXPECT_EQ(m->Layers[500].Count, 0);
}

TEST_F(ModelTableTest, AsciiLayersInAndOut) {
  TempDir dir;
  const std::string file = dir.file("layer.txt");
  {
    std::ofstream f(file);
    // Semicolon, tab and blank are mixed as separators within one line. The surrounding block
    // closes the stream, so the text is on disk before it is loaded.
    for (int i = 0; i < 1001; ++i) f << i << ";" << 10 + i * 0.01 << "\t2000 0.5\n";
  }
  Modelling.ActualLayer = 2;
  float range[4] = {};
  ASSERT_TRUE(LoadLayerFromAscii(*m, file, 1, range));
  const TModelLayerRecord& l = L(2);
  // More lines than a layer has points are thinned evenly. 1001 lines over 250 slots need a step
  // of 5, which leaves 201 points; point n comes from line index 5 * (n - 1), so point 201 has x
  // 1000.
  ASSERT_EQ(l.Count, 201);
  EXPECT_EQ(Pt(l, 2).X, 5);
  EXPECT_EQ(Pt(l, 201).X, 1000);
  EXPECT_FLOAT_EQ(Pt(l, 201).Z, 20);
  EXPECT_EQ(Pt(l, 3).Par[0], 2000);
  EXPECT_EQ(Pt(l, 3).Grad[0], 0.5f);
  EXPECT_EQ(range[1], 1000);
  EXPECT_FLOAT_EQ(range[3], 20);
  EXPECT_FALSE(Modelling.ModelWorkCopy);
  // xyz: positions along the line from xmin.
  const std::string xyz = dir.file("line.xyz");
  std::ofstream(xyz) << "100 200 5\n103 204 6\n106 208 7\n";
  m->XMin = 10;
  Modelling.ActualLayer = 3;
  ASSERT_TRUE(LoadLayerFromAscii(*m, xyz, 2, range));
  // Successive points differ by (3, 4), a distance of 5, so the positions are 10, 15 and 20; the
  // third number of a line becomes z.
  EXPECT_EQ(Pt(L(3), 1).X, 10);
  EXPECT_EQ(Pt(L(3), 3).X, 20);
  EXPECT_EQ(Pt(L(3), 3).Z, 7);
  // Export and a missing file.
  Settings.PickPlaces = 10, Settings.PickDecimalPlaces = 2;
  ActualizeStringGrid1(*m, true);
  const std::string out = dir.file("out.txt");
  ASSERT_TRUE(StoreLayerToAscii(*m, out, 1));
  std::ifstream in(out);
  std::string first;
  std::getline(in, first);
  // Fields are right-aligned in PickPlaces characters, here two fields of ten.
  EXPECT_EQ(first.substr(0, 20), "     10.00      5.00");
  // A full layer at the widest places the settings take (64, see the
  // global settings): 250 lines of eight fields, written at once.
  Modelling.ActualLayer = 1;
  TModelLayerRecord& full = m->Layers[1];
  full.Count = static_cast<std::int16_t>(kLayerPoints);
  for (int i = 1; i <= kLayerPoints; ++i) Pt(full, i).X = static_cast<float>(i), Pt(full, i).Z = 1;
  Settings.PickPlaces = 64, Settings.PickDecimalPlaces = 18;
  ActualizeStringGrid1(*m, true);
  ASSERT_TRUE(StoreLayerToAscii(*m, out, 1));
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(out, lines));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLayerPoints));
  EXPECT_EQ(lines.back().size(), 8u * 64u);
  Dialogs::Reset();
  EXPECT_FALSE(LoadLayerFromAscii(*m, dir.file("none.txt"), 1, range));
  EXPECT_EQ(Dialogs::LastText(), "error during opening ascii-file " + dir.file("none.txt"));
}

} // namespace
