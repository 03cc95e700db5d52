/*
 * Checks the special import readers by writing small files into a temporary directory and
 * comparing the global state the readers leave behind. The readers return little themselves:
 * results land in Header, ConversionRun, SpecialImport and TraceIo. That is why the fixture resets
 * these around each test, and why tests that run several cases call Reset between them.
 */
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportReaderState.h"
#include "exchange/SpecialImportReaders.h"

#include "HpNetworkBytes.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using platform::Dialogs;

namespace {

using importtest::Bytes;
using importtest::HpFile;

// Holds the temporary directory and the clean global state that the reader tests depend on.
class SpecialImportReadersTest : public ::testing::Test {
protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    Header = THeaderGlobals{};
    ConversionRun = TConversionRun{};
    SpecialImport = TSpecialImportGlobals{};
    ResetTraceIoGlobals();
    Dialogs::Reset();
  }
  // Returns true when the header was accepted. The input file then stays open, so
  // ReadHpNetworkTrace can go on with the sweeps behind the header.
  bool OpenHp(const Bytes& bytes) {
    const std::string name = tmp.file("SWEEP.DAT");
    testsupport::WriteAllBytes(name, bytes);
    ConversionRun.ImportFileName = name;
    ConversionRun.InputFile.Assign(name);
    EXPECT_TRUE(ConversionRun.InputFile.OpenRead(1));
    bool failed = false;
    ReadHpNetworkHeader(failed);
    return !failed;
  }
  testsupport::TempDir tmp;
};

} // namespace

// The step is (2.0 - 0.1) / (201 - 1) = 0.0095, which puts about 10 steps below the first
// frequency. Twice 201 + 10 is 422, rounded up to the power of two 512. The increment 0.25 shrinks
// by 422 / 512, so 512 samples span the same time as 422 did.
TEST_F(SpecialImportReadersTest, HpNetworkHeaderSizesTheWholeSpectrum) {
  ASSERT_TRUE(OpenHp(HpFile("0.1", "2.0", "201", {})));
  EXPECT_NEAR(SpecialImport.FrequencyStep, 0.0095, 1e-12);
  EXPECT_EQ(Header.SamplesPerTrace, 512);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, static_cast<float>(0.5 / 2.0 * 422 / 512));

  struct Case {
    const char *f0, *f1, *points;
  };
  // In order: a single point, which leaves no interval to divide by; a step of zero; an end below
  // the start; and a spectrum that is too large.
  for (const Case c : {Case{"0.1", "2.0", "1"}, Case{"2.0", "2.0", "201"}, Case{"0", "-1", "201"},
                       Case{"1000", "1100", "9999"}}) { // the last needs 2 x (9999 + 99990) samples
    // Clears the sizes and messages of the case before, so that the zero sample count and the
    // single dialog belong to this case.
    Reset();
    EXPECT_FALSE(OpenHp(HpFile(c.f0, c.f1, c.points, {}))) << c.f0 << " " << c.f1 << " " << c.points;
    EXPECT_EQ(Header.SamplesPerTrace, 0);
    EXPECT_EQ(Dialogs::Shown().size(), 1u);
  }
}

TEST_F(SpecialImportReadersTest, HpNetworkSweepBecomesATraceThroughTheInverseTransform) {
  // Points 1..4 from 0 to 3 (step 1, first bin 0); only point 3 (bin 3)
  // carries a real value: the trace is one cosine of 3 periods in 16 samples.
  std::vector<std::int16_t> sweep(4 * 3, 0);
  // Each point takes three words, so index 6 is the first word of the third point.
  sweep[2 * 3] = 1000;
  ASSERT_TRUE(OpenHp(HpFile("0", "3", "4", {sweep, std::vector<std::int16_t>(12, 0)})));
  ASSERT_EQ(Header.SamplesPerTrace, 8);
  Header.InputScaling = 1;
  ASSERT_TRUE(ReadHpNetworkTrace());
  // A reference, so the second read below shows through x without fetching it again. Samples count
  // from 1.
  const auto& x = TraceIo.TraceSamples;
  EXPECT_GT(std::fabs(x[1]), 1.0f);
  double energy = 0;
  for (int i = 1; i <= 8; ++i)
    energy += x[static_cast<std::size_t>(i)] * x[static_cast<std::size_t>(i)];
  EXPECT_GT(energy, 0);
  ASSERT_TRUE(ReadHpNetworkTrace()); // the second, silent sweep
  for (int i = 1; i <= 8; ++i)
    EXPECT_EQ(x[static_cast<std::size_t>(i)], 0.0f);
  EXPECT_FALSE(ReadHpNetworkTrace()); // the end of the file
}

