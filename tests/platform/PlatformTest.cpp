#include "platform/Ansi.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "platform/TextFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <vector>

using namespace platform;
using testsupport::TempDir;

TEST(Rounding, HalvesGoToEvenAndTruncCutsTowardZero) {
  EXPECT_EQ(Round(2.5), 2);
  EXPECT_EQ(Round(3.5), 4);
  EXPECT_EQ(Round(-2.5), -2);
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_EQ(Round32(1e20), 2147483647);
  EXPECT_EQ(Round32(std::nan("")), 0);
  // Values from files beyond 64 bits saturate instead of overflowing.
  EXPECT_EQ(Round(2e22), INT64_MAX);
  EXPECT_EQ(Round(-2e22), INT64_MIN);
  EXPECT_EQ(Trunc(1e300L), INT64_MAX);
  EXPECT_EQ(Round(std::nan("")), 0);
  EXPECT_EQ(Trunc(-std::numeric_limits<long double>::infinity()), INT64_MIN);
}

// A rounded value plus a margin or one: rounded first (halves to even, as
// Round then +), the sum saturating instead of wrapping.
TEST(Rounding, RoundPlusAddsAfterRoundingAndSaturates) {
  const struct {
    long double x;
    std::int64_t offset, sum64;
    std::int32_t sum32;
  } cases[] = {
      {2.5L, 1, 3, 3},       {3.5L, 1, 5, 5},          {-2.5L, 40, 38, 38},
      {2e22L, 40, INT64_MAX, INT32_MAX},                {-2e22L, -40, INT64_MIN, INT32_MIN},
      {9223372036854775807.0L, 1, INT64_MAX, INT32_MAX}, {2147483647.0L, 1, 2147483648LL, INT32_MAX},
      {-2147483648.0L, -1, -2147483649LL, INT32_MIN},   {std::nanl(""), 7, 7, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.x));
    EXPECT_EQ(RoundPlus(c.x, c.offset), c.sum64);
    EXPECT_EQ(Round32Plus(c.x, static_cast<std::int32_t>(c.offset)), c.sum32);
  }
}

// A truncated value plus one (a sample number from a time): truncated
// towards zero first, the sum saturating instead of wrapping.
TEST(Rounding, TruncPlusAddsAfterTruncatingAndSaturates) {
  const struct {
    long double x;
    std::int64_t offset, sum64;
    std::int32_t sum32;
  } cases[] = {
      {2.9L, 1, 3, 3},       {-2.9L, 1, -1, -1},       {0.5L, 1, 1, 1},
      {2e22L, 1, INT64_MAX, INT32_MAX},                 {-2e22L, -1, INT64_MIN, INT32_MIN},
      {9223372036854775807.0L, 1, INT64_MAX, INT32_MAX}, {2147483647.0L, 1, 2147483648LL, INT32_MAX},
      {std::nanl(""), 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.x));
    EXPECT_EQ(TruncPlus(c.x, c.offset), c.sum64);
    EXPECT_EQ(Trunc32Plus(c.x, static_cast<std::int32_t>(c.offset)), c.sum32);
  }
}

// A text is unfinished when it is no number but typing on can make one:
// checked against the parser over every short text of the float alphabet.
TEST(FloatText, UnfinishedIsExactlyAPrefixOfANumberThatIsNoneYet) {
  const std::string alphabet = "1.e-+x";
  std::vector<std::string> texts{""};
  for (std::size_t n = 0; n < texts.size() && texts[n].size() < 5; ++n)
    for (char c : alphabet)
      texts.push_back(texts[n] + c);
  const std::string tails[] = {"", "1", "e1", "1e1"};
  for (const std::string& t : texts) {
    long double v = 0;
    bool completes = false;
    for (const std::string& tail : tails)
      completes = completes || ParseFloat(t + tail, v);
    const bool expected = !ParseFloat(t, v) && completes;
    EXPECT_EQ(IsUnfinishedFloat(t), expected) << '"' << t << '"';
  }
  EXPECT_TRUE(IsUnfinishedFloat(","));   // a lone separator of either kind
  EXPECT_FALSE(IsUnfinishedFloat("1e1")); // a number is finished
  EXPECT_TRUE(IsUnfinishedInteger("-"));
  EXPECT_FALSE(IsUnfinishedInteger("-1"));
}

