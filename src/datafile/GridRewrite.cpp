/*
 * Rewrites whole profiles through a scratch file that replaces its target once the pass is
 * complete. Resampling reads the source's parameter file into the global Header, loads all old
 * traces into memory, picks one old sample for each new grid point and then stores the new grid in
 * Header and ProfileRange for the target's parameter file. The geometry rewrite passes over one
 * file twice, first to measure the leading ensemble and then to copy the records. Both use the
 * shared TraceIo buffers, so a record must be used before the next one is read.
 */
#include "datafile/GridRewrite.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "platform/SystemMemory.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

namespace {

bool OpenInput(platform::TBinaryFile& file, const std::string& name) {
  file.Assign(name);
  const bool opened = file.OpenRead(TraceRecordLength());
  file.IOResult();
  if (!opened) platform::ShowError("error during opening inputdatafile " + name);
  return opened;
}

bool CreateOutput(platform::TBinaryFile& file, const std::string& scratch, const std::string& shownName) {
  file.Assign(scratch);
  const bool created = file.Create(TraceRecordLength());
  file.IOResult();
  if (!created) platform::ShowError("error during opening outputdatafile " + shownName);
  return created;
}

// Closes the finished scratch file and puts it in place of target, or
// removes it when the pass did not complete.
bool FinishScratch(platform::TBinaryFile& out, const std::string& scratch, const std::string& target,
                   bool complete) {
  out.Close();
  // IOResult stands first in the condition so that it is also collected after a failed pass. An
  // error while closing makes a finished pass incomplete, which keeps the target from being
  // replaced.
  complete = out.IOResult() == 0 && complete;
  if (!complete) {
    std::remove(scratch.c_str());
    return false;
  }
  if (!platform::CommitScratchFile(scratch, target)) {
    platform::ShowError("error during writing data " + target);
    return false;
  }
  return true;
}

bool IncrementsUsable(double traceIncrement, double timeIncrement) {
  // The negated comparison refuses NaN along with zero and negative values; a test for <= 0 would
  // let NaN through.
  if (!(traceIncrement > 0)) {
    platform::ShowError("traceincrement <= 0");
    return false;
  }
  if (!(timeIncrement > 0)) {
    platform::ShowError("timeincrement <= 0");
    return false;
  }
  return true;
}

// The old profile in memory: samples [trace][sample] from 1, and the trace
// headers of traces 1..n at [0..n-1].
struct TOldProfile {
  int Traces = 0;
  int Samples = 0;
  std::vector<float> Values;
  std::vector<TTraceHeaderRecord> Headers;
  float At(int trace, int sample) const {
    // Rows are Samples + 1 long; row 0 and column 0 are padding that allows indexes from 1. With
    // Samples = 4, At(2, 3) reads element 2 * 5 + 3 = 13.
    return Values[static_cast<std::size_t>(trace) * static_cast<std::size_t>(Samples + 1) +
                  static_cast<std::size_t>(sample)];
  }
};

bool AllocateOldProfile(TOldProfile& old) {
  const auto cells = static_cast<std::uint64_t>(old.Traces + 1) * static_cast<std::uint64_t>(old.Samples + 1);
  const auto bytes =
      cells * sizeof(float) + static_cast<std::uint64_t>(old.Traces) * sizeof(TTraceHeaderRecord);
  try {
    // Throwing here sends a refused size through the same cleanup as a failed allocation, so both
    // vectors end empty and one message is shown.
    if (!platform::FitsInPhysicalMemory(bytes)) throw std::bad_alloc();
    old.Values.assign(static_cast<std::size_t>(cells), 0.0f);
    old.Headers.resize(static_cast<std::size_t>(old.Traces));
  } catch (const std::bad_alloc&) {
    old.Values = {};
    old.Headers = {};
    platform::ShowError("out of memory");
    return false;
  }
  return true;
}

// Takes its counts from Header, so it must run after the source's parameter file is read and
// before the new counts are stored there.
bool LoadOldProfile(const std::string& source, TOldProfile& old) {
  old.Traces = std::max(Header.TraceCount, 0);
  old.Samples = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  platform::TBinaryFile in;
  if (!OpenInput(in, source)) return false;
  if (!AllocateOldProfile(old)) return false;
  const float* samples = TraceIo.TraceSamples.data();
  for (int i = 1; i <= old.Traces; ++i) {
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), old.Samples);
    if (TraceReadCutShort(source, i)) return false;
    std::copy(samples + 1, samples + 1 + old.Samples,
              old.Values.begin() + static_cast<std::ptrdiff_t>(i) * (old.Samples + 1) + 1);
    old.Headers[static_cast<std::size_t>(i - 1)] = TraceIo.TraceHeader();
  }
  return true;
}

