// The option controls of the interpolation, trace-range, correction and fk
// step groups: what each is, which step shows its box, and where a click on
// it goes.
#include "procdialogs/TraceEditStepKit.h"

#include "model/StepGlobals.h"

#include <algorithm>

namespace {

using K = TStepOptionKind;

// Keeps the two lookups together because each Add function fills both of them in one call, so a
// group's buttons and its option clicks are registered at the same place.
struct THandlerMaps {
  // The key is the name of the step button, the same text that GroupStepHandler searches for.
  std::map<std::string, traceedit::TStepHandler> Steps;
  // The key is the control name, the second field of a row in TraceEditStepOptionControls.
  // Controls that need no action on a click can be left out, since TraceEditOptionClick ignores
  // names it does not find.
  std::map<std::string, traceedit::TOptionHandler> Options;
};

// Gives the lookup functions below one shared pair of maps. The reference is const, so no handler
// can be added after the maps are built; a new group has to be registered inside the initialiser.
const THandlerMaps& Handlers() {
  // The maps are built on the first call rather than at program start, so they do not depend on
  // the order in which global objects are initialised. The Add functions must not look up a
  // handler while they run: that would enter this initialiser again before it has finished, which
  // C++ leaves undefined.
  static const THandlerMaps maps = [] {
    THandlerMaps m;
    traceedit::AddInterpolationSteps(m.Steps, m.Options);
    traceedit::AddTraceRangeSteps(m.Steps, m.Options);
    traceedit::AddCorrectionSteps(m.Steps, m.Options);
    traceedit::AddFkAnalysisSteps(m.Steps, m.Options);
    return m;
  }();
  return maps;
}

} // namespace