TEST(Ansi, MicroSignAndEuroRoundTrip) {
  std::string ansi = "\xB5s \x80";
  std::string utf8 = AnsiToUtf8(ansi);
  EXPECT_EQ(utf8, "\xC2\xB5s \xE2\x82\xAC");
  EXPECT_EQ(Utf8ToAnsi(utf8), ansi);
  EXPECT_EQ(Utf8ToAnsi("\xE4\xB8\xAD"), "?");
}

// Message lines hold the system's Windows-1252 text and file names as the
// file system holds them (UTF-8): each part comes out as it was meant.
TEST(Ansi, MixedTextKeepsUtf8NamesAndConvertsTheRest) {
  struct TCase {
    const char* text;
    const char* utf8;
  };
  const TCase cases[] = {
      {"5 \xB5s", "5 \xC2\xB5s"},                                                   // the system's micro sign
      {"/Mein Projekt \xC3\xA4\xC3\xB6\xC3\xBC \xC3\x9F", "/Mein Projekt \xC3\xA4\xC3\xB6\xC3\xBC \xC3\x9F"}, // a name
      {"file /a\xE2\x82\xAC/x: 2 \xB5s", "file /a\xE2\x82\xAC/x: 2 \xC2\xB5s"},   // both in one line
      {"\xE4x", "\xC3\xA4x"},                    // a Windows-1252 "ä" before a letter is no sequence
      {"\xC3(", "\xC3\x83("},                     // a lead byte without its continuation
      {"\xC0\x80", "\xC3\x80\xE2\x82\xAC"},       // an overlong form is no name
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}, // nor a surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},   // four bytes
  };
  for (const TCase& c : cases) EXPECT_EQ(MixedTextToUtf8(c.text), c.utf8) << c.text;
}

TEST(Paths, SplitJoinAndExtensions) {
  EXPECT_EQ(JoinPath("/proj/", "PROCDATA"), "/proj/PROCDATA");
  EXPECT_EQ(JoinPath("/proj", "x"), "/proj/x");
  EXPECT_EQ(ExtractFileName("/proj/PROCDATA/line1.00T"), "line1.00T");
  EXPECT_EQ(ExtractFileDir("/proj/PROCDATA/line1.00T"), "/proj/PROCDATA");
  EXPECT_EQ(ExtractFilePath("/proj/a.b"), "/proj/");
  EXPECT_EQ(ExtractFileExt("/pr.oj/line1"), "");
  EXPECT_EQ(ChangeFileExt("/p/LINE1.DAT", ".PAR"), "/p/LINE1.PAR");
  EXPECT_EQ(ExtractStoredFileName("C:\\proj\\ROHDATA\\x.dat"), "x.dat");
}

TEST(Paths, SafeComponentKeepsNamesInsideTheirFolder) {
  EXPECT_EQ(SafeFileNameComponent("../x"), "x");
  EXPECT_EQ(SafeFileNameComponent("a\\b"), "b");
  EXPECT_EQ(SafeFileNameComponent("/"), "");
  EXPECT_EQ(SafeFileNameComponent(".."), "");
  EXPECT_EQ(SafeFileNameComponent("LINE1"), "LINE1");
}

TEST(Paths, CaseBlindResolveAndGlob) {
  TempDir dir;
  CreateDirectories(dir.file("ROHDATA"));
  testsupport::WriteText(dir.file("ROHDATA/File1.DZT"), "x");
  EXPECT_EQ(ResolveExisting(dir.file("rohdata/file1.dzt")), dir.file("ROHDATA/File1.DZT"));
  EXPECT_TRUE(FileExists(dir.file("rohdata/FILE1.dzt")));
  EXPECT_EQ(ResolveExisting(dir.file("nothere/x")), dir.file("nothere/x"));
  EXPECT_TRUE(MatchesPattern("*.??t", "LINE1.05T"));
  EXPECT_FALSE(MatchesPattern("*.??t", "LINE1.5T"));
  EXPECT_EQ(FindFiles(dir.file("ROHDATA"), "*.dzt"), std::vector<std::string>{"File1.DZT"});
  EXPECT_EQ(CanonicalFolderName("linedata"), "LINEDATA");
}

