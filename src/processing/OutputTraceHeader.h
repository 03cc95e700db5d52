// Three small services of every long processing run: the one-trace preview
// drawn into a small image of a processing dialog while the run goes on
// (with the scales a dialog needs to turn mouse positions back into times
// and amplitudes), the trace header of an output trace, and the three
// heading lines of a run in the processing-status window.
#pragma once
#include "datafile/TraceRecord.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// A small picture of a processing dialog: 32-bit pixels 0xAARRGGBB, rows
// from the top. The dialog shows it in its window and repaints it when
// OnChange runs.
struct TTraceImage {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint32_t> Pixels;
  std::function<void()> OnChange;

  void SetSize(std::int32_t width, std::int32_t height);
  std::uint32_t Pixel(std::int32_t x, std::int32_t y) const;
  void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t color);
  void Fill(std::uint32_t color);
  // One line from (x0, y0) to (x1, y1) in the rules of the system's canvas:
  // the end pixel is not set, so joined segments set every pixel once.
  void LineTo(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::uint32_t color);
  void Changed() const {
    if (OnChange) OnChange();
  }
};

inline constexpr std::uint32_t kColorAqua = 0xFF00FFFFu;
inline constexpr std::uint32_t kColorBlack = 0xFF000000u;

// Scales of one trace image: a dialog turns a mouse position (X, Y) into
// values as x = (X - XOriginPixel) * XUnitsPerPixel + XOriginValue and
// y = (Y - YOriginPixel) * YUnitsPerPixel + YOriginValue. TimeZoom and
// FirstSample belong to the dialog that owns the image; the drawing writes
// the other six.
struct TTraceImageScale {
  double XUnitsPerPixel = 0;
  double YUnitsPerPixel = 0;
  double XOriginValue = 0;
  double YOriginValue = 0;
  double XOriginPixel = 0;
  double YOriginPixel = 0;
  float TimeZoom = 1;
  std::int32_t FirstSample = 1;
};

inline constexpr int kTraceImageSlots = 6;

struct TTracePreviewGlobals {
  // Slots 1..6 at [0..5].
  std::array<TTraceImageScale, kTraceImageSlots> TraceImageScales{};
};

inline TTracePreviewGlobals TracePreview;

// Draws samples 1..count as one curve into image, cleared to aqua first.
// With normalize, maxAbs := the largest |sample| (halved with fromEdge);
// otherwise the given maxAbs sets the amplitude scale. fromEdge draws
// non-negative data from the lower (or left) edge with the whole image for
// the amplitude; horizontal puts time along x. The scales of slot 1..6 are
// recorded; a slot outside that range draws without recording them.
void DrawProcessingTrace(const float* samples, TTraceImage& image, std::int32_t count, float& maxAbs,
                         bool normalize, bool fromEdge, std::int32_t slot, bool horizontal,
                         double timeIncrement, double startTime);

// The header of an output trace: the fields of the current TraceHeader
// from the trace number to the scan direction, then trace number, sample
// count (SamplesPerTrace) and marker set; the spare bytes are left as they are.
void FillOutputHeaderRecord(TTraceHeaderRecord& record, std::int32_t traceNumber, std::int16_t marker);

// The heading of a run in the status memo; with clear the memo is emptied
// and StatusMemoLine reset first. Adds "data-processing: " + StepName,
// "input file: " + DataFileNames[1] and "output file: " + OutputDataFileName,
// and moves StatusMemoLine below them.
void WriteStatusHeaderLines(bool clear);
