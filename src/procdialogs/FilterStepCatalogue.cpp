/*
 * Holds the fixed tables behind the steps of the filter dialog and the lookups that read them. One
 * table gives each step its group, labels, enabled fields and defaults, the other the option panes
 * with the steps that show them; both are built on first use and then handed out by reference. The
 * caption is the key that joins everything, compared as an exact string, so a caption changed in
 * one place must change in every list that names it. Defaults and unit names are taken from the
 * current header and settings when asked for, not when the tables are built.
 */
#include "procdialogs/FilterStepCatalogue.h"

#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>

namespace {

using G = TFilterDialogVariantIndex;
// X and o mark enabled and disabled fields, so a row can be read at a glance: {X, X, o, o} enables
// fields 1 and 2.
constexpr bool X = true;
constexpr bool o = false;

// The default column of a row holds functions, so even a constant needs one. They run against the
// header and settings of the moment, so a row need not be rebuilt when another line is loaded.
float One() { return 1; }
float StartTimeValue() { return static_cast<float>(Header.StartTime); }
// The last sample lies one increment less than the sample count after the start: 512 samples at
// 0.5 from 0 end at 255.5, not 256. The product is formed in double and narrowed only at the end.
float TraceEndTime() {
  return static_cast<float>(Header.StartTime + (Header.SamplesPerTrace - 1) * double(Header.TimeIncrement));
}
// Takes the end from the header's time range instead of the sample count, so it need not equal
// TraceEndTime. "multiplication" and "mov.window spectrum" use it for their end time.
float StartPlusRange() { return static_cast<float>(Header.StartTime + Header.TimeRange); }
float TimeIncrementValue() { return Header.TimeIncrement; }
float NominalFrequencyValue() { return Header.NominalFrequency; }
float PlotVelocityValue() { return Settings.PlotVelocity; }
float SamplesValue() { return static_cast<float>(Header.SamplesPerTrace); }
// One period of the nominal frequency, only where it is positive.
float DewowWindow() {
  // The scale factor links the frequency unit to the time unit. With a factor of 1000 and a
  // nominal frequency of 100 the window is 10; the test also keeps a frequency of 0 out of the
  // division.
  return Header.NominalFrequency > 0 ? GetFrequencyScaleFactor() / Header.NominalFrequency : 0.0f;
}
// The line's frequency: the header's nominal frequency, or where it gives
// none the dominant frequency of the primary line, as the geometry panel
// takes it.
float LineFrequency() {
  // A positive header value wins, and the data file is then not touched at all.
  if (Header.NominalFrequency > 0) return Header.NominalFrequency;
  const std::string& line = Header.DataFileNames[1];
  // Without a line, or with its file gone, the frequency counts as unknown and both corners become
  // 0.
  if (line.empty() || !platform::FileExists(line)) return 0;
  float frequency = 0, maxAbs = 0, meanAbs = 0;
  std::int32_t samplesPerPeriod = 0;
  // The estimate reads the data file and its result is not kept. Each band-pass corner calls
  // LineFrequency for itself, so a header without a frequency costs one estimate per corner.
  EstimateFileDominantFrequency(line, frequency, maxAbs, meanAbs, samplesPerPeriod);
  // A NaN already fails the comparison with 0; isfinite also turns away infinity, which would
  // otherwise end up in an edit field.
  return frequency > 0 && std::isfinite(frequency) ? frequency : 0;
}
// The band-pass corners of the geometry panel: a quarter and four times the
// line's frequency (0 while it is unknown).
float LowerBandCorner() { return LineFrequency() / 4; }
// For a line frequency of 100 the corners are 25 and 400.
float UpperBandCorner() { return LineFrequency() * 4; }
// The highest frequency the sampling can carry, one over twice the increment in the header's
// units: with a factor of 1000 and an increment of 0.5 it is 1000. An increment of zero or less
// gives 0 instead of a division by zero.
float NyquistFrequency() {
  return Header.TimeIncrement > 0 ? GetFrequencyScaleFactor() / (2 * Header.TimeIncrement) : 0.0f;
}
// The length of one nominal period in whole samples, used as the sample size of "texture
// attribute". With a factor of 1000, frequency 100 and increment 0.5 it is 1000 / 100 / 0.5 = 20.
// Both divisors have to be positive, else the result is 0.
float NominalPeriodSamples() {
  if (Header.NominalFrequency <= 0 || Header.TimeIncrement <= 0) return 0;
  return static_cast<float>(
      std::round(GetFrequencyScaleFactor() / Header.NominalFrequency / Header.TimeIncrement));
}
float ProfileStartValue() { return static_cast<float>(ProfileRange.ProfileStart); }
// The position of the last trace, one increment less than the trace count from the start: 101
// traces at 0.05 from 2 end at 7. The start comes from ProfileRange, while count and increment
// come from the header.
float ProfileEndValue() {
  return static_cast<float>(ProfileRange.ProfileStart +
                            (Header.TraceCount - 1) * double(Header.TraceIncrement));
}
// The fixed defaults: 8 gray levels for "texture attribute", 20 percent for "add random noise",
// 200 percent as threshold of "spectrum spikes", 1000 as scaling factor of "autocorrelation" and
// 32768 as wrapping value of "unwrapping".
float Eight() { return 8; }
float Twenty() { return 20; }
float TwoHundred() { return 200; }
float Thousand() { return 1000; }
float WrapValue() { return 32768; }

// Marks a field without a default function. Enabled fields can carry it too, so whoever evaluates
// a row has to test for null before the call.
constexpr TFieldDefault Z = nullptr;

// A row lists group, name, caption, enabled fields, labels and defaults, then up to three numbers;
// a row that ends early takes the struct's own initial values for these. Name and caption often
// differ, as in "SubtractMean" and "subtract-mean(dewow)", and lookups use the caption. A label or
// default does not mean that its field is enabled: "background removal" describes four fields but
// enables two. Tokens such as {t} stay in the labels until ExpandFieldLabel fills them in. The
// order of the rows is the order FilterStepsOfGroup returns.
std::vector<TFilterStepRow> BuildCatalogue() {
  // clang-format off
  return {
    // filter specification
    {G::kVariant1DFilter, "meanfilter", "meanfilter", {X, o, o, o}, {"mean range", nullptr, nullptr, nullptr}, {Z, Z, Z, Z}},
    {G::kVariant1DFilter, "medianfilter", "medianfilter", {X, X, o, o}, {"median range", "min. slope (%)", nullptr, nullptr}, {Z, Z, Z, Z}},
    {G::kVariant1DFilter, "bandpassfrequency", "bandpassfrequency", {X, X, X, X}, {"lower cutoff [{f}]", "lower plateau [{f}]", "upper plateau [{f}]", "upper cutoff [{f}]"}, {Z, Z, Z, Z}},
    {G::kVariant1DFilter, "bandpassbutterworth", "bandpassbutterworth", {X, X, o, o}, {"lower cutoff [{f}]", "upper cutoff [{f}]", nullptr, nullptr}, {LowerBandCorner, UpperBandCorner, Z, Z}},
    {G::kVariant1DFilter, "filtertimedependent", "filter/timedependent", {X, X, X, X}, {"1.lower cutoff [{f}]", "1.upper cutoff [{f}]", "2.lower cutoff [{f}]", "2.upper cutoff [{f}]"}, {Z, Z, Z, Z}},
    {G::kVariant1DFilter, "notchfilter", "notchfilter/frequ.", {X, X, X, X}, {"lower plateau [{f}]", "lower cutoff [{f}]", "upper cutoff [{f}]", "upper plateau [{f}]"}, {Z, Z, Z, Z}},
    {G::kVariant1DFilter, "SubtractMean", "subtract-mean(dewow)", {X, o, o, o}, {"timewindow {t}", nullptr, nullptr, nullptr}, {DewowWindow, Z, Z, Z}},
    {G::kVariant1DFilter, "SubtractDCShift", "subtract-DC-shift", {X, X, o, o}, {"1.time {t}", "2.time {t}", nullptr, nullptr}, {Z, Z, Z, Z}},
    {G::kVariant1DFilter, "CrossCorrelation", "crosscorrelation", {X, X, X, o}, {"start ref.time [{t}]", "end ref.time [{t}]", "reference trace", nullptr}, {StartTimeValue, TraceEndTime, One, Z}, -1, -1, 1},
    {G::kVariant1DFilter, "Resampling", "resampling", {X, o, o, o}, {"timeincr. {t}", nullptr, nullptr, nullptr}, {TimeIncrementValue, Z, Z, Z}},
    {G::kVariant1DFilter, "WalshFilter", "walsh bandpass", {X, X, X, X}, {"lower cutoff", "upper cutoff", "lower taper", "upper taper"}, {One, SamplesValue, Z, Z}},
    {G::kVariant1DFilter, "AutoCorrelation", "autocorrelation", {X, X, X, o}, {"start time [{t}]", "end time [{t}]", "scaling factor", nullptr}, {StartTimeValue, TraceEndTime, Thousand, Z}},
    {G::kVariant1DFilter, "FilterSpectrumSpikes", "spectrum spikes", {X, X, X, X}, {"max nr. of spikes", "spike threshold (%)", "filter width [{f}]", ""}, {One, TwoHundred, Z, Z}},
    // declipping/arithmetic functions
    {G::kVariantDeclippingArithmetic, "DeclippingMaxValue", "declipping/max.value", {X, o, o, o}, {"scaling factor", nullptr, nullptr, nullptr}, {Z, Z, Z, Z}},
    {G::kVariantDeclippingArithmetic, "DeclippingPlateau", "declipping/plateau", {X, o, o, o}, {"scaling factor", nullptr, nullptr, nullptr}, {One, Z, Z, Z}},
    {G::kVariantDeclippingArithmetic, "DeclippingThreshold", "declipping/threshold", {X, X, o, o}, {"scaling factor", "threshold", nullptr, nullptr}, {One, Z, Z, Z}},
    {G::kVariantDeclippingArithmetic, "Addition", "addition", {X, o, o, o}, {"add. value", nullptr, nullptr, nullptr}, {Z, Z, Z, Z}},
    {G::kVariantDeclippingArithmetic, "Multiplication", "multiplication", {X, o, X, X}, {"mult. value", nullptr, "start time (y)", "end time (y)"}, {Z, Z, StartTimeValue, StartPlusRange}},
    {G::kVariantDeclippingArithmetic, "Square", "square", {o, o, o, o}, {nullptr, nullptr, nullptr, nullptr}, {Z, Z, Z, Z}},
    {G::kVariantDeclippingArithmetic, "Root", "root", {o, o, o, o}, {nullptr, nullptr, nullptr, nullptr}, {Z, Z, Z, Z}},
    {G::kVariantDeclippingArithmetic, "NatLog", "natural log", {o, o, o, o}, {nullptr, nullptr, nullptr, nullptr}, {Z, Z, Z, Z}},
    {G::kVariantDeclippingArithmetic, "AbsoluteFilter", "absolute", {o, o, o, o}, {nullptr, nullptr, nullptr, nullptr}, {Z, Z, Z, Z}},
    {G::kVariantDeclippingArithmetic, "XOverY", "exp x", {X, o, o, o}, {"exponent", nullptr, nullptr, nullptr}, {Z, Z, Z, Z}},
    {G::kVariantDeclippingArithmetic, "SetAmplitudeRangeToZero", "set ampl.range to 0", {X, X, o, o}, {"min.amplitude", "max.amplitude", nullptr, nullptr}, {Z, Z, Z, Z}},
    {G::kVariantDeclippingArithmetic, "VelocityToEpsilon", "conv. v to epsilon", {X, o, o, o}, {"conversion mode", nullptr, nullptr, nullptr}, {Z, Z, Z, Z}},
    {G::kVariantDeclippingArithmetic, "reciprocal", "reciprocal (1/value)", {o, o, o, o}, {nullptr, nullptr, nullptr, nullptr}, {Z, Z, Z, Z}},
    {G::kVariantDeclippingArithmetic, "unwrapping", "unwrapping", {X, X, o, o}, {"scaling factor", "wrapping value", nullptr, nullptr}, {One, WrapValue, Z, Z}},
    // complex trace-analysis/spectra
    {G::kVariantComplexTraceSpectral, "Envelope", "envelope", {o, o, o, o}, {nullptr, nullptr, nullptr, nullptr}, {Z, Z, Z, Z}, 1, 1},
    {G::kVariantComplexTraceSpectral, "InstantFrequency", "instant.frequency", {X, o, o, o}, {"averaging: ", nullptr, nullptr, nullptr}, {Z, Z, Z, Z}, 1, 0},
    {G::kVariantComplexTraceSpectral, "InstantPhase2Pi", "instant.phase/2Pi", {o, o, o, o}, {nullptr, nullptr, nullptr, nullptr}, {Z, Z, Z, Z}, 1, 0},
    {G::kVariantComplexTraceSpectral, "InstantPhaseCont", "instant.phase/cont.", {o, o, o, o}, {nullptr, nullptr, nullptr, nullptr}, {Z, Z, Z, Z}, 1, 0},
    {G::kVariantComplexTraceSpectral, "TraceSpectrum", "trace-spectrum", {X, X, X, X}, {"start time [{t}]", "end time [{t}]", "taper length [{t}]", "max. frequency [{f}]"}, {StartTimeValue, TraceEndTime, Z, NyquistFrequency}, 1, 0},
    {G::kVariantComplexTraceSpectral, "MovingWindowSpectrum", "mov.window spectrum", {X, X, X, X}, {"window width [{t}]", "every n. sample", "start time (y)", "end time (y)"}, {Z, Z, StartTimeValue, StartPlusRange}, 0, 0},
    {G::kVariantComplexTraceSpectral, "Rotate2Components", "rotate 2 components", {o, o, o, o}, {nullptr, nullptr, nullptr, nullptr}, {Z, Z, Z, Z}},
    {G::kVariantComplexTraceSpectral, "AddRandomNoise", "add random noise", {X, X, o, o}, {"noise percentage (%)", "nominal freqeuncy", nullptr, nullptr}, {Twenty, NominalFrequencyValue, Z, Z}, 0, 0},
    {G::kVariantComplexTraceSpectral, "PhaseSpectrum", "trace phase-spectrum", {X, X, X, X}, {"start time [{t}]", "end time [{t}]", "taper length [{t}]", "max. frequency [{f}]"}, {StartTimeValue, TraceEndTime, Z, NyquistFrequency}, 1, 0},
    {G::kVariantComplexTraceSpectral, "TextureAttribute", "texture attribute", {X, X, X, o}, {"nr. gray levels", "size in samples", "size in traces", ""}, {Eight, NominalPeriodSamples, Z, Z}, 1, 0},
    // 2D-Filter specification
    {G::kVariant2DFilter, "RunAverage", "running average", {X, X, X, o}, {"average traces", "start time [{t}]", "end time [{t}]", nullptr}, {Z, StartTimeValue, TraceEndTime, Z}},
    {G::kVariant2DFilter, "SubAverage", "subtracting average", {X, X, X, o}, {"average traces", "start time [{t}]", "end time [{t}]", "average samples"}, {Z, StartTimeValue, TraceEndTime, Z}},
    {G::kVariant2DFilter, "BackgroundRemoval", "background removal", {X, X, o, o}, {"start time [{t}]", "end time [{t}]", "start distance [{d}]", "end distance [{d}]"}, {StartTimeValue, TraceEndTime, ProfileStartValue, ProfileEndValue}, 1, 1, 1},
    {G::kVariant2DFilter, "Compress", "compress", {X, X, X, X}, {"factor (x-dir.)", "factor (y-dir.)", "start trace", "start sample"}, {Z, Z, One, One}},
    {G::kVariant2DFilter, "Expand", "expand", {X, X, X, o}, {"factor (x-dir.)", "factor (y-dir.)", "keep 0 value(0,1)", nullptr}, {Z, Z, Z, Z}},
    {G::kVariant2DFilter, "StackTraces", "stack traces", {X, X, o, o}, {"nr. of traces", "nr. of tr./ensemble", nullptr, nullptr}, {Z, One, Z, Z}},
    {G::kVariant2DFilter, "SubtractTraces", "subtract traces", {X, o, o, o}, {"nr. of traces", nullptr, nullptr, nullptr}, {One, Z, Z, Z}},
    {G::kVariant2DFilter, "MedianXYFilter", "median xy-filter", {X, X, X, X}, {"nr. of traces(x)", "nr. of samples(y)", "start time [{t}]", "end time [{t}]"}, {One, One, StartTimeValue, TraceEndTime}},
    {G::kVariant2DFilter, "AverageXYFilter", "average xy-filter", {X, X, X, X}, {"nr. of traces(x)", "nr. of samples(y)", "start time [{t}]", "end time [{t}]"}, {One, One, StartTimeValue, TraceEndTime}},
    {G::kVariant2DFilter, "Compress3D", "compress 3D-file", {X, X, X, X}, {"factor (line-dir.)", "factor (line-perp.)", "start trace", "start 2D-line"}, {Z, Z, One, One}},
    {G::kVariant2DFilter, "DilationXYFilter", "dilation xy-filter", {o, o, X, X}, {nullptr, nullptr, "start time [{t}]", "end time [{t}]"}, {One, One, StartTimeValue, TraceEndTime}},
    {G::kVariant2DFilter, "ErosionXYFilter", "erosion xy-filter", {o, o, X, X}, {"nr. of traces(x)", "nr. of samples(y)", "start time [{t}]", "end time [{t}]"}, {One, One, StartTimeValue, TraceEndTime}},
    {G::kVariant2DFilter, "Expand3D", "expand 3D-file", {X, X, o, o}, {"factor (line-dir.)", "factor (line-perp.)", nullptr, nullptr}, {One, One, Z, Z}},
    {G::kVariant2DFilter, "ConstrainBorders", "constrain borders", {X, X, o, o}, {"nr. of traces(x)", "nr. of samples(y)", nullptr, nullptr}, {One, One, Z, Z}},
    {G::kVariant2DFilter, "Average3DFilter", "average 3D-filter", {X, X, X, o}, {"nr. of voxels in time", "nr. of voxels inline", "nr. of voxels crossline", ""}, {One, One, One, Z}},
    // migration/time-depth specification
    {G::kVariantMigrationTimeDepth, "KirchhoffMigration", "Kirchhoff migration", {X, X, X, X}, {"summation width", "velocity {v}", "start time [{t}]", "end time [{t}]"}, {Z, PlotVelocityValue, StartTimeValue, TraceEndTime}, 0, 0},
    {G::kVariantMigrationTimeDepth, "FKMigration", "fk migration (Stolt)", {X, X, X, X}, {"scaling factor", "velocity {v}", "start time [{t}]", "end time [{t}]"}, {One, Z, StartTimeValue, TraceEndTime}, 0, 0},
    {G::kVariantMigrationTimeDepth, "DiffractionStack", "diffraction stack", {X, X, X, X}, {"summation width", "velocity {v}", "start time", "end time"}, {Z, PlotVelocityValue, StartTimeValue, TraceEndTime}, 0, 0},
    {G::kVariantMigrationTimeDepth, "Migration3D", "3D-diffraction stack", {X, X, X, X}, {"summation area [{d}]", "velocity {v}", "start time", "end time"}, {Z, PlotVelocityValue, StartTimeValue, TraceEndTime}, 0, 0},
    {G::kVariantMigrationTimeDepth, "Migration3DKirchhoff", "3D-Kirchh. migration", {X, X, X, X}, {"summation area [{d}]", "velocity {v}", "start time", "end time"}, {Z, PlotVelocityValue, StartTimeValue, TraceEndTime}, 0, 0},
    {G::kVariantMigrationTimeDepth, "FDMigration", "FD-migration", {X, o, X, X}, {"nom.frequ. {f}", "", "start time", "end time"}, {NominalFrequencyValue, Z, StartTimeValue, TraceEndTime}, 0, 0},
    {G::kVariantMigrationTimeDepth, "Kirchhoff2DVelMigration", "Kirchhoff 2D-veloc", {X, o, X, X}, {"summation width", "", "start time", "end time"}, {Z, Z, StartTimeValue, TraceEndTime}, 0, 0},
    {G::kVariantMigrationTimeDepth, "TimeDepthConversion", "timedepth conversion", {X, X, o, o}, {"min.depth [{d}]", "max.depth [{d}]", "velocity {v}", nullptr}, {Z, Z, Z, Z}, 0, 0},
    {G::kVariantMigrationTimeDepth, "Diffraction2DVelMigration", "diffraction 2D-veloc", {X, o, X, X}, {"summation width", "", "start time", "end time"}, {Z, Z, StartTimeValue, TraceEndTime}, 0, 0},
    {G::kVariantMigrationTimeDepth, "Migration3DFK", "3D-fk migration", {X, X, o, o}, {"scaling factor", "velocity {v}", "semblance width [{d}]", "nom.frequ. {f}"}, {One, PlotVelocityValue, Z, NominalFrequencyValue}, 0, 0},
    {G::kVariantMigrationTimeDepth, "Semblance", "semblance", {X, X, X, X}, {"velocity {v}", "width [{d}]", "nom.frequ. {f}", ""}, {PlotVelocityValue, Z, NominalFrequencyValue, Z}, 0, 0},
    {G::kVariantMigrationTimeDepth, "Semblance3D", "3D-semblance", {X, X, X, X}, {"velocity {v}", "width [{d}]", "nom.frequ.{f}", ""}, {PlotVelocityValue, Z, NominalFrequencyValue, Z}, 0, 0},
    {G::kVariantMigrationTimeDepth, "Migration3DKirchhoffVel", "3D-Kirchh. 2D-vel.", {X, o, X, X}, {"summation area [{d}]", "", "start time", "end time"}, {Z, Z, StartTimeValue, TraceEndTime}, 0, 0},
    {G::kVariantMigrationTimeDepth, "TopographicMigration", "topography migration", {X, X, X, X}, {"summation width", "velocity {v}", "start time", "end time"}, {Z, PlotVelocityValue, StartTimeValue, TraceEndTime}, 0, 0},
    {G::kVariantMigrationTimeDepth, "PreStackMigration", "prestack migration", {X, X, X, X}, {"max.depth [{d}]", "velocity {v}", "min.offset [{d}]", "max.offset [{d}]"}, {Z, Z, Z, Z}, 0, 0},
    // signal shaping specification
    {G::kVariantDeconvolutionShaping, "deconvolution", "deconvolution", {X, X, X, X}, {"autocorr.start [{t}]", "autocorr.end [{t}]", "filter length [{t}]", "noise (perc.)"}, {Z, Z, Z, Z}},
    {G::kVariantDeconvolutionShaping, "deconvolutionshaping", "deconvolution/shap.", {X, X, X, X}, {"autocorr.start [{t}]", "autocorr.end [{t}]", "filter length [{t}]", "lag [{t}]"}, {Z, Z, Z, Z}},
    {G::kVariantDeconvolutionShaping, "shaping", "shaping", {X, X, X, o}, {"filter length [{t}]", "time shift [{t}]", "scaling factor", ""}, {Z, Z, One, Z}, -1, -1, 1},
    {G::kVariantDeconvolutionShaping, "ExtractWavelet", "extract wavelet", {X, X, X, X}, {"start ref.time [{t}]", "end ref.time [{t}]", "start ref.distance [{d}]", "end ref.distance [{d}]"}, {StartTimeValue, TraceEndTime, ProfileStartValue, ProfileEndValue}, -1, -1, 1},
    {G::kVariantDeconvolutionShaping, "SpectralWhitening", "spectral whitening", {X, X, X, o}, {"start frequency [{f}]", "end frequency [{f}]", "scaling value", nullptr}, {Z, Z, One, Z}, 1, 1},
    {G::kVariantDeconvolutionShaping, "FirstDerivative", "differentiation", {X, X, o, o}, {"degree of differ.", "norm.(0-yes,1-no)", nullptr, nullptr}, {One, Z, Z, Z}},
    {G::kVariantDeconvolutionShaping, "Integration", "integration", {X, X, o, o}, {"degree of integrat.", "norm.(0-yes,1-no)", nullptr, nullptr}, {One, Z, Z, Z}},
  };
  // clang-format on
}

// Compares whole strings with upper and lower case kept apart. A caption misspelt in one of the
// lists simply never matches, without any error.
bool OneOf(const std::string& s, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (s == n) return true;
  return false;
}

// Each block ties a set of controls to the captions of the steps that show them. Control names
// have to be unique over all panes, because FindOptionControl returns the first match. Option
// numbers need to be distinct only among controls that serve the same step, so different panes use
// the same numbers freely.
std::vector<TOptionPane> BuildPanes() {
  using K = TOptionKind;
  // Start is the position of the item chosen at first, counted from 0. No call below passes it, so
  // each radio group begins with its first item.
  auto radio = [](std::string name, std::string caption, std::vector<std::string> items, int option,
                  int start = 0) {
    TOptionControl c;
    c.Name = std::move(name);
    c.Caption = std::move(caption);
    c.Kind = K::Radio;
    c.Items = std::move(items);
    c.Option = option;
    c.Start = start;
    return c;
  };
  // A box with bit -1 has an option number to itself. The boxes that share one number pass a bit
  // of their own.
  auto check = [](std::string name, std::string caption, int option, bool start, int bit = -1) {
    TOptionControl c;
    c.Name = std::move(name);
    c.Caption = std::move(caption);
    c.Kind = K::Check;
    c.Option = option;
    c.Start = start ? 1 : 0;
    c.Bit = bit;
    return c;
  };
  // The last four arguments are all plain integers in the order option, start, minimum, maximum.
  // Swapped ones still compile, so check a new call against this order.
  auto spin = [](std::string name, std::string caption, int option, int start, int min, int max) {
    TOptionControl c;
    c.Name = std::move(name);
    c.Caption = std::move(caption);
    c.Kind = K::Spin;
    c.Option = option;
    c.Start = start;
    c.Min = min;
    c.Max = max;
    return c;
  };
  std::vector<TOptionPane> panes;
  {
    TOptionPane p{"BandpassfrequencyPanel", "", {}, {"bandpassfrequency"}};
    auto type = radio("BandpassfrequencyRadioGroup", "type",
                      {"cos-taper", "cos**2-taper", "butterworth", "high/low butter."}, 1);
    type.Preview = type.Rerun = true;
    type.Hint = "specifies the type of the bandpassfilter";
    auto order = spin("BandpassfrequencyOrder", "order", 2, 1, 1, 6);
    order.Preview = true;
    order.Hint = "specify the order of the filter";
    auto padding = check("BandpassfrequencyExpandTime", "zero padding", 5, true);
    padding.Hint = "if activated zeros will be inlcuded in order to prevent aliasing in time domain";
    // The controls are copied into the pane here, so flags and hints must be set before this line;
    // a later change to the local variable would not reach the dialog.
    p.Controls = {type, order, padding};
    panes.push_back(p);
  }
  {
    TOptionPane p{"CrosscorrelationGroupBox", "", {}, {"crosscorrelation"}};
    auto freq = check("CrosscorrelationWorkInFrequencyDomain", "work in frequ.dom.", 2, true);
    // Here the option numbers do not follow the order of creation: keeping the reference trace is
    // option 1 and the frequency domain option 2. The line choice of this step in RadioGroupSpecOf
    // therefore uses 3.
    freq.Preview = true;
    auto keep = check("CrosscorrelationKeepCorTrace", "keep ref.trace", 1, false);
    keep.Hint =
        "if activated the reference trace for the crosscorrelation will be kept within the filtered datafile";
    p.Controls = {keep, freq};
    panes.push_back(p);
  }
  {
    TOptionPane p{"ResamplingGroupBox", "working range", {}, {"resampling"}};
    auto range = radio("ResamplingGroupBoxRadio", "working range", {"time", "frequency"}, 1);
    range.Hint = "specify whether the resamping is done within the timerange or within the frequency range";
    p.Controls = {range};
    panes.push_back(p);
  }
  {
    TOptionPane p{"SpectrumSpikesGroupBox", "calculation type", {}, {"spectrum spikes"}};
    p.Controls = {radio("SpectrumSpikesRadio", "calculation type", {"normalization", "no normalizat."}, 1)};
    panes.push_back(p);
  }
  {
    // Three steps share this pane, so a change to its range of 1 to 100 or to its option number
    // touches them all.
    TOptionPane p{"TraceSpectrumResamplingPane",
                  "",
                  {},
                  {"trace-spectrum", "trace phase-spectrum", "mov.window spectrum"}};
    auto factor = spin("TraceSpectrumResampling", "frequency resampling: ", 1, 1, 1, 100);
    factor.Hint = "enter a factor for the resampling of the resulting frequency axis";
    p.Controls = {factor};
    panes.push_back(p);
  }
  {
    // "mov.window spectrum" shows this pane as well as the one above. The box takes option 2
    // because the resampling factor already holds 1 for the same step.
    TOptionPane p{"MovSpectrumEachTracePane", "", {}, {"mov.window spectrum"}};
    auto each = check("MovSpectrumEachTrace", "apply on each trace separately", 2, false);
    each.Hint = "if activated the moving spectrum is anlysis will be done for each trace separately";
    p.Controls = {each};
    panes.push_back(p);
  }
  {
    TOptionPane p{"RandomNoiseGroupBox", "noise type", {}, {"add random noise"}};
    p.Controls = {
        radio("RandomNoiseRadio", "noise type", {"white", "normal", "exponential", "self-similar"}, 1)};
    panes.push_back(p);
  }
  {
    TOptionPane p{"TextureAttributeGroupBox", "texture attribute", {}, {"texture attribute"}};
    // The four directions are separate boxes with options 5 to 8, so they can be combined freely;
    // horizontal and vertical are on at first.
    p.Controls = {radio("TextureAttributeRadioGroup", "",
                        {"uniformity", "entropy", "local homogeneity", "local dissimilarity"}, 1),
                  check("TextureAttributeHorizontal", "horizontal", 5, true),
                  check("TextureAttributeVertical", "vertical", 6, true),
                  check("TextureAttribute45Degree", "45 degree", 7, false),
                  check("TextureAttribute135Degree", "135 degree", 8, false)};
    panes.push_back(p);
  }
  {
    TOptionPane p{"DekoGroupBox", "deconvolution", {}, {"deconvolution/shap."}};
    auto type = radio("DekoRadioGroup", "",
                      {"0 lag spike", "spiking", "any signal", "zero phase", "min. phase", "predictive"}, 1);
    // Offset is set for this radio group alone, so its option value must not be read in the same
    // way as that of the other groups without looking at how Offset is applied.
    type.Offset = 1;
    p.Controls = {type, check("DekoCheckBox1", "filter spectrum", 2, false),
                  check("DekoCheckBox2", "mean autocorr.", 3, false),
                  spin("DekoRuns", "runs: ", 4, 1, 1, 99)};
    panes.push_back(p);
  }
  {
    TOptionPane p{"SpectralWhiteningGroupBox", "spectral whitening", {}, {"spectral whitening"}};
    auto mode = radio("SpectralWhiteningRadioGroup", "", {"add derivatives", "norm frequ.bands"}, 5);
    mode.Preview = true;
    p.Controls = {mode};
    panes.push_back(p);
  }
  {
    TOptionPane p{
        "TaperGroupBox", "taper width in samples", {}, {"background removal", "subtracting average"}};
    // The limits are the range of a signed 16-bit number, so negative widths can be entered here.
    // Both tapers start at 0 and use options 2 and 3, as option 1 belongs to the radio group of
    // both steps.
    auto start = spin("StartTaperWidthValue", "for start", 2, 0, -32768, 32767);
    auto end = spin("EndTaperWidthValue", "for end", 3, 0, -32768, 32767);
    start.Hint = end.Hint = "enter the number of samples for tapering the time start and end of the filter";
    p.Controls = {start, end};
    panes.push_back(p);
  }
  {
    TOptionPane p{"CompressGroupBox", "compress", {}, {"compress"}};
    p.Controls = {radio("CompressRadioGroup", "", {"fix profile length", "fix traceincrement"}, 5)};
    panes.push_back(p);
  }
  {
    TOptionPane p{
        "DilationErosionFilterSize", "filter size", {}, {"dilation xy-filter", "erosion xy-filter"}};
    p.Controls = {radio("DilationErosionFilterSizeRadio", "",
                        {"3*3 disk/li.", "3*3 disk", "3*3 square", "5*5 disk", "5*5 square", "7*7 disk"}, 1)};
    panes.push_back(p);
  }
  {
    // "topography migration" gets this pane too, through its name in OptionPanesOfStep and not
    // through the list of steps. Renaming the pane would drop it there, and its options 5 and 2
    // have to stay clear of those in the topography pane.
    TOptionPane p{"KirchhoffmigrationBox", "migration", {}, {"Kirchhoff migration", "diffraction stack"}};
    auto adapt = check("KirchhoffMigrationAdaptSummationWidth", "adapt width ", 5, false);
    adapt.Hint = "if active the summation width will be automaticall adaptated to the traveltimes";
    // \xB0 is the degree sign as a single byte of the Windows Western code page, not UTF-8. The
    // closing bracket ends the escape; a digit or a letter from a to f right after it would be
    // read as part of the number.
    auto angle = spin("KirchhoffMigrationAdaptMaxAngleEdit", "max.angle(\xB0)  ->time", 2, 45, 0, 90);
    angle.Hint = "Enter the max. angle in degrees for the summation.";
    p.Controls = {adapt, angle};
    panes.push_back(p);
  }
  {
    // The radio group of these two steps already holds the source of the velocity model, so the
    // choice between whole profile and line parts has its own pane, as option 1 next to option 2.
    TOptionPane p{
        "MigrationDataType1", "data subdivision", {}, {"Kirchhoff 2D-veloc", "diffraction 2D-veloc"}};
    p.Controls = {radio("MigrationDataType1Radio", "", {"whole profile", "line parts"}, 1)};
    panes.push_back(p);
  }
  {
    TOptionPane p{"TimeDepthConversionGroupBox", "time depth conv.", {}, {"timedepth conversion"}};
    auto type = radio("TimeDepthConversionRadioBox", "", {"2D-velocity", "const.velocity"}, 3);
    type.Rerun = true;
    p.Controls = {type};
    panes.push_back(p);
  }
  {
    TOptionPane p{"Migration3DFKGroupBox", "", {}, {"3D-fk migration"}};
    auto type = radio("Migration3DFKRadio", "", {"no", "semblance"}, 2);
    type.Rerun = true;
    p.Controls = {type};
    panes.push_back(p);
  }
  {
    // Both semblance steps use option 1 for the choice in RadioGroupSpecOf, so the controls here
    // take 2 and 4.
    TOptionPane p{"SemblanceGroupBox", "", {}, {"semblance", "3D-semblance"}};
    p.Controls = {radio("SemblanceBox1", "", {"no", "envelope"}, 2),
                  check("SemblanceBox2", "norm to 1", 4, true)};
    panes.push_back(p);
  }
  {
    // The step also shows the pane "KirchhoffmigrationBox", whose controls use options 5 and 2,
    // and its line choice uses 1. That leaves 4 and 6 for the two groups here.
    TOptionPane p{"TopographicMigrationGroupBox", "topogr.migration", {}, {"topography migration"}};
    p.Controls = {radio("TopographicMigrationGroupBox1", "based on",
                        {"altitudes/file", "depths/file", "altitudes/header", "depths/header"}, 4),
                  radio("TopographicMigrationGroupBox2", "use coordinates from",
                        {"fileheader co.", "traceheader co."}, 6)};
    panes.push_back(p);
  }
  {
    // The three boxes Kirchhoff, smooth and semblance share option 5 and are told apart by bits 0,
    // 1 and 2; a further box of that kind needs a new bit, not a new option. The other controls
    // use options 1, 3, 4, 6, 7 and 8, and option 2 is left to the velocity source in
    // RadioGroupSpecOf.
    TOptionPane p{"PrestackMigrationBox", "prestack migration", {}, {"prestack migration"}};
    p.Controls = {
        check("PrestackMigrationKirchhoff", "Kirchhoff", 5, true, 0),
        check("PrestackMigrationSmooth", "smooth", 5, true, 1),
        check("PreStackMigrationSemblance", "semblance", 5, false, 2),
        radio("PrestackMigrationTraveltimes", "traveltimes",
              {"const.velocity", "2D-velocity", "curved ray fast", "curved ray slow"}, 1),
        radio("PrestackMigrationOffset", "offset restriction", {"offset1", "offset2", "offset 1 and 2"}, 4),
        radio("PrestackMigrationType", "type", {"depth migration", "time migration"}, 3),
        radio("PrestackMigrationTopography", "topography",
              {"no", "altitudes/file", "dephts/file", "altitudes/header", "depths/header"}, 8),
        check("PrestackMigrationAdaptSummationWidth", "adapt width ", 6, false),
        spin("PrestackMigrationAdaptMaxAngleEdit", "max.angle(\xB0)  ->time", 7, 45, 0, 90)};
    panes.push_back(p);
  }
  return panes;
}

} // namespace