TEST(Paths, SamePathSeesThroughDotsAndLinks) {
  TempDir dir;
  testsupport::WriteText(dir.file("a.dat"), "x");
  EXPECT_TRUE(SamePath(dir.file("a.dat"), dir.file("sub/../a.dat")));
  EXPECT_TRUE(SamePath(dir.file("a.dat"), dir.file("A.DAT")));
  EXPECT_FALSE(SamePath(dir.file("a.dat"), dir.file("b.dat")));
}

TEST(FloatText, GeneralAndFixedFormats) {
  SetDecimalSeparator('.');
  EXPECT_EQ(FormatGeneral(0.1f, 7), "0.1");
  EXPECT_EQ(FormatGeneral(1234567.0, 7), "1234567");
  EXPECT_EQ(FormatGeneral(12345678.0, 7), "1.234568E7");
  EXPECT_EQ(FormatGeneral(0.000015, 7), "0.000015");
  EXPECT_EQ(FormatGeneral(0.0000015, 7), "1.5E-6");
  EXPECT_EQ(FormatGeneral(0.0001, 7), "0.0001");
  EXPECT_EQ(FormatGeneral(-2.5, 7), "-2.5");
  EXPECT_EQ(FormatGeneral(0, 7), "0");
  EXPECT_EQ(FormatFixed(3.14159265, 7, 5), "3.14159");
  EXPECT_EQ(FormatFixed(123.456789, 7, 5), "123.45680");
  EXPECT_EQ(FormatFixed(2.0, 7, 1), "2.0");
  SetDecimalSeparator(',');
  EXPECT_EQ(FormatFixed(2.25, 7, 2), "2,25");
  long double v = 0;
  EXPECT_TRUE(ParseFloat("1,5E3", v));
  EXPECT_EQ(v, 1500);
  EXPECT_FALSE(ParseFloat("1.5", v));
  SetDecimalSeparator('.');
  EXPECT_FALSE(ParseFloat(" 1.5", v));
  EXPECT_TRUE(ParseFloat(" 1.5 ", v, true));
  EXPECT_FALSE(ParseFloat("-", v));
  EXPECT_FALSE(ParseFloat("1e", v));
  std::int32_t i = 7;
  EXPECT_FALSE(ParseInteger("1.0", i));
  EXPECT_FALSE(ParseInteger("2147483648", i));
  EXPECT_TRUE(ParseInteger("-2147483648", i));
  EXPECT_EQ(i, -2147483647 - 1);
}

TEST(BinaryFile, RecordsShortReadsAndSparsePositions) {
  TempDir dir;
  TBinaryFile f(dir.file("x.bin"));
  ASSERT_TRUE(f.Create(4));
  int values[3] = {1, 2, 3};
  ASSERT_TRUE(f.WriteRecords(values, 3));
  const std::int64_t far = (std::int64_t{1} << 31) + 1000;
  ASSERT_TRUE(f.SeekBytes(far));
  ASSERT_TRUE(f.WriteRecords(values, 1));
  EXPECT_EQ(f.SizeBytes(), far + 4);
  ASSERT_TRUE(f.SeekBytes(far - 8));
  int back[4] = {};
  EXPECT_EQ(f.ReadRecords(back, 4), 3);
  EXPECT_TRUE(f.LastReadWasShort());
  EXPECT_EQ(back[2], 1);
  f.Close();
  EXPECT_FALSE(f.SeekBytes(0));
  EXPECT_EQ(f.IOResult(), TBinaryFile::kNotOpen);
  EXPECT_EQ(f.IOResult(), 0);
  TBinaryFile missing(dir.file("none.bin"));
  EXPECT_FALSE(missing.OpenRead(1));
  EXPECT_EQ(missing.IOResult(), TBinaryFile::kFileNotFound);
}

