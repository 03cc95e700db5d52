/*
 * Walks the trace records of a data file and copies header fields into arrays, or searches them
 * for the nearest trace or the distance range. Most array loaders go through ReadHeaderField,
 * which hands each trace header to a small store function; the searches run their own loops.
 * Record length, trace count and sample format come from the header globals, so these must
 * describe the file before it is opened; some loaders read its parameter file first, the others
 * rely on the caller. Every read passes through the shared TraceIo buffer and replaces the trace
 * held there.
 */
#include "datafile/TraceHeaderArrays.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/PlotSettings.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "platform/SystemMemory.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// A record length of 0 or less is refused before the file is touched. The I/O status is fetched
// and dropped; only the result of OpenRead counts.
bool OpenDataFile(platform::TBinaryFile& file, const std::string& dataFile, std::int64_t recordLength) {
  file.Assign(dataFile);
  const bool opened = recordLength > 0 && file.OpenRead(recordLength);
  file.IOResult();
  return opened;
}

// Whether trace i has a place in an array of `size` entries.
bool Stored(std::int64_t i, std::size_t size) {
  // Traces count from 1 and entries from 0, so trace i belongs in entry i - 1.
  return i < kMaxTraceDistances && static_cast<std::size_t>(i - 1) < size;
}

// Reads the next trace (its first `samples` samples converted); false
// (after the message) when it was cut short.
bool ReadNext(platform::TBinaryFile& file, std::int32_t samples, std::int64_t trace) {
  ReadTraceRecord(file, TraceIo.TraceSamples.data(), samples);
  return !TraceReadCutShort(file.Name(), trace);
}

// Only the headers are wanted: the samples of the last trace alone are
// converted, which leaves the trace buffer as reading every trace whole
// would.
template <typename Store>
bool ReadHeaderField(platform::TBinaryFile& file, std::int32_t count, std::int32_t samples, Store store) {
  // The walk starts at the first record wherever the caller left the file, and rewinds again at
  // the end, also after a short trace.
  Seek64(file, 0);
  file.IOResult();
  bool whole = true;
  // The 64-bit counter can pass a count at the 32-bit limit without overflowing.
  for (std::int64_t i = 1; i <= count; ++i) {
    // With count 3 and samples 512 the three reads convert 0, 0 and 512 samples.
    if (!ReadNext(file, i == count ? samples : 0, i)) {
      whole = false;
      break;
    }
    // Runs only for a trace read whole, so after a cut-short file the entries stored before the
    // break stay filled.
    store(i, TraceIo.TraceHeader());
  }
  Seek64(file, 0);
  file.IOResult();
  return whole;
}

// The record length is handed back even when the file cannot be opened; the distances then keep
// their former values.
void FillPrimaryDistances(const std::string& dataFile, std::int32_t& recordLength) {
  recordLength = TraceRecordLength();
  platform::TBinaryFile file;
  if (!OpenDataFile(file, dataFile, recordLength)) return;
  // Every record is read: in blocks, not a system call per record.
  file.UseBlockBuffer(1 << 20);
  ReadTraceDistances(file, TraceHeaderArrays.PrimaryTraceDistances, Header.TraceCount,
                     Header.SamplesPerTrace);
}

// Allocates n zeroed values into each array; false (all emptied, message
// shown) when they do not fit.
bool AllocateCoordinateArrays(std::vector<std::vector<double>*> arrays, std::int32_t n) {
  // Computed in 64 bits: six arrays of 1,000,000 values ask for 48,000,000 bytes.
  const auto bytes = static_cast<std::uint64_t>(n) * sizeof(double) * arrays.size();
  try {
    // Throwing here sends a request that is too large down the same path as a failed allocation.
    if (!platform::FitsInPhysicalMemory(bytes)) throw std::bad_alloc();
    for (auto* a : arrays)
      a->assign(static_cast<std::size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    for (auto* a : arrays)
      *a = {};
    platform::ShowError("out of memory");
    return false;
  }
  return true;
}

} // namespace

// Traces beyond the span are read but not stored, so the result still covers all count traces.
bool ReadTraceDistances(platform::TBinaryFile& file, std::span<float> distances, std::int32_t count,
                        std::int32_t samples) {
  return ReadHeaderField(file, count, samples, [&](std::int64_t i, const TTraceHeaderRecord& h) {
    if (Stored(i, distances.size()))
      distances[static_cast<std::size_t>(i - 1)] = static_cast<float>(h.Distance);
  });
}

