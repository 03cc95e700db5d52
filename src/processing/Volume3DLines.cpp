/*
 * Finds where each line of a volume begins in a run of consecutive traces, and writes a processed
 * volume back in the same trace order. ReadVolume3DLines has to succeed first, since
 * WriteVolume3DTraces takes both its trace count and each trace's place from the tables built
 * there.
 */
#include "processing/Volume3DLines.h"

#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "processing/SectionWork.h"

#include <algorithm>
#include <vector>

std::int32_t TVolume3DLines::MaxLength() const {
  std::int32_t m = 0;
  // With an empty Start, Lines() is -1, the loop does not run and the result is 0.
  for (std::int32_t l = 1; l <= Lines(); ++l) m = std::max(m, Length(l));
  return m;
}

bool ReadVolume3DLines(TTwoDStepFiles& files, std::int32_t traces, TVolume3DLines& lines, bool& stop) {
  lines.Start.clear();
  std::int32_t last = 0;
  for (std::int32_t k = 1; k <= traces; ++k) {
    if (!ReadStepInputTrace(files, k)) {
      TraceReadCutShort(Header.DataFileNames[1], k);
      stop = true;
      return false;
    }
    const std::int32_t number = TraceIo.TraceHeader().EnsembleNumber;
    // Ensemble numbers 7, 7, 7, 8, 8 give Start = 1, 4 and the closing 6, hence lengths 3 and 2.
    // The test on k = 1 opens a line even when the first number is 0.
    if (k == 1 || number != last) lines.Start.push_back(k);
    last = number;
  }
  lines.Start.push_back(traces + 1);
  lines.PositionOf.clear();
  lines.LineOf.clear();
  for (std::int32_t l = 1; l <= lines.Lines(); ++l)
    for (std::int32_t t = 1; t <= lines.Length(l); ++t) lines.PositionOf.push_back(t), lines.LineOf.push_back(l);
  return true;
}

bool ReadTraceOrDiscard(TTwoDStepFiles& files, std::int32_t k, bool& stop) {
  if (ReadStepInputTrace(files, k)) return true;
  TraceReadCutShort(Header.DataFileNames[1], k);
  stop = true;
  DiscardStepOutput(files);
  return false;
}

void WriteVolume3DTraces(TTwoDStepArgs& args, TTwoDStepFiles& files, const TVolume3DLines& lines, std::int32_t ns,
                         const std::function<void(std::int32_t, std::int32_t, float*)>& fill) {
  bool& stop = args.Cancel;
  ProcessingStatus.ProgressBar1.SetMax(Header.TraceCount);
  ProcessingStatus.ProgressBar1.SetPosition(0);
  ProcessingStatus.ProgressBar1.SetStep(50);
  std::vector<float> out(static_cast<std::size_t>(kMaxSamples) + 1, 0.0f);
  const std::int32_t traces = static_cast<std::int32_t>(lines.PositionOf.size());
  for (std::int32_t k = 1; k <= traces; ++k) {
    // A short input ends the loop and still commits the traces written, unlike ReadTraceOrDiscard.
    if (!ReadStepInputTrace(files, k)) {
      TraceReadCutShort(Header.DataFileNames[1], k);
      stop = true;
      break;
    }
    // The buffer is not cleared between traces, so fill has to set samples 1..ns each time.
    fill(lines.PositionOf[static_cast<std::size_t>(k - 1)], lines.LineOf[static_cast<std::size_t>(k - 1)], out.data());
    WriteStepOutputTrace(files, out.data(), stop);
    ReportTraceProgress(files.Written, stop, args.Memo, args.InputImage, args.OutputImage, ns,
                        Header.SamplesPerTrace, out.data());
    if (stop) break;
  }
  RecordAppliedStep(args);
  CommitStepOutput(files);
}
