/*
 * Joins an upgoing and a downgoing half of each selected trace into one long trace. YoYoSection
 * reads the whole profile, selects traces by shot position and ray midpoint, and has FilterHalf
 * run the fk filter twice through scratch files. JoinTrace then builds each output trace from one
 * trace of either result. Trace numbers from the input index both filtered sections, so the filter
 * must keep the trace count. Failures are reported through args.Cancel, and the output is
 * committed only after the last trace is written.
 */
#include "processing/YoYoSection.h"

#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/FlowList.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "processing/InnerFlows.h"
#include "processing/SectionWork.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct TFiltered {
  TSection Up, Down;
  std::vector<TTraceHeaderRecord> UpHeaders, DownHeaders;
};

// One fk run of the whole profile into the scratch profile; false when it failed.
bool FilterHalf(std::int32_t perPart, std::int32_t side, const std::string& name, TSection& s,
                std::vector<TTraceHeaderRecord>& headers, bool& stop) {
  // The last option chooses the half: the caller passes 3 for the upgoing and 2 for the downgoing
  // run.
  LoadInnerFlow({{.Name = "fk filter-lineparts", .Options = {1, perPart, 0, 0, side}}});
  const std::string data = ProjectScratchFile(name + ".DAT");
  const std::string parameters = ProjectScratchFile(name + ".PAR");
  if (!RunInnerFlow(data, parameters, stop)) return false;
  const bool read = ReadWholeProfile(data, s, headers);
  // The scratch files go whether or not the read worked; the section is already in memory.
  DeleteDataAndHeaderFile(data);
  platform::DeleteFile(parameters);
  if (!read) stop = true;
  return read;
}

// Rounds sqrt(a^2 - s^2) (0 for a negative radicand) into 1..high.
std::int32_t Radius(std::int32_t a, std::int32_t s, std::int32_t high) {
  // Squaring as double avoids 32-bit overflow. The inner max keeps the clamp bounds in order when
  // high is below 1.
  const double q = static_cast<double>(a) * a - static_cast<double>(s) * s;
  const std::int32_t r = platform::Round32(q > 0 ? std::sqrt(q) : 0.0);
  return std::clamp(r, 1, std::max(high, 1));
}

// Puts the upgoing half time-reversed before the joint at n - h and the downgoing half after it,
// both corrected for the shot offset of s samples. With n = 100 and s = 60, h is 30 and the joint
// 70; u[80] has radius 53 and lands at 17, while d[80] lands at 123. Samples count from 1.
void JoinTrace(const float* u, const float* d, std::int32_t n, std::int32_t s, std::vector<float>& out) {
  const std::int32_t length = 2 * n - s, h = s / 2;
  std::fill(out.begin(), out.end(), 0.0f);
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t a = n - i + 1;
    const std::int32_t up = n - h - Radius(a, s, n - h);
    if (up >= 1 && up <= length) out[static_cast<std::size_t>(up)] = u[a];
    const std::int32_t down = n + Radius(i, s, n) - h;
    if (down >= 1 && down <= length) out[static_cast<std::size_t>(down)] = d[i];
  }
  // Positions no sample was mapped to are still 0 and take the mean of their neighbours. The pass
  // runs left to right, so in 8, 0, 0, 4 the gaps become 4 and 4. A mapped sample that is exactly
  // 0 is treated alike.
  for (std::int32_t i = 2; i <= length - 2; ++i)
    if (out[static_cast<std::size_t>(i)] == 0.0f)
      out[static_cast<std::size_t>(i)] =
          (out[static_cast<std::size_t>(i - 1)] + out[static_cast<std::size_t>(i + 1)]) / 2;
}

} // namespace

