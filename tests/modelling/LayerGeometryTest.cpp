/*
 * Exercises the routines that sort, smooth, extend, fit and edit the layers of a model, and
 * compares the resulting points with values worked out by hand or by numpy. Most cases sit in one
 * table, where each row fills a fresh model, runs a routine and reads the layers back through
 * small helpers. Points and layers are counted from 1, and a layer's Count says how many of its
 * slots are in use, up to 250. Some routines take or leave the current layer in the global
 * Modelling record, which outlives a single test, so tests that rely on it set it first.
 */
#include "modelling/LayerGeometry.h"

#include "modelling/PolynomialFit.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace {

using platform::Dialogs;
using testsupport::TempDir;

// The parameter defaults to 0, so rows that are only about geometry can give x and z alone.
struct TP {
  float x, z, par = 0;
};

// Replaces the layer's whole content. Clearing first matters because slots behind the new points
// would otherwise keep old values, and some cases look at such slots. Callers must stay within the
// 250 points a layer can hold.
void SetLayer(TModelRecord& m, int l, const std::vector<TP>& points) {
  ClearModelLayer(m.Layers[l]);
  for (std::size_t i = 0; i < points.size(); ++i) {
    TModelPointRecord& p = Pt(m.Layers[l], static_cast<int>(i) + 1);
    p.X = points[i].x, p.Z = points[i].z, p.Par[0] = points[i].par;
  }
  // Pt counts from 1, so the last point written has the number points.size(), which is the Count
  // as well.
  m.Layers[l].Count = static_cast<std::int16_t>(points.size());
}

// Reads the used points only, in slot order. What a routine leaves behind Count does not show
// here, so cases that care about a cleared slot read it through Pt.
std::vector<float> Xs(const TModelRecord& m, int l) {
  std::vector<float> v;
  for (int i = 1; i <= m.Layers[l].Count; ++i) v.push_back(Pt(m.Layers[l], i).X);
  return v;
}
std::vector<float> Zs(const TModelRecord& m, int l) {
  std::vector<float> v;
  for (int i = 1; i <= m.Layers[l].Count; ++i) v.push_back(Pt(m.Layers[l], i).Z);
  return v;
}
std::vector<float> Pars(const TModelRecord& m, int l) {
  std::vector<float> v;
  for (int i = 1; i <= m.Layers[l].Count; ++i) v.push_back(Pt(m.Layers[l], i).Par[0]);
  return v;
}

using TFloats = std::vector<float>;

