/*
 * Walks the traces of a data file in order and keeps each comment marker whose text carries a file
 * extension, together with its one-based trace number, until the list is full or a record cannot
 * be read whole.
 */
#include "geometry/CameraImages.h"

#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "platform/BinaryFile.h"

#include <algorithm>

std::vector<TCameraMarker> CollectCameraMarkers(const std::string& dataFile) {
  std::vector<TCameraMarker> markers;
  platform::TBinaryFile file(dataFile);
  if (dataFile.empty() || !file.OpenRead(TraceRecordLength())) {
    file.IOResult();
    return markers;
  }
  const int samples = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  for (std::int32_t t = 1; t <= Header.TraceCount && markers.size() < kMaxCameraMarkers; ++t) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), samples);
    if (TraceIo.TraceReadShort) break;
    const int marker = TraceIo.TraceHeader().Marker;
    // Values up to 100 carry no comment text, so the lookup starts at 101.
    if (marker <= 100) continue;
    std::string text;
    ReadCommentMarkerText(text, marker);
    if (ExtractUpperExtension(text).empty()) continue;
    markers.push_back({text, t});
  }
  file.Close();
  return markers;
}
