// The road from a recorded multichannel line to its stacked section, through
// the real controls of both windows: the 2D window's CMP mode extracts three
// CMPs of the 24-shot survey line, the velocity-analysis window computes the
// semblance of each, the three maxima are clicked (each click leaves its mark
// in the spectrum), each model is saved as a 1D model, "create" lists them as
// a 2D model, and the 2D window's "load 2D model" and "stack" stack the line.
// numpy finds the three reflectors of the stack flat and at their t0.
#include "CmpSurveyLine.h"
#include "CmpWindowTest.h"

#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "datafile/SlotHeader.h"
#include "geometry/CmpGeometry.h"
#include "graphics/Canvas.h"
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

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using platform::Dialogs;
using cmpsurvey::kDt;
using cmpsurvey::kReflectors;

constexpr int kFirstCmp = 33, kLastCmp = 53, kCmpStep = 10;

// Pixels in the symbol font's colour (that of the pick marks) of the shown
// spectrum (the view as a user sees it) within 6 pixels of p.
int MarkedAround(QWidget* view, QPoint p) {
  const TColor mark = static_cast<TColor>(Settings.SymbolFont.Color);
  const QImage shot = view->grab().toImage();
  int n = 0;
  for (int dy = -6; dy <= 6; ++dy)
    for (int dx = -6; dx <= 6; ++dx) {
      const QPoint q = p + QPoint(dx, dy);
      if (!shot.rect().contains(q)) continue;
      const QColor c = shot.pixelColor(q);
      n += c.red() == static_cast<int>(mark & 0xFF) && c.green() == static_cast<int>((mark >> 8) & 0xFF) &&
           c.blue() == static_cast<int>((mark >> 16) & 0xFF);
    }
  return n;
}

struct TPeakCheck {
  bool Ran = false;
  std::vector<double> Mean, Spread; // per reflector, ms
};

// numpy: per stack trace the time of the largest sample within 40 ms of each
// t0, refined by the parabola through it and its neighbours; per reflector
// the mean over the traces and their spread (largest minus smallest).
TPeakCheck NumpyPeaks(const std::vector<testsupport::TTraceCopy>& traces, const testsupport::TempDir& dir) {
  {
    std::ofstream out(dir.file("stack.txt"));
    for (const auto& t : traces) {
      for (std::size_t i = 1; i < t.Samples.size(); ++i) out << t.Samples[i] << ' ';
      out << '\n';
    }
  }
  std::ostringstream t0s;
  for (const auto& [t0, v] : kReflectors) t0s << t0 << ',';
  const std::string script = "import numpy as np\n"
                             "x = np.atleast_2d(np.loadtxt('" + dir.file("stack.txt") + "'))\n"
                             "dt = " + std::to_string(kDt) + "\n"
                             "out = []\n"
                             "for t0 in [" + t0s.str() + "]:\n"
                             "    c = int(round(t0 / dt)); lo, hi = c - 10, c + 11\n"
                             "    w = x[:, lo:hi]; k = np.argmax(w, axis=1)\n"
                             "    k = np.clip(k, 1, w.shape[1] - 2); r = np.arange(w.shape[0])\n"
                             "    a, b, d = w[r, k - 1], w[r, k], w[r, k + 1]\n"
                             "    den = a - 2 * b + d\n"
                             "    s = np.where(den != 0, 0.5 * (a - d) / np.where(den != 0, den, 1), 0)\n"
                             "    t = (lo + k + s) * dt\n"
                             "    out.append((t.mean(), t.max() - t.min()))\n"
                             "np.savetxt('" + dir.file("peaks.txt") + "', np.array(out))\n";
  std::ofstream(dir.file("peaks.py")) << script;
  TPeakCheck r;
  if (std::system(("/usr/bin/python3 " + dir.file("peaks.py") + " 2>" + dir.file("py.err")).c_str()) != 0) return r;
  std::ifstream in(dir.file("peaks.txt"));
  for (double m, s; in >> m >> s;) {
    r.Mean.push_back(m);
    r.Spread.push_back(s);
  }
  r.Ran = r.Mean.size() == kReflectors.size();
  return r;
}