// The geometry routines' cases, one row each: a model set up, the routine
// run, what the layers then hold.
TEST(LayerGeometry, EdgeCasesOfTheRoutines) {
  // The check gets the model as const, so it can only look at what the run has left. Expectations
  // about a return value stand in the run itself.
  struct TCase {
    const char* name;
    std::function<void(TModelRecord&)> run;
    std::function<void(const TModelRecord&)> check;
  };
  const TCase cases[] = {
      {"descending sort leaves a (0, 0) point of a deeper layer in its slot",
       [](TModelRecord& m) {
         // The zero point keeps slot 2 while 5, 9 and 7 are sorted around it into slots 1, 3 and
         // 4, which gives 9, 0, 7, 5.
         SetLayer(m, 2, {{5, 1}, {0, 0}, {9, 2}, {7, 3}});
         SortLayerPointsByX(m, 1, -1);
       },
       [](const TModelRecord& m) { EXPECT_EQ(Xs(m, 2), (TFloats{9, 0, 7, 5})); }},
      {"descending sort moves the (0, 0) point of layer 1",
       [](TModelRecord& m) {
         // The same kind of point is sorted like the others here, because in layer 1 a point at
         // (0, 0) is an ordinary surface point.
         SetLayer(m, 1, {{0, 0}, {5, 1}, {9, 2}});
         SortLayerPointsByX(m, 1, -1);
       },
       [](const TModelRecord& m) { EXPECT_EQ(Xs(m, 1), (TFloats{9, 5, 0})); }},
      {"repeated x: the first point at 10 stays",
       [](TModelRecord& m) {
         SetLayer(m, 3, {{20, 4, 4}, {10, 2, 2}, {0, 1, 1}, {10, 3, 3}});
         SortAndDeduplicateLayerPoints(m);
       },
       [](const TModelRecord& m) {
         EXPECT_EQ(Xs(m, 3), (TFloats{0, 10, 20}));
         EXPECT_EQ(Pt(m.Layers[3], 4).X, 0) << "the freed slot is cleared";
       }},
      {"topography +2 moves every deeper point down by 2, clamped to zmax",
       [](TModelRecord& m) {
         // Layer 1 lies at depth 2 throughout, so 10, 11 and 12 become 12, 13 and 14. In layer 3
         // the 20 would become 22 and is held at the zmax of 21. Layer 1 itself must stay at 2,
         // since it is the source of the shift.
         m.Topography = 1, m.ZMin = 0, m.ZMax = 21;
         SetLayer(m, 1, {{0, 2}, {100, 2}});
         SetLayer(m, 2, {{0, 10}, {50, 11}, {100, 12}});
         SetLayer(m, 3, {{10, 20}, {90, 5}});
         ApplyTopography(m, 1);
       },
       [](const TModelRecord& m) {
         EXPECT_EQ(Zs(m, 2), (TFloats{12, 13, 14}));
         EXPECT_EQ(Zs(m, 3), (TFloats{21, 7}));
         EXPECT_EQ(Zs(m, 1), (TFloats{2, 2}));
       }},
      {"topography on a sloped surface adds its depth at the new points too",
       [](TModelRecord& m) {
         m.Topography = 1, m.ZMax = 100;
         // Layer 2 has no point at x 50 where the surface bends, so one is inserted there: its own
         // depth 20 plus the surface's 10 gives 30. Without it the layer would stay flat between
         // its ends.
         SetLayer(m, 1, {{0, 0}, {50, 10}, {100, 0}});
         SetLayer(m, 2, {{0, 20}, {100, 20}});
         ApplyTopography(m, 1);
       },
       [](const TModelRecord& m) {
         EXPECT_EQ(Xs(m, 2), (TFloats{0, 50, 100}));
         EXPECT_EQ(Zs(m, 2), (TFloats{20, 30, 20}));
       }},
      {"average of 7 points in groups of 3",
       [](TModelRecord& m) {
         // Points 1 to 3 average to x 1, z 3 and parameter 2, points 4 to 6 to x 4, z 12 and
         // parameter 5. The seventh is left over and forms a group of its own, unchanged.
         SetLayer(m, 1, {{0, 0, 1}, {1, 3, 2}, {2, 6, 3}, {3, 9, 4}, {4, 12, 5}, {5, 15, 6}, {6, 18, 7}});
         AverageLayerPoints(m, 1, 3);
       },
       [](const TModelRecord& m) {
         EXPECT_EQ(Xs(m, 1), (TFloats{1, 4, 6}));
         EXPECT_EQ(Zs(m, 1), (TFloats{3, 12, 18}));
         EXPECT_EQ(Pars(m, 1), (TFloats{2, 5, 7}));
         // Slot 4 held x 3 before the averaging, so a 0 shows that slots no longer in use are
         // cleared.
         EXPECT_EQ(Pt(m.Layers[1], 4).X, 0);
       }},
      {"running mean of width 1 leaves the layer",
       [](TModelRecord& m) {
         SetLayer(m, 1, {{0, 1}, {1, 5}, {2, 2}});
         RunningMeanLayerDepth(m, 1, 1);
       },
       [](const TModelRecord& m) { EXPECT_EQ(Zs(m, 1), (TFloats{1, 5, 2})); }},
      {"running mean of width 3 uses the new value before it",
       [](TModelRecord& m) {
         // The window shrinks at the ends and works on values already replaced: (3 + 6) / 2 = 4.5,
         // then (4.5 + 6 + 0) / 3 = 3.5, then (3.5 + 0) / 2 = 1.75. Averaging from a copy of the
         // old depths would give 3 in the middle.
         SetLayer(m, 1, {{0, 3}, {1, 6}, {2, 0}});
         RunningMeanLayerDepth(m, 1, 3);
       },
       [](const TModelRecord& m) { EXPECT_EQ(Zs(m, 1), (TFloats{4.5f, 3.5f, 1.75f})); }},
      {"randomize with step 10: 9 points in the segment of 100, none for 12, then it ends",
       [](TModelRecord& m) {
         // The amount 0 switches the noise off, so the new points can be predicted whatever the
         // seed. The segment from 112 to 200 is longer than the step, yet it gets no points,
         // because the routine ends at the short one before it.
         SetLayer(m, 1, {{0, 0, 100}, {100, 10, 200}, {112, 10, 300}, {200, 0, 0}});
         RandomizeLayer(m, 1, 10, 0, 17);
       },
       [](const TModelRecord& m) {
         // The nine new points are appended behind the four old ones, in slots 5 to 13, and are
         // not sorted in. The assertion leaves the lambda early, so that slots without points are
         // not compared.
         ASSERT_EQ(m.Layers[1].Count, 13);
         for (int j = 1; j <= 9; ++j) {
           EXPECT_FLOAT_EQ(Pt(m.Layers[1], 4 + j).X, 10.0f * j);
           // The depth steps over q = 9, not over the 10 parts of the segment.
           EXPECT_FLOAT_EQ(Pt(m.Layers[1], 4 + j).Z, j * 10.0f / 9) << "amount 0: no noise";
           // With j = 9 the parameter is already 200 and the depth 10, the full values of the
           // segment's end, although x is only 90.
           EXPECT_FLOAT_EQ(Pt(m.Layers[1], 4 + j).Par[0], 100.0f + j * 100.0f / 9);
         }
       }},
      {"layers closed up after the points outside the range went",
       [](TModelRecord& m) {
         SetLayer(m, 1, {{0, 0}, {10, 0}});
         SetLayer(m, 3, {{0, 5}, {10, 5.0005f}});
         // The allowed range is x 0 to 10 and depth 0 to 5. All three points lie at depth 8, so
         // the layer ends up empty, also where x is inside.
         SetLayer(m, 5, {{0, 8}, {20, 8}, {10, 8}});
         EXPECT_TRUE(RemovePointsOutsideModel(m, 0, 10, 5, 0) == true);
       },
       [](const TModelRecord& m) {
         EXPECT_EQ(Zs(m, 1), (TFloats{0, 0}));
         // Layer 2 was empty from the start, so layer 3 moves up into its place. The depth 5.0005
         // is close enough to the limit to be set to 5 and not removed.
         EXPECT_EQ(Zs(m, 2), (TFloats{5, 5})) << "a point just outside is set to the edge";
         EXPECT_EQ(m.Layers[3].Count, 0);
         EXPECT_EQ(m.Layers[4].Count, 0);
         EXPECT_EQ(m.Layers[5].Count, 0);
       }},
      {"sort->depths with the topography flag",
       [](TModelRecord& m) {
         // With the flag set, layer 1 takes part in the sorting: the depths 3, 1, 2 become 1, 2,
         // 3.
         m.Topography = 1;
         SetLayer(m, 1, {{0, 3}});
         SetLayer(m, 2, {{0, 1}});
         SetLayer(m, 3, {{0, 2}});
         SortLayersByDepth(m);
       },
       [](const TModelRecord& m) {
         EXPECT_EQ(Zs(m, 1), (TFloats{1}));
         EXPECT_EQ(Zs(m, 2), (TFloats{2}));
         EXPECT_EQ(Zs(m, 3), (TFloats{3}));
       }},
      {"sort->depths without it keeps layer 1",
       [](TModelRecord& m) {
         // The same depths without the flag: layer 1 stays on top although it is the deepest, and
         // only the layers below it change places.
         SetLayer(m, 1, {{0, 3}});
         SetLayer(m, 2, {{0, 1}});
         SetLayer(m, 3, {{0, 2}});
         SortLayersByDepth(m);
       },
       [](const TModelRecord& m) {
         EXPECT_EQ(Zs(m, 1), (TFloats{3}));
         EXPECT_EQ(Zs(m, 2), (TFloats{1}));
         EXPECT_EQ(Zs(m, 3), (TFloats{2}));
       }},
      {"extrapolate: the nearest target, here the left edge at the same depth",
       [](TModelRecord& m) {
         // The left end is 20 from the left edge but 30 from the top and 70 from the bottom, so it
         // is carried to (0, 30). The right end is likewise 20 from its edge and goes to (100,
         // 40).
         SetLayer(m, 2, {{20, 30}, {80, 40}});
         ExtrapolateLayers(m, true, false, false, {1, 1, 1, 1, 0, 0, 100, 100});
       },
       [](const TModelRecord& m) {
         EXPECT_EQ(Xs(m, 2), (TFloats{0, 20, 80, 100}));
         EXPECT_EQ(Zs(m, 2), (TFloats{30, 30, 40, 40}));
       }},
      {"hor.extrap.: both ends to the edges at the end depths",
       [](TModelRecord& m) {
         SetLayer(m, 2, {{20, 30}, {60, 50}});
         ExtrapolateLayers(m, true, true, false, {1, 1, 1, 1, 0, 0, 100, 100});
       },
       [](const TModelRecord& m) {
         EXPECT_EQ(Xs(m, 2), (TFloats{0, 20, 60, 100}));
         EXPECT_EQ(Zs(m, 2), (TFloats{30, 30, 50, 50}));
       }},
      {"lin.extrap.: on the line through the two end points",
       [](TModelRecord& m) {
         // The slope is (34 - 30) / (40 - 20) = 0.2 throughout. This gives 30 - 20 * 0.2 = 26 at x
         // 0 and 38 + 40 * 0.2 = 46 at x 100.
         SetLayer(m, 2, {{20, 30}, {40, 34}, {60, 38}});
         ExtrapolateLayers(m, true, false, true, {1, 1, 1, 1, 0, 0, 100, 100});
       },
       [](const TModelRecord& m) {
         EXPECT_EQ(Xs(m, 2), (TFloats{0, 20, 40, 60, 100}));
         EXPECT_EQ(Zs(m, 2), (TFloats{26, 30, 34, 38, 46}));
       }},
      {"extrapolation without scales changes nothing but the order",
       [](TModelRecord& m) {
         SetLayer(m, 2, {{60, 38}, {20, 30}});
         // The leading 0 is the missing scale. No end points are added, but the layer still comes
         // out sorted by x.
         ExtrapolateLayers(m, true, false, true, {0, 1, 1, 1, 0, 0, 100, 100});
       },
       [](const TModelRecord& m) { EXPECT_EQ(Xs(m, 2), (TFloats{20, 60})); }},
      {"polynomial with 4 intervals over 0..40",
       [](TModelRecord& m) {
         // The old points lie on z = x, so a straight line must reproduce the depth at each new
         // position up to rounding. Four intervals give five points.
         SetLayer(m, 1, {{0, 0, 1}, {13, 13, 2}, {40, 40, 3}});
         Modelling.ActualLayer = 1;
         EXPECT_TRUE(PolynomialLayerFit(m, 1, 4, 1));
       },
       [](const TModelRecord& m) {
         const TFloats xs = Xs(m, 1), zs = Zs(m, 1);
         EXPECT_EQ(xs, (TFloats{0, 10, 20, 30, 40}));
         for (std::size_t i = 0; i < zs.size(); ++i) EXPECT_NEAR(zs[i], xs[i], 1e-3);
         // The parameters are not fitted but agree with those of the nearest old point: x 20 is 7
         // from the point at 13 and 20 from the one at 40, so it gets 2, while x 30 is nearer to
         // 40 and gets 3.
         EXPECT_EQ(Pars(m, 1), (TFloats{1, 2, 2, 3, 3}));
       }},
      {"flat top: layer 1 from x1 to x2 at z",
       [](TModelRecord& m) {
         // The points are sorted to 3, 5, 9 before the ends are moved to 0 and 50. Without the
         // sorting the point left in the middle would be 3 and not 5.
         SetLayer(m, 1, {{5, 1}, {3, 2}, {9, 3}});
         SetFlatTopLayer(m, 0, 50, 0.5f, false);
       },
       [](const TModelRecord& m) {
         EXPECT_EQ(Xs(m, 1), (TFloats{0, 5, 50}));
         EXPECT_EQ(Zs(m, 1), (TFloats{0.5f, 0.5f, 0.5f}));
       }},
      {"flat top: an empty layer 1 gets two points; none with topography",
       [](TModelRecord& m) {
         SetFlatTopLayer(m, 0, 50, 1, false);
         m.Topography = 1;
         SetLayer(m, 2, {{1, 1}});
         // The values 80 and 9 differ from those of the first call, so a change made in spite of
         // the topography flag would show in layer 1.
         SetFlatTopLayer(m, 0, 80, 9, false);
       },
       [](const TModelRecord& m) {
         EXPECT_EQ(Xs(m, 1), (TFloats{0, 50}));
         EXPECT_EQ(Zs(m, 1), (TFloats{1, 1}));
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a model of its own, so a row sees no layers, flags or limits set by another.
    auto m = NewModelRecord();
    Dialogs::Reset();
    c.run(*m);
    c.check(*m);
  }
}

TEST(LayerGeometry, NearestLayersPointsAndDepths) {
  auto m = NewModelRecord();
  SetLayer(*m, 1, {{0, 0}, {100, 0}});
  SetLayer(*m, 2, {{0, 50}, {50, 60}, {100, 50}});
  // The detour is the way to the point over both segment ends minus the segment's length. On the
  // segment it is 5 + 5 - 10 = 0, and for (0, 3) below it is 5 + 5 - 8 = 2.
  EXPECT_EQ(PointSegmentDetour({5, 0}, {0, 0}, {10, 0}), 0);
  // A segment without length gets a huge value, so it can never win a search for the smallest
  // detour.
  EXPECT_EQ(PointSegmentDetour({5, 3}, {1, 1}, {1, 1}), 1e20);
  EXPECT_NEAR(PointSegmentDetour({0, 3}, {-4, 0}, {4, 0}), 2, 1e-12);
  Modelling.ActualLayer = 0;
  // At x 40 layer 2 lies at depth 58, which is 13 from the point, while layer 1 is 45 away. The
  // choice is returned in the global ActualLayer.
  SelectLayerNearestToPoint(*m, 40, 45, 1, 1, false, 1);
  EXPECT_EQ(Modelling.ActualLayer, 2);
  SelectLayerNearestToPoint(*m, 40, 5, 1, 1, false, 1);
  EXPECT_EQ(Modelling.ActualLayer, 1);
  EXPECT_EQ(FindNearestLayerPoint(*m, 2, 48, 0), 2);
  // Points count from 1, so 0 can stand for "no point", here because layer 3 is empty.
  EXPECT_EQ(FindNearestLayerPoint(*m, 3, 48, 0), 0);
  // A point exactly at x counts as left of it: the search to the left returns point 2 at 50
  // itself, the search to the right the next one, point 3.
  EXPECT_EQ(FindLayerPointLeftOfX(*m, 50, 2), 2);
  EXPECT_EQ(FindLayerPointRightOfX(*m, 50, 2), 3);
  EXPECT_EQ(FindLayerPointLeftOfX(*m, -1, 2), 0);
  float z = -1;
  LayerDepthAtX(*m, 25, z, 2);
  EXPECT_FLOAT_EQ(z, 55);
  // Behind the last point the depth of the end point is kept, with no extrapolation along the last
  // segment.
  LayerDepthAtX(*m, 150, z, 2);
  EXPECT_FLOAT_EQ(z, 50);
  // For an empty layer the depth is not written at all, so a caller has to preset it.
  z = -1;
  LayerDepthAtX(*m, 25, z, 3);
  EXPECT_EQ(z, -1);
}

TEST(LayerGeometry, PointEditingAndItsLimit) {
  auto m = NewModelRecord();
  // EditLayerPoint takes no layer number. It works on this global layer and gives new points the
  // parameters of the global template.
  Modelling.ActualLayer = 4;
  Modelling.ParameterTemplate = TModelPointRecord{};
  Modelling.ParameterTemplate.Par[0] = 1234;
  EditLayerPoint(*m, TLayerEditMode::SetPoint, 1, 2, false, false, false);
  EditLayerPoint(*m, TLayerEditMode::SetPoint, 5, 6, false, false, false);
  ASSERT_EQ(m->Layers[4].Count, 2);
  EXPECT_EQ(Pt(m->Layers[4], 2).Par[0], 1234);
  // Changing and removing act on the point nearest to the position given: (4, 7) moves the second
  // point from (5, 6), and (1, 2) then removes the first, so that only x 4 is left.
  EditLayerPoint(*m, TLayerEditMode::ChangePoint, 4, 7, false, false, false);
  EXPECT_EQ(Pt(m->Layers[4], 2).X, 4);
  EditLayerPoint(*m, TLayerEditMode::RemovePoint, 1, 2, false, false, false);
  EXPECT_EQ(Xs(*m, 4), (TFloats{4}));
  // One point is left, so 249 more fill the layer to exactly 250. The next one must be refused
  // with a message and without changing Count.
  for (int i = 1; i < 250; ++i)
    EditLayerPoint(*m, TLayerEditMode::SetPoint, static_cast<float>(4 + i), 1, false, false, false);
  Dialogs::Reset();
  EditLayerPoint(*m, TLayerEditMode::SetPoint, 1, 1, false, false, false);
  EXPECT_EQ(m->Layers[4].Count, 250);
  EXPECT_EQ(Dialogs::LastText(), "max.number of 250 layerpoints reached");
  Dialogs::Reset();
  RandomizeLayer(*m, 4, 0.1f, 0);
  EXPECT_EQ(Dialogs::LastText(), "max.number of 250 layerpoints reached");
  EXPECT_EQ(m->Layers[4].Count, 250);
}

TEST(LayerGeometry, PolynomialRefusals) {
  auto m = NewModelRecord();
  // Three points cannot determine the four coefficients of a cubic, so the order 3 asked for below
  // must be refused.
  SetLayer(*m, 1, {{0, 0}, {10, 1}, {20, 4}});
  auto before = NewModelRecord();
  // The copy is taken before the first refused fit, so the byte comparison further down covers
  // both refusals on layer 1.
  std::memcpy(static_cast<void*>(before.get()), m.get(), sizeof(TModelRecord));
  Dialogs::Reset();
  EXPECT_FALSE(PolynomialLayerFit(*m, 1, 4, 3));
  EXPECT_EQ(Dialogs::LastText(), "polynomial could not constructed - maybe the order is too high");
  // Four points are enough for a straight line by number, but they share one x and leave the slope
  // undetermined.
  SetLayer(*m, 2, {{5, 0}, {5, 1}, {5, 4}, {5, 7}});
  Dialogs::Reset();
  EXPECT_FALSE(PolynomialLayerFit(*m, 2, 4, 1));
  EXPECT_EQ(Dialogs::LastText(), "polynomial could not constructed - maybe the order is too high");
  Dialogs::Reset();
  // The number of points is one more than the number of intervals: 250 would need 251 points and
  // is refused, while 249 fills the layer exactly.
  EXPECT_FALSE(PolynomialLayerFit(*m, 1, 250, 1));
  EXPECT_EQ(Dialogs::LastText(), "max.number of 250 layerpoints reached");
  EXPECT_EQ(std::memcmp(&m->Layers[1], &before->Layers[1], sizeof(TModelLayerRecord)), 0);
  EXPECT_TRUE(PolynomialLayerFit(*m, 1, 249, 2));
  EXPECT_EQ(m->Layers[1].Count, 250);
}

// numpy's polyfit of the same points, evaluated at the new positions.
std::vector<double> NumpyPolyfit(const TempDir& dir, const std::vector<double>& x, const std::vector<double>& z,
                                 int order, const std::vector<double>& at) {
  const std::string in = dir.file("fit_in.txt"), out = dir.file("fit_out.txt");
  {
    // The block closes the file before the script is started, as buffered lines could otherwise be
    // missing when Python reads it.
    std::ofstream f(in);
    // With 17 significant digits a double survives the way through text unchanged, so both fits
    // start from the same numbers.
    f.precision(17);
    for (std::size_t i = 0; i < x.size(); ++i) f << x[i] << ' ' << z[i] << '\n';
    f << "#\n";
    for (double v : at) f << v << '\n';
  }
  const std::string script = "import numpy as np\n"
                             "t=open('" + in + "').read().split('#')\n"
                             "d=np.array([l.split() for l in t[0].split('\\n') if l.strip()],float)\n"
                             "a=np.array([float(v) for v in t[1].split()])\n"
                             // numpy fits in its own centred and scaled x (mean and
                             // deviation), as powers of raw map x have no digits left.
                             "m=d[:,0].mean(); s=d[:,0].std()\n"
                             "c=np.polyfit((d[:,0]-m)/s,d[:,1]," + std::to_string(order) + ")\n"
                             "open('" + out + "','w').write('\\n'.join(repr(v) for v in np.polyval(c,(a-m)/s)))\n";
  const std::string py = dir.file("fit.py");
  std::ofstream(py) << script;
  // A failed run, for example without Python or numpy, gives an empty result. The caller takes
  // that as a reason to skip and not as a failure.
  if (std::system(("/usr/bin/python3 " + py + " 2>/dev/null").c_str()) != 0) return {};
  std::ifstream f(out);
  std::vector<double> v;
  for (double d; f >> d;) v.push_back(d);
  return v;
}

TEST(PolynomialFit, AgreesWithNumpyAtMapCoordinates) {
  TempDir dir;
  // A layer at UTM-size positions: a smooth depth with some scatter.
  std::vector<double> x, z;
  // The positions rise from 500000 to 501037, so their spread is small against their size. Powers
  // of the raw x would lose their digits there, which makes this a hard case for the fit.
  for (int i = 0; i < 60; ++i) {
    x.push_back(500000.0 + i * 17.5 + (i % 3) * 2.25);
    z.push_back(20 + 5 * std::sin(i / 9.0) + 0.02 * i + ((i * 7) % 5) * 0.1);
  }
  std::vector<double> at;
  // Takes 21 evenly spaced positions from the first to the last point, both included, so the fit
  // is compared inside the data range only.
  for (int i = 0; i <= 20; ++i) at.push_back(x.front() + i * (x.back() - x.front()) / 20);
  bool checked = false;
  for (int order = 1; order <= 8; ++order) {
    SCOPED_TRACE(order);
    const std::vector<double> expected = NumpyPolyfit(dir, x, z, order, at);
    if (expected.empty()) GTEST_SKIP() << "/usr/bin/python3 with numpy not installed";
    ASSERT_EQ(expected.size(), at.size());
    TPolynomial fit;
    ASSERT_TRUE(FitPolynomial(x, z, order, fit));
    for (std::size_t i = 0; i < at.size(); ++i)
      EXPECT_NEAR(fit(at[i]), expected[i], 1e-6 * std::fabs(expected[i])) << at[i];
    checked = true;
  }
  EXPECT_TRUE(checked);
  // Rank-deficient: three distinct positions for a cubic.
  TPolynomial fit;
  // The five points lie at only three distinct x, which settle a quadratic but not a cubic. What
  // counts is the number of distinct positions, not of points.
  EXPECT_FALSE(FitPolynomial({1, 2, 3, 3, 2}, {1, 2, 3, 4, 5}, 3, fit));
  EXPECT_TRUE(FitPolynomial({1, 2, 3, 3, 2}, {1, 2, 3, 4, 5}, 2, fit));
}

} // namespace
