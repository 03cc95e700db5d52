// The import dialog's "update traceheaders/gps coordinates" group on a SEG-Y
// file whose trace headers hold latitude and longitude: what the profile
// holds after "Convert to Korvex".
#include "windows/exchange/DataImportForm.h"

#include "ImportDialogFixture.h"
#include "exchange/SegyBytes.h"
#include "windows/graphics/ComboBoxClicks.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "geometry/GeoConversions.h"
#include "geometry/TraceHeaderOptions.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>

using platform::Dialogs;

namespace {

constexpr int kTraces = 4;

segytest::Bytes Samples(int t) {
  segytest::Bytes b;
  for (int i = 1; i <= 3; ++i) {
    const int v = 100 * t + i;
    b.push_back(static_cast<unsigned char>(v >> 8));
    b.push_back(static_cast<unsigned char>(v & 0xff));
  }
  return b;
}

// Trace badTrace lies beyond the pole (0: none).
int badTrace = 0;
double Latitude(int t) { return t == badTrace ? 95 : 50 + 0.001 * t; }
double Longitude(int t) { return 8 + 0.002 * t; }

class ImportTraceHeaderUpdateTest : public ::testing::Test {
protected:
  void SetUp() override {
    importdialogtest::ResetImportDialogGlobals();
    badTrace = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).find("Failed") !=
                       std::string::npos
                   ? 3
                   : 0;
    TraceHeaderOptions = TTraceHeaderOptions{};
    importdialogtest::MakeProject(dir, {"ROHDATA", "ORIGINAL", "ASCII"});
    Settings.ProgramDataDirectory = dir.str();
    Settings.ImportDirectory = dir.file("ORIGINAL");
    // Longitude in x, latitude in y (the dialog's "y-coord"), scaled by 1/10000.
    segytest::SegyFile f(true);
    f.Text({});
    f.Binary(1000, 3, 3);
    for (int t = 1; t <= kTraces; ++t)
      f.Trace({{71, -10000}},
              {{73, std::llround(Longitude(t) * 1e4)},
               {77, std::llround(Latitude(t) * 1e4)},
               {81, std::llround(Longitude(t) * 1e4)},
               {85, std::llround(Latitude(t) * 1e4)}},
              Samples(t));
    testsupport::WriteAllBytes(dir.file("ORIGINAL/LINE.SGY"), f.bytes);
    form = std::make_unique<TDataImport>();
    form->show();
    ASSERT_TRUE(widgettest::ChooseFromList(form->InputFormatBox, "SEGY"));
    if (form->CheckExistingFilesButton->isChecked())
      QTest::mouseClick(form->CheckExistingFilesButton, Qt::LeftButton);
  }
  void TearDown() override {
    form.reset();
    ReleaseProjections();
    Dialogs::Reset();
  }

  bool Convert() {
    const std::string file = dir.file("ORIGINAL/LINE.SGY");
    Dialogs::QueueModal("OpenDialog1", [file] {
      ImportRunState.OpenDialog1.Files = {file};
      return int(platform::mrOk);
    });
    QTest::mouseClick(form->StartConversion, Qt::LeftButton);
    return !ImportRunState.ImportFailed;
  }
  std::vector<testsupport::TTraceCopy> Imported() {
    EXPECT_FALSE(ProjectTree.ImportDataFileName.empty());
    return testsupport::ReadSyntheticProfile(ProjectTree.ImportDataFileName, true);
  }

  testsupport::TempDir dir;
  std::unique_ptr<TDataImport> form;
};

