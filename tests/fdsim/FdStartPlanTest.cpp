// The plan of an FD start: shot-file lines, the runs of a constant-offset
// and a CMP series, the size rules of a total-wavefield run, the report's
// files and closing lines, and the header of a combined series.
#include "fdsim/FdStartPlan.h"

#include "datafile/FileHeader.h"
#include "model/HeaderGlobals.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(FdStartPlan, ShotFileStopsAtTheFirstEmptyLineAndNamesStayInTheirFolder) {
  testsupport::TempDir dir;
  {
    // Binary mode keeps the CR LF pairs as typed on every platform, and the enclosing block closes
    // the stream, which flushes it, before the file is read.
    std::ofstream f(dir.file("fdshots.m"), std::ios::binary);
    f << "1 2 3 4 5 6 sh ot 1\r\n"
      << "10 0.5 0 20 0 0 ../../etc/passwd\r\n"
      << "\r\n"
      << "7 7 7 7 7 7 never\r\n";
  }
  std::vector<TFdShotLine> lines;
  ASSERT_TRUE(ReadFdShotFile(dir.file("fdshots.m"), lines));
  // The blank third line holds nothing but its line end and stops the reading, so the fourth line,
  // although well formed, adds no shot.
  ASSERT_EQ(lines.size(), 2u);
  // The blanks inside a name are dropped for the output name alone: "sh ot 1" gives shot1, while
  // Text keeps the line as typed but without its CR.
  EXPECT_EQ(lines[0].OutputName, "shot1");
  EXPECT_EQ(lines[0].Text, "1 2 3 4 5 6 sh ot 1");
  EXPECT_EQ(lines[1].OutputName, "passwd");
  TFDParameterRecord rec;
  // The numbers are not in x, z pairs throughout: after the source's 10 and 0.5 come the receiver
  // line's start x 0 and end x 20.
  ApplyFdShotLine(lines[1], rec);
  EXPECT_EQ(rec.SourceX, 10);
  EXPECT_EQ(rec.SourceZ, 0.5f);
  EXPECT_EQ(rec.ReceiverStartX, 0);
  EXPECT_EQ(rec.ReceiverEndX, 20);
  EXPECT_FALSE(ReadFdShotFile(dir.file("missing"), lines));
  TFdShotLine l;
  // Six numbers must precede the name; here the sixth field is the word itself.
  EXPECT_FALSE(ParseFdShotLine("1 2 3 4 5 name", l));
}

// One series and its expected plan. F is the source-receiver offset of a constant-offset series or
// the CMP's position, D the increment. The expected source and receiver positions are coordinates
// along the line, so z when Vertical is true.
struct TSeriesCase {
  const char* Name;
  std::int32_t OutputType;
  float F, D;
  float XS, XE, ZS, ZE;
  std::int32_t Runs;
  float FirstSource, LastSource, FirstReceiver, LastReceiver;
  bool Vertical;
  const char* Report;
};