// Lists the controls one row each: box name, control name, kind, caption and item texts, with a
// trailing flag and text only where a row needs them. A radio group that fills its whole box uses
// the same name twice, as ResortTraceHeaderBox does. The control name is the key for the stored
// state and for the click handler, so renaming one here means renaming it in the code that asks
// for it.
const std::vector<TStepOptionControl>& TraceEditStepOptionControls() {
  // The order of the item texts matters as well as their wording. Item() passes on only the
  // selected position, so in RadioGroup2 "automatic" is 0 and "manual" is 1, and inserting a text
  // in front would shift the meaning of the later ones.
  static const std::vector<TStepOptionControl> controls = {
      {"TraceIncrResamplingGroupBox",
       "TraceIncrResamplingRadioGroup",
       K::RadioGroup,
       "traceincr-resampling",
       {"fix profile length", "fix tracenumber"}},
      {"ResortTraceHeaderBox",
       "ResortTraceHeaderBox",
       K::RadioGroup,
       "sorting by",
       {"distancies", "times collected", "ensemble no"}},
      {"MakeEquidistTracesGroupBox", "MakeEquidistTracesNoInterpolation", K::Check, "no interpolation", {}},
      {"MakeEquidistTracesGroupBox", "MakeEquidistTracesUseTraceDelays", K::Check, "use tracedelays", {}},
      {"RadioGroup2", "RadioGroup2", K::RadioGroup, "", {"automatic", "manual"}},
      {"MarkerInterpolPanel", "KeepAllDistanceMarkers", K::Check, "keep all dist.markers", {}},
      {"MarkerInterpolPanel", "MarkerExtremaNr", K::Edit, "min. extrema", {}, false, "2"},
      {"MarkerInterpolPanel", "MarkerDiffScale", K::Edit, "contrast scale", {}, false, "4"},
      {"MarkerInterpolPanel", "MarkerInterpolUpdatePicks", K::Check, "update actual picks", {}},
      {"CorridorStackGroupBox", "CorridorStackRadioGroup", K::RadioGroup, "", {"stack", "only correction"}},
      {"CorridorStackGroupBox", "CorridorStackMuteAbove", K::Check, "no muting", {}},
      {"CorridorStackGroupBox",
       "CorridorStackDuplicatedTraces",
       K::Edit,
       "nr.of duplicated traces",
       {},
       false,
       "0"},
      {"CorridorStackGroupBox",
       "CorridorStackUseSameFilenameForVelocityFile",
       K::Check,
       "use same velocityfilename ",
       {}},
      {"CorridorStackGroupBox", "CorridorStackUpgoingFilter", K::Check, "only fk-filtered upgoing waves", {}},
      {"CMPCombineButtonBox",
       "CMPCombineButtonBox",
       K::RadioGroup,
       "",
       {"single shots", "zero offset lines"}},
      {"MergeProfileGroupBox",
       "MergeProfileGroupBox",
       K::RadioGroup,
       "",
       {"attach profiles", "merge inline", "3D-files", "3D-files meand.", "stack profiles"}},
      {"MergeTimeDirGroupBox", "MergeTimeDirGroupBox", K::RadioGroup, "", {"automatic", "manual choice"}},
      {"CorrectionGroupBox", "MoveToNegative", K::RadioButton, "move to negative times", {}, true},
      {"CorrectionGroupBox", "MovetoNegativeShift", K::RadioButton, "move to negative times/shift", {}},
      {"CorrectionGroupBox", "MoveToPositive", K::RadioButton, "move to positive times", {}},
      {"CorrectionGroupBox", "StaticCorrectionUseAutomaticName", K::Check, "use automatic filename", {}},
      {"CorrectionGroupBox", "StaticCorrectionUpdateTraceDelay", K::Check, "update tracedelays", {}, true},
      {"MutingGroupBox", "MuteAbove", K::RadioButton, "mute data above muting curve", {}, true},
      {"MutingGroupBox", "MuteBelow", K::RadioButton, "mute data below muting curve", {}},
      {"MoveStartTimeGroupBox", "MoveStartTimeGroupBox", K::RadioGroup, "", {"fileheader", "manual input"}},
      {"CorrectMaxPhaseGroupBox", "PolarityRadioGroup", K::RadioGroup, "", {"pos.", "neg.", "first onset"}},
      {"CorrectMaxPhaseGroupBox",
       "TimeCorrectRadioGroup",
       K::RadioGroup,
       "correct time",
       {"no", "auto", "manual"}},
      {"CorrectMaxPhaseGroupBox",
       "MeanCorrectRadioGroup",
       K::RadioGroup,
       "use mean",
       {"no", "yes", "lineparts"}},
      {"CorrectMaxPhaseGroupBox", "ZeroCrossingCheckBox", K::Check, "zero cross.", {}},
      {"PickStaticCorrectionBox",
       "CorrectPickPhaseRadioGroup",
       K::RadioGroup,
       "",
       {"flatten", "lowpass", "highpass", "move pos."}},
      {"Correct3DFileGroupBox", "RadioGroup1", K::RadioGroup, "", {"fileheader co.", "traceheader"}},
      {"Correct3DFileGroupBox", "RadioGroup3", K::RadioGroup, "", {"ASCII-file", "z-tracecoord."}},
      {"Correct3DFileGroupBox", "RadioGroup4", K::RadioGroup, "", {"lin.interpol.", "sqr.interpol."}},
      {"Correct3DFileGroupBox", "Correct3DFileGroupBox1", K::RadioGroup, "based on", {"altitudes", "depths"}},
      {"Correct3DFileGroupBox", "Correct3DFileProjectXAxis", K::Check, "project on x- or y-axis", {}},
      {"Correct3DFileGroupBox", "Correct3DFileMakeEquidistant", K::Check, "make equidistant", {}},
      {"Correct3DFileGroupBox", "Correct3DFilePureProjection", K::Check, "only project-no correct", {}},
      {"Correct3DFileGroupBox", "Correct3DManualReference", K::Check, "manual z-reference", {}},
      {"SuppressMultiplesGroupBox", "SuppressMultiplePrimaryPhase", K::Check, "primary phase", {}},
      {"SurgicalMuteGroupBox",
       "SurgicalMuteGroupBox",
       K::RadioGroup,
       "surgical mute",
       {"Inside mute", "Top mute", "Bottom mute", "Around mute", "Outside mute"}},
      {"FKSpectrumGroupBox1",
       "FKSpectrumInput",
       K::RadioGroup,
       "",
       {"manual input", "velocity range", "neg. kx", "pos. kx", "single velocity",
        "random noise suppression"}},
      {"FKSpectrumGroupBox1", "FKSpectrumFilterRange", K::RadioGroup, "", {"bandpass", "notchfilter"}},
      {"FKSpectrumGroupBox1",
       "FKSpectrumTaper",
       K::RadioGroup,
       "",
       {"none", "linear", "Hanning", "Hanning **2"}},
      {"FKSpectrumGroupBox1", "FKSpectrumTaperFEdit", K::Edit, "taper width f", {}, false, "0"},
      {"FKSpectrumGroupBox1", "FkSpectrumTaperkEdit", K::Edit, "taper width k", {}, false, "0"},
      {"FKAntennaCharactBox",
       "FKAntennaCharactGroupBox",
       K::RadioGroup,
       "",
       {"show spect.", "multiply data", "divide data"}},
      {"FKAntennaCharactBox", "FKAntennaCheckBox1", K::Check, "lin.interpol.", {}},
      {"ProjectionFilter3DBox", "ProjectionFilter3DCellSize", K::Edit, "cell size", {}, false, "1"},
      {"ProjectionFilter3DBox",
       "ProjectionFilter3DGroupBox",
       K::RadioGroup,
       "directions",
       {"all", "x,y", "x,time", "y,time"}},
      {"TimeSliceFilter", "TimeSliceCheckBox", K::Check, "use 3D-data", {}},
      {"SpeckleRadioGroup",
       "SpeckleRadioGroup",
       K::RadioGroup,
       "",
       {"Lee", "enhanced Lee", "Kuan-Filter", "Gamma Map-filter", "EPOS-filter", "Box-lowpass",
        "cos-filter"}},
      {"DispersionCurveGroupBox", "DispersionCurveSlowness", K::Check, "slownesses", {}},
      {"DataFusionGroupBox", "DataFusionDCShift", K::Check, "subtract-mean(dewow)", {}},
      {"DataFusionGroupBox", "DataFusionTimeZero", K::Check, "timezero correction", {}},
      {"DataFusionGroupBox", "DataFusionHighFrequencyDamping", K::Check, "high frequ.damping", {}},
      {"DataFusionGroupBox", "DataFusionBandpass", K::Check, "bandpassfiltering", {}},
      {"MixProfileGroupBox",
       "MixProfileGroupBox",
       K::RadioGroup,
       "",
       {"add", "subtract", "multiply", "divide", "overlay"}},
      {"MixProfileWorkingRange",
       "MixProfileWorkingRange",
       K::RadioGroup,
       "working range",
       {"time", "frequency"}},
  };
  return controls;
}

