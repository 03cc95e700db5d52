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

#include <cmath>
#include <filesystem>
#include <limits>
#include <cstring>
#include <random>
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

TEST_F(PickFiles, SizeDecidesTheFormAndAFileCutShortIsRefused) {
  const auto expectRecords = [&](std::int32_t n) {
    ASSERT_EQ(count, n);
    for (std::int32_t i = 1; i <= n; ++i) {
      EXPECT_EQ(+PickAt(set, i).Time, Expected(i).Time) << i;
      EXPECT_EQ(+PickAt(set, i).RecZ, Expected(i).RecZ) << i;
      EXPECT_EQ(+PickAt(set, i).ShotNo, Expected(i).ShotNo) << i;
    }
  };
  bool error = false;
  // 13 records of 84 bytes under a header that says 10: as 21 short records
  // they would not be picks, so they are the 13 records they are.
  ReadPickFile(count, set, error, Fixture("mismatch13x84.PCK"), true, false, false, 0, false);
  EXPECT_FALSE(error);
  expectRecords(13);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  const std::string kept = " - the actual picks are kept";
  // A file cut in its last record (242 bytes of records under a header of 3:
  // two whole ones of 84 bytes) is refused with both counts; the set and its
  // header stay.
  const LineGraphHeaderRecord header = set.LineGraphHeader;
  ReadPickFile(count, set, error, Fixture("cut84.PCK"), true, false, false, 0, false);
  EXPECT_TRUE(error);
  EXPECT_EQ(platform::Dialogs::LastText(), Fixture("cut84.PCK") + " holds 2 whole picks of the 3 its header counts" + kept);
  expectRecords(13);
  EXPECT_EQ(std::memcmp(&set.LineGraphHeader, &header, sizeof header), 0);
  // A header that claims two thousand million picks neither sizes the set
  // nor lets its five records stand in for them.
  std::vector<unsigned char> bytes = testsupport::ReadAllBytes(Fixture("current84.PCK"));
  const std::int32_t huge = 2000000000;
  std::memcpy(bytes.data() + 105, &huge, 4);
  testsupport::WriteAllBytes(dir.file("huge.PCK"), bytes);
  ReadPickFile(count, set, error, dir.file("huge.PCK"), true, false, false, 0, false);
  EXPECT_TRUE(error);
  EXPECT_EQ(platform::Dialogs::LastText(), dir.file("huge.PCK") + " holds 5 whole picks of the 2000000000 its header counts" + kept);
  expectRecords(13);
  // Cut at every byte of its records, a file of each form is refused and
  // the set it replaced stays whole.
  for (const auto& [file, recordBytes] : {std::pair{"current84.PCK", 84}, std::pair{"old80.PCK", 80},
                                          std::pair{"short52.PCK", 52}}) {
    const std::vector<unsigned char> bytes = testsupport::ReadAllBytes(Fixture(file));
    error = false;
    ReadPickFile(count, set, error, Fixture(file), true, false, false, 0, false);
    ASSERT_FALSE(error);
    const std::vector<TPickRecord> all = set.LineGraphValues;
    const std::int32_t n = count;
    for (std::size_t size = 145; size < bytes.size(); ++size) {
      SCOPED_TRACE(std::string(file) + " cut at " + std::to_string(size));
      testsupport::WriteAllBytes(dir.file("cut.PCK"), std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)));
      // The sizes of compact files (even, as whole headed files never are)
      // are taken as the cut file they are: their bytes are no compact picks.
      platform::Dialogs::Reset();
      error = false;
      ReadPickFile(count, set, error, dir.file("cut.PCK"), true, false, false, 0, false);
      EXPECT_TRUE(error);
      ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
      const std::string text = platform::Dialogs::LastText();
      EXPECT_EQ(text.substr(text.size() - kept.size()), kept);
      // Once the file holds a whole record of its form, the form is read
      // right and the message counts its whole records.
      if (size >= 145 + 84) {
        const std::size_t whole = (size - 145) / static_cast<std::size_t>(recordBytes);
        EXPECT_EQ(text, dir.file("cut.PCK") + " holds " + std::to_string(whole) + " whole picks of the " +
                            std::to_string(n) + " its header counts" + kept);
      }
      ASSERT_EQ(count, n);
      EXPECT_EQ(std::memcmp(set.LineGraphValues.data(), all.data(), static_cast<std::size_t>(n) * sizeof(TPickRecord)), 0);
    }
  }
}