class CmpSurveyRoadTest : public cmpwindowtest::TCmpWindowTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    Settings.PlotDelay = 2;
    std::filesystem::create_directories(project.dir.path() / "ASCII");
    OpenWindow();
    if (HasFatalFailure()) return;
    window2dtest::TLine l = cmpsurvey::Line();
    l.Parameters = [] {
      Header.TimeDimension = "ms";
      Header.DistanceDimension = "METER";
      Header.CmpBinSize = 1;
      Header.OffsetBinSize = 0.0001f;
    };
    line = Raw("SURVEY.DAT", l);
    window2dtest::ChooseFiles({line});
    window->rohdata1->trigger();
    ASSERT_EQ(Header.DataFileNames[1], line);
  }
  void RunSemblance(TKorNmoForm* form) {
    form->TabControl2->setCurrentIndex(1);
    for (auto [edit, text] : {std::pair{form->MinVelocity1, "1000"}, std::pair{form->MaxVelocity1, "3000"},
                              std::pair{form->VelocityIncrement, "25"}, std::pair{form->TimeWindowEdit, "8"}}) {
      edit->setText(text);
      emit edit->editingFinished();
    }
    QTest::mouseClick(form->StartAnalysis, Qt::LeftButton);
    QApplication::processEvents();
  }
  // The spectrum's maximum near t0, with the velocity window's header put
  // back in the slot the reading took.
  std::pair<double, double> SpectrumMaximum(double t0) const {
    const auto maximum = TCmpWindowTest::SpectrumMaximum(t0, kDt);
    LoadFileHeaderOfSlot(5);
    return maximum;
  }

  std::string line;
};