// Through a block the file holds, and a reader sees, what it would without
// one: writes of mixed sizes, a position and size asked for in between, a
// seek back; reads across block edges, a seek and the short read at the end.
TEST(BinaryFile, BlockBufferKeepsContentPositionsAndShortReads) {
  TempDir dir;
  std::vector<unsigned char> bytes(5000);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
  TBinaryFile out(dir.file("b.bin"));
  ASSERT_TRUE(out.Create(1));
  out.UseBlockBuffer(64);
  std::size_t at = 0;
  for (std::size_t size : {10u, 54u, 1u, 200u, 63u, 64u, 3u}) {
    ASSERT_TRUE(out.WriteBytes(bytes.data() + at, static_cast<std::int64_t>(size)));
    at += size;
    EXPECT_EQ(out.PositionBytes(), static_cast<std::int64_t>(at));
  }
  EXPECT_EQ(out.SizeBytes(), static_cast<std::int64_t>(at));
  ASSERT_TRUE(out.WriteBytes(bytes.data() + at, static_cast<std::int64_t>(bytes.size() - at)));
  ASSERT_TRUE(out.SeekBytes(2));
  ASSERT_TRUE(out.WriteBytes(bytes.data() + 2, 5));
  out.Close();
  ASSERT_EQ(out.IOResult(), 0);

  TBinaryFile in(dir.file("b.bin"));
  ASSERT_TRUE(in.OpenRead(1));
  in.UseBlockBuffer(100);
  std::vector<unsigned char> back(bytes.size(), 0);
  std::size_t got = 0;
  // Position and size after every read, inside a block and across its edge.
  for (std::size_t size : {1u, 99u, 150u, 7u, 300u}) {
    got += static_cast<std::size_t>(in.ReadBytes(back.data() + got, static_cast<std::int64_t>(size)));
    EXPECT_EQ(in.PositionBytes(), static_cast<std::int64_t>(got));
    EXPECT_EQ(in.SizeBytes(), static_cast<std::int64_t>(bytes.size()));
  }
  ASSERT_TRUE(in.SeekBytes(4000));
  EXPECT_EQ(in.ReadBytes(back.data() + 4000, 1500), 1000);
  EXPECT_TRUE(in.LastReadWasShort());
  ASSERT_TRUE(in.SeekBytes(static_cast<std::int64_t>(got)));
  EXPECT_EQ(in.ReadBytes(back.data() + got, static_cast<std::int64_t>(4000 - got)),
            static_cast<std::int64_t>(4000 - got));
  EXPECT_EQ(back, bytes);
  // A walk of short reads and skips, forwards and back, inside and across blocks.
  for (std::int64_t at : {4990, 3, 40, 41, 250, 180, 999, 1000, 1001, 2500}) {
    unsigned char five[5] = {};
    ASSERT_TRUE(in.SeekBytes(at));
    const std::int64_t want = std::min<std::int64_t>(5, static_cast<std::int64_t>(bytes.size()) - at);
    ASSERT_EQ(in.ReadBytes(five, 5), want) << at;
    for (std::int64_t k = 0; k < want; ++k)
      EXPECT_EQ(five[k], bytes[static_cast<std::size_t>(at + k)]) << at;
    EXPECT_EQ(in.PositionBytes(), at + want);
  }
}

