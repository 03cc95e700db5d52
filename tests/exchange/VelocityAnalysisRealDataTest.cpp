// A real radar CMP (PulseEkko, 40 traces of growing antenna separation)
// imported and taken as the ensemble of the velocity analysis: plotted, the
// default model's curves drawn over it, the NMO view written, and its
// semblance computed.
#include "ImportFixture.h"

#include "datafile/ProfileRange.h"
#include "graphics/Palettes.h"
#include "model/DisplayWindows.h"
#include "velocity/AnalysisImages.h"
#include "velocity/AnalysisModel.h"
#include "velocity/AnalysisNmo.h"
#include "velocity/ModelCurves.h"
#include "velocity/VelocitySpectrum.h"

#include <cmath>

using namespace importtest;
using platform::Dialogs;

namespace {

class VelocityAnalysisRealDataTest : public ImportTest {};

// The steps hand their results on through globals: the import leaves a profile, slot 8 of Header
// names it, the model takes its times and traces from that header, and plot, curves, correction
// and spectrum work on the model. The order therefore matters.
TEST_F(VelocityAnalysisRealDataTest, RadarCmpIsPlottedWithModelCurvesAndCorrected) {
  const std::string samples = testsupport::SamplesDirectory();
  Settings.ImportDirectory = samples + "/dt1/emanuelhuber+RGPR/2014_04_25_frenke/rawGPR";
  // An empty samples directory would still give a path starting at the root, so it is tested
  // first. Without the data the test is skipped, not failed.
  if (samples.empty() || !std::filesystem::exists(Settings.ImportDirectory + "/CMP.DT1"))
    GTEST_SKIP() << "no sample CMP.DT1 in ../shared/samples";
  Settings.ImportFormatName = "PULSEEKKO";
  ConversionRun.Dialog.ReadTraceHeader = true;
  Header.DataFormatCode = 2;
  Choose({"CMP.DT1"});
  ASSERT_TRUE(Run(5)) << Dialogs::LastText();
  std::string line;
  for (const std::string& f : RawFiles())
    if (f.size() > 4 && f.substr(f.size() - 4) == ".DAT") line = Raw(f);
  ASSERT_FALSE(line.empty());

  // These globals outlive a test, so values left by an earlier one in the same process are cleared
  // here.
  AnalysisModel = TAnalysisModelGlobals{};
  AnalysisNmo = TAnalysisNmoGlobals{};
  DisplayWindows = TDisplayWindows{};
  InitPalettesAtStartup();
  Header.DataFileNames[8] = line;
  ReadHeaderOfDataFileKeepDisplay(8);
  ASSERT_FALSE(Header.HeaderReadFailed);
  ASSERT_EQ(Header.TraceCount, 40);
  // The shot at the first trace: the offsets are the antennas' separations.
  AnalysisModel.AnalysisShotPosition = static_cast<float>(ProfileRange.ProfileStart);
  AnalysisModel.AnalysisFirstTrace = 1;
  AnalysisModel.AnalysisLastTrace = Header.TraceCount;
  // The last of n samples lies n - 1 increments after the start time, not n.
  AnalysisModel.EnsembleEndTime = static_cast<float>((Header.SamplesPerTrace - 1) * Header.TimeIncrement + Header.StartTime);
  ResetOrLoadModel(false, -1);
  EXPECT_FLOAT_EQ(NodeVelocity(1), 0.1f) << "the radar default half-space";
  // One reflector half way down the time axis.
  const float depth = AnalysisModel.ModelMaxDepth / 2;
  // Nodes 2 and 3 share one depth, which makes the velocity jump there instead of growing
  // gradually; node 4 carries 0.12 on down to the model's full depth.
  NodeDepth(2) = NodeDepth(3) = depth;
  NodeVelocity(3) = 0.12f;
  NodeDepth(4) = 2 * depth;
  NodeVelocity(4) = 0.12f;
  AnalysisModel.ModelNodeCount = 3;
  DisplayWindows.AxisMarginLeft = 50;
  DisplayWindows.AxisMarginTop = 40;
  TImage data(600, 500), work(600, 500);
  // The radargram is plotted first because the curves are to lie on top of it. Their rectangle is
  // the image less the left margin of 50 and the top margin of 40.
  ASSERT_TRUE(PlotAnalysisImage(8, data, &work));
  Settings.CmpCurvesColor = 0x00FF00FF; // a colour the radargram has not
  const auto& d = DisplayWindows;
  ASSERT_TRUE(DrawModelTraveltimeCurves(8, data.Canvas(), d.WindowYPerPixel[8], d.WindowXPerPixel[8], d.AxisMarginTop,
                                        d.AxisMarginLeft, TRect{50, 40, 600, 500}));
  // Pixels of the exact curve colour are counted, so the test asks that curves are visible, not
  // where they run.
  int curve = 0;
  for (int x = 0; x < 600; ++x)
    for (int y = 0; y < 500; ++y) curve += data.Canvas().Pixel(x, y) == 0x00FF00FF;
  EXPECT_GT(curve, 100);
  ASSERT_TRUE(ApplyNmoCorrection(line, true)) << Dialogs::LastText();
  EXPECT_EQ(AnalysisNmo.ProcessedTraces, 40);
  EXPECT_EQ(ReadProfile(NmoCorrectedEnsembleFile()).size(), 40u);

  // Its semblance from 0.05 to 0.3 m/ns: one finite trace in [0, 1] per velocity.
  Header.DataFileNames[8] = line;
  ReadHeaderOfDataFileKeepDisplay(8);
  AnalysisModel.SpectrumMinVelocity = 0.05f;
  AnalysisModel.SpectrumMaxVelocity = 0.3f;
  AnalysisModel.SpectrumVelocityStep = 0.005f;
  AnalysisModel.SpectrumTimeWindow = 5 * Header.TimeIncrement;
  VelocitySpectrum = TVelocitySpectrumGlobals{};
  const TSpectrumResult r = ComputeVelocitySpectrum(TSpectrumMode::Semblance);
  ASSERT_TRUE(r.Written) << VelocitySpectrum.StopReason;
  const auto spectrum = ReadProfile(r.OutputFile);
  // (0.3 - 0.05) / 0.005 = 50 steps, with both ends included 51 velocities.
  ASSERT_EQ(spectrum.size(), 51u);
  for (const auto& trace : spectrum)
    for (const float x : trace.Samples) {
      // Semblance is a ratio of energies, and a window without energy could turn it into 0 / 0.
      // The upper bound leaves 1e-6 for rounding.
      ASSERT_TRUE(std::isfinite(x));
      ASSERT_GE(x, 0.0f);
      ASSERT_LE(x, 1.0f + 1e-6f);
    }
  EXPECT_GT(r.MaxValue, 0.1f) << "the direct waves and reflections line up somewhere";
}

} // namespace