// Built on the first call and not changed afterwards. The row pointers that the lookups return
// therefore stay valid until the program ends, and nobody has to free them.
const std::vector<TFilterStepRow>& FilterStepCatalogue() {
  static const std::vector<TFilterStepRow> rows = BuildCatalogue();
  return rows;
}

// Returns null for a caption that no row has, including the empty one that stands for no checked
// step, so callers have to test the result. Of two rows with the same caption the second could not
// be reached.
const TFilterStepRow* FindFilterStep(const std::string& caption) {
  for (const TFilterStepRow& row : FilterStepCatalogue())
    if (caption == row.Caption) return &row;
  return nullptr;
}

// Keeps the order of the catalogue, and an unused group gives an empty list. The pointers lead
// into the static table, not to copies.
std::vector<const TFilterStepRow*> FilterStepsOfGroup(TFilterDialogVariantIndex group) {
  std::vector<const TFilterStepRow*> rows;
  for (const TFilterStepRow& row : FilterStepCatalogue())
    if (row.Group == group) rows.push_back(&row);
  return rows;
}

// Fills in the units in force at the time of the call: with "ns" as time unit, "start time [{t}]"
// becomes "start time [ns]". After a change of units the labels have to be expanded again. A null
// label gives an empty string.
std::string ExpandFieldLabel(const char* text) {
  std::string s = text ? text : "";
  // Pointers to the live strings, so a unit is read only when its token is looked for.
  const std::pair<const char*, const std::string*> units[] = {{"{t}", &Header.TimeDimension},
                                                              {"{f}", &Header.FrequencyDimension},
                                                              {"{v}", &Settings.VelocityDimension},
                                                              {"{d}", &Header.DistanceDimension}};
  for (const auto& [token, unit] : units) {
    // The search goes on behind the inserted unit, so a unit that contained its own token could
    // not keep the loop running forever. The replacement removes exactly three characters, so a
    // new token must have that length too.
    for (std::size_t at = s.find(token); at != std::string::npos; at = s.find(token, at + unit->size()))
      s.replace(at, 3, *unit);
  }
  return s;
}

