#include "base/TextLineReaders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using testsupport::TempDir;

// Reads a file the way the table readers do: ReadTextLineChars, followed by
// SkipToEndOfLine when the line did not end in LF.
std::vector<std::pair<std::string, bool>> ReadAll(const std::string& path) {
  TCharTextFile f;
  EXPECT_TRUE(f.Open(path));
  std::vector<std::pair<std::string, bool>> out;
  for (int guard = 0; guard < 100 && !f.Eof(); ++guard) {
    std::string line;
    bool gotLF = true;
    ReadTextLineChars(f, line, gotLF);
    if (!gotLF) SkipToEndOfLine(f);
    out.emplace_back(line, gotLF);
  }
  return out;
}

TEST(TextLineReaders, LineEndsCrLfLfAndNone) {
  TempDir dir;
  const std::string path = dir.file("t.txt");
  testsupport::WriteText(path, std::string("a\0b\xFE\xFF"
                                           "c\r\nde\nf",
                                           13));
  using L = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(ReadAll(path), (L{{"abc", false}, {"de", true}, {"f", false}}));

  // A CR alone ends a line without swallowing the next line's first character.
  testsupport::WriteText(path, "12\r34\r\n\r\n5");
  EXPECT_EQ(ReadAll(path), (L{{"12", false}, {"34", false}, {"", false}, {"5", false}}));
}

TEST(TextLineReaders, SkipToEndOfLineStopsAtTheLineEnd) {
  TempDir dir;
  const std::string path = dir.file("t.txt");
  testsupport::WriteText(path, "header line\r\nx\nlast");
  TCharTextFile f;
  ASSERT_TRUE(f.Open(path));
  SkipToEndOfLine(f);
  char c = 0;
  ASSERT_TRUE(f.ReadChar(c));
  EXPECT_EQ(c, 'x');
  SkipToEndOfLine(f); // LF alone
  ASSERT_TRUE(f.ReadChar(c));
  EXPECT_EQ(c, 'l');
  SkipToEndOfLine(f); // runs into the end of the file
  EXPECT_TRUE(f.Eof());
  EXPECT_FALSE(f.Open(dir.file("missing.txt")));
}

TEST(TextLineReaders, UntypedFileLinesCountEveryByteTried) {
  TempDir dir;
  const std::string path = dir.file("h.bin");
  std::vector<unsigned char> bytes = {'k', '=', '1', '\r', '\n', 'x', '\n'};
  testsupport::WriteAllBytes(path, bytes);
  platform::TBinaryFile f(path);
  ASSERT_TRUE(f.OpenRead(1));
  std::string line;
  std::int32_t count = 10;
  ReadLineFromUntypedFile(f, line, count);
  EXPECT_EQ(line, "k=1");
  EXPECT_EQ(count, 14);
  ReadLineFromUntypedFile(f, line, count); // the LF of the CR LF pair
  EXPECT_EQ(line, "");
  EXPECT_EQ(count, 15);
  ReadLineFromUntypedFile(f, line, count);
  EXPECT_EQ(line, "x");
  EXPECT_EQ(count, 17);
  ReadLineFromUntypedFile(f, line, count); // at the end: all 256 tries count, nothing stale is added
  EXPECT_EQ(line, "");
  EXPECT_EQ(count, 17 + 256);
}

TEST(TextLineReaders, UntypedLineWithoutEndStopsAfter256Bytes) {
  TempDir dir;
  const std::string path = dir.file("h.bin");
  std::vector<unsigned char> bytes(300, 'a');
  bytes[255] = 'b';
  bytes[256] = 'c';
  testsupport::WriteAllBytes(path, bytes);
  platform::TBinaryFile f(path);
  ASSERT_TRUE(f.OpenRead(1));
  std::string line;
  std::int32_t count = 0;
  ReadLineFromUntypedFile(f, line, count);
  EXPECT_EQ(line.size(), 256u);
  EXPECT_EQ(line.back(), 'b');
  EXPECT_EQ(count, 256);
  ReadLineFromUntypedFile(f, line, count);
  EXPECT_EQ(line.size(), 44u);
  EXPECT_EQ(line.front(), 'c');
  EXPECT_EQ(count, 256 + 256);
}

} // namespace
