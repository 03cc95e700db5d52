/*
 * Pins down small text helpers: character filters, in-place edits, padding, comparisons, searching
 * and the default text of a real number. Most checks are tables of input and expected text. Output
 * variables start with a value that would show if a routine appended to it or left it alone.
 * Several helpers differ from what their names suggest on empty text or by changing their
 * argument, and those cases are fixed here too.
 */
#include "base/TextRoutines.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(TextRoutines, KeepFiltersUseTheirExactClasses) {
  using Keep = std::function<void(const std::string&, std::string&)>;
  struct Case {
    Keep keep;
    const char* name;
    const char* expected;
  };
  // Contains characters on which the filters differ: only the float filter keeps the plus sign and
  // the letters e and E, only the last one keeps the comma, and the digit filter drops even the
  // point.
  const std::string text = "a+1,5-2.e3E;x 9\xB5";
  const Case cases[] = {
      {KeepSignedDecimalChars, "signed decimal", "15-2.39"},
      {KeepFloatChars, "float", "+15-2.e3E9"},
      {KeepDigitChars, "digits", "15239"},
      {KeepDigitsCommaPoint, "digits comma point", "1,52.39"},
  };
  for (const auto& c : cases) {
    std::string r = "old";
    c.keep(text, r);
    EXPECT_EQ(r, c.expected) << c.name;
    c.keep("", r);
    EXPECT_EQ(r, "") << c.name;
  }
}

TEST(TextRoutines, InPlaceEdits) {
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  // That byte is removed along with the blanks and the tab.
  std::string t = std::string(" a\tb\0c ", 7);
  RemoveBlanks(t);
  EXPECT_EQ(t, "abc");

  // The result stops at 20 characters, counted after the blanks are gone: 8 + 11 + 1, so the rest
  // of "filter" is lost.
  t = " bandpass butterworth filter x";
  RemoveBlanksShort(t);
  EXPECT_EQ(t, "bandpassbutterworthf");

  t = "a-b-c";
  RemoveCharacter(t, '-');
  EXPECT_EQ(t, "abc");
  ReplaceCharacter(t, 'b', 'x');
  EXPECT_EQ(t, "axc");

  t = "12,5.3/4:00";
  ReplaceSeparatorsByUnderscore(t);
  EXPECT_EQ(t, "12_5_3_4_00");

  t = "1,5;2,5";
  CommaToPoint(t);
  EXPECT_EQ(t, "1.5;2.5");

  // Only the run at the end goes; the underscore inside the name stays.
  t = "LINE_1___";
  TrimTrailingUnderscores(t);
  EXPECT_EQ(t, "LINE_1");
  t = "___";
  TrimTrailingUnderscores(t);
  EXPECT_EQ(t, "");
}

TEST(TextRoutines, InsertAfterPosition) {
  struct Case {
    std::int32_t position;
    const char* expected;
  };
  // Positions count from 1 and the character goes behind the given one, so 3 appends to "abc".
  // Outside 1 to the length the text stays as it is, which means 0 does not insert at the front.
  const Case cases[] = {{0, "abc"}, {1, "a_bc"}, {3, "abc_"}, {4, "abc"}, {-1, "abc"}};
  for (const auto& c : cases) {
    std::string t = "abc";
    InsertCharacterAfter(t, '_', c.position);
    EXPECT_EQ(t, c.expected) << c.position;
  }
}

TEST(TextRoutines, UpperCasingTouchesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCaseAnsi("line1.05t \xE4\xB5z"), "LINE1.05T \xE4\xB5Z");
  EXPECT_TRUE(SameTextIgnoringCase("Line", "LINE"));
  // Two empty texts do not count as the same, so this cannot stand in for a plain equality test.
  EXPECT_FALSE(SameTextIgnoringCase("", ""));
  EXPECT_FALSE(SameTextIgnoringCase("Line", "Lines"));
  EXPECT_FALSE(SameTextIgnoringCase("\xE4", "\xC4")); // only a..z are folded
}

