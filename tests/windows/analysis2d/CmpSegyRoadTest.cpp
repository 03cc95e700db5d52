// A newcomer's first CMP line, as surveys write it, walked through the real
// windows: segyio writes 30 shots of 60 channels (2 ms, receivers every 5 m
// from 5 m ahead of the shot, shots 10 m apart, coordinates in centimetres
// with the scalar -100, the offsets in metres in bytes 37-40, IEEE floats)
// with two reflections on the NMO hyperbolae of a known model; the import
// window converts it as "several shots"; the 2D window's CMP mode sorts it
// (176 CMPs, fold 15) and opens the velocity analysis of CMP 60 with OK on
// the increment it offers; the semblance, started with typed values, is
// drawn over the whole palette and peaks at the model's RMS velocities; the
// two maxima are clicked, the model saved and listed, and the stack of the
// line has both reflections flat at their t0. Skipped when segyio is
// missing.
#include "CmpWindowTest.h"

#include "analysis2d/DataAnalysisState.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "exchange/ImportRun.h"
#include "geometry/CmpGeometry.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "velocity/AnalysisImages.h"
#include "velocity/AnalysisModel.h"
#include "windows/exchange/DataImportForm.h"
#include "windows/graphics/ComboBoxClicks.h"
#include "windows/graphics/ShowImageForm.h"
#include "windows/shell/WindowRegistry.h"
#include "windows/velocity/KorNmoForm.h"
#include "../../exchange/ImportDialogFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using platform::Dialogs;

constexpr int kShots = 30, kChannels = 60, kSamples = 401, kCmp = 60;
constexpr double kDt = 2; // ms
// t0 in ms and v_rms in m/s.
constexpr std::array<std::pair<double, double>, 2> kEvents{{{300, 1800}, {550, 2100}}};
// The spectrum's velocities as typed.
constexpr double kVMin = 1000, kVMax = 3000, kVStep = 25;

