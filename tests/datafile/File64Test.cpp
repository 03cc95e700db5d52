#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "platform/BinaryFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using platform::TBinaryFile;
using testsupport::TempDir;

namespace {

// Fields of the packed records are compared by value: a reference to one
// would be misaligned.
template <typename T> T Val(T value) { return value; }

constexpr std::int64_t kNotOpenValue = 4294967295LL;

TEST(File64, SeekPositionAndSizeCountWholeRecords) {
  TempDir dir;
  std::string name = dir.file("TEN.DAT");
  testsupport::WriteAllBytes(name, std::vector<unsigned char>(10, 7));
  TBinaryFile file(name);
  ASSERT_TRUE(file.OpenReadWrite(3));
  EXPECT_EQ(FileSize64(file), 3) << "10 bytes hold three whole 3-byte records";
  EXPECT_EQ(FilePos64(file), 0);
  for (std::int64_t k : {2, 0, 3, 50}) {
    Seek64(file, k);
    EXPECT_EQ(FilePos64(file), k);
    EXPECT_EQ(file.IOResult(), 0);
  }
  // A write at a position beyond the end extends the file.
  Seek64(file, 5);
  ASSERT_TRUE(file.WriteRecords("abc", 1));
  EXPECT_EQ(FilePos64(file), 6);
  EXPECT_EQ(FileSize64(file), 6);
  EXPECT_EQ(file.SizeBytes(), 18);
}

TEST(File64, NegativeIndexFailsWithoutMoving) {
  TempDir dir;
  std::string name = dir.file("NEG.DAT");
  testsupport::WriteAllBytes(name, std::vector<unsigned char>(100, 0));
  TBinaryFile file(name);
  ASSERT_TRUE(file.OpenRead(10));
  Seek64(file, 4);
  Seek64(file, -1);
  EXPECT_NE(file.IOResult(), 0);
  Seek64(file, INT64_MAX / 2); // the byte offset would overflow
  EXPECT_NE(file.IOResult(), 0);
  EXPECT_EQ(FilePos64(file), 4);
}

TEST(File64, ClosedFileGivesResult103AndTheAllOnesLowWord) {
  TempDir dir;
  std::string name = dir.file("CLOSED.DAT");
  testsupport::WriteAllBytes(name, std::vector<unsigned char>(20, 1));
  TBinaryFile never(name);
  TBinaryFile closed(name);
  ASSERT_TRUE(closed.OpenRead(1));
  closed.Close();
  for (TBinaryFile* file : {&never, &closed}) {
    Seek64(*file, 3);
    EXPECT_EQ(file->IOResult(), 103);
    EXPECT_EQ(FilePos64(*file), kNotOpenValue);
    EXPECT_EQ(file->IOResult(), 103);
    EXPECT_EQ(FileSize64(*file), kNotOpenValue);
    EXPECT_EQ(file->IOResult(), 103);
    EXPECT_FALSE(file->IsOpen());
  }
  EXPECT_EQ(testsupport::ReadAllBytes(name).size(), 20u);
}

// A code-3 record above 2^31 bytes, in a sparse file: only the one record
// (and the one before it) takes disk space.
TEST(File64, TraceRecordsBeyondTwoGigabytes) {
  TempDir dir;
  Header = THeaderGlobals{};
  ResetTraceIoGlobals();
  Header.DataFormatCode = 3;
  Header.SamplesPerTrace = 500;
  const std::int64_t length = TraceRecordLength();
  ASSERT_EQ(length, 2158);
  const std::int64_t k = (std::int64_t(1) << 31) / length + 3; // record starts past 2 GB
  ASSERT_GT(k * length, std::int64_t(1) << 31);
  // Above 4 GB as well, where a 32-bit byte count would wrap to a small one.
  const std::int64_t far = (std::int64_t(1) << 32) / length + 1;

  std::string name = dir.file("HUGE.DAT");
  TBinaryFile out(name);
  ASSERT_TRUE(out.Create(length));
  bool failed = false;
  for (std::int64_t index : {k - 1, k, far}) {
    TraceIo.TraceHeader().TraceNumber = static_cast<std::int32_t>(index + 1);
    for (int i = 1; i <= 500; ++i)
      TraceIo.TraceSamples[i] = static_cast<float>(index % 1000 + i);
    Seek64(out, index);
    ASSERT_EQ(out.IOResult(), 0);
    WriteTraceRecord(out, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, 500, name, length, failed);
    ASSERT_FALSE(failed);
    EXPECT_EQ(FilePos64(out), index + 1);
  }
  EXPECT_EQ(FileSize64(out), far + 1);
  out.Close();
  EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(name)), (far + 1) * length);

  TBinaryFile in(name);
  ASSERT_TRUE(in.OpenRead(length));
  for (std::int64_t index : {k, far, k - 1}) {
    TraceIo.TraceSamples.fill(0);
    Seek64(in, index);
    EXPECT_EQ(FilePos64(in), index);
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), 500);
    EXPECT_FALSE(TraceIo.TraceReadShort);
    EXPECT_EQ(Val(TraceIo.TraceHeader().TraceNumber), index + 1);
    EXPECT_EQ(TraceIo.TraceSamples[1], static_cast<float>(index % 1000 + 1));
    EXPECT_EQ(TraceIo.TraceSamples[500], static_cast<float>(index % 1000 + 500));
  }
  // A record between the written ones reads as the zeros of the hole.
  Seek64(in, k + 1);
  ReadTraceRecord(in, TraceIo.TraceSamples.data(), 500);
  EXPECT_EQ(Val(TraceIo.TraceHeader().TraceNumber), 0);
  // Past the last record the reader reports the end.
  Seek64(in, far + 1);
  ReadTraceRecord(in, TraceIo.TraceSamples.data(), 500);
  EXPECT_TRUE(TraceIo.TraceReadShort);
}

} // namespace
