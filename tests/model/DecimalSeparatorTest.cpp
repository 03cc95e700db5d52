// The "decimal separator" setting: every float conversion of the program
// uses it, so a character that is part of numbers themselves (typed into
// the global settings by mistake) would turn each written float into
// another number or none; such a character leaves the separator as it was.
#include "model/Settings.h"
#include "platform/FloatText.h"

#include <gtest/gtest.h>

#include <string>

TEST(DecimalSeparator, OnlyACharacterOutsideNumbersSeparatesDecimals) {
  SetDecimalSeparatorSetting(',');
  EXPECT_EQ(platform::DecimalSeparator(), ',');
  for (const char c : {'1', '0', '9', '-', '+', 'e', 'E', ' ', '\t'}) {
    SetDecimalSeparatorSetting(c);
    EXPECT_EQ(platform::DecimalSeparator(), ',') << "'" << c << "'";
    EXPECT_EQ(Settings.DecimalSeparator, ',') << "'" << c << "'";
  }
  // With each separator that is taken, a written float reads back.
  for (const char c : {'.', ',', ';'}) {
    SetDecimalSeparatorSetting(c);
    ASSERT_EQ(platform::DecimalSeparator(), c);
    const std::string text = platform::FloatToText(-2.752294f);
    long double back = 0;
    ASSERT_TRUE(platform::ParseFloat(text, back, true)) << text;
    EXPECT_NEAR(static_cast<double>(back), -2.752294, 1e-6) << text;
  }
  SetDecimalSeparatorSetting('.');
}
