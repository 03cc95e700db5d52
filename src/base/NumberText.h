// Edit-box and file text to numbers and numbers to the short texts of the
// edit boxes and reports. Every float conversion uses the decimal separator
// of the settings (platform/FloatText.h keeps it).
//
// A text that is empty or exactly "-", "." or "," is "no number": it is what
// an edit box holds while the user is still typing, so the conversions leave
// the variable alone (TextToExtended gives 0) instead of complaining. Any
// other text that is not a number throws EConvertError; callers that must
// survive bad input catch it, nothing is shown here.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

class EConvertError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// True for the texts that count as no number at all.
bool IsNoNumberText(const std::string& text);

// Float syntax: optional sign, digits with the decimal separator, optional
// exponent; no blanks are trimmed. A value beyond the range of the target
// type is a conversion error as well.
long double TextToExtended(const std::string& text);
void TextToSingle(const std::string& text, float& value);
void TextToDouble(const std::string& text, double& value);
// Integer syntax: optional sign and digits within 32 bits.
void TextToInteger(const std::string& text, std::int32_t& value);

// Fixed-point text with decimals chosen by the magnitude (see the .cpp); an
// integer part wider than the precision comes out in scientific notation.
void FormatFloatByMagnitude(std::string& text, float x);
void FormatFloatShort(std::string& text, float x);
