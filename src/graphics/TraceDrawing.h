// The per-trace primitives with which every profile image is drawn: the
// display preparation of the current trace (display-only filters, static
// shifts, normalisation and decimation into `DisplayTraceSamples`), the
// mapping of an amplitude to one of the 128 palette colours, the three ways
// of drawing a trace on a canvas (point-mode cells, wiggle line, wiggle
// fill) and the colour bar. None of them reads files: they work on the
// current trace record, the header globals and the plot settings.
// Canvas drawing paints colour index c with element c + 1 of the active
// colour tables.
#pragma once
#include "graphics/Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kDisplayBufferSize = 65537;
inline constexpr int kTraceWorkBlocks = 4;

struct TTraceDrawingGlobals {
  // Display-ready samples of the current trace; element i is the i-th
  // displayed sample (element 0 unused).
  std::vector<float> DisplayTraceSamples = std::vector<float>(kDisplayBufferSize);
  // Four blocks of 65537 values: block k holds the energy-decay factor curve
  // of file slot k (element j for sample j); block 1 also receives the
  // polarisation-angle trace of the 3-component analysis and block 3 its
  // display copy.
  std::vector<float> TraceWorkBuffer = std::vector<float>(kTraceWorkBlocks * kDisplayBufferSize);
  // Mean absolute amplitude of the profile of file slots 1..4 (index 0
  // unused).
  std::array<float, 5> ProfileMeanAbsAmplitude{};
  // Divisor of the last trace normalisation (0 without normalisation).
  float DisplayNormMaximum = 0;
};

inline TTraceDrawingGlobals TraceDrawing;

// Element 0 of block k (1..4; others give block 1) of TraceWorkBuffer.
float* TraceWorkBlock(int k);

// Placement of a trace on a canvas; every drawing primitive takes these.
struct TTracePlacement {
  std::int32_t TraceIndex = 1;  // position within the drawn range, from 1
  std::int32_t TraceOffset = 0; // traces before the drawn range
  std::int32_t Decimation = 1;  // recorded samples per displayed sample
  float ActXStart = 0;          // distance at the left edge of the data area
  float PlotYMin = 0;           // time at the top of the data area
  float ProfileStart = 0;
  float StartTime = 0;
  float TraceIncrement = 0;
  float TimeIncrement = 0;
  float XPerPixel = 1;
  float YPerPixel = 1;
  std::int32_t MarginTop = 0;
  std::int32_t MarginLeft = 0;
  std::int32_t AreaWidth = 0;
  std::int32_t AreaHeight = 0;
  bool FlipVertical = false;
};

// The 3-component colours are on (analysis and its "colored" option).
bool ThreeComponentColorsOn();

// The colour of entry e (0..256) of the active colour tables.
TColor PaletteEntryColor(int e);

// ColorIndex := colour index (ColorIndexBase .. + 127) of
// DisplayTraceSamples[SampleIndex + FirstSample - 1]; with UseRange and
// Max > Min the range gives the index, otherwise the plot scale and zero
// level of the profile.
void SampleToColorIndex(std::int32_t& SampleIndex, std::int32_t& ColorIndex, std::int32_t& FirstSample,
                        float Min, float Max, bool UseRange);
// The same mapping for a given value (map, export and 3D windows).
void AmplitudeToColorIndex(std::int32_t& ColorIndex, bool UseRange, float Value, float Min, float Max);

// The mapping of SampleToColorIndex with what stays the same over a trace
// (options, zero level, scale, the values it reads) taken once, for the
// loops that map every sample of a prepared trace. Make it after the
// trace's display preparation, which sets the normalisation divisor.
class TColorIndexMap {
public:
  // threeComponent: the values and scale of the 3-component colours.
  TColorIndexMap(float Min, float Max, bool UseRange, bool threeComponent = ThreeComponentColorsOn());