TEST_F(ImportTraceHeaderUpdateTest, UtmConversionAndDistancesAlongThePath) {
  ASSERT_TRUE(widgettest::ChooseFromList(form->UTMConversion, "UTM-conversion"));
  if (!form->CalculateDistancies->isChecked()) form->CalculateDistancies->click();
  ASSERT_TRUE(DataImportControls.CalculateDistancies.Checked);
  ASSERT_TRUE(Convert()) << Dialogs::LastText();
  const auto traces = Imported();
  ASSERT_EQ(traces.size(), static_cast<std::size_t>(kTraces));
  EXPECT_EQ(Header.UtmZone, "utm32n");
  double distance = 0, previousE = 0, previousN = 0;
  for (int t = 1; t <= kTraces; ++t) {
    double e = 0, n = 0;
    std::string zone;
    bool failed = false;
    LatLonToUtm(Latitude(t), Longitude(t), e, n, zone, failed);
    const TTraceHeaderRecord& h = traces[static_cast<std::size_t>(t - 1)].Header;
    EXPECT_NEAR(+h.ReceiverY, n, 1e-3) << t; // the latitude's coordinate gets the northing
    EXPECT_NEAR(+h.ReceiverX, e, 1e-3) << t;
    EXPECT_NEAR(+h.ShotY, n, 1e-3) << t;
    if (t > 1) distance += std::hypot(e - previousE, n - previousN);
    EXPECT_NEAR(+h.Distance, distance, 1e-3) << t;
    previousE = e;
    previousN = n;
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(traces[static_cast<std::size_t>(t - 1)].Samples[i], 100 * t + i);
  }
}

TEST_F(ImportTraceHeaderUpdateTest, DisabledDistancesAreNotRecomputed) {
  if (!form->CalculateDistancies->isChecked()) form->CalculateDistancies->click();
  DataImportControls.CalculateDistancies.Enabled = false;
  ASSERT_TRUE(Convert()) << Dialogs::LastText();
  const auto traces = Imported();
  ASSERT_EQ(traces.size(), static_cast<std::size_t>(kTraces));
  EXPECT_NEAR(+traces[0].Header.ReceiverY, Latitude(1), 1e-9);
  EXPECT_DOUBLE_EQ(+traces[1].Header.Distance, 0); // as read: no distance in the file
}

TEST_F(ImportTraceHeaderUpdateTest, FileHeaderPositions) {
  ASSERT_TRUE(widgettest::ChooseFromList(form->UpdateTraceHeaders, "fileheader"));
  ASSERT_TRUE(Convert()) << Dialogs::LastText();
  const auto traces = Imported();
  ASSERT_EQ(traces.size(), static_cast<std::size_t>(kTraces));
  for (int t = 1; t <= kTraces; ++t) {
    const TTraceHeaderRecord& h = traces[static_cast<std::size_t>(t - 1)].Header;
    // Evenly along the line from the header's start, the geographic values gone.
    const double fromFirst =
        std::hypot(h.ReceiverX - traces[0].Header.ReceiverX, h.ReceiverY - traces[0].Header.ReceiverY);
    EXPECT_NEAR(fromFirst, (t - 1) * static_cast<double>(Header.TraceIncrement), 1e-6) << t;
    EXPECT_GT(std::fabs(h.ReceiverY - Latitude(t)), 1e-3) << t;
    EXPECT_NEAR(+h.Distance, Header.XStart + (t - 1) * static_cast<double>(Header.TraceIncrement), 1e-6) << t;
  }
}

TEST_F(ImportTraceHeaderUpdateTest, AFileSourceNotYetReadMakesTheImportFail) {
  ASSERT_TRUE(widgettest::ChooseFromList(form->UpdateTraceHeaders, "CSV-GPS"));
  EXPECT_FALSE(Convert());
  bool said = false;
  for (const auto& m : Dialogs::Shown())
    said |= m.Text == "trace-header update CSV-GPS not available";
  EXPECT_TRUE(said);
}

TEST_F(ImportTraceHeaderUpdateTest, AFailedConversionKeepsTheImportedProfile) {
  ASSERT_TRUE(widgettest::ChooseFromList(form->UTMConversion, "UTM-conversion"));
  EXPECT_FALSE(Convert());
  EXPECT_EQ(Dialogs::LastText(), kGeographicRangeMessage);
  const auto traces = Imported();
  ASSERT_EQ(traces.size(), static_cast<std::size_t>(kTraces));
  EXPECT_NEAR(+traces[1].Header.ReceiverY, Latitude(2), 1e-9);
  EXPECT_NEAR(+traces[2].Header.ReceiverY, 95, 1e-9);
}

} // namespace
