// The processing dialogs' parameter fields as numbers. A field is converted
// at every change; a text the user is still typing ("-", "1e", "1.5e-") is
// passed over and keeps the value, any other text that is not a number
// raises the conversion error. Before a step starts, every field the step
// uses is read again, so that no step runs with a value its field does not
// show.
#pragma once
#include <string>

enum class TFieldText { Number, Unfinished, NotANumber };

// Classifies text and sets value for a number; no message.
TFieldText ReadFieldText(const std::string& text, float& value);

// At a change: true when text is a number (value set); a text that is not
// one shows the conversion error, an unfinished one nothing.
bool TakeTypedValue(const std::string& text, float& value);

// At Start: true when text is a number (value set); an unfinished text or
// one that is no number shows the conversion error, and the caller starts
// nothing. A text that shows the value to the 7 digits the dialog writes
// keeps the value's full precision.
bool TakeStartValue(const std::string& text, float& value);
