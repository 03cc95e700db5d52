/*
 * Scans a profile trace by trace for a receiver coordinate and stops at the first non-zero x or y.
 */
#include "analysis2d/Picks3D.h"

#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "platform/BinaryFile.h"

#include <algorithm>
#include <vector>

bool ReceiverGeometryAllZeroOf(const std::string& dataFile) {
  if (!ReadParameterFileOf(dataFile)) return true;
  platform::TBinaryFile file(dataFile);
  if (!file.OpenRead(TraceRecordLength())) {
    file.IOResult();
    return true;
  }
  const int samples = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  std::vector<float> buffer(static_cast<std::size_t>(samples) + 1);
  for (std::int32_t t = 1; t <= Header.TraceCount; ++t) {
    ReadTraceRecord(file, buffer.data(), samples);
    // A short read ends the scan, so only the traces read completely decide: three zero traces and
    // then a cut-off fourth give true.
    if (TraceIo.TraceReadShort) break;
    const TTraceHeaderRecord& h = TraceIo.TraceHeader();
    if (h.ReceiverX != 0 || h.ReceiverY != 0) return false;
  }
  return true;
}
