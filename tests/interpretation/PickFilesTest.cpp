// Binary pick files: the fixtures in data/ are written by
// data/make_pick_fixtures.py from the stored byte layouts, so every form is
// read against a writer that shares no code with the reader.
#include "interpretation/PickFiles.h"
#include "interpretation/PickReading.h"

#include "datafile/ProfileRange.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <csignal>
#include <sys/resource.h>

namespace {

std::string Fixture(const std::string& name) {
  return std::string(KORVEX_SOURCE_DIR) + "/tests/interpretation/data/" + name;
}

class PickFiles : public ::testing::Test {
protected:
  void SetUp() override {
    platform::Dialogs::Reset();
    PickSets = TPickSetGlobals{};
    ::PickFiles = TPickFileGlobals{};
    PickSaveLink = TPickSaveLink{};
    PickReadingHooks = TPickReadingHooks{};
    Settings.ProjectDirectory = dir.str();
    Settings.CrossholeLayout = false;
    Settings.CrossholeFromModuleMenu = false;
    std::filesystem::create_directories(dir.path() / "LINEDATA");
    PlotSettings.UseTraceHeaderDistances = false;
    Header.TraceIncrement = 0.5f;
    ProfileRange.ProfileStart = 0;
  }
  TPickRecord Expected(int i) {
    TPickRecord p{};
    p.ShotX = 10.0 + i;
    p.ShotY = 20.0 + i;
    p.ShotZ = 0.5 * i;
    p.RecX = 11.0 + i;
    p.RecY = 21.0 + i;
    p.RecZ = 0.25 * i;
    p.Distance = 0.5 * i;
    p.Time = 12.345678901 * i;
    p.Amplitude = static_cast<float>(-100.5 * i);
    p.Velocity = 0.1f;
    p.TraceNo = i;
    p.Code = i % 3;
    p.ShotNo = 100 + i;
    return p;
  }
  TotalLineGraphRecord& set = PickSets.ActualPicks;
  std::int32_t& count = PickSets.ActualPickCount;
  testsupport::TempDir dir;
};

struct TFormCase {
  const char* file;
  bool timeSingle;   // Time stored as single
  bool coordsSingle; // coordinates, distance stored as single
  bool noZ;          // ShotZ and RecZ not stored
};

TEST_F(PickFiles, EveryHeadedFormIsReadBackFieldByField) {
  const TFormCase cases[] = {{"current84.PCK", false, false, false},
                             {"old80.PCK", true, false, false},
                             {"short52.PCK", true, true, false},
                             {"plane44.PCK", true, true, true}};
  for (const TFormCase& c : cases) {
    SCOPED_TRACE(c.file);
    bool error = false;
    ReadPickFile(count, set, error, Fixture(c.file), true, false, false, kPickKindBinary, false);
    ASSERT_FALSE(error);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(PickSetTimeDimension(set.LineGraphHeader), "ns");
    EXPECT_EQ(+set.LineGraphHeader.LayerNumber, 3);
    for (int i = 1; i <= 5; ++i) {
      const TPickRecord e = Expected(i);
      const TPickRecord& p = PickAt(set, i);
      EXPECT_EQ(+p.Time, c.timeSingle ? static_cast<double>(static_cast<float>(e.Time)) : e.Time);
      EXPECT_EQ(+p.ShotX, e.ShotX);
      EXPECT_EQ(+p.Distance, e.Distance);
      EXPECT_EQ(+p.ShotZ, c.noZ ? 0.0 : e.ShotZ);
      EXPECT_EQ(+p.RecZ, c.noZ ? 0.0 : e.RecZ);
      EXPECT_EQ(+p.Amplitude, e.Amplitude);
      EXPECT_EQ(+p.TraceNo, i);
      EXPECT_EQ(+p.Code, i % 3);
      EXPECT_EQ(+p.ShotNo, 100 + i);
    }
  }
}

TEST_F(PickFiles, SizeDecidesTheFormAndOnlyWholeRecordsAreTaken) {
  bool error = false;
  // 13 records of 84 bytes under a header that says 10: read as 21 short records.
  ReadPickFile(count, set, error, Fixture("mismatch13x84.PCK"), true, false, false, 0, false);
  EXPECT_EQ(count, 21);
  // A cut last record never becomes a pick (242 bytes of records: 4 short ones).
  ReadPickFile(count, set, error, Fixture("cut84.PCK"), true, false, false, 0, false);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(set.LineGraphValues.size(), 4u);
  // A header that claims two thousand million picks does not size the set.
  std::vector<unsigned char> bytes = testsupport::ReadAllBytes(Fixture("current84.PCK"));
  const std::int32_t huge = 2000000000;
  std::memcpy(bytes.data() + 105, &huge, 4);
  testsupport::WriteAllBytes(dir.file("huge.PCK"), bytes);
  ReadPickFile(count, set, error, dir.file("huge.PCK"), true, false, false, 0, false);
  EXPECT_FALSE(error);
  EXPECT_EQ(count, 420 / 52);
}

TEST_F(PickFiles, HeaderOnlyAndAppendKeepWhatTheyShould) {
  bool error = false;
  for (int i = 0; i < 5; ++i)
    AppendPick(set, count, Expected(9));
  StoreShortString(set.LineGraphHeader.Code1, 40, "before");
  ReadPickFile(count, set, error, Fixture("current84.PCK"), true, false, true, 0, false);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(+PickAt(set, 1).TraceNo, 9);
  EXPECT_EQ(LoadShortString(set.LineGraphHeader.Code1, 40), "horizon");
  ReadPickFile(count, set, error, Fixture("old80.PCK"), false, false, false, 0, false);
  ASSERT_EQ(count, 10);
  EXPECT_EQ(+PickAt(set, 5).TraceNo, 9);
  EXPECT_EQ(+PickAt(set, 6).TraceNo, 1);
}

TEST_F(PickFiles, CompactAndBlockFilesAreReadWithoutHeader) {
  bool error = false;
  ReadPickFile(count, set, error, Fixture("compact28.PCK"), true, false, false, 0, false);
  ASSERT_EQ(count, 5);
  EXPECT_DOUBLE_EQ(+PickAt(set, 1).Distance, -5.0); // RecX -3, RecY -4
  EXPECT_DOUBLE_EQ(+PickAt(set, 2).Time, 11.0);
  EXPECT_EQ(+PickAt(set, 3).Code, 3);
  EXPECT_EQ(+PickAt(set, 3).ShotNo, -3);
  EXPECT_EQ(+PickAt(set, 3).TraceNo, 0);

  ReadPickFile(count, set, error, Fixture("block.PCK"), true, false, false, 0, false);
  ASSERT_FALSE(error);
  ASSERT_EQ(count, 4003);
  EXPECT_EQ(PickSetDistanceDimension(set.LineGraphHeader), "CM");
  EXPECT_EQ(+set.LineGraphHeader.PickColor, -2);
  EXPECT_EQ(+set.LineGraphHeader.LayerNumber, 4);
  const TPickRecord& last = PickAt(set, 4003);
  EXPECT_EQ(+last.TraceNo, 4003);
  EXPECT_DOUBLE_EQ(+last.Distance, 0.25 * 4003);
  EXPECT_FLOAT_EQ(+last.Amplitude, 1000.0f + 4003);
  EXPECT_EQ(+last.Code, 4003 % 5);

  // Without its amplitude file nothing is appended.
  std::filesystem::copy_file(Fixture("block.PCK"), dir.file("lonely.PCK"));
  ReadPickFile(count, set, error, dir.file("lonely.PCK"), true, false, false, 0, false);
  EXPECT_TRUE(error);
  EXPECT_EQ(count, 4003);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening pick file " + dir.file("lonely.AMP"));
}

TEST_F(PickFiles, WritersPutTheNamedFileAndReadBackEveryForm) {
  bool error = true;
  // The fixture's header, then the fixture's picks built here.
  ReadPickFile(count, set, error, Fixture("current84.PCK"), true, false, true, 0, false);
  for (int i = 1; i <= 5; ++i)
    AppendPick(set, count, Expected(i));
  WritePickFile(count, set, error, "LINE1.TRV");
  const std::string path = dir.file("LINEDATA/LINE1.PCK");
  ASSERT_FALSE(error);
  EXPECT_EQ(::PickFiles.LastPickFileName, path);
  EXPECT_EQ(std::filesystem::file_size(path), 145u + 5 * 84);
  EXPECT_EQ(testsupport::ReadAllBytes(path), testsupport::ReadAllBytes(Fixture("current84.PCK")));

  PickSaveLink.Exists = true;
  PickSaveLink.OldFormat = true;
  WritePickFile(count, set, error, "old");
  EXPECT_EQ(testsupport::ReadAllBytes(dir.file("LINEDATA/old.PCK")),
            testsupport::ReadAllBytes(Fixture("old80.PCK")));
  WritePickFileShort(count, set, error, "short");
  EXPECT_EQ(testsupport::ReadAllBytes(dir.file("LINEDATA/short.PCK")),
            testsupport::ReadAllBytes(Fixture("short52.PCK")));
  EXPECT_EQ(::PickFiles.LastPickFileName, dir.file("LINEDATA/old.PCK"));

  Settings.CrossholeLayout = true;
  WritePickFile(count, set, error, "LINE1.TRV");
  EXPECT_TRUE(std::filesystem::exists(dir.file("LINE1.PCK")));

  std::int32_t none = 0;
  TotalLineGraphRecord empty;
  WritePickFile(none, empty, error, "empty");
  EXPECT_EQ(std::filesystem::file_size(dir.file("empty.PCK")), 145u);
}

TEST_F(PickFiles, FailedWritesAreReportedAndLeaveTheOldFile) {
  for (int i = 1; i <= 3; ++i)
    AppendPick(set, count, Expected(i));
  bool error = false;
  WritePickFile(count, set, error, "");
  EXPECT_TRUE(error);
  EXPECT_EQ(platform::Dialogs::LastText(), "file name not specified");

  Settings.ProjectDirectory = dir.file("missing");
  WritePickFile(count, set, error, "x");
  EXPECT_TRUE(error);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "error during opening pick file " + dir.file("missing/LINEDATA/x.PCK"));

