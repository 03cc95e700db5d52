// The sum spectrum of a real radar line: a GSSI file from the shared samples
// (KORVEX_SAMPLES or ../shared/samples) imported, opened in the 2D window and
// analysed through "profile sum spectrum/histogram". Its peak lies near the
// frequency of the antenna the file's header names, and the curve agrees
// with numpy's FFT of the same traces. Skipped without the sample or numpy.
#include "ImportProject.h"
#include "WindowTestFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/analysis2d/HistogramForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

namespace {

constexpr const char* kFolder = "/dzt/NSGeophysics+GPRPy/GSSI";
constexpr const char* kName = "FILE____032.DZT";

// The antenna of a GSSI file: the name field of its fixed header (14
// characters from byte 98), as "400MHz"; 0 when it names no frequency.
double AntennaMegahertz(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string name(14, '\0');
  in.seekg(98);
  in.read(name.data(), 14);
  std::smatch m;
  const std::string text(name.c_str());
  if (!std::regex_search(text, m, std::regex("([0-9]+)\\s*MHz", std::regex::icase))) return 0;
  return std::stod(m[1]);
}

class HistogramRealLineTest : public window2dtest::WindowProjectTest {
protected:
  void TearDown() override {
    delete form;
    window.reset();
    window2dtest::ResetWindowGlobals();
  }
  // The sample imported into the project's ROHDATA; empty when it failed.
  std::string Import(const std::string& folder) {
    importtest::ResetImportProject(project.dir.path());
    Settings.ImportDirectory = folder;
    Settings.ImportFormatName = "RADAN";
    Header.DataFormatCode = 2;
    ConversionRun.Dialog.ReadFileHeader = false;
    ImportSettings.ReadTraceIncrement = true;
    ImportSettings.MultiFileList = {kName};
    ImportSettings.MultiFileCount = 1;
    bool failed = false;
    ConvertInputFiles(true, kImportMaxTraces, failed, 1);
    ConversionRun.InputFile.Close();
    EXPECT_FALSE(failed) << platform::Dialogs::LastText();
    for (const auto& e : std::filesystem::directory_iterator(project.dir.path() / "ROHDATA"))
      if (e.path().extension() == ".DAT") return e.path().string();
    return "";
  }
  // Every sample of the profile, a trace a line, for numpy.
  static void WriteSamples(const std::string& dataFile, const std::string& text) {
    Header.ParameterFileName = ParameterFileNameOf(dataFile);
    ReadFileHeaderRecord(1, 0, 0);
    platform::TBinaryFile file(dataFile);
    ASSERT_TRUE(file.OpenRead(TraceRecordLength()));
    std::ofstream out(text);
    for (int t = 1; t <= Header.TraceCount; ++t) {
      ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
      ASSERT_FALSE(TraceIo.TraceReadShort) << t;
      for (int i = 1; i <= Header.SamplesPerTrace; ++i)
        out << TraceIo.TraceSamples[static_cast<std::size_t>(i)] << ' ';
      out << '\n';
    }
  }
  std::unique_ptr<TDataAnalysis> window;
  THistogramForm* form = nullptr;
};

TEST_F(HistogramRealLineTest, TheSumSpectrumPeaksNearTheAntennaFrequency) {
  const std::string samples = testsupport::SamplesDirectory();
  if (samples.empty() || !std::filesystem::exists(samples + kFolder + "/" + kName))
    GTEST_SKIP() << "no sample " << kName << " (set KORVEX_SAMPLES or provide ../shared/samples)";
  if (std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no /usr/bin/python3 with numpy";
  const double antenna = AntennaMegahertz(samples + kFolder + "/" + kName);
  ASSERT_GT(antenna, 0) << "the header names no antenna frequency";
  const std::string line = Import(samples + kFolder);
  ASSERT_FALSE(line.empty());

  window2dtest::ResetWindowGlobals();
  Settings.ProjectDirectory = project.dir.str();
  window = std::make_unique<TDataAnalysis>();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window2dtest::ChooseFiles({line});
  window->rohdata1->trigger();
  ASSERT_EQ(Header.DataFileNames[1], line);
  ASSERT_EQ(Header.TimeDimension, "ns");
  window->ProfileInformation->trigger();
  form = HistogramForm();
  ASSERT_TRUE(form);
  const TSumSpectrumResult& r = form->Primary;
  ASSERT_TRUE(r.Analysed);
  ASSERT_EQ(r.G, 256);

  // The strongest frequency above 0; a profile in ns has its frequency
  // step in MHz.
  const auto peak = std::max_element(r.Sum.begin() + 1, r.Sum.end()) - r.Sum.begin();
  const double megahertz = static_cast<double>(peak) * r.Df;
  EXPECT_GT(megahertz, 0.5 * antenna);
  EXPECT_LT(megahertz, 1.5 * antenna);

  testsupport::TempDir dir;
  WriteSamples(line, dir.file("samples.txt"));
  const std::vector<double> expected = testsupport::NumpyNormalisedSumSpectrum(dir.file("samples.txt"), dir);
  ASSERT_FALSE(expected.empty()) << "python3 with numpy failed";
  ASSERT_EQ(expected.size(), r.Sum.size());
  for (std::size_t i = 1; i < expected.size(); ++i)
    EXPECT_NEAR(r.Sum[i], expected[i], 2e-3) << i;
  const auto numpyPeak = std::max_element(expected.begin() + 1, expected.end()) - expected.begin();
  EXPECT_EQ(peak, numpyPeak);
}

} // namespace