// 1-based index of the old grid point at or before start + (n - 1) step,
// limited to 1..count.
int OldGridIndex(double start, double oldStart, double oldStep, double step, int n, int count) {
  // With old start 0, old step 0.5, new start 1, step 0.2 and n = 3, this is 2 + 0.4 / 0.5 = 2.8;
  // truncated to 2, plus 1, it gives old point 3, which lies at 1.0 for the wanted 1.4. Positions
  // before the old grid give 1 and positions behind it give count, so the edge values are repeated
  // there.
  const long double position = (start - oldStart) / oldStep + (n - 1) * step / oldStep;
  return static_cast<int>(std::clamp<std::int64_t>(platform::Trunc32(position) + 1LL, 1, std::max(count, 1)));
}

// Header's start time and increments and ProfileRange.ProfileStart must still describe the old
// grid here; the caller replaces them after this returns.
bool WriteResampledTraces(const TOldProfile& old, const std::string& target, int nTr, int nS, double x0,
                          double t0, double dx, double dt) {
  const std::string scratch = platform::UniqueScratchName(target);
  platform::TBinaryFile out;
  if (!CreateOutput(out, scratch, target)) return false;
  std::vector<int> oldSample(static_cast<std::size_t>(nS) + 1);
  for (int s = 1; s <= nS; ++s)
    oldSample[static_cast<std::size_t>(s)] =
        OldGridIndex(t0, Header.StartTime, Header.TimeIncrement, dt, s, old.Samples);
  std::vector<float> samples(static_cast<std::size_t>(nS) + 1, 0.0f);
  const int length = TraceRecordLength();
  bool complete = true;
  for (int k = 1; k <= nTr && complete; ++k) {
    // On a finer grid several new traces share one old trace and its header: with equal starts,
    // old step 1 and dx 0.5, k = 1..4 give i = 1, 1, 2, 2.
    const int i = OldGridIndex(x0, ProfileRange.ProfileStart, Header.TraceIncrement, dx, k, old.Traces);
    for (int s = 1; s <= nS; ++s)
      samples[static_cast<std::size_t>(s)] = old.At(i, oldSample[static_cast<std::size_t>(s)]);
    TraceIo.TraceHeader() = old.Headers[static_cast<std::size_t>(i - 1)];
    // The record now holds nS samples.
    TraceIo.TraceHeader().SampleCount = nS;
    WriteTraceRecord(out, samples.data(), TraceIo.TraceHeaderRecord, nS, target, length,
                     TraceIo.TraceWriteFailed);
    complete = !TraceIo.TraceWriteFailed;
  }
  return FinishScratch(out, scratch, target, complete);
}

bool GridArgumentsUsable(std::int32_t nTr, std::int16_t nS, double dx, double dt) {
  if (nTr < 1) {
    platform::ShowError("number of traces <= 0");
    return false;
  }
  if (nS < 1) {
    platform::ShowError("number of samples <= 0");
    return false;
  }
  return IncrementsUsable(dx, dt);
}

// The eight geometry values that later ensembles take over.
struct TTraceGeometry {
  double Distance, TimeCollect, ShotX, ShotY, ShotZ, ReceiverX, ReceiverY, ReceiverZ;
};

// The values are filled in by position and all members are double, so a changed order in the
// struct would still compile but swap coordinates.
TTraceGeometry GeometryOf(const TTraceHeaderRecord& h) {
  return {h.Distance, h.TimeCollect, h.ShotX, h.ShotY, h.ShotZ, h.ReceiverX, h.ReceiverY, h.ReceiverZ};
}

void ApplyGeometry(TTraceHeaderRecord& h, const TTraceGeometry& g) {
  h.Distance = g.Distance;
  h.TimeCollect = g.TimeCollect;
  h.ShotX = g.ShotX;
  h.ShotY = g.ShotY;
  h.ShotZ = g.ShotZ;
  h.ReceiverX = g.ReceiverX;
  h.ReceiverY = g.ReceiverY;
  h.ReceiverZ = g.ReceiverZ;
}

// Asks for strictly more free space than the input's size, because the copy exists together with
// the original until it replaces it. An unknown amount of free space or a negative size counts as
// not enough.
bool EnoughSpaceForCopy(platform::TBinaryFile& in) {
  if (!Settings.CheckDiskSpace) return true;
  const std::int64_t size = in.SizeBytes();
  in.IOResult();
  const auto free = platform::FreeSpaceBytes(in.Name());
  if (free && size >= 0 && *free > static_cast<std::uint64_t>(size)) return true;
  platform::ShowError("not enough space on disk");
  return false;
}

// Traces in the run of equal `EnsembleNumber` at the start of the file; 0
// when the file ends early (after the message).
std::int64_t FirstEnsembleSize(platform::TBinaryFile& in, int ns) {
  // Ensemble numbers 7, 7, 7, 8 give 3 after four records have been read, so the file position is
  // then behind the run and the caller has to seek back. A later return of the same number is not
  // counted.
  std::int64_t n = 0;
  std::int32_t first = 0;
  for (std::int64_t t = 1; t <= Header.TraceCount; ++t) {
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), ns);
    if (TraceReadCutShort(in.Name(), t)) return 0;
    if (t == 1) first = TraceIo.TraceHeader().EnsembleNumber;
    if (TraceIo.TraceHeader().EnsembleNumber != first) break;
    ++n;
  }
  return n;
}

