// The filter, migration and deconvolution dialog without its widgets: the
// state of its controls as plain values, the step selection over the step
// catalogue, the parameter fields and their spin buttons, the processing
// label, Start, batch start and the sequence replay. The form
// (windows/procdialogs/OneDProcessingForm) shows these values and hands
// every user action to the routines here; it reaches the other windows
// through the hooks. One instance, `FilterDialog`; a test resets it with
// ResetFilterDialog().
#pragma once
#include "procdialogs/DialogMessages.h"
#include "procdialogs/FilterStepCatalogue.h"
#include "processing/OutputTraceHeader.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct TProcessingStepRecord;

// Who runs a step handler: the user's click on the step button, one of the
// step's option controls, or the sequence window's replay.
enum class TFilterSender { User, OptionControl, Sequence };

// A file dialog of the dialog, run through the dialog facade under its
// name; a test answers it by setting FileName (or FileNames) in a handler.
struct TFilterFileDialog {
  std::string Name;
  std::string Title;
  std::string InitialDir;
  std::string Filter;
  std::string DefaultExt;
  bool Save = false;
  bool Multiple = false;
  std::string FileName;
  std::vector<std::string> FileNames;
};

inline TFilterFileDialog NamedFileDialog(const char* name) {
  TFilterFileDialog d;
  d.Name = name;
  return d;
}

struct TFilterDialogControls {
  std::string Caption = "Korvexw - 1D filter processing";
  int HelpContext = 0;
  // Visible (and enabled) step group box, kFilterGroupCount for none.
  std::array<bool, 6> GroupVisible{true, false, false, false, false, false};
  // The caption of the checked step button; "" when none is checked.
  std::string CheckedStep;

  std::array<bool, 4> FieldEnabled{};
  std::array<std::string, 4> Labels;
  std::array<std::string, 4> Edits;
  // Tooltips of the edits (and their labels).
  std::array<std::string, 4> Hints;

  bool RadioGroupVisible = false;
  std::string RadioGroupCaption;
  std::vector<std::string> RadioGroupItems;
  int RadioGroupIndex = 0;

  bool RangeVisible = false;
  std::int32_t RangeFirst = 1;
  std::int32_t RangeLast = 1;
  bool RangeAll = true;
  bool RangeSpinsEnabled = false;

  // State of every option control by name, and the panes shown.
  std::map<std::string, int> Options;
  std::set<std::string> Panes;
  std::set<std::string> DisabledOptions;

  bool FilteredTraceVisible = true;
  bool FilteredSpectrumVisible = true;
  bool ReferenceVisible = true;
  bool DesiredVisible = false;
  bool LoadWaveletsVisible = false;
  std::string MaxAngleTravelTime = "0";

  bool ApplyOnExample = false;
  bool SequenceProcessing = false;
  bool CloseAfterProcessing = false;
  std::string TraceNumber = "1";
  std::string ProcessingLabel = "0";
  bool LabelListVisible = false;
  std::array<std::string, 100> LabelList;
  std::array<std::string, 2> Coordinates{"x:", "y:"};
};

// What the dialog needs of the other windows.
struct TFilterDialogHooks {
  // The form takes the control values (after every change).
  std::function<void()> ControlsChanged;
  std::function<int(TFilterFileDialog&)> ExecuteFileDialog;
  // Start disables (false) and enables (true) the 2D, 3D and velocity
  // windows, the trace-editing dialog, this dialog and the trace window.
  std::function<void(bool enabled)> EnableWindows;
  // The standard replot of the 2D window.
  std::function<void()> Replot;
  // Shows (true) or closes the sequence window.
  std::function<void(bool visible)> ShowSequenceWindow;
  std::function<bool()> SequenceWindowVisible;
  // Closes the dialog.
  std::function<void()> Close;
};

inline constexpr int kFilterGroupCount = 6;
inline constexpr std::int32_t kMaxWaveletSamples = 65000;

