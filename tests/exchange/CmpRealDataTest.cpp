// A real radar CMP (PulseEkko, 40 traces of growing antenna separation)
// imported, given its source and receiver positions, numbered, sorted into
// its one CMP ensemble and extracted for the velocity analysis, as the CMP
// panel does with a line the import has just made.
#include "ImportFixture.h"

#include "geometry/CmpGeometry.h"
#include "velocity/CmpSorting.h"

#include <cmath>

using namespace importtest;
using platform::Dialogs;

namespace {

class CmpRealDataTest : public ImportTest {
protected:
  std::string ImportCmp() {
    const std::string samples = testsupport::SamplesDirectory();
    if (samples.empty()) return "";
    Settings.ImportDirectory = samples + "/dt1/emanuelhuber+RGPR/2014_04_25_frenke/rawGPR";
    if (!std::filesystem::exists(Settings.ImportDirectory + "/CMP.DT1")) return "";
    Settings.ImportFormatName = "PULSEEKKO";
    ConversionRun.Dialog.ReadTraceHeader = true;
    Header.DataFormatCode = 2;
    Choose({"CMP.DT1"});
    EXPECT_TRUE(Run(5)) << Dialogs::LastText();
    for (const std::string& f : RawFiles())
      if (f.size() > 4 && f.substr(f.size() - 4) == ".DAT") return Raw(f);
    return "";
  }
};

} // namespace

TEST_F(CmpRealDataTest, RadarCmpIsNumberedSortedAndExtracted) {
  const std::string line = ImportCmp();
  if (line.empty()) GTEST_SKIP() << "no sample CMP.DT1 in ../shared/samples";
  const std::vector<TWrittenTrace> input = ReadProfile(line);
  ASSERT_EQ(input.size(), 40u);
  ReadHeaderOf(line);
  Header.DataFileNames[1] = line;
  const double first = input.front().Header.Distance, separation = Header.SRDistance;
  ASSERT_GT(separation, 0);

  // The instrument records the antennas' travel from the first separation
  // as the trace position: both move apart about one midpoint.
  CmpGeometry = TCmpGeometry{};
  ASSERT_TRUE(ReadGeometryFromTraceHeaders(line, CmpGeometry));
  ASSERT_EQ(CmpGeometry.Count(), 40);
  for (int t = 1; t <= 40; ++t) {
    TTraceHeaderRecord h{};
    const double s = separation + (input[static_cast<std::size_t>(t - 1)].Header.Distance - first);
    h.ShotX = first - s / 2;
    h.ReceiverX = first + s / 2;
    h.CmpX = first;
    h.Distance = input[static_cast<std::size_t>(t - 1)].Header.Distance;
    StoreCmpGeometryTrace(CmpGeometry, t, h);
  }
  ComputeGeometryOffsets(CmpGeometry);
  CmpGeometry.GeometryChanged = true;
  ASSERT_TRUE(SaveGeometryToTraceHeaders(CmpGeometry, true)) << Dialogs::LastText();
  EXPECT_FALSE(CmpGeometry.GeometryChanged);

  Header.CmpBinSize = 0.05f;
  Header.OffsetBinSize = 0.0001f;
  ASSERT_TRUE(CreateCmpSortNumbersAndIndex(CmpGeometry, true));
  EXPECT_TRUE(std::filesystem::exists(CmpIndexFileNameOf(line)));
  // One midpoint; the receivers move out with the traces, the sources the
  // other way; every separation its own offset.
  EXPECT_EQ(CmpGeometry.CmpRange.Highest, 1);
  EXPECT_EQ(CmpGeometry.OffsetRange.Highest, 40);
  for (int t = 1; t <= 40; ++t) {
    const auto k = static_cast<std::size_t>(t - 1);
    EXPECT_EQ(CmpGeometry.CmpNumbers[k], 1) << t;
    EXPECT_EQ(CmpGeometry.ReceiverNumbers[k], t) << t;
    EXPECT_EQ(CmpGeometry.ShotNumbers[k], 41 - t) << t;
    EXPECT_EQ(CmpGeometry.OffsetNumbers[k], t) << t;
  }

  // "show" of CMP 1: the traces in receiver order, as recorded.
  TEnsembleChoice one;
  ASSERT_TRUE(SortDataIntoEnsembles(one, TEnsembleKind::Cmp, 0, CmpGeometry)) << Dialogs::LastText();
  const std::vector<TWrittenTrace> sorted = ReadProfile(Settings.ProjectDirectory + "/DUMMYDAT.DAT");
  ASSERT_EQ(sorted.size(), 40u);
  for (std::size_t t = 0; t < 40; ++t) {
    EXPECT_EQ(sorted[t].Samples, input[t].Samples) << t;
    EXPECT_EQ(CmpGeometry.SortedTraceMap[t], static_cast<int>(t + 1));
  }
  EXPECT_NEAR(CmpSorting.EnsembleMeanTraceIncrement, 0.5, 1e-4);

  // "velocity analysis": ROHDATA/CMP_0001.DAT from the smallest separation.
  Dialogs::QueueInput(std::string("0.5"));
  ASSERT_TRUE(ExtractEnsembleForVelocityAnalysis(one, TEnsembleKind::Cmp, CmpGeometry)) << Dialogs::LastText();
  const std::string cmp = Raw("CMP_0001.DAT");
  const std::vector<TWrittenTrace> extracted = ReadProfile(cmp);
  ASSERT_EQ(extracted.size(), 40u);
  EXPECT_EQ(extracted.back().Samples, input.back().Samples);
  ReadHeaderOf(cmp);
  EXPECT_EQ(Header.DataTypeName, "CMP");
  EXPECT_NEAR(Header.XStart, first + separation, 1e-4);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.5f);
}