// Scan numbers in the file count from 0 and are stored plus one: 120 becomes 121. The waypoint
// scans 0 and 10 add no markers. The first waypoint gives the start and the last the end; only Y
// changes, from 2 to -12.25, so the profile runs along Y.
TEST_F(SpecialImportReadersTest, DzxMarkersAndWaypointCoordinates) {
  const std::string dzt = tmp.file("LINE.DZT");
  testsupport::WriteText(tmp.file("LINE.DZX"),
                         "<DZX>\n<WayPt>\n<scan>0</scan>\n<localCoords>1.5 2 0</localCoords>\n</WayPt>\n"
                         "<WayPt>\n<scan>10</scan>\n<localCoords>1.5 -12.25 0</localCoords>\n</WayPt>\n"
                         "<scan>120</scan>\n<mark>User</mark>\n<scan>5</scan>\n<mark>Distance</mark>\n"
                         "<scanSampChanProp>40</scanSampChanProp>\n</DZX>\n");
  ConversionRun.Dialog.ReadCoordinates = true;
  ReadDzxMarkers(dzt);
  EXPECT_EQ(Header.MarkerFlag, 1);
  ASSERT_EQ(ConversionRun.DzxMarkerCount, 3);
  EXPECT_EQ(ConversionRun.DzxMarkerScans, (std::vector<std::int32_t>{121, 6, 41}));
  EXPECT_EQ(ConversionRun.TraceWorkBuffer[2][1], 101.0f);
  EXPECT_EQ(ConversionRun.TraceWorkBuffer[2][2], 1.0f);
  EXPECT_EQ(ConversionRun.TraceWorkBuffer[2][3], 101.0f);
  EXPECT_EQ(Header.XStart, 1.5);
  EXPECT_EQ(Header.YStart, 2.0);
  EXPECT_EQ(Header.YEnd, -12.25);
  EXPECT_EQ(Header.ProfileDirection, "Y");
  EXPECT_EQ(Header.ProfileConstantDirection, "X");

  Reset();
  ReadDzxMarkers(tmp.file("NONE.DZT")); // no side file: nothing, no message
  EXPECT_EQ(ConversionRun.DzxMarkerCount, 0);
  EXPECT_EQ(Header.MarkerFlag, 0);
  EXPECT_TRUE(Dialogs::Shown().empty());
}

// The increment is the inverse of the rate: 2 scans per cm give 0.5 cm. In the second file neither
// the rate behind a comma nor the rate of 0 may yield an increment, so it stays marked as missing.
TEST_F(SpecialImportReadersTest, CsvSideFileGivesTraceIncrementAndAntennaSpacing) {
  Header.DistanceDimension = "CM";
  const std::string segy = tmp.file("LINE.SGY");
  testsupport::WriteText(tmp.file("LINE.CSV"), "RepetitionRate[scans/cm]\t2\r\nAntenna Spacing[cm] 50\r\n");
  ReadCsvSidecarSettings(segy);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.5f);
  EXPECT_FALSE(ConversionRun.TraceIncrementMissing);
  EXPECT_TRUE(SpecialImport.SideFileTraceIncrement);
  EXPECT_FLOAT_EQ(Header.SRDistance, 50.0f);

  Reset();
  Header.DistanceDimension = "CM";
  testsupport::WriteText(tmp.file("LINE.CSV"),
                         "RepetitionRate[scans/cm],2\r\nRepetitionRate[scans/cm] 0\r\n");
  ReadCsvSidecarSettings(segy);
  EXPECT_EQ(Header.TraceIncrement, 0.0f);
  EXPECT_TRUE(ConversionRun.TraceIncrementMissing);
}

TEST(ImportTagNumbers, UpToThreeNumbersAfterTheTag) {
  double a = 0, b = 0, c = 0;
  EXPECT_TRUE(ReadTagNumbers("<localCoords>1.5 -2.25 3</localCoords>", "<localCoords>", a, b, c));
  EXPECT_EQ(a, 1.5);
  EXPECT_EQ(b, -2.25);
  EXPECT_EQ(c, 3);
  // Reading stops at the closing tag, so the 9 is not taken. b held -2.25 from the call before,
  // which shows that numbers not found are set to 0.
  EXPECT_TRUE(ReadTagNumbers("<x>7</x> 9", "<x>", a, b, c));
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(ReadTagNumbers("<y>7</y>", "<x>", a, b, c));
}