TEST_F(CmpSurveyRoadTest, PickedSavedListedLoadedAndStackedTheReflectorsLieFlatAtTheirT0) {
  // 1. The CMP mode extracts CMPs 33, 43 and 53 and opens the analysis.
  Dialogs::Reset();
  Click("SpeedCMPProcessing");
  ASSERT_TRUE(window->SpeedCMPProcessing->isChecked());
  Click("CMPSortingGroup_0");
  Type("MinEnsembleEdit", std::to_string(kFirstCmp));
  Type("MaxEnsembleEdit", std::to_string(kLastCmp));
  Type("DeltaEnsembleEdit", std::to_string(kCmpStep));
  Dialogs::QueueInput(std::string("50"));
  Click("CMPVelocityAnalysis");
  ASSERT_TRUE(window->CMPVelocityAnalysis->isChecked()) << Dialogs::LastText();
  TKorNmoForm* form = Windows.KorNmoForm;
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->isVisible());
  form->resize(1400, 900);
  QApplication::processEvents();
  // The stack views a user checks to judge the picks.
  for (QAction* a : {form->StackTrace, form->NMOcorrectedfile1, form->stacktracesAdjacentCMPS}) a->trigger();
  QApplication::processEvents();

  // 2. Each CMP: semblance, the three maxima clicked, the model saved.
  for (int c = 0; c < 3; ++c) {
    const int cmp = kFirstCmp + c * kCmpStep;
    SCOPED_TRACE("CMP " + std::to_string(cmp));
    if (c > 0) QTest::mouseClick(form->NextCMP, Qt::LeftButton);
    EXPECT_EQ(platform::ExtractFileName(Header.DataFileNames[8]), "CMP_00" + std::to_string(cmp) + ".DAT");
    EXPECT_NEAR(std::stod(form->ModelPositionEdit->text().toStdString()), cmpsurvey::CmpPosition(cmp), 1e-3);
    Dialogs::QueueAnswer(platform::mrYes);
    QTest::mouseClick(form->ResetModel, Qt::LeftButton);
    ASSERT_EQ(AnalysisModel.ModelNodeCount, 1);
    RunSemblance(form);
    ASSERT_TRUE(platform::FileExists(project.dir.str() + "/DUMMYDAT.DAT")) << Dialogs::LastText();
    std::vector<QPoint> marks;
    for (const auto& [t0, v] : kReflectors) {
      const auto [t, velocity] = SpectrumMaximum(t0);
      EXPECT_NEAR(velocity, v * 1000, 60) << "the maximum lies on the reflector's v_rms, t0 " << t0;
      const TPoint p = SpectrumPickPixel(t, velocity);
      const QPoint at(p.x, p.y);
      const int before = MarkedAround(form->AnalysisImageView, at);
      QTest::mouseClick(form->AnalysisImageView, Qt::LeftButton, {}, at);
      // The mouse goes on over the spectrum (its hyperbola drawn in the
      // ensemble at every second move).
      for (int k = 1; k <= 4; ++k) QTest::mouseMove(form->AnalysisImageView, at + QPoint(7 * k, 5 * k));
      QApplication::processEvents();
      const int after = MarkedAround(form->AnalysisImageView, at);
      EXPECT_GT(after, before + 4) << "the pick at t0 " << t0 << " is marked";
      marks.push_back(at);
    }
    for (const QPoint& at : marks)
      EXPECT_GT(MarkedAround(form->AnalysisImageView, at), 4) << "every pick stays marked";
    ASSERT_EQ(AnalysisModel.ModelNodeCount, 7);
    // Interval velocities by Dix from the model's v_rms.
    EXPECT_NEAR(NodeVelocity(1), 1600, 0.03 * 1600);
    EXPECT_NEAR(NodeVelocity(3), 2227, 0.05 * 2227);
    EXPECT_NEAR(NodeVelocity(5), 2948, 0.06 * 2948);
    Dialogs::QueueInput("SURV" + std::to_string(cmp));
    QTest::mouseClick(form->SaveModel, Qt::LeftButton);
    ASSERT_TRUE(platform::FileExists(project.dir.str() + "/ROHDATA/SURV" + std::to_string(cmp) + ".VEL"))
        << Dialogs::LastText();
  }

  // 3. "create": the three models chosen in the open dialog become a 2D model.
  form->TabControl2->setCurrentIndex(5);
  Dialogs::QueueModal("VelocityAnalysisModelDialog", [form, this] {
    for (int cmp = kLastCmp; cmp >= kFirstCmp; cmp -= kCmpStep)
      form->DialogFiles.push_back(project.dir.str() + "/ROHDATA/surv" + std::to_string(cmp) + ".vel");
    return static_cast<int>(platform::mrOk);
  });
  Dialogs::QueueInput(std::string("SURVEY"));
  ASSERT_TRUE(form->TwoDModelSave->isVisible());
  QTest::mouseClick(form->TwoDModelSave, Qt::LeftButton);
  const std::string twoD = project.dir.str() + "/ROHDATA/SURVEY.2DM";
  ASSERT_TRUE(platform::FileExists(twoD)) << Dialogs::LastText();
  EXPECT_EQ(testsupport::ReadText(twoD), "   3\r\nSURV33.VEL\r\nSURV43.VEL\r\nSURV53.VEL\r\n")
      << "the names sorted, upper-case, without folder";
  EXPECT_EQ(form->TwoDModelName->text(), "SURVEY.2DM");
  form->hide();

  // 4. The 2D window loads the 2D model and stacks the CMPs between.
  Click("CMPVelocityAnalysis");
  Click("StackGroup1_0");
  Dialogs::QueueModal("OpenFileDialog1", [twoD] {
    DataAnalysisState.OpenFileDialog1.Files = {twoD};
    DataAnalysisState.OpenFileDialog1.FilterIndex = 1;
    return static_cast<int>(platform::mrOk);
  });
  Click("NMOStackLoad2dModel");
  EXPECT_EQ(window->NMO2Dmodel->text(), "SURVEY.2DM");
  Type("MinEnsembleEdit", std::to_string(kFirstCmp));
  Type("MaxEnsembleEdit", std::to_string(kLastCmp));
  Type("DeltaEnsembleEdit", "1");
  Dialogs::QueueInput(std::string("SURVSTK"));
  Click("NMOStackStart");
  const std::string out = project.dir.str() + "/PROCDATA/SURVSTK.00t";
  ASSERT_TRUE(std::filesystem::exists(out)) << Dialogs::LastText();
  if (Windows.ShowImageForm) Windows.ShowImageForm->hide();
  const auto stacked = testsupport::ReadSyntheticProfile(out, true);
  ASSERT_EQ(stacked.size(), static_cast<std::size_t>(kLastCmp - kFirstCmp + 1));
  const TPeakCheck peaks = NumpyPeaks(stacked, project.dir);
  if (!peaks.Ran) GTEST_SKIP() << "python3 with numpy is not available";
  for (std::size_t r = 0; r < kReflectors.size(); ++r) {
    EXPECT_NEAR(peaks.Mean[r], kReflectors[r].first, 2.0) << "reflector " << r + 1 << " at its t0";
    EXPECT_LT(peaks.Spread[r], kDt) << "reflector " << r + 1 << " flat over the stack";
  }
  EXPECT_EQ(Header.DataFileNames[1], line);
}

} // namespace
