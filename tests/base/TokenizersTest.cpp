/*
 * Checks how lines are cut into tokens, fields and marked text, and how number lists with ranges
 * are expanded. The extractors share one convention: the caller holds a position counted from 1,
 * passes it to each call and gets it back moved on. They differ in their separators and in where
 * they leave that position, so the tests check it along with the text.
 */
#include "base/Tokenizers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::string> AllTokens(const std::string& line) {
  std::vector<std::string> out;
  std::int32_t pos = 1;
  std::string token;
  // Ends once the position has passed the last character. The guard stops the loop after 100
  // tokens should the position ever fail to advance.
  for (int guard = 0; guard < 100 && pos <= static_cast<std::int32_t>(line.size()); ++guard) {
    ExtractNextToken(line, pos, token);
    out.push_back(token);
  }
  return out;
}

TEST(Tokenizers, TokensSkipSeparatorsOnBothSides) {
  // Separators behind a token are skipped in the same call, so the blanks after x put the position
  // past the end and no empty last token appears.
  EXPECT_EQ(AllTokens(" 12,\t3.5 ;;x  "), (std::vector<std::string>{"12", "3.5", "x"}));
  std::int32_t pos = 1;
  std::string token = "old";
  ExtractNextToken("a b", pos, token);
  EXPECT_EQ(token, "a");
  EXPECT_EQ(pos, 3); // on the first character of the next token
  // One past the end of a three-character line: the token is cleared and the position stays put.
  pos = 4;
  ExtractNextToken("a b", pos, token);
  EXPECT_EQ(token, "");
  EXPECT_EQ(pos, 4);
  pos = 1;
  token = "old";
  ExtractNextToken("", pos, token);
  EXPECT_EQ(token, "");
  EXPECT_EQ(pos, 1);
}

TEST(Tokenizers, OwnSeparatorsAndCommaFields) {
  std::int32_t pos = 1;
  std::string token;
  // The routine takes two separators; passing the same one twice splits at that character alone.
  ExtractNextTokenBySeparator("12:30:45", pos, ':', ':', token);
  EXPECT_EQ(token, "12");
  ExtractNextTokenBySeparator("12:30:45", pos, ':', ':', token);
  EXPECT_EQ(token, "30");
  EXPECT_EQ(pos, 7);
  pos = 1;
  ExtractNextTokenBySeparator("a,b;c d", pos, '\t', ' ', token);
  EXPECT_EQ(token, "a,b;c"); // "," and ";" are not separators here

  // Unlike ExtractNextToken, this leaves the position on the separator behind the field, and the
  // next call skips it. The semicolon does not separate here, so "2;3" stays whole.
  std::string line = ", 1.5\t2;3 ";
  std::string field;
  pos = 1;
  ExtractNextCommaField(line, field, pos);
  EXPECT_EQ(field, "1.5");
  EXPECT_EQ(pos, 6); // left on the tab behind the field
  ExtractNextCommaField(line, field, pos);
  EXPECT_EQ(field, "2;3");
  EXPECT_EQ(pos, 10);
  ExtractNextCommaField(line, field, pos);
  EXPECT_EQ(field, "");
  EXPECT_EQ(pos, 11); // one past the end
}

TEST(Tokenizers, BetweenFirstAndLastMark) {
  struct Case {
    const char* text;
    const char* result;
  };
  // The text runs from the first mark to the last, so marks in between are kept. A single mark
  // encloses nothing and gives an empty result.
  const Case cases[] = {
      {"name \"line 1\" x", "line 1"}, {"\"a\"b\"", "a\"b"}, {"\"\"", ""}, {"one \" only", ""}, {"", ""}};
  for (const auto& c : cases) {
    std::string r = "old";
    ExtractBetweenMarks(c.text, '"', r);
    EXPECT_EQ(r, c.result) << c.text;
  }
}

// Fills the list with 99 before parsing, so the check below proves that the parser sets the
// entries behind the count to zero. Returns just the counted entries.
std::vector<std::int32_t> Parse(const std::string& text, std::int32_t step, TNumberList& values) {
  std::int32_t count = -1;
  values.fill(99);
  ParseNumberList(text, count, values, step);
  for (std::size_t i = static_cast<std::size_t>(count); i < values.size(); ++i)
    if (values[i] != 0) ADD_FAILURE() << "entry " << i << " not cleared";
  return std::vector<std::int32_t>(values.begin(), values.begin() + count);
}

TEST(Tokenizers, NumberListsWithRangesAndSteps) {
  struct Case {
    const char* text;
    std::int32_t step;
    std::vector<std::int32_t> expected;
  };
  // A range needs an end above its start, so 5-5 and 9-3 add nothing. With step 2, 7-12 stops at
  // 11 because 13 lies beyond the end. Numbers keep their low 16 bits: 70000 - 65536 = 4464.
  const std::vector<Case> cases = {
      {"1,3,7-9", 1, {1, 3, 7, 8, 9}},
      {"7-12", 2, {7, 9, 11}},
      {"7-12", 0, {7, 8, 9, 10, 11, 12}}, // a step of 0 counts as 1
      {"5-5", 1, {}},
      {"9-3", 1, {}},
      {"1 3", 1, {3}}, // a number followed by a blank adds nothing
      {"1;3", 1, {3}},
      {"70000", 1, {4464}},
      {"7-", 1, {7}}, // one character behind the last number: taken as it is
      {"1-3,5", 1, {1, 2, 3, 5}},
      {"5-,8", 1, {8}}, // an empty range end counts as 0
      {"x12y,4", 1, {4}},
      {"", 1, {}},
  };
  TNumberList values;
  for (const auto& c : cases)
    EXPECT_EQ(Parse(c.text, c.step, values), c.expected) << c.text << " step " << c.step;
}

TEST(Tokenizers, NumberListStopsAtItsCapacity) {
  TNumberList values;
  auto got = Parse("1-9000,20000", 1, values);
  // Must stop the test on a wrong size, since front and back are undefined for an empty vector.
  // The range is cut at the capacity and the 20000 after it is not stored.
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kNumberListCapacity));
  EXPECT_EQ(got.front(), 1);
  EXPECT_EQ(got.back(), 5000);
}

} // namespace