  // The index of displayed element e (SampleIndex + FirstSample - 1).
  std::int32_t OfElement(std::int64_t e) const { return Of(ValueAt(e)); }
  // The index of value v, with the background rule for the value 0.
  std::int32_t Of(float v) const {
    std::int32_t index = Clamped(v);
    if (FZeroInBackground) {
      if (index == FBase) index = FBase + 1;
      if (v == 0) index = FBase;
    }
    return index;
  }
  // The index of value v before the background rule.
  std::int32_t Clamped(float v) const {
    if (FByRange) return Clamped<TMode::Range>(v);
    if (FNormalised) return Clamped<TMode::Normalised>(v);
    return Clamped<TMode::Scale>(v);
  }
  // store(e, index) for the displayed elements first..last, the mode of the
  // mapping chosen once for them all.
  template <class TStore> void ForElements(std::int64_t first, std::int64_t last, TStore&& store) const {
    if (FByRange)
      Run<TMode::Range>(first, last, store);
    else if (FNormalised)
      Run<TMode::Normalised>(first, last, store);
    else
      Run<TMode::Scale>(first, last, store);
  }
  float ValueAt(std::int64_t e) const { return e < 0 || e >= kDisplayBufferSize ? 0.0f : FValues[e]; }

  // Round (halves to even) of t limited to |t| <= 10000, 0 for not a
  // number; done in double, where every such value rounds exactly.
  static std::int64_t RoundLimited(double t) {
    // Written as selects, so that the per-sample loops run without jumps.
    t = t == t ? t : 0.0;
    t = t < -10000.0 ? -10000.0 : t;
    t = t > 10000.0 ? 10000.0 : t;
    // Adding 1.5 * 2^52 leaves no fraction bits: the sum is rounded to the
    // nearest integer, halves to even, as the rounding mode does.
    constexpr double kShift = 6755399441055744.0;
    return static_cast<std::int64_t>((t + kShift) - kShift);
  }

private:
  enum class TMode { Range, Normalised, Scale };
  template <TMode M> std::int32_t Clamped(float v) const {
    const double x = v;
    std::int64_t raw = 0;
    if constexpr (M == TMode::Range) {
      raw = RoundLimited((x - FMin) / FRangeWidth * 128.0);
    } else if constexpr (M == TMode::Normalised) {
      raw = RoundLimited((x - FZero) * FScaleNorm * 64.0) + 64 + FBase;
    } else {
      // Division by 32 rounding towards minus infinity: the arithmetic shift.
      raw = (RoundLimited((x - FZero) * FPlotScale) >> 5) + 64 + FBase;
    }
    return static_cast<std::int32_t>(raw < FBase ? FBase : raw > FBase + 127 ? FBase + 127 : raw);
  }
  template <TMode M, class TStore> void Run(std::int64_t first, std::int64_t last, TStore& store) const {
    for (std::int64_t e = first; e <= last; ++e) {
      const float v = ValueAt(e);
      std::int32_t index = Clamped<M>(v);
      if (FZeroInBackground) {
        if (index == FBase) index = FBase + 1;
        if (v == 0) index = FBase;
      }
      store(e, index);
    }
  }

  const float* FValues = nullptr;
  double FZero = 0, FMin = 0, FRangeWidth = 0, FScaleNorm = 0, FPlotScale = 0;
  std::int32_t FBase = 0;
  bool FByRange = false, FNormalised = false, FZeroInBackground = false;
};

void DrawColorBar(TCanvas& canvas, TColor BackColor, int X, int Y, int Width, int Height,
                  const std::string& Title);
void DrawPointModeTrace(TCanvas& canvas, std::int32_t FirstSample, std::int32_t SampleCount,
                        const TTracePlacement& p, std::int32_t CellWidth, std::int32_t CellHeight);
void DrawWiggleTraceLine(TCanvas& canvas, std::int32_t FirstSample, std::int32_t SampleCount,
                         const TTracePlacement& p);
// The second argument is scratch only; its value is not used.
void DrawWiggleTraceFill(TCanvas& canvas, std::int32_t Reserved, std::int32_t FirstSample,
                         std::int32_t SampleCount, const TTracePlacement& p);

// Turns TraceSamples of trace TraceNumber of file slot Slot (1..4, others
// give 1) into DisplayTraceSamples for the samples FirstSample..LastSample.
void ApplyDisplayFiltersToTrace(std::int32_t FirstSample, std::int32_t LastSample, std::int32_t Decimation,
                                std::int32_t Slot, float Position, std::int32_t TraceNumber);
// The same window, shift and decimation for the polarisation-angle trace in
// block Block (1 or 2) of TraceWorkBuffer, written to block Block + 2.
void PrepareThreeComponentColorTrace(std::int32_t FirstSample, std::int32_t LastSample,
                                     std::int32_t Decimation, std::int32_t Slot, float Position,
                                     std::int32_t Block);
// TraceSamples[1..65000] and DisplayTraceSamples[1..65000] := 0.
void ClearTraceBuffers();