// A file of the current, old or short form cut to the size n records of the
// plane form take, n its header's count, is taken in its own form and
// refused for its few whole records (not read as n plane records of halves
// of its values), for measured values and for short binary fractions (whose
// low halves are zero) alike, from the smallest count on which the bytes can
// tell; plane files read as before at every count.
TEST_F(PickFiles, AFileCutToThePlaneFormsSizeIsRefusedInItsOwnForm) {
  struct TCase {
    const char* what;
    int form; // 0 current, 1 old, 2 short
    bool measured;
  };
  const TCase cases[] = {{"current, measured", 0, true}, {"current, round values", 0, false},
                         {"old, measured", 1, true},     {"old, round values", 1, false},
                         {"short, measured", 2, true},   {"short, round values", 2, false}};
  const auto pickOf = [&](int i, bool measured) {
    if (measured) return Expected(i);
    TPickRecord p{};
    p.ShotX = 100 + 2.5 * (i / 4);
    p.RecX = 100 + 2.5 * i;
    p.Distance = 2.5 * i;
    p.Time = 2 * i + 0.5;
    p.TraceNo = i;
    p.Code = 1;
    p.ShotNo = i / 4 + 1;
    return p;
  };
  for (const TCase& c : cases)
    for (int n = 2; n <= 45; ++n) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(n) + " records");
      TotalLineGraphRecord picks;
      std::int32_t written = 0;
      for (int i = 1; i <= n; ++i)
        AppendPick(picks, written, pickOf(i, c.measured));
      PickSaveLink.Exists = c.form == 1;
      PickSaveLink.OldFormat = c.form == 1;
      bool error = true;
      if (c.form == 2)
        WritePickFileShort(written, picks, error, "whole");
      else
        WritePickFile(written, picks, error, "whole");
      ASSERT_FALSE(error);
      const std::vector<unsigned char> whole = testsupport::ReadAllBytes(dir.file("LINEDATA/whole.PCK"));
      ReadPickFile(count, set, error, dir.file("LINEDATA/whole.PCK"), true, false, false, 0, false);
      ASSERT_FALSE(error);
      ASSERT_EQ(count, n);
      const std::vector<TPickRecord> all(set.LineGraphValues.begin(), set.LineGraphValues.begin() + n);
      const std::size_t size = 145 + 44 * static_cast<std::size_t>(n);
      // Two or three round picks of the current form cut so leave one whole
      // record, and their plane reading puts the integers on halves that are
      // zero or small: nothing in such bytes tells the two forms apart.
      if (c.form == 0 && !c.measured && n < 4) continue;
      testsupport::WriteAllBytes(dir.file("cut.PCK"), std::vector<unsigned char>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
      ReadPickFile(count, set, error, dir.file("cut.PCK"), true, false, false, 0, false);
      ASSERT_TRUE(error);
      const std::int32_t recordBytes = c.form == 0 ? 84 : c.form == 1 ? 80 : 52;
      EXPECT_EQ(platform::Dialogs::LastText(), dir.file("cut.PCK") + " holds " + std::to_string(44 * n / recordBytes) +
                                                   " whole picks of the " + std::to_string(n) +
                                                   " its header counts - the actual picks are kept");
      ASSERT_EQ(count, n);
      EXPECT_EQ(std::memcmp(set.LineGraphValues.data(), all.data(), static_cast<std::size_t>(n) * sizeof(TPickRecord)), 0);
    }
  PickSaveLink = TPickSaveLink{};
  platform::Dialogs::Reset();
  // Plane files of every count (their header and 44-byte records packed
  // here) stay plane files, the fixture's values and round ones.
  const std::vector<unsigned char> fixture = testsupport::ReadAllBytes(Fixture("plane44.PCK"));
  for (bool measured : {true, false})
    for (std::int32_t n = 1; n <= 45; ++n) {
      SCOPED_TRACE(std::string(measured ? "plane, measured, " : "plane, round values, ") + std::to_string(n));
      std::vector<unsigned char> bytes(fixture.begin(), fixture.begin() + 145);
      std::memcpy(bytes.data() + 105, &n, 4);
      const auto put = [&](auto v) {
        unsigned char b[sizeof v];
        std::memcpy(b, &v, sizeof v);
        bytes.insert(bytes.end(), b, b + sizeof v);
      };
      for (int i = 1; i <= n; ++i) {
        const TPickRecord p = pickOf(i, measured);
        for (double v : {+p.ShotX, +p.ShotY, +p.RecX, +p.RecY, +p.Distance, +p.Time})
          put(static_cast<float>(v));
        put(+p.Amplitude), put(+p.Velocity), put(+p.TraceNo), put(+p.Code), put(+p.ShotNo);
      }
      testsupport::WriteAllBytes(dir.file("plane.PCK"), bytes);
      bool error = true;
      ReadPickFile(count, set, error, dir.file("plane.PCK"), true, false, false, 0, false);
      ASSERT_FALSE(error);
      ASSERT_EQ(count, n);
      for (int i = 1; i <= n; ++i) {
        const TPickRecord e = pickOf(i, measured);
        EXPECT_EQ(+PickAt(set, i).RecX, static_cast<double>(static_cast<float>(e.RecX))) << i;
        EXPECT_EQ(+PickAt(set, i).Time, static_cast<double>(static_cast<float>(e.Time))) << i;
        EXPECT_EQ(+PickAt(set, i).ShotNo, e.ShotNo) << i;
      }
    }
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
}

