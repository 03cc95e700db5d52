#include "processing/StepValueChecks.h"

#include "model/HeaderGlobals.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"

#include <cmath>
#include <map>
#include <vector>

namespace {

enum class TRule {
  Positive,    // > 0
  NonNegative, // >= 0
  AtLeastOne,  // >= 1 (a count of traces, samples, spikes)
  Below,       // < the value of field Other
  NotAbove,    // <= the value of field Other
  AtMost,      // <= the value of field Other, also when that is 0 (a range's end, not its default)
  Nyquist,     // a frequency the sampling can hold: <= 1 / (2 sample intervals)
};

struct TFieldRule {
  int Field;
  TRule Rule;
  int Other = 0;
  // The rule holds only while this option has this value (0: always).
  int Option = 0;
  int OptionValue = 0;
};

using R = TRule;

// A rule per field and step; a field without a rule takes any number.
const std::map<std::string, std::vector<TFieldRule>>& Rules() {
  static const std::map<std::string, std::vector<TFieldRule>> kRules = {
      // the filter dialog
      // The tapers (type 0, 1) take four corners; the Butterworth types (2,
      // 3) only the lower and upper cut-off in values 2 and 3.
      {"bandpassfrequency",
       {{1, R::NonNegative, 0, 1, 0}, {2, R::NotAbove, 3, 1, 0}, {1, R::NotAbove, 2, 1, 0},
        {3, R::NotAbove, 4, 1, 0}, {4, R::Positive, 0, 1, 0},
        {1, R::NonNegative, 0, 1, 1}, {2, R::NotAbove, 3, 1, 1}, {1, R::NotAbove, 2, 1, 1},
        {3, R::NotAbove, 4, 1, 1}, {4, R::Positive, 0, 1, 1},
        {2, R::NonNegative, 0, 1, 2}, {3, R::Positive, 0, 1, 2}, {2, R::Below, 3, 1, 2},
        {2, R::NonNegative, 0, 1, 3}, {3, R::Positive, 0, 1, 3}, {2, R::Below, 3, 1, 3},
        {4, R::Nyquist, 0, 1, 0}, {4, R::Nyquist, 0, 1, 1}, {3, R::Nyquist, 0, 1, 2}, {3, R::Nyquist, 0, 1, 3}}},
      {"bandpassbutterworth", {{1, R::NonNegative}, {2, R::Positive}, {1, R::Below, 2}, {2, R::Nyquist}}},
      {"filter/timedependent",
       {{1, R::NonNegative}, {1, R::Below, 2}, {3, R::NonNegative}, {3, R::Below, 4}, {2, R::Nyquist},
        {4, R::Nyquist}}},
      {"notchfilter/frequ.",
       {{1, R::NonNegative}, {1, R::NotAbove, 2}, {2, R::NotAbove, 3}, {3, R::NotAbove, 4}, {4, R::Nyquist}}},
      {"crosscorrelation", {{1, R::Below, 2}, {3, R::AtLeastOne}}},
      {"resampling", {{1, R::Positive}}},
      {"autocorrelation", {{1, R::Below, 2}}},
      {"spectrum spikes", {{1, R::NonNegative}, {3, R::NonNegative}}},
      {"trace-spectrum", {{1, R::Below, 2}, {3, R::NonNegative}, {4, R::Positive}}},
      {"trace phase-spectrum", {{1, R::Below, 2}, {3, R::NonNegative}, {4, R::Positive}}},
      {"mov.window spectrum", {{1, R::Positive}, {2, R::AtLeastOne}, {3, R::Below, 4}}},
      {"add random noise", {{1, R::NonNegative}, {2, R::NonNegative}}},
      {"texture attribute", {{1, R::AtLeastOne}, {2, R::AtLeastOne}}},
      {"median xy-filter", {{1, R::AtLeastOne}, {2, R::AtLeastOne}, {3, R::Below, 4}}},
      {"average xy-filter", {{1, R::AtLeastOne}, {2, R::AtLeastOne}, {3, R::Below, 4}}},
      {"shaping", {{1, R::Positive}}},
      {"spectral whitening", {{1, R::NonNegative}, {1, R::Below, 2}}},
      {"differentiation", {{1, R::AtLeastOne}}},
      {"integration", {{1, R::AtLeastOne}}},
      // the trace-editing dialog
      // A window below two samples gives the trace back unchanged (0 is the
      // dialog's start value); a negative one is a typing error.
      {"AGC-Gain", {{1, R::NonNegative}, {3, R::NonNegative}, {4, R::Positive, 0, 5, 1}}},
      {"gainfunction", {{4, R::Positive}}},
      {"multiple suppression", {{1, R::Positive}, {3, R::AtLeastOne}, {4, R::AtLeastOne}}},
      // the migrations: a summation width or area below 0 is a typing error
      // (0 and 1 are the narrowest aperture), and the migrated window must
      // not end before it starts; an end time of 0 is the whole trace.
      {"Kirchhoff migration", {{1, R::NonNegative}, {3, R::Below, 4}}},
      {"diffraction stack", {{1, R::NonNegative}, {3, R::Below, 4}}},
      {"topography migration", {{1, R::NonNegative}, {3, R::Below, 4}}},
      {"Kirchhoff 2D-veloc", {{1, R::NonNegative}, {3, R::Below, 4}}},
      {"diffraction 2D-veloc", {{1, R::NonNegative}, {3, R::Below, 4}}},
      {"3D-diffraction stack", {{1, R::NonNegative}, {3, R::Below, 4}}},
      {"3D-Kirchh. migration", {{1, R::NonNegative}, {3, R::Below, 4}}},
      {"3D-Kirchh. 2D-vel.", {{1, R::NonNegative}, {3, R::Below, 4}}},
      // The prestack migration sums only traces whose offsets lie within
      // [min.offset, max.offset] (shot to receiver, or image point to shot
      // and receiver, by option 4): a negative minimum is a typing error and
      // a minimum beyond the maximum leaves nothing to sum. A maximum of 0 is
      // a value here (zero offset only), not the whole range. Its velocity
      // and depth are refused by the step itself.
      {"prestack migration", {{3, R::NonNegative}, {3, R::AtMost, 4}}},
  };
  // The migrations' velocities of 0 or below (and the FD migration's main
  // frequency) are refused by the steps with their own message, as are the 2D filters' impossible trace counts; the
  // window filters that take a negative window as 0 (mean, median, dewow)
  // are not here either.
  return kRules;
}

std::string Number(float v) { return platform::FloatToText(v); }

std::optional<std::string> Broken(const TFieldRule& r, float v, float other) {
  switch (r.Rule) {
  case R::Positive:
    if (!(v > 0)) return "must be greater than 0";
    break;
  case R::NonNegative:
    if (!(v >= 0)) return "must not be negative";
    break;
  case R::AtLeastOne:
    if (!(v >= 1)) return "must be at least 1";
    break;
  // A range whose end is 0 is the step's default (the whole trace).
  case R::Below:
    if (other != 0 && !(v < other)) return "must be less than ";
    break;
  case R::NotAbove:
    if (other != 0 && !(v <= other)) return "must not be greater than ";
    break;
  case R::AtMost:
    if (!(v <= other)) return "must not be greater than ";
    break;
  case R::Nyquist: {
    // Time in ms, ns or µs and frequency in Hz, MHz or kHz: 1 / (2 dt) is
    // 500 / dt in the header's units.
    const float dt = Header.TimeIncrement;
    if (dt > 0 && v > 500.0f / dt)
      return "must not be greater than the Nyquist frequency (" + Number(500.0f / dt) + ")";
    break;
  }
  }
  return std::nullopt;
}

std::string FieldName(const std::string& step, int field) {
  std::string label = StepFieldLabel ? StepFieldLabel(step, field) : std::string();
  while (!label.empty() && (label.back() == ' ' || label.back() == ':'))
    label.pop_back();
  return label.empty() ? "value " + std::to_string(field) : label;
}

} // namespace

