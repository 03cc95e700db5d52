/*
 * Checks travel times of the network tracer in three ways: against the exact distance in a uniform
 * medium, against the head wave of a two-layer model, and against an independent shortest-path
 * solution. The first two call the solver directly on a grid in memory. The third goes through the
 * files: raster, control, source and receiver files are written, the tracer is started with the
 * control file alone, and its outputs are read back. Slowness is 1000 / velocity throughout, and a
 * velocity of 0 marks nodes that no ray can enter.
 */
#include "traveltimes/NetworkRayTracer.h"

#include "model/Settings.h"
#include "modelling/FDRasterFiles.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"
#include "traveltimes/NetworkRayFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

using platform::Dialogs;
using testsupport::TempDir;

// Builds a grid with one velocity and a node spacing of 2. The three sizes have to be set before
// Nodes() is asked for the length of the slowness array.
TNetworkGrid Homogeneous(int nz, int nx, int ny, float v) {
  TNetworkGrid g;
  g.Nz = nz, g.Nx = nx, g.Ny = ny, g.D = 2;
  g.Slowness.assign(static_cast<std::size_t>(g.Nodes()), 1000.0f / v);
  return g;
}

TEST(NetworkTracer, HomogeneousTimesAreDistanceOverVelocity) {
  for (bool threeD : {false, true}) {
    SCOPED_TRACE(threeD ? "3D" : "2D");
    const TNetworkGrid g = threeD ? Homogeneous(12, 12, 12, 2000) : Homogeneous(30, 40, 1, 2000);
    std::vector<double> t;
    std::vector<std::int64_t> pred;
    NetworkTraveltimes(g, 10, g.Node(0, 0, 0), t, pred);
    int checked = 0;
    double worst = 0;
    for (std::int32_t y = 0; y < g.Ny; ++y)
      for (std::int32_t x = 0; x < g.Nx; ++x)
        for (std::int32_t z = 0; z < g.Nz; ++z) {
          const double nodes = std::sqrt(double(x) * x + double(z) * z + double(y) * y);
          // Leaves out the near field and with it the source, where the exact time is 0 and the
          // relative error has no meaning.
          if (nodes <= 10) continue;
          // With spacing 2 and velocity 2000 the time equals the distance in nodes: x 20, z 15 is
          // 25 nodes away, a length of 50, and takes 25.
          const double exact = 1000 * nodes * g.D / 2000;
          worst = std::max(worst, std::fabs(t[static_cast<std::size_t>(g.Node(z, x, y))] / exact - 1));
          ++checked;
        }
    // Guards against a loop that skips everything, which would leave worst at 0 and pass.
    EXPECT_GT(checked, 100);
    EXPECT_LT(worst, 0.005);
  }
}

TEST(NetworkTracer, TwoLayersGiveTheHeadWave) {
  const double v1 = 1000, v2 = 3000;
  TNetworkGrid g;
  g.Nz = 31, g.Nx = 141, g.D = 1;
  g.Slowness.resize(static_cast<std::size_t>(g.Nodes()));
  for (std::int32_t x = 0; x < g.Nx; ++x)
    for (std::int32_t z = 0; z < g.Nz; ++z)
      g.Slowness[static_cast<std::size_t>(g.Node(z, x, 0))] = static_cast<float>(1000 / (z <= 10 ? v1 : v2));
  std::vector<double> t;
  std::vector<std::int64_t> pred;
  NetworkTraveltimes(g, 10, g.Node(0, 0, 0), t, pred);
  // Beyond the crossover (about 30 nodes): a straight line of slope 1/v2.
  double sx = 0, st = 0, sxx = 0, sxt = 0;
  int n = 0;
  // Sums for a least-squares line through the surface times from x 70 to 140, far enough out that
  // the head wave arrives first.
  for (std::int32_t x = 70; x < g.Nx; ++x) {
    const double tt = t[static_cast<std::size_t>(g.Node(0, x, 0))];
    sx += x, st += tt, sxx += double(x) * x, sxt += x * tt, ++n;
  }
  const double slope = (n * sxt - sx * st) / (n * sxx - sx * sx), intercept = (st - slope * sx) / n;
  // Times carry the factor 1000, so a slope of about 0.333 per node turns back into a velocity of
  // 3000.
  EXPECT_NEAR(1000 / slope, v2, 0.01 * v2);
  // Intercept 2 h cos(ic) / v1, h between the last v1 node (10) and the
  // first v2 node (11).
  const double cosIc = std::sqrt(1 - (v1 / v2) * (v1 / v2));
  // With v1 / v2 = 1/3 the cosine is about 0.943, so the intercept has to lie between about 18.86
  // and 20.74.
  EXPECT_GT(intercept, 1000 * 2 * 10 * cosIc / v1);
  EXPECT_LT(intercept, 1000 * 2 * 11 * cosIc / v1);
  // Near the source the direct wave: x / v1.
  EXPECT_NEAR(t[static_cast<std::size_t>(g.Node(0, 15, 0))], 15.0, 0.01);
}

