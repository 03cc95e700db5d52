// OSU DZ2, DECOD, SARA DRM, INFRASENSE, UWB-MEODAT and NICOLET through the
// import dialog's real widgets: each format shows its options, the option
// ticked in the dialog reaches the reader, and Start with the file chosen
// imports it and shows the profile; a file without a trace is told plainly.
#include "windows/exchange/DataImportForm.h"

#include "ImportDialogFixture.h"
#include "exchange/InfrasenseUwbNicoletBytes.h"
#include "exchange/OsuDecodSaraBytes.h"
#include "windows/graphics/ComboBoxClicks.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportRun.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"
#include "windows/shell/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::Dialogs;

namespace {

// Sends one small generated file per format through the real import dialog and compares the
// resulting Header with a table. The functions ending in Line build the bytes, Choose selects the
// format, Tick switches its option on, and Start writes the file, queues it as the dialog's answer
// and clicks the conversion button. One form serves all formats of the table in turn, while SetUp
// and TearDown reset the globals around each test.
class SingleFileRadarImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    importdialogtest::ResetImportDialogGlobals();
    MainWindowState = TMainWindowGlobals{};
    importdialogtest::MakeProject(dir, {"ROHDATA", "ORIGINAL"});
    Settings.ImportDirectory = dir.file("ORIGINAL");
    form = std::make_unique<TDataImport>();
    form->show();
  }
  void TearDown() override {
    form.reset();
    Dialogs::Reset();
  }
  void Choose(const char* format) {
    ASSERT_TRUE(widgettest::ChooseFromList(form->InputFormatBox, format)) << format;
    if (form->CheckExistingFilesButton->isChecked())
      QTest::mouseClick(form->CheckExistingFilesButton, Qt::LeftButton);
  }
  void Tick(QCheckBox* box) {
    // Fails when the chosen format does not offer the option, since a click on a hidden or
    // disabled box would change nothing.
    ASSERT_TRUE(box->isVisible() && box->isEnabled()) << box->text().toStdString();
    // The boxes keep their state between formats and a click toggles, so one that is already on
    // must be left alone.
    if (!box->isChecked()) QTest::mouseClick(box, Qt::LeftButton);
  }
  void Start(const std::string& name, const importtest::Bytes& bytes) {
    const std::string file = dir.file("ORIGINAL/" + name);
    testsupport::WriteAllBytes(file, bytes);
    Dialogs::QueueModal("OpenDialog1", [file] {
      ImportRunState.OpenDialog1.Files = {file};
      return int(platform::mrOk);
    });
    QTest::mouseClick(form->StartConversion, Qt::LeftButton);
  }

  testsupport::TempDir dir;
  std::unique_ptr<TDataImport> form;
};

importtest::Bytes OsuLine() {
  return importtest::OsuFile("0,1,0.5,2.5E-9;", 3, [](int, int i) { return i == 0 ? 0x00FFu : 0x80u; });
}

// Eight trace records numbered in pairs, 0, 0, 1, 1 up to 3, 3. The table expects 4 traces, one
// for each pair.
importtest::Bytes DecodLine() {
  importtest::Bytes b = importtest::DecodHeader({360, 500, 2, 20, 7, 57.3f});
  for (std::uint32_t c = 0; c < 8; ++c)
    importtest::Append(b, importtest::DecodTrace(c / 2, {1, 2, 3}));
  return b;
}

// 5000 samples per second give a time increment of 1000 / 5000 = 0.2. There is one coordinatax
// line for each of the two traces.
importtest::Bytes SaraLine() {
  return importtest::SaraFile({"sps=5000", "numerocampioni=3", "coordinatax=0", "coordinatax=1"},
                              {{1, 2, 3}, {4, 5, 6}});
}

// Three scans make three traces. The header's 24.0 is spread over 254 samples, so the expected
// increment is 24 / 254, about 0.0945.
importtest::Bytes InfrasenseLine() {
  importtest::Bytes b = importtest::InfrasenseHeader(1, 1, "24.0", "12.0");
  for (std::int32_t d : {1, 2, 3})
    importtest::Append(b, importtest::InfrasenseScan({{0x34, 0x5F, 0x80}}, d));
  return b;
}

