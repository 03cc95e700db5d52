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
#include "exchange/ImportTraceHeaderUpdate.h"
#include "geometry/GeoConversions.h"
#include "geometry/TraceHeaderOptions.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>

using platform::Dialogs;

namespace {

constexpr int kTraces = 4;

// Three 16-bit samples, high byte first, with the values 100 * t + i. Trace 4 starts with 401,
// stored as the bytes 1 and 145, so each value tells its trace and position.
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
// Trace 1 lies at 50.001 and trace 4 at 50.004 degrees. A bad trace gets 95, which no latitude can
// reach.
double Latitude(int t) { return t == badTrace ? 95 : 50 + 0.001 * t; }
double Longitude(int t) { return 8 + 0.002 * t; }

// A click on the indicator of a check box or radio button (a wide box does
// not take a click beyond its caption).
void ClickBox(QAbstractButton* b) {
  QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(8, b->height() / 2));
}

// Clicks the radio button of a group by its caption.
void ClickRadio(QWidget* group, const char* caption) {
  for (QRadioButton* b : group->findChildren<QRadioButton*>())
    if (b->text() == caption) ClickBox(b);
}

// Runs the import dialog on a small SEG-Y file that SetUp writes afresh for each test. A test sets
// the options through the form, calls Convert and then reads the profile back with Imported.
class ImportTraceHeaderUpdateTest : public ::testing::Test {
protected:
  void SetUp() override {
    importdialogtest::ResetImportDialogGlobals();
    // The test's name selects the data: a name containing "Failed" gets an invalid latitude in
    // trace 3. Renaming a test can therefore change its input. This has to be settled before the
    // file is written below, since Latitude reads badTrace.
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
    // The coordinates are stored as integers, and the negative scalar in bytes 71-72 means divide:
    // latitude 50.001 is written as 500010 and read back as 50.001. Rounding matters because the
    // product may fall just below the whole number.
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

  // Queues the answer to the file dialog, clicks the start button and returns true when the import
  // did not fail. Each call queues its own answer, so a test can convert more than once.
  bool Convert() {
    const std::string file = dir.file("ORIGINAL/LINE.SGY");
    Dialogs::QueueModal("OpenDialog1", [file] {
      ImportRunState.OpenDialog1.Files = {file};
      return int(platform::mrOk);
    });
    QTest::mouseClick(form->StartConversion, Qt::LeftButton);
    return !ImportRunState.ImportFailed;
  }
  // Reads the profile the project tree names as imported. Tests also call it after a failed
  // conversion, to see what was kept.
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
  // Longitudes 8.002 to 8.008 lie in zone 32, which spans 6 to 12 degrees east.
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
    // Adds up the straight steps between neighbouring traces. The first trace is left out because
    // the previous point is still 0, 0 and would add a step of thousands of kilometres.
    if (t > 1) distance += std::hypot(e - previousE, n - previousN);
    EXPECT_NEAR(+h.Distance, distance, 1e-3) << t;
    previousE = e;
    previousN = n;
    // The samples are indexed from 1. They must come through the coordinate conversion unchanged:
    // trace 2 still holds 201, 202 and 203.
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(traces[static_cast<std::size_t>(t - 1)].Samples[i], 100 * t + i);
  }
}

TEST_F(ImportTraceHeaderUpdateTest, DisabledDistancesAreNotRecomputed) {
  if (!form->CalculateDistancies->isChecked()) form->CalculateDistancies->click();
  // The box stays checked but is disabled, and that alone must stop the calculation. Had it run on
  // the degrees, trace 2 would be about 0.0022 from trace 1 instead of 0.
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
    // Trace t lies (t - 1) trace increments from the first one, whatever direction the line takes.
    // The stored distance below also includes the header's XStart.
    EXPECT_NEAR(fromFirst, (t - 1) * static_cast<double>(Header.TraceIncrement), 1e-6) << t;
    // Guards against a position that was never replaced: the receiver must no longer hold the
    // latitude read from the file.
    EXPECT_GT(std::fabs(h.ReceiverY - Latitude(t)), 1e-3) << t;
    EXPECT_NEAR(+h.Distance, Header.XStart + (t - 1) * static_cast<double>(Header.TraceIncrement), 1e-6) << t;
  }
}

TEST_F(ImportTraceHeaderUpdateTest, AMissingSourceFileSaysSoFailsTheImportAndKeepsTheProfile) {
  // SetUp writes no LINE.csv, so opening the GPS file fails.
  ASSERT_TRUE(widgettest::ChooseFromList(form->UpdateTraceHeaders, "CSV-GPS"));
  EXPECT_FALSE(Convert());
  // Searches all messages shown, so the test does not depend on this one being the last.
  bool said = false;
  for (const auto& m : Dialogs::Shown())
    said |= m.Text == "error during opening GPS ASCII-file " + dir.file("ASCII/LINE.csv");
  EXPECT_TRUE(said);
  // The profile had already been written when the update failed. It is still complete and holds
  // the degrees read from the SEG-Y file.
  const auto traces = Imported();
  ASSERT_EQ(traces.size(), static_cast<std::size_t>(kTraces));
  EXPECT_NEAR(+traces[1].Header.ReceiverY, Latitude(2), 1e-9);
}