// Tells by caption alone whether a step belongs to this list; an unknown or empty caption gives
// false. A new step is left out until its caption is added here.
bool IsTraceRangeStep(const std::string& c) {
  return OneOf(c, {"meanfilter", "medianfilter", "bandpassfrequency", "bandpassbutterworth",
                   "filter/timedependent", "notchfilter/frequ.", "deconvolution", "subtract-mean(dewow)",
                   "subtract-DC-shift", "multiplication", "mov.window spectrum"});
}

// Chooses how the spin buttons change a field; fields count from 1 here. The tests run from top to
// bottom and the first match decides, so a caption placed in two lists follows the upper one.
TSpinStep SpinStepOf(const std::string& c, int field) {
  using S = TSpinStep;
  // These steps count in ones in all their fields, whichever field is asked for.
  if (OneOf(c, {"meanfilter", "medianfilter", "instant.frequency", "compress", "compress 3D-file", "expand",
                "stack traces", "subtract traces", "walsh bandpass", "texture attribute"}))
    return S::Count;
  if (OneOf(c, {"bandpassfrequency",
                "bandpassbutterworth",
                "notchfilter/frequ.",
                "filter/timedependent",
                "declipping/max.value",
                "declipping/plateau",
                "declipping/threshold",
                "unwrapping",
                "addition",
                "multiplication",
                "exp x",
                "background removal",
                "fk migration (Stolt)",
                "3D-fk migration",
                "Kirchhoff migration",
                "diffraction stack",
                "3D-diffraction stack",
                "3D-Kirchh. migration",
                "3D-Kirchh. 2D-vel.",
                "subtract-mean(dewow)",
                "subtract-DC-shift",
                "trace-spectrum",
                "trace phase-spectrum",
                "spectral whitening",
                "set ampl.range to 0",
                "semblance",
                "3D-semblance",
                "resampling",
                "deconvolution",
                "deconvolution/shap.",
                "autocorrelation",
                "add random noise",
                "topography migration",
                "shaping",
                "extract wavelet"}))
    return S::Proportional;
  // The rule follows the labels of the row: fields 1 and 2 are times and change in proportion,
  // field 3 is a trace number and counts in ones, and field 4 is unused.
  if (c == "crosscorrelation") return field <= 2 ? S::Proportional : field == 3 ? S::Count : S::None;
  // Field 2, "every n. sample", doubles and halves; the window width and both times go up and down
  // by 1.
  if (c == "mov.window spectrum") return field == 2 ? S::Double : S::Count;
  // Field 1 is a number of traces and counts in ones, fields 2 and 3 are times, and field 4 does
  // not move.
  if (OneOf(c, {"running average", "subtracting average"}))
    return field == 1 ? S::Count : field <= 3 ? S::Proportional : S::None;
  // The first two fields are whole numbers of traces, samples or spikes, so they count in ones;
  // fields 3 and 4 change by a fifth.
  if (OneOf(c, {"median xy-filter", "average xy-filter", "dilation xy-filter", "erosion xy-filter",
                "constrain borders", "spectrum spikes"}))
    return field <= 2 ? S::Count : S::Proportional;
  // A caption that is in none of the lists ends here, and SpinValue then returns the value
  // unchanged.
  return S::None;
}

