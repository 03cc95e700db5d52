/*
 * Re-reads a slot's header, steps the active amplitude scale and fetches one sample of one trace.
 * The functions work through shared globals: Header supplies the record layout and most scales,
 * PlotSettings decides which scale is active, and TraceIo receives the trace. Header must
 * therefore already describe the data file before a sample is read from it.
 */
#include "datafile/SlotHeader.h"

#include "base/NumericRoutines.h"
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/PlotSettings.h"
#include "platform/BinaryFile.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cstdint>

void LoadFileHeaderOfSlot(int slot) { ReadHeaderOfDataFileKeepDisplay(slot); }

void StepPlotScale(float step) {
  if (Header.PlotMode != "Wigglemode") {
    float& scale = PlotSettings.TraceNormalize ? PlotSettings.PlotScaleNorm : Header.PlotScale;
    scale = scale + step * scale;
    return;
  }
  if (!PlotSettings.TraceNormalize) {
    Header.WiggleScale = Header.WiggleScale + step * Header.WiggleScale;
    return;
  }
  // In 64 bits: a norm from a header or a spin box at the int's limit
  // stepped once more saturates instead of overflowing.
  std::int64_t n = Header.WiggleScaleNorm;
  // A norm of 2 stepped by 0.1 would round from 2.2 back to 2, so the smallest norms move by the
  // step's sign; 10 becomes 11.
  if (n > 2)
    n = platform::Round(static_cast<double>(n) * step + static_cast<double>(n));
  else
    n = n + SignOf(step);
  Header.WiggleScaleNorm = static_cast<std::int32_t>(n < 1 ? 1 : std::min<std::int64_t>(n, INT32_MAX));
}

bool ReadTraceSampleAndDistance(const std::string& dataFile, std::int32_t trace, std::int32_t sample,
                                double& distance, float& amplitude) {
  distance = 0;
  amplitude = 0;
  if (trace < 1 || sample < 1 || sample > Header.SamplesPerTrace || sample > kMaxSamples) return false;
  platform::TBinaryFile file(dataFile);
  const int length = TraceRecordLength();
  if (length <= 0 || !file.OpenRead(length)) return false;
  // The size counts trace records, so it equals the number of the last trace.
  if (trace > FileSize64(file)) return false;
  Seek64(file, trace - 1);
  if (file.IOResult() != 0) return false;
  ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
  if (TraceIo.TraceReadShort) return false;
  distance = TraceIo.TraceHeader().Distance;
  amplitude = TraceIo.TraceSamples[static_cast<std::size_t>(sample)];
  return true;
}
