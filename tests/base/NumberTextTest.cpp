/*
 * Checks the conversion of text to numbers and the number of decimals chosen when numbers become
 * text. Both directions use one global decimal separator, which the fixture sets back to a point.
 * A conversion that fails throws EConvertError and leaves the caller's variable as it was.
 */
#include "base/NumberText.h"
#include "platform/FloatText.h"

#include <gtest/gtest.h>

namespace {

// Two tests switch the separator to a comma, so it is reset on both sides of each test.
class NumberTextTest : public ::testing::Test {
protected:
  void SetUp() override { platform::SetDecimalSeparator('.'); }
  void TearDown() override { platform::SetDecimalSeparator('.'); }
};

TEST_F(NumberTextTest, NoNumberTextsLeaveTheValueAndGiveZero) {
  // None of these holds a digit, and the comma is accepted although the separator is a point. A
  // lone "+" is an error instead, as the bad-text test shows.
  for (const char* t : {"", "-", ".", ","}) {
    SCOPED_TRACE(t);
    float f = 4.5f;
    double d = -2.25;
    std::int32_t i = 17;
    TextToSingle(t, f);
    TextToDouble(t, d);
    TextToInteger(t, i);
    EXPECT_EQ(f, 4.5f);
    EXPECT_EQ(d, -2.25);
    EXPECT_EQ(i, 17);
    EXPECT_EQ(TextToExtended(t), 0.0L);
  }
}

TEST_F(NumberTextTest, FloatSyntaxFollowsTheDecimalSeparator) {
  float f = 0;
  TextToSingle("-1.5E2", f);
  EXPECT_EQ(f, -150.0f);
  double d = 0;
  TextToDouble("+.25", d);
  EXPECT_EQ(d, 0.25);
  EXPECT_EQ(TextToExtended("3e-2"), 3e-2L);

  platform::SetDecimalSeparator(',');
  TextToDouble("2,5", d);
  EXPECT_EQ(d, 2.5);
  EXPECT_THROW(TextToDouble("2.5", d), EConvertError);
  EXPECT_EQ(d, 2.5);
}

TEST_F(NumberTextTest, BadTextThrowsAndKeepsTheValue) {
  struct Case {
    const char* text;
    bool integerOnly; // bad only for the integer conversion
  };
  // The last three are valid floating point texts; 2147483648 is one more than a signed 32-bit
  // integer holds.
  const Case cases[] = {{" 1.5", false}, {"1.5 ", false}, {"abc", false}, {"1e", false},       {"+", false},
                        {"--1", false},  {"1.5", true},   {"1e3", true},  {"2147483648", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::int32_t i = 9;
    EXPECT_THROW(TextToInteger(c.text, i), EConvertError);
    EXPECT_EQ(i, 9);
    if (c.integerOnly) continue;
    float f = 1;
    EXPECT_THROW(TextToSingle(c.text, f), EConvertError);
    EXPECT_EQ(f, 1.0f);
    EXPECT_THROW(TextToExtended(c.text), EConvertError);
  }
  try {
    std::int32_t i = 0;
    TextToInteger("1.5", i);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'1.5' is not a valid integer value");
  }
  try {
    TextToExtended("x1");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'x1' is not a valid floating point value");
  }
}

TEST_F(NumberTextTest, ValuesBeyondTheTargetRangeAreConversionErrors) {
  float f = 1;
  EXPECT_THROW(TextToSingle("1e39", f), EConvertError);
  EXPECT_EQ(f, 1.0f);
  double d = 1;
  EXPECT_THROW(TextToDouble("1e309", d), EConvertError);
  TextToDouble("1e300", d);
  EXPECT_EQ(d, 1e300);
  std::int32_t i = 0;
  TextToInteger("-2147483648", i);
  // Spelled as a difference because the literal 2147483648 does not fit an int.
  EXPECT_EQ(i, -2147483647 - 1);
}

TEST_F(NumberTextTest, DecimalsFollowTheMagnitudeWithStrictBounds) {
  struct Case {
    float x;
    const char* byMagnitude;
    const char* shortForm;
  };
  // The bounds are strict: 10 still gets five decimals but 12.5 three, and by magnitude 1000 gets
  // two but 1000.5 one. The short form differs at exactly 1000 and for 12345678, which it writes
  // with an exponent.
  const Case cases[] = {
      {1000.0f, "1000.00", "1000.000"},    {1000.5f, "1000.5", "1000.5"},
      {123456.5f, "123456.5", "123456.5"}, {100000.0f, "100000.0", "100000.0"},
      {100.0f, "100.000", "100.000"},      {10.0f, "10.00000", "10.00000"},
      {12.5f, "12.500", "12.500"},         {-3.25f, "-3.25000", "-3.25000"},
      {0.0f, "0.00000", "0.00000"},        {12345678.0f, "12345678.0", "1.234568E7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    std::string t = "old";
    FormatFloatByMagnitude(t, c.x);
    EXPECT_EQ(t, c.byMagnitude);
    FormatFloatShort(t, c.x);
    EXPECT_EQ(t, c.shortForm);
  }
  platform::SetDecimalSeparator(',');
  std::string t;
  FormatFloatShort(t, 2.5f);
  EXPECT_EQ(t, "2,50000");
}

} // namespace