// Maps a step button to the boxes it needs. A button without an entry gives an empty list, so a
// step without options needs no row here. The caller gets its own copy and may change it.
std::vector<std::string> TraceEditStepOptionBoxes(const std::string& button) {
  // Buttons can share a box: markerinterpol and FileSplit both use MarkerInterpolPanel, and
  // Walsh2DFilter and SpeckleFilter both use TimeSliceFilter. As option state is stored by control
  // name, a setting made for one step is also what the other step finds. The keys are compared
  // with regard to case, so "muting" and "markerinterpol" must keep their small first letter.
  static const std::map<std::string, std::vector<std::string>> boxes = {
      {"TraceResampling", {"TraceIncrResamplingGroupBox"}},
      {"ResortFileHeader", {"ResortTraceHeaderBox"}},
      {"MakeEquidistantTraces", {"MakeEquidistTracesGroupBox"}},
      {"Create_3D_Ensembles", {"RadioGroup2"}},
      {"markerinterpol", {"MarkerInterpolPanel"}},
      {"FileSplit", {"MarkerInterpolPanel"}},
      {"CorridorStack", {"CorridorStackGroupBox"}},
      {"CombineProfilesForCMP", {"CMPCombineButtonBox"}},
      {"MergeFiles", {"MergeProfileGroupBox"}},
      {"MergeFilesInTimeDirection", {"MergeTimeDirGroupBox"}},
      {"StaticCorrection", {"CorrectionGroupBox"}},
      {"muting", {"MutingGroupBox"}},
      {"MoveStartTime", {"MoveStartTimeGroupBox"}},
      {"CorrectMaxPhase", {"CorrectMaxPhaseGroupBox"}},
      {"CorrectMaxPhaseWithDataWrapping", {"CorrectMaxPhaseGroupBox"}},
      {"PickStaticCorrection", {"PickStaticCorrectionBox"}},
      {"CorrectFor3DFile", {"Correct3DFileGroupBox"}},
      {"SuppressMultiples", {"SuppressMultiplesGroupBox"}},
      {"SurgicalMuting", {"SurgicalMuteGroupBox"}},
      {"FKAntennaCharact", {"FKAntennaCharactBox"}},
      {"ProjectionFilter3D", {"ProjectionFilter3DBox"}},
      {"Walsh2DFilter", {"TimeSliceFilter"}},
      {"SpeckleFilter", {"SpeckleRadioGroup", "TimeSliceFilter"}},
      {"FKDispersionCurve", {"DispersionCurveGroupBox"}},
      {"DataFusion", {"DataFusionGroupBox"}},
      {"MixProfile", {"MixProfileGroupBox", "MixProfileWorkingRange"}},
  };
  // Uses find because the map is const and operator[] would have to insert missing buttons.
  const auto it = boxes.find(button);
  return it == boxes.end() ? std::vector<std::string>{} : it->second;
}

