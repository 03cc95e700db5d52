// The tape transports: the command blocks of the sequential-access commands
// and the tape-image backend's blocks, file marks and spacing.
#include "platform/TapeTransport.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

namespace {

using namespace platform;

TEST(TapeTransportTest, CommandBlocksCarryTheirCountsBigEndian) {
  struct Case {
    TTapeCommand command;
    int argument;
    std::array<unsigned char, 6> bytes;
  };
  const Case cases[] = {
      {TTapeCommand::SpaceFileMarks, -1, {0x11, 0x01, 0xFF, 0xFF, 0xFF, 0}},
      {TTapeCommand::SpaceFileMarks, 300, {0x11, 0x01, 0x00, 0x01, 0x2C, 0}},
      {TTapeCommand::Rewind, 1, {0x01, 0x01, 0, 0, 0, 0}},
      {TTapeCommand::ReadBlock, 0, {0x08, 0x01, 0, 0, 0x01, 0}},
      {TTapeCommand::TestUnitReady, 0, {0x00, 0x01, 0, 0, 0, 0}},
      {TTapeCommand::ModeSense, 0, {0x1A, 0, 0, 0, 0xFF, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TapeCommandBlock(c.command, c.argument), c.bytes) << c.argument;
  const auto p = TapeBlockSizeParameters(1024);
  EXPECT_EQ(p[2], 0x10);
  EXPECT_EQ(p[3], 8);
  EXPECT_EQ((std::array<unsigned char, 3>{p[9], p[10], p[11]}),
            (std::array<unsigned char, 3>{0x00, 0x04, 0x00}));
}

TEST(TapeTransportTest, AnImageReadsBlocksStopsAtFileMarksAndSpacesBothWays) {
  testsupport::TempDir dir;
  const std::string path = dir.file("tape.tap");
  {
    TTapeImageTransport w(path, true);
    ASSERT_EQ(w.Open(), 0);
    const unsigned char big[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // No block size chosen yet: refused without touching the medium.
    EXPECT_EQ(w.WriteBlock(big, 8), kTapeRefused);
    ASSERT_EQ(w.SetBlockSize(4), 0);
    EXPECT_EQ(w.WriteBlock(big, 8), kTapeRefused);
    for (unsigned char file = 1; file <= 3; ++file) {
      const unsigned char block[4] = {file, file, file, file};
      ASSERT_EQ(w.WriteBlock(block, 4), 0);
      ASSERT_EQ(w.WriteBlock(block, 4), 0);
      ASSERT_EQ(w.WriteFileMark(), 0);
    }
  }
  TTapeImageTransport t(path);
  ASSERT_EQ(t.Open(), 0);
  unsigned char b[16] = {};
  int n = 0;
  EXPECT_EQ(t.ReadBlock(b, 16, n), 0);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(t.ReadBlock(b, 16, n), 0);
  EXPECT_EQ(t.ReadBlock(b, 16, n), kTapeFileMark);
  EXPECT_EQ(n, 0);
  // Now at file 2; forward one mark to file 3, back over two to the end of
  // file 1, forward one to the start of file 2.
  EXPECT_EQ(t.SkipFileMarks(1), 0);
  EXPECT_EQ(t.ReadBlock(b, 16, n), 0);
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(t.SkipFileMarks(-2), 0);
  EXPECT_EQ(t.SkipFileMarks(1), 0);
  EXPECT_EQ(t.ReadBlock(b, 16, n), 0);
  EXPECT_EQ(b[0], 2);
  // Past the last file the recorded part ends.
  EXPECT_EQ(t.SkipFileMarks(5), kTapeFailed);
  EXPECT_EQ(t.ReadBlock(b, 16, n), kTapeFailed);
  EXPECT_EQ(t.Rewind(true), 0);
  EXPECT_EQ(t.SkipFileMarks(-1), kTapeFailed);
  EXPECT_EQ(t.ReadBlock(b, 16, n), 0);
  EXPECT_EQ(b[0], 1);
  // A pending break aborts the command.
  t.BreakRequested = [] { return true; };
  EXPECT_EQ(t.ReadBlock(b, 16, n), kTapeAborted);
}

TEST(TapeTransportTest, WhatCannotBeOpenedIsNoDrive) {
  testsupport::TempDir dir;
  TTapeImageTransport image(dir.file("none.tap"));
  EXPECT_EQ(image.Open(), kTapeOpenNoDrive);
  // A plain file named as a drive is not a tape device.
  const std::string plain = dir.file("plain");
  {
    std::FILE* f = std::fopen(plain.c_str(), "wb");
    std::fclose(f);
  }
  TStTapeTransport notTape(plain);
  EXPECT_EQ(notTape.Open(), kTapeOpenNoDrive);
  TStTapeTransport missing("/dev/nst-not-there");
  EXPECT_EQ(missing.Open(), kTapeOpenNoDrive);
  EXPECT_NE(dynamic_cast<TStTapeTransport*>(OpenTapeTransport("/dev/nst9").get()), nullptr);
  EXPECT_NE(dynamic_cast<TTapeImageTransport*>(OpenTapeTransport(plain).get()), nullptr);
}

} // namespace