TEST(FdStartPlan, SeriesRunsFollowTheLineAndTheOffsetOrCmp) {
  const TSeriesCase cases[] = {
      {"constant offset, horizontal", 5, 2, 1, 0, 10, 0, 0, 11, -1, 9, 1, 11, false,
       "11 calculations from 0 to 10"},
      {"CMP at 4, horizontal", 6, 4, 1, 0, 10, 0, 0, 11, 8, 18, 0, -10, false,
       "11 calculations for CMP at 4 with offsets from 8 to 28"},
      {"constant offset, vertical", 5, 1, 0.5f, 3, 3, 2, 4, 5, 1.5f, 3.5f, 2.5f, 4.5f, true,
       "5 calculations from 2 to 4"},
      {"no increment: no run", 5, 2, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, false, "0 calculations from 0 to -0"},
  };
  for (const TSeriesCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFDParameterRecord rec;
    rec.OutputType = c.OutputType;
    // A series reuses the source fields for its own input, the offset or CMP in SourceX and the
    // increment in SourceZ.
    rec.SourceX = c.F, rec.SourceZ = c.D;
    rec.ReceiverStartX = c.XS, rec.ReceiverEndX = c.XE, rec.ReceiverStartZ = c.ZS, rec.ReceiverEndZ = c.ZE;
    const TFdSeries s = PlanFdSeries(rec);
    EXPECT_EQ(s.Runs, c.Runs);
    EXPECT_EQ(s.Vertical, c.Vertical);
    // An increment of 0 plans no run, so there is no first or last run to apply.
    if (c.Runs == 0) continue;
    EXPECT_EQ(FdSeriesReportLine(s), c.Report);
    // No case has a line at -99, so the later comparison shows that the call really set the value.
    float across = -99;
    TFDParameterRecord r = rec;
    // Constant offset: offset 2 around the line's start 0 puts the source at -1 and the receiver
    // at 1. CMP at 4: source 8 and receiver 0 have their midpoint there.
    ApplyFdSeriesRun(s, 1, r, across);
    const auto source = [&] { return c.Vertical ? r.SourceZ : r.SourceX; };
    const auto receiver = [&] { return c.Vertical ? r.ReceiverStartZ : r.ReceiverStartX; };
    EXPECT_FLOAT_EQ(source(), c.FirstSource);
    EXPECT_FLOAT_EQ(receiver(), c.FirstReceiver);
    // One receiver: start and end together; across the line the source
    // and the receiver end take the receiver start.
    EXPECT_EQ(c.Vertical ? r.ReceiverEndZ : r.ReceiverEndX, receiver());
    EXPECT_EQ(c.Vertical ? r.SourceX : r.SourceZ, c.Vertical ? c.XS : c.ZS);
    EXPECT_EQ(across, c.Vertical ? c.XS : c.ZS);
    // The record already holds run 1, whose positions replaced the offset and increment in the
    // source fields. The last run must therefore follow from the plan and its number, not from the
    // record. In the CMP case both ends move by 1 per run, so the offset grows from 8 to 18 -
    // (-10) = 28.
    ApplyFdSeriesRun(s, c.Runs, r, across);
    EXPECT_FLOAT_EQ(source(), c.LastSource);
    EXPECT_FLOAT_EQ(receiver(), c.LastReceiver);
  }
  EXPECT_EQ(FdSeriesRunName("model", 1), "model0001");
  EXPECT_EQ(FdSeriesRunName("model", 11), "model0011");
}

// The spans are end minus start with their sign. Equal spans of 10 stay horizontal; x from 10 to 0
// counts as -10, so a z span of 1 is larger; z from 10 to 0 loses against an x span of 1.
TEST(FdStartPlan, VerticalExactlyWhenTheSignedZSpanIsLarger) {
  const struct {
    float XS, XE, ZS, ZE;
    bool Vertical;
  } cases[] = {{0, 10, 0, 10, false}, {0, 10, 0, 11, true}, {10, 0, 0, 1, true}, {0, 1, 10, 0, false}};
  for (const auto& c : cases) {
    TFDParameterRecord rec;
    rec.OutputType = 5, rec.SourceZ = 1;
    rec.ReceiverStartX = c.XS, rec.ReceiverEndX = c.XE, rec.ReceiverStartZ = c.ZS, rec.ReceiverEndZ = c.ZE;
    EXPECT_EQ(PlanFdSeries(rec).Vertical, c.Vertical) << c.XS << " " << c.XE << " " << c.ZS << " " << c.ZE;
  }
}

TEST(FdStartPlan, TotalWavefieldSizeRules) {
  TFDParameterRecord rec;
  rec.Nx = 3000, rec.Nz = 1000, rec.DeltaT = 1, rec.TMax = 500, rec.XZScaling = 1, rec.TimeScaling = 1;
  TFdSizeCheck c = ApplyTotalWavefieldSizeRules(rec);
  EXPECT_TRUE(c.Changed);
  EXPECT_EQ(rec.XZScaling, 2);
  EXPECT_EQ(rec.TimeScaling, 1);
  // Counted with the scaling just raised: 1501 positions along x times 501 times gives 752001,
  // below the limit of 1048576. Nz does not enter.
  EXPECT_EQ(c.Traces, (3000 / 2 + 1) * (500 + 1));
  EXPECT_FALSE(c.TooMany);
  // A long run: the time scaling grows too; the exploding reflector halves T.
  rec = {};
  rec.Nx = 100, rec.Nz = 100, rec.DeltaT = 1, rec.TMax = 5000, rec.XZScaling = 1, rec.TimeScaling = 1;
  c = ApplyTotalWavefieldSizeRules(rec);
  EXPECT_EQ(rec.XZScaling, 1);
  EXPECT_EQ(rec.TimeScaling, 3);
  // The call before wrote 3 into the record, so the scaling is set back to 1 first. With half the
  // time, 2500 steps remain and 2 is enough.
  rec.TimeScaling = 1, rec.SourceType = 2;
  c = ApplyTotalWavefieldSizeRules(rec);
  EXPECT_EQ(rec.TimeScaling, 2);
  // Too many traces for the raster and the scaling typed.
  rec = {};
  rec.Nx = 2000, rec.Nz = 100, rec.DeltaT = 1, rec.TMax = 2000, rec.XZScaling = 1, rec.TimeScaling = 1;
  c = ApplyTotalWavefieldSizeRules(rec);
  // The scalings grow with the length of a single axis, not with the product: 2000 intervals and
  // 2000 steps each pass unchanged, yet together they exceed the limit, which is only reported.
  EXPECT_FALSE(c.Changed);
  EXPECT_TRUE(c.TooMany);
  EXPECT_EQ(c.Traces, 2001LL * 2001);
  EXPECT_EQ(FdTooManyTracesMessage(c.Traces),
            "total number of traces 4004001 exceeds 1048576 - enter a higher value for xzscaling and/or timescaling");
  // Scalings of 0 count as 1 and are written back.
  rec = {};
  rec.Nx = 10, rec.Nz = 10, rec.DeltaT = 1, rec.TMax = 10;
  EXPECT_TRUE(ApplyTotalWavefieldSizeRules(rec).Changed);
  EXPECT_EQ(rec.XZScaling, 1);
}

