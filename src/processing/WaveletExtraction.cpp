/*
 * Averages the traces of a distance range sample by sample within a time window and writes the
 * mean as a single trace. The times and distances become index ranges first, and the summing, the
 * division and the output length rest on these. The window length is put into the header before
 * OpenStepFiles is called.
 */
#include "processing/WaveletExtraction.h"

#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <vector>

namespace {

// Indices count from 1: origin 0, increment 0.5 and value 10 give 20 + 1 = 21. A value off either
// end is held to 1 or count, and a count of 0 still gives 1.
std::int32_t IndexOf(double value, double origin, double increment, std::int32_t count) {
  return std::clamp(platform::Round32Plus((value - origin) / increment, 1), 1, std::max(count, 1));
}

} // namespace

void ExtractWavelet(TTwoDStepArgs& args) {
  if (!(Header.TimeIncrement > 0)) return;
  bool& stop = args.Cancel;
  if (RefuseOutputOverInput(stop)) return;
  args.Option1 = IndexOf(args.FilterValue1, Header.StartTime, Header.TimeIncrement, Header.SamplesPerTrace);
  args.Option2 = IndexOf(args.FilterValue2, Header.StartTime, Header.TimeIncrement, Header.SamplesPerTrace);
  args.Option3 =
      IndexOf(args.FilterValue3, ProfileRange.ProfileStart, Header.TraceIncrement, Header.TraceCount);
  args.Option4 =
      IndexOf(args.FilterValue4, ProfileRange.ProfileStart, Header.TraceIncrement, Header.TraceCount);
  if (args.Option2 < args.Option1) {
    platform::ShowErrorOk("end reference time before start reference time - no wavelet extracted");
    stop = true;
    TraceIo.OutputDataFileName.clear();
    return;
  }
  SetOutputDriveNumber();
  const std::int32_t first = args.Option1, last = args.Option2;
  Header.SamplesPerTrace = last - first + 1;
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  std::vector<float> sum(static_cast<std::size_t>(kMaxSamples) + 1, 0.0f);
  for (std::int32_t k = args.Option3; k <= args.Option4; ++k) {
    if (!ReadStepInputTrace(files, k)) {
      TraceReadCutShort(Header.DataFileNames[1], k);
      stop = true;
      break;
    }
    // Shifts the window to the start of sum: with first = 101 and last = 164, sample 101 goes to
    // sum[1] and 164 to sum[64].
    for (std::int32_t i = first; i <= last; ++i)
      sum[static_cast<std::size_t>(i - first + 1)] += TraceIo.TraceSamples[static_cast<std::size_t>(i)];
  }
  // A backwards trace range adds nothing to sum, so the division by a count of zero or less is
  // skipped and the trace stays zero.
  if (args.Option4 >= args.Option3) {
    const float count = static_cast<float>(args.Option4 - args.Option3 + 1);
    for (float& v : sum)
      v /= count;
  }
  TraceIo.TraceHeader().SampleCount = Header.SamplesPerTrace;
  bool writeFailed = false;
  WriteStepOutputTrace(files, sum.data(), writeFailed);
  if (writeFailed) stop = true;
  RecordAppliedStep(args);
  CommitStepOutput(files);
}

void AddWaveletExtractionRoutines(TTwoDRoutineTable& table) {
  table.Routines["ExtractWavelet"] = ExtractWavelet;
}