std::optional<TUnusableStepValue> FindUnusableStepValue() {
  const TStepGlobals& g = StepGlobals;
  const auto it = Rules().find(g.StepName);
  for (int k = 1; k <= 4; ++k)
    if (!std::isfinite(g.StepFilterValue(k))) return TUnusableStepValue{k, "is not a number"};
  if (it == Rules().end()) return std::nullopt;
  for (const TFieldRule& r : it->second) {
    if (r.Option != 0 && g.StepOption(r.Option) != r.OptionValue) continue;
    const float v = g.StepFilterValue(r.Field);
    const float other = r.Other != 0 ? g.StepFilterValue(r.Other) : 0.0f;
    if (auto problem = Broken(r, v, other)) {
      if (r.Other != 0) *problem += FieldName(g.StepName, r.Other) + " (" + Number(other) + ")";
      return TUnusableStepValue{r.Field, *problem};
    }
  }
  return std::nullopt;
}

bool RefuseUnusableStepValues() {
  const auto bad = FindUnusableStepValue();
  if (!bad) return false;
  const TStepGlobals& g = StepGlobals;
  platform::ShowErrorOk(g.StepName + ": " + FieldName(g.StepName, bad->Field) + " (" +
                        Number(g.StepFilterValue(bad->Field)) + ") " + bad->Problem +
                        " - the step is not run");
  return true;
}
