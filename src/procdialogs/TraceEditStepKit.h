// What the step handlers of the trace-editing dialog share: the closing
// steps of a selection, labels and hints of the parameter fields, and the
// tables through which each step group adds its handlers.
#pragma once
#include "procdialogs/TraceEditDialog.h"

#include <functional>
#include <map>
#include <string>

namespace traceedit {

using TSender = TTraceEditSender;
using TStepHandler = void (*)(TSender);
using TOptionHandler = void (*)();

enum class TReferencePane { Shown, ImageOnly, Hidden };

// The time, distance, velocity and frequency units of the labels.
std::string T();
std::string Dist();
std::string Vel();
std::string Freq();

void SetReferencePane(TReferencePane pane);
void ShowYGainManual(bool show);
// Label and hint of parameter field 1..4.
void Label(int field, const std::string& caption, const std::string& hint);
void Preview();
// Layout, y-gain window hidden, preview.
void Finish(bool preview = true);
inline bool Replay(TSender sender) { return sender == TSender::SequenceProcessing; }
// An option control of the step groups by object name.
TImportControl& Option(const char* name);
std::int32_t Item(const char* name);
std::int32_t Flag(const char* name);

// Each group adds its step handlers (by button name) and option-control
// handlers (by control name).
void AddInterpolationSteps(std::map<std::string, TStepHandler>& steps,
                           std::map<std::string, TOptionHandler>& options);
void AddTraceRangeSteps(std::map<std::string, TStepHandler>& steps,
                        std::map<std::string, TOptionHandler>& options);
void AddCorrectionSteps(std::map<std::string, TStepHandler>& steps,
                        std::map<std::string, TOptionHandler>& options);
void AddFkAnalysisSteps(std::map<std::string, TStepHandler>& steps,
                        std::map<std::string, TOptionHandler>& options);

// The controls a step shows or hides beyond its variant's layout. Every
// layout of the dialog applies them, so that the dialog, laid out again
// when it becomes active, keeps the step's own buttons.
using TLayoutHandler = std::function<void()>;
void AddInterpolationLayouts(std::map<std::string, TLayoutHandler>& layouts);
void AddTraceRangeLayouts(std::map<std::string, TLayoutHandler>& layouts);
void AddCorrectionLayouts(std::map<std::string, TLayoutHandler>& layouts);

} // namespace traceedit

namespace traceedit {
// The handler of a step of the four groups, null for another step.
TStepHandler GroupStepHandler(const std::string& buttonName);
// The layout additions of a step, null for a step without any.
const TLayoutHandler* StepLayoutAdditions(const std::string& buttonName);
} // namespace traceedit