// Works out the new value without any limits: a count of 0 goes down to -1, so a lower bound has
// to be kept by the caller.
float SpinValue(TSpinStep step, float value, bool up) {
  switch (step) {
  case TSpinStep::Count:
    return up ? value + 1 : value - 1;
  case TSpinStep::Proportional:
    // Up and down do not cancel out: 100 goes up to 120, and from there down to 96. A value of 0
    // stays 0, so such a field has to be typed in first, and a negative value moves away from zero
    // on up.
    return up ? value + value * 0.2f : value - value * 0.2f;
  case TSpinStep::Double:
    // Doubling and halving do cancel out: 8 goes to 16 and back to 8. Zero stays zero here too.
    return up ? value * 2 : value * 0.5f;
  case TSpinStep::None:
    break;
  }
  return value;
}

// Gives the shared radio group its items, its caption and the option number it uses, then a flag
// and the name of the pane that belongs to it. The option number has to differ from those of the
// controls the step shows in its panes, and the pane name has to match one in BuildPanes exactly;
// it is empty where the step has no such pane.
TRadioGroupSpec RadioGroupSpecOf(const std::string& c) {
  // Both lists serve several steps. The choice is kept as a position in the list, so changing the
  // order of the items changes what a stored choice means.
  const std::vector<std::string> lines = {"whole profile", "line parts"};
  const std::vector<std::string> velocity = {"CMP-analysis", "hyperb.adapt.", "rasterfile mean",
                                             "rasterfile layer"};
  if (OneOf(c, {"3D-diffraction stack", "3D-Kirchh. migration"}))
    return {{"3D-hyperb.", "sum over x-y"}, "", 1, false, ""};
  if (OneOf(c, {"semblance", "3D-semblance"}))
    return {{"semblance", "unnorm.corr."}, "", 1, false, "SemblanceGroupBox"};
  if (c == "timedepth conversion")
    return {velocity, "2D-velocity model", 2, true, "TimeDepthConversionGroupBox"};
  if (OneOf(c, {"Kirchhoff 2D-veloc", "diffraction 2D-veloc"}))
    return {velocity, "2D-velocity model", 2, false, "MigrationDataType1"};
  if (c == "prestack migration") return {velocity, "2D-velocity model", 2, false, "PrestackMigrationBox"};
  if (c == "topography migration")
    return {lines, "line specification", 1, false, "TopographicMigrationGroupBox"};
  // The last two sources differ from the common list, so positions 2 and 3 mean one-dimensional
  // models here and raster files in the other steps.
  if (c == "3D-Kirchh. 2D-vel.")
    return {
        {"CMP-analysis", "hyperb.adapt.", "CMP-1D-model", "hyp.1D-model"}, "2D-velocity model", 2, true, ""};
  // Without "rasterfile mean" the item "rasterfile layer" moves to position 2, while the common
  // list has it at 3. A position must therefore not be carried over from one step to another.
  if (c == "FD-migration")
    return {{"CMP-analysis", "hyperb.adapt.", "rasterfile layer"}, "2D-velocity model", 2, true, ""};
  // The only group with five items; "external trace" is the last, at position 4 counted from 0.
  // The taper pane uses options 2 and 3, which leaves 1 for this choice.
  if (c == "background removal")
    return {{"whole line", "line parts", "distancerange", "dist.range only", "external trace"},
            "range specification",
            1,
            false,
            "TaperGroupBox"};
  if (c == "subtracting average")
    return {{"mean1", "mean2", "median"}, "averaging", 1, false, "TaperGroupBox"};
  if (OneOf(c, {"Kirchhoff migration", "diffraction stack"}))
    return {lines, "line specification", 1, false, "KirchhoffmigrationBox"};
  if (c == "fk migration (Stolt)") return {lines, "line specification", 1, false, ""};
  // Uses option 3, as the two boxes in its pane already hold 1 and 2; the other steps with a line
  // choice use 1.
  if (c == "crosscorrelation") return {lines, "line specification", 3, false, "CrosscorrelationGroupBox"};
  // A step without a shared radio group gets an empty spec, so an empty list of items is the sign
  // to look for.
  return {};
}

