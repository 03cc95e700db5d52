// The values a processing step cannot use (a window of -5, a velocity of 0,
// an upper cut-off below the lower one), found before the step opens or
// writes anything. Both dispatchers ask here first, so that a refused step
// leaves every earlier output as it was, whether it was started from a
// dialog, a sequence or a batch.
#pragma once
#include <functional>
#include <optional>
#include <string>

struct TUnusableStepValue {
  int Field = 0; // 1..4: StepFilterValue1..4
  std::string Problem;
};

// The first value of the current step (StepGlobals) that it cannot use;
// nullopt when every value fits.
std::optional<TUnusableStepValue> FindUnusableStepValue();

// The dialogs name their fields: the text of field 1..4 of a step as the
// dialog labels it ("" when unknown; the message then says "value <n>").
inline std::function<std::string(const std::string& step, int field)> StepFieldLabel;

// Shows the message of the first unusable value (error, OK) and returns
// true when there is one: the caller runs nothing.
bool RefuseUnusableStepValues();
