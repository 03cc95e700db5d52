// A geophysicist's road through a CMP line, through the real controls of
// both windows: the 2D window's CMP mode extracts the three CMPs of a
// synthetic line, the velocity-analysis window picks the semblance maxima
// of each, saves them as 1D models and lists them as a 2D model, and the
// 2D window corrects and stacks the line with that model. Every event lies
// at its zero-offset time on every corrected trace and every stack trace.
#include "CmpWindowTest.h"

#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "datafile/FileHeader.h"
#include "geometry/CmpGeometry.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "support/ShellTestSupport.h"
#include "velocity/AnalysisImages.h"
#include "velocity/AnalysisModel.h"
#include "velocity/CmpPanel.h"
#include "velocity/CmpSorting.h"
#include "velocity/NmoStack.h"
#include "velocity/VelocitySpectrum.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/graphics/ShowImageForm.h"
#include "windows/shell/WindowRegistry.h"
#include "windows/velocity/KorNmoForm.h"
#include "../velocity/VelocityWindowTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <array>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <utility>

namespace {

using platform::Dialogs;

constexpr std::array<double, 3> kCmps{100, 200, 300};
constexpr int kOffsets = 24, kSamples = 301;
constexpr double kDt = 4;
// t0 in ms and v_rms in m/ms: interval velocities 1500 and 2000 m/s.
constexpr std::array<std::pair<double, double>, 2> kEvents{{{400, 1.5}, {800, 1.7678}}};

// Three CMPs of 24 traces at offsets 25 ... 600 m, Gaussian pulses on the
// reflection hyperbolas, shots and receivers on either side of the CMP.
window2dtest::TLine RoadLine() {
  window2dtest::TLine l;
  l.FormatCode = 3;
  l.Traces = kOffsets * static_cast<int>(kCmps.size());
  l.Samples = kSamples;
  l.TimeIncrement = static_cast<float>(kDt);
  l.TraceIncrement = 12.5f;
  l.Sample = [](int t, int i) {
    const double x = 25.0 * ((t - 1) % kOffsets + 1), time = (i - 1) * kDt;
    double s = 0;
    for (const auto& [t0, v] : kEvents) {
      const double d = (time - std::sqrt(t0 * t0 + x * x / (v * v))) / 6;
      s += std::exp(-d * d);
    }
    return static_cast<float>(s);
  };
  l.Trace = [](int t, TTraceHeaderRecord& h) {
    const double cmp = kCmps[static_cast<std::size_t>((t - 1) / kOffsets)], x = 25.0 * ((t - 1) % kOffsets + 1);
    h.ShotX = cmp - x / 2;
    h.ReceiverX = cmp + x / 2;
    h.CmpX = cmp;
    h.FieldRecordNumber = t;
  };
  l.Parameters = [] {
    Header.TimeDimension = "ms";
    Header.DistanceDimension = "METER";
  };
  return l;
}

// The sample of the largest value of trace within `reach` samples of time t.
int PeakSample(const std::vector<float>& trace, double t, int reach) {
  const int centre = static_cast<int>(std::lround(t / kDt)) + 1;
  int best = centre;
  for (int i = std::max(1, centre - reach); i <= std::min<int>(static_cast<int>(trace.size()) - 1, centre + reach); ++i)
    if (trace[static_cast<std::size_t>(i)] > trace[static_cast<std::size_t>(best)]) best = i;
  return best;
}

class CmpVelocityRoadTest : public cmpwindowtest::TCmpWindowTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    Settings.PlotDelay = 2;
    std::filesystem::create_directories(project.dir.path() / "ASCII");
    OpenWindow();
    if (HasFatalFailure()) return;
    line = Raw("ROAD.DAT", RoadLine());
    window2dtest::ChooseFiles({line});
    window->rohdata1->trigger();
    ASSERT_EQ(Header.DataFileNames[1], line);
    Header.CmpBinSize = 100;
    Header.OffsetBinSize = 0.0001f;
  }
  // The semblance of the shown ensemble, as the window's tab computes it.
  void RunSemblance(TKorNmoForm* form) {
    form->TabControl2->setCurrentIndex(1);
    for (auto [edit, text] : {std::pair{form->MinVelocity1, "1000"}, std::pair{form->MaxVelocity1, "2500"},
                              std::pair{form->VelocityIncrement, "25"}, std::pair{form->TimeWindowEdit, "8"}}) {
      edit->setText(text);
      emit edit->editingFinished();
    }
    QTest::mouseClick(form->StartAnalysis, Qt::LeftButton);
  }
  // Corrects or stacks the line with the 2D model as `name`; the traces.
  std::vector<testsupport::TTraceCopy> RunNmo(const char* button, const std::string& name) {
    Dialogs::QueueInput(name);
    Click(button);
    const std::string out = project.dir.str() + "/PROCDATA/" + name + ".00t";
    EXPECT_TRUE(std::filesystem::exists(out)) << Dialogs::LastText();
    if (Windows.ShowImageForm) Windows.ShowImageForm->hide();
    return std::filesystem::exists(out) ? testsupport::ReadSyntheticProfile(out, true)
                                        : std::vector<testsupport::TTraceCopy>{};
  }

  std::string line;
};