// segyio writes the line to path and the samples of three traces (1, 900,
// 1800) as it reads them back to path.txt. Exit code 2: segyio is missing.
int WriteSurvey(const std::string& path) {
  std::ofstream(path + ".py") << R"(import sys
try:
    import segyio, numpy as np
except ImportError:
    sys.exit(2)
path = sys.argv[1]
shots, channels, ns, dt = 30, 60, 401, 0.002
events = [(0.3, 1800.0), (0.55, 2100.0)]
spec = segyio.spec()
spec.format = 5
spec.samples = list(range(ns))
spec.tracecount = shots * channels
t = np.arange(ns) * dt
F = segyio.TraceField
with segyio.create(path, spec) as f:
    f.bin[segyio.BinField.Interval] = 2000
    f.bin[segyio.BinField.Samples] = ns
    for s in range(shots):
        for c in range(channels):
            i = s * channels + c
            sx, rx = 10 * s, 10 * s + 5 * (c + 1)
            x = float(rx - sx)
            trace = np.zeros(ns)
            for t0, v in events:
                trace += np.exp(-((t - np.sqrt(t0 * t0 + x * x / (v * v))) / 0.006) ** 2)
            trace[trace < 1e-19] = 0  # nothing below 1e-20, which the import reads as 0
            f.header[i] = {F.FieldRecord: s + 1, F.TraceNumber: c + 1, F.offset: rx - sx,
                           F.SourceGroupScalar: -100, F.SourceX: 100 * sx, F.GroupX: 100 * rx,
                           F.TRACE_SAMPLE_COUNT: ns, F.TRACE_SAMPLE_INTERVAL: 2000}
            f.trace[i] = trace.astype(np.float32)
with segyio.open(path, ignore_geometry=True) as f, open(path + ".txt", "w") as out:
    for i in (0, 899, 1799):
        out.write(" ".join(repr(float(v)) for v in f.trace[i]) + "\n")
)";
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const int status = std::system((python + " '" + path + ".py' '" + path + "'").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The sample of the largest value of trace within `reach` samples of t0.
int PeakSample(const std::vector<float>& trace, double t0, int reach) {
  const int centre = static_cast<int>(std::lround(t0 / kDt)) + 1;
  int best = centre;
  for (int i = std::max(1, centre - reach); i <= std::min<int>(static_cast<int>(trace.size()) - 1, centre + reach); ++i)
    if (trace[static_cast<std::size_t>(i)] > trace[static_cast<std::size_t>(best)]) best = i;
  return best;
}

class CmpSegyRoadTest : public cmpwindowtest::TCmpWindowTest {
protected:
  void SetUp() override {
    importdialogtest::ResetImportDialogGlobals();
    WindowProjectTest::SetUp();
    for (const char* f : {"ORIGINAL", "ASCII", "MODEL"})
      std::filesystem::create_directories(project.dir.path() / f);
    Settings.ProgramDataDirectory = project.dir.str();
    Settings.ImportDirectory = project.dir.file("ORIGINAL");
    Settings.PlotDelay = 2;
    segy = project.dir.file("ORIGINAL/LINE.SGY");
    const int status = WriteSurvey(segy);
    if (status == 2) GTEST_SKIP() << "python3 segyio is not installed";
    ASSERT_EQ(status, 0);
  }
  // The import window converts the file as "several shots"; the profile.
  std::string Import() {
    auto form = std::make_unique<TDataImport>();
    form->show();
    EXPECT_TRUE(widgettest::ChooseFromList(form->InputFormatBox, "SEGY"));
    if (form->CheckExistingFilesButton->isChecked())
      QTest::mouseClick(form->CheckExistingFilesButton, Qt::LeftButton);
    EXPECT_TRUE(widgettest::ChooseFromList(form->DataTypeBox, "several shots"));
    // Its "increment": the trace numbering, nothing the CMPs go by.
    form->XStartEdit->setFocus();
    form->XStartEdit->selectAll();
    QTest::keyClick(form->XStartEdit, Qt::Key_Delete);
    QTest::keyClicks(form->XStartEdit, "1");
    // Floats as they are (16-bit integers would round the pulses away).
    EXPECT_TRUE(widgettest::ChooseFromList(form->OutputFormatBox, "new 32 bit floating point"));
    const std::string file = segy;
    Dialogs::QueueModal("OpenDialog1", [file] {
      ImportRunState.OpenDialog1.Files = {file};
      return int(platform::mrOk);
    });
    QTest::mouseClick(form->StartConversion, Qt::LeftButton);
    EXPECT_FALSE(ImportRunState.ImportFailed) << Dialogs::LastText();
    form.reset();
    return ProjectTree.ImportDataFileName;
  }
  // Types text into a box of the velocity window as a user does, Return
  // ending it.
  static void TypeInto(QLineEdit* e, const char* text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
  }
  // The spectrum's traces (one per velocity from kVMin in steps of kVStep),
  // the velocity window's header put back in its slot.
  std::vector<testsupport::TTraceCopy> Spectrum() const {
    auto traces = testsupport::ReadSyntheticProfile(project.dir.str() + "/DUMMYDAT.DAT", true);
    LoadFileHeaderOfSlot(5);
    return traces;
  }

  std::string segy;
};

TEST_F(CmpSegyRoadTest, ImportedSortedAnalysedPickedSavedAndStackedFlat) {
  // 1. The import: every sample and every offset as written.
  const std::string line = Import();
  ASSERT_FALSE(line.empty());
  const auto imported = testsupport::ReadSyntheticProfile(line, true);
  ASSERT_EQ(imported.size(), static_cast<std::size_t>(kShots * kChannels));
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 1.0f);
  for (std::size_t t = 0; t < imported.size(); ++t) {
    const TTraceHeaderRecord& h = imported[t].Header;
    const double sx = 10.0 * static_cast<double>(t / kChannels), rx = sx + 5.0 * static_cast<double>(t % kChannels + 1);
    ASSERT_DOUBLE_EQ(+h.Distance, rx - sx) << "trace " << t + 1 << ": the offset as written";
    ASSERT_NEAR(+h.ShotX, sx, 1e-9) << "trace " << t + 1;
    ASSERT_NEAR(+h.ReceiverX, rx, 1e-9) << "trace " << t + 1;
  }
  {
    std::ifstream expected(segy + ".txt");
    for (std::size_t t : {0u, 899u, 1799u}) {
      std::string text;
      std::getline(expected, text);
      std::istringstream words(text);
      std::size_t i = 1;
      for (double v; words >> v; ++i)
        ASSERT_EQ(imported[t].Samples[i], static_cast<float>(v)) << "trace " << t + 1 << " sample " << i;
      EXPECT_EQ(i, static_cast<std::size_t>(kSamples) + 1);
    }
  }

  // 2. The 2D window sorts the line into CMPs.
  OpenWindow();
  ASSERT_FALSE(HasFatalFailure());
  window2dtest::ChooseFiles({line});
  window->rohdata1->trigger();
  ASSERT_EQ(Header.DataFileNames[1], line) << Dialogs::LastText();
  Dialogs::Reset();
  Click("SpeedCMPProcessing");
  ASSERT_TRUE(window->SpeedCMPProcessing->isChecked()) << Dialogs::LastText();
  Click("CMPSortingGroup_0");
  ASSERT_EQ(CmpGeometry.CmpRange.Highest, 176);
  std::map<std::int32_t, int> fold;
  for (std::int32_t n : CmpGeometry.CmpNumbers) ++fold[n];
  EXPECT_EQ(fold[kCmp], 15);

  // 3. The velocity analysis of CMP 60, OK pressed on the question.
  Type("MinEnsembleEdit", std::to_string(kCmp));
  Type("MaxEnsembleEdit", std::to_string(kCmp));
  Dialogs::QueueInputOk();
  Click("CMPVelocityAnalysis");
  ASSERT_TRUE(window->CMPVelocityAnalysis->isChecked()) << Dialogs::LastText();
  EXPECT_NE(std::find(Dialogs::ModalsRun().begin(), Dialogs::ModalsRun().end(),
                      "InputQuery:trace increment (calculated: 20)"),
            Dialogs::ModalsRun().end());
  TKorNmoForm* form = Windows.KorNmoForm;
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->isVisible());
  form->resize(1400, 900);
  QApplication::processEvents();
  EXPECT_EQ(platform::ExtractFileName(Header.DataFileNames[8]), "CMP_0060.DAT");
  EXPECT_EQ(Header.TraceCount, 15) << "the CMP's own traces, no gap traces";
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 20.0f);

  // 4. The semblance with typed values.
  form->TabControl2->setCurrentIndex(1);
  QApplication::processEvents();
  TypeInto(form->MinVelocity1, "1000");
  TypeInto(form->MaxVelocity1, "3000");
  TypeInto(form->VelocityIncrement, "25");
  TypeInto(form->TimeWindowEdit, "8");
  const float gatherScale = Header.PlotScale, gatherZero = Header.AmplitudeZeroLevel;
  QTest::mouseClick(form->StartAnalysis, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(Header.PlotScale, gatherScale) << "the gather keeps the scale in force";
  EXPECT_EQ(Header.AmplitudeZeroLevel, gatherZero);
  const auto spectrum = Spectrum();
  ASSERT_EQ(spectrum.size(), static_cast<std::size_t>((kVMax - kVMin) / kVStep) + 1) << Dialogs::LastText();
  // Its largest value on each event's t0 row lies at the event's v_rms.
  for (const auto& [t0, v] : kEvents) {
    const auto row = static_cast<std::size_t>(std::lround(t0 / kDt)) + 1;
    std::size_t best = 0;
    for (std::size_t k = 0; k < spectrum.size(); ++k)
      if (spectrum[k].Samples[row] > spectrum[best].Samples[row]) best = k;
    EXPECT_NEAR(kVMin + kVStep * static_cast<double>(best), v, kVStep) << "t0 " << t0;
    EXPECT_GT(spectrum[best].Samples[row], 0.8f) << "t0 " << t0;
    EXPECT_LE(spectrum[best].Samples[row], 1.0f);
  }
  // Drawn over the palette: far more colours than a flat picture has.
  {
    const QImage shot = form->AnalysisImageView->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 64) << "the spectrum spreads over the palette";
  }

  // 5. Both maxima clicked, the model saved and listed as a 2D model.
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(form->ResetModel, Qt::LeftButton);
  ASSERT_EQ(AnalysisModel.ModelNodeCount, 1);
  for (const auto& [t0, v] : kEvents) {
    const TPoint p = SpectrumPickPixel(t0, v);
    QTest::mouseClick(form->AnalysisImageView, Qt::LeftButton, {}, QPoint(p.x, p.y));
  }
  ASSERT_EQ(AnalysisModel.ModelNodeCount, 5);
  // Interval velocities by Dix from the picked v_rms.
  const double t1 = kEvents[0].first, t2 = kEvents[1].first, v1 = kEvents[0].second, v2 = kEvents[1].second;
  const double interval2 = std::sqrt((v2 * v2 * t2 - v1 * v1 * t1) / (t2 - t1));
  EXPECT_NEAR(NodeVelocity(1), v1, 0.02 * v1);
  EXPECT_NEAR(NodeVelocity(3), interval2, 0.03 * interval2);
  Dialogs::QueueInput(std::string("LINE60"));
  QTest::mouseClick(form->SaveModel, Qt::LeftButton);
  const std::string model = project.dir.str() + "/ROHDATA/LINE60.VEL";
  ASSERT_TRUE(platform::FileExists(model)) << Dialogs::LastText();
  form->TabControl2->setCurrentIndex(5);
  Dialogs::QueueModal("VelocityAnalysisModelDialog", [form, model] {
    form->DialogFiles = {model};
    return static_cast<int>(platform::mrOk);
  });
  Dialogs::QueueInput(std::string("LINE"));
  QTest::mouseClick(form->TwoDModelSave, Qt::LeftButton);
  const std::string twoD = project.dir.str() + "/ROHDATA/LINE.2DM";
  ASSERT_TRUE(platform::FileExists(twoD)) << Dialogs::LastText();
  form->hide();

  // 6. The 2D window stacks CMPs 40 .. 140 with it: both reflections flat.
  Click("CMPVelocityAnalysis");
  Click("StackGroup1_0");
  Dialogs::QueueModal("OpenFileDialog1", [twoD] {
    DataAnalysisState.OpenFileDialog1.Files = {twoD};
    DataAnalysisState.OpenFileDialog1.FilterIndex = 1;
    return static_cast<int>(platform::mrOk);
  });
  Click("NMOStackLoad2dModel");
  EXPECT_EQ(window->NMO2Dmodel->text(), "LINE.2DM");
  Type("MinEnsembleEdit", "40");
  Type("MaxEnsembleEdit", "140");
  Type("DeltaEnsembleEdit", "1");
  Dialogs::QueueInput(std::string("LINESTK"));
  Click("NMOStackStart");
  const std::string out = project.dir.str() + "/PROCDATA/LINESTK.00t";
  ASSERT_TRUE(std::filesystem::exists(out)) << Dialogs::LastText();
  if (Windows.ShowImageForm) Windows.ShowImageForm->hide();
  const auto stacked = testsupport::ReadSyntheticProfile(out, true);
  ASSERT_EQ(stacked.size(), 101u);
  for (std::size_t t = 0; t < stacked.size(); ++t)
    for (const auto& [t0, v] : kEvents)
      EXPECT_NEAR(PeakSample(stacked[t].Samples, t0, 10), std::lround(t0 / kDt) + 1, 1)
          << "stack trace " << t + 1 << ", t0 " << t0;
  EXPECT_EQ(Header.DataFileNames[1], line);
}

} // namespace
