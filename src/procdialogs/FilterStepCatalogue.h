// The 74 steps of the filter, migration and deconvolution dialog as one
// table: which group box holds a step's button, the button's name and
// caption (the step name the engine dispatches on and flows store), which
// of the four parameter fields the step uses, their labels, the values a
// fresh selection proposes, and the option panes the step shows. The
// dialog's selection handler (FilterDialog.h) is one routine over this
// table; a step's own behaviour beyond it is a named special case there.
#pragma once
#include "procdialogs/DialogVariants.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The six group boxes, in the order of the variant flags.
inline constexpr std::array<const char*, 6> kFilterGroupBoxNames = {
    "FilterSpecification",     "DeclippingSpecification", "HilbertSpecification",
    "TwoDFilterSpecification", "MigrationSpecification",  "SignalShapingSpecification"};
inline constexpr std::array<const char*, 6> kFilterGroupBoxCaptions = {
    "filter specification",    "declipping/arithmetic functions",    "complex trace-analysis/spectra",
    "2D-Filter specification", "migration/time-depth specification", "signal shaping specification"};

// A value proposed for a field on a fresh selection, read from the header
// globals at that moment; nullptr proposes 0.
using TFieldDefault = float (*)();

struct TFilterStepRow {
  TFilterDialogVariantIndex Group;
  const char* Button;  // object name of the radio button
  const char* Caption; // the step name, at most 20 characters
  std::array<bool, 4> Enabled;
  // Label texts; "{t}", "{f}", "{v}" and "{d}" stand for the time,
  // frequency, velocity and distance unit of the profile. nullptr keeps the
  // label the field had; "" clears it.
  std::array<const char*, 4> Labels;
  std::array<TFieldDefault, 4> Defaults;
  // Preview panes: filtered trace (Image2), filtered spectrum (Image4),
  // reference trace (Image5). -1 keeps the pane as it is, 0 hides, 1 shows.
  std::int8_t FilteredTrace = -1;
  std::int8_t FilteredSpectrum = -1;
  std::int8_t ReferencePane = 0;
};

const std::vector<TFilterStepRow>& FilterStepCatalogue();
// The row of a step name (exact caption); nullptr when unknown.
const TFilterStepRow* FindFilterStep(const std::string& caption);
// Rows of one group in the order of their buttons.
std::vector<const TFilterStepRow*> FilterStepsOfGroup(TFilterDialogVariantIndex group);

// The tooltips of a step's button and of its fields (nullptr: none).
struct TFilterStepHints {
  const char* Caption;
  const char* Button;
  std::array<const char*, 4> Fields;
};
const TFilterStepHints* FindFilterStepHints(const std::string& caption);

// A label text with its unit placeholders filled from the header globals.
std::string ExpandFieldLabel(const char* text);

// The eleven steps whose "distance range" box is shown.
bool IsTraceRangeStep(const std::string& caption);

// How a spin button changes a field value.
enum class TSpinStep { None, Count, Proportional, Double };
TSpinStep SpinStepOf(const std::string& caption, int field);
// The value after one up (true) or down click of that class.
float SpinValue(TSpinStep step, float value, bool up);

// The multi-purpose radio group: its items and caption for a step, the
// option its index goes to (0: not shown) and whether a click also clears
// option 1.
struct TRadioGroupSpec {
  std::vector<std::string> Items;
  std::string Caption;
  int Option = 0;
  bool ClearsOption1 = false;
  // Pane shown with the group ("" none).
  std::string Pane;
};
TRadioGroupSpec RadioGroupSpecOf(const std::string& caption);

// Option controls of the step panes. Each stores its state in one step
// option: a radio group its index (+ Offset), a check box 1/0 (or its bit
// of the option), a spin edit its value.
enum class TOptionKind { Radio, Check, Spin };
struct TOptionControl {
  std::string Name;
  std::string Caption;
  TOptionKind Kind = TOptionKind::Radio;
  std::vector<std::string> Items;
  int Option = 0;
  int Start = 0;
  int Min = 0;
  int Max = 0;
  int Bit = -1;         // >= 0: a check box that is one bit of the option
  int Offset = 0;       // added to a radio index when stored
  bool Preview = false; // a change refreshes the preview while "Apply on example trace" is checked
  bool Rerun = false;   // a change runs the step's handler again
  std::string Hint;     // tooltip
};
struct TOptionPane {
  std::string Name;
  std::string Caption;
  std::vector<TOptionControl> Controls;
  // The steps that show it.
  std::vector<std::string> Steps;
};
const std::vector<TOptionPane>& FilterOptionPanes();
const TOptionControl* FindOptionControl(const std::string& name);
// The panes a step shows, RadioGroup1's own pane included.
std::vector<const TOptionPane*> OptionPanesOfStep(const std::string& caption);