TEST_F(CmpVelocityRoadTest, ExtractedPickedListedAndStackedTheEventsLieFlat) {
  // 1. The CMP mode extracts the three ensembles and opens the analysis.
  Dialogs::Reset();
  Click("SpeedCMPProcessing");
  ASSERT_TRUE(window->SpeedCMPProcessing->isChecked());
  Click("CMPSortingGroup_0");
  const std::string first = window->MinEnsembleEdit->text().toStdString(),
                    last = window->MaxEnsembleEdit->text().toStdString();
  ASSERT_EQ(std::stoi(last) - std::stoi(first), 2) << first << " .. " << last;
  Dialogs::QueueInput(std::string("25"));
  Click("CMPVelocityAnalysis");
  ASSERT_TRUE(window->CMPVelocityAnalysis->isChecked()) << Dialogs::LastText();
  TKorNmoForm* form = Windows.KorNmoForm;
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->isVisible());
  form->resize(1400, 900);
  QApplication::processEvents();

  // 2. Each ensemble: semblance, the two maxima clicked, the model saved.
  std::vector<std::string> models;
  for (std::size_t c = 0; c < kCmps.size(); ++c) {
    SCOPED_TRACE("CMP at " + std::to_string(kCmps[c]));
    if (c > 0) QTest::mouseClick(form->NextCMP, Qt::LeftButton);
    char ensemble[16];
    std::snprintf(ensemble, sizeof ensemble, "CMP_%04d.DAT", std::stoi(first) + static_cast<int>(c));
    EXPECT_EQ(platform::ExtractFileName(Header.DataFileNames[8]), ensemble);
    EXPECT_NEAR(std::stod(form->ModelPositionEdit->text().toStdString()), kCmps[c], 1e-3)
        << "the model lies at its CMP";
    Dialogs::QueueAnswer(platform::mrYes);
    QTest::mouseClick(form->ResetModel, Qt::LeftButton);
    ASSERT_EQ(AnalysisModel.ModelNodeCount, 1);
    RunSemblance(form);
    ASSERT_TRUE(platform::FileExists(project.dir.str() + "/DUMMYDAT.DAT")) << Dialogs::LastText();
    for (const auto& [t0, v] : kEvents) {
      const auto [t, velocity] = SpectrumMaximum(t0, kDt);
      EXPECT_NEAR(velocity, v * 1000, 50) << "the maximum lies on the event's v_rms";
      const TPoint p = SpectrumPickPixel(t, velocity);
      QTest::mouseClick(form->AnalysisImageView, Qt::LeftButton, {}, QPoint(p.x, p.y));
    }
    ASSERT_EQ(AnalysisModel.ModelNodeCount, 5);
    EXPECT_NEAR(NodeVelocity(1), 1500, 0.03 * 1500);
    EXPECT_NEAR(NodeVelocity(3), 2000, 0.05 * 2000);
    const std::string name = "ROAD" + std::to_string(c + 1);
    Dialogs::QueueInput(name);
    QTest::mouseClick(form->SaveModel, Qt::LeftButton);
    models.push_back(project.dir.str() + "/ROHDATA/" + name + ".VEL");
    ASSERT_TRUE(platform::FileExists(models.back())) << Dialogs::LastText();
  }

  // 3. The three models listed as a 2D model.
  form->TabControl2->setCurrentIndex(5);
  Dialogs::QueueModal("VelocityAnalysisModelDialog", [form, models] {
    form->DialogFiles = models;
    return static_cast<int>(platform::mrOk);
  });
  Dialogs::QueueInput(std::string("ROAD"));
  QTest::mouseClick(form->TwoDModelSave, Qt::LeftButton);
  const std::string twoD = project.dir.str() + "/ROHDATA/ROAD.2DM";
  ASSERT_TRUE(platform::FileExists(twoD)) << Dialogs::LastText();
  form->hide();

  // 4. The 2D window corrects and stacks the line with it.
  Click("CMPVelocityAnalysis");
  Click("StackGroup1_0");
  Dialogs::QueueModal("OpenFileDialog1", [twoD] {
    DataAnalysisState.OpenFileDialog1.Files = {twoD};
    DataAnalysisState.OpenFileDialog1.FilterIndex = 1;
    return static_cast<int>(platform::mrOk);
  });
  Click("NMOStackLoad2dModel");
  EXPECT_EQ(window->NMO2Dmodel->text(), "ROAD.2DM");
  EXPECT_EQ(NmoStack.NmoModelKind, 1);
  Type("MinEnsembleEdit", first);
  Type("MaxEnsembleEdit", last);

  const auto corrected = RunNmo("NMOCorrectStart", "ROADNMO");
  ASSERT_EQ(corrected.size(), kCmps.size() * kOffsets);
  for (std::size_t t = 0; t < corrected.size(); ++t)
    for (const auto& [t0, v] : kEvents) {
      const int expected = static_cast<int>(std::lround(t0 / kDt)) + 1;
      EXPECT_NEAR(PeakSample(corrected[t].Samples, t0, 12), expected, 1) << "trace " << t + 1 << ", t0 " << t0;
    }
  const auto stacked = RunNmo("NMOStackStart", "ROADSTK");
  ASSERT_EQ(stacked.size(), kCmps.size());
  for (std::size_t t = 0; t < stacked.size(); ++t)
    for (const auto& [t0, v] : kEvents) {
      const int expected = static_cast<int>(std::lround(t0 / kDt)) + 1;
      EXPECT_NEAR(PeakSample(stacked[t].Samples, t0, 12), expected, 1) << "stack trace " << t + 1 << ", t0 " << t0;
    }
  EXPECT_EQ(Header.DataFileNames[1], line);
}

} // namespace