  // A write that stops half-way (the file-size limit of the process): the
  // old file stays as it was.
  Settings.ProjectDirectory = dir.str();
  const std::string path = dir.file("LINEDATA/kept.PCK");
  testsupport::WriteText(path, "old content");
  struct rlimit kept {};
  ::getrlimit(RLIMIT_FSIZE, &kept);
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = kept;
  small.rlim_cur = 200;
  ::setrlimit(RLIMIT_FSIZE, &small);
  WritePickFile(count, set, error, "kept");
  ::setrlimit(RLIMIT_FSIZE, &kept);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(error);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during writing pick file " + path);
  const std::vector<unsigned char> bytes = testsupport::ReadAllBytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old content");
}

TEST_F(PickFiles, TraceNumbersAreCheckedAgainstTheProfileSpacing) {
  Header.TraceIncrement = 0.5f;
  ProfileRange.ProfileStart = 10;
  TPickRecord p{};
  p.Distance = 11.0;
  p.TraceNo = 3;
  AppendPick(set, count, p);
  p.Distance = 11.25; // round(2.5) = 2 (halves to even)
  p.TraceNo = 3;
  AppendPick(set, count, p);
  EXPECT_TRUE(PickTraceNumbersMatch(count, set));
  PickAt(set, 2).TraceNo = 4;
  EXPECT_FALSE(PickTraceNumbersMatch(count, set));
  PlotSettings.UseTraceHeaderDistances = true;
  EXPECT_TRUE(PickTraceNumbersMatch(count, set));
  PlotSettings.UseTraceHeaderDistances = false;

  // A disagreeing file read for the profile raises the check panel.
  int shown = 0;
  PickReadingHooks.ShowPickTraceCheck = [&] { ++shown; };
  bool error = false;
  ReadPickFile(count, set, error, Fixture("current84.PCK"), true, false, false, 0, true);
  EXPECT_EQ(shown, 1);
  ReadPickFile(count, set, error, Fixture("current84.PCK"), true, false, false, 0, false);
  EXPECT_EQ(shown, 1);
}

} // namespace