// Each source reads its file beside the instrument file or in the project's
// ASCII folder; traces 1 and 4 are positioned at x 1 and 4, the others
// between them.
TEST_F(ImportTraceHeaderUpdateTest, EachSourceReadsItsFileAndTheTracesFollowIt) {
  const char* gga = "$GPGGA,120000.00,1.0,N,2.0,E,1,7,1,9.0,M\n";
  const char* gga4 = "$GPGGA,120003.00,4.0,N,2.0,E,1,7,1,9.0,M\n";
  const struct {
    const char* Source;
    const char* File;
    std::string Text;
    // True when the file lies beside the instrument file in ORIGINAL, false when it lies in the
    // project's ASCII folder. It decides the state of the import directory box below.
    bool DataFolder;
  } cases[] = {
      {"CSV-GPS", "ASCII/LINE.csv", "x,y,z,trace\n1,2,9,1\n4,2,9,4\n", false},
      {"ASCII-file/int.", "ASCII/LINE.dst", "1 0 1 2\n4 3 4 2\n", false},
      {"WSKTRANS-GPS", "ORIGINAL/line.UTM", "1,1,2,9\n4,4,2,9\n", true},
      {"GSSI-GPS", "ORIGINAL/LINE.DZG", std::string("$GSSIS,1\n") + gga + "$GSSIS,4\n" + gga4, true},
      {"PulseEkko-GPS", "ASCII/LINE.gps", std::string("Trace #1\n") + gga + "Trace #4\n" + gga4, false},
      // The traces carry no times: spread evenly over the track.
      {"GPS-times", "ASCII/LINE.gpx",
       "<trkpt lat=\"1\" lon=\"2\"><ele>9</ele><time>2020-01-01T10:00:00Z</time></trkpt>\n"
       "<trkpt lat=\"5\" lon=\"2\"><ele>9</ele><time>2020-01-01T10:00:04Z</time></trkpt>\n",
       false},
  };
  // With degree conversion on, a GGA latitude of 1.0 would be read as one minute, 1/60 of a
  // degree. The expected positions need the plain number 1.
  if (!form->NoDegreeConversion->isChecked()) ClickBox(form->NoDegreeConversion);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Source);
    // Empties the raw folder, so a case cannot pass on the profile written by the one before it.
    std::filesystem::remove_all(dir.path() / "ROHDATA");
    std::filesystem::create_directories(dir.path() / "ROHDATA");
    testsupport::WriteText(dir.file(c.File), c.Text);
    ASSERT_TRUE(widgettest::ChooseFromList(form->UpdateTraceHeaders, c.Source));
    // Puts the latitude into x, so the values running from 1 to 4 are expected in ShotX and the
    // constant 2 in y.
    ClickRadio(form->GPSLatitudeCoordinate, "x-coord");
    ASSERT_EQ(DataImportControls.GPSLatitudeCoordinate.ItemIndex, 0);
    ASSERT_TRUE(form->UpdateTraceheadersImportDir->isVisible());
    if (form->UpdateTraceheadersImportDir->isChecked() != c.DataFolder)
      ClickBox(form->UpdateTraceheadersImportDir);
    ASSERT_TRUE(Convert()) << Dialogs::LastText();
    // Removed before the next case, since several sources look for a file named LINE in the same
    // folder.
    std::filesystem::remove(dir.file(c.File));
    const auto traces = Imported();
    ASSERT_EQ(traces.size(), static_cast<std::size_t>(kTraces));
    for (int t = 1; t <= kTraces; ++t) {
      const TTraceHeaderRecord& h = traces[static_cast<std::size_t>(t - 1)].Header;
      // Traces 2 and 3 are interpolated between x 1 and 4. The GPX track runs from 1 to 5 and is
      // divided by the four traces, a step of 1, so trace 4 lands on 4 and not on the track's end.
      EXPECT_NEAR(+h.ShotX, t, 1e-9) << t;
      EXPECT_NEAR(+h.ReceiverY, 2, 1e-9) << t;
    }
  }
}

