// A real GSSI line through the filter dialog: imported, band-passed with
// "bandpassbutterworth" from the dialog's controls, and the response
// (output over input spectrum, averaged over the traces) compared with
// scipy's 10th-order Butterworth band-pass applied forwards and backwards.
// Skipped without the sample folder or without python3 and scipy.
#include "ImportFixture.h"

#include "platform/Process.h"
#include "procdialogs/DialogVariants.h"
#include "procdialogs/FilterDialog.h"
#include "support/TempDir.h"
#include "windows/procdialogs/OneDProcessingForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// Writes the samples of all traces as float32, trace after trace.
void WriteSamples(const std::string& file, const std::vector<importtest::TWrittenTrace>& traces) {
  std::ofstream out(file, std::ios::binary);
  for (const auto& t : traces)
    out.write(reinterpret_cast<const char*>(t.Samples.data()),
              static_cast<std::streamsize>(t.Samples.size() * sizeof(float)));
}

// Prints, per frequency, the response of the dialog's output and of
// scipy's filter, both in dB.
constexpr const char* kScript = R"(import sys, numpy as np
from scipy import signal
ns, dt, f1, f2 = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
x = np.fromfile(sys.argv[5], dtype=np.float32).reshape(-1, ns).astype(float)
y = np.fromfile(sys.argv[6], dtype=np.float32).reshape(-1, ns).astype(float)
fs = 1000.0 / dt
sos = signal.butter(10, [f1, f2], btype='band', fs=fs, output='sos')
z = signal.sosfiltfilt(sos, x, axis=1)
spec = lambda a: np.abs(np.fft.rfft(a, axis=1)).mean(axis=0)
X, Y, Z = spec(x), spec(y), spec(z)
f = np.fft.rfftfreq(ns, 1.0 / fs)
with open(sys.argv[7], 'w') as out:
    for q in (f1 / 2, f1, np.sqrt(f1 * f2), f2, 2 * f2):
        k = int(np.argmin(np.abs(f - q)))
        out.write('%g %g %g\n' % (f[k], 20 * np.log10(Y[k] / X[k]), 20 * np.log10(Z[k] / X[k])))
)";

class FilterDialogRealData : public importtest::ImportTest {
protected:
  void TearDown() override {
    Windows.OneDProcessing = nullptr;
    form.reset();
    FilterDialogVariant.fill(false);
    importtest::ImportTest::TearDown();
  }
  std::unique_ptr<TOneDProcessing> form;
};

TEST_F(FilterDialogRealData, ButterworthBandpassMatchesScipy) {
  const std::string samples = testsupport::SamplesDirectory();
  if (samples.empty()) GTEST_SKIP() << "no sample folder ../shared/samples";
  Settings.ImportDirectory = samples + "/dzt/NSGeophysics+GPRPy/GSSI";
  if (!std::filesystem::exists(Settings.ImportDirectory + "/FILE____032.DZT"))
    GTEST_SKIP() << "sample missing";
  const platform::TProcessResult probe =
      platform::RunProgramAndWait(kPython, {"-c", "import scipy.signal"}, "");
  if (!probe.Started || probe.ExitCode != 0) GTEST_SKIP() << "python3 with scipy not installed";

  std::filesystem::create_directories(dir.path() / "PROCDATA");
  Settings.ImportFormatName = "RADAN";
  Choose({"FILE____032.DZT"});
  ASSERT_TRUE(Run(1));
  const auto files = RawFiles();
  ASSERT_FALSE(files.empty());
  std::string line;
  for (const std::string& f : files)
    if (f.size() > 4 && (f.substr(f.size() - 4) == ".DAT" || f.substr(f.size() - 4) == ".dat")) line = Raw(f);
  ASSERT_FALSE(line.empty());
  const auto input = ReadProfile(line);
  const int ns = Header.SamplesPerTrace;
  const float dt = Header.TimeIncrement;
  ASSERT_GT(ns, 0);
  Header.DataFileNames[1] = line;
  ReadHeaderOf(line);

  form = std::make_unique<TOneDProcessing>();
  Windows.OneDProcessing = form.get();
  FilterDialog.Hooks.Replot = nullptr; // no 2D window here
  FilterDialogVariant.fill(false);
  FilterDialogVariant[kVariant1DFilter] = true;
  form->show();
  QTest::mouseClick(form->StepButton("bandpassbutterworth"), Qt::LeftButton, {}, QPoint(4, 8));
  const float f1 = 200, f2 = 800;
  for (int i = 0; i < 2; ++i) {
    QLineEdit* edit = form->FilterEdits[i];
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::number(i == 0 ? f1 : f2));
  }
  QTest::mouseClick(form->Start, Qt::LeftButton);
  const std::string output = TraceIo.OutputDataFileName;
  ASSERT_TRUE(std::filesystem::exists(output)) << output;
  const auto filtered = ReadProfile(output);
  ASSERT_EQ(filtered.size(), input.size());

  testsupport::TempDir work;
  WriteSamples(work.file("in.bin"), input);
  WriteSamples(work.file("out.bin"), filtered);
  testsupport::WriteText(work.file("compare.py"), kScript);
  char number[4][32];
  std::snprintf(number[0], 32, "%d", ns);
  std::snprintf(number[1], 32, "%.9g", dt);
  std::snprintf(number[2], 32, "%g", f1);
  std::snprintf(number[3], 32, "%g", f2);
  const auto run =
      platform::RunProgramAndWait(kPython,
                                  {work.file("compare.py"), number[0], number[1], number[2], number[3],
                                   work.file("in.bin"), work.file("out.bin"), work.file("result.txt")},
                                  work.str());
  ASSERT_TRUE(run.Started);
  ASSERT_EQ(run.ExitCode, 0);
  std::ifstream result(work.file("result.txt"));
  double f, ours, theirs;
  int rows = 0;
  while (result >> f >> ours >> theirs) {
    ++rows;
    SCOPED_TRACE("at " + std::to_string(f) + " " + Header.FrequencyDimension);
    if (rows == 1 || rows == 5) {
      // Stop band: at least as far down as scipy's (near its noise floor).
      EXPECT_LT(ours, -5);
      EXPECT_LT(ours, theirs + 3);
    } else {
      // Corners (the bins next to them) and the middle of the band.
      EXPECT_NEAR(ours, theirs, 1.0);
    }
    if (rows == 3) {
      EXPECT_NEAR(ours, 0, 1);
    }
  }
  EXPECT_EQ(rows, 5);
}

} // namespace
