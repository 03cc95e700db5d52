#include "modelling/ModelEditing.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Layer l gets n points at x = 0, 10, ... and depth z.
void FillLayer(TModelRecord& m, int l, int n, float z) {
  ClearModelLayer(m.Layers[l]);
  for (int i = 1; i <= n; ++i) {
    Pt(m.Layers[l], i).X = 10.0f * (i - 1);
    Pt(m.Layers[l], i).Z = z;
    Pt(m.Layers[l], i).Par[0] = static_cast<float>(l);
  }
  m.Layers[l].Count = static_cast<std::int16_t>(n);
}

TEST(ModelEditing, RemovingALayerMovesTheHigherOnesDownAndEmptiesTheLast) {
  auto m = NewModelRecord();
  for (int l = 1; l <= 5; ++l) FillLayer(*m, l, 3, 10.0f * l);
  RemoveModelLayer(*m, 3);
  EXPECT_EQ(LastUsedLayer(*m), 4);
  EXPECT_EQ(Pt(m->Layers[3], 1).Z, 40);
  EXPECT_EQ(Pt(m->Layers[4], 1).Z, 50);
  EXPECT_EQ(m->Layers[5].Count, 0);

  // With all 500 layers used the last place is not left doubled.
  for (int l = 1; l <= kModelLayers; ++l) FillLayer(*m, l, 2, static_cast<float>(l));
  RemoveModelLayer(*m, 10);
  EXPECT_EQ(Pt(m->Layers[499], 1).Z, 500);
  EXPECT_EQ(m->Layers[500].Count, 0);
  EXPECT_EQ(Pt(m->Layers[500], 1).Z, 0);
  // Outside 1..500 nothing happens.
  RemoveModelLayer(*m, 0);
  RemoveModelLayer(*m, 501);
  EXPECT_EQ(LastUsedLayer(*m), 499);
}

TEST(ModelEditing, MovesShiftOneOrAllUsedLayers) {
  auto m = NewModelRecord();
  FillLayer(*m, 1, 2, 0);
  FillLayer(*m, 2, 3, 20);
  MoveLayerPoints(m->Layers[2], 0, 5);
  EXPECT_EQ(Pt(m->Layers[2], 3).Z, 25);
  EXPECT_EQ(Pt(m->Layers[1], 1).Z, 0);
  MoveAllLayers(*m, -3, 1);
  EXPECT_EQ(Pt(m->Layers[1], 2).X, 7);
  EXPECT_EQ(Pt(m->Layers[2], 1).Z, 26);
  // Empty layers get no point.
  EXPECT_EQ(Pt(m->Layers[3], 1).X, 0);
}

TEST(ModelEditing, PointsOfAdditionalModelsFillTheFreePlacesEvenly) {
  struct Case {
    int have, a, b, expected;
    float firstTakenX; // x of the first appended point
  } cases[] = {
      {50, 100, 100, 150, 10},  // step 200 div 200 = 1: every second point
      {200, 100, 100, 240, 40}, // step 200 div 50 = 4: every fifth point
      {10, 5, 3, 18, 0},        // fewer than the free places: all of them
      {250, 10, 10, 250, 0},    // a full layer takes nothing
      {0, 0, 0, 0, 0},          // nothing to take
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.have);
    auto m = NewModelRecord();
    FillLayer(*m, 1, c.have, 1);
    std::vector<TModelLayerRecord> sources(2);
    FillLayer(*m, 2, c.a, 2);
    sources[0] = m->Layers[2];
    FillLayer(*m, 2, c.b, 3);
    sources[1] = m->Layers[2];
    AppendPointsFromAdditionalLayers(m->Layers[1], sources);
    EXPECT_EQ(m->Layers[1].Count, c.expected);
    if (c.expected > c.have) {
      EXPECT_EQ(Pt(m->Layers[1], c.have + 1).X, c.firstTakenX);
      EXPECT_EQ(Pt(m->Layers[1], c.have + 1).Z, 2);
    }
  }
  // 100 + 100 into 50: 50 of each file.
  auto m = NewModelRecord();
  FillLayer(*m, 1, 50, 1);
  FillLayer(*m, 2, 100, 2);
  std::vector<TModelLayerRecord> sources{m->Layers[2], m->Layers[2]};
  Pt(sources[1], 100).Z = 7;
  AppendPointsFromAdditionalLayers(m->Layers[1], sources);
  EXPECT_EQ(Pt(m->Layers[1], 100).Z, 2);
  EXPECT_EQ(Pt(m->Layers[1], 101).Z, 2);
  EXPECT_EQ(Pt(m->Layers[1], 150).Z, 7);
}