void YoYoSection(TTwoDStepArgs& args) {
  bool& stop = args.Cancel;
  stop = false;
  if (Header.TraceCount > kMaxYoYoTraces) {
    platform::ShowError(kYoYoTraceLimitMessage + std::to_string(kMaxYoYoTraces));
    stop = true;
    return;
  }
  if (RefuseOutputOverInput(stop)) return;
  SetOutputDriveNumber();
  const TStepGlobals entry = StepGlobals;
  const std::int32_t n = HeaderState.SavedSamples > 0 ? HeaderState.SavedSamples : Header.SamplesPerTrace;
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  const double v = args.FilterValue4 * factor;

  TSection input;
  std::vector<TTraceHeaderRecord> headers;
  if (!ReadWholeProfile(Header.DataFileNames[1], input, headers)) {
    stop = true;
    return;
  }
  // One trace per shot position: the first whose ray midpoint lies in the bin.
  std::vector<std::int32_t> selected;
  std::int32_t s = 0;
  // Far below real positions, so the first trace is not taken for a repeat.
  double previous = -1e20;
  for (std::int32_t k = 1; k <= input.Traces; ++k) {
    const TTraceHeaderRecord& h = headers[static_cast<std::size_t>(k - 1)];
    if (std::fabs(previous - h.ShotY) <= 1e-6 ||
        std::fabs((h.ShotY + h.ReceiverY) / 2 - args.FilterValue1) > args.FilterValue2)
      continue;
    selected.push_back(k);
    // Updated only on selection, so a shot position whose first trace misses the bin is tried
    // again with its next trace.
    previous = h.ShotY;
    if (selected.size() == 1 && v > 0)
      s = platform::Round32(std::fabs(h.ShotX - h.ReceiverX) / v / Header.TimeIncrement);
  }
  const std::int32_t length = 2 * n - s;
  if (length > kMaxSamples) {
    platform::ShowError("max. number of samples " + std::to_string(kMaxSamples) + " reached");
    stop = true;
    return;
  }
  TFiltered f;
  {
    TOuterFlowGuard flows;
    const std::int32_t perPart = platform::Round32(args.FilterValue3);
    if (!FilterHalf(perPart, 3, "DUMMYUP", f.Up, f.UpHeaders, stop)) return;
    if (!FilterHalf(perPart, 2, "DUMMYDown", f.Down, f.DownHeaders, stop)) return;
  }
  StepGlobals.StepName = entry.StepName;

  const std::int32_t m = static_cast<std::int32_t>(selected.size());
  // The filtered profiles keep the input's traces; one that lost some is no result.
  if (m > 0 && (selected.back() > f.Up.Traces || selected.back() > f.Down.Traces)) {
    platform::ShowErrorOk("error during reading fk-filtered data");
    stop = true;
    return;
  }
  Header.SamplesPerTrace = std::max(length, 1);
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  std::vector<float> out(static_cast<std::size_t>(kMaxSamples) + 2, 0.0f);
  for (std::int32_t j = 1; j <= m; ++j) {
    const TTraceHeaderRecord& h = headers[static_cast<std::size_t>(j - 1)];
    const bool positive = h.ShotX - h.ReceiverX > 0;
    // The two halves run through the selection in opposite directions. With m = 4 and a positive
    // offset, output trace 1 joins the upgoing half of the fourth selected trace to the downgoing
    // half of the first.
    const std::int32_t a = selected[static_cast<std::size_t>(positive ? m - j : j - 1)];
    const std::int32_t b = selected[static_cast<std::size_t>(positive ? j - 1 : m - j)];
    JoinTrace(f.Up.Trace(a), f.Down.Trace(b), std::min({n, f.Up.Samples, f.Down.Samples}), s, out);
    TraceIo.TraceHeader() = f.DownHeaders[static_cast<std::size_t>(b - 1)];
    WriteStepOutputTrace(files, out.data(), stop);
    if (stop) {
      DiscardStepOutput(files);
      return;
    }
  }
  if (v > 0)
    Header.StartTime = static_cast<float>(2 * args.FilterValue1 / v - length / 2.0 * Header.TimeIncrement);
  RecordAppliedStep(args);
  Header.DataType = 0;
  if (!headers.empty()) {
    const TTraceHeaderRecord& h = headers.front();
    // Spreads the offset over the m output traces: offset 2 with 5 traces gives 0.5. A single
    // trace would divide by zero.
    if (m >= 2) Header.TraceIncrement = static_cast<float>(std::fabs(h.ShotX - h.ReceiverX) / (m - 1));
    ProfileRange.ProfileStart = std::min(+h.ShotX, +h.ReceiverX); // by value: the header is packed
    ProfileRange.ProfileEnd =
        ProfileRange.ProfileStart + (m - 1) * static_cast<double>(Header.TraceIncrement);
    SetProfileCoordinateRange(ProfileRange.ProfileStart, ProfileRange.ProfileEnd);
  }
  if (!CommitStepOutput(files)) stop = true;
}

void AddYoYoSectionRoutines(TTwoDRoutineTable& table) { table.Routines["YoYoSection"] = YoYoSection; }
