// The simulator's "FD-total wavefield" text read by the import's own reader
// for that format, as the modelling window's import does it: the header it
// takes and every value against the total-wavefield profile of the same run.
#include "FdSimTestSupport.h"

#include "datafile/ProfileRange.h"
#include "exchange/AsciiImportReaders.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportReaderState.h"
#include "model/StartupGlobals.h"
#include "platform/FloatText.h"

namespace {

// Runs one small two-layer model twice, first as a binary total-wavefield profile and then as
// text, and feeds the text through the import reader registered under format 35. The profile is
// the reference: header fields, then each sample, are compared with it. Simulator and reader share
// global state such as Header, so the globals are reset between the run and the import.
class ImportRoundTrip : public fdtest::FdProject {};

TEST_F(ImportRoundTrip, TotalWavefieldTextImportsAsTheProfileHoldsIt) {
  Raster(0, 2, 0, 1, 0.05f);
  Layer(1, 0, {4, 1, 0});
  Layer(2, 0.5f, {9, 1, 0.005f});
  rec.DeltaT = 0.05f, rec.SignalPeriod = 10, rec.TMax = 10;
  rec.SourceX = 0.7f, rec.SourceZ = 0.3f;
  rec.XZScaling = 2, rec.TimeScaling = 50;
  // 2 m at 0.05 m gives 41 nodes, every second one kept: 21 columns; 1 m likewise gives 11 rows.
  // 200 steps with every 50th kept, plus step 0, give 5 frames.
  const int columns = 21, rows = 11, frames = 5;
  rec.OutputType = 2;
  Prepare();
  ASSERT_EQ(Run(), 0) << message;
  const auto profile = Traces("mEY");
  ASSERT_EQ(profile.size(), static_cast<std::size_t>(columns * frames));
  rec.OutputType = 0;
  Prepare();
  ASSERT_EQ(Run(), 0) << message;

  // Reading the profile filled Header too; without the reset the checks below could pass on its
  // leftovers.
  Header = THeaderGlobals{};
  ConversionRun = TConversionRun{};
  ProfileRange = TProfileRangeGlobals{};
  AsciiImport = TAsciiImportGlobals{};
  ResetTraceIoGlobals();
  const char separator = platform::DecimalSeparator();
  platform::SetDecimalSeparator('.');
  StartupState.ImportCaller = 2;
  RegisterAsciiImportReaders();
  const std::string name = dir.file("ASCII/m.EY");
  ConversionRun.ImportFileName = name;
  ASSERT_TRUE(ConversionRun.TextInput.Open(name));
  const TImportFormatReader* reader = FindImportFormatReader(35);
  ASSERT_NE(reader, nullptr);
  bool failed = false;
  reader->ReadHeader(name, failed);
  ASSERT_FALSE(failed);
  EXPECT_EQ(AsciiImport.TracesPerLine, columns);
  EXPECT_EQ(Header.SamplesPerTrace, rows);
  EXPECT_EQ(Header.TraceCount, columns * frames);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.1f);
  EXPECT_FLOAT_EQ(Header.LineIncrement, 2.5f);
  EXPECT_DOUBLE_EQ(Header.XStart, 0);
  EXPECT_EQ(Header.DataTypeName, "FD-Snapshots");
  double peak = 0;
  for (std::size_t t = 0; t < profile.size(); ++t) {
    // The caller advances both counters before each ReadTrace.
    ++ConversionRun.TraceIndex;
    ++ConversionRun.TraceCounter;
    ASSERT_EQ(reader->ReadTrace(), TImportTraceResult::Read) << t;
    for (int s = 0; s < rows; ++s) {
      // The reader's samples start at index 1, the profile's at 0.
      const double p = profile[t][static_cast<std::size_t>(s)], v = TraceIo.TraceSamples[static_cast<std::size_t>(s) + 1];
      peak = std::max(peak, std::fabs(p));
      EXPECT_NEAR(v, p, 1e-3 * std::fabs(p) + 1e-30) << t << " " << s;
    }
  }
  EXPECT_GT(peak, 0);
  // After 21 * 5 = 105 traces the text must be used up.
  EXPECT_EQ(reader->ReadTrace(), TImportTraceResult::End);
  platform::SetDecimalSeparator(separator);
  StartupState = TStartupGlobals{};
}

} // namespace