TEST_F(ImportTraceHeaderUpdateTest, OneGpsFileForTheRunIsAskedForOnce) {
  const std::string gps = dir.file("ASCII/ALL.txt");
  testsupport::WriteText(gps, "1,10,20,0\n4,40,20,0\n");
  ASSERT_TRUE(widgettest::ChooseFromList(form->UpdateTraceHeaders, "WSKTRANS-GPS"));
  ClickRadio(form->GPSLatitudeCoordinate, "x-coord");
  ClickBox(form->GPSReadFromoneSingleFile);
  ASSERT_TRUE(DataImportControls.GPSReadFromoneSingleFile.Checked);
  std::string initialDir;
  // Notes the folder the dialog would open in and then picks the file. It runs inside Convert,
  // which is why initialDir is captured by reference and checked afterwards.
  Dialogs::QueueModal("OpenGPSDialog1", [&initialDir, gps] {
    initialDir = ImportTraceHeaderUpdate.OpenGPSDialog1.InitialDir;
    ImportTraceHeaderUpdate.OpenGPSDialog1.Files = {gps};
    return int(platform::mrOk);
  });
  ASSERT_TRUE(Convert()) << Dialogs::LastText();
  EXPECT_EQ(initialDir, dir.file("ASCII"));
  // Trace 3 lies two thirds of the way from trace 1 at 10 to trace 4 at 40, so x is 10 + 30 * 2/3
  // = 30.
  EXPECT_NEAR(+Imported()[2].Header.ShotX, 30, 1e-9);
  // Cancelled: no file, and the import says it failed.
  Dialogs::QueueModal("OpenGPSDialog1", [] { return int(platform::mrCancel); });
  // The file is asked for once per run, so a second conversion asks again.
  EXPECT_FALSE(Convert());
  EXPECT_EQ(Dialogs::LastText(), "error during opening GPS ASCII-file ");
}

// A real GSSI line with the GPS log its instrument wrote beside it: trace 23
// holds the first fix of the log.
TEST_F(ImportTraceHeaderUpdateTest, AGssiLineTakesThePositionsOfItsLog) {
  const std::string samples = testsupport::SamplesDirectory();
  const std::string folder = samples + "/dzt/dlilien+ImpDAR/input_data";
  // The line is not part of the test's own data, so the test is skipped when the folder or its log
  // is absent.
  if (samples.empty() || !std::filesystem::exists(folder + "/test_gssi.DZG"))
    GTEST_SKIP() << "samples folder not present (set KORVEX_SAMPLES)";
  ASSERT_TRUE(widgettest::ChooseFromList(form->InputFormatBox, "RADAN"));
  if (form->CheckExistingFilesButton->isChecked())
    QTest::mouseClick(form->CheckExistingFilesButton, Qt::LeftButton);
  Settings.ImportDirectory = folder;
  ASSERT_TRUE(widgettest::ChooseFromList(form->UpdateTraceHeaders, "GSSI-GPS"));
  ClickRadio(form->GPSLatitudeCoordinate, "x-coord");
  if (!form->UpdateTraceheadersImportDir->isChecked()) ClickBox(form->UpdateTraceheadersImportDir);
  ASSERT_TRUE(DataImportControls.UpdateTraceheadersImportDir.Checked);
  // Convert always picks LINE.SGY, so the file is queued and the button clicked here directly.
  const std::string file = folder + "/test_gssi.DZT";
  Dialogs::QueueModal("OpenDialog1", [file] {
    ImportRunState.OpenDialog1.Files = {file};
    return int(platform::mrOk);
  });
  QTest::mouseClick(form->StartConversion, Qt::LeftButton);
  ASSERT_FALSE(ImportRunState.ImportFailed) << Dialogs::LastText();
  const auto traces = Imported();
  ASSERT_EQ(traces.size(), 345u);
  // $GPGGA,000320,4739.2552,N,12218.5815,W after "$GSSIS,23".
  const TTraceHeaderRecord& h = traces[22].Header;
  // GGA gives degrees and minutes in one number: 4739.2552 is 47 degrees and 39.2552 minutes,
  // about 47.65425. West longitudes become negative.
  EXPECT_NEAR(+h.ShotX, 47 + 39.2552 / 60, 1e-9);
  EXPECT_NEAR(+h.ShotY, -(122 + 18.5815 / 60), 1e-9);
  // The fix time 000320 is 3 minutes 20 seconds after midnight, or 200 seconds.
  EXPECT_NEAR(+h.TimeCollect, 200, 1e-9);
  EXPECT_DOUBLE_EQ(+h.Distance, 0);
  EXPECT_EQ(+h.TraceNumber, 23);
}

// SetUp gives trace 3 the latitude 95 here, so the UTM conversion meets a value outside the
// geographic range.
TEST_F(ImportTraceHeaderUpdateTest, AFailedConversionKeepsTheImportedProfile) {
  ASSERT_TRUE(widgettest::ChooseFromList(form->UTMConversion, "UTM-conversion"));
  EXPECT_FALSE(Convert());
  EXPECT_EQ(Dialogs::LastText(), kGeographicRangeMessage);
  const auto traces = Imported();
  ASSERT_EQ(traces.size(), static_cast<std::size_t>(kTraces));
  // Trace 2 is valid and comes before the bad one, yet it still holds degrees: a failed conversion
  // leaves no mixture of degrees and metres in the profile.
  EXPECT_NEAR(+traces[1].Header.ReceiverY, Latitude(2), 1e-9);
  EXPECT_NEAR(+traces[2].Header.ReceiverY, 95, 1e-9);
}

} // namespace