TEST(FdStartPlan, ReportFilesAndClosingLines) {
  TFDParameterRecord rec;
  rec.WaveCode = 0, rec.OutputType = 3;
  rec.Registration[1] = rec.Registration[2] = 1;
  const std::string longName(80, 'a');
  const auto files = FdOutputFiles("/p", longName, rec);
  ASSERT_EQ(files.size(), 2u);
  // The name is cut to 74 characters so that, with the two-letter component and ".DAT", the file
  // name has 80.
  EXPECT_EQ(files[0], "/p/ROHDATA/" + std::string(74, 'a') + "EY.DAT");
  EXPECT_EQ(files[1], "/p/ROHDATA/" + std::string(74, 'a') + "EZ.DAT");
  // Registration[1] and [2] are still set from above, so all three flags are on, yet this wave
  // code gives two files.
  rec.OutputType = 0, rec.WaveCode = 10, rec.Registration[0] = 1;
  EXPECT_EQ(FdOutputFiles("/p", "m", rec), (std::vector<std::string>{"/p/ASCII/m.WZ", "/p/ASCII/m.UX"}));
  EXPECT_EQ(FdReportClosingLines(3)[1], "you may enter the module 2D-dataanalysis in order to display the synthetic data");
  const auto other = FdReportClosingLines(0);
  ASSERT_EQ(other.size(), 4u);
  EXPECT_EQ(other[1], "please use the option \"file/convert to Korvex\"");
  EXPECT_EQ(other[3], "then you may enter the module 3D-datainterpretation in order to display the synthetic data");
}

TEST(FdStartPlan, CombinedSeriesHeader) {
  TFdSeries s;
  s.D = 0.5f, s.F = 2, s.E = 1, s.Runs = 5;
  // The header is a global shared with other tests, so it starts from its defaults here.
  Header = THeaderGlobals{};
  SetFdSeriesProfileHeader(s);
  double start = 0, end = 0;
  GetProfileCoordinateRange(start, end);
  EXPECT_EQ(Header.DataType, 0);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.5f);
  EXPECT_DOUBLE_EQ(start, 1);
  // Five runs span four increments: 1 + 4 x 0.5 = 3.
  EXPECT_DOUBLE_EQ(end, 3);
  EXPECT_FLOAT_EQ(Header.SRDistance, 2);
  s.Cmp = true;
  SetFdSeriesProfileHeader(s);
  GetProfileCoordinateRange(start, end);
  EXPECT_EQ(Header.DataType, 1);
  // Source and receiver move apart by 0.5 each per run, so the offset, which is the trace
  // coordinate of a CMP series, grows by 1: from 4 to 4 + 4 x 1 = 8.
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 1);
  EXPECT_DOUBLE_EQ(start, 4);
  EXPECT_DOUBLE_EQ(end, 8);
  // The header was not reset between the calls, so the CMP call itself must replace the distance
  // of 2.
  EXPECT_FLOAT_EQ(Header.SRDistance, 0);
  EXPECT_FLOAT_EQ(Header.ShotPosition, 2);
  GetConstantCoordinateRange(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
}

} // namespace