// Passes a click to the handler registered under the control's name. The handler gets no arguments
// and has to read the new state from the dialog, so the caller must store that state before
// calling.
void TraceEditOptionClick(const std::string& name) {
  const auto& options = Handlers().Options;
  const auto it = options.find(name);
  // A control without a handler is a normal case: its value simply stays in the dialog until a
  // step reads it through Option, Item or Flag.
  if (it != options.end()) it->second();
}

// Handles an edit field like a click, with the text stored first. In the other order the handler
// would still read the previous text.
void TraceEditOptionChange(const std::string& name, const std::string& text) {
  TraceEditDialog.StepOptions[name].Text = text;
  TraceEditOptionClick(name);
}

namespace traceedit {

// Returns a reference to the stored control, not a copy, so a step that assigns to a member
// changes the dialog state itself.
TImportControl& Option(const char* name) { return TraceEditDialog.StepOptions[name]; }
// A group with nothing selected counts as its first item: an ItemIndex of -1 gives 0, while 2
// stays 2. Callers can therefore use the result as a choice directly, but cannot tell "nothing
// selected" from the first item; for that they must look at ItemIndex.
std::int32_t Item(const char* name) { return std::max(Option(name).ItemIndex, 0); }
// Turns the check mark into 1 or 0 for step settings that are kept as integers.
std::int32_t Flag(const char* name) { return Option(name).Checked ? 1 : 0; }

// Finds the action of a step button among the four groups registered in Handlers(). For any other
// button the result is an empty handler, so the caller must test it before calling it.
TStepHandler GroupStepHandler(const std::string& button) {
  const auto& steps = Handlers().Steps;
  const auto it = steps.find(button);
  return it == steps.end() ? nullptr : it->second;
}

// Returns a pointer to the layout handler of a button, or null if the button has no additions; the
// caller has to check for null. The pointer leads into a static map that is not changed after it
// is built, so it may be kept, but it must not be deleted.
const TLayoutHandler* StepLayoutAdditions(const std::string& button) {
  // This map is built apart from Handlers(), so asking for a layout does not register the step
  // handlers. Only three groups contribute; there is no layout call for the fk group.
  static const std::map<std::string, TLayoutHandler> layouts = [] {
    std::map<std::string, TLayoutHandler> m;
    AddInterpolationLayouts(m);
    AddTraceRangeLayouts(m);
    AddCorrectionLayouts(m);
    return m;
  }();
  const auto it = layouts.find(button);
  return it == layouts.end() ? nullptr : &it->second;
}

} // namespace traceedit