// The two spans may differ in length; each is checked on its own, and a trace can be stored in one
// but not in the other.
bool ReadTraceDistancesAndMarkers(platform::TBinaryFile& file, std::span<float> distances,
                                  std::span<std::int16_t> markers, std::int32_t count, std::int32_t samples) {
  return ReadHeaderField(file, count, samples, [&](std::int64_t i, const TTraceHeaderRecord& h) {
    if (Stored(i, distances.size()))
      distances[static_cast<std::size_t>(i - 1)] = static_cast<float>(h.Distance);
    if (Stored(i, markers.size())) markers[static_cast<std::size_t>(i - 1)] = h.Marker;
  });
}

// On an empty name or an unreadable parameter file, recordLength and the distances stay as they
// were.
void LoadPrimaryTraceDistances(std::int32_t& recordLength) {
  // A copy, so the name stays fixed while the parameter file is read into the header globals.
  const std::string dataFile = Header.DataFileNames[1];
  if (dataFile.empty()) return;
  if (!ReadParameterFileOf(dataFile)) return;
  FillPrimaryDistances(dataFile, recordLength);
}

// Unlike LoadPrimaryTraceDistances this does not read the parameter file, so Header must already
// fit dataFile. The distances replace those of the primary file whichever file is named.
void LoadTraceDistancesOfFile(std::int32_t& recordLength, const std::string& dataFile) {
  FillPrimaryDistances(dataFile, recordLength);
}

void ReadTraceGainsOfPrimaryFile() {
  auto& gains = TraceHeaderArrays.PrimaryTraceGains;
  // The array only grows. Entries past the current trace count, and all old entries when the file
  // does not open, keep their earlier gains.
  if (Header.TraceCount > 0 && gains.size() < static_cast<std::size_t>(Header.TraceCount))
    gains.resize(static_cast<std::size_t>(Header.TraceCount), 0.0f);
  platform::TBinaryFile file;
  if (!OpenDataFile(file, Header.DataFileNames[1], TraceRecordLength())) return;
  ReadHeaderField(file, Header.TraceCount, HeaderState.SavedSamples,
                  [&](std::int64_t i, const TTraceHeaderRecord& h) {
                    if (static_cast<std::size_t>(i - 1) < gains.size())
                      gains[static_cast<std::size_t>(i - 1)] = h.Gain;
                  });
}

void ReadTraceHeaderIntegerArray(const std::string& dataFile) {
  auto& values = TraceHeaderArrays.TraceHeaderIntegers;
  // Sized and zeroed before the file is opened: after a failure the array still has one entry per
  // trace, with 0 for those not read.
  values.assign(static_cast<std::size_t>(std::max(Header.TraceCount, 0)), 0);
  platform::TBinaryFile file;
  if (!OpenDataFile(file, dataFile, TraceRecordLength())) return;
  ReadHeaderField(file, Header.TraceCount, Header.SamplesPerTrace,
                  [&](std::int64_t i, const TTraceHeaderRecord& h) {
                    values[static_cast<std::size_t>(i - 1)] = h.FieldRecordNumber;
                  });
}

void ReadTraceHeaderCoordinateArrays(const std::string& dataFile, std::vector<double>& shotX,
                                     std::vector<double>& shotY, std::vector<double>& shotZ,
                                     std::vector<double>& receiverX, std::vector<double>& receiverY,
                                     std::vector<double>& receiverZ, bool& failed) {
  // Set first, so that every early return reports failure; it is cleared only after the last trace
  // was read whole.
  failed = true;
  std::vector<std::vector<double>*> arrays{&shotX, &shotY, &shotZ, &receiverX, &receiverY, &receiverZ};
  for (auto* a : arrays)
    *a = {};
  // Must come before opening and allocating, since the record length and the trace count are taken
  // from the header it fills.
  if (!ReadParameterFileOf(dataFile)) return;
  platform::TBinaryFile file;
  if (!OpenDataFile(file, dataFile, TraceRecordLength())) return;
  if (!AllocateCoordinateArrays(arrays, std::max(Header.TraceCount, 0))) return;
  const bool whole = ReadHeaderField(file, Header.TraceCount, HeaderState.SavedSamples,
                                     [&](std::int64_t i, const TTraceHeaderRecord& h) {
                                       const auto k = static_cast<std::size_t>(i - 1);
                                       shotX[k] = h.ShotX;
                                       shotY[k] = h.ShotY;
                                       shotZ[k] = h.ShotZ;
                                       receiverX[k] = h.ReceiverX;
                                       receiverY[k] = h.ReceiverY;
                                       receiverZ[k] = h.ReceiverZ;
                                     });
  // All or nothing: a partly filled set would look like traces standing at coordinate 0.
  if (!whole) {
    for (auto* a : arrays)
      *a = {};
    return;
  }
  failed = false;
}