TEST(TextRoutines, PadLineToFixedWidth) {
  // The flag is only ever raised by these calls, so the caller must start it at false; one flag
  // can then cover many lines. A line beyond the width keeps all its characters and still gets its
  // CR LF.
  bool tooLong = false;
  std::string line = "ab";
  PadLineWithCrLf(line, 5, tooLong);
  EXPECT_EQ(line, "ab   \r\n");
  EXPECT_FALSE(tooLong);
  line = "abcdef";
  PadLineWithCrLf(line, 5, tooLong);
  EXPECT_EQ(line, "abcdef\r\n");
  EXPECT_TRUE(tooLong);
  line = "x";
  PadLineWithCrLf(line, 1, tooLong);
  EXPECT_TRUE(tooLong); // never cleared
  EXPECT_EQ(CharOfCode(13), '\r');
  EXPECT_EQ(CharOfCode(181), '\xB5');
}

TEST(TextRoutines, TextTests) {
  // The test changes its argument: one leading blank is removed on the way, whether or not the
  // line turns out blank. Three blanks therefore come back as two, and a tab does not count as
  // blank.
  std::string t = " abc";
  EXPECT_FALSE(IsBlankLine(t));
  EXPECT_EQ(t, "abc");
  t = "";
  EXPECT_TRUE(IsBlankLine(t));
  t = "   ";
  EXPECT_TRUE(IsBlankLine(t));
  EXPECT_EQ(t, "  ");
  t = "\t";
  EXPECT_FALSE(IsBlankLine(t));

  EXPECT_TRUE(ContainsBlank("a b"));
  EXPECT_FALSE(ContainsBlank(""));
  EXPECT_FALSE(ContainsBlank("a\tb"));

  EXPECT_TRUE(TextStartsWith("#change", "#ch"));
  // An empty prefix matches, whereas FindTextEnd reports an empty pattern as not found.
  EXPECT_TRUE(TextStartsWith("abc", ""));
  EXPECT_FALSE(TextStartsWith("#c", "#ch"));
  EXPECT_FALSE(TextStartsWith("", "#"));

  EXPECT_TRUE(HasValueText("0"));
  EXPECT_FALSE(HasValueText("-"));
  EXPECT_FALSE(HasValueText(""));
  EXPECT_EQ(BooleanToInteger(true), 1);
  EXPECT_EQ(BooleanToInteger(false), 0);
  EXPECT_TRUE(IntegerIsOne(1));
  EXPECT_FALSE(IntegerIsOne(2));
}

TEST(TextRoutines, FindTextEndGivesTheEndOfTheFirstOccurrence) {
  struct Case {
    const char* text;
    const char* pattern;
    bool found;
    std::int32_t endPos;
  };
  // The end is the 1-based position of the last matched character, which is also the 0-based index
  // just behind it: samples=" has nine characters, so 9 leads to the 5 of 512.
  const Case cases[] = {
      {"samples=\"512\"", "samples=\"", true, 9},
      {"aaab", "aab", true, 4}, // a failed partial match is retried one further
      {"xx=\"1\"", "x=\"", true, 4},
      {"ab ab", "ab", true, 2},
      {"abc", "abd", false, 0},
      {"ab", "abc", false, 0},
      {"abc", "", false, 0},
  };
  for (const auto& c : cases) {
    // Starting at -1 shows that a failed search sets the position to 0.
    std::int32_t end = -1;
    EXPECT_EQ(FindTextEnd(c.text, c.pattern, end), c.found) << c.text << " / " << c.pattern;
    EXPECT_EQ(end, c.endPos) << c.text << " / " << c.pattern;
  }
}

// The width is made up of a sign column, one digit, the point, 14 decimals, E, the exponent's sign
// and four exponent digits: 1+1+1+14+1+1+4 = 23. Values that are not negative have a blank in the
// sign column.
TEST(DefaultRealTextTest, ScientificInTwentyThreeCharacters) {
  EXPECT_EQ(DefaultRealText(0), " 0.00000000000000E+0000");
  EXPECT_EQ(DefaultRealText(1.5), " 1.50000000000000E+0000");
  EXPECT_EQ(DefaultRealText(-1234.5), "-1.23450000000000E+0003");
  EXPECT_EQ(DefaultRealText(0.00025), " 2.50000000000000E-0004");
  EXPECT_EQ(DefaultRealText(-1e-300).size(), 23u);
}

} // namespace
