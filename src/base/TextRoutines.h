// Character filters, small in-place edits and tests on 8-bit texts. Upper-
// casing changes only "a".."z"; every other byte (the code page's accented
// letters among them) stays as it is, because names and keys are compared
// byte for byte as the files store them. Positions are 1-based.
#pragma once
#include <cstdint>
#include <string>

// --- filters: result := the characters of text that belong to the class ---
// "-", "." and digits.
void KeepSignedDecimalChars(const std::string& text, std::string& result);
// "+", "-", ".", digits, "E" and "e".
void KeepFloatChars(const std::string& text, std::string& result);
// Digits only.
void KeepDigitChars(const std::string& text, std::string& result);
// ",", "." and digits.
void KeepDigitsCommaPoint(const std::string& text, std::string& result);

// --- in-place edits ---
// Removes blanks, tabs and zero bytes.
void RemoveBlanks(std::string& text);
// Removes blanks only and cuts the result to 20 characters (step names).
void RemoveBlanksShort(std::string& text);
void RemoveCharacter(std::string& text, char ch);
void ReplaceCharacter(std::string& text, char from, char to);
// ",", ".", "/" and ":" become "_": file names built from numbers, dates and times.
void ReplaceSeparatorsByUnderscore(std::string& text);
void CommaToPoint(std::string& text);
// Inserts ch after the character at the 1-based position; nothing happens
// for position 0 or a position beyond the text.
void InsertCharacterAfter(std::string& text, char ch, std::int32_t position);
// Removes the "_" padding at the end of automatic 8-character names.
void TrimTrailingUnderscores(std::string& text);
void UpperCaseAnsi(const std::string& text, std::string& result);
inline std::string UpperCaseAnsi(const std::string& text) {
  std::string r;
  UpperCaseAnsi(text, r);
  return r;
}
// Fixed-width lines of the ASCII exports: blanks up to width, tooLong set
// (never cleared) when the line was already longer, then CR LF.
void PadLineWithCrLf(std::string& line, std::int32_t width, bool& tooLong);
inline char CharOfCode(std::int32_t code) { return static_cast<char>(static_cast<unsigned char>(code)); }

// --- tests ---
// True for an empty text; otherwise one leading blank is removed from the
// text itself and the result tells whether only blanks remain.
bool IsBlankLine(std::string& text);
bool ContainsBlank(const std::string& text);
// The text begins with the whole prefix (an empty prefix always matches).
bool TextStartsWith(const std::string& text, const std::string& prefix);
// True when the pattern occurs in the text; endPos is then the 1-based
// position of the last character of its first occurrence, else 0.
bool FindTextEnd(const std::string& text, const std::string& pattern, std::int32_t& endPos);
// Same non-zero length and equal after upper-casing; two empty texts differ.
bool SameTextIgnoringCase(const std::string& a, const std::string& b);
// Not empty and not a lone "-" (a field that holds a value).
inline bool HasValueText(const std::string& text) { return !text.empty() && text != "-"; }
inline std::int32_t BooleanToInteger(bool b) { return b ? 1 : 0; }
// Integer settings used as check flags.
inline bool IntegerIsOne(std::int32_t n) { return n == 1; }

// A number in the default real format: sign or blank, one digit, point, 14
// decimals, "E", exponent sign and four exponent digits (23 characters).
std::string DefaultRealText(double value);