void ReadTraceHeaderCollectionTimes(const std::string& dataFile, std::vector<double>& times,
                                    std::vector<std::int32_t>& components, bool& failed) {
  failed = true;
  times.clear();
  components.clear();
  if (!ReadParameterFileOf(dataFile)) return;
  platform::TBinaryFile file;
  if (!OpenDataFile(file, dataFile, TraceRecordLength())) return;
  if (!AllocateCoordinateArrays({&times}, std::max(Header.TraceCount, 0))) return;
  // Both arrays get the same length, so one index serves a trace's time and its component.
  components.assign(times.size(), 0);
  const bool whole = ReadHeaderField(file, Header.TraceCount, HeaderState.SavedSamples,
                                     [&](std::int64_t i, const TTraceHeaderRecord& h) {
                                       const auto k = static_cast<std::size_t>(i - 1);
                                       times[k] = h.TimeCollect;
                                       components[k] = h.FieldRecordNumber;
                                     });
  if (!whole) {
    times.clear();
    components.clear();
    return;
  }
  failed = false;
}

// Equal distances keep the earlier trace: with 0, 0.5 and 1 and x = 0.75 the result is trace 2 at
// 0.5. If nothing is found, trace is 1 and distance keeps the caller's value.
void FindTraceNearestDistance(std::int32_t& trace, std::span<const float> distances, bool useArray, float x,
                              double& distance, const std::string& dataFile) {
  trace = 1;
  double best = 1e20;
  if (useArray) {
    // The smallest of the three limits keeps the search inside the span, even when the header
    // counts more traces.
    const std::int64_t n = std::min<std::int64_t>(
        {Header.TraceCount, kMaxTraceDistances, static_cast<std::int64_t>(distances.size())});
    for (std::int64_t i = 1; i <= n; ++i) {
      const double d = distances[static_cast<std::size_t>(i - 1)];
      if (std::fabs(d - x) < best) {
        best = std::fabs(d - x);
        trace = static_cast<std::int32_t>(i);
        distance = d;
      }
    }
    return;
  }
  platform::TBinaryFile file;
  if (!OpenDataFile(file, dataFile, TraceRecordLength())) return;
  for (std::int64_t i = 1; i <= Header.TraceCount; ++i) {
    // A short trace ends the search; the nearest one found up to there stands as the result.
    if (!ReadNext(file, Header.SamplesPerTrace, i)) return;
    const double d = TraceIo.TraceHeader().Distance;
    if (std::fabs(d - x) < best) {
      best = std::fabs(d - x);
      trace = static_cast<std::int32_t>(i);
      distance = d;
    }
  }
}

// Nearness is measured in the x-y plane from the receiver coordinates, and the first of several
// equally near traces wins. If the file does not open or holds no trace, trace is 1 and the other
// outputs are left alone.
void FindTraceNearestPoint(std::int32_t receiverSource, std::int32_t& trace, double& distance, double pointX,
                           double pointY, double& receiverX, double& receiverY, const std::string& dataFile) {
  trace = 1;
  double best = 1e20;
  platform::TBinaryFile file;
  if (!OpenDataFile(file, dataFile, TraceRecordLength())) return;
  for (std::int64_t i = 1; i <= Header.TraceCount; ++i) {
    if (!ReadNext(file, Header.SamplesPerTrace, i)) return;
    const TTraceHeaderRecord& h = TraceIo.TraceHeader();
    const double d = std::sqrt((h.ReceiverX - pointX) * (h.ReceiverX - pointX) +
                               (h.ReceiverY - pointY) * (h.ReceiverY - pointY));
    if (d < best) {
      best = d;
      trace = static_cast<std::int32_t>(i);
      distance = h.Distance;
      receiverX = h.ReceiverX;
      receiverY = h.ReceiverY;
    }
  }
}