// Files of other kinds read as binary pick files: the profile the
// travel-time window once took as 23 597 picks, images, text, noise, also at
// the sizes that make the reader take them as compact or block files. Each
// is refused with one message; the set and its header stay as they were.
TEST_F(PickFiles, FilesOfOtherKindsAreRefusedAndTheSetStays) {
  std::mt19937 random(5);
  const auto profile16 = [&](std::size_t bytes) {
    std::vector<unsigned char> b(bytes);
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
      const double s = static_cast<double>(i / 2 % 512);
      const auto v = static_cast<std::int16_t>(20000 * std::exp(-s / 150) * std::sin(s / 7) +
                                               static_cast<double>(random() % 200) - 100);
      std::memcpy(b.data() + i, &v, 2);
    }
    return b;
  };
  const auto profile32 = [&](std::size_t bytes) {
    std::vector<unsigned char> b(bytes);
    for (std::size_t i = 0; i + 3 < bytes; i += 4) {
      const double s = static_cast<double>(i / 4 % 512);
      const auto v = static_cast<float>(std::exp(-s / 150) * std::sin(s / 7) + 1e-3 * (random() % 100));
      std::memcpy(b.data() + i, &v, 4);
    }
    return b;
  };
  const auto noise = [&](std::size_t bytes) {
    std::vector<unsigned char> b(bytes);
    for (unsigned char& c : b) c = static_cast<unsigned char>(random());
    return b;
  };
  const auto text = [](const std::string& line, std::size_t bytes) {
    std::string t;
    while (t.size() < bytes) t += line;
    t.resize(bytes);
    return std::vector<unsigned char>(t.begin(), t.end());
  };
  const auto png = [&](std::size_t bytes) {
    std::vector<unsigned char> b = noise(bytes);
    const unsigned char head[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    std::memcpy(b.data(), head, sizeof head);
    return b;
  };
  struct TCase {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  std::vector<TCase> cases = {
      {"empty file", {}},
      {"16-bit profile", profile16(145 + 84 * 23597 + 7)},
      {"16-bit profile, compact size", profile16(28 * 5000)},
      {"16-bit profile, block size", profile16(kPickBlockBytes)},
      {"32-bit profile", profile32(200 * 512 * 4 + 10)},
      {"32-bit profile, compact size", profile32(28 * 3000)},
      {"png image", png(10007)},
      {"png image, compact size", png(28 * 400)},
      {"noise", noise(5003)},
      {"noise, block size", noise(2 * kPickBlockBytes)},
      {"notes", text("survey notes, line 4 - gain 12 dB\r\n", 2001)},
      {"two columns of numbers", text("12.5 40.25\r\n", 145 + 84 * 20 + 3)},
      {"two columns of numbers, compact size", text("12.5 40.25\r\n", 28 * 60)},
  };
  const std::string samples = testsupport::SamplesDirectory();
  for (const char* real : {"dzt/dlilien+ImpDAR/input_data/test_gssi.DZT", "dt1/NSGeophysics+GPRPy/ComOffs/XLINE00.DT1",
                           "dzt/NSGeophysics+GPRPy/GSSI/FILE____032.DZT"})
    if (!samples.empty() && std::filesystem::exists(samples + "/" + real))
      cases.push_back({real, testsupport::ReadAllBytes(samples + "/" + real)});
  for (int i = 1; i <= 3; ++i)
    AppendPick(set, count, Expected(i));
  StoreShortString(set.LineGraphHeader.Code1, 40, "kept");
  const TotalLineGraphRecord before = set;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    platform::Dialogs::Reset();
    const std::string file = dir.file("foreign.PCK");
    testsupport::WriteAllBytes(file, c.bytes);
    testsupport::WriteAllBytes(dir.file("foreign.AMP"), c.bytes);
    bool error = false;
    ReadPickFile(count, set, error, file, true, false, false, kPickKindBinary, false);
    EXPECT_TRUE(error);
    ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
    EXPECT_EQ(platform::Dialogs::LastText(), file + " is not a pick file - the actual picks are kept");
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::memcmp(set.LineGraphValues.data(), before.LineGraphValues.data(), 3 * sizeof(TPickRecord)), 0);
    EXPECT_EQ(std::memcmp(&set.LineGraphHeader, &before.LineGraphHeader, sizeof set.LineGraphHeader), 0);
  }
  // An empty file holds no picks of any kind: each kind refuses it (the free
  // format, kind 8, refuses any file before a layout of columns is saved).
  testsupport::WriteAllBytes(dir.file("empty.TXT"), {});
  for (std::int32_t kind = kPickKindBinary; kind <= kPickKindDifference; ++kind) {
    SCOPED_TRACE("empty file, kind " + std::to_string(kind));
    platform::Dialogs::Reset();
    bool error = false;
    ReadPickFile(count, set, error, dir.file("empty.TXT"), true, false, false, kind, false);
    EXPECT_TRUE(error);
    ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
    EXPECT_EQ(platform::Dialogs::LastText(),
              dir.file("empty.TXT") + (kind == kPickKindBinary ? " is not a pick file - the actual picks are kept"
                                                                : " holds no picks of the kind chosen - the actual picks are kept"));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::memcmp(set.LineGraphValues.data(), before.LineGraphValues.data(), 3 * sizeof(TPickRecord)), 0);
  }
  // A pick file stays one whatever the amplitude and velocity of its picks
  // (a trace's sample may be anything), with negative and zero values too.
  TotalLineGraphRecord odd;
  std::int32_t oddCount = 0;
  for (int i = 1; i <= 4; ++i) {
    TPickRecord p = Expected(i);
    p.Amplitude = i == 1 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    p.ShotX = -p.ShotX;
    p.Time = i == 2 ? 0.0 : p.Time;
    AppendPick(odd, oddCount, p);
  }
  bool error = true;
  WritePickFile(oddCount, odd, error, "odd");
  ASSERT_FALSE(error);
  platform::Dialogs::Reset();
  ReadPickFile(count, set, error, dir.file("LINEDATA/odd.PCK"), true, false, false, kPickKindBinary, false);
  EXPECT_FALSE(error);
  EXPECT_EQ(count, 4);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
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