struct TFilterDialogGlobals {
  bool FreshStepSelection = true;
  // The values the user typed or stepped for each step (by its caption),
  // field by field: a step chosen again later in the run shows them again
  // instead of its defaults.
  std::map<std::string, std::array<std::optional<float>, 4>> UserValues;
  std::array<bool, 4> FilterEditFocused{};
  std::int32_t ReferenceTraceNumber = 1;
  bool NormaliseFilteredTrace = false;
  TFilterDialogControls Controls;
  TFilterDialogHooks Hooks;

  // Image1..Image6 of the preview at [0..5]: input, filtered, input
  // spectrum, filtered spectrum, reference trace, desired wavelet.
  std::array<TTraceImage, 6> Images;
  // The wavelets of "shaping" and "deconvolution/shap." and the external
  // trace of "background removal" (buffer 1 desired/external, 2 input).
  std::array<std::vector<double>, 7> WaveletBuffers;
  std::int32_t DesiredWaveletLength = 0;
  std::int32_t InputWaveletLength = 0;
  std::int32_t ShapingWaveletLength = 0;
  float DesiredWaveletIncrement = 0;
  float InputWaveletIncrement = 0;

  TFilterFileDialog OpenFileDialog1 = NamedFileDialog("OpenFileDialog1");
  TFilterFileDialog SaveDialog1 = NamedFileDialog("SaveDialog1");
};

inline TFilterDialogGlobals FilterDialog;

inline constexpr const char* kTextureAttributeNotice =
    "plotoptions load from fileheader is set to always each file";

void ResetFilterDialog();

// Form life.
void FilterDialogCreate();
// FormActivate: the variant by the first flag of FilterDialogVariant.
void FilterDialogActivate();
void ResetAllFilterChecked();

// The step handlers: one routine for every button of the catalogue.
void SelectFilterStep(const std::string& caption, TFilterSender sender);
void SetParameterFields(std::array<bool, 4> enabled);
void RestoreParameterFields(std::array<bool, 4> enabled, TFilterSender sender);
void ShowProcessingParameters();

// Controls.
void FilterEditChange(int field, const std::string& text);
void FilterEditEnter(int field);
void SpinButtonClick(int field, bool up);
void RadioGroup1Click(int index);
void OptionControlChange(const std::string& name, int value);
void DistanceRangeCompleteClick(bool allTraces);
void DistanceRangeFirstTraceChange(std::int32_t value);
void DistanceRangeLastTraceChange(std::int32_t value);
void ProcessingLabelChange(const std::string& text);
void ProcessingLabelEnter();
void ProcessingLabelExit();
void SequenceProcessingCheckClick(bool checked);
void ApplyFilterParameterChangeClick(bool checked);
void CloseAfterProcessingClick(bool checked);
void TraceNumberChange(const std::string& text);
// Zoom (UpDown1: spectra, UpDown2: traces) and first samples (UpDown4:
// traces, UpDown5: spectra) of the preview.
void UpDownClick(int upDown, int position);
void ResetPreviewView();
// The read-out under pixel (x, y) of image 1..6.
void PreviewMouseMove(int image, int x, int y);
// A click into the input spectrum at pixel column x.
void InputSpectrumClick(int x);
void LoadShapingWaveletsClick();
void SaveReferenceTraceClick();

void StartClick();
void BatchStartClick();
void ExitClick();

// The preview of the current step on the reference trace into Images.
void PreviewFilterOnTrace(bool& error);
// Samples 1..SamplesPerTrace of the last filtered preview trace.
const float* PreviewFilteredTrace();
// Reads the first trace of a chosen file into a wavelet buffer (flag 0:
// buffer 1, flag 1: buffer 2) and draws it into image 5 or 6.
void ReadExternalTraceFile(int image, int flag);

// The sequence replay: the group of a stored step name (first match of the
// replay table, the 17 prefix rows first), kFilterGroupCount for none.
int ReplayGroupOf(const std::string& stepName);
// The caption the replayed step selects (the button's caption).
std::string ReplayCaptionOf(const std::string& stepName);
// Replays one flow entry of the filter family into the dialog: group, step
// and the stored values.
void ReplayStepIntoFilterDialog(const TProcessingStepRecord& entry);
