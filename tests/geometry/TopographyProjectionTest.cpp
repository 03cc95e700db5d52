// "correct 3Dtopography" with the projection onto the line's axis ("project
// on x- or y-axis", "make equidistant"), run with the trace-header services
// the program installs at start-up: a line along x and one along y over a
// plane falling by 0.05 a trace, 0.5 apart.
#include "geometry/TraceHeaderOperations.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "platform/Dialogs.h"
#include "processing/Topography3D.h"
#include "processing/TraceEditFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace traceedittest;

int PulseAt(const TTraceCopy& t) {
  for (std::size_t i = 1; i < t.Samples.size(); ++i)
    if (t.Samples[i] == 1000.0f) return static_cast<int>(i);
  return 0;
}

class TopographyProjection : public TraceEditProject {
protected:
  void SetUp() override {
    TraceEditProject::SetUp();
    ConnectTraceHeaderOperationHooks();
    std::filesystem::create_directories(std::filesystem::path(Settings.ProjectDirectory) / "ASCII");
  }
  void TearDown() override {
    TopographyProjectionHooks = TTopographyProjectionHooks{};
    TraceEditProject::TearDown();
  }
};

TEST_F(TopographyProjection, TheLineIsCorrectedOnItsAxisWithDistancesAlongItsPath) {
  constexpr int kTraces = 12;
  const struct {
    const char* Direction;
    bool Equidistant;
  } cases[] = {{"X", false}, {"Y", false}, {"X", true}, {"Y", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Direction) + (c.Equidistant ? " equidistant" : ""));
    SetUp();
    const bool alongY = c.Direction[0] == 'Y';
    // Positions 2 + 0.5 (k - 1) along the axis, 3 across it.
    MakeInput({.Samples = 16, .Traces = kTraces, .TraceIncrement = 0.5f, .TimeIncrement = 0.5f,
               .Sample = [](int, int i) { return i == 5 ? 1000.0f : 0.0f; }});
    Header.ProfileDirection = c.Direction;
    Header.ProfileConstantDirection = alongY ? "X" : "Y";
    SetProfileCoordinateRange(2, 2 + 0.5 * (kTraces - 1));
    SetConstantCoordinateRange(3, 3);
    Header.OutputParameterFileName = Header.ParameterFileName;
    ASSERT_TRUE(WriteFileHeaderRecord(false));
    LoadInput(Header.DataFileNames[1]);
    std::ostringstream points;
    for (int k = 1; k <= kTraces; ++k) {
      const double along = 2 + 0.5 * (k - 1);
      points << (alongY ? 3 : along) << ' ' << (alongY ? along : 3) << ' ' << 100 - 0.05 * (k - 1) << '\n';
    }
    const std::string topography = RawFolder() + "/TOPO.TXT";
    testsupport::WriteText(topography, points.str());
    ProjectNameInputs.TopographyFileName = topography;
    SetStep("correct 3Dtopography");
    StepGlobals.StepFilterValue4 = 100; // 0.1 m a time unit
    StepGlobals.StepOption5 = 1;
    StepGlobals.StepOption6 = c.Equidistant ? 1 : 0;
    const std::vector<TTraceCopy> out = RunAndRead();
    for (const auto& m : platform::Dialogs::Shown()) ADD_FAILURE() << m.Text;
    ASSERT_EQ(out.size(), static_cast<std::size_t>(kTraces));
    for (int k = 1; k <= kTraces; ++k) {
      const TTraceCopy& t = out[k - 1];
      // 2 (z_max - z) / v = (k - 1) time units, 2 (k - 1) samples.
      EXPECT_EQ(PulseAt(t), 5 + 2 * (k - 1)) << k;
      EXPECT_NEAR(Val(t.Header.Distance), 2 + 0.5 * (k - 1), 1e-6) << k;
      if (!c.Equidistant) {
        EXPECT_NEAR(Val(alongY ? t.Header.ReceiverY : t.Header.ReceiverX), 2 + 0.5 * (k - 1), 1e-6) << k;
        EXPECT_NEAR(Val(alongY ? t.Header.ReceiverX : t.Header.ReceiverY), 3, 1e-6) << k;
      }
    }
    EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.5f);
    Header.ParameterFileName = Header.FourthParameterFileName = ParameterFileNameOf(TraceIo.OutputDataFileName);
    ReadFileHeaderRecord(1, 0, 0);
    EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.5f);
    EXPECT_EQ(Header.TraceCount, kTraces);
    // The positions along the axis and their elevations, and the point 0
    // with the elevation of the trace nearest it (the first).
    std::ifstream text(std::filesystem::path(Settings.ProjectDirectory) / "ASCII" / "dummy_topography.txt");
    std::vector<std::pair<double, double>> written;
    for (double p = 0, z = 0; text >> p >> z;) written.emplace_back(p, z);
    ASSERT_EQ(written.size(), static_cast<std::size_t>(kTraces) + 1);
    for (int k = 1; k <= kTraces; ++k) {
      EXPECT_NEAR(written[k - 1].first, 2 + 0.5 * (k - 1), 1e-9);
      EXPECT_NEAR(written[k - 1].second, 100 - 0.05 * (k - 1), 1e-4);
    }
    EXPECT_EQ(written.back().first, 0);
    EXPECT_NEAR(written.back().second, 100, 1e-4);
  }
}

} // namespace