// Built once like the catalogue, so pointers to panes and controls stay valid for the rest of the
// run.
const std::vector<TOptionPane>& FilterOptionPanes() {
  static const std::vector<TOptionPane> panes = BuildPanes();
  return panes;
}

// Searches all panes, not just those of the current step, and returns null for an unknown name.
// The shared radio group has no entry here; it is described by RadioGroupSpecOf.
const TOptionControl* FindOptionControl(const std::string& name) {
  for (const TOptionPane& pane : FilterOptionPanes())
    for (const TOptionControl& control : pane.Controls)
      if (control.Name == name) return &control;
  return nullptr;
}

// Returns the panes in the order of BuildPanes. A step can have several, as "mov.window spectrum"
// has two, and a step without options gets an empty list. For "topography migration" the box
// "KirchhoffmigrationBox" is added after its own one.
std::vector<const TOptionPane*> OptionPanesOfStep(const std::string& caption) {
  std::vector<const TOptionPane*> panes;
  for (const TOptionPane& pane : FilterOptionPanes())
    if (std::find(pane.Steps.begin(), pane.Steps.end(), caption) != pane.Steps.end()) panes.push_back(&pane);
  // "topography migration" shows the box "migration" with its own box.
  if (caption == "topography migration")
    for (const TOptionPane& pane : FilterOptionPanes())
      if (pane.Name == "KirchhoffmigrationBox") panes.push_back(&pane);
  return panes;
}
