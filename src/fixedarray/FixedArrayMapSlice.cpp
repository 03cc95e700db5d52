#include "fixedarray/FixedArrayMapSlice.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "fixedarray/FixedArrayState.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

bool ComputeFixedArrayMapSlice(bool totalTime, std::int32_t slicePosition, std::int32_t smoothing,
                               std::int32_t firstScan, std::int32_t lastScan,
                               std::vector<TFixedArrayMapSample>& samples,
                               const std::function<void(std::int32_t scan, std::int32_t last)>& progress) {
  samples.clear();
  const auto& f = FixedArray;
  const std::int32_t lines = f.FixedArrayLineCount;
  if (lines < 2) return true;
  SaveHeaderState();
  struct TRestore {
    ~TRestore() { RestoreHeaderState(); }
  } restore;
  const std::string& first = f.FixedArrayLineFiles[1];
  if (!ReadParameterFileOf(first)) return false;
  const double dt = Header.TimeIncrement;
  if (!(dt > 0)) {
    platform::ShowError("timeincrement <= 0 for file " + first);
    return false;
  }
  double start = 0, end = Header.TimeRange;
  if (!totalTime) {
    // With smoothing 4, dt 0.5 and a set that starts at 0, slice 3 runs from 4 * 2 * 0.5 = 4 to 6.
    start = f.SliceSetStartTime + static_cast<double>(smoothing) * (slicePosition - 1) * dt;
    end = start + static_cast<double>(smoothing) * dt;
  }
  const std::int32_t ns = std::clamp(Header.SamplesPerTrace, 1, kMaxSamples);
  // Times become 1-based sample numbers: with a header start of 0 and dt 0.5, times 4 to 6 give
  // samples 8 to 12. Both ends count, so neighbouring slices share their edge sample.
  std::int32_t from = std::clamp(platform::Round32((start - Header.StartTime) / dt), 1, ns);
  const std::int32_t to = std::clamp(platform::Round32((end - Header.StartTime) / dt), 1, ns);
  // A reversed window shrinks to one sample, which keeps the divisor to - from + 1 at 1 or more.
  from = std::min(from, to);
  const std::int32_t traces = std::max(Header.TraceCount, 1);
  firstScan = std::clamp(firstScan, 1, traces);
  lastScan = std::clamp(lastScan, firstScan, traces);
  const std::int64_t length = TraceRecordLength();
  // Every line is read in step, one trace per scan: all files stay open.
  std::vector<std::unique_ptr<platform::TBinaryFile>> files;
  for (std::int32_t l = 1; l <= lines; ++l) {
    const std::string& name = f.FixedArrayLineFiles[static_cast<std::size_t>(l)];
    auto file = std::make_unique<platform::TBinaryFile>(name);
    if (!file->OpenRead(length) || !file->SeekBytes((firstScan - 1) * length)) {
      platform::ShowError("error during reading file " + name);
      return false;
    }
    file->UseBlockBuffer(std::max<std::int64_t>(length, 1 << 16));
    files.push_back(std::move(file));
  }
  samples.reserve(static_cast<std::size_t>(lastScan - firstScan + 1) * static_cast<std::size_t>(lines));
  for (std::int32_t scan = firstScan; scan <= lastScan; ++scan) {
    for (std::int32_t l = 0; l < lines; ++l) {
      ReadTraceRecord(*files[static_cast<std::size_t>(l)], TraceIo.TraceSamples.data(), ns);
      if (TraceIo.TraceReadShort) {
        platform::ShowError("error during reading file " + f.FixedArrayLineFiles[static_cast<std::size_t>(l + 1)]);
        return false;
      }
      double sum = 0;
      for (std::int32_t i = from; i <= to; ++i)
        sum += std::fabs(TraceIo.TraceSamples[static_cast<std::size_t>(i)]);
      // This refers to the shared trace header, which the next read overwrites, so the position is
      // copied out now.
      const auto& h = TraceIo.TraceHeader();
      samples.push_back({h.ReceiverX, h.ReceiverY, static_cast<float>(sum / (to - from + 1))});
    }
    // Scans are counted from the first one shown: starting at scan 51, the first call comes at
    // scan 150.
    if (progress && (scan - firstScan + 1) % 100 == 0) progress(scan, lastScan);
  }
  return true;
}
