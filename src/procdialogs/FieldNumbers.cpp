/*
 * Turns the text of a parameter field into a float in two strictnesses that share ReadFieldText:
 * while typing, an unfinished number is passed over silently, and at the start of a step it is
 * refused like other invalid text. The caller's value is written only on success.
 */
#include "procdialogs/FieldNumbers.h"

#include "base/NumberText.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"

namespace {

std::string ConversionError(const std::string& text) { return "'" + text + "' is not a valid floating point value"; }

} // namespace

TFieldText ReadFieldText(const std::string& text, float& value) {
  if (platform::IsUnfinishedFloat(text)) return TFieldText::Unfinished;
  try {
    float v = value;
    TextToSingle(text, v);
    value = v;
    return TFieldText::Number;
  } catch (const EConvertError&) {
    return TFieldText::NotANumber;
  }
}

bool TakeTypedValue(const std::string& text, float& value) {
  switch (ReadFieldText(text, value)) {
  case TFieldText::Number:
    return true;
  case TFieldText::Unfinished:
    return false;
  case TFieldText::NotANumber:
    break;
  }
  platform::ShowError(ConversionError(text));
  return false;
}

bool TakeStartValue(const std::string& text, float& value) {
  float typed = value;
  if (ReadFieldText(text, typed) == TFieldText::Number) {
    // The dialog shows 0.123456789 as 0.1234568; both format alike here, so the stored value keeps
    // its further digits.
    if (platform::FormatGeneral(typed, 7) != platform::FormatGeneral(value, 7)) value = typed;
    return true;
  }
  platform::ShowError(ConversionError(text));
  return false;
}