void GetTraceDistanceRange(const std::string& dataFile, double& minimum, double& maximum, bool& failed) {
  failed = false;
  // An empty name is not a failure, but minimum and maximum are left unset, so the caller needs
  // its own values in them.
  if (dataFile.empty()) return;
  platform::TBinaryFile file;
  if (!OpenDataFile(file, dataFile, TraceRecordLength())) {
    failed = true;
    return;
  }
  minimum = 1e20;
  maximum = -1e20;
  for (std::int64_t i = 1; i <= HeaderState.SavedTraces; ++i) {
    // The range then covers just the traces before the short one and is flagged as failed.
    if (!ReadNext(file, HeaderState.SavedSamples, i)) {
      failed = true;
      return;
    }
    const double d = TraceIo.TraceHeader().Distance;
    minimum = std::min(minimum, d);
    maximum = std::max(maximum, d);
  }
  // Without a trace the range would be the search's start values.
  if (HeaderState.SavedTraces <= 0) {
    failed = true;
    return;
  }
  // Both ends are 0 only if every distance is 0. The plot is then switched away from header
  // distances; a constant distance other than 0 passes.
  if (maximum == 0 && minimum == 0) {
    PlotSettings.UseTraceHeaderDistances = false;
    failed = true;
    platform::ShowInformation("all traceheader distancies 0 - reset");
  }
}

bool ReadTraceAtDistance(const std::string& dataFile, std::int32_t recordLength, std::int32_t formatCode,
                         std::int32_t traces, std::int32_t sampleCount, double distance, double time,
                         double startDistance, double startTime, double distanceIncrement,
                         double timeIncrement, float* samples) {
  // Samples occupy entries 1 to ns, so the buffer needs room for ns + 1 values. They are zeroed
  // before any check, which leaves a flat trace on early failure.
  const int ns = std::clamp(sampleCount, 0, kMaxSamples);
  std::fill(samples + 1, samples + 1 + ns, 0.0f);
  // Written as a negated comparison so that a NaN increment is refused too, before it is used as a
  // divisor.
  if (!(distanceIncrement > 0)) {
    platform::ShowError("traceincrement <= 0");
    return false;
  }
  if (!(timeIncrement > 0)) {
    platform::ShowError("timeincrement <= 0");
    return false;
  }
  if (traces < 1) return false;
  platform::TBinaryFile file;
  if (!OpenDataFile(file, dataFile, recordLength)) return false;
  // With start 10, increment 0.5 and distance 12 the quotient is 4, which is trace 5. Positions
  // off either end of the line take the first or last trace.
  const std::int64_t nearest =
      static_cast<std::int64_t>(platform::Round32((distance - startDistance) / distanceIncrement)) + 1;
  const std::int64_t index = std::clamp<std::int64_t>(nearest, 1, traces);
  // The caller's trace count may exceed what the file holds, so the record is checked against the
  // file's real size.
  if (index - 1 >= FileSize64(file)) {
    file.IOResult();
    return false;
  }
  Seek64(file, index - 1);
  file.IOResult();
  // ReadTraceRecord takes no format argument, so the caller's code is lent to the header for this
  // one read and put back before either return.
  const std::int32_t savedCode = Header.DataFormatCode;
  Header.DataFormatCode = formatCode;
  ReadTraceRecord(file, samples, ns);
  Header.DataFormatCode = savedCode;
  // A partial trace is wiped again, so false always comes with zeroed samples.
  if (TraceReadCutShort(dataFile, index)) {
    std::fill(samples + 1, samples + 1 + ns, 0.0f);
    return false;
  }
  return true;
}

// The result tells only whether the file opened; after a short trace the remaining coordinates
// stay 0.
bool ReadPrimaryReceiverCoordinates(std::vector<double>& x, std::vector<double>& y) {
  const auto count = static_cast<std::size_t>(std::max<std::int32_t>(Header.TraceCount, 0));
  x.assign(count, 0.0);
  y.assign(count, 0.0);
  platform::TBinaryFile file;
  if (!OpenDataFile(file, Header.DataFileNames[1], TraceRecordLength())) return false;
  ReadHeaderField(file, Header.TraceCount, HeaderState.SavedSamples,
                  [&](std::int64_t i, const TTraceHeaderRecord& h) {
                    const auto k = static_cast<std::size_t>(i - 1);
                    if (k >= count) return;
                    x[k] = h.ReceiverX;
                    y[k] = h.ReceiverY;
                  });
  return true;
}
