// The grid index of a topography table gives each query point the elevation
// the plain pass over every point gives, bit for bit: the same nearest point
// per quadrant (ties to the earlier point of the file) and the same weights,
// inside and outside the table, on its points, and for tables on a line, of
// one point or of repeated points.
#include "processing/MigrationVelocities.h"
#include "processing/SurfaceElevationIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::uint32_t Bits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// A small deterministic generator, so that every run draws the same table.
struct TDraw {
  std::uint64_t State = 12345;
  double Next() {
    State = State * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(State >> 11) / 9007199254740992.0;
  }
};

TTopographyTable Table(const std::string& kind) {
  TTopographyTable t;
  TDraw d;
  const auto add = [&](double x, double y, double z) {
    t.X.push_back(static_cast<float>(x));
    t.Y.push_back(static_cast<float>(y));
    t.Z.push_back(static_cast<float>(z));
  };
  if (kind == "scattered") {
    for (int p = 0; p < 3000; ++p) add(d.Next() * 400 - 50, d.Next() * 150 + 20, d.Next() * 30 + 100);
  } else if (kind == "grid with repeats") {
    // Points on a 1 m raster, each given twice with another z: every tie
    // goes to the first.
    for (int r = 0; r < 2; ++r)
      for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 30; ++j) add(i, j, 50 + r * 10 + i * 0.1 + j * 0.2);
  } else if (kind == "clustered") {
    for (int p = 0; p < 1500; ++p) add(d.Next() * 2, d.Next() * 2, d.Next());
    for (int p = 0; p < 20; ++p) add(500 + d.Next() * 300, 500 + d.Next() * 300, 10 + d.Next());
  } else if (kind == "line along x") {
    for (int p = 0; p < 500; ++p) add(p * 0.5, 7, p * 0.01);
  } else if (kind == "one point") {
    add(3, 4, 99);
  } else if (kind == "one place") {
    for (int p = 0; p < 50; ++p) add(3, 4, p);
  }
  return t;
}

} // namespace

TEST(SurfaceElevationIndex, EveryQueryGetsThePlainPassElevation) {
  for (const char* kind : {"scattered", "grid with repeats", "clustered", "line along x", "one point", "one place"}) {
    const TTopographyTable table = Table(kind);
    const TSurfaceElevationIndex index(table);
    TDraw d;
    int queries = 0;
    const auto check = [&](double x, double y) {
      for (bool squared : {false, true}) {
        const float plain = InterpolateSurfaceElevation(table, x, y, squared);
        const float fast = index.Elevation(x, y, squared);
        ASSERT_EQ(Bits(fast), Bits(plain)) << kind << " at " << x << ", " << y << (squared ? " squared" : "");
        ++queries;
      }
    };
    // Random points over and around the table, on its raster, on its points
    // and far away.
    for (int q = 0; q < 400; ++q) check(d.Next() * 700 - 150, d.Next() * 500 - 100);
    for (double x = -3; x <= 43; x += 0.5)
      for (double y = -3; y <= 33; y += 1.5) check(x, y);
    for (std::size_t p = 0; p < table.X.size(); p += 7) check(table.X[p], table.Y[p]);
    check(1e7, -3e6);
    check(-1e9, 5);
    EXPECT_GT(queries, 1000) << kind;
  }
}

TEST(SurfaceElevationIndex, TablesWithoutFiniteCoordinatesFallBackToThePlainPass) {
  TTopographyTable table = Table("scattered");
  table.X[10] = std::nanf("");
  const TSurfaceElevationIndex index(table);
  for (double x : {0.0, 100.0, 333.0})
    for (bool squared : {false, true})
      EXPECT_EQ(Bits(index.Elevation(x, 50, squared)), Bits(InterpolateSurfaceElevation(table, x, 50, squared)));
  const TTopographyTable empty;
  EXPECT_EQ(TSurfaceElevationIndex(empty).Elevation(1, 2, false), 0.0f);
}