// Bytes taken from the read block in place: what ReadBytes would give, the
// position moved past them; none (and nothing read) where the block does not
// hold them all, or the file is not read through a block.
TEST(BinaryFile, BytesTakenFromTheBlockAreThoseReadBytesGives) {
  TempDir dir;
  std::vector<unsigned char> bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<unsigned char>(i * 13 + i / 7);
  testsupport::WriteAllBytes(dir.file("t.bin"), bytes);
  TBinaryFile plain(dir.file("t.bin"));
  ASSERT_TRUE(plain.OpenRead(1));
  EXPECT_EQ(plain.TakeFromBlock(1), nullptr);
  TBinaryFile in(dir.file("t.bin"));
  ASSERT_TRUE(in.OpenRead(1));
  in.UseBlockBuffer(100);
  EXPECT_EQ(in.TakeFromBlock(1), nullptr); // the block is empty before the first read
  unsigned char first[10];
  ASSERT_EQ(in.ReadBytes(first, 10), 10);
  std::int64_t at = 10;
  for (const std::int64_t size : {30, 0, 50, 1}) {
    const unsigned char* p = in.TakeFromBlock(size);
    ASSERT_NE(p, nullptr) << at;
    EXPECT_TRUE(std::equal(p, p + size, bytes.begin() + at)) << at;
    at += size;
    EXPECT_EQ(in.PositionBytes(), at);
  }
  EXPECT_EQ(in.TakeFromBlock(10), nullptr); // nine bytes of the block left
  EXPECT_EQ(in.PositionBytes(), at);
  unsigned char next[5];
  ASSERT_EQ(in.ReadBytes(next, 5), 5);
  EXPECT_TRUE(std::equal(next, next + 5, bytes.begin() + at));
  ASSERT_TRUE(in.SeekBytes(995));
  ASSERT_EQ(in.ReadBytes(next, 1), 1);
  EXPECT_EQ(in.TakeFromBlock(5), nullptr); // past the end of the file
  const unsigned char* last = in.TakeFromBlock(4);
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(std::equal(last, last + 4, bytes.begin() + 996));
  EXPECT_FALSE(in.LastReadWasShort());
}

// A block that cannot go out at Close leaves the failure pending, so the
// file is not taken for complete.
TEST(BinaryFile, BlockThatFailsAtCloseLeavesTheResult) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  TBinaryFile out("/dev/full");
  ASSERT_TRUE(out.Create(1));
  out.UseBlockBuffer(1024);
  const char record[100] = {1};
  EXPECT_TRUE(out.WriteBytes(record, sizeof(record)));
  out.Close();
  EXPECT_EQ(out.IOResult(), TBinaryFile::kDiskFull);
}

TEST(SafeRewrite, ReplacesWholeOrNotAtAll) {
  TempDir dir;
  std::string target = dir.file("a.txt");
  ASSERT_TRUE(WriteTextLines(target, {"one", "two"}));
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines(target, lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  // A target in a folder that does not exist fails and leaves nothing behind.
  EXPECT_FALSE(WriteFileSafely(dir.file("no/such/b.txt"), "x"));
  std::string scratch = UniqueScratchName(target);
  EXPECT_NE(scratch, UniqueScratchName(target));
  EXPECT_EQ(ExtractFileDir(scratch), dir.str());
}

TEST(DiskSpace, NearestExistingParentAndOverride) {
  TempDir dir;
  EXPECT_TRUE(FreeSpaceBytes(dir.file("not/yet/there.dat")).has_value());
  SetFreeSpaceOverride(std::nullopt);
  EXPECT_FALSE(FreeSpaceBytes(dir.str()).has_value());
  SetFreeSpaceOverride(100);
  EXPECT_EQ(*FreeSpaceBytes(dir.str()), 100u);
  ClearFreeSpaceOverride();
}

TEST(Dialogs, QueuedAnswersAndRecordedTexts) {
  Dialogs::Reset();
  Dialogs::QueueAnswer(mrNo);
  EXPECT_FALSE(AskYesNo("overwrite?"));
  EXPECT_EQ(MessageDlg("error", TMsgDlgType::Error, mbAbort), mrAbort);
  ASSERT_EQ(Dialogs::Shown().size(), 2u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, "overwrite?");
  EXPECT_EQ(Dialogs::Shown()[1].Type, TMsgDlgType::Error);
  Dialogs::QueueInput(std::string("abc"));
  EXPECT_EQ(Dialogs::InputQuery("c", "p", ""), "abc");
  EXPECT_EQ(Dialogs::InputQuery("c", "p", ""), std::nullopt);
  bool ran = false;
  Dialogs::QueueModal("PrintSetup", [&] {
    ran = true;
    return int(mrOk);
  });
  EXPECT_EQ(Dialogs::RunModal("PrintSetup", nullptr), mrOk);
  EXPECT_TRUE(ran);
  EXPECT_EQ(Dialogs::RunModal("PrintSetup", nullptr), mrCancel);
  Dialogs::Reset();
}