// Prepares empty project directories and clears the global Settings and Dialogs, so that file
// names and the last message belong to the running test.
class NetworkRun : public ::testing::Test {
protected:
  void SetUp() override {
    Settings = TSettings{};
    Settings.ProjectDirectory = dir.str();
    Settings.ProgramDirectory = dir.str();
    for (const char* f : {"MODEL", "ASCII", "LINEDATA"}) std::filesystem::create_directories(dir.path() / f);
    Dialogs::EnableTestMode();
    Dialogs::Reset();
  }
  TempDir dir;
};

// The whole run through its files, checked against scipy's Dijkstra on the
// same star graph with connection times computed by numpy.
TEST_F(NetworkRun, AgreesWithScipyDijkstra) {
  TRayParameterRecord ray;
  ray.XMin = 0, ray.XMax = 13 * 0.5, ray.ZMin = 0, ray.ZMax = 9 * 0.5, ray.RasterIncrement = 0.5;
  ray.Nx = 13, ray.Nz = 9, ray.NetStarSize = 4;
  // On the 0.5 raster this is column 2, row 1, the node that the script below addresses as 2*nz+1.
  // Both have to change together.
  ray.SourceX = 1, ray.SourceZ = 0.5;
  ray.ReceiverXStart = 0, ray.ReceiverXEnd = 6.5;
  ray.ModelName = "vel", ray.OutputName = "run";
  // Velocities 800..3000 with an air pocket (velocity 0).
  std::mt19937 random(5);
  std::string raster;
  std::vector<float> col(10);
  for (int c = 0; c <= 13; ++c) {
    for (int r = 0; r <= 9; ++r)
      col[static_cast<std::size_t>(r)] = (c == 6 && r >= 3 && r <= 5) ? 0.0f : std::round(800 + random() % 2200);
    // Ten values of width 12 fill exactly one line per column, which the script relies on when it
    // reads ten fields a line and reshapes to 14 by 10.
    AppendRasterColumn(raster, col.data(), 10, 12, 4);
  }
  std::ofstream(dir.file("MODEL/vel.FDP"), std::ios::binary) << raster;
  const TNetworkFileNames n = NetworkFileNames(ray, false);
  bool failed = false;
  WriteNetworkRaytracingControlFile(n, "", ray, false, failed);
  WriteNetworkSourceFile(n.Source, ray, false, {}, failed);
  WriteNetworkReceiverFile(n.Receivers, ray, false, false, {}, {}, 0, failed);
  ASSERT_FALSE(failed);
  // The run gets only the control file and finds the others through the names in it, so all of
  // them have to be written before.
  RunNetworkRayTracer(n.Control, failed);
  ASSERT_FALSE(failed) << Dialogs::LastText();
  const std::string out = dir.file("scipy.txt"), py = dir.file("graph.py");
  // The script links each node to those up to 4 steps away whose offsets share no divisor; (2,2)
  // is left out as two steps of (1,1). Slowness is sampled along the link and averaged with half
  // weight at the ends. For offset (1,2) the samples lie at (0,0), (1,1) and (1,2), and the time
  // is sqrt(5) * 0.5 * mean. A sample of 0 removes the link, so paths go round the air pocket.
  // Nodes without a path are written as -1.
  std::ofstream(py) << "import numpy as np, math\n"
                       "from scipy.sparse import csr_matrix\n"
                       "from scipy.sparse.csgraph import dijkstra\n"
                       "a=np.genfromtxt('" << dir.file("MODEL/vel.FDP") << "',delimiter=[12]*10)\n"
                       "v=a[~np.isnan(a)].reshape(14,10)\n"  // [x][z]
                       "s=np.where(v>0,1000.0/np.where(v>0,v,1),0)\n"
                       "nx,nz,S,D=14,10,4,0.5\n"
                       "rows=[];cols=[];w=[]\n"
                       "for x in range(nx):\n"
                       " for z in range(nz):\n"
                       "  for dx in range(-S,S+1):\n"
                       "   for dz in range(-S,S+1):\n"
                       "    if math.gcd(abs(dx),abs(dz))!=1: continue\n"
                       "    ex,ez=x+dx,z+dz\n"
                       "    if not(0<=ex<nx and 0<=ez<nz): continue\n"
                       "    m=max(abs(dx),abs(dz))\n"
                       "    sl=[s[x+int(math.floor(dx*k/m+0.5)),z+int(math.floor(dz*k/m+0.5))] for k in range(m+1)]\n"
                       "    if min(sl)<=0: continue\n"
                       "    mean=(sum(sl)-0.5*sl[0]-0.5*sl[-1])/m\n"
                       "    rows.append(x*nz+z);cols.append(ex*nz+ez);w.append(math.hypot(dx,dz)*D*mean)\n"
                       "g=csr_matrix((w,(rows,cols)),shape=(nx*nz,nx*nz))\n"
                       "t=dijkstra(g,directed=True,indices=2*nz+1)\n"
                       "open('" << out << "','w').write(' '.join(repr(float(x)) if np.isfinite(x) else '-1' for x in t))\n";
  // Any nonzero exit skips the rest of the test, the pick file check at the end included.
  if (std::system(("/usr/bin/python3 " + py + " 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "scipy not available";
  std::ifstream expectFile(out);
  std::vector<double> expect;
  for (double d; expectFile >> d;) expect.push_back(d);
  ASSERT_EQ(expect.size(), 140u);
  std::ifstream ntt(n.TravelTimes);
  std::vector<double> got;
  // Each line holds z, x, y and time; only the time is kept, so the comparison rests on the order
  // of the lines.
  for (std::string line; std::getline(ntt, line);) {
    std::istringstream in(line);
    double z, x, y, t;
    in >> z >> x >> y >> t;
    got.push_back(t);
  }
  ASSERT_EQ(got.size(), 140u);
  int unreached = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    // Both lists have to run column by column with z fastest, as in x*nz+z. The tolerance is
    // relative, but not below 1e-5, and an unreached node has to be -1 in both.
    EXPECT_NEAR(got[i], expect[i], 1e-5 * std::max(1.0, std::fabs(expect[i]))) << i;
    unreached += expect[i] < 0;
  }
  EXPECT_EQ(unreached, 3); // the air pocket
  // The rays become one pick per receiver.
  ASSERT_TRUE(ConvertNetworkTraveltimesToPickFile(n.Rays, n.PickFile, true, ray, {}, 1, 0, 10));
  // Receivers from x 0 to 6.5 in steps of 0.5 make 14 picks of 84 bytes after the header of 145.
  EXPECT_EQ(testsupport::ReadAllBytes(n.PickFile).size(), 145u + 84 * 14);
}

TEST_F(NetworkRun, MissingFilesAreTold) {
  bool failed = false;
  // Nothing has written NET.DAT in this test, so the run has to stop at the control file and name
  // it in the message.
  RunNetworkRayTracer(dir.file("NET.DAT"), failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "error during reading file " + dir.file("NET.DAT"));
}

} // namespace