// Four records alternate between channels 0 and 1, and the table expects 2 traces, one for each
// pair of records.
importtest::Bytes UwbLine() {
  importtest::Bytes b;
  for (unsigned c : {0u, 1u, 0u, 1u})
    importtest::Append(b, importtest::UwbRecord(c, {1, 2, 3, 4, 5}));
  return b;
}

// Five traces of four samples; the last sample is the trace's index and sets the traces apart.
importtest::Bytes NicoletLine() {
  importtest::Bytes b =
      importtest::NicoletHeader(importtest::NicoletFields("1084", "2048", "0.5", "4", "1e-4"));
  for (int t = 0; t < 5; ++t)
    importtest::Append(b, importtest::Int16Trace({2048, 4096, 0, t}));
  return b;
}

TEST_F(SingleFileRadarImportTest, EachFormatShowsItsOptionsAndStartImportsTheLine) {
  struct Case {
    const char* format;
    // Null when the format has no box to tick, as for UWB-MEODAT. A null caption, as for SARA DRM,
    // still ticks the box but leaves its text unchecked.
    QCheckBox* (*option)(TDataImport&);
    const char* caption;
    // A function instead of the bytes themselves, so each file is built only when its case runs.
    importtest::Bytes (*bytes)();
    const char* file;
    std::int32_t traces, samples;
    float timeIncrement;
  } cases[] = {
      {"OSU DZ2", [](TDataImport& f) { return f.SwapBytesBoolean; }, "read voltscale", OsuLine, "L.DZ2", 3,
       500, 0.1f},
      {"DECOD", [](TDataImport& f) { return f.ReadTraceInc; }, "read traceincr.", DecodLine, "L.DEC", 4, 3,
       0.1f},
      {"SARA DRM", [](TDataImport& f) { return f.ReadCoordinates; }, nullptr, SaraLine, "L.DRM", 2, 3, 0.2f},
      {"INFRASENSE", [](TDataImport& f) { return f.SwapBytesBoolean; }, "read 2.channel", InfrasenseLine,
       "L.INF", 3, 254, 24.0f / 254},
      {"UWB-MEODAT", nullptr, nullptr, UwbLine, "L.MEO", 2, 5, 0.1f},
      {"NICOLET", [](TDataImport& f) { return f.TimeIncrementInPs; }, "ps/ns timeincr.", NicoletLine, "L.NIC",
       5, 4, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Dialogs::Reset();
    Choose(c.format);
    if (c.option) {
      QCheckBox* box = c.option(*form);
      if (c.caption) EXPECT_EQ(box->text().toStdString(), c.caption);
      Tick(box);
    }
    Start(c.file, c.bytes());
    // A failure here ends the whole test, so the formats after it in the table are not tried.
    ASSERT_FALSE(ImportRunState.ImportFailed) << Dialogs::LastText();
    EXPECT_FALSE(ProjectTree.ImportDataFileName.empty());
    EXPECT_EQ(Header.DataFileNames[1], ProjectTree.ImportDataFileName);
    // Neighbouring rows of the table differ in traces or samples, so a Header left over from the
    // previous format cannot pass both checks.
    EXPECT_EQ(Header.TraceCount, c.traces);
    EXPECT_EQ(Header.SamplesPerTrace, c.samples);
    EXPECT_NEAR(Header.TimeIncrement, c.timeIncrement, 1e-6);
  }
}

TEST_F(SingleFileRadarImportTest, SaraFileEndingInsideItsHeaderIsTold) {
  Choose("SARA DRM");
  importtest::Bytes cut = SaraLine();
  // The cut has to fall inside the header, before any sample. The full file must stay longer than
  // 20000 bytes, otherwise resize would pad it with zeros instead of cutting it.
  cut.resize(20000);
  Start("CUT.DRM", cut);
  EXPECT_TRUE(ImportRunState.ImportFailed);
  EXPECT_EQ(Dialogs::LastText(), "no complete trace in " + dir.file("ORIGINAL/CUT.DRM"));
}

} // namespace
