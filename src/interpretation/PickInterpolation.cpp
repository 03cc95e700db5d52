/*
 * Puts picks on a straight line in time, either strictly between two picks or, for a single pick,
 * at its time along the whole line. The ends are settled first; then each chosen trace is read
 * into the shared TraceIo, and its pick is built from the header and samples lying there. The
 * checks on the ends and the opening of the data file come before any pick is added or taken out.
 */
#include "interpretation/PickInterpolation.h"

#include "datafile/File64.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "interpretation/CmpSortedPicks.h"
#include "model/HeaderGlobals.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace {

struct TEnd {
  double Time = 0;
  double Distance = 0;
  std::int32_t Trace = 0;
};

// An end on the display: on the CMP-sorted display at the first sorted
// trace of the pick's trace (trace 0 when the display holds none of it).
TEnd EndOf(const TPickRecord& p, bool cmp) {
  if (!cmp) return {p.Time, p.Distance, p.TraceNo};
  TEnd e{p.Time, p.Distance, 0};
  e.Trace = FindFirstTraceOfCmp(p.TraceNo, e.Distance);
  return e;
}

// Samples count from 1. A time before the first sample takes sample 1, one past the end takes the
// last sample, and without a positive time increment sample 1 is used.
float SampleAtTime(double time) {
  const std::int32_t ns = std::clamp(Header.SamplesPerTrace, 1, kMaxSamples);
  std::int32_t s = 1;
  if (Header.TimeIncrement > 0)
    s = platform::Round32Plus((time - Header.StartTime) / Header.TimeIncrement, 1);
  return TraceIo.TraceSamples[static_cast<std::size_t>(std::clamp(s, 1, ns))];
}

// Works on the trace that TraceIo holds, so trace k must have been read just before. With a
// profile start of 5 and a trace increment of 0.5, trace 3 lies at distance 6.
TPickRecord PickOnTrace(std::int32_t k, double time, const TPickInterpolationRequest& q) {
  const TTraceHeaderRecord& h = TraceIo.TraceHeader();
  TPickRecord p{};
  p.Time = time;
  p.Distance = ProfileRange.ProfileStart + (k - 1) * static_cast<double>(Header.TraceIncrement);
  p.TraceNo = k;
  if (q.CmpDisplay && CmpSortedPicks.Shown) {
    p.TraceNo = DataTraceOfSortedTrace(k);
    p.Distance = CmpDataTraceDistance(p.TraceNo);
  }
  p.ShotX = h.ShotX;
  p.ShotY = h.ShotY;
  p.ShotZ = h.ShotZ;
  p.RecX = h.ReceiverX;
  p.RecY = h.ReceiverY;
  p.RecZ = h.ReceiverZ;
  p.Amplitude = SampleAtTime(time);
  p.Velocity = q.Velocity;
  p.Code = q.Code;
  p.ShotNo = q.LineTag;
  return p;
}

} // namespace

std::int32_t InterpolatePicksBetween(const TPickInterpolationRequest& q, std::int32_t& count,
                                     TotalLineGraphRecord& picks) {
  count = UsablePickCount(picks, count);
  if (q.First <= 0 || q.First > count || q.Second > count) return 0;
  const std::int32_t step = std::max(1, q.Step);
  const bool cmp = q.CmpDisplay && CmpSortedPicks.Shown;
  TEnd e = EndOf(PickAt(picks, q.First), cmp);
  TEnd s;
  const bool single = q.First == 1 || q.Second < 1;
  if (single) {
    s = {e.Time, ProfileRange.ProfileStart, 1};
    e = {e.Time, ProfileRange.ProfileEnd, Header.TraceCount};
  } else {
    s = EndOf(PickAt(picks, q.Second), cmp);
    if (s.Trace == 0 || e.Trace == 0) return 0;
  }
  if (s.Distance > e.Distance) {
    std::swap(s.Distance, e.Distance);
    std::swap(s.Time, e.Time);
  }
  const std::int32_t m = single ? 0 : 1;
  // Two end picks keep their own traces, so ends on traces 10 and 11 leave nothing to fill, while
  // 10 and 12 leave trace 11.
  if (e.Trace - m < s.Trace + m) return 0;

  platform::TBinaryFile file;
  file.Assign(q.DataFileName);
  const bool opened = file.OpenRead(TraceRecordLength());
  file.IOResult();
  if (!opened) return 0;
  TPickRecord endPick{};
  const bool moveEnd = !single && q.MoveEndPick && q.First == count;
  // The end pick is taken out only after the file has opened, so a failed open leaves the picks as
  // they were.
  if (moveEnd) {
    endPick = PickAt(picks, count);
    picks.LineGraphValues.erase(picks.LineGraphValues.begin() + (count - 1));
    --count;
  }
  const std::int32_t before = count;
  bool full = false;
  // A line of one trace has both ends on trace 1; the span of 1 avoids a division by zero.
  const double span = e.Trace != s.Trace ? static_cast<double>(e.Trace - s.Trace) : 1.0;
  for (std::int32_t k = std::max(1, s.Trace + m); k <= std::min(Header.TraceCount, e.Trace - m); ++k) {
    if (k % step != 0) continue;
    if (count >= kMaxPicksPerSet) {
      full = true;
      break;
    }
    Seek64(file, k - 1);
    file.IOResult();
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), std::clamp(Header.SamplesPerTrace, 0, kMaxSamples));
    if (TraceIo.TraceReadShort) break;
    // Ends at trace 10, time 20 and trace 14, time 28 give 22, 24 and 26 on traces 11 to 13; with
    // step 2 only trace 12 gets a pick.
    const double time = s.Time + (e.Time - s.Time) * (k - s.Trace) / span;
    AppendPick(picks, count, PickOnTrace(k, time, q));
  }
  file.Close();
  file.IOResult();
  const std::int32_t added = count - before;
  if (moveEnd && !full) AppendPick(picks, count, endPick);
  return added;
}