bool WriteRepeatedGeometry(platform::TBinaryFile& in, platform::TBinaryFile& out, std::int64_t n, int ns) {
  std::vector<TTraceGeometry> first(static_cast<std::size_t>(n));
  const int length = TraceRecordLength();
  for (std::int64_t k = 0; k < Header.TraceCount; ++k) {
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), ns);
    if (TraceReadCutShort(in.Name(), k + 1)) return false;
    TTraceHeaderRecord& h = TraceIo.TraceHeader();
    // The first n traces are remembered and written unchanged. With n = 3, zero-based trace 7
    // takes entry 7 % 3 = 1, the geometry of the second trace. An n of 0 comes only with a trace
    // count of 0 or less, where the loop does not run and k % n is not evaluated.
    if (k < n)
      first[static_cast<std::size_t>(k)] = GeometryOf(h);
    else
      ApplyGeometry(h, first[static_cast<std::size_t>(k % n)]);
    WriteTraceRecord(out, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, ns, out.Name(), length,
                     TraceIo.TraceWriteFailed);
    if (TraceIo.TraceWriteFailed) return false;
  }
  return true;
}

} // namespace

bool ResampleProfileToGrid(const std::string& source, const std::string& target, std::int32_t newTraceCount,
                           float newStartPosition, float newStartTime, float newTraceIncrement,
                           float newTimeIncrement, std::int16_t newSampleCount) {
  if (platform::SamePath(source, target)) {
    platform::ShowError("input and output file are identical - " + target);
    return false;
  }
  if (!GridArgumentsUsable(newTraceCount, newSampleCount, newTraceIncrement, newTimeIncrement)) return false;
  if (!ReadParameterFileOf(source)) return false;
  if (!IncrementsUsable(Header.TraceIncrement, Header.TimeIncrement)) return false;
  SetProjectDriveOf(target);
  TOldProfile old;
  if (!LoadOldProfile(source, old)) return false;
  // The counts change only now, because loading needed the old ones. They are saved so that a
  // failed write can put them back.
  HeaderState.SavedTraces = Header.TraceCount;
  HeaderState.SavedSamples = Header.SamplesPerTrace;
  Header.SamplesPerTrace = newSampleCount;
  Header.TraceCount = newTraceCount;
  if (!WriteResampledTraces(old, target, newTraceCount, newSampleCount, newStartPosition, newStartTime,
                            newTraceIncrement, newTimeIncrement)) {
    // The header describes the source again.
    Header.SamplesPerTrace = HeaderState.SavedSamples;
    Header.TraceCount = HeaderState.SavedTraces;
    return false;
  }
  Header.OutputParameterFileName = ParameterFileNameOf(target);
  Header.TraceIncrement = newTraceIncrement;
  Header.TimeIncrement = newTimeIncrement;
  // The time range spans all samples, while the profile end lies one increment less than the trace
  // count behind the start: 500 samples at 0.2 give 100, and 101 traces at 0.1 from 0 end at 10.
  Header.TimeRange = static_cast<float>(newSampleCount) * newTimeIncrement;
  Header.StartTime = newStartTime;
  ProfileRange.ProfileStart = newStartPosition;
  ProfileRange.ProfileEnd =
      static_cast<double>(newStartPosition) + static_cast<double>(newTraceCount - 1) * newTraceIncrement;
  SetProfileCoordinateRange(ProfileRange.ProfileStart, ProfileRange.ProfileEnd);
  return WriteFileHeaderRecord(false);
}

void RepeatFirstEnsembleGeometry(const std::string& dataFile, bool& failed) {
  // Set first so that each early return reports a failure; the last statement alone can clear it.
  failed = true;
  platform::TBinaryFile in;
  in.Assign(dataFile);
  const bool opened = in.OpenRead(TraceRecordLength());
  in.IOResult();
  if (opened && !EnoughSpaceForCopy(in)) return;
  if (!opened) {
    platform::ShowError("error during opening inputdatafile " + dataFile);
    return;
  }
  const std::string original = platform::ResolveExisting(dataFile);
  const std::string scratch = platform::UniqueScratchName(original);
  TraceIo.OutputDataFileName = scratch;
  platform::TBinaryFile out;
  if (!CreateOutput(out, scratch, dataFile)) return;
  const int ns = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  const std::int64_t n = FirstEnsembleSize(in, ns);
  Seek64(in, 0);
  in.IOResult();
  // An n of 0 with traces declared means that the measuring pass could not read a record, so
  // nothing is copied. A profile without traces passes and is rewritten without records.
  const bool complete = (n > 0 || Header.TraceCount <= 0) && WriteRepeatedGeometry(in, out, n, ns);
  // The input is the file about to be replaced, so it is closed before the scratch file takes its
  // place.
  in.Close();
  in.IOResult();
  failed = !FinishScratch(out, scratch, original, complete);
}
