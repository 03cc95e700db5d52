/*
 * Checks the conversions between the texts of the parameter lists and the codes of the record, in
 * both directions, and the conversion between period and frequency. One Exchange function serves
 * both directions: kIntoRecord turns the text into the code, 0 turns the code into the text.
 * Source types and boundary conditions also depend on a list chosen by wave code, so the same text
 * can give different codes. Small lambdas wrap the calls and preset the target with a value that
 * is no valid result, which shows whether the function wrote to it.
 */
#include "modelling/FDParameterLists.h"

#include <gtest/gtest.h>

namespace {

TEST(FDParameterLists, TextsIntoCodes) {
  const auto elastic = FDSourceTypeList(10), acoustic = FDSourceTypeList(11), em = FDSourceTypeList(0);
  // The conversions run while the table is being built, so got already holds the result and the
  // loop at the end only compares.
  struct Case {
    const char* what;
    std::int32_t expected;
    std::int32_t got;
  };
  // The code starts at -1, so a 0 for an unknown text is a value the function wrote and not one
  // left over.
  const auto wave = [](const char* t) {
    std::int32_t c = -1;
    std::string s = t;
    ExchangeWaveType(c, s, kIntoRecord);
    return c;
  };
  // The list is a parameter because the code follows from the place of the text in it: "exploding
  // reflector" is 2 with the acoustic list and 0 with the elastic one.
  const auto source = [](const char* t, const std::vector<std::string>& list) {
    std::int32_t c = -1;
    std::string s = t;
    ExchangeSourceType(c, s, list, kIntoRecord);
    return c;
  };
  const auto signal = [](const char* t) {
    std::int32_t c = -1;
    std::string s = t;
    ExchangeSignalType(c, s, kIntoRecord);
    return c;
  };
  // The list is built from the wave code for each call. "lin.absorbing-range" belongs to the
  // electromagnetic list and therefore gives 0 when looked up with wave code 10.
  const auto boundary = [](const char* t, std::int32_t waveCode) {
    std::int32_t c = -1;
    std::string s = t;
    ExchangeBoundaryCondition(c, s, FDBoundaryConditionList(waveCode), kIntoRecord);
    return c;
  };
  const auto output = [](const char* t) {
    std::int32_t c = -1;
    std::string s = t;
    ExchangeOutputType(c, s, kIntoRecord);
    return c;
  };
  const Case cases[] = {
      {"electromagnetic", 0, wave("electromagnetic")},
      {"radar-velocity", 5, wave("radar-velocity")},
      {"seismic(elastic)", 10, wave("seismic(elastic)")},
      {"acoustic", 11, wave("acoustic")},
      {"sh-seismic", 12, wave("sh-seismic")},
      {"unknown wave type", 0, wave("gravity")},
      {"plane wave", 1, source("plane wave", em)},
      {"exploding reflector (acoustic)", 2, source("exploding reflector", acoustic)},
      // The elastic list has no exploding reflector: its empty place and a
      // text it does not hold are the point source.
      {"exploding reflector (elastic)", 0, source("exploding reflector", elastic)},
      {"empty source text (elastic)", 0, source("", elastic)},
      {"Ricker", 2, signal("Ricker")},
      {"Klauder", 7, signal("Klauder")},
      {"unknown signal", 0, signal("square")},
      {"reflecting is no entry 1..4", 0, boundary("reflecting", 0)},
      {"big exp.absorb.range", 4, boundary("big exp.absorb.range", 0)},
      {"absorbing-bound. A2", 3, boundary("absorbing-bound. A2", 10)},
      // The acoustic list repeats REY. on entries 1 to 3: the last counts.
      {"REY. (acoustic)", 3, boundary("absorbing-bound. REY.", 11)},
      {"free surface/borders", 4, boundary("free surface/borders", 12)},
      {"an electromagnetic boundary on a seismic list", 0, boundary("lin.absorbing-range", 10)},
      {"total wavefield", 2, output("total wavefield")},
      {"CMP", 6, output("CMP")},
      {"unknown output gives 0, not 2", 0, output("everything")},
      {"empty output", 0, output("")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(FDParameterLists, CodesIntoTexts) {
  struct Case {
    const char* what;
    std::string expected;
    std::string got;
  };
  // Starts from a valid text other than the fallback, so that "electromagnetic" for the unknown
  // code 3 must have been written by the call.
  const auto wave = [](std::int32_t c) {
    std::string s = "sh-seismic";
    ExchangeWaveType(c, s, 0);
    return s;
  };
  // The preset text separates two outcomes for codes without an entry of their own: 10 is shown as
  // entry 1, while 7 leaves the text as it was.
  const auto boundary = [](std::int32_t c, std::int32_t waveCode) {
    std::string s = "unchanged";
    ExchangeBoundaryCondition(c, s, FDBoundaryConditionList(waveCode), 0);
    return s;
  };
  const auto output = [](std::int32_t c) {
    std::string s = "unchanged";
    ExchangeOutputType(c, s, 0);
    return s;
  };
  const auto signal = [](std::int32_t c) {
    std::string s = "unchanged";
    ExchangeSignalType(c, s, 0);
    return s;
  };
  // An empty result differs from an untouched text here: code 2 on the elastic list does write,
  // and what it writes is the empty place.
  const auto source = [](std::int32_t c, std::int32_t waveCode) {
    std::string s = "unchanged";
    ExchangeSourceType(c, s, FDSourceTypeList(waveCode), 0);
    return s;
  };
  const Case cases[] = {
      {"wave 11", "acoustic", wave(11)},
      {"wave 5", "radar-velocity", wave(5)},
      {"an unknown wave code shows electromagnetic", "electromagnetic", wave(3)},
      {"boundary 2 seismic", "absorbing-bound. REY.", boundary(2, 10)},
      {"boundary 10 shows entry 1", "lin.absorbing-range", boundary(10, 0)},
      {"boundary 7 leaves the text", "unchanged", boundary(7, 0)},
      {"output 3", "single line", output(3)},
      {"output 1 leaves the text", "unchanged", output(1)},
      {"signal 6", "sine continuous", signal(6)},
      {"signal 8 leaves the text", "unchanged", signal(8)},
      {"source 2 elastic is the empty place", "", source(2, 10)},
      {"source 1 sh", "plane wave", source(1, 12)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(FDParameterLists, PeriodAndFrequency) {
  // The two values are linked by 1000: a frequency of 100 gives a period of 1000 / 100 = 10. With
  // kIntoRecord the frequency is the input and the period is overwritten.
  float f = 100, period = -1;
  ExchangePeriodAndFrequency(f, period, kIntoRecord);
  EXPECT_FLOAT_EQ(period, 10);
  // A frequency of zero has no period, so the result is 0 and not an infinite value.
  f = 0;
  ExchangePeriodAndFrequency(f, period, kIntoRecord);
  EXPECT_EQ(period, 0);
  period = 4;
  // Directions other than kIntoRecord, here 2 and below 0, compute the frequency from the period:
  // 1000 / 4 = 250.
  ExchangePeriodAndFrequency(f, period, 2);
  EXPECT_FLOAT_EQ(f, 250);
  // A negative period gives frequency 0 and not a negative one.
  period = -3;
  ExchangePeriodAndFrequency(f, period, 0);
  EXPECT_EQ(f, 0);
}

} // namespace
