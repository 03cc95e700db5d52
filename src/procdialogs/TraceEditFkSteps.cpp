// The steps of the group "fk analysis/data-fusion": fk spectrum and filter,
// antenna characteristic, 3D projection, 2D-Walsh spectrum and filter,
// speckle filter, dispersion curves, data fusion and mixing.
#include "procdialogs/TraceEditStepKit.h"

#include "base/NumberText.h"
#include "datafile/ProfileUtilities.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "procdialogs/TraceEditFkPolygons.h"
#include "procdialogs/TraceEditGrid.h"

namespace traceedit {

namespace {

TStepGlobals& St() { return StepGlobals; }
TTraceEditDialogState& D() { return TraceEditDialog; }
TTraceEditDialogGlobals& G() { return TraceEditGlobals; }

// Presets the full extent, counted from 1: values 1 and 2 are the trace range, 3 and 4 the sample
// range. Callers run it after TraceEditSetParameterFields, whose reset would otherwise come on top
// of these values.
void WholeLine() {
  St().StepFilterValue1 = 1;
  St().StepFilterValue2 = static_cast<float>(Header.TraceCount);
  St().StepFilterValue3 = 1;
  St().StepFilterValue4 = static_cast<float>(Header.SamplesPerTrace);
}

void RangeLabels(const char* spectrum) {
  const std::string s = spectrum;
  Label(1, "first trace", "enter the first trace for calculating the " + s + "-spectrum");
  Label(2, "last trace", "enter the last trace for calculating the " + s + "-spectrum");
  Label(3, "first sample", "enter the first sample for calculating the " + s + "-spectrum");
  Label(4, "last sample", "enter the last sample for calculating the " + s + "-spectrum");
}

// The closing steps of the spectrum-type steps: a click or drag in the 2D
// window enters a trace range.
void SpectrumClose(bool clearGrid, bool rangesButton = true) {
  // Shared end of the steps that work with the grid. The caller sets its values and labels before
  // coming here, because the fields are refreshed first and Finish comes last.
  RefreshParameterFields();
  SetMarkerControls(false, true, false);
  if (rangesButton) D().EditTraceRangesButton.Checked = true, D().EditTracesButton.Checked = false;
  // The fk filter steps pass false once a spectrum has been generated, so a polygon already
  // entered on that spectrum survives a new selection of the step.
  if (clearGrid) ResetEditGrid(true);
  Finish();
}

// A replay from the sequence window brings its own stored values, so neither the reset nor the
// whole-line preset may run then.
void FKFilterClick(TSender s) {
  TraceEditSetParameterFields(s, true, true, true, true, !Replay(s));
  if (!Replay(s)) WholeLine();
  RangeLabels("fk");
  SpectrumClose(!G().FkSpectrumGenerated);
}

// Field 2 alone is in use and holds the traces per line part. WholeLine presets it with
// TraceCount, so until the user lowers it the profile is one single part.
void FKFilterLinePartsClick(TSender s) {
  TraceEditSetParameterFields(s, false, true, false, false, true);
  WholeLine();
  Label(1, "first trace", "");
  Label(2, "trace number",
        "enter the number of traces per linepart the profile is subdivided in for fk-filtering");
  Label(3, "first sample", "");
  Label(4, "last sample", "");
  SpectrumClose(!G().FkSpectrumGenerated, false);
}

// Takes the same range as the fk filter, but clears the grid in any case, since a polygon belongs
// to the spectrum it was drawn on.
void FKSpectrumClick(TSender s) {
  TraceEditSetParameterFields(s, true, true, true, true, !Replay(s));
  if (!Replay(s)) WholeLine();
  RangeLabels("fk");
  SpectrumClose(true);
}

// Serves both the Walsh spectrum and the Walsh filter, which differ by their button and step name
// and not by their parameters.
void WalshClick(TSender s) {
  TraceEditSetParameterFields(s, true, true, true, true, true);
  WholeLine();
  RangeLabels("Walsh");
  SpectrumClose(true);
}

void FKAntennaCharactClick(TSender s) {
  TraceEditSetParameterFields(s, true, false, false, false, true);
  St().StepFilterValue1 = Settings.PlotVelocity;
  Label(1, "velocity " + Vel(), "enter the velocity in " + Vel());
  SpectrumClose(true);
}

void ProjectionFilter3DClick(TSender s) {
  TraceEditSetParameterFields(s, true, true, true, true, true);
  St().StepFilterValue1 = Header.NominalFrequency;
  St().StepFilterValue2 = Settings.PlotVelocity;
  St().StepFilterValue3 = 1.5f;
  St().StepFilterValue4 = 2;
  // Stays 1 when the cell size text is no whole number; the conversion error is swallowed here
  // because the user is choosing a step and not typing.
  std::int32_t cell = 1;
  try {
    TextToInteger(Option("ProjectionFilter3DCellSize").Text, cell);
  } catch (const EConvertError&) {
  }
  St().StepOption1 = cell;
  St().StepOption2 = Item("ProjectionFilter3DGroupBox");
  Label(1, "nom.frequ. " + Freq(), "enter the main frequency in " + Freq());
  Label(2, "velocity " + Vel(), "enter the velocity in " + Vel());
  Label(3, "threshold factor 1",
        "enter a threshold factor for the global mean of the square of the amplitudes");
  Label(4, "threshold factor 2", "enter a threshold factor for the global mean of the envelope");
  SpectrumClose(true);
}

void SpeckleFilterClick(TSender s) {
  TraceEditSetParameterFields(s, true, true, false, false, true);
  St().StepFilterValue1 = 9;
  St().StepFilterValue2 = 3;
  Label(1, "cell size", "enter the cell size in each direction in pixels");
  Label(2, "filter strength", "enter the filter strength");
  SpectrumClose(true);
}

// Values and the slowness box travel in opposite directions: a replay sets the box from
// StepOption5, a fresh selection sets StepOption5 from the box.
void FKDispersionCurveClick(TSender s) {
  TraceEditSetParameterFields(s, true, true, true, true, !Replay(s));
  if (Replay(s)) {
    Option("DispersionCurveSlowness").Checked = St().StepOption5 == 1;
  } else {
    St().StepOption5 = Flag("DispersionCurveSlowness");
    // The presets depend on the time unit: a profile in ns starts with velocities from 0.02 to 0.3
    // in steps of 0.001, other units with 50 to 1000 in steps of 10.
    const bool ns = Header.TimeDimension == "ns";
    St().StepFilterValue1 = ns ? 0.02f : 50;
    St().StepFilterValue2 = ns ? 0.3f : 1000;
    St().StepFilterValue3 = ns ? 0.001f : 10;
    // The frequency is estimated from the file when the header has none. The result is kept in
    // Header, so steps chosen later, such as the 3D projection, start from it too. Without a
    // loaded file it remains 0.
    if (Header.NominalFrequency == 0 && !Header.DataFileNames[1].empty()) {
      float frequency = 0, maxAmplitude = 0, meanAmplitude = 0;
      std::int32_t period = 0;
      EstimateFileDominantFrequency(Header.DataFileNames[1], frequency, maxAmplitude, meanAmplitude, period);
      Header.NominalFrequency = frequency;
    }
    // A nominal frequency of 100 gives an upper limit of 300. This line has to follow the estimate
    // above, or the limit would be 0 for a header without a frequency.
    St().StepFilterValue4 = 3 * Header.NominalFrequency;
  }
  Label(1, "min. phase velocity", "enter the min phase velocity");
  Label(2, "max. phase velocity", "enter the max phase velocity");
  Label(3, "velocity increment", "enter the velocity increment");
  Label(4, "max. frequency", "enter the max. frequency");
  SpectrumClose(true);
}

// The order is fixed: box k belongs to StepOption(k + 4), so the four boxes fill StepOption4 to
// StepOption7, the same numbers their click handlers use in AddFkAnalysisSteps.
const char* const kFusionBoxes[] = {"DataFusionDCShift", "DataFusionTimeZero",
                                    "DataFusionHighFrequencyDamping", "DataFusionBandpass"};

void DataFusionClick(TSender s) {
  TraceEditSetParameterFields(s, true, true, true, true, !Replay(s));
  for (int k = 0; k < 4; ++k) {
    std::int32_t& option = St().StepOption(k + 4);
    if (Replay(s))
      Option(kFusionBoxes[k]).Checked = option == 1;
    else
      option = Flag(kFusionBoxes[k]);
  }
  // Presets the damping and the mixing time. The two frequencies get no preset here and keep what
  // TraceEditSetParameterFields leaves in them.
  if (!Replay(s)) St().StepFilterValue1 = 20, St().StepFilterValue2 = 50;
  Label(1, "damping in db",
        "enter the max.damping factor in db for the low frequency data until mixing time has been reached");
  Label(
      2, "mix.time (in % of HF data)",
      "enter the time in percent from which high and low frequency data are fused without damping of the low "
      "frequency data");
  Label(3, "min. frequency", "enter the min. frequency for the bandpassfrequency");
  Label(4, "max. frequency", "enter the max. frequency for the bandpassfrequency");
  SpectrumClose(true);
}

// Has neither number fields nor a grid, so it closes by itself: SpectrumClose would show the grid
// and switch on the trace ranges button.
void MixProfileClick(TSender s) {
  TraceEditSetParameterFields(s, false, false, false, false, !Replay(s));
  RefreshParameterFields();
  SetMarkerControls(false, false, false);
  ResetEditGrid(true);
  ShowStepValues();
  ArrangeStepControls();
  ShowYGainManual(false);
  St().StepOption1 = Item("MixProfileGroupBox");
  Preview();
}

// The steps that cut a region out of a spectrum; the preset polygons of FKSpectrumInput apply to
// them alone.
bool PolygonStep() {
  return StepChecked("FKFilter") || StepChecked("FKFilterLineParts") || StepChecked("Walsh2DFilter");
}

// Offers the ways to define the filter region. The fields are set with reset off, so velocities
// already typed stay and the polygon generators can read them from the step values.
void FKSpectrumInputClick() {
  auto& d = D();
  ResetEditGrid(true);
  // Item 5 renames field 4, so the velocity label is put back first; otherwise changing from item
  // 5 to item 4 would leave the wrong caption.
  Label(4, "2.pos. vel.[" + Vel() + "]",
        "enter the second positive velocity for generating the fk-fan filter");
  const std::int32_t item = Item("FKSpectrumInput");
  const TSender s = TSender::OptionControl;
  switch (item) {
  case 1:
    TraceEditSetParameterFields(s, true, true, true, true, false);
    GenerateFanPolygon(false);
    break;
  // Items 2 and 3 share the half-plane generator: 2 takes the negative wavenumbers, 3 the positive
  // ones.
  case 2:
  case 3:
    TraceEditSetParameterFields(s, false, false, false, false, false);
    GenerateHalfPlanePolygon(item == 2);
    break;
  case 4:
    TraceEditSetParameterFields(s, false, false, false, true, false);
    GenerateFanPolygon(true);
    break;
  case 5:
    Label(4, "exponential power",
          "enter the exponential power - the higher the stronger the filter (default: 1.5; no effect: 1.0)");
    St().StepFilterValue4 = 1;
    TraceEditSetParameterFields(s, false, false, false, true, false);
    break;
  default:
    TraceEditSetParameterFields(s, false, false, false, false, false);
    break;
  }
  RefreshParameterFields();
  ArrangeStepControls();
  if (item == 5) d.FilterEdits[3].Text = "1";
}

// A taper width: "" and "-" are no number yet; other text that is not a
// whole number is refused with the conversion message, the width stays.
void TaperWidthChange(const char* control, std::int32_t& width) {
  const std::string text = Option(control).Text;
  if (text.empty() || text == "-") return;
  // Conversion goes into a copy, and the width is assigned after it has succeeded. The bare "-" is
  // let through above because typing -3 passes through it.
  std::int32_t v = width;
  try {
    TextToInteger(text, v);
    width = v;
  } catch (const EConvertError& e) {
    platform::ShowError(e.what());
  }
}

} // namespace

// Registers the handlers under the object names of the buttons and controls. A map insert does not
// replace an existing key, so a name already registered elsewhere would keep its first handler.
void AddFkAnalysisSteps(std::map<std::string, TStepHandler>& steps,
                        std::map<std::string, TOptionHandler>& options) {
  steps.insert({{"FKFilter", FKFilterClick},
                {"FKFilterLineParts", FKFilterLinePartsClick},
                {"FKSpectrum", FKSpectrumClick},
                {"FKAntennaCharact", FKAntennaCharactClick},
                {"ProjectionFilter3D", ProjectionFilter3DClick},
                {"Walsh2DSpectrum", WalshClick},
                {"Walsh2DFilter", WalshClick},
                {"SpeckleFilter", SpeckleFilterClick},
                {"FKDispersionCurve", FKDispersionCurveClick},
                {"DataFusion", DataFusionClick},
                {"MixProfile", MixProfileClick}});
  // The StepOption fields are shared between steps: StepOption5 is the slowness flag of the
  // dispersion curve and the time-zero flag of the data fusion. The numbers here must match those
  // the step handlers above use.
  options.insert({
      {"FKSpectrumInput",
       [] {
         if (PolygonStep() && G().FkSpectrumGenerated) FKSpectrumInputClick();
       }},
      {"FKSpectrumTaperFEdit", [] { TaperWidthChange("FKSpectrumTaperFEdit", G().FkTaperWidthF); }},
      {"FkSpectrumTaperkEdit", [] { TaperWidthChange("FkSpectrumTaperkEdit", G().FkTaperWidthK); }},
      {"ProjectionFilter3DCellSize",
       [] {
         // Starts from the present cell size, so a half-typed or wrong text leaves the option as
         // it was.
         std::int32_t v = St().StepOption1;
         try {
           TextToInteger(Option("ProjectionFilter3DCellSize").Text, v);
         } catch (const EConvertError&) {
         }
         St().StepOption1 = v;
       }},
      {"ProjectionFilter3DGroupBox", [] { St().StepOption2 = Item("ProjectionFilter3DGroupBox"); }},
      {"DispersionCurveSlowness", [] { St().StepOption5 = Flag("DispersionCurveSlowness"); }},
      {"DataFusionDCShift", [] { St().StepOption4 = Flag("DataFusionDCShift"); }},
      {"DataFusionTimeZero", [] { St().StepOption5 = Flag("DataFusionTimeZero"); }},
      {"DataFusionHighFrequencyDamping", [] { St().StepOption6 = Flag("DataFusionHighFrequencyDamping"); }},
      {"DataFusionBandpass", [] { St().StepOption7 = Flag("DataFusionBandpass"); }},
      {"MixProfileGroupBox", [] { St().StepOption1 = Item("MixProfileGroupBox"); }},
      {"MixProfileWorkingRange", [] { St().StepOption8 = Item("MixProfileWorkingRange"); }},
  });
}

} // namespace traceedit