TEST(ModelEditing, ATypedLayerNumberGoesAtMostOneBeyondTheLastUsedLayer) {
  auto m = NewModelRecord();
  for (int l = 1; l <= 3; ++l) FillLayer(*m, l, 2, 10.0f * l);
  struct Case {
    int typed, layer;
    bool corrected;
  } cases[] = {{9, 4, true}, {4, 4, false}, {2, 2, false}, {0, 1, true}, {-3, 1, true}};
  for (const Case& c : cases) {
    const TLayerNumberChoice got = ChooseTypedLayer(*m, c.typed, 2);
    EXPECT_EQ(got.Layer, c.layer) << c.typed;
    EXPECT_EQ(got.Corrected, c.corrected) << c.typed;
  }
  // No layer used: one beyond the actual layer.
  auto empty = NewModelRecord();
  EXPECT_EQ(ChooseTypedLayer(*empty, 9, 0).Layer, 1);
  EXPECT_EQ(ChooseTypedLayer(*empty, 9, 5).Layer, 6);
  // All used: at most 500.
  for (int l = 1; l <= kModelLayers; ++l) FillLayer(*m, l, 1, 1);
  EXPECT_EQ(ChooseTypedLayer(*m, 600, 1).Layer, 500);
  EXPECT_TRUE(ChooseTypedLayer(*m, 600, 1).Corrected);
}

TEST(ModelEditing, OnlyLayersWithASegmentCanBeChosen) {
  auto m = NewModelRecord();
  FillLayer(*m, 1, 3, 0);
  FillLayer(*m, 2, 1, 10);
  EXPECT_TRUE(HasChoosableLayer(*m, 1));
  EXPECT_FALSE(HasChoosableLayer(*m, 2));
  FillLayer(*m, 7, 2, 10);
  EXPECT_TRUE(HasChoosableLayer(*m, 2));
}

TEST(ModelEditing, CombiningLayersJoinsThemIntoTheFirstListed) {
  auto m = NewModelRecord();
  for (int l = 1; l <= 4; ++l) FillLayer(*m, l, 3, 10.0f * l);
  // "3,1": layer 3 takes the points of layer 1, layer 1 goes, so the
  // combined layer is number 2 afterwards.
  ASSERT_TRUE(CombineLayers(*m, {3, 1}));
  EXPECT_EQ(LastUsedLayer(*m), 3);
  ASSERT_EQ(m->Layers[2].Count, 6);
  EXPECT_EQ(Pt(m->Layers[2], 1).Z, 30);
  EXPECT_EQ(Pt(m->Layers[2], 4).Z, 10);
  EXPECT_EQ(Pt(m->Layers[1], 1).Z, 20);
  EXPECT_EQ(Pt(m->Layers[3], 1).Z, 40);
  EXPECT_EQ(m->Layers[4].Count, 0);
  // A target outside 1..500 is refused and nothing changes; further numbers
  // outside are passed over.
  const auto copy = NewModelRecord();
  *copy = *m;
  EXPECT_FALSE(CombineLayers(*m, {0, 1}));
  EXPECT_FALSE(CombineLayers(*m, {501, 1}));
  EXPECT_FALSE(CombineLayers(*m, {}));
  EXPECT_EQ(std::memcmp(copy.get(), m.get(), sizeof(TModelRecord)), 0);
  ASSERT_TRUE(CombineLayers(*m, {1, 600, 1}));
  EXPECT_EQ(m->Layers[1].Count, 3);
  // Together 250 points or more are thinned first: 200 + 100 = 300 points,
  // f = 2, so 100 + 50 points of pairs' means.
  auto big = NewModelRecord();
  FillLayer(*big, 1, 200, 5);
  FillLayer(*big, 2, 100, 7);
  ASSERT_TRUE(CombineLayers(*big, {1, 2}));
  ASSERT_EQ(big->Layers[1].Count, 150);
  EXPECT_FLOAT_EQ(Pt(big->Layers[1], 1).X, 5);   // mean of 0 and 10
  EXPECT_FLOAT_EQ(Pt(big->Layers[1], 101).Z, 7);
  EXPECT_EQ(big->Layers[2].Count, 0);
}

TEST(ModelEditing, ThinningAndFlipping) {
  auto m = NewModelRecord();
  FillLayer(*m, 1, 5, 2);
  Pt(m->Layers[1], 5).Z = 8;
  ThinLayerPoints(m->Layers[1], 2);
  ASSERT_EQ(m->Layers[1].Count, 3);
  EXPECT_FLOAT_EQ(Pt(m->Layers[1], 2).X, 25);
  EXPECT_FLOAT_EQ(Pt(m->Layers[1], 3).X, 40); // the last group of one
  EXPECT_FLOAT_EQ(Pt(m->Layers[1], 3).Z, 8);
  EXPECT_EQ(Pt(m->Layers[1], 4).X, 0);
  FillLayer(*m, 2, 3, 1);
  FlipModelInX(*m, 0, 100);
  EXPECT_EQ(Pt(m->Layers[2], 1).X, 100);
  EXPECT_EQ(Pt(m->Layers[2], 3).X, 80);
  FlipModelInX(*m, 0, 100);
  EXPECT_EQ(Pt(m->Layers[2], 3).X, 20);
  EXPECT_FLOAT_EQ(Pt(m->Layers[1], 2).X, 25);
}

} // namespace
